// single_instance: refuses a second running copy of the program.
//
// The lock is an exclusive flock on "<name>.lock" in the user's runtime
// directory ($XDG_RUNTIME_DIR; without it a folder "<name>-<uid>" of mode 0700
// under $TMPDIR or /tmp). The kernel drops an flock when its holder ends, in
// whatever way, so a crashed or killed copy never blocks the next start. When
// no lock can be set up at all (no writable folder), the program runs.
#include "toolkit/toolkit.h"

#include "support/resources.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

static int lock_fd = -1;

// A directory that belongs to us and nobody else can write into.
static int private_dir(const char *path) {
    struct stat st;
    if (lstat(path, &st) != 0) return 0;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 022) == 0;
}

static int lock_dir(char *buf, size_t size, const char *name) {
    const char *run = getenv("XDG_RUNTIME_DIR");
    if (run && run[0] == '/' && private_dir(run)) {
        if ((size_t)snprintf(buf, size, "%s", run) >= size) return 0;
        return 1;
    }
    const char *tmp = getenv("TMPDIR");
    if (!tmp || tmp[0] != '/') tmp = "/tmp";
    if ((size_t)snprintf(buf, size, "%s/%s-%u", tmp, name, (unsigned)getuid()) >= size) return 0;
    if (mkdir(buf, 0700) != 0 && errno != EEXIST) return 0;
    return private_dir(buf);
}

int tk_single_instance(const char *name) {
    if (lock_fd >= 0) return 1;
    char dir[512], path[600];
    if (!lock_dir(dir, sizeof dir, name)) return 1;
    if ((size_t)snprintf(path, sizeof path, "%s/%s.lock", dir, name) >= sizeof path) return 1;
    int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return 1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int busy = errno == EWOULDBLOCK;
        close(fd);
        if (!busy) return 1;
        const char *text = res_string(TK_TEXT_ALREADY_RUNNING);
        tk_error_box(text ? text : "'%s' is already running.", name);
        return 0;
    }
    lock_fd = fd;
    return 1;
}

void tk_single_instance_release(void) {
    if (lock_fd >= 0) close(lock_fd);
    lock_fd = -1;
}
