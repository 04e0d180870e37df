// dbdict: dictionary loading and checking, d_open/d_close, the error handler,
// the dump file and the traceback stack.
#include "db/dbfile.h"
#include "db/dbint.h"
#include "support/memory.h"
#include "support/messages.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

// Holds one open database in the global db: it finds the dictionary, loads and checks it, takes
// the lock and starts the page layer, and d_close undoes this. d_open runs open_body, which sets
// db.open as its last step, so db_error can tell a failed open from a failure in a working
// database. db_error either hands a status back, notes a failed write in db.failed, or latches the
// code, writes the dump file and stops. db_leave_last acts on db.failed once the traceback depth
// is back at zero, so db_enter and db_leave must stay paired.
int16_t db_status = 0;
DbState db = {};
int db_pages_wanted = DB_DEFAULT_PAGES; // d_setpages

// ---- Traceback ----

int16_t db_leave_last(int16_t status) {
    // An unmatched leave is only reported; the depth stays at zero rather than going negative.
    if (db.trace_depth == 0)
        fputs("\ntrace back stack underflow\n", stdout);
    else
        db.trace_depth--;
    // A write failed inside this public operation: undo it now that every
    // internal step has returned and no page is in use.
    if (db.trace_depth == 0 && db.failed && !db.rolling_back) {
        status = db.failed;
        // Cleared before the rollback, because db_error quietly returns any code while db.failed
        // is set. With it clear and rolling_back set, a write that fails during the rollback
        // becomes fatal instead of being noted for yet another rollback.
        db.failed = 0;
        if (db.open) { // (after d_close the journal stays for the next open)
            db.rolling_back = true;
            dio_rollback();
            // The current record and set positions may name records the rollback has just removed,
            // so they go back to their state after opening.
            db_reset_currency();
            db.rolling_back = false;
        }
    }
    db_status = status;
    return status;
}

// ---- Dump file ----

static void dump_time(char *out, size_t size) {
    static const char *const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    time_t now = time(nullptr);
    struct tm tm;
    // If the time cannot be converted, the zeroed fields print as "Sun Jan  0 00:00:00 1900". The
    // unsigned remainders below keep the table indexes in range whatever the fields hold.
    if (!localtime_r(&now, &tm)) memset(&tm, 0, sizeof tm);
    snprintf(out, size, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", days[(unsigned)tm.tm_wday % 7],
             months[(unsigned)tm.tm_mon % 12], tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
             1900 + tm.tm_year);
}

// Ends without a newline, so the heading printed next has to start with one.
static void dump_rule(FILE *f) {
    fputc('\n', f);
    for (int i = 0; i < 65; i++)
        fputc('-', f);
}

// Writes the state of the engine to one of ten files in the current directory, dberr_01 to
// dberr_10, used as a ring. It only reads db, and tests the table pointers for null because an
// error can come before the tables exist or after they are freed.
void db_write_dump(void) {
    char name[32];
    int found = 0;
    // Counts the files present without a gap from 01; the first missing number is the one to write
    // next.
    while (found < 10) {
        snprintf(name, sizeof name, "dberr_%02d.$$$", found + 1);
        FILE *probe = fopen(name, "r");
        if (!probe) break;
        fclose(probe);
        found++;
    }
    // Removing the file after the one about to be written keeps a gap that marks the place in the
    // ring. With 01 to 03 present, 05 is removed and 04 written; with 01 to 09 present, 01 is
    // removed and 10 written, so the next dump finds no 01 and starts there again.
    snprintf(name, sizeof name, "dberr_%02d.$$$", ((found % 10) + 1) % 10 + 1);
    remove(name);
    snprintf(name, sizeof name, "dberr_%02d.$$$", (found % 10) + 1);
    FILE *f = fopen(name, "w");
    if (!f) return;

    char when[32];
    dump_time(when, sizeof when);
    fprintf(f, "\n%s\n", when);
    fprintf(f, "db_status = %d\n", db_status);

    dump_rule(f);
    fputs("\nFUNCTION TRACEBACK:\n\n", f);
    // The depth may count further than the names the array has room for, so the loop stops at the
    // array's size.
    int depth = db.trace_depth < DB_TRACE_MAX ? db.trace_depth : DB_TRACE_MAX;
    for (int i = 0; i < depth; i++)
        fprintf(f, "    %s\n", db.trace[i]);

    dump_rule(f);
    fputs("\nCURRENCY TABLES:\n\n", f);
    fprintf(f, "CURRENT RECORD:   [%d,%ld]\n", db_addr_file(db.curr_rec),
            (long)db_addr_slot(db.curr_rec));
    if (db.curr_own && db.curr_mem) {
        for (int i = 0; i < db.hdr.set_count; i++) {
            if (db.curr_rec == db.curr_own[i]) fprintf(f, "  OWNER OF SET %d\n", i);
            if (db.curr_rec == db.curr_mem[i]) fprintf(f, "  MEMBER OF SET %d\n", i);
        }
    }

    dump_rule(f);
    fputs("\nDICTIONARY TABLES:\n\n", f);
    fprintf(f, "DATABASE PAGE SIZE = %d\n", db.hdr.page_size);
    fprintf(f, "DBDPATH: %s\n", db.dbd_path);
    fputs("FILE#  NAME                     DESC STATUS TYPE SLOTS SLOT SIZE\n", f);
    for (int i = 0; db.files && i < db.hdr.file_count; i++) {
        const DbFileEntry *e = &db.files[i];
        fprintf(f, " %3d   %-24.24s ", i, e->name);
        fprintf(f, " %2d ", e->handle);
        fprintf(f, "   %c    ", e->status);
        fprintf(f, "  %c  ", e->type);
        fprintf(f, " %3d  ", e->slots);
        fprintf(f, "   %4d\n", e->slot_size);
    }

    dump_rule(f);
    fputs("\nPAGE TABLE:\n\n", f);
    fprintf(f, "MAX OPEN FILES   = %d\n", DB_MAX_OPEN);
    fprintf(f, "NO. MOD/HELD PGS = %d\n", db.mod_held);
    fprintf(f, "NUMBER OF PAGES  = %d\n", db.pages ? db.pages_n : 0);
    fputs("LRU   MOD   HELD  FILE   PAGE #    &BUFF\n", f);
    for (int i = 0; db.pages && i < db.pages_n; i++) {
        const DbPage *p = &db.pages[i];
        // Only the low 24 bits of the buffer address are printed, enough to fill the six hex
        // digits of the column.
        fprintf(f, "%2d  %4d  %4d   %4d  %7ld    %06x\n", p->ref, p->modified, p->holds, p->file,
                (long)p->page, (unsigned)((uintptr_t)p->buff & 0xFFFFFFu));
    }
    fputs("\nPAGE ZERO TABLE:\n", f);
    fputs("FILE #    DCHAIN     NEXT   MOD\n", f);
    for (int i = 0; db.pz && i < db.hdr.file_count; i++)
        fprintf(f, " %3d     %7ld  %7ld   %2d\n", i, (long)db.pz[i].dchain, (long)db.pz[i].next,
                db.pz[i].modified);
    fclose(f);
}

// ---- Error handler ----

// The data file last opened; before any, the dictionary being read.
static const char *last_file_name(void) {
    if (db.files && db.last_file >= 0 && db.last_file < db.hdr.file_count)
        return db.files[db.last_file].name;
    return db.dbd_path;
}

// Reads errno, so call it straight after the failed write, before another call can change it.
// dbf_write_full clears errno first, so a short write without a reason gives S_BADWRITE.
int16_t db_write_status(void) {
    return errno == ENOSPC || errno == EDQUOT ? S_NOSPACE : S_BADWRITE;
}

// Decides what becomes of an error code. Statuses from zero up, a missing dictionary, and a busy
// or missing file during opening go back to the caller, as does everything once an error is
// latched, so one fatal stop produces one dump. A write failure may be noted for db_leave_last to
// roll back; whatever is left is fatal.
int16_t db_error(int code) {
    db_status = (int16_t)code;
    if (code >= 0 || code == S_INVDB || ((code == S_INUSE || code == S_NOFILE) && !db.open) ||
        db.latched)
        return (int16_t)code;
    // After a failed write that will be rolled back, whatever follows from it
    // in the same operation is returned as well; so is an error met in bytes
    // read in place after a mapped read faulted, which the read operation
    // then reads again through the cache.
    if (db.failed || (db.in_place && dbf_faulted)) return (int16_t)code;
    // The rollback cannot run here, since callers further up may still be using pages; the code is
    // kept until the outermost operation leaves. Without an open database, or during a rollback,
    // the same failure is fatal.
    if ((code == S_NOSPACE || code == S_BADWRITE || code == S_INUSE) && db.recover_writes &&
        db.open && !db.rolling_back) {
        db.failed = (int16_t)code;
        return (int16_t)code;
    }
    // Set before the dump and the message, so an error raised from within them returns at the top
    // instead of coming back here.
    db.latched = (int16_t)code;
    // Nothing after a fatal stop reads in place (a trap may go on from here).
    db.in_place = false;
    dbf_guarding = 0;
    db_write_dump();
    // The cases have no break and no return follows the switch, so this relies on fatal_message
    // not coming back.
    switch (code) {
    case S_BADWRITE:
        fatal_message(MSG_WRITE_FILE, last_file_name());
    case S_BADREAD:
        fatal_message(MSG_READ_FILE, last_file_name());
    case S_NOFILE:
        fatal_message(MSG_CANNOT_FIND, last_file_name());
    case S_NOMEMORY:
        fatal_message(MSG_DB_NOMEM);
    case S_NOSPACE:
        fatal_message(MSG_NO_SPACE);
    default:
        fatal_message(MSG_DB_ERROR, code);
    }
}

// ---- Locating files ----

static bool has_dir_part(const char *name) {
    return strchr(name, '/') != nullptr;
}

// Tries dir + name; on success copies it to found (at most DB_PATH_MAX characters).
static bool try_candidate(const char *dir, size_t dirlen, const char *name, char *found) {
    char path[4096];
    size_t namelen = strlen(name);
    size_t len = 0;
    if (dirlen > 0) {
        // Leaves room for the added slash and the terminating zero.
        if (dirlen >= sizeof path - 2) return false;
        memcpy(path, dir, dirlen);
        len = dirlen;
        if (path[len - 1] != '/') path[len++] = '/';
    }
    if (len + namelen >= sizeof path) return false;
    memcpy(path + len, name, namelen + 1);
    len += namelen;
    if (len > DB_PATH_MAX) return false; // the file table holds at most 95 characters
    // Opening the file for reading is the test, so a file that exists but cannot be read is passed
    // over and the search goes on.
    int fd = dbf->open(path, DBF_READ);
    if (fd < 0) return false;
    dbf->close(fd);
    memcpy(found, path, len + 1);
    return true;
}

// Tries each entry of a list variable; ':' (the system's separator) and ';'
// (kept for settings written for the old convention) separate entries, an
// empty entry is the current directory, a trailing separator adds no entry.
static bool try_list(const char *var, const char *name, char *found) {
    // With "data::lib:" the entries tried are data, the current directory and lib; the final ':'
    // leaves an empty rest with no separator after it, which ends the loop. An entry is passed as
    // pointer and length because it is not zero-terminated inside the variable.
    const char *value = getenv(var);
    if (!value || !*value) return false;
    const char *p = value;
    for (;;) {
        const char *end = strpbrk(p, ":;");
        size_t len = end ? (size_t)(end - p) : strlen(p);
        if (!end && len == 0) break; // nothing after a trailing separator
        if (try_candidate(p, len, name, found)) return true;
        if (!end) break;
        p = end + 1;
    }
    return false;
}

// Finds the dictionary along the search path; found receives the path (<= 95 characters).
static bool db_locate(const char *name, const char *pathvar, char *found) {
    if (has_dir_part(name)) return try_candidate(nullptr, 0, name, found);
    if (try_list(pathvar, name, found)) return true;
    if (try_candidate(nullptr, 0, name, found)) return true;
    return try_list("PATH", name, found);
}

// Finds a data file (a plain name, checked with the dictionary) along
// DBFPATH, in the current directory and then beside the dictionary; never
// along PATH, where a program's own files are.
static bool db_locate_data(const char *name, char *found) {
    // Needs db.dbd_path to be set already. If that path has no slash, the dictionary lies in the
    // current directory, which has just been tried.
    if (try_list("DBFPATH", name, found)) return true;
    if (try_candidate(nullptr, 0, name, found)) return true;
    const char *slash = strrchr(db.dbd_path, '/');
    return slash && try_candidate(db.dbd_path, (size_t)(slash - db.dbd_path), name, found);
}

// ---- Dictionary ----

void db_free_tables(void) {
    mem_free(db.files);
    mem_free(db.records);
    mem_free(db.fields);
    mem_free(db.sets);
    mem_free(db.members);
    mem_free(db.sorts);
    mem_free(db.curr_own);
    mem_free(db.curr_mem);
    mem_free(db.walk_steps);
    mem_free(db.walk_limit);
    db.walk_limit = nullptr;
    db.files = nullptr;
    db.records = nullptr;
    db.fields = nullptr;
    db.sets = nullptr;
    db.members = nullptr;
    db.sorts = nullptr;
    db.curr_own = db.curr_mem = nullptr;
    db.walk_steps = nullptr;
    db.curr_rec = 0;
    db.system_type = -1;
}

// A range ending exactly at the limit fits: offset 10 and length 12 pass with a limit of 22 and
// fail with 21. A zero length is allowed.
static bool fits(long offset, long length, long limit) {
    return offset >= 0 && length >= 0 && offset + length <= limit;
}

// Checks every count, offset, length and table reference of the dictionary,
// so that no later operation can reach outside a table, a slot or a page.
static bool dict_valid(void) {
    const DbHeader &h = db.hdr;
    if (h.page_size < (int)sizeof(DbPageZero) || h.file_count < 0 || h.file_count > 256 ||
        h.record_count < 0 || h.field_count < 0 || h.set_count < 0 || h.member_count < 0 ||
        h.sort_count < 0)
        return false;
    for (int i = 0; i < h.file_count; i++) {
        DbFileEntry &f = db.files[i];
        // Must come first, as the string calls below would run past a name that has no terminating
        // zero.
        if (!memchr(f.name, 0, DB_NAME_LEN)) return false;
        // A data file is a plain name: it cannot point outside the folders searched.
        if (!f.name[0] || strchr(f.name, '/') || !strcmp(f.name, ".") || !strcmp(f.name, ".."))
            return false;
        if (f.slots < 1 || f.slot_size < SLOT_HEADER) return false;
        // With 1024-byte pages, a 4-byte page header and 100-byte slots, ten slots take 1004 bytes
        // and pass; eleven take 1104 and fail.
        if (PAGE_HEADER + (long)f.slots * f.slot_size > h.page_size) return false;
    }
    for (int i = 0; i < h.record_count; i++) {
        const DbRecordEntry &r = db.records[i];
        if (r.file < 0 || r.file >= h.file_count) return false;
        if (r.length < SLOT_HEADER || r.length > db.files[r.file].slot_size) return false;
        // The data may start right at the end of the record: such a type has only its header and
        // set pointers.
        if (r.data < SLOT_HEADER || r.data > r.length) return false;
    }
    for (int i = 0; i < h.field_count; i++) {
        const DbFieldEntry &f = db.fields[i];
        if (f.rectype < 0 || f.rectype >= h.record_count) return false;
        if (!fits(f.offset, f.length, db.records[f.rectype].length)) return false;
        // A component has to follow its group or another component of the same record type. As the
        // field before it has passed the same test, each run of components leads back to a group;
        // groups inside groups are refused.
        if (f.flags & FLD_COMPONENT) {
            if (i == 0 || f.type == 'g') return false;
            const DbFieldEntry &prev = db.fields[i - 1];
            if (prev.rectype != f.rectype || (prev.type != 'g' && !(prev.flags & FLD_COMPONENT)))
                return false;
        }
        if (f.type == 'g') {
            // The components after a group make up one element of its array. A group of 24 bytes
            // with components of 4 and 2 bytes has a sum of 6 and so 4 elements, the last starting
            // 18 bytes in. Refusing a sum of zero also rejects a group without components and
            // keeps the division below valid.
            long sum = 0;
            for (int c = i + 1; c < h.field_count && (db.fields[c].flags & FLD_COMPONENT); c++)
                sum += db.fields[c].length;
            if (sum <= 0 || sum > f.length) return false;
            // Every element of every component lies inside the group's own bytes.
            long elements = f.length / sum;
            for (int c = i + 1; c < h.field_count && (db.fields[c].flags & FLD_COMPONENT); c++)
                if (!fits(db.fields[c].offset - f.offset + (elements - 1) * sum,
                          db.fields[c].length, f.length))
                    return false;
        }
    }
    for (int i = 0; i < h.set_count; i++) {
        const DbSetEntry &s = db.sets[i];
        if (s.owner < 0 || s.owner >= h.record_count) return false;
        if (s.offset < SLOT_HEADER || !fits(s.offset, sizeof(DbSetPtr), db.records[s.owner].length))
            return false;
        // The set's members are a run of consecutive entries in the member table, and the whole
        // run must lie inside it.
        if (!fits(s.members, s.member_num, h.member_count)) return false;
    }
    for (int i = 0; i < h.member_count; i++) {
        const DbMemberEntry &m = db.members[i];
        if (m.rectype < 0 || m.rectype >= h.record_count) return false;
        if (m.offset < SLOT_HEADER ||
            !fits(m.offset, sizeof(DbMemPtr), db.records[m.rectype].length))
            return false;
        if (!fits(m.sorts, m.sort_num, h.sort_count)) return false;
        // A sort key may use only fields of the member's own record type. The field number is
        // tested here as well because the loop over the sort table runs later.
        for (int k = 0; k < m.sort_num; k++) {
            const DbSortEntry &s = db.sorts[m.sorts + k];
            if (s.field < 0 || s.field >= h.field_count) return false;
            if (db.fields[s.field].rectype != m.rectype) return false;
        }
    }
    // Also covers sort entries that no member refers to, and checks their set numbers.
    for (int i = 0; i < h.sort_count; i++) {
        const DbSortEntry &s = db.sorts[i];
        if (s.field < 0 || s.field >= h.field_count || s.set < 0 || s.set >= h.set_count)
            return false;
    }
    return true;
}

// Allocates count entries of size bytes and reads them; 0, -904 or -911.
static int16_t read_table(int fd, int64_t *offset, void **table, int count, size_t size) {
    *table = nullptr;
    if (count <= 0) return S_OKAY;
    *table = mem_calloc((size_t)count, size);
    if (!*table) return S_NOMEMORY;
    size_t bytes = (size_t)count * size;
    if ((size_t)dbf_read_full(fd, *table, bytes, *offset) != bytes) return S_BADREAD;
    *offset += (int64_t)bytes;
    return S_OKAY;
}

// The file is the header followed by the files, records, fields, sets, members and sorts with
// nothing between them, each read straight into its struct. Changing the order of the calls or the
// layout of a struct changes the file format. On failure some tables may be loaded; open_body
// frees them.
static int16_t load_dictionary(const char *path) {
    int fd = dbf->open(path, DBF_READ);
    if (fd < 0) return S_INVDB;
    int16_t st = S_OKAY;
    int64_t off = 0;
    if (dbf_read_full(fd, &db.hdr, sizeof db.hdr, 0) != (long)sizeof db.hdr) st = S_BADREAD;
    off = sizeof db.hdr;
    const DbHeader &h = db.hdr;
    // The counts give the sizes of the allocations and reads below, so negative ones are refused
    // before dict_valid can run; it needs all the tables in memory.
    if (st == S_OKAY && (h.file_count < 0 || h.record_count < 0 || h.field_count < 0 ||
                         h.set_count < 0 || h.member_count < 0 || h.sort_count < 0))
        st = S_SYSERR;
    if (st == S_OKAY)
        st = read_table(fd, &off, (void **)&db.files, h.file_count, sizeof(DbFileEntry));
    if (st == S_OKAY)
        st = read_table(fd, &off, (void **)&db.records, h.record_count, sizeof(DbRecordEntry));
    if (st == S_OKAY)
        st = read_table(fd, &off, (void **)&db.fields, h.field_count, sizeof(DbFieldEntry));
    if (st == S_OKAY) st = read_table(fd, &off, (void **)&db.sets, h.set_count, sizeof(DbSetEntry));
    if (st == S_OKAY)
        st = read_table(fd, &off, (void **)&db.members, h.member_count, sizeof(DbMemberEntry));
    if (st == S_OKAY)
        st = read_table(fd, &off, (void **)&db.sorts, h.sort_count, sizeof(DbSortEntry));
    dbf->close(fd);
    if (st == S_OKAY && !dict_valid()) st = S_SYSERR;
    return st;
}

// Puts the positions as they are just after opening: everything empty, except that a system
// record, if there is one, is current and is the owner of each set its type owns. Used by
// open_body and after a rollback.
void db_reset_currency(void) {
    int sets = db.hdr.set_count;
    for (int s = 0; s < sets && db.curr_own; s++) {
        db.curr_own[s] = db.curr_mem[s] = 0;
        db.walk_steps[s] = db.walk_limit[s] = 0;
    }
    db.curr_rec = 0;
    db.system_type = -1;
    for (int t = 0; t < db.hdr.record_count; t++) {
        // Flags of -1 mark the system record type. Its one record is taken to be in slot 1 of its
        // file, where dbb_write puts it, and the first such type ends the search.
        if (db.records[t].flags == -1) {
            db.system_type = (int16_t)t;
            db.curr_rec = db_addr(db.records[t].file, 1);
            for (int s = 0; s < sets; s++)
                if (db.sets[s].owner == t) db.curr_own[s] = db.curr_rec;
            break;
        }
    }
}

// ---- Open and close ----

static void db_unlock(void) {
    lock_close();
}

static int16_t open_body(const char *name, const char *mode) {
    // Comes before the arguments are checked, so a d_open that then fails leaves no database open.
    if (db.open) d_close();
    if (!mode || mode[0] != 'x') return db_error(S_BADMODE);
    if (!name) return db_error(S_INVDB);

    char dictname[4096];
    size_t n = strlen(name);
    // Room for ".dbd" and the terminating zero.
    if (n + 5 > sizeof dictname) return db_error(S_INVDB);
    memcpy(dictname, name, n + 1);
    // Only the last part of the path is searched for a dot: "v1.2/PVN" becomes "v1.2/PVN.dbd",
    // while "PVN.x" is kept as it is.
    const char *base = strrchr(dictname, '/');
    if (!strchr(base ? base : dictname, '.')) strcat(dictname, ".dbd");

    memset(db.dbd_path, 0, sizeof db.dbd_path);
    if (!db_locate(dictname, "DBDPATH", db.dbd_path)) return db_error(S_INVDB);

    db.system_type = -1;
    db.last_file = -1;
    int16_t st = load_dictionary(db.dbd_path);
    if (st != S_OKAY) {
        // With the file table gone, last_file_name gives the path of the dictionary, the file that
        // failed to load.
        db_free_tables();
        return db_error(st);
    }
    // Replaces each plain name by the path found, which has to wait until dict_valid has refused
    // names with a slash. A file that is not found keeps its plain name and raises no error here.
    for (int i = 0; i < db.hdr.file_count; i++) {
        DbFileEntry &f = db.files[i];
        char found[DB_NAME_LEN];
        if (db_locate_data(f.name, found)) {
            memset(f.name, 0, DB_NAME_LEN);
            strcpy(f.name, found);
        }
        f.status = 'c';
        f.handle = -1;
    }

    // Once the lock is held, each failure below must release it as well as free the tables.
    st = lock_open(mode[1] == 'r');
    if (st != S_OKAY) {
        db_free_tables();
        return db_error(st);
    }

    // One entry per set in each of the four arrays. If any allocation fails all are given back, so
    // elsewhere a test of curr_own stands for the whole group.
    int sets = db.hdr.set_count;
    if (sets > 0) {
        db.curr_own = (DB_ADDR *)mem_calloc((size_t)sets, sizeof(DB_ADDR));
        db.curr_mem = (DB_ADDR *)mem_calloc((size_t)sets, sizeof(DB_ADDR));
        db.walk_steps = (int32_t *)mem_calloc((size_t)sets, sizeof(int32_t));
        db.walk_limit = (int32_t *)mem_calloc((size_t)sets, sizeof(int32_t));
        if (!db.curr_own || !db.curr_mem || !db.walk_steps || !db.walk_limit) {
            db_free_tables();
            db_unlock();
            return db_error(S_NOMEMORY);
        }
    }
    db_reset_currency();

    st = dio_init();
    if (st != S_OKAY) {
        dio_free();
        db_free_tables();
        db_unlock();
        return db_error(st);
    }
    // Set only now, so that a busy or missing file met while opening is returned by db_error
    // instead of being fatal.
    db.open = true;
    return S_OKAY;
}

int16_t d_open(const char *name, const char *mode) {
    db_enter("d_open");
    int16_t st = open_body(name, mode);
    return db_leave(st);
}

int16_t d_close(void) {
    db_enter("d_close");
    if (db.open) {
        // Changed pages are written while the page buffers, file table and lock are still there;
        // the lock goes last, after the final write. If a recoverable write fails here,
        // db_leave_last returns its code in place of S_OKAY but does not roll back, as db.open is
        // false by then.
        dio_flush();
        dio_free();
        db_free_tables();
        db_unlock();
        db.open = false;
    }
    return db_leave(S_OKAY);
}

const char *d_dbdpath(void) {
    return db.dbd_path;
}

// With recover true, a failed write in an open database is returned as a status and the operation
// rolled back; with false it goes on to the dump and the fatal message.
void d_write_errors(bool recover) {
    db.recover_writes = recover;
}

// Drops the database without calling dio_flush, unlike d_close. It also clears the latched error,
// without which db_error would go on returning codes quietly, and the depth left by operations
// that a fatal stop cut short.
void d_reset(void) {
    dio_free();
    db_free_tables();
    db_unlock();
    db.failed = 0;
    db.rolling_back = false;
    db.recover_writes = false;
    db.open = false;
    db.latched = 0;
    db.trace_depth = 0;
    db.in_place = false;
    dbf_guarding = 0;
    dbf_faulted = 0;
    db_status = 0;
}
