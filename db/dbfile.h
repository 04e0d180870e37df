// dbfile: the file-system calls the engine makes, behind a replaceable table.
//
// Tests and fuzzers install their own table to inject short reads, full disks
// and crashes; the default table uses open/pread/pwrite/fsync directly.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>

// DBF_LOCKFILE: a lock file, made when missing (never truncated, never through
// a symbolic link), opened for reading only where it cannot be written.
enum { DBF_READ = 0, DBF_READWRITE = 1, DBF_CREATE = 2, DBF_LOCKFILE = 3 };
enum { DBF_UNLOCK = 0, DBF_SHARED = 1, DBF_EXCLUSIVE = 2 };

struct DbFileOps {
    int (*open)(const char *path, int mode); // DBF_*; a handle >= 0, or -1
    int (*close)(int fd);
    long (*pread)(int fd, void *buf, size_t n, int64_t offset); // bytes, 0 at end, -1 error
    long (*pwrite)(int fd, const void *buf, size_t n, int64_t offset);
    int (*fsync)(int fd);                  // 0 on success
    int64_t (*size)(int fd);               // file size, -1 on error
    int (*truncate)(int fd, int64_t size); // 0 on success
    int (*unlink)(const char *path);       // 0 on success
    int (*syncdir)(const char *path);      // syncs the directory holding path; 0 on success
    // Sets, changes or drops (DBF_SHARED, DBF_EXCLUSIVE, DBF_UNLOCK) the
    // advisory lock of a handle of a lock file, without waiting: 0, or -1
    // (errno EWOULDBLOCK when another handle's lock is in the way). The lock
    // belongs to the handle: another open of the same file, even in this
    // process, is another holder; closing the handle drops it.
    int (*lock)(int fd, int kind);
    // Optional (nullptr in the default table, which maps files itself): bytes
    // [offset, offset + n) of an open file in place, for a table over bytes
    // that cannot change or fault while the file is open (a memory image), so
    // reads need not copy each page into the cache; nullptr when out of range.
    const uint8_t *(*view)(int fd, int64_t offset, size_t n);
};

// The default table.
const DbFileOps *dbf_default_ops(void);
// Installs a table (nullptr: the default). Takes effect for the next call.
void dbf_set_ops(const DbFileOps *ops);
// The table in use.
extern const DbFileOps *dbf;

// Reads or writes n bytes at offset, retrying partial transfers; returns the
// bytes transferred (less than n only at end of file or on error).
long dbf_read_full(int fd, void *buf, size_t n, int64_t offset);
long dbf_write_full(int fd, const void *buf, size_t n, int64_t offset);

// ---- Reading mapped pages in place ----
//
// Bytes [offset, offset + n) of an open file in place, when the default table
// is in use and they lie inside the file's read-only mapping (made at the
// first read, as long as the file is then), or what the table's view gives;
// nullptr otherwise. They are good
// until the file is closed or truncated, or dbf_map_epoch changes, and are
// read only under a guard.
const uint8_t *dbf_view(int fd, int64_t offset, size_t n);
// Counts the mappings dropped.
extern uint32_t dbf_map_epoch;
// Mapped bytes are read only while dbf_guarding is set. A fault there (the
// file cut short by another program while mapped) does not stop the program:
// the lost pages of the mapping read as zeros from then on and dbf_faulted is
// set. A reader that finds dbf_faulted set after its reads clears it, forgets
// what it read, calls dbf_drop_maps and reads again, so what runs then reads
// the files as they are now. dbf_guard_ready says whether reads may be made
// in place: the default table is in use and the fault handler is installed,
// or the table in use has a view of its own (bytes that cannot fault);
// otherwise nothing is read in place.
extern volatile sig_atomic_t dbf_guarding;
extern volatile sig_atomic_t dbf_faulted;
extern bool dbf_guard_on; // what dbf_guard_ready says, once known
bool dbf_guard_install(void);
inline bool dbf_guard_ready(void) {
    return dbf_guard_on || dbf_guard_install();
}
void dbf_drop_maps(void);
