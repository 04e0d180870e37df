// findfile: locating the program's own files (settings, help, text documents).
//
// A file is looked for in the current directory, then in the directory that
// was current when the program started, then in each directory of "PATH".
// PATH entries are separated by ':' (the platform's own separator) and also
// by ';', so settings written for the old convention keep working; empty
// entries and entries that are not directories are skipped. The current
// directory is never changed.
#pragma once

#include <cstddef>

#define FILESPEC_DIR_MAX 1024
#define FILESPEC_NAME_MAX 256

struct FileSpec {
    char dir[FILESPEC_DIR_MAX];   // filled in: the directory where the file was found
    char name[FILESPEC_NAME_MAX]; // the file's name (no directory part)
};

// Records the current directory as the start-up directory, once; later calls
// keep the first record. The program calls it first thing at start.
void startup_dir_record(void);
// Sets the start-up directory outright (ports that know it, and tests).
void startup_dir_set(const char *dir);
// The start-up directory (recorded from the current directory on first use
// when nothing recorded it earlier).
const char *startup_dir(void);

// Fills spec->name with name and looks for it; 1 with spec->dir set when it
// is found, 0 otherwise (also for a name too long for a FileSpec).
int find_program_file(FileSpec *spec, const char *name);

// As find_program_file, but with first_dir searched in place of the current
// directory.
int find_program_file_from(FileSpec *spec, const char *name, const char *first_dir);

// dir + "/" + name into buf; 0 when it does not fit.
int file_spec_path(const FileSpec *spec, char *buf, size_t size);
