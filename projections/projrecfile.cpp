// projrecfile: reading and writing projection files.
#include "projections/projrecfile.h"

#include "support/messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>

void proj_set_name_from_path(ProjectionRecord *rec, const char *path) {
    const char *slash = strrchr(path, '/');
    const char *base = slash ? slash + 1 : path;
    memset(rec->name, 0, sizeof rec->name);
    strncpy(rec->name, base, sizeof rec->name - 1);
}

int proj_file_read(const char *path, ProjectionRecord *rec) {
    FILE *f = fopen(path, "rb");
    if (!f) return MSG_CANNOT_OPEN_FILE;
    unsigned char bytes[PROJ_RECORD_SIZE];
    const size_t got = fread(bytes, 1, sizeof bytes, f);
    fclose(f);
    if (got != sizeof bytes) return MSG_ERROR_READING_FILE;
    int16_t kind;
    memcpy(&kind, bytes, sizeof kind);
    if (kind < PROJ_SAVINGS || kind > PROJ_FUND) return PROJ_FILE_INVALID;
    memcpy(rec, bytes, sizeof *rec);
    proj_set_name_from_path(rec, path);
    return PROJ_FILE_OK;
}

namespace {

bool write_all(int fd, const void *data, size_t size) {
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= (size_t)n;
    }
    return true;
}

void sync_directory_of(const std::string &path) {
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

} // namespace

int proj_file_write(const char *path, ProjectionRecord *rec) {
    proj_set_name_from_path(rec, path);
    std::string temp = std::string(path) + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return MSG_CANNOT_CREATE_FILE;
    const bool ok = write_all(fd, rec, sizeof *rec) && fsync(fd) == 0;
    if (close(fd) != 0 || !ok) {
        unlink(temp.c_str());
        return MSG_ERROR_WRITING_FILE;
    }
    // mkstemp makes the file private; a projection gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(temp.c_str(), 0666 & ~mask);
    if (rename(temp.c_str(), path) != 0) {
        unlink(temp.c_str());
        return MSG_CANNOT_CREATE_FILE;
    }
    sync_directory_of(path);
    return PROJ_FILE_OK;
}
