// dct: keyed dictionary files read and written through one stdio stream.
#include "support/dct.h"

#include "support/findfile.h"
#include "support/memory.h"
#include "support/regfile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

struct Dct {
    FILE *f; // nullptr only after a failed reopen in dct_compact
    char dir[FILESPEC_DIR_MAX];
    char name[FILESPEC_NAME_MAX];
    char path[FILESPEC_DIR_MAX + FILESPEC_NAME_MAX + 2];
};

// One entry as found in the file.
struct Entry {
    long offset; // of the key's first byte
    char key[DCT_KEY_MAX + 1];
    long value_offset; // of the first value byte
    int16_t length;    // as stored
    long value_size;   // bytes of value (a text's terminator included)
    long next;         // offset after the entry
};

static const char dct_ident[] = "Polvane settings file\r\n\x1a";

static Dct *new_handle(const char *dir, const char *name) {
    Dct *d = (Dct *)mem_calloc(1, sizeof(Dct));
    if (!d) return nullptr;
    snprintf(d->dir, sizeof d->dir, "%s", dir);
    snprintf(d->name, sizeof d->name, "%s", name);
    snprintf(d->path, sizeof d->path, "%s/%s", dir, name);
    return d;
}

static void make_header(unsigned char *h) {
    memset(h, 0, DCT_HEADER_SIZE);
    memcpy(h, ".DCT", 5);
    h[6] = 1; // int16 1, then int16 0
    memcpy(h + 10, dct_ident, sizeof dct_ident);
}

static long file_size(FILE *f) {
    if (fseek(f, 0, SEEK_END) != 0) return -1;
    return ftell(f);
}

Dct *dct_create_in(const char *name, const char *dir) {
    if (!name || strlen(name) >= FILESPEC_NAME_MAX || strlen(dir) >= FILESPEC_DIR_MAX)
        return nullptr;
    Dct *d = new_handle(dir, name);
    if (!d) return nullptr;
    d->f = fopen(d->path, "w+b");
    unsigned char h[DCT_HEADER_SIZE];
    make_header(h);
    if (!d->f || fwrite(h, 1, sizeof h, d->f) != sizeof h || fflush(d->f) != 0) {
        if (d->f) fclose(d->f);
        mem_free(d);
        return nullptr;
    }
    return d;
}

Dct *dct_create(const char *name) {
    char cwd[FILESPEC_DIR_MAX];
    return dct_create_in(name, getcwd(cwd, sizeof cwd) ? cwd : ".");
}

// Opens dir/name for reading and update; nullptr unless it has the header.
static Dct *open_existing(const char *dir, const char *name) {
    Dct *d = new_handle(dir, name);
    if (!d) return nullptr;
    d->f = reg_fopen(d->path, "r+b");
    unsigned char h[DCT_HEADER_SIZE];
    if (!d->f || fread(h, 1, sizeof h, d->f) != sizeof h || memcmp(h, ".DCT", 5) != 0) {
        if (d->f) fclose(d->f);
        mem_free(d);
        return nullptr;
    }
    return d;
}

Dct *dct_open_in(const char *name, const char *dir) {
    FileSpec spec;
    if (!name || strlen(name) >= FILESPEC_NAME_MAX) return nullptr;
    if (!find_program_file_from(&spec, name, dir)) return dct_create_in(name, dir);
    return open_existing(spec.dir, spec.name);
}

Dct *dct_open_exact(const char *name, const char *dir) {
    if (!name || !dir || strlen(name) >= FILESPEC_NAME_MAX || strlen(dir) >= FILESPEC_DIR_MAX)
        return nullptr;
    char path[FILESPEC_DIR_MAX + FILESPEC_NAME_MAX + 2];
    snprintf(path, sizeof path, "%s/%s", dir, name);
    struct stat st;
    if (lstat(path, &st) != 0) return errno == ENOENT ? dct_create_in(name, dir) : nullptr;
    // Only a regular file is a settings file (a link or a device never is).
    if (!S_ISREG(st.st_mode)) return nullptr;
    return open_existing(dir, name);
}

Dct *dct_open(const char *name) {
    char cwd[FILESPEC_DIR_MAX];
    return dct_open_in(name, getcwd(cwd, sizeof cwd) ? cwd : ".");
}

int dct_close(Dct *d) {
    if (!d) return 1;
    int ok = d->f ? fclose(d->f) == 0 : 1;
    mem_free(d);
    return ok;
}

const char *dct_path(const Dct *d) {
    return d ? d->path : "";
}

// Reads the entry at offset within a file of size bytes. 0 at the end of the
// file and for an entry that is cut short or has an over-long key.
static int read_entry(Dct *d, long offset, long size, Entry *e) {
    if (!d->f || offset < DCT_HEADER_SIZE || offset >= size) return 0;
    if (fseek(d->f, offset, SEEK_SET) != 0) return 0;
    e->offset = offset;
    int n = 0;
    for (;;) {
        int c = getc(d->f);
        if (c == EOF) return 0;
        if (c == 0) break;
        if (n == DCT_KEY_MAX) return 0; // key longer than 127 characters
        e->key[n++] = (char)c;
    }
    e->key[n] = 0;
    unsigned char len[2];
    if (fread(len, 1, 2, d->f) != 2) return 0;
    e->length = (int16_t)(len[0] | (len[1] << 8));
    e->value_offset = offset + n + 3;
    if (e->length >= 0) {
        if (e->length > size - e->value_offset) return 0;
        e->value_size = e->length;
    } else {
        long t = 0;
        for (;;) {
            int c = getc(d->f);
            if (c == EOF) return 0;
            t++;
            if (c == 0) break;
        }
        e->value_size = t;
    }
    e->next = e->value_offset + e->value_size;
    return 1;
}

static bool live(const Entry *e) {
    return (unsigned char)e->key[0] != DCT_DELETED;
}

// Finds the live entry with key; 1 and *e filled when found.
static int find_entry(Dct *d, const char *key, Entry *e) {
    if (!d || !d->f || !key || strlen(key) > DCT_KEY_MAX) return 0;
    long size = file_size(d->f);
    for (long off = DCT_HEADER_SIZE; read_entry(d, off, size, e); off = e->next)
        if (live(e) && strcmp(e->key, key) == 0) return 1;
    return 0;
}

long dct_find(Dct *d, const char *key) {
    Entry e;
    return find_entry(d, key, &e) ? e.offset : -1;
}

int dct_get(Dct *d, const char *key, void *buf, size_t buf_size, int *length) {
    Entry e;
    if (!find_entry(d, key, &e)) return 0;
    if (length) *length = (int)e.value_size;
    if (!buf) return 1;
    if ((size_t)e.value_size > buf_size) return 0;
    if (fseek(d->f, e.value_offset, SEEK_SET) != 0) return 0;
    return fread(buf, 1, (size_t)e.value_size, d->f) == (size_t)e.value_size;
}

static bool write_at(FILE *f, long offset, const void *bytes, size_t n) {
    if (offset < 0 ? fseek(f, 0, SEEK_END) != 0 : fseek(f, offset, SEEK_SET) != 0) return false;
    return fwrite(bytes, 1, n, f) == n;
}

static bool mark_deleted(Dct *d, long offset) {
    unsigned char dead = DCT_DELETED;
    return write_at(d->f, offset, &dead, 1);
}

// Marks deleted every live entry with key that starts before offset end (a
// put stopped before it marked the old entry leaves two).
static bool mark_deleted_before(Dct *d, const char *key, long end) {
    long size = file_size(d->f);
    bool ok = true;
    Entry e;
    for (long off = DCT_HEADER_SIZE; off < end && read_entry(d, off, size, &e); off = e.next)
        if (live(&e) && strcmp(e.key, key) == 0) ok = mark_deleted(d, e.offset) && ok;
    return ok;
}

// An entry cut short at the end of the file (a write that never finished)
// would hide everything appended after it; it cannot be read anyway, so it is
// cut off before appending.
static bool drop_broken_tail(Dct *d) {
    long size = file_size(d->f);
    long end = DCT_HEADER_SIZE;
    Entry e;
    while (read_entry(d, end, size, &e))
        end = e.next;
    if (end >= size) return true;
    return fflush(d->f) == 0 && ftruncate(fileno(d->f), end) == 0;
}

int dct_put(Dct *d, const char *key, const void *value, int length) {
    if (!d || !d->f || !key || !value) return 0;
    size_t key_len = strlen(key);
    if (key_len > DCT_KEY_MAX || (unsigned char)key[0] == DCT_DELETED || length > 0x7FFF) return 0;
    Entry e;
    bool exists = find_entry(d, key, &e);
    bool ok = true;
    if (!(exists && length > 0 && e.length == length)) ok = drop_broken_tail(d);
    if (ok && exists && length > 0 && e.length == length) {
        ok = write_at(d->f, e.value_offset, value, (size_t)length);
    } else {
        // The new entry is written and flushed before the old one is marked
        // deleted: a program stopped in between leaves both live, and the
        // first (the old value) is the one found, so the key is never lost.
        long end = file_size(d->f);
        int16_t stored = length < 0 ? -1 : (int16_t)length;
        unsigned char len[2] = {(unsigned char)(stored & 0xFF),
                                (unsigned char)((stored >> 8) & 0xFF)};
        size_t value_size = length < 0 ? strlen((const char *)value) + 1 : (size_t)length;
        ok = ok && write_at(d->f, -1, key, key_len + 1) && fwrite(len, 1, 2, d->f) == 2 &&
             fwrite(value, 1, value_size, d->f) == value_size && fflush(d->f) == 0;
        if (ok && exists) ok = mark_deleted_before(d, key, end);
    }
    return fflush(d->f) == 0 && ok;
}

int dct_delete(Dct *d, const char *key) {
    Entry e;
    if (!find_entry(d, key, &e)) return 0;
    bool ok = mark_deleted_before(d, key, file_size(d->f));
    return fflush(d->f) == 0 && ok;
}

// The first live entry at or after offset, or -1.
static long live_from(Dct *d, long offset) {
    if (!d || !d->f) return -1;
    long size = file_size(d->f);
    Entry e;
    for (long off = offset; read_entry(d, off, size, &e); off = e.next)
        if (live(&e)) return off;
    return -1;
}

long dct_first(Dct *d) {
    return live_from(d, DCT_HEADER_SIZE);
}

long dct_next(Dct *d, long offset) {
    if (!d || !d->f) return -1;
    Entry e;
    if (!read_entry(d, offset, file_size(d->f), &e)) return -1;
    return live_from(d, e.next);
}

int dct_key_at(Dct *d, long offset, char *buf, size_t size) {
    Entry e;
    if (!d || !d->f || !read_entry(d, offset, file_size(d->f), &e)) return 0;
    if (strlen(e.key) >= size) return 0;
    memcpy(buf, e.key, strlen(e.key) + 1);
    return 1;
}

// Copies n bytes at offset of from to the end of to.
static bool copy_bytes(FILE *from, long offset, long n, FILE *to) {
    if (fseek(from, offset, SEEK_SET) != 0) return false;
    char buf[4096];
    while (n > 0) {
        size_t chunk = n < (long)sizeof buf ? (size_t)n : sizeof buf;
        if (fread(buf, 1, chunk, from) != chunk || fwrite(buf, 1, chunk, to) != chunk) return false;
        n -= (long)chunk;
    }
    return true;
}

// Makes the rename of a file in dir durable.
static void sync_dir(const char *dir) {
    int fd = open(dir, O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

int dct_compact(Dct *d) {
    if (!d || !d->f) return 0;
    char tmp[sizeof d->path + 8];
    snprintf(tmp, sizeof tmp, "%s.XXXXXX", d->path);
    int fd = mkstemp(tmp);
    if (fd < 0) return 0;
    struct stat st;
    if (fstat(fileno(d->f), &st) == 0) fchmod(fd, st.st_mode & 07777);
    FILE *out = fdopen(fd, "wb");
    if (!out) {
        close(fd);
        unlink(tmp);
        return 0;
    }
    long size = file_size(d->f);
    bool ok = copy_bytes(d->f, 0, DCT_HEADER_SIZE, out);
    Entry e;
    for (long off = DCT_HEADER_SIZE; ok && read_entry(d, off, size, &e); off = e.next)
        if (live(&e)) ok = copy_bytes(d->f, e.offset, e.next - e.offset, out);
    ok = ok && fflush(out) == 0 && fsync(fileno(out)) == 0;
    ok = (fclose(out) == 0) && ok;
    if (!ok || rename(tmp, d->path) != 0) {
        unlink(tmp);
        return 0;
    }
    sync_dir(d->dir);
    // The handle moves to the new file; the old stream now names a removed file.
    FILE *fresh = fopen(d->path, "r+b");
    fclose(d->f);
    d->f = fresh;
    return fresh != nullptr;
}
