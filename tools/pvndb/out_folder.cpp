// out_folder: the folder that pvndb sample and import write a database into.
#include "commands.h"

#include "db/dbfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The fund database's first data file: the engine keeps its lock files and
// its journal beside it, under its name plus ".lck", ".lcs" and ".jnl".
const char *const k_first_file = "PVN.d00";

int g_locks[2] = {-1, -1};

// mkdir -p: false with errno set.
bool make_folders(const std::string &path) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        errno = ENOTDIR;
        return false;
    }
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !make_folders(path.substr(0, slash)))
        return false;
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

} // namespace

bool pvndb_out_begin(const std::string &out, bool replace) {
    std::string dir = pvndb_absolute(out);
    if (!make_folders(dir)) {
        pvndb_fail("cannot make the folder " + out + ": " + strerror(errno));
        return false;
    }
    // Both of the engine's locks, exclusively: no program that writes and no
    // reader may have the database open while it is replaced.
    const DbFileOps *ops = dbf_default_ops();
    bool locked = true;
    for (int i = 0; i < 2 && locked; i++) {
        std::string lock = dir + "/" + k_first_file + (i == 0 ? ".lck" : ".lcs");
        g_locks[i] = ops->open(lock.c_str(), DBF_LOCKFILE);
        locked = g_locks[i] >= 0 && ops->lock(g_locks[i], DBF_EXCLUSIVE) == 0;
    }
    if (!locked) {
        int err = errno;
        pvndb_out_end();
        if (err == EWOULDBLOCK)
            pvndb_fail("the database in " + out +
                       " is in use by another copy of PVN; nothing was written");
        else
            pvndb_fail("cannot lock the database in " + out + ": " + strerror(err));
        return false;
    }
    struct stat st;
    if (lstat((dir + "/PVN.dbd").c_str(), &st) == 0) {
        if (!replace) {
            pvndb_fail(out + " already holds a database; give --replace to replace it");
            pvndb_out_end();
            return false;
        }
        // A save of the old database left unfinished must not be rolled back
        // onto the new one at its first open.
        std::string journal = dir + "/" + k_first_file + ".jnl";
        if (unlink(journal.c_str()) != 0 && errno != ENOENT) {
            pvndb_fail("cannot remove " + journal + ": " + strerror(errno));
            pvndb_out_end();
            return false;
        }
    }
    return true;
}

void pvndb_out_end(void) {
    for (int &fd : g_locks) {
        if (fd >= 0) dbf_default_ops()->close(fd);
        fd = -1;
    }
}
