// dbfile: the default file-system calls of the engine (POSIX).
#include "db/dbfile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// ---- Reads through a mapping ----
//
// A page read copies its bytes out of a read-only shared mapping of the file
// (the kernel's own cache of it, so the bytes are those pwrite left there):
// one copy in place of a system call that copies page by page. A file is
// mapped at its first read, as long as it is then; reads past that length,
// and files that cannot be mapped, use pread. Truncating or closing a file
// drops its mapping first, so no mapped byte ever lies past the end of file.
namespace {

struct FileMap {
    const uint8_t *base; // nullptr: not mapped
    size_t len;
    bool tried; // mapping attempted since the file was opened
};
constexpr int MAP_FDS = 256;
FileMap g_maps[MAP_FDS];

void drop_map(int fd) {
    if (fd < 0 || fd >= MAP_FDS) return;
    FileMap &m = g_maps[fd];
    if (m.base) munmap((void *)m.base, m.len);
    m = FileMap{};
}

const FileMap *map_of(int fd) {
    if (fd < 0 || fd >= MAP_FDS) return nullptr;
    FileMap &m = g_maps[fd];
    if (!m.tried) {
        m.tried = true;
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            void *p = mmap(nullptr, (size_t)st.st_size, PROT_READ, MAP_SHARED, fd, 0);
            if (p != MAP_FAILED) {
                m.base = (const uint8_t *)p;
                m.len = (size_t)st.st_size;
            }
        }
    }
    return m.base ? &m : nullptr;
}

} // namespace

static int def_open(const char *path, int mode) {
    int flags = mode == DBF_READ     ? O_RDONLY
                : mode == DBF_CREATE ? O_RDWR | O_CREAT | O_TRUNC
                                     : O_RDWR;
    int fd = ::open(path, flags | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    drop_map(fd); // a handle number closed outside these calls may come back
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) { // a directory or device is no database file
        ::close(fd);
        return -1;
    }
    return fd;
}

static int def_close(int fd) {
    drop_map(fd);
    return ::close(fd);
}

static long def_pread(int fd, void *buf, size_t n, int64_t offset) {
    const FileMap *m = map_of(fd);
    if (m && offset >= 0 && (uint64_t)offset <= m->len && n <= m->len - (size_t)offset) {
        memcpy(buf, m->base + offset, n);
        return (long)n;
    }
    ssize_t r;
    do
        r = ::pread(fd, buf, n, (off_t)offset);
    while (r < 0 && errno == EINTR);
    return (long)r;
}

static long def_pwrite(int fd, const void *buf, size_t n, int64_t offset) {
    ssize_t r;
    do
        r = ::pwrite(fd, buf, n, (off_t)offset);
    while (r < 0 && errno == EINTR);
    return (long)r;
}

static int def_fsync(int fd) {
    return ::fsync(fd);
}

static int64_t def_size(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return -1;
    return (int64_t)st.st_size;
}

static int def_truncate(int fd, int64_t size) {
    drop_map(fd);
    return ::ftruncate(fd, (off_t)size);
}

static int def_unlink(const char *path) {
    return ::unlink(path);
}

static int def_syncdir(const char *path) {
    char dir[1024];
    const char *slash = strrchr(path, '/');
    if (!slash) {
        strcpy(dir, ".");
    } else {
        size_t len = (size_t)(slash - path);
        if (len == 0) len = 1;
        if (len >= sizeof dir) return -1;
        memcpy(dir, path, len);
        dir[len] = 0;
    }
    int fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int r = ::fsync(fd);
    ::close(fd);
    return r;
}

static const DbFileOps default_ops = {def_open, def_close,    def_pread,  def_pwrite, def_fsync,
                                      def_size, def_truncate, def_unlink, def_syncdir};

const DbFileOps *dbf = &default_ops;

const DbFileOps *dbf_default_ops(void) {
    return &default_ops;
}

void dbf_set_ops(const DbFileOps *ops) {
    dbf = ops ? ops : &default_ops;
}

long dbf_read_full(int fd, void *buf, size_t n, int64_t offset) {
    size_t done = 0;
    while (done < n) {
        long r = dbf->pread(fd, (uint8_t *)buf + done, n - done, offset + (int64_t)done);
        if (r <= 0) break;
        done += (size_t)r;
    }
    return (long)done;
}

long dbf_write_full(int fd, const void *buf, size_t n, int64_t offset) {
    size_t done = 0;
    while (done < n) {
        long r = dbf->pwrite(fd, (const uint8_t *)buf + done, n - done, offset + (int64_t)done);
        if (r <= 0) break;
        done += (size_t)r;
    }
    return (long)done;
}
