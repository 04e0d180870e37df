// dbread: the currency tables and the read-side operations: current record,
// record and field reads, set owners and the walk through a set's members.
#include "db/dbfile.h"
#include "db/dbint.h"

#include <cstring>

#define DB_CHECK_OPEN()                                                                            \
    do {                                                                                           \
        if (!db.open) return db_error(S_DBOPEN);                                                   \
    } while (0)

static bool bad_set(int set) {
    return set < 0 || set >= db.hdr.set_count;
}

// Runs the body of a read operation with pages that are not resident read in
// place from the files' mappings, under a guard. A body changes the currency
// only after its last read, so when a mapped read faults (a file cut short by
// another program) it runs again from the start, every page then read through
// the cache, which reports the short file as any read does.
template <typename Body> static int16_t read_op(Body body) {
    if (!dbf_guard_ready()) return body();
    // Read operations never run inside another guard (a fatal error may have
    // left one behind: it is forgotten here).
    sigjmp_buf here;
    int depth = db.trace_depth;
    if (sigsetjmp(here, 0) != 0) {
        dbf_guard = nullptr;
        db.in_place = false;
        db.view_key = -1;
        dbf_drop_maps();
        db.trace_depth = depth;
        return body();
    }
    dbf_guard = &here;
    db.in_place = true;
    int16_t status = body();
    db.in_place = false;
    dbf_guard = nullptr;
    return status;
}

int16_t d_crget(DB_ADDR *addr) {
    db_enter("d_crget");
    if (!db.open) return db_leave(db_error(S_DBOPEN));
    *addr = db.curr_rec;
    if (db.curr_rec == 0) {
        // Quiet: not an error for the handler.
        db_leave(S_NOCR);
        return S_NOCR;
    }
    return db_leave(S_OKAY);
}

static int16_t crset_body(const DB_ADDR *addr) {
    DB_CHECK_OPEN();
    if (!addr) {
        db.curr_rec = 0;
        return S_OKAY;
    }
    int16_t st = check_dba(*addr);
    if (st != S_OKAY) return st;
    db.curr_rec = *addr;
    const uint8_t *slot;
    int16_t type;
    st = r_viewrec(*addr, &slot, &type);
    if (st != S_OKAY) {
        db.curr_rec = 0;
        return st;
    }
    return S_OKAY;
}

int16_t d_crset(const DB_ADDR *addr) {
    db_enter("d_crset");
    return db_leave(read_op([&] { return crset_body(addr); }));
}

static int16_t crtype_body(int16_t *rectype) {
    DB_CHECK_OPEN();
    if (db.curr_rec == 0) return db_error(S_NOCR);
    const uint8_t *slot;
    return r_viewrec(db.curr_rec, &slot, rectype);
}

int16_t d_crtype(int16_t *rectype) {
    db_enter("d_crtype");
    return db_leave(read_op([&] { return crtype_body(rectype); }));
}

static int16_t recsize_body(int rectype, int16_t *size) {
    DB_CHECK_OPEN();
    if (rectype < 0 || rectype >= db.hdr.record_count) return db_error(S_INVREC);
    *size = (int16_t)(db.records[rectype].length - db.records[rectype].data);
    return S_OKAY;
}

int16_t d_recsize(int rectype, int16_t *size) {
    db_enter("d_recsize");
    return db_leave(recsize_body(rectype, size));
}

static int16_t recread_body(void *buffer) {
    DB_CHECK_OPEN();
    if (db.curr_rec == 0) return db_error(S_NOCR);
    const uint8_t *slot;
    int16_t type;
    int16_t st = r_viewrec(db.curr_rec, &slot, &type);
    if (st != S_OKAY) return st;
    const DbRecordEntry &r = db.records[type];
    memcpy(buffer, slot + r.data, (size_t)(r.length - r.data));
    return S_OKAY;
}

int16_t d_recread(void *buffer) {
    db_enter("d_recread");
    return db_leave(read_op([&] { return recread_body(buffer); }));
}

static int16_t crread_body(int field, void *buffer) {
    DB_CHECK_OPEN();
    if (field < 0 || field >= db.hdr.field_count) return db_error(S_INVFLD);
    if (db.curr_rec == 0) return db_error(S_NOCR);
    const uint8_t *slot;
    int16_t type;
    int16_t st = r_viewrec(db.curr_rec, &slot, &type);
    if (st != S_OKAY) return st;
    return r_gfld(field, slot, buffer);
}

int16_t d_crread(int field, void *buffer) {
    db_enter("d_crread");
    return db_leave(read_op([&] { return crread_body(field, buffer); }));
}

static int16_t setor_body(int set) {
    DB_CHECK_OPEN();
    if (bad_set(set)) return db_error(S_INVSET);
    if (db.curr_rec == 0) return db_error(S_NOCR);
    const uint8_t *slot;
    int16_t type;
    int16_t st = r_viewrec(db.curr_rec, &slot, &type);
    if (st != S_OKAY) return st;
    if (type != db.sets[set].owner) return db_error(S_NOTOWNER);
    db.curr_own[set] = db.curr_rec;
    db.curr_mem[set] = 0;
    return S_OKAY;
}

int16_t d_setor(int set) {
    db_enter("d_setor");
    return db_leave(read_op([&] { return setor_body(set); }));
}

// Reads the set pointer of the set's current owner.
static int16_t owner_setptr(int set, DbSetPtr *sp) {
    if (db.curr_own[set] == 0) return db_error(S_NOCO);
    const uint8_t *slot;
    int16_t type;
    int16_t st = r_viewrec(db.curr_own[set], &slot, &type);
    if (st != S_OKAY) return st;
    return r_gset(set, slot, sp);
}

static int16_t members_body(int set, int32_t *count) {
    DB_CHECK_OPEN();
    if (bad_set(set)) return db_error(S_INVSET);
    DbSetPtr sp;
    int16_t st = owner_setptr(set, &sp);
    if (st != S_OKAY) return st;
    *count = sp.count;
    return S_OKAY;
}

int16_t d_members(int set, int32_t *count) {
    db_enter("d_members");
    return db_leave(read_op([&] { return members_body(set, count); }));
}

static int16_t findfm_body(int set) {
    DB_CHECK_OPEN();
    if (bad_set(set)) return db_error(S_INVSET);
    DbSetPtr sp;
    int16_t st = owner_setptr(set, &sp);
    if (st != S_OKAY) return st;
    if (sp.first == 0) {
        db.curr_mem[set] = db.curr_rec = 0;
        return S_EOS;
    }
    // A first member under a count below 1 is a corrupt set pointer.
    if (sp.count < 1) return db_error(S_SYSERR);
    st = check_dba(sp.first);
    if (st != S_OKAY) return st;
    db.curr_mem[set] = db.curr_rec = sp.first;
    db.walk_steps[set] = 1;
    db.walk_limit[set] = sp.count;
    return S_OKAY;
}

int16_t d_findfm(int set) {
    db_enter("d_findfm");
    return db_leave(read_op([&] { return findfm_body(set); }));
}

static int16_t findnm_body(int set) {
    DB_CHECK_OPEN();
    if (bad_set(set)) return db_error(S_INVSET);
    if (db.curr_mem[set] == 0) return findfm_body(set);
    if (db.curr_own[set] == 0) return db_error(S_NOCO);
    const uint8_t *slot;
    int16_t type;
    int16_t st = r_viewrec(db.curr_mem[set], &slot, &type);
    if (st != S_OKAY) return st;
    DbMemPtr mp;
    st = r_gmem(set, slot, &mp);
    if (st != S_OKAY) return st;
    // The current member belongs to the current owner's list; a link to another
    // owner means the chain is corrupt.
    if (mp.owner != db.curr_own[set]) return db_error(S_SYSERR);
    if (mp.next == 0) {
        db.curr_mem[set] = db.curr_rec = 0;
        return S_EOS;
    }
    st = check_dba(mp.next);
    if (st != S_OKAY) return st;
    int32_t steps = db.walk_steps[set] + 1;
    if (steps > db.walk_limit[set]) {
        // More members than the owner counted (members may have joined since the
        // walk began, so look again): a chain that loops or runs into another list.
        DbSetPtr sp;
        st = owner_setptr(set, &sp);
        if (st != S_OKAY) return st;
        if (steps > sp.count) return db_error(S_SYSERR);
        db.walk_limit[set] = sp.count;
    }
    db.walk_steps[set] = steps;
    db.curr_mem[set] = db.curr_rec = mp.next;
    return S_OKAY;
}

int16_t d_findnm(int set) {
    db_enter("d_findnm");
    return db_leave(read_op([&] { return findnm_body(set); }));
}
