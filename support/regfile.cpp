// regfile: opening a file that must be a regular file.
#include "support/regfile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static_assert(REG_NOT_REGULAR == EINVAL);

int reg_open(const char *path, int flags, int mode) {
    int fd;
    do
        fd = ::open(path, flags | O_CLOEXEC | O_NONBLOCK, mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = REG_NOT_REGULAR;
        return -1;
    }
    // Reads and writes of a regular file never wait anyway; clear the flag so
    // the handle behaves as a plainly opened one.
    int fl = fcntl(fd, F_GETFL);
    if (fl < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
        int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

FILE *reg_fopen(const char *path, const char *mode) {
    bool update = strchr(mode, '+') != nullptr;
    int fd = reg_open(path, update ? O_RDWR : O_RDONLY, 0);
    if (fd < 0) return nullptr;
    FILE *f = fdopen(fd, update ? "r+b" : "rb");
    if (!f) {
        int err = errno;
        ::close(fd);
        errno = err;
    }
    return f;
}
