// dbint: engine-global state and the internal operations shared by the engine's modules.
#pragma once

#include "db/db.h"
#include "db/dbformat.h"

#include <cstdint>

// ---- Page cache entry ----
struct DbPage {
    int16_t ref;      // reference flag
    int16_t modified; // buffer differs from the file
    int16_t holds;    // hold count; a held page is never replaced
    int16_t file;     // -1: empty
    int32_t page;
    uint8_t *buff;
};

struct DbPageZeroEntry {
    int32_t dchain;
    int32_t next;
    int16_t modified;
};

enum { DB_TRACE_MAX = 30, DB_MAX_OPEN = 5, DB_DEFAULT_PAGES = 20 };

struct DbState {
    bool open;
    int16_t latched; // first fatal error, 0 = none
    // dictionary
    DbHeader hdr;
    DbFileEntry *files;
    DbRecordEntry *records;
    DbFieldEntry *fields;
    DbSetEntry *sets;
    DbMemberEntry *members;
    DbSortEntry *sorts;
    char dbd_path[DB_NAME_LEN];
    int16_t system_type; // -1: none
    // currency
    DB_ADDR curr_rec;
    DB_ADDR *curr_own;
    DB_ADDR *curr_mem;
    int32_t *walk_steps; // members met since the walk's first member, per set
    int32_t *walk_limit; // the owner's member count when the walk began
    // open files
    int *fds;
    uint8_t *file_used;
    int open_files;
    int file_clock;
    int16_t last_file; // data file last opened, for fatal messages
    bool just_allocated;
    // cache
    int pages_n;
    DbPage *pages;
    int64_t *page_keys;  // per entry: page_key(file, page) of the page it holds, -1 when empty
    int16_t *page_index; // open-addressed table of the entries holding pages, by key; -1 free
    uint32_t page_mask;  // the table's size - 1 (a power of two, at least twice the entries)
    int page_shift;      // 64 - log2 of the table's size, for the key hash
    uint8_t *buffers;
    int last_found;
    bool in_place; // a read operation under the mapping guard: dio_view may read mapped pages
    // Per data file, the page dio_view last gave in place (key -1: none);
    // forgotten when that page enters the cache or the file is closed, and
    // good only while no mapping was dropped since (epoch).
    struct View {
        int64_t key;
        const uint8_t *page;
        uint32_t epoch;
    } * views;
    int clock_hand;
    int mod_held;
    DbPageZeroEntry *pz;
    uint64_t *slot_div; // per file: ceil(2^40 / slots per page), for slot_page
    // traceback
    const char *trace[DB_TRACE_MAX];
    int trace_depth;
    // locking and failed writes
    int lock_fd = -1;    // the writer's lock (dblock.cpp), held while open
    int save_fd = -1;    // the save lock
    bool reader;         // opened with mode "xr"
    bool saving;         // the save lock is held exclusively
    bool read_only;      // a reader, or no lock could be made: nothing is written
    bool recover_writes; // d_write_errors
    int16_t failed;      // a failed write, rolled back when the public operation returns
    bool rolling_back;
};

extern DbState db;

// ---- Error handler and traceback (dbdict.cpp) ----
// Stores code in db_status; quiet codes are returned, all others latch, dump
// and stop the program.
int16_t db_error(int code);
inline void db_enter(const char *name) {
    if (db.trace_depth < DB_TRACE_MAX) db.trace[db.trace_depth] = name;
    db.trace_depth++;
}
// db_leave after a failed write (rolled back when the outermost name goes)
// or with no name entered.
int16_t db_leave_last(int16_t status);
// Pops the trace name, stores and returns status.
inline int16_t db_leave(int16_t status) {
    if (db.trace_depth == 0 || db.failed) return db_leave_last(status);
    db.trace_depth--;
    db_status = status;
    return status;
}
void db_write_dump(void);
// Frees dictionary and currency tables (no file access).
void db_free_tables(void);
// The currency of a freshly opened database: the system record current and
// owner of its sets, nothing else.
void db_reset_currency(void);
// -900 or -912 for a write or sync that just failed, by its errno.
int16_t db_write_status(void);
// A file beside data file 0 (beside the dictionary when there is none): its
// path followed by ext.
void db_side_path(char *out, int size, const char *ext);

// ---- Page I/O (dbio.cpp) ----
int16_t dio_init(void);
void dio_free(void); // frees the cache and closes the files without writing
int16_t dio_read(DB_ADDR addr, uint8_t **slot, bool hold);
// dio_read without hold for the common case, without the traceback: true with
// the slot's location when the address is valid and its page is resident (the
// page is marked as looked up); false, with nothing changed, otherwise.
bool dio_resident(DB_ADDR addr, uint8_t **slot);
// dio_read after dio_resident said no: the traced lookup, reading the page if need be.
int16_t dio_fetch(DB_ADDR addr, uint8_t **slot, bool hold);
// The slot of an address for reading only (an invalid one is check_dba's
// error): from the cache when its page
// is resident, else (in_place set) in place in the file's mapping when the
// whole page lies inside it, else read into the cache as dio_read does. The
// bytes stay valid until the next page operation; mapped ones are read only
// under the guard the read operations run in.
int16_t dio_view(DB_ADDR addr, const uint8_t **slot);
void dio_forget_views(void); // after mappings were dropped
int16_t dio_write(DB_ADDR addr, bool release);
int16_t dio_release(DB_ADDR addr);
int16_t dio_pzalloc(int file, int32_t *slot);
int16_t dio_pzdel(int file, int32_t slot);
int16_t dio_flush(void); // commit, then close every file
// After a failed write: empties the cache, rolls the files back from the
// journal and reads every page zero again.
int16_t dio_rollback(void);
int16_t dio_commit(void); // writes modified pages and page zeros under the journal
int16_t check_dba(DB_ADDR addr);
int16_t dio_open(int file);
void dio_close(int file);
void dio_close_all(void);

// ---- Locks (dblock.cpp) ----
// At open, once the data files are located: 0, -907 when another program is
// in the way (nothing held then).
int16_t lock_open(bool reader);
// The save lock, exclusively, for a save or a rollback: 0 or -907 after waiting.
int16_t lock_save(void);
void lock_save_done(void); // back to what lock_open took
void lock_close(void);

// ---- Rollback journal (dbjournal.cpp) ----
// Journal file name: beside data file 0, its path plus ".jnl".
void jnl_path(char *out, int size);
// Reads a journal: calls entry for each intact entry in order (kind 1: the
// file's size at the start of the save in value; kind 2: the original image of
// page value, length bytes), stopping at the first torn or foreign one.
// false when the file holds no journal of this page size and file count.
// Shared by the open that rolls back and the check that reports it.
enum { JNL_SIZE = 1, JNL_PAGE = 2 };
bool jnl_scan(int fd, int32_t page_size, int32_t file_count, uint8_t *scratch,
              bool (*entry)(void *ctx, uint32_t kind, int file, int64_t value, const uint8_t *bytes,
                            uint32_t length),
              void *ctx);
// Before any write to a data file in a transaction: the file's original size
// and, for pages inside it, the original page image must be in the synced
// journal.
int16_t jnl_before_write(int file, int32_t page, bool sync);
// Makes the journal entries so far durable (one sync for a batch).
int16_t jnl_sync(void);
// End of a transaction: syncs the written data files and removes the journal.
int16_t jnl_commit(void);
// At open: rolls back an interrupted transaction, if a journal is found.
int16_t jnl_recover(void);
void jnl_free(void); // forgets the transaction state (no file access)
void jnl_mark_written(int file);

// ---- Slot helpers (dbrecord.cpp) ----
static inline DB_ADDR db_addr(int file, int32_t slot) {
    return ((DB_ADDR)file << 24) | ((DB_ADDR)slot & 0xFFFFFF);
}
static inline int db_addr_file(DB_ADDR a) {
    return (int)(a >> 24);
}
static inline int32_t db_addr_slot(DB_ADDR a) {
    return (int32_t)(a & 0xFFFFFF);
}

int16_t slot_type(const uint8_t *slot);
DB_ADDR slot_addr(const uint8_t *slot);
// Reads a slot in use and checks that it is a record of a known type stored in
// this file under its own address (else -6). Type returned in *type.
int16_t r_readrec(DB_ADDR addr, uint8_t **slot, bool hold, int16_t *type);
// r_readrec without a hold, for reading only: the slot through dio_view.
int16_t r_viewrec(DB_ADDR addr, const uint8_t **slot, int16_t *type);
int16_t r_gset(int set, const uint8_t *slot, DbSetPtr *sp);
int16_t r_pset(int set, uint8_t *slot, const DbSetPtr *sp);
int16_t r_gmem(int set, const uint8_t *slot, DbMemPtr *mp);
int16_t r_pmem(int set, uint8_t *slot, const DbMemPtr *mp);
int16_t r_gfld(int field, const uint8_t *slot, void *buffer);
int16_t r_delrec(DB_ADDR addr);
// The member-table entry of set for record type, or -1.
int db_member_index(int set, int rectype);
// Sort-key compare of slot a with slot b in set s (member entries ma, mb).
int16_t r_keycmp(int ma, const uint8_t *a, int mb, const uint8_t *b, int *result);
// Compares two values of field f (value type and length of f); -5 for an unknown type.
int16_t fld_compare(int field, const uint8_t *a, const uint8_t *b, int *result);
