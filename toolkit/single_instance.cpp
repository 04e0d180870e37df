// single_instance: refuses a second running copy of the program.
//
// The lock is an exclusive flock on "<name>.lock" in the user's runtime
// directory ($XDG_RUNTIME_DIR; without it a folder "<name>-<uid>" of mode 0700
// under $TMPDIR or /tmp). The kernel drops an flock when its holder ends, in
// whatever way, so a crashed or killed copy never blocks the next start. A
// folder or lock file that is not ours (open to others, of another owner, a
// symbolic link) is passed over for the next private place; with none at all
// the program does not start.
#include "toolkit/toolkit.h"

#include "support/resources.h"
#include "support/textfill.h"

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

// Opens "<dir>/<name>.lock" when dir is private and the file there is a
// regular file of ours (never through a symbolic link); -1 otherwise.
static int open_lock_in(const char *dir, const char *name) {
    char path[600];
    if (!private_dir(dir)) return -1;
    if ((size_t)snprintf(path, sizeof path, "%s/%s.lock", dir, name) >= sizeof path) return -1;
    int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
        close(fd);
        return -1;
    }
    return fd;
}

// The lock file in the first private place: the runtime directory, else
// "<name>-<uid>" under $TMPDIR or /tmp, else (that name taken by something not
// ours) "<name>-<uid>.1" to ".9" there. -1 when there is none.
static int open_lock(const char *name) {
    const char *run = getenv("XDG_RUNTIME_DIR");
    if (run && run[0] == '/') {
        int fd = open_lock_in(run, name);
        if (fd >= 0) return fd;
    }
    const char *tmp = getenv("TMPDIR");
    if (!tmp || tmp[0] != '/') tmp = "/tmp";
    for (int n = 0; n < 10; n++) {
        char dir[512];
        int len = n == 0
                      ? snprintf(dir, sizeof dir, "%s/%s-%u", tmp, name, (unsigned)getuid())
                      : snprintf(dir, sizeof dir, "%s/%s-%u.%d", tmp, name, (unsigned)getuid(), n);
        if (len < 0 || (size_t)len >= sizeof dir) return -1;
        mkdir(dir, 0700);
        int fd = open_lock_in(dir, name);
        if (fd >= 0) return fd;
    }
    return -1;
}

// The refusal's text (the table's, else fallback) filled with the program's name.
static void show_refusal(int id, const char *fallback, const char *name) {
    const char *tmpl = res_string(id);
    char text[300];
    tk_error_box("%s", text_fill(text, sizeof text, tmpl ? tmpl : fallback, name));
}

int tk_single_instance(const char *name) {
    if (lock_fd >= 0) return 1;
    int fd = open_lock(name);
    if (fd < 0) {
        // No lock that is ours: refuse rather than run unguarded.
        show_refusal(TK_TEXT_NO_LOCK, "'%s' cannot make its lock in a folder of its own.", name);
        return 0;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        show_refusal(TK_TEXT_ALREADY_RUNNING, "'%s' is already running.", name);
        return 0;
    }
    lock_fd = fd;
    return 1;
}

void tk_single_instance_release(void) {
    if (lock_fd >= 0) close(lock_fd);
    lock_fd = -1;
}
