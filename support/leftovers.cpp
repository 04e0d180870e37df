// leftovers: finding and removing the temporary files of interrupted saves.
#include "support/leftovers.h"

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const size_t kRandom = 6; // mkstemp's XXXXXX

bool alnum(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The six characters after the last dot: letters and digits, and not a plain
// lower-case word such as "backup", which a person would have chosen.
bool random_tail(const char *tail) {
    if (strlen(tail) != kRandom) return false;
    bool mixed = false;
    for (const char *p = tail; *p; p++) {
        if (!alnum(*p)) return false;
        if (!(*p >= 'a' && *p <= 'z')) mixed = true;
    }
    return mixed;
}

// The file name the temporary one stands for ("plan.pvn" of
// "plan.pvn.Ab12Cd"), or "" when the name has not that form.
std::string target_of(const char *name) {
    const size_t n = strlen(name);
    if (n < kRandom + 2 || name[n - kRandom - 1] != '.' || !random_tail(name + n - kRandom))
        return "";
    std::string target(name, n - kRandom - 1);
    const size_t dot = target.rfind('.');
    if (dot == std::string::npos || dot == 0) return "";
    std::string ext = target.substr(dot + 1);
    for (char &c : ext)
        if (c >= 'A' && c <= 'Z') c = (char)(c + 32);
    if (ext == "pvn" || target == "PVN.ini") return target;
    return "";
}

// A save writes at most one 112-byte record; a settings file starts with its
// ".DCT" header (a compaction cut short may hold less than the header).
bool could_be_unfinished(const std::string &path, const std::string &target,
                         const struct stat &st) {
    if (target == "PVN.ini") {
        if (st.st_size < 5) return true;
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;
        char head[5] = {0};
        const bool dct =
            read(fd, head, sizeof head) == (ssize_t)sizeof head && memcmp(head, ".DCT", 5) == 0;
        close(fd);
        return dct;
    }
    return st.st_size <= 112;
}

} // namespace

bool leftover_name(const char *name) {
    return name && !target_of(name).empty();
}

void leftovers_remove(const char *dir, const char *target) {
    if (!dir || !target || !*target) return;
    DIR *d = opendir(dir);
    if (!d) return;
    while (struct dirent *e = readdir(d)) {
        if (target_of(e->d_name) != target) continue;
        const std::string path = std::string(dir) + "/" + e->d_name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid())
            continue;
        if (could_be_unfinished(path, target, st)) unlink(path.c_str());
    }
    closedir(d);
}
