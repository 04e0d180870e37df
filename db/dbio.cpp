// dbio: data files, page zero, the page cache with its clock replacement and
// hold counts, slot allocation and the limit of open files.
#include "db/dbfile.h"
#include "db/dbint.h"
#include "support/memory.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

extern int db_pages_wanted;

// ---- Open files ----

void dio_close(int file) {
    if (db.views) db.views[file].key = -1; // its mapping goes with it
    DbFileEntry &f = db.files[file];
    if (f.status != 'c') {
        dbf->close(db.fds[file]);
        db.fds[file] = -1;
        f.handle = -1;
        f.status = 'c';
        db.open_files--;
    }
}

void dio_close_all(void) {
    for (int i = 0; db.files && db.fds && i < db.hdr.file_count; i++)
        dio_close(i);
}

int16_t dio_open(int file) {
    db_enter("dio_open");
    db.last_file = (int16_t)file;
    DbFileEntry &f = db.files[file];
    if (f.status != 'c') return db_leave(S_OKAY);
    if (db.open_files >= DB_MAX_OPEN) {
        int n = db.hdr.file_count;
        for (int step = 0; step < 2 * n + 1; step++) {
            int i = db.file_clock;
            db.file_clock = (db.file_clock + 1) % n;
            if (db.files[i].status == 'c') continue;
            if (db.file_used[i]) {
                db.file_used[i] = 0;
                continue;
            }
            dio_close(i);
            break;
        }
    }
    db.file_used[file] = 1;
    int fd = dbf->open(f.name, DBF_READWRITE);
    if (fd < 0) return db_leave(db_error(S_NOFILE));
    db.fds[file] = fd;
    f.handle = (int16_t)fd;
    f.status = 'o';
    db.open_files++;
    return db_leave(S_OKAY);
}

// ---- Page zero ----

static int16_t dio_pzread(int file) {
    db_enter("dio_pzread");
    int16_t st = dio_open(file);
    if (st != S_OKAY) return db_leave(st);
    DbPageZero z;
    if (dbf_read_full(db.fds[file], &z, sizeof z, 0) != (long)sizeof z)
        return db_leave(db_error(S_BADREAD));
    dio_close(file);
    // A next slot outside 1..FFFFFE or a delete chain at or past it cannot
    // come from the engine: the file is corrupt.
    if (z.next < 1 || z.next > DB_MAX_SLOT || z.dchain < 0 || z.dchain >= z.next)
        return db_leave(db_error(S_SYSERR));
    db.pz[file].dchain = z.dchain;
    db.pz[file].next = z.next;
    db.pz[file].modified = 0;
    return db_leave(S_OKAY);
}

static int16_t dio_pzwrite(int file) {
    int16_t st = jnl_before_write(file, 0, true);
    if (st == S_OKAY) st = dio_open(file);
    if (st != S_OKAY) return st;
    DbPageZero z = {db.pz[file].dchain, db.pz[file].next};
    if (dbf_write_full(db.fds[file], &z, sizeof z, 0) != (long)sizeof z)
        return db_error(db_write_status());
    jnl_mark_written(file);
    db.pz[file].modified = 0;
    return S_OKAY;
}

// Writes every modified page zero; with commit set the transaction then ends
// (journal removed), otherwise the journal stays for the next open to roll back.
static int16_t dio_pzflush(bool commit) {
    db_enter("dio_pzflush");
    for (int i = 0; i < db.hdr.file_count; i++) {
        if (db.pz[i].modified) {
            int16_t st = dio_pzwrite(i);
            if (st != S_OKAY) return db_leave(st);
        }
    }
    int16_t st = commit ? jnl_commit() : S_OKAY;
    dio_close_all();
    return db_leave(st);
}

// ---- Pages ----

static int64_t page_offset(int32_t page) {
    return (int64_t)page * db.hdr.page_size;
}

// The page of a slot (from 1) and the slot's offset in it. The division by the
// file's slots per page is a multiplication by ceil(2^40 / slots), kept per
// file: exact for slot numbers below 2^24 and divisors below 2^16.
static inline int32_t slot_page(int file, int32_t slot, int *offset) {
    const DbFileEntry &f = db.files[file];
    uint32_t n = (uint32_t)(slot - 1);
    uint32_t q = (uint32_t)(((uint64_t)n * db.slot_div[file]) >> 40);
    *offset = PAGE_HEADER + (int)(n - q * (uint32_t)f.slots) * f.slot_size;
    return (int32_t)q + 1;
}

// Every entry keeps the file and page it holds as one word in page_keys; the
// entries holding a page are also found by that word through page_index, an
// open-addressed table with linear probing, so a lookup costs the same for a
// cache of 5 pages as for one of 256.
static inline int64_t page_key(int file, int32_t page) {
    return (int64_t)((uint64_t)(uint32_t)file << 32 | (uint32_t)page);
}

static inline uint32_t key_home(int64_t key) {
    return (uint32_t)(((uint64_t)key * 0x9E3779B97F4A7C15ull) >> db.page_shift);
}

// The cache entry holding page `page` of `file`, or -1: the entry found last
// first, then the index.
static inline int resident_entry(int file, int32_t page) {
    int64_t key = page_key(file, page);
    if (db.page_keys[db.last_found] == key) return db.last_found;
    for (uint32_t h = key_home(key);; h = (h + 1) & db.page_mask) {
        int e = db.page_index[h];
        if (e < 0) return -1;
        if (db.page_keys[e] == key) return e;
    }
}

static void index_insert(int entry) {
    uint32_t h = key_home(db.page_keys[entry]);
    while (db.page_index[h] >= 0)
        h = (h + 1) & db.page_mask;
    db.page_index[h] = (int16_t)entry;
}

// Takes the entry out of the table; the entries after it in its run move
// back into the gap where their home allows, so no run is ever broken.
static void index_remove(int entry) {
    uint32_t i = key_home(db.page_keys[entry]);
    while (db.page_index[i] != entry)
        i = (i + 1) & db.page_mask;
    for (uint32_t j = i;;) {
        j = (j + 1) & db.page_mask;
        int e = db.page_index[j];
        if (e < 0) break;
        uint32_t home = key_home(db.page_keys[e]);
        // e stays when its home lies cyclically in (i, j].
        bool stays = i <= j ? i < home && home <= j : i < home || home <= j;
        if (stays) continue;
        db.page_index[i] = (int16_t)e;
        i = j;
    }
    db.page_index[i] = -1;
}

// Entry i now holds page `page` of `file` (file -1: nothing).
static void set_entry_page(DbPage *p, int file, int32_t page) {
    int entry = (int)(p - db.pages);
    if (p->file >= 0) index_remove(entry);
    p->file = (int16_t)file;
    p->page = page;
    db.page_keys[entry] = file < 0 ? -1 : page_key(file, page);
    if (file < 0) return;
    index_insert(entry);
    if (db.page_keys[entry] == db.views[file].key)
        db.views[file].key = -1; // the cache's copy counts now
}

static int16_t dio_out(DbPage *p) {
    db_enter("dio_out");
    int16_t st = jnl_before_write(p->file, p->page, true);
    if (st == S_OKAY) st = dio_open(p->file);
    if (st != S_OKAY) return db_leave(st);
    int32_t stamp = (int32_t)time(nullptr);
    memcpy(p->buff, &stamp, sizeof stamp);
    long size = db.hdr.page_size;
    if (dbf_write_full(db.fds[p->file], p->buff, (size_t)size, page_offset(p->page)) != size)
        return db_leave(db_error(db_write_status()));
    jnl_mark_written(p->file);
    return db_leave(S_OKAY);
}

static int16_t dio_in(DbPage *p) {
    db_enter("dio_in");
    int16_t st = dio_open(p->file);
    if (st != S_OKAY) return db_leave(st);
    long size = db.hdr.page_size;
    long got = dbf_read_full(db.fds[p->file], p->buff, (size_t)size, page_offset(p->page));
    if (got == 0 && db.just_allocated) {
        // A slot was just taken past the end of the file: extend it by one zero page.
        memset(p->buff, 0, (size_t)size);
        st = jnl_before_write(p->file, p->page, true);
        if (st == S_OKAY) st = dio_open(p->file);
        if (st != S_OKAY) return db_leave(st);
        long put = dbf_write_full(db.fds[p->file], p->buff, (size_t)size, page_offset(p->page));
        jnl_mark_written(p->file);
        if (put != size) {
            db.pz[p->file].next--;
            db.pz[p->file].modified = 1;
            set_entry_page(p, -1, p->page); // the buffer holds no page of the file
            dio_pzflush(false);
            return db_leave(db_error(S_NOSPACE));
        }
    } else if (got != size) {
        set_entry_page(p, -1, p->page);
        return db_leave(db_error(S_BADREAD));
    }
    db.just_allocated = false;
    return db_leave(S_OKAY);
}

static int16_t replace_page(int file, int32_t page, int *index) {
    db_enter("replace_page");
    int n = db.pages_n;
    // Two full turns find a victim whenever fewer than N pages are held.
    for (int step = 0; step < 2 * n + 1; step++) {
        int i = db.clock_hand;
        DbPage *p = &db.pages[i];
        if (p->holds != 0) {
            db.clock_hand = (i + 1) % n;
            continue;
        }
        if (p->ref) {
            p->ref = 0;
            db.clock_hand = (i + 1) % n;
            continue;
        }
        if (p->modified) {
            int16_t st = dio_out(p);
            if (st != S_OKAY) return db_leave(st);
            p->modified = 0;
            db.mod_held--;
        }
        p->ref = 1;
        set_entry_page(p, file, page);
        db.clock_hand = (i + 1) % n;
        int16_t st = dio_in(p);
        if (st != S_OKAY) return db_leave(st);
        *index = i;
        return db_leave(S_OKAY);
    }
    return db_leave(db_error(S_SYSERR)); // every page held
}

// The lookup of a valid address whose page is resident, without the traceback:
// marks the entry as find_page does and gives its index and the slot's offset.
// False (and nothing changed) when the address is invalid or the page must be
// read; the traced path below then does the whole lookup.
static inline bool find_resident(DB_ADDR addr, int *index, int *offset) {
    int file = db_addr_file(addr);
    int32_t slot = db_addr_slot(addr);
    if (file >= db.hdr.file_count || slot == 0 || slot >= db.pz[file].next) return false;
    int off;
    int i = resident_entry(file, slot_page(file, slot, &off));
    if (i < 0) return false;
    db.pages[i].ref = 1;
    db.file_used[file] = 1;
    db.last_found = i;
    *index = i;
    *offset = off;
    return true;
}

bool dio_resident(DB_ADDR addr, uint8_t **slot) {
    int i, off;
    if (!find_resident(addr, &i, &off)) return false;
    *slot = db.pages[i].buff + off;
    return true;
}

static int16_t find_page(DB_ADDR addr, int *index, int *offset) {
    db_enter("find_page");
    int file = db_addr_file(addr);
    int32_t slot = db_addr_slot(addr);
    if (addr == 0 || file >= db.hdr.file_count || slot == 0) return db_leave(db_error(S_INVADDR));
    int32_t page = slot_page(file, slot, offset);
    int i = resident_entry(file, page);
    if (i < 0) {
        int16_t st = replace_page(file, page, &i);
        if (st != S_OKAY) return db_leave(st);
    }
    db.pages[i].ref = 1;
    db.file_used[file] = 1;
    db.last_found = i;
    *index = i;
    return db_leave(S_OKAY);
}

static void hold_page(DbPage *p) {
    if (p->holds == 0 && !p->modified) db.mod_held++;
    p->holds++;
}

int16_t dio_read(DB_ADDR addr, uint8_t **slot, bool hold) {
    int i, off;
    if (find_resident(addr, &i, &off)) {
        if (hold) hold_page(&db.pages[i]);
        *slot = db.pages[i].buff + off;
        return S_OKAY;
    }
    return dio_fetch(addr, slot, hold);
}

int16_t dio_fetch(DB_ADDR addr, uint8_t **slot, bool hold) {
    db_enter("dio_read");
    int i, off;
    int16_t st = find_page(addr, &i, &off);
    if (st != S_OKAY) return db_leave(st);
    DbPage *p = &db.pages[i];
    if (hold) hold_page(p);
    *slot = p->buff + off;
    return db_leave(S_OKAY);
}

int16_t dio_view(DB_ADDR addr, const uint8_t **slot) {
    int file = db_addr_file(addr);
    int32_t s = db_addr_slot(addr);
    if (file >= db.hdr.file_count || s == 0 || s >= db.pz[file].next) return check_dba(addr);
    int offset;
    int32_t page = slot_page(file, s, &offset);
    int64_t key = page_key(file, page);
    db.file_used[file] = 1;
    DbState::View &view = db.views[file];
    if (db.in_place && key == view.key && view.epoch == dbf_map_epoch) {
        *slot = view.page + offset;
        return S_OKAY;
    }
    int i = resident_entry(file, page);
    if (i >= 0) {
        db.pages[i].ref = 1;
        db.last_found = i;
        *slot = db.pages[i].buff + offset;
        return S_OKAY;
    }
    // A page that is not resident is as the file holds it: no copy of it in
    // the cache differs. An open, mapped file gives it in place.
    if (db.in_place && db.files[file].status != 'c') {
        const uint8_t *p = dbf_view(db.fds[file], page_offset(page), (size_t)db.hdr.page_size);
        if (p) {
            view = {key, p, dbf_map_epoch};
            *slot = p + offset;
            return S_OKAY;
        }
    }
    uint8_t *cached = nullptr;
    int16_t st = dio_fetch(addr, &cached, false);
    *slot = cached;
    return st;
}

void d_prefetch(DB_ADDR addr) {
    int file = db_addr_file(addr);
    int32_t s = db_addr_slot(addr);
    if (!db.open || file >= db.hdr.file_count || s == 0 || s >= db.pz[file].next) return;
    int offset;
    int32_t page = slot_page(file, s, &offset);
    int i = resident_entry(file, page);
    const uint8_t *slot = nullptr;
    if (i >= 0) {
        slot = db.pages[i].buff + offset;
    } else if (db.files[file].status != 'c') {
        // A prefetch never faults, also where another program cut the file.
        const uint8_t *p = dbf_view(db.fds[file], page_offset(page), (size_t)db.hdr.page_size);
        if (p) slot = p + offset;
    }
    if (!slot) return;
    int size = db.files[file].slot_size;
    for (int at = 0; at < size; at += 64)
        __builtin_prefetch(slot + at);
    __builtin_prefetch(slot + size - 1);
}

int16_t dio_write(DB_ADDR addr, bool release) {
    db_enter("dio_write");
    int i, off;
    int16_t st = find_page(addr, &i, &off);
    if (st != S_OKAY) return db_leave(st);
    DbPage *p = &db.pages[i];
    if (!p->modified && p->holds == 0) db.mod_held++;
    p->modified = 1;
    if (release) {
        if (p->holds <= 0) return db_leave(db_error(S_SYSERR));
        p->holds--;
    }
    return db_leave(S_OKAY);
}

int16_t dio_release(DB_ADDR addr) {
    db_enter("dio_release");
    int i, off;
    int16_t st = find_page(addr, &i, &off);
    if (st != S_OKAY) return db_leave(st);
    DbPage *p = &db.pages[i];
    if (p->holds <= 0) return db_leave(db_error(S_SYSERR));
    p->holds--;
    if (p->holds == 0 && !p->modified) db.mod_held--;
    return db_leave(S_OKAY);
}

void dio_forget_views(void) {
    for (int i = 0; db.views && i < db.hdr.file_count; i++)
        db.views[i].key = -1;
}

// ---- Slots ----

int16_t check_dba(DB_ADDR addr) {
    int file = db_addr_file(addr);
    int32_t slot = db_addr_slot(addr);
    if (file < db.hdr.file_count && slot != 0 && slot < db.pz[file].next) return S_OKAY;
    db_enter("check_dba");
    return db_leave(db_error(S_INVADDR));
}

int16_t dio_pzalloc(int file, int32_t *slot) {
    db_enter("dio_pzalloc");
    if (db.files[file].type != 'd') return db_leave(db_error(S_INVREC));
    DbPageZeroEntry &z = db.pz[file];
    if (z.dchain == 0) {
        if (z.next >= DB_MAX_SLOT) return db_leave(db_error(S_RECLIMIT));
        *slot = z.next++;
    } else {
        uint8_t *s = nullptr;
        int16_t st = dio_read(db_addr(file, z.dchain), &s, false);
        if (st != S_OKAY) return db_leave(st);
        int32_t link;
        memcpy(&link, s + SLOT_ADDR, sizeof link);
        // The head must be a freed slot whose link stays inside the file; anything
        // else means the chain is corrupt (and following it could hand out a slot in use).
        if (slot_type(s) >= 0 || link < 0 || link >= z.next) return db_leave(db_error(S_SYSERR));
        *slot = z.dchain;
        z.dchain = link;
    }
    z.modified = 1;
    db.just_allocated = true;
    return db_leave(S_OKAY);
}

int16_t dio_pzdel(int file, int32_t slot) {
    db_enter("dio_pzdel");
    if (db.files[file].type != 'd') return db_leave(db_error(S_INVREC));
    DB_ADDR addr = db_addr(file, slot);
    uint8_t *s = nullptr;
    int16_t st = dio_read(addr, &s, false);
    if (st != S_OKAY) return db_leave(st);
    int16_t type = (int16_t)~slot_type(s);
    memcpy(s + SLOT_TYPE, &type, sizeof type);
    memcpy(s + SLOT_ADDR, &db.pz[file].dchain, sizeof(int32_t));
    st = dio_write(addr, false);
    if (st != S_OKAY) return db_leave(st);
    db.pz[file].dchain = slot;
    db.pz[file].modified = 1;
    return db_leave(S_OKAY);
}

// ---- Init, flush, free ----

int16_t d_setpages(int pages) {
    db_enter("d_setpages");
    if (db.open) return db_leave(db_error(S_SETPAGES));
    if (pages < 0)
        db_pages_wanted = DB_DEFAULT_PAGES;
    else
        db_pages_wanted = pages < 5 ? 5 : pages > 256 ? 256 : pages;
    return db_leave(S_OKAY);
}

// The files as last committed: an interrupted save rolled back, then every
// page zero read.
static int16_t load_files(void) {
    int16_t st = jnl_recover();
    if (st != S_OKAY) return st;
    for (int i = 0; i < db.hdr.file_count; i++) {
        st = dio_pzread(i);
        if (st != S_OKAY) return st;
    }
    return S_OKAY;
}

int16_t dio_init(void) {
    db_enter("dio_init");
    int n = db.hdr.file_count;
    if (n > 0) {
        db.file_used = (uint8_t *)mem_calloc((size_t)n, 1);
        db.fds = (int *)mem_alloc((size_t)n * sizeof(int));
        db.pz = (DbPageZeroEntry *)mem_calloc((size_t)n, sizeof(DbPageZeroEntry));
        db.slot_div = (uint64_t *)mem_alloc((size_t)n * sizeof(uint64_t));
        db.views = (DbState::View *)mem_alloc((size_t)n * sizeof(DbState::View));
        if (!db.file_used || !db.fds || !db.pz || !db.slot_div || !db.views)
            return db_leave(db_error(S_NOMEMORY));
        for (int i = 0; i < n; i++) {
            db.fds[i] = -1;
            uint64_t d = (uint64_t)db.files[i].slots; // 1..32767, as the dictionary checks
            db.slot_div[i] = ((uint64_t)1 << 40) / d + 1;
        }
    }
    db.open_files = 0;
    const char *mem = getenv("DBMEM");
    if (mem) {
        int16_t kb = (int16_t)atoi(mem);
        d_setpages((int16_t)((int32_t)kb * 1024 / db.hdr.page_size));
    }
    db.pages_n = db_pages_wanted;
    size_t psize = (size_t)db.hdr.page_size;
    int bits = 1;
    while ((1 << bits) < 2 * db.pages_n)
        bits++;
    size_t slots = (size_t)1 << bits;
    db.page_mask = (uint32_t)slots - 1;
    db.page_shift = 64 - bits;
    // One block: the page table, its keys (DbPage keeps 8-byte alignment),
    // then the index.
    static_assert(sizeof(DbPage) % alignof(int64_t) == 0);
    size_t table = (size_t)db.pages_n * (sizeof(DbPage) + sizeof(int64_t));
    db.pages = (DbPage *)mem_calloc(1, table + slots * sizeof(int16_t));
    db.buffers = (uint8_t *)mem_calloc((size_t)db.pages_n, psize);
    if (!db.pages || !db.buffers) return db_leave(db_error(S_NOMEMORY));
    db.page_keys = (int64_t *)(db.pages + db.pages_n);
    db.page_index = (int16_t *)((uint8_t *)db.pages + table);
    for (size_t h = 0; h < slots; h++)
        db.page_index[h] = -1;
    for (int i = 0; i < db.pages_n; i++) {
        db.pages[i].file = -1;
        db.page_keys[i] = -1;
        db.pages[i].buff = db.buffers + (size_t)i * psize;
    }
    db.last_found = db.clock_hand = db.file_clock = db.mod_held = 0;
    dio_forget_views();
    db.just_allocated = false;
    return db_leave(load_files());
}

int16_t dio_rollback(void) {
    db_enter("dio_rollback");
    jnl_free();
    for (int i = 0; i < db.pages_n; i++) {
        DbPage *p = &db.pages[i];
        set_entry_page(p, -1, 0);
        p->ref = p->modified = p->holds = 0;
    }
    db.mod_held = 0;
    db.just_allocated = false;
    dio_close_all();
    return db_leave(load_files());
}

int16_t dio_commit(void) {
    db_enter("dio_commit");
    // Every original image first, with one sync; then the pages themselves.
    for (int i = 0; i < db.pages_n; i++) {
        DbPage *p = &db.pages[i];
        if (p->modified && p->file >= 0) {
            int16_t st = jnl_before_write(p->file, p->page, false);
            if (st != S_OKAY) return db_leave(st);
        }
    }
    for (int i = 0; i < db.hdr.file_count; i++) {
        if (db.pz[i].modified) {
            int16_t st = jnl_before_write(i, 0, false);
            if (st != S_OKAY) return db_leave(st);
        }
    }
    int16_t st = jnl_sync();
    if (st != S_OKAY) return db_leave(st);
    for (int i = 0; i < db.pages_n; i++) {
        DbPage *p = &db.pages[i];
        if (p->modified && p->file >= 0) {
            st = dio_out(p);
            if (st != S_OKAY) return db_leave(st);
            p->modified = 0;
            if (p->holds == 0) db.mod_held--;
        }
    }
    for (int i = 0; i < db.hdr.file_count; i++) {
        if (db.pz[i].modified) {
            st = dio_pzwrite(i);
            if (st != S_OKAY) return db_leave(st);
        }
    }
    return db_leave(jnl_commit());
}

int16_t dio_flush(void) {
    db_enter("dio_flush");
    int16_t st = dio_commit();
    if (st != S_OKAY) return db_leave(st);
    for (int i = 0; i < db.pages_n; i++)
        db.pages[i].holds = 0;
    db.mod_held = 0;
    return db_leave(dio_pzflush(true));
}

int16_t d_flush(void) {
    db_enter("d_flush");
    if (!db.open) return db_leave(db_error(S_DBOPEN));
    return db_leave(dio_commit());
}

void dio_free(void) {
    dio_close_all();
    jnl_free();
    mem_free(db.pages);
    mem_free(db.buffers);
    mem_free(db.pz);
    mem_free(db.slot_div);
    mem_free(db.views);
    mem_free(db.file_used);
    mem_free(db.fds);
    db.pages = nullptr;
    db.page_keys = nullptr;
    db.page_index = nullptr;
    db.buffers = nullptr;
    db.pz = nullptr;
    db.slot_div = nullptr;
    db.views = nullptr;
    db.file_used = nullptr;
    db.fds = nullptr;
    db.pages_n = 0;
    db.open_files = 0;
    db.mod_held = 0;
}
