// projrecfile: reading and writing projection files.
#include "projections/projrecfile.h"

#include "support/leftovers.h"
#include "support/messages.h"
#include "support/regfile.h"
#include "support/resources.h"
#include "support/textfill.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>

namespace {

const char *base_name(const char *path) {
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

} // namespace

// At most 63 characters are copied, so a terminator remains. Clearing first keeps the tail of a
// longer old name out of the saved bytes; path must therefore not point into rec->name.
void proj_set_name_from_path(ProjectionRecord *rec, const char *path) {
    const char *base = base_name(path);
    memset(rec->name, 0, sizeof rec->name);
    strncpy(rec->name, base, sizeof rec->name - 1);
}

int proj_file_read(const char *path, ProjectionRecord *rec) {
    FILE *f = reg_fopen(path, "rb");
    if (!f) return MSG_CANNOT_OPEN_FILE;
    // Read into a local buffer, so a short file or an unknown kind leaves rec untouched.
    unsigned char bytes[PROJ_RECORD_SIZE];
    const size_t got = fread(bytes, 1, sizeof bytes, f);
    fclose(f);
    if (got != sizeof bytes) return MSG_ERROR_READING_FILE;
    int16_t kind;
    memcpy(&kind, bytes, sizeof kind);
    if (kind < PROJ_SAVINGS || kind > PROJ_FUND) return PROJ_FILE_INVALID;
    memcpy(rec, bytes, sizeof *rec);
    // The name stored in the file is replaced, so a renamed file shows its present name.
    proj_set_name_from_path(rec, path);
    return PROJ_FILE_OK;
}

namespace {

// A regular file holding exactly one record of a known kind.
bool is_projection_file(const char *path, const struct stat &st) {
    if (!S_ISREG(st.st_mode) || st.st_size != PROJ_RECORD_SIZE) return false;
    // The path may have changed since lstat: O_NOFOLLOW refuses a link, and O_NONBLOCK keeps the
    // open from waiting on a pipe.
    const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int16_t kind = 0;
    const bool got = read(fd, &kind, sizeof kind) == (ssize_t)sizeof kind;
    close(fd);
    return got && kind >= PROJ_SAVINGS && kind <= PROJ_FUND;
}

} // namespace

int proj_save_target(const char *path, char *why, size_t size) {
    if (why && size) why[0] = 0;
    const char *name = base_name(path);
    struct stat st;
    // lstat looks at a link itself, so even a dangling one is refused and not taken for a free
    // name.
    if (lstat(path, &st) != 0) {
        // Other errors, such as a directory that may not be searched, do not prove the name is
        // free.
        if (errno == ENOENT) return PROJ_TARGET_NEW;
        if (why)
            text_fill(why, size, res_string_required(PROJ_TEXT_CANNOT_USE), name, strerror(errno));
        return PROJ_TARGET_REFUSED;
    }
    int what = 0;
    if (S_ISDIR(st.st_mode))
        what = PROJ_TEXT_FOLDER;
    else if (S_ISLNK(st.st_mode))
        what = PROJ_TEXT_LINK;
    else if (!S_ISREG(st.st_mode))
        what = PROJ_TEXT_SPECIAL;
    else if (!is_projection_file(path, st))
        what = PROJ_TEXT_NOT_PROJECTION;
    if (what) {
        if (why)
            text_fill(why, size, res_string_required(PROJ_TEXT_REFUSED), name,
                      res_string_required(what));
        return PROJ_TARGET_REFUSED;
    }
    if (why) text_fill(why, size, res_string_required(PROJ_TEXT_REPLACE), name);
    return PROJ_TARGET_REPLACE;
}

namespace {

// write may take only part: if 40 of 112 bytes go out, the loop continues with the other 72. An
// interrupted call is repeated; a result of 0 counts as failure, which avoids looping forever.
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

// The rename is an entry in the directory, so that needs its own flush. Errors are ignored, as the
// new file is already in place.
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
    // Must precede the write because the name is part of the record's bytes. It changes rec even
    // if the save then fails.
    proj_set_name_from_path(rec, path);
    {
        const std::string p = path;
        const size_t slash = p.rfind('/');
        const std::string dir = slash == std::string::npos ? "."
                                : slash == 0               ? "/"
                                                           : p.substr(0, slash);
        leftovers_remove(dir.c_str(), base_name(path));
    }
    // Placed beside the target because rename cannot cross file systems; mkstemp fills in the X's
    // in this string.
    std::string temp = std::string(path) + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return MSG_CANNOT_CREATE_FILE;
    // Flushed before the rename, so the final name does not come to refer to data still unwritten
    // after a crash.
    const bool ok = write_all(fd, rec, sizeof *rec) && fsync(fd) == 0;
    // close stands first in the test so that it runs even after a failed write; its own error also
    // fails the save.
    if (close(fd) != 0 || !ok) {
        unlink(temp.c_str());
        return MSG_ERROR_WRITING_FILE;
    }
    // mkstemp makes the file private; a projection gets the usual permissions.
    const mode_t mask = umask(0);
    // The mask can only be read by setting it, so it is put back at once. With 022 the file gets
    // 0644.
    umask(mask);
    chmod(temp.c_str(), 0666 & ~mask);
    // The dialog asked before; what is there now must still be a projection
    // (or nothing), so a save never replaces a database or a document.
    if (proj_save_target(path, nullptr, 0) == PROJ_TARGET_REFUSED ||
        rename(temp.c_str(), path) != 0) {
        unlink(temp.c_str());
        return MSG_CANNOT_CREATE_FILE;
    }
    sync_directory_of(path);
    return PROJ_FILE_OK;
}
