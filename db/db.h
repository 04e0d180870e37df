// db: the embedded network-model database engine, public operations.
//
// One database is open at a time. Every operation returns an int16 status and
// also stores it in db_status: 0 success, 1 end of set, negative an error.
//
// Errors end the process. Every negative status except the quiet ones (-4,
// and -905 or -907 from d_open, -7 from d_crget; -900, -912 and -907 of a
// write under d_write_errors(true)) writes a dump file "dberr_NN.$$$" and
// stops the program with a numbered fatal message (see db_error in dbint.h):
// -911 "Error reading file", -912 "Error writing file", -905 "Cannot find",
// -904 and -900 their own texts, every other code "Database error N". So a
// caller in the program only sees 0, 1 and the quiet codes; the other
// codes come back only after a test or fuzzer trapped the first fatal stop
// (fatal_set_trap; it is latched, and later errors are returned quietly until
// d_reset).
//
// Currency: the engine keeps the current record (curr_rec) and, per set, the
// current owner (curr_own) and the current member (curr_mem), all 0 for none.
// d_open makes the system record current and the owner of every set it owns;
// each call below says which of them it reads and which it changes. A call
// that fails changes none of them unless it says so.
//
// Record types, fields and sets are addressed by their 0-based index in the
// dictionary; field numbers are global over all record types.
#pragma once

#include <cstdint>

typedef uint32_t DB_ADDR; // file number in the top 8 bits, slot number in the low 24; 0 = none

constexpr int16_t S_OKAY = 0;
constexpr int16_t S_EOS = 1;     // end of set
constexpr int16_t S_DBOPEN = -1; // no database open
constexpr int16_t S_INVSET = -2; // set number out of range
constexpr int16_t S_INVREC = -3; // record type out of range, or the file is not a data file
constexpr int16_t S_INVDB = -4;  // dictionary not found or cannot be opened
constexpr int16_t S_INVFLD = -5; // field out of range / of another record type / unknown value type
constexpr int16_t S_INVADDR = -6;    // invalid database address
constexpr int16_t S_NOCR = -7;       // no current record
constexpr int16_t S_NOCO = -8;       // the set has no current owner
constexpr int16_t S_NOCM = -9;       // the set has no current member
constexpr int16_t S_HASMEM = -12;    // delete refused: the record owns members
constexpr int16_t S_ISOWNED = -13;   // delete refused: the record is connected
constexpr int16_t S_ISMEMBER = -14;  // connect refused: already a member
constexpr int16_t S_NOTCON = -16;    // disconnect refused: not connected
constexpr int16_t S_NOTOWNER = -18;  // the record is not of the set's owner type
constexpr int16_t S_NOTMEMBER = -19; // the record's type is not a member type of the set
constexpr int16_t S_SETPAGES = -20;  // page count changed while a database is open
constexpr int16_t S_SORTFLD = -21;   // write refused: sort field of a connected record
constexpr int16_t S_DELSYS = -22;    // delete refused: system record
constexpr int16_t S_NOSPACE = -900;  // no space on disk while extending a data file
constexpr int16_t S_SYSERR = -901;   // internal inconsistency (also: corrupt dictionary or data)
constexpr int16_t S_NOMEMORY = -904; // out of memory
constexpr int16_t S_NOFILE = -905;   // a data file cannot be opened
constexpr int16_t S_BADMODE = -906;  // open mode other than 'x'
constexpr int16_t S_INUSE = -907;    // another program has the database open (d_open)
constexpr int16_t S_RECLIMIT = -909; // data file full
constexpr int16_t S_BADREAD = -911;  // read error
constexpr int16_t S_BADWRITE = -912; // write error

// Status of the last engine operation.
extern int16_t db_status;

// ---- Dictionary, open and close ----
// Closes an open database first, then loads the dictionary (".dbd" added to a
// last component without '.', searched along DBDPATH, the current directory
// and PATH) and finds the data files. Quiet -4: no such dictionary; -907:
// another program has it open; -906 for a mode not starting with 'x' and -901
// for a damaged dictionary are fatal.
int16_t d_open(const char *name, const char *mode);
// Commits and writes back everything, closes the files and forgets all
// currency. Always 0, also with no database open.
int16_t d_close(void);

// The dictionary path the last d_open found ("" before any).
const char *d_dbdpath(void);

// How a write that fails is met: -900 when the disk is full, -912 for any
// other write error. By default it stops the program like every other error.
// With d_write_errors(true) the operation that met it returns the status
// instead, after rolling back every change since the last d_flush: the data
// files are restored from the journal, the cache is emptied and the currency
// is that of a fresh d_open. Errors the failed write causes later in the same
// operation are returned too. A rollback that fails itself stops the program
// (the journal stays and the next open rolls back).
void d_write_errors(bool recover);

// Makes every change so far durable: writes all modified pages and page zeros
// under a rollback journal (see dbjournal), syncs them and removes the journal.
// Call it after every committed change. Currency is kept. No database open:
// -1 (fatal).
int16_t d_flush(void);

// Cache size in pages (negative: the default 20; else clamped to 5..256).
// Only while no database is open (else -20, fatal).
int16_t d_setpages(int pages);

// ---- Currency and navigation ----
// In every call: no database open is -1, a set, record type or field out of
// range -2, -3 or -5 (all fatal).

// Reads curr_rec into *addr. Quiet -7 (with *addr 0) when there is none.
int16_t d_crget(DB_ADDR *addr);
// Sets curr_rec to *addr (nullptr: none) after checking that the address holds
// a record (-6 fatal, curr_rec then 0).
int16_t d_crset(const DB_ADDR *addr);
// Reads curr_rec's record type (-7 when there is no current record).
int16_t d_crtype(int16_t *rectype);
// The data size of a record type in bytes; reads no currency.
int16_t d_recsize(int rectype, int16_t *size);
// Copies curr_rec's data (d_recsize bytes) into buffer (-7: none).
int16_t d_recread(void *buffer);
// Copies one field of curr_rec into buffer (the field's size; -7: none, -5:
// a field of another record type).
int16_t d_crread(int field, void *buffer);
// Several fields of curr_rec in one operation: each into its own buffer of
// `size` bytes, the field's bytes cut to that size and the rest of the buffer
// cleared, so a buffer never takes more than its size. -7: none; -5: a field
// out of range or of another record type, or a negative count or size (then
// no buffer is written).
struct DbFieldRead {
    int field;
    void *buffer;
    int size;
};
int16_t d_crreadv(int count, const DbFieldRead *reads);
// d_crset of *addr and d_crreadv of its fields in one operation; the record
// becomes curr_rec only when every read succeeds. -6: no record at *addr (or
// addr nullptr); -5 as d_crreadv.
int16_t d_crsetv(const DB_ADDR *addr, int count, const DbFieldRead *reads);
// d_crset of *owner, d_setor of the set and d_findfm in one operation, and
// when the owner has a member, d_crreadv of its fields. 1 (end of set, curr_rec
// 0, no buffer written) when it has none. -6: no record at *owner (or owner
// nullptr); -18: not of the set's owner type; -5 as d_crreadv.
int16_t d_findfmv(const DB_ADDR *owner, int set, int count, const DbFieldRead *reads);
// Every member of the set's current owner in one operation, as a walk with
// d_findfm and d_findnm finds them (with the same checks): for member i
// (from 0), each read's field into its buffer + i * stride bytes (cut to size
// and cleared past the field, as d_crreadv), DB_FIELD_ADDR giving the
// member's address. *found gets the number of members; curr_mem and curr_rec
// end 0, as after the walk's last step. A chain of more than max members (or
// more than the owner counts) is -901; -5: a field of another record type, or
// a negative count, size, stride or max. Buffers may be partly written when an
// error is returned.
constexpr int DB_FIELD_ADDR = -1;
struct DbMemberRead {
    int field; // or DB_FIELD_ADDR
    void *buffer;
    int size;
    int stride;
};
int16_t d_findallv(int set, int max, int count, const DbMemberRead *reads, int32_t *found);
// Makes curr_rec the set's current owner and clears its current member
// (-7: none, -18: not of the set's owner type).
int16_t d_setor(int set);
// The member count of the set's current owner (-8: no current owner).
int16_t d_members(int set, int32_t *count);
// Makes the first member of the current owner the set's current member and
// curr_rec; 1 (end of set) with both 0 when it has none. -8: no current owner.
int16_t d_findfm(int set);
// Moves curr_mem and curr_rec to the next member; 1 with both 0 after the
// last; from no current member it is d_findfm. A chain that leaves the owner
// or runs past its count is -901 (fatal).
int16_t d_findnm(int set);
// A hint that the record at addr is read soon: its bytes are fetched into the
// processor's cache ahead of the read. Changes nothing; any address is taken.
void d_prefetch(DB_ADDR addr);
// A hint that the first member of owner's set is read soon: the owner's set
// pointer is read (as any read reads the owner) and the member's bytes are
// fetched as d_prefetch fetches them. Changes no currency and no status; any
// address and set are taken, and only a record of the set's owner type is followed.
void d_prefetch_first(DB_ADDR owner, int set);

// ---- Creation, connection and deletion ----
// Stores a new record of rectype with data (d_recsize bytes) and makes it
// curr_rec; sets are untouched (-909: the data file is full).
int16_t d_fillnew(int rectype, const void *data);
// Links curr_rec into the set under its current owner, at the place the set's
// order gives (first, last, after curr_mem, or sorted); it becomes curr_mem.
// -7 no current record, -8 no current owner, -14 already a member, -19 not a
// member type.
int16_t d_connect(int set);
// Unlinks the set's current member: it becomes curr_rec, and curr_mem moves to
// the member after it (1 when there is none). -8 no current owner, -9 no
// current member, -16 not connected.
int16_t d_discon(int set);
// Deletes curr_rec; it is cleared, and so is every set's owner or member that
// was it. -7 none, -12 it owns members, -13 it is still a member, -22 the
// system record.
int16_t d_delete(void);
// Deletes every member of the set's current owner, with everything they own
// through their own sets; the owner and curr_mem of the set are kept,
// curr_rec ends 0. Nesting deeper than the engine's bound is -901.
int16_t d_delset(int set);
// Stores value (the field's size) into a field of curr_rec. -7 none, -5 a
// field of another type, -21 a sort field of a connected record.
int16_t d_crwrite(int field, const void *value);

// Forgets all engine state without writing anything: closes the data files,
// frees the tables and cache, clears the latched error and the traceback.
// For tests and fuzzers after a trapped fatal stop.
void d_reset(void);
