// findfile: the start-up directory and the file search along it and PATH.
#include "support/findfile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// Tries candidate directories in order and stops at the first that holds a non-directory of the
// wanted name. find_program_file supplies the current directory and hands over to
// find_program_file_from, which tests each candidate through found_in. The start-up directory is
// shared by the whole process and captured on first use, so it has to be recorded before anything
// changes the current directory.
static char start_dir[FILESPEC_DIR_MAX];
static bool start_recorded = false;

void startup_dir_record(void) {
    if (start_recorded) return;
    if (!getcwd(start_dir, sizeof start_dir)) snprintf(start_dir, sizeof start_dir, ".");
    start_recorded = true;
}

void startup_dir_set(const char *dir) {
    snprintf(start_dir, sizeof start_dir, "%s", dir ? dir : ".");
    start_recorded = true;
}

const char *startup_dir(void) {
    startup_dir_record();
    return start_dir;
}

int file_spec_path(const FileSpec *spec, char *buf, size_t size) {
    int n = snprintf(buf, size, "%s/%s", spec->dir, spec->name);
    // snprintf returns the length it needed, so n equal to size already means the text was cut to
    // make room for the NUL.
    return n >= 0 && (size_t)n < size;
}

static bool is_directory(const char *dir) {
    struct stat st;
    return stat(dir, &st) == 0 && S_ISDIR(st.st_mode);
}

// True when dir/name is an existing file (not a directory); sets spec->dir.
static bool found_in(FileSpec *spec, const char *dir, size_t dir_len) {
    if (dir_len == 0 || dir_len >= sizeof spec->dir) return false;
    char d[FILESPEC_DIR_MAX];
    memcpy(d, dir, dir_len);
    d[dir_len] = 0;
    if (!is_directory(d)) return false;
    char path[FILESPEC_DIR_MAX + FILESPEC_NAME_MAX + 2];
    snprintf(path, sizeof path, "%s/%s", d, spec->name);
    struct stat st;
    if (stat(path, &st) != 0 || S_ISDIR(st.st_mode)) return false;
    // Written only after a hit, so failed candidates leave spec->dir untouched; the extra byte is
    // the NUL.
    memcpy(spec->dir, d, dir_len + 1);
    return true;
}

int find_program_file_from(FileSpec *spec, const char *name, const char *first_dir) {
    if (!name || !*name || strlen(name) >= sizeof spec->name) return 0;
    snprintf(spec->name, sizeof spec->name, "%s", name);
    if (first_dir && found_in(spec, first_dir, strlen(first_dir))) return 1;
    const char *start = startup_dir();
    if (found_in(spec, start, strlen(start))) return 1;
    const char *path = getenv("PATH");
    while (path && *path) {
        // With "/a:;/b" n is 2, then 0 for the empty entry, which found_in refuses, then 2 again.
        size_t n = strcspn(path, ":;");
        if (found_in(spec, path, n)) return 1;
        path += n;
        if (*path) path++;
    }
    return 0;
}

int find_program_file(FileSpec *spec, const char *name) {
    char cwd[FILESPEC_DIR_MAX];
    return find_program_file_from(spec, name, getcwd(cwd, sizeof cwd) ? cwd : ".");
}
