// dbfile: the default file-system calls of the engine (POSIX).
#include "db/dbfile.h"

#include "support/regfile.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

uint32_t dbf_map_epoch = 0;
volatile sig_atomic_t dbf_guarding = 0;
volatile sig_atomic_t dbf_faulted = 0;
bool dbf_guard_on = false;

// ---- Reads through a mapping ----
//
// A page read copies its bytes out of a read-only shared mapping of the file
// (the kernel's own cache of it, so the bytes are those pwrite left there):
// one copy in place of a system call that copies page by page. The engine's
// read operations also read mapped pages in place (dbf_view). A file is
// mapped at its first read, as long as it is then; reads past that length,
// and files that cannot be mapped, use pread. Truncating or closing a file
// drops its mapping first. A file cut short by another program while it is
// mapped makes a read of it fault (SIGBUS); under a guard the handler puts
// zero pages in place of the lost ones and notes the fault, and the reader
// then reads again through pread, which reports the short file as usual.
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
    if (m.base) {
        munmap((void *)m.base, m.len);
        dbf_map_epoch++;
    }
    m = FileMap{};
}

struct sigaction g_old_bus;
bool g_guard_installed = false;
long g_page_size = 4096; // the system's, read when the handler is installed

bool in_a_mapping(const void *addr) {
    const uint8_t *a = (const uint8_t *)addr;
    for (const FileMap &m : g_maps)
        if (m.base && a >= m.base && a < m.base + m.len) return true;
    return false;
}

void on_sigbus(int sig, siginfo_t *info, void *context) {
    (void)sig;
    (void)context;
    if (dbf_guarding && in_a_mapping(info->si_addr)) {
        // The lost page reads as zeros until the mapping goes: the faulting
        // read goes on, and the reader sees dbf_faulted and reads again.
        // (Only system calls here: nothing that takes a lock or allocates.)
        long size = g_page_size;
        uintptr_t page = (uintptr_t)info->si_addr & ~(uintptr_t)(size - 1);
        void *p = mmap((void *)page, (size_t)size, PROT_READ,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (p != MAP_FAILED) {
            dbf_faulted = 1;
            return;
        }
    }
    // Not a guarded read of a mapping: put back the handler found before and
    // return, so the faulting instruction runs again under it.
    sigaction(SIGBUS, &g_old_bus, nullptr);
    g_guard_installed = false;
    dbf_guard_on = false;
}

// False when the guard cannot be installed: the caller then uses pread.
bool install_guard(void) {
    if (g_guard_installed) return true;
    long size = sysconf(_SC_PAGESIZE);
    if (size <= 0 || (size & (size - 1)) != 0) return false;
    g_page_size = size;
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = on_sigbus;
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    if (sigaction(SIGBUS, &sa, &g_old_bus) != 0) return false;
    g_guard_installed = true;
    return true;
}

// Copies n mapped bytes; false when the mapping faulted.
bool guarded_copy(void *buf, const uint8_t *from, size_t n) {
    if (!install_guard()) return false;
    sig_atomic_t outer = dbf_guarding, faulted = dbf_faulted;
    dbf_faulted = 0;
    dbf_guarding = 1;
    memcpy(buf, from, n);
    dbf_guarding = outer;
    bool ok = !dbf_faulted;
    dbf_faulted = faulted;
    return ok;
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
    int flags = mode == DBF_READ       ? O_RDONLY
                : mode == DBF_CREATE   ? O_RDWR | O_CREAT | O_TRUNC
                : mode == DBF_LOCKFILE ? O_RDWR | O_CREAT | O_NOFOLLOW
                                       : O_RDWR;
    // A FIFO, device or directory is no database file (and is never waited on).
    int fd = reg_open(path, flags, 0644);
    if (fd < 0 && mode == DBF_LOCKFILE && (errno == EACCES || errno == EROFS))
        fd = reg_open(path, O_RDONLY | O_NOFOLLOW, 0);
    if (fd < 0) return -1;
    drop_map(fd); // a handle number closed outside these calls may come back
    return fd;
}

static int def_close(int fd) {
    drop_map(fd);
    return ::close(fd);
}

static long def_pread(int fd, void *buf, size_t n, int64_t offset) {
    const FileMap *m = map_of(fd);
    if (m && offset >= 0 && (uint64_t)offset <= m->len && n <= m->len - (size_t)offset) {
        if (guarded_copy(buf, m->base + offset, n)) return (long)n;
        drop_map(fd); // the file shrank: read it as it is now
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

// An flock belongs to the open file, as the table says; the kernel drops it
// when its holder ends in whatever way.
static int def_lock(int fd, int kind) {
    int op = kind == DBF_SHARED      ? LOCK_SH | LOCK_NB
             : kind == DBF_EXCLUSIVE ? LOCK_EX | LOCK_NB
                                     : LOCK_UN;
    int r;
    do
        r = flock(fd, op);
    while (r != 0 && errno == EINTR);
    return r;
}

static const DbFileOps default_ops = {def_open,    def_close, def_pread,    def_pwrite,
                                      def_fsync,   def_size,  def_truncate, def_unlink,
                                      def_syncdir, def_lock,  nullptr};

const DbFileOps *dbf = &default_ops;

const DbFileOps *dbf_default_ops(void) {
    return &default_ops;
}

void dbf_set_ops(const DbFileOps *ops) {
    dbf = ops ? ops : &default_ops;
    // A table's own view reads bytes that cannot fault: no guard is needed.
    dbf_guard_on = dbf == &default_ops ? g_guard_installed : dbf->view != nullptr;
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
    errno = 0; // a short write leaves the reason (ENOSPC: the disk is full)
    while (done < n) {
        long r = dbf->pwrite(fd, (const uint8_t *)buf + done, n - done, offset + (int64_t)done);
        if (r <= 0) break;
        done += (size_t)r;
    }
    return (long)done;
}

const uint8_t *dbf_view(int fd, int64_t offset, size_t n) {
    if (offset < 0) return nullptr;
    if (dbf != &default_ops) return dbf->view ? dbf->view(fd, offset, n) : nullptr;
    const FileMap *m = map_of(fd);
    if (!m || (uint64_t)offset > m->len || n > m->len - (size_t)offset) return nullptr;
    return m->base + offset;
}

bool dbf_guard_install(void) {
    dbf_guard_on = dbf == &default_ops ? install_guard() : dbf->view != nullptr;
    return dbf_guard_on;
}

void dbf_drop_maps(void) {
    for (int fd = 0; fd < MAP_FDS; fd++)
        drop_map(fd);
}
