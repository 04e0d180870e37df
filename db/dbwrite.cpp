// dbwrite: record creation, set connection and disconnection, deletion
// (single and recursive over a set) and field writes.
#include "db/dbint.h"

#include <cstring>

// Changes records and the set chains that link them, and keeps the currency in db in step. Each
// public function wraps a body function in one db_enter and db_leave pair, so the body may return
// from anywhere. Connect, disconnect and field writes collect page holds in a Holds, check, edit
// the slots, and then write and release. The functions build on each other through currency:
// d_fillnew sets the current record that d_connect links, and d_discon makes the removed member
// the current record, which d_delete then takes.
#define DB_CHECK_OPEN()                                                                            \
    do {                                                                                           \
        if (!db.open) return db_error(S_DBOPEN);                                                   \
    } while (0)

// Limit on nested d_delset calls, each of which uses stack.
enum { DB_DELSET_DEPTH = 1000 };

static bool bad_set(int set) {
    return set < 0 || set >= db.hdr.set_count;
}

// Pages held by one operation; all released on failure.
struct Holds {
    // Four is the most one operation takes: connecting between two members holds the new record,
    // the owner and both neighbours. hold_rec does not check the bound, so a new step that holds
    // another page needs a larger array.
    DB_ADDR addr[4];
    int n;
};

// The address is listed only after a successful read; r_readrec has already dropped the hold of a
// slot it rejects.
static int16_t hold_rec(Holds *h, DB_ADDR addr, uint8_t **slot) {
    int16_t type;
    int16_t st = r_readrec(addr, slot, true, &type);
    if (st == S_OKAY) h->addr[h->n++] = addr;
    return st;
}

// Returns st unchanged so that callers can release and return in one statement. It does not undo
// edits to the slots, so checks belong before the first r_pset or r_pmem.
static int16_t fail(Holds *h, int16_t st) {
    for (int i = h->n - 1; i >= 0; i--)
        dio_release(h->addr[i]);
    h->n = 0;
    return st;
}

// Marks every held page modified and releases it.
static int16_t write_all(Holds *h) {
    for (int i = h->n - 1; i >= 0; i--) {
        int16_t st = dio_write(h->addr[i], true);
        if (st != S_OKAY) return st;
    }
    h->n = 0;
    return S_OKAY;
}

// Starts a fresh walk budget for a member made current by an update.
static void walk_restart(int set, int32_t count) {
    // The current member itself is step 1, and count is the set's count after the update.
    db.walk_steps[set] = 1;
    db.walk_limit[set] = count;
}

// ---- d_fillnew ----

static int16_t fillnew_body(int rectype, const void *data) {
    DB_CHECK_OPEN();
    if (rectype < 0 || rectype >= db.hdr.record_count) return db_error(S_INVREC);
    const DbRecordEntry &r = db.records[rectype];
    int32_t slot;
    int16_t st = dio_pzalloc(r.file, &slot);
    if (st != S_OKAY) return st;
    DB_ADDR a = db_addr(r.file, slot);
    uint8_t *s;
    // Uses dio_read because r_readrec would demand the type and address that are only stored
    // below.
    st = dio_read(a, &s, true);
    if (st != S_OKAY) return st;
    // Whatever lies ahead of r.data and is not set below stays zero. For set and member pointers
    // zero means an empty set and an unconnected record.
    memset(s, 0, (size_t)r.length);
    int16_t t = (int16_t)rectype;
    memcpy(s + SLOT_TYPE, &t, sizeof t);
    memcpy(s + SLOT_ADDR, &a, sizeof a);
    // The caller's block holds only the part from r.data on: with length 40 and data at 24, 16
    // bytes are read.
    memcpy(s + r.data, data, (size_t)(r.length - r.data));
    st = dio_write(a, true);
    if (st != S_OKAY) return st;
    // Only the current record changes; owners and members of sets stay as they were until
    // d_connect.
    db.curr_rec = a;
    return S_OKAY;
}

int16_t d_fillnew(int rectype, const void *data) {
    db_enter("d_fillnew");
    return db_leave(fillnew_body(rectype, data));
}

// ---- d_connect ----

// Reads the member pointer of a held or fresh slot and checks that it hangs
// under owner (anything else is a corrupt chain).
static int16_t linked_mem(int set, const uint8_t *slot, DB_ADDR owner, DbMemPtr *mp) {
    // r_gmem also proves that the slot's type is a member of the set, so a later db_member_index
    // for it cannot give -1.
    int16_t st = r_gmem(set, slot, mp);
    if (st != S_OKAY) return st;
    if (mp->owner != owner) return db_error(S_SYSERR);
    return S_OKAY;
}

// For orders 'a' and 'd': the member after which the new record goes (0: first).
static int16_t sorted_place(int set, const uint8_t *rslot, const DbSetPtr *sp, DB_ADDR owner,
                            DB_ADDR *after) {
    char order = db.sets[set].order;
    int mr = db_member_index(set, slot_type(rslot));
    DB_ADDR x = sp->first;
    DB_ADDR prev = 0;
    int32_t steps = 0;
    while (x != 0) {
        // The count bounds the walk, so a chain that loops ends in an error instead of running on.
        if (++steps > sp->count) return db_error(S_SYSERR); // chain longer than its count
        uint8_t *xslot;
        int16_t type;
        // Chain members are read without a hold, so xslot is used only until the next read; rslot
        // is held by connect_body.
        int16_t st = r_readrec(x, &xslot, false, &type);
        if (st != S_OKAY) return st;
        DbMemPtr xmp;
        st = linked_mem(set, xslot, owner, &xmp);
        if (st != S_OKAY) return st;
        int c;
        st = r_keycmp(mr, rslot, db_member_index(set, type), xslot, &c);
        if (st != S_OKAY) return st;
        // Equal keys do not stop the walk, so a new record goes behind its equals. Adding 20 to
        // 10, 20, 20, 30 in order 'a' gives c = 1, 0, 0, -1, and the walk stops at 30 with the
        // second 20 as the place. Adding 5 stops at once with prev 0, which means first.
        if ((order == 'a' && c < 0) || (order == 'd' && c > 0)) {
            *after = xmp.prev;
            return S_OKAY;
        }
        prev = x;
        x = xmp.next;
    }
    *after = prev ? prev : sp->last;
    return S_OKAY;
}

static int16_t connect_body(int set) {
    DB_CHECK_OPEN();
    if (bad_set(set)) return db_error(S_INVSET);
    if (db.curr_rec == 0) return db_error(S_NOCR);
    Holds h = {};
    DB_ADDR r = db.curr_rec;
    uint8_t *rslot;
    int16_t st = hold_rec(&h, r, &rslot);
    if (st != S_OKAY) return st;
    DB_ADDR owner = db.curr_own[set];
    if (owner == 0) return fail(&h, db_error(S_NOCO));
    uint8_t *oslot;
    st = hold_rec(&h, owner, &oslot);
    if (st != S_OKAY) return fail(&h, st);
    DbMemPtr rmp;
    st = r_gmem(set, rslot, &rmp);
    if (st != S_OKAY) return fail(&h, st);
    // A nonzero owner means the record already hangs in this set, perhaps under another owner.
    // Linking it again would break that chain.
    if (rmp.owner != 0) return fail(&h, db_error(S_ISMEMBER));
    DbSetPtr sp;
    st = r_gset(set, oslot, &sp);
    if (st != S_OKAY) return fail(&h, st);
    // The held owner slot stays valid while the sorted walk reads other pages.

    char mode = sp.first == 0 ? 'f' : db.sets[set].order;
    DB_ADDR after = 0;
    // Each order is reduced to two cases: 'f' puts the record at the front, 'n' puts it behind
    // after. An empty set takes 'f' whatever its order.
    switch (mode) {
    case 'f':
        break;
    case 'l':
        after = sp.last;
        mode = 'n';
        break;
    case 'n':
        // This may be 0 when the set has no current member; the record then goes to the front.
        after = db.curr_mem[set];
        break;
    case 'a':
    case 'd':
        st = sorted_place(set, rslot, &sp, owner, &after);
        if (st != S_OKAY) return fail(&h, st);
        mode = 'n';
        break;
    default:
        return fail(&h, db_error(S_SYSERR));
    }
    if (mode == 'n' && after == 0) mode = 'f';
    // A record placed behind itself would link to itself.
    if (mode == 'n' && after == r) return fail(&h, db_error(S_SYSERR));

    rmp.owner = owner;
    // Both branches finish their reads and checks before the first r_pmem, so a failure releases
    // slots that are still unchanged.
    if (mode == 'f') {
        rmp.prev = 0;
        rmp.next = sp.first;
        if (sp.first != 0) {
            uint8_t *fslot;
            st = hold_rec(&h, sp.first, &fslot);
            if (st != S_OKAY) return fail(&h, st);
            DbMemPtr fmp;
            st = linked_mem(set, fslot, owner, &fmp);
            if (st != S_OKAY) return fail(&h, st);
            fmp.prev = r;
            r_pmem(set, fslot, &fmp);
        } else {
            // The first member of an empty set is also its last.
            sp.last = r;
        }
        sp.first = r;
    } else {
        uint8_t *mslot;
        st = hold_rec(&h, after, &mslot);
        if (st != S_OKAY) return fail(&h, st);
        DbMemPtr mmp;
        st = linked_mem(set, mslot, owner, &mmp);
        if (st != S_OKAY) return fail(&h, st);
        uint8_t *nslot = nullptr;
        DbMemPtr nmp = {};
        // With members A and B and after = A, R gets prev A and next B, A.next and B.prev become
        // R, and sp.last stays B. If A was the last member there is no neighbour to fix and R
        // becomes sp.last.
        if (mmp.next != 0) {
            st = hold_rec(&h, mmp.next, &nslot);
            if (st != S_OKAY) return fail(&h, st);
            st = linked_mem(set, nslot, owner, &nmp);
            if (st != S_OKAY) return fail(&h, st);
        }
        rmp.prev = after;
        rmp.next = mmp.next;
        mmp.next = r;
        r_pmem(set, mslot, &mmp);
        if (nslot) {
            nmp.prev = r;
            r_pmem(set, nslot, &nmp);
        } else {
            sp.last = r;
        }
    }
    sp.count++;
    r_pset(set, oslot, &sp);
    r_pmem(set, rslot, &rmp);
    st = write_all(&h);
    if (st != S_OKAY) return st;
    // The new member becomes current, so a run of connects in order 'n' keeps the order in which
    // the records were connected.
    db.curr_mem[set] = r;
    walk_restart(set, sp.count);
    return S_OKAY;
}

int16_t d_connect(int set) {
    db_enter("d_connect");
    return db_leave(connect_body(set));
}

// ---- d_discon ----

// Sets the prev (or next) link of a neighbour, which must hang under owner.
static int16_t relink(int set, DB_ADDR neighbour, DB_ADDR owner, bool set_prev, DB_ADDR value) {
    uint8_t *slot;
    int16_t type;
    // No hold is taken, so the dio_write below passes false; discon_body keeps its own holds on
    // the member and the owner meanwhile.
    int16_t st = r_readrec(neighbour, &slot, false, &type);
    if (st != S_OKAY) return st;
    DbMemPtr mp;
    st = linked_mem(set, slot, owner, &mp);
    if (st != S_OKAY) return st;
    if (set_prev)
        mp.prev = value;
    else
        mp.next = value;
    r_pmem(set, slot, &mp);
    return dio_write(neighbour, false);
}

static int16_t discon_body(int set) {
    DB_CHECK_OPEN();
    if (bad_set(set)) return db_error(S_INVSET);
    DB_ADDR owner = db.curr_own[set];
    if (owner == 0) return db_error(S_NOCO);
    DB_ADDR m = db.curr_mem[set];
    if (m == 0) return db_error(S_NOCM);
    Holds h = {};
    uint8_t *mslot;
    int16_t st = hold_rec(&h, m, &mslot);
    if (st != S_OKAY) return st;
    DbMemPtr mp;
    st = r_gmem(set, mslot, &mp);
    if (st != S_OKAY) return fail(&h, st);
    if (mp.owner == 0) return fail(&h, db_error(S_NOTCON));
    if (mp.owner != owner) return fail(&h, db_error(S_SYSERR));
    uint8_t *oslot;
    st = hold_rec(&h, owner, &oslot);
    if (st != S_OKAY) return fail(&h, st);
    DbSetPtr sp;
    st = r_gset(set, oslot, &sp);
    if (st != S_OKAY) return fail(&h, st);
    // A member that hangs under this owner implies a count of at least 1.
    if (sp.count < 1) return fail(&h, db_error(S_SYSERR));

    // Removing B from A, B, C sets C.prev to A and A.next to C and leaves first and last alone. At
    // either end the owner's pointer takes the place of the missing neighbour.
    if (mp.next == 0) {
        sp.last = mp.prev;
    } else {
        st = relink(set, mp.next, owner, true, mp.prev);
        if (st != S_OKAY) return fail(&h, st);
    }
    if (mp.prev == 0) {
        sp.first = mp.next;
    } else {
        st = relink(set, mp.prev, owner, false, mp.next);
        if (st != S_OKAY) return fail(&h, st);
    }
    // The removed record becomes the current record, which delset_body relies on when it calls
    // d_delete next. The current member moves on to the successor.
    db.curr_rec = m;
    db.curr_mem[set] = mp.next;
    sp.count--;
    walk_restart(set, sp.count);
    r_pset(set, oslot, &sp);
    st = dio_write(owner, true);
    if (st != S_OKAY) return st;
    // A zero owner lets the record be connected again and lets d_delete accept it.
    DbMemPtr none = {};
    r_pmem(set, mslot, &none);
    st = dio_write(m, true);
    if (st != S_OKAY) return st;
    // S_EOS here still means the member was removed; it says that no member followed it.
    return db.curr_mem[set] == 0 ? S_EOS : S_OKAY;
}

int16_t d_discon(int set) {
    db_enter("d_discon");
    return db_leave(discon_body(set));
}

// ---- d_delete ----

static int16_t delete_body(void) {
    DB_CHECK_OPEN();
    DB_ADDR a = db.curr_rec;
    if (a == 0) return db_error(S_NOCR);
    uint8_t *slot;
    int16_t t;
    int16_t st = r_readrec(a, &slot, false, &t);
    if (st != S_OKAY) return st;
    if (t == db.system_type) return db_error(S_DELSYS);
    // A record that still owns members in some set, or still hangs in one, is refused, since its
    // deletion would leave links to a freed slot.
    for (int s = 0; s < db.hdr.set_count; s++) {
        if (db.sets[s].owner != t) continue;
        DbSetPtr sp;
        memcpy(&sp, slot + db.sets[s].offset, sizeof sp);
        if (sp.first != 0) return db_error(S_HASMEM);
    }
    for (int m = 0; m < db.hdr.member_count; m++) {
        if (db.members[m].rectype != t) continue;
        DbMemPtr mp;
        memcpy(&mp, slot + db.members[m].offset, sizeof mp);
        if (mp.owner != 0) return db_error(S_ISOWNED);
    }
    st = r_delrec(a);
    if (st == S_OKAY) st = dio_pzdel(db_addr_file(a), db_addr_slot(a));
    if (st != S_OKAY) return st;
    // Currency must not go on naming the deleted address; 0 is what the other operations read as
    // none.
    for (int s = 0; s < db.hdr.set_count; s++) {
        if (db.curr_own[s] == a) db.curr_own[s] = 0;
        if (db.curr_mem[s] == a) db.curr_mem[s] = 0;
    }
    db.curr_rec = 0;
    return S_OKAY;
}

int16_t d_delete(void) {
    db_enter("d_delete");
    return db_leave(delete_body());
}

// ---- d_delset ----

static int delset_depth = 0;

static int16_t delset_body(int set) {
    DB_CHECK_OPEN();
    if (bad_set(set)) return db_error(S_INVSET);
    // Owner chains that loop back on themselves would recurse without end.
    if (delset_depth >= DB_DELSET_DEPTH) return db_error(S_SYSERR);
    delset_depth++;
    int16_t st = S_OKAY;
    // Each pass starts again from the first member, because the one before it has been deleted.
    // The members' own sets are emptied first, as d_delete refuses a record that still has
    // members.
    while (st == S_OKAY && d_findfm(set) == S_OKAY) {
        int16_t t;
        DB_ADDR a;
        st = d_crtype(&t);
        if (st != S_OKAY) break;
        d_crget(&a);
        // A member type may own this very set; keep its owner and member.
        DB_ADDR own = db.curr_own[set], mem = db.curr_mem[set];
        for (int i = 0; i < db.hdr.set_count && st == S_OKAY; i++) {
            if (db.sets[i].owner != t) continue;
            st = d_setor(i);
            if (st == S_OKAY) st = d_delset(i);
            // The nested d_delset deletes records, and each d_delete clears the current record, so
            // it is set back before the next set is tried.
            if (st == S_OKAY) st = d_crset(&a);
        }
        if (st != S_OKAY) break;
        // d_discon works from these two entries, which a nested call on the same set has changed.
        db.curr_own[set] = own;
        db.curr_mem[set] = mem;
        // The status is not tested because S_EOS is normal when the last member goes.
        d_discon(set);
        st = d_delete();
    }
    delset_depth--;
    // st is still S_OKAY when d_findfm ended the loop, so a real error from it is picked up from
    // db_status.
    if (st == S_OKAY && db_status < 0) st = db_status;
    return st;
}

int16_t d_delset(int set) {
    db_enter("d_delset");
    return db_leave(delset_body(set));
}

// ---- d_crwrite ----

// Stores value into the field at dest by the field's rule.
static void store_value(int field, uint8_t *dest, const uint8_t *value) {
    const DbFieldEntry &f = db.fields[field];
    if (f.type == 'c') {
        // Bytes behind the terminator are not copied but zeroed: "abc" in a field of 8 stores 3
        // bytes and 5 zeros. A value that fills the field is stored without a terminator.
        size_t len = f.length > 0 ? strnlen((const char *)value, (size_t)f.length) : 0;
        memcpy(dest, value, len);
        memset(dest + len, 0, (size_t)f.length - len);
        return;
    }
    if (f.type == 'g') {
        int sum = 0;
        int last = field + 1;
        while (last < db.hdr.field_count && (db.fields[last].flags & FLD_COMPONENT))
            sum += db.fields[last++].length;
        // Only a single packed element goes component by component: components of 4 and 2 in a
        // group of 6. A group of 18 with the same components is copied whole below.
        if (sum == f.length) {
            for (int c = field + 1; c < last; c++) {
                int rel = db.fields[c].offset - f.offset;
                store_value(c, dest + rel, value + rel);
            }
            return;
        }
    }
    memcpy(dest, value, (size_t)f.length);
}

// -21 when field is a sort field of a set in which the record is connected.
static int16_t sort_field_free(int field, const uint8_t *slot) {
    if (!(db.fields[field].flags & FLD_SORT)) return S_OKAY;
    for (int i = 0; i < db.hdr.sort_count; i++) {
        if (db.sorts[i].field != field) continue;
        int m = db_member_index(db.sorts[i].set, slot_type(slot));
        // One field can sort several sets, so a set this record type does not belong to is skipped
        // and the search goes on.
        if (m < 0) continue;
        DbMemPtr mp;
        memcpy(&mp, slot + db.members[m].offset, sizeof mp);
        if (mp.owner != 0) return S_SORTFLD;
    }
    return S_OKAY;
}

static int16_t crwrite_body(int field, const void *value) {
    DB_CHECK_OPEN();
    if (field < 0 || field >= db.hdr.field_count) return db_error(S_INVFLD);
    if (db.curr_rec == 0) return db_error(S_NOCR);
    DB_ADDR a = db.curr_rec;
    Holds h = {};
    uint8_t *slot;
    int16_t st = hold_rec(&h, a, &slot);
    if (st != S_OKAY) return st;
    const DbFieldEntry &f = db.fields[field];
    if (f.rectype != slot_type(slot)) return fail(&h, db_error(S_INVFLD));
    const uint8_t *v = (const uint8_t *)value;
    int c;
    st = fld_compare(field, v, slot + f.offset, &c);
    if (st != S_OKAY) return fail(&h, st);
    // This comes before the sort field test, so writing back an unchanged key succeeds even while
    // the record is connected. The hold is dropped without marking the page.
    if (c == 0) return fail(&h, S_OKAY); // the same value: nothing to store
    st = sort_field_free(field, slot);
    // Writing a group also writes its components, so a sort field among them blocks the write as
    // well.
    for (int k = field + 1; st == S_OKAY && f.type == 'g' && k < db.hdr.field_count &&
                            (db.fields[k].flags & FLD_COMPONENT);
         k++)
        st = sort_field_free(k, slot);
    if (st != S_OKAY) return fail(&h, db_error(st));
    store_value(field, slot + f.offset, v);
    return write_all(&h);
}

int16_t d_crwrite(int field, const void *value) {
    db_enter("d_crwrite");
    return db_leave(crwrite_body(field, value));
}
