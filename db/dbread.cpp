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
// place from the files' mappings, under a guard. When a mapped read faults (a
// file cut short by another program) the body has read zeros for the lost
// bytes: the currency it may have changed (curr_rec, and the set's currency
// when it names one) is put back and it runs again from the start, every page
// then read through the cache, which reports the short file as any read does.
template <typename Body> static int16_t read_op(int set, Body body) {
    if (!dbf_guard_ready()) return body();
    DB_ADDR rec = db.curr_rec, own = 0, mem = 0;
    int32_t steps = 0, limit = 0;
    bool keep_set = db.open && !bad_set(set);
    if (keep_set) {
        own = db.curr_own[set];
        mem = db.curr_mem[set];
        steps = db.walk_steps[set];
        limit = db.walk_limit[set];
    }
    db.in_place = true;
    dbf_guarding = 1;
    int16_t status = body();
    dbf_guarding = 0;
    db.in_place = false;
    if (!dbf_faulted) return status;
    dbf_faulted = 0;
    dio_forget_views();
    dbf_drop_maps();
    db.curr_rec = rec;
    if (keep_set) {
        db.curr_own[set] = own;
        db.curr_mem[set] = mem;
        db.walk_steps[set] = steps;
        db.walk_limit[set] = limit;
    }
    return body();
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
    return db_leave(read_op(-1, [&] { return crset_body(addr); }));
}

static int16_t crtype_body(int16_t *rectype) {
    DB_CHECK_OPEN();
    if (db.curr_rec == 0) return db_error(S_NOCR);
    const uint8_t *slot;
    return r_viewrec(db.curr_rec, &slot, rectype);
}

int16_t d_crtype(int16_t *rectype) {
    db_enter("d_crtype");
    return db_leave(read_op(-1, [&] { return crtype_body(rectype); }));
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
    return db_leave(read_op(-1, [&] { return recread_body(buffer); }));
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
    return db_leave(read_op(-1, [&] { return crread_body(field, buffer); }));
}

// Copies n bytes; the short lengths of most fields without a library call.
static inline void copy_bytes(uint8_t *to, const uint8_t *from, size_t n) {
    if (n > 16) {
        memcpy(to, from, n);
    } else if (n >= 8) {
        memcpy(to, from, 8);
        memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        memcpy(to, from, 4);
        memcpy(to + n - 4, from + n - 4, 4);
    } else if (n >= 2) {
        memcpy(to, from, 2);
        memcpy(to + n - 2, from + n - 2, 2);
    } else if (n == 1) {
        *to = *from;
    }
}

// The reads' fields and sizes are in range (else -5).
static int16_t check_reads(int count, const DbFieldRead *reads) {
    if (count < 0) return db_error(S_INVFLD);
    for (int i = 0; i < count; i++)
        if (reads[i].field < 0 || reads[i].field >= db.hdr.field_count || reads[i].size < 0)
            return db_error(S_INVFLD);
    return S_OKAY;
}

// The reads from a slot of record type `type`: -5, with nothing written, when
// a field is of another type.
static int16_t copy_fields(const uint8_t *slot, int16_t type, int count, const DbFieldRead *reads) {
    for (int i = 0; i < count; i++)
        if (db.fields[reads[i].field].rectype != type) return db_error(S_INVFLD);
    for (int i = 0; i < count; i++) {
        const DbFieldEntry &f = db.fields[reads[i].field];
        size_t size = (size_t)reads[i].size;
        size_t n = f.length < 0 ? 0 : (size_t)f.length < size ? (size_t)f.length : size;
        uint8_t *out = (uint8_t *)reads[i].buffer;
        copy_bytes(out, slot + f.offset, n);
        if (n < size) memset(out + n, 0, size - n);
    }
    return S_OKAY;
}

static int16_t crreadv_body(int count, const DbFieldRead *reads) {
    DB_CHECK_OPEN();
    int16_t st = check_reads(count, reads);
    if (st != S_OKAY) return st;
    if (db.curr_rec == 0) return db_error(S_NOCR);
    const uint8_t *slot;
    int16_t type;
    st = r_viewrec(db.curr_rec, &slot, &type);
    if (st != S_OKAY) return st;
    return copy_fields(slot, type, count, reads);
}

int16_t d_crreadv(int count, const DbFieldRead *reads) {
    db_enter("d_crreadv");
    return db_leave(read_op(-1, [&] { return crreadv_body(count, reads); }));
}

// The record at *addr (-6 when there is none, or for nullptr).
static int16_t view_record(const DB_ADDR *addr, const uint8_t **slot, int16_t *type) {
    if (!addr) return db_error(S_INVADDR);
    int16_t st = check_dba(*addr);
    if (st != S_OKAY) return st;
    return r_viewrec(*addr, slot, type);
}

static int16_t crsetv_body(const DB_ADDR *addr, int count, const DbFieldRead *reads) {
    DB_CHECK_OPEN();
    int16_t st = check_reads(count, reads);
    if (st != S_OKAY) return st;
    const uint8_t *slot;
    int16_t type;
    st = view_record(addr, &slot, &type);
    if (st != S_OKAY) return st;
    st = copy_fields(slot, type, count, reads);
    if (st == S_OKAY) db.curr_rec = *addr;
    return st;
}

int16_t d_crsetv(const DB_ADDR *addr, int count, const DbFieldRead *reads) {
    db_enter("d_crsetv");
    return db_leave(read_op(-1, [&] { return crsetv_body(addr, count, reads); }));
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
    return db_leave(read_op(set, [&] { return setor_body(set); }));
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
    return db_leave(read_op(set, [&] { return members_body(set, count); }));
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
    return db_leave(read_op(set, [&] { return findfm_body(set); }));
}

static int16_t findfmv_body(const DB_ADDR *owner, int set, int count, const DbFieldRead *reads) {
    DB_CHECK_OPEN();
    if (bad_set(set)) return db_error(S_INVSET);
    int16_t st = check_reads(count, reads);
    if (st != S_OKAY) return st;
    const uint8_t *slot;
    int16_t type;
    st = view_record(owner, &slot, &type);
    if (st != S_OKAY) return st;
    if (type != db.sets[set].owner) return db_error(S_NOTOWNER);
    DbSetPtr sp;
    st = r_gset(set, slot, &sp);
    if (st != S_OKAY) return st;
    if (sp.first == 0) {
        db.curr_own[set] = *owner;
        db.curr_mem[set] = db.curr_rec = 0;
        return S_EOS;
    }
    if (sp.count < 1) return db_error(S_SYSERR);
    st = check_dba(sp.first);
    if (st != S_OKAY) return st;
    st = r_viewrec(sp.first, &slot, &type);
    if (st != S_OKAY) return st;
    st = copy_fields(slot, type, count, reads);
    if (st != S_OKAY) return st;
    db.curr_own[set] = *owner;
    db.curr_mem[set] = db.curr_rec = sp.first;
    db.walk_steps[set] = 1;
    db.walk_limit[set] = sp.count;
    return S_OKAY;
}

static int16_t prefetch_first_body(DB_ADDR owner, int set) {
    int file = db_addr_file(owner);
    int32_t s = db_addr_slot(owner);
    if (!db.open || bad_set(set) || file >= db.hdr.file_count || s == 0 || s >= db.pz[file].next)
        return S_OKAY;
    const uint8_t *slot;
    if (dio_view(owner, &slot) != S_OKAY) return S_OKAY;
    int16_t type;
    memcpy(&type, slot + SLOT_TYPE, sizeof type);
    if (type != db.sets[set].owner) return S_OKAY;
    DbSetPtr sp;
    memcpy(&sp, slot + db.sets[set].offset, sizeof sp);
    d_prefetch(sp.first);
    return S_OKAY;
}

void d_prefetch_first(DB_ADDR owner, int set) {
    int16_t status = db_status;
    read_op(-1, [&] { return prefetch_first_body(owner, set); });
    db_status = status;
}

int16_t d_findfmv(const DB_ADDR *owner, int set, int count, const DbFieldRead *reads) {
    db_enter("d_findfmv");
    return db_leave(read_op(set, [&] { return findfmv_body(owner, set, count, reads); }));
}

static int16_t findallv_body(int set, int max, int count, const DbMemberRead *reads,
                             int32_t *found) {
    DB_CHECK_OPEN();
    if (bad_set(set)) return db_error(S_INVSET);
    if (count < 0 || max < 0) return db_error(S_INVFLD);
    for (int i = 0; i < count; i++)
        if (reads[i].field < DB_FIELD_ADDR || reads[i].field >= db.hdr.field_count ||
            reads[i].size < 0 || reads[i].stride < 0)
            return db_error(S_INVFLD);
    DbSetPtr sp;
    int16_t st = owner_setptr(set, &sp);
    if (st != S_OKAY) return st;
    DB_ADDR owner = db.curr_own[set];
    // A first member under a count below 1 is a corrupt set pointer.
    if (sp.first != 0 && sp.count < 1) return db_error(S_SYSERR);
    // The member pointer's place in the member type last met.
    int16_t member_type = -1;
    int member_offset = 0;
    int32_t n = 0;
    for (DB_ADDR at = sp.first; at != 0; n++) {
        // More members than the owner counts (a chain that loops or runs into
        // another list), or than the caller has room for.
        if (n >= sp.count || n >= max) return db_error(S_SYSERR);
        const uint8_t *slot;
        int16_t type;
        st = r_viewrec(at, &slot, &type); // an invalid address is check_dba's error
        if (st != S_OKAY) return st;
        DbMemPtr mp;
        if (type != member_type) {
            st = r_gmem(set, slot, &mp);
            if (st != S_OKAY) return st;
            member_type = type;
            member_offset = db.members[db_member_index(set, type)].offset;
        }
        memcpy(&mp, slot + member_offset, sizeof mp);
        // Every member belongs to the owner's list.
        if (mp.owner != owner) return db_error(S_SYSERR);
        for (int i = 0; i < count; i++) {
            const DbMemberRead &r = reads[i];
            uint8_t *out = (uint8_t *)r.buffer + (size_t)n * (size_t)r.stride;
            size_t size = (size_t)r.size;
            const uint8_t *from = slot + SLOT_ADDR;
            size_t length = sizeof(DB_ADDR);
            if (r.field != DB_FIELD_ADDR) {
                const DbFieldEntry &f = db.fields[r.field];
                if (f.rectype != type) return db_error(S_INVFLD);
                from = slot + f.offset;
                length = f.length < 0 ? 0 : (size_t)f.length;
            }
            size_t take = length < size ? length : size;
            copy_bytes(out, from, take);
            if (take < size) memset(out + take, 0, size - take);
        }
        at = mp.next;
    }
    *found = n;
    db.curr_mem[set] = db.curr_rec = 0;
    return S_OKAY;
}

int16_t d_findallv(int set, int max, int count, const DbMemberRead *reads, int32_t *found) {
    db_enter("d_findallv");
    return db_leave(read_op(set, [&] { return findallv_body(set, max, count, reads, found); }));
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
    return db_leave(read_op(set, [&] { return findnm_body(set); }));
}
