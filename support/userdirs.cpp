// userdirs: the user's configuration and cache folders and their small files.
#include "support/userdirs.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// lstat does not follow links, so a symbolic link fails even if it leads to a good folder. The
// mask 022 is write permission for group and others.
bool own_private_dir(const std::string &dir) {
    struct stat st;
    return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 022) == 0;
}

// Makes dir and the folders above it that are missing (mode 0700).
bool make_dirs(const std::string &dir) {
    if (dir.empty()) return false;
    struct stat st;
    if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const size_t slash = dir.rfind('/');
    // Parents come first: "/a/b/c" recurses to "/a/b", then "/a", and stops before the root.
    if (slash != std::string::npos && slash > 0 && !make_dirs(dir.substr(0, slash))) return false;
    // EEXIST covers another process creating the folder since the stat; user_dir checks afterwards
    // what is really there.
    return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

} // namespace

std::string user_dir(int which) {
    const char *var = which == USER_CACHE ? "XDG_CACHE_HOME" : "XDG_CONFIG_HOME";
    const char *fallback = which == USER_CACHE ? "/.cache" : "/.config";
    std::string base;
    const char *v = getenv(var);
    if (v && v[0] == '/') {
        base = v;
    } else {
        const char *home = getenv("HOME");
        if (!home || home[0] != '/') return "";
        base = std::string(home) + fallback;
    }
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    const std::string dir = base + "/pvn";
    if (!make_dirs(dir) || !own_private_dir(dir)) return "";
    return dir;
}

bool user_file_read(const std::string &path, std::string *text, size_t max) {
    // O_NOFOLLOW refuses a link as the last path component, and O_NONBLOCK keeps a FIFO from
    // stalling the open. The checks then use the descriptor, so they concern the very file that is
    // read.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
              (st.st_mode & 022) == 0 && (size_t)st.st_size <= max;
    std::string got;
    if (ok) {
        got.resize((size_t)st.st_size);
        ok = read(fd, &got[0], got.size()) == (ssize_t)got.size();
    }
    close(fd);
    if (!ok) return false;
    while (!got.empty() && (got.back() == '\n' || got.back() == '\r'))
        got.pop_back();
    *text = got;
    return true;
}

bool user_file_write(const std::string &path, const std::string &text) {
    // The temporary name lies in the target's folder, so the rename stays on one file system and
    // replaces the old file in one step.
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(&temp[0]);
    if (fd < 0) return false;
    const std::string line = text + "\n";
    // fsync comes before the rename, so the new name does not appear ahead of its contents.
    bool ok = fchmod(fd, 0600) == 0 &&
              write(fd, line.data(), line.size()) == (ssize_t)line.size() && fsync(fd) == 0;
    // close stands first so that it runs even after a failed write.
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}
