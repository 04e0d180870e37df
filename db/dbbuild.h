// dbbuild: writes a dictionary file and empty data files for a schema
// described in code. Used by the tests, the fuzz seeds, the benchmarks and the
// data tool; the engine itself never creates files.
//
// Usage:
//     DbbSchema *s = dbb_new(1024);                 // page size in bytes
//     int f = dbb_file(s, "PVN.d01", 0, 0);         // slots per page / slot size: 0 = derive
//     int sys = dbb_record(s, f, true);             // the system record type
//     int fund = dbb_record(s, f, false);           // record type numbers count from 0
//     int name = dbb_field(s, fund, 'c', 64, 0);    // global field numbers count from 0
//     int set = dbb_set(s, 'l', sys);               // order: f l n a d
//     dbb_member(s, set, fund);
//     dbb_write(s, "dir", "PVN");                   // dir/PVN.dbd and dir/PVN.d01
//     dbb_free(s);
// then d_open("dir/PVN", "x") and add records with d_fillnew/d_connect.
//
// Layout of each record type's slot, fixed by the builder: the 2-byte type and
// 4-byte own address, then one 12-byte set pointer per set the type owns (in
// set-number order), then one 12-byte member pointer per set it is a member of
// (in set-number order), then the data: the type's fields in the order they
// were added, each at the next free data byte. A group field ('g', length L)
// takes L bytes; the fields added right after it with DBB_COMPONENT lie inside
// it one after another (their lengths must add up to a divisor of L, so the
// group is an array of L / sum elements of the components). The data size of a
// record type is the sum of its non-component field lengths; add a 'C' field
// as filler to reach a wanted size.
//
// A file's slot size defaults to the longest record length of the types it
// holds and its slots per page to (page size - 4) / slot size. Each data file
// gets page zero (delete chain 0, next slot 1); the file of the system record
// type also gets page 1 with the system record in slot 1 (next slot 2).
//
// All functions return -1 on invalid arguments (and dbb_write on a file that
// cannot be written); dbb_error gives the reason.
#pragma once

enum { DBB_UNSIGNED = 4, DBB_COMPONENT = 2 };

struct DbbSchema;

DbbSchema *dbb_new(int page_size);
void dbb_free(DbbSchema *s);

// A data file (type 'd'); returns the file number.
int dbb_file(DbbSchema *s, const char *name, int slots_per_page, int slot_size);
// A file of another type character (records can be read but not created there).
int dbb_file_typed(DbbSchema *s, const char *name, char type, int slots_per_page, int slot_size);
// A record type stored in file; at most one may be the system record type.
int dbb_record(DbbSchema *s, int file, bool system);
// A field of rectype: value type c C s i l f F d g, length in bytes (arrays
// included), flags DBB_UNSIGNED and/or DBB_COMPONENT. Returns the field number.
int dbb_field(DbbSchema *s, int rectype, char type, int length, int flags);
// A set with its order and owner record type; returns the set number.
int dbb_set(DbbSchema *s, char order, int owner);
// Makes rectype a member type of set.
int dbb_member(DbbSchema *s, int set, int rectype);
// Appends field (of rectype) to the sort key of rectype in set.
int dbb_sort(DbbSchema *s, int set, int rectype, int field);

// Writes dir/dbname.dbd (".dbd" only when dbname has no '.') and every data
// file into dir, and removes a rollback journal left beside data file 0
// (its name plus ".jnl"). Returns 0 or -1.
int dbb_write(const DbbSchema *s, const char *dir, const char *dbname);

// Layout query (valid once all types, fields and sets are added):
int dbb_data_size(const DbbSchema *s, int rectype); // bytes d_recread copies

const char *dbb_error(void);
