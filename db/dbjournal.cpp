// dbjournal: the rollback journal that makes a flush atomic.
//
// Between two commits, before any byte of a data file is overwritten, the
// journal beside data file 0 (its path plus ".jnl") receives the file's size
// at the start of the transaction and the original image of every page about
// to be overwritten, and is synced. A commit syncs the data files and removes
// the journal. An open that finds a journal writes the images back and cuts
// each file to its recorded size, which restores the last committed state.
//
// Journal layout (little-endian): a 24-byte header {"PVNJNL01", int32 page
// size, int32 file count, uint32 checksum, uint32 0}, then entries of a 24-byte
// head {uint32 kind (1 size, 2 page image), int32 file, int64 value (size or
// page number), uint32 length, uint32 checksum} followed by length bytes. The
// checksum (FNV-1a over the head with the checksum zeroed, then the bytes)
// marks where a torn tail begins; entries from there on are ignored, which is
// safe because no data page is written before its entry is synced.
#include "db/dbfile.h"
#include "db/dbint.h"
#include "support/memory.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

struct JnlHeader {
    char magic[8];
    int32_t page_size;
    int32_t file_count;
    uint32_t sum;
    uint32_t zero;
};
static_assert(sizeof(JnlHeader) == 24);

struct JnlEntry {
    uint32_t kind;
    int32_t file;
    int64_t value;
    uint32_t length;
    uint32_t sum;
};
static_assert(sizeof(JnlEntry) == 24);

const char jnl_magic[8] = {'P', 'V', 'N', 'J', 'N', 'L', '0', '1'};

struct JnlFile {
    bool touched;  // size entry written in this transaction
    bool written;  // written since the transaction began; synced at commit
    int64_t size;  // size at the start of the transaction
    int64_t pages; // pages covered by bits
    uint8_t *bits; // page images already in the journal
};

bool active = false;
bool pending = false; // entries written but not yet synced
int jfd = -1;
int64_t joff = 0;
JnlFile *jf = nullptr;
int jf_count = 0;
// Page-sized scratch buffer for original images. Owned by the engine state
// (freed by jnl_free), so a fatal stop that never returns leaks nothing.
uint8_t *scratch = nullptr;

int16_t alloc_state(void) {
    if (!jf) {
        jf_count = db.hdr.file_count;
        jf = (JnlFile *)mem_calloc((size_t)(jf_count > 0 ? jf_count : 1), sizeof(JnlFile));
    }
    if (!scratch) scratch = (uint8_t *)mem_alloc((size_t)db.hdr.page_size);
    if (!jf || !scratch) return db_error(S_NOMEMORY);
    return S_OKAY;
}

uint32_t fnv(uint32_t h, const void *data, size_t n) {
    const uint8_t *p = (const uint8_t *)data;
    for (size_t i = 0; i < n; i++)
        h = (h ^ p[i]) * 16777619u;
    return h;
}

uint32_t entry_sum(JnlEntry e, const void *bytes) {
    e.sum = 0;
    return fnv(fnv(2166136261u, &e, sizeof e), bytes, e.length);
}

uint32_t header_sum(JnlHeader h) {
    h.sum = 0;
    return fnv(2166136261u, &h, sizeof h);
}

int16_t append(uint32_t kind, int file, int64_t value, const void *bytes, uint32_t length) {
    JnlEntry e = {kind, file, value, length, 0};
    e.sum = entry_sum(e, bytes);
    if (dbf_write_full(jfd, &e, sizeof e, joff) != (long)sizeof e)
        return db_error(db_write_status());
    joff += sizeof e;
    if (length && dbf_write_full(jfd, bytes, length, joff) != (long)length)
        return db_error(db_write_status());
    joff += length;
    pending = true;
    return S_OKAY;
}

int16_t begin(void) {
    if (active) return S_OKAY;
    if (db.read_only) {
        errno = EROFS;
        return db_error(db_write_status());
    }
    // No reader may look at the files while they are between two states.
    if (lock_save() != S_OKAY) return db_error(S_INUSE);
    int16_t st = alloc_state();
    if (st != S_OKAY) return st;
    char path[DB_NAME_LEN + 8];
    jnl_path(path, sizeof path);
    jfd = dbf->open(path, DBF_CREATE);
    if (jfd < 0) return db_error(db_write_status());
    JnlHeader h = {};
    memcpy(h.magic, jnl_magic, sizeof h.magic);
    h.page_size = db.hdr.page_size;
    h.file_count = db.hdr.file_count;
    h.sum = header_sum(h);
    if (dbf_write_full(jfd, &h, sizeof h, 0) != (long)sizeof h) return db_error(db_write_status());
    joff = sizeof h;
    active = true;
    pending = true;
    // The journal's name must be durable too, or a crash could lose it.
    if (dbf->fsync(jfd) != 0 || dbf->syncdir(path) != 0) return db_error(db_write_status());
    pending = false;
    return S_OKAY;
}

} // namespace

void db_side_path(char *out, int size, const char *ext) {
    const char *base = db.hdr.file_count > 0 ? db.files[0].name : db.dbd_path;
    snprintf(out, (size_t)size, "%s%s", base, ext);
}

void jnl_path(char *out, int size) {
    db_side_path(out, size, ".jnl");
}

bool jnl_scan(int fd, int32_t page_size, int32_t file_count, uint8_t *scratch,
              bool (*entry)(void *ctx, uint32_t kind, int file, int64_t value, const uint8_t *bytes,
                            uint32_t length),
              void *ctx) {
    JnlHeader h;
    if (dbf_read_full(fd, &h, sizeof h, 0) != (long)sizeof h ||
        memcmp(h.magic, jnl_magic, sizeof h.magic) != 0 || h.sum != header_sum(h) ||
        h.page_size != page_size || h.file_count != file_count)
        return false;
    int64_t off = sizeof h;
    for (;;) {
        JnlEntry e;
        if (dbf_read_full(fd, &e, sizeof e, off) != (long)sizeof e) break;
        if (e.file < 0 || e.file >= file_count || e.length > (uint32_t)page_size) break;
        if (e.length &&
            dbf_read_full(fd, scratch, e.length, off + (int64_t)sizeof e) != (long)e.length)
            break;
        if (e.sum != entry_sum(e, scratch)) break;
        off += (int64_t)sizeof e + e.length;
        if (e.value < 0 || (e.kind == JNL_PAGE && e.value > INT32_MAX)) break;
        if (e.kind != JNL_SIZE && e.kind != JNL_PAGE) break;
        if (!entry(ctx, e.kind, e.file, e.value, scratch, e.length)) break;
    }
    return true;
}

void jnl_mark_written(int file) {
    if (jf && file >= 0 && file < jf_count) jf[file].written = true;
}

int16_t jnl_sync(void) {
    if (!active || !pending) return S_OKAY;
    if (dbf->fsync(jfd) != 0) return db_error(db_write_status());
    pending = false;
    return S_OKAY;
}

int16_t jnl_before_write(int file, int32_t page, bool sync) {
    int16_t st = begin();
    if (st != S_OKAY) return st;
    JnlFile &f = jf[file];
    if (!f.touched) {
        st = dio_open(file);
        if (st != S_OKAY) return st;
        int64_t size = dbf->size(db.fds[file]);
        if (size < 0) return db_error(S_BADREAD);
        int64_t psize = db.hdr.page_size;
        int64_t pages = (size + psize - 1) / psize;
        f.bits = (uint8_t *)mem_calloc((size_t)(pages / 8 + 1), 1);
        if (!f.bits) return db_error(S_NOMEMORY);
        f.size = size;
        f.pages = pages;
        f.touched = true;
        st = append(JNL_SIZE, file, size, nullptr, 0);
        if (st != S_OKAY) return st;
    }
    if (page >= 0 && page < f.pages && !(f.bits[page / 8] & (1u << (page % 8)))) {
        st = dio_open(file);
        if (st != S_OKAY) return st;
        int64_t psize = db.hdr.page_size;
        int64_t at = (int64_t)page * psize;
        uint32_t len = (uint32_t)(f.size - at < psize ? f.size - at : psize);
        if (dbf_read_full(db.fds[file], scratch, len, at) != (long)len) return db_error(S_BADREAD);
        st = append(JNL_PAGE, file, page, scratch, len);
        if (st != S_OKAY) return st;
        f.bits[page / 8] |= (uint8_t)(1u << (page % 8));
    }
    return sync ? jnl_sync() : S_OKAY;
}

void jnl_free(void) {
    if (jfd >= 0) dbf->close(jfd);
    jfd = -1;
    for (int i = 0; jf && i < jf_count; i++)
        mem_free(jf[i].bits);
    mem_free(jf);
    jf = nullptr;
    jf_count = 0;
    mem_free(scratch);
    scratch = nullptr;
    active = pending = false;
    joff = 0;
    lock_save_done();
}

int16_t jnl_commit(void) {
    if (!active) return S_OKAY;
    for (int i = 0; i < jf_count; i++) {
        if (!jf[i].written) continue;
        int16_t st = dio_open(i);
        if (st != S_OKAY) return st;
        if (dbf->fsync(db.fds[i]) != 0) return db_error(db_write_status());
    }
    char path[DB_NAME_LEN + 8];
    jnl_path(path, sizeof path);
    dbf->close(jfd);
    jfd = -1;
    if (dbf->unlink(path) != 0 || dbf->syncdir(path) != 0) return db_error(db_write_status());
    for (int i = 0; i < jf_count; i++) {
        mem_free(jf[i].bits);
        jf[i] = JnlFile{};
    }
    active = pending = false;
    lock_save_done();
    return S_OKAY;
}

int16_t jnl_recover(void) {
    if (db.hdr.file_count == 0) return S_OKAY;
    char path[DB_NAME_LEN + 8];
    jnl_path(path, sizeof path);
    int16_t st = alloc_state();
    if (st != S_OKAY) return st;
    jfd = dbf->open(path, DBF_READ);
    if (jfd < 0) return S_OKAY;
    // Seen while holding a lock, the journal is an interrupted save's, never
    // one in progress; it is rolled back under the save lock.
    if (lock_save() != S_OKAY) {
        dbf->close(jfd);
        jfd = -1;
        return db_error(S_INUSE);
    }
    int n = db.hdr.file_count;
    for (int i = 0; i < n; i++)
        jf[i].size = -1;
    // Each original image goes back in place; the first size of each file is
    // the one it had before the save began.
    st = S_OKAY;
    auto restore = [](void *ctx, uint32_t kind, int file, int64_t value, const uint8_t *bytes,
                      uint32_t length) {
        int16_t *status = (int16_t *)ctx;
        if (kind == JNL_SIZE) {
            if (jf[file].size < 0) jf[file].size = value;
            return true;
        }
        *status = dio_open(file);
        if (*status != S_OKAY) return false;
        if (dbf_write_full(db.fds[file], bytes, length, value * db.hdr.page_size) != (long)length) {
            *status = db_error(db_write_status());
            return false;
        }
        return true;
    };
    jnl_scan(jfd, db.hdr.page_size, n, scratch, restore, &st);
    if (st != S_OKAY) return st;
    for (int i = 0; i < n; i++) {
        if (jf[i].size < 0) continue;
        st = dio_open(i);
        if (st != S_OKAY) return st;
        if (dbf->truncate(db.fds[i], jf[i].size) != 0 || dbf->fsync(db.fds[i]) != 0)
            return db_error(db_write_status());
        jf[i].size = 0;
    }
    dio_close_all();
    dbf->close(jfd);
    jfd = -1;
    if (dbf->unlink(path) != 0 || dbf->syncdir(path) != 0) return db_error(db_write_status());
    lock_save_done();
    return S_OKAY;
}
