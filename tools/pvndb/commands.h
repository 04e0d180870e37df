// commands: the subcommands of pvndb and what they share.
//
// Each subcommand lives in its own cmd_<name>.cpp and registers itself on the
// application with a pvndb_add_<name> function listed here and called by
// main.cpp in this order. A subcommand that is built only in some trees
// (help) is declared weak: main.cpp calls it when it is linked in.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

void pvndb_add_sample(CLI::App &app);
void pvndb_add_import(CLI::App &app);
void pvndb_add_dump(CLI::App &app);
void pvndb_add_export(CLI::App &app);
void pvndb_add_check(CLI::App &app);
void pvndb_add_help(CLI::App &app) __attribute__((weak));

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
