// commands: the subcommands of pvndb and what they share.
//
// Each subcommand lives in its own cmd_<name>.cpp as one function taking a
// plain options struct; main.cpp alone parses the command line (CLI11) into
// these structs and calls the function of the subcommand given. A subcommand
// that is built only in some trees (help) is declared weak: main.cpp offers it
// when it is linked in.
#pragma once

#include "funds/mfsample.h"

#include <string>

struct SampleOptions {
    std::string out;
    bool replace = false;
    MfSampleOptions options;
};
struct ImportOptions {
    std::string families, funds, out;
    int year = 2025;
    bool year_given = false; // --year was given: it wins over the families file's year
    bool replace = false;
};
struct DumpOptions {
    std::string dir, families, funds;
};
struct ExportOptions {
    std::string dir, sqlite;
};
struct CheckOptions {
    std::string dir;
    bool quiet = false;
};
struct HelpOptions {
    std::string source, db, out, descriptions;
    bool check_topics = false;
};

void pvndb_sample(const SampleOptions &options);
void pvndb_import(const ImportOptions &options);
void pvndb_dump(const DumpOptions &options);
void pvndb_export(const ExportOptions &options);
void pvndb_check(const CheckOptions &options);
void pvndb_help(const HelpOptions &options) __attribute__((weak));

// The exit status the subcommand that ran wants.
extern int pvndb_status;

// "pvndb: <message>" on the error stream; returns 1 (the failure status).
int pvndb_fail(const std::string &message);

// Opens the database in dir with the program's own loader (the current folder
// is dir while it is open). false after printing why.
bool pvndb_open(const std::string &dir);
void pvndb_close(void);

// An absolute form of path (relative to the folder pvndb started in).
std::string pvndb_absolute(const std::string &path);
// Whether path is an existing folder.
bool pvndb_is_dir(const std::string &path);

// Before a database is written into the folder out (out_folder.cpp): makes
// the folder when it is missing, takes the database's lock there (refused
// while a program has that database open) and refuses an existing database
// unless replace is set. false after printing why. The lock is held until
// pvndb_out_end.
bool pvndb_out_begin(const std::string &out, bool replace);
void pvndb_out_end(void);
