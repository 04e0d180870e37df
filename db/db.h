// db: the embedded network-model database engine, public operations.
//
// One database is open at a time. Every operation returns an int16 status and
// also stores it in db_status: 0 success, 1 end of set, negative an error.
// Errors other than the quiet ones (-4, -905 during d_open, -7 of d_crget)
// write a dump file "dberr_NN.$$$" and stop the program with a numbered fatal
// message (see db_error in dbint.h).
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
int16_t d_open(const char *name, const char *mode); // mode must start with 'x'
int16_t d_close(void);                              // writes back everything; always 0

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
// Call it after every committed change. -1 when no database is open.
int16_t d_flush(void);

// Cache size in pages (negative: the default 20; else clamped to 5..256).
// Only while no database is open (else -20).
int16_t d_setpages(int pages);

// ---- Currency and navigation ----
int16_t d_crget(DB_ADDR *addr);
int16_t d_crset(const DB_ADDR *addr); // nullptr: no current record
int16_t d_crtype(int16_t *rectype);
int16_t d_recsize(int rectype, int16_t *size);
int16_t d_recread(void *buffer);
int16_t d_crread(int field, void *buffer);
int16_t d_setor(int set);
int16_t d_members(int set, int32_t *count);
int16_t d_findfm(int set);
int16_t d_findnm(int set);
// A hint that the record at addr is read soon: its bytes are fetched into the
// processor's cache ahead of the read. Changes nothing; any address is taken.
void d_prefetch(DB_ADDR addr);

// ---- Creation, connection and deletion ----
int16_t d_fillnew(int rectype, const void *data);
int16_t d_connect(int set);
int16_t d_discon(int set);
int16_t d_delete(void);
int16_t d_delset(int set);
int16_t d_crwrite(int field, const void *value);

// Forgets all engine state without writing anything: closes the data files,
// frees the tables and cache, clears the latched error and the traceback.
// For tests and fuzzers after a trapped fatal stop.
void d_reset(void);
