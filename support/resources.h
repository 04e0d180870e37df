// resources: the string table compiled into the program from resources/*.txt.
//
// Every fixed text of the program (labels, messages, form and graph definition
// lines, menu and dialog descriptions) is one entry: a numeric id and its text.
// The table is generated at build time by tools/rescomp and sorted by id.
#pragma once

struct ResEntry {
    int id;
    const char *text;
};

extern const ResEntry res_table[];
extern const int res_table_count;

// The text of string id, or nullptr when the table has no such id.
const char *res_string(int id);

// The text of a string the program cannot go on without: a missing id is the
// fatal stop "resource error" (message 107, exit status 107). Every id the
// code names this way is checked by the resource test.
const char *res_string_required(int id);

// Copies string id into buf (at most size - 1 bytes, always terminated).
// Returns 1 when the id exists, 0 otherwise (buf then holds the empty text).
int res_load_string(int id, char *buf, int size);
