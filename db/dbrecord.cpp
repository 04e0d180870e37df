// dbrecord: slot access (r_ operations) and value comparison by field type.
#include "db/dbint.h"

#include <cstring>

// Turns raw slot bytes into checked records and ordered values. A caller gets a slot pointer from
// r_readrec or r_viewrec, which vet the type and address stored in the slot, then hands it to the
// r_g and r_p functions, which find their offsets in the schema tables of db. The r_p functions
// change only the slot bytes, so the caller must still pass the address to dio_write. Key
// comparison runs from r_keycmp through fld_compare to compare_value and yields -1, 0 or 1.
int16_t slot_type(const uint8_t *slot) {
    int16_t t;
    memcpy(&t, slot + SLOT_TYPE, sizeof t);
    return t;
}

DB_ADDR slot_addr(const uint8_t *slot) {
    DB_ADDR a;
    memcpy(&a, slot + SLOT_ADDR, sizeof a);
    return a;
}

// A slot in use holds a known record type of this file under its own address.
static inline bool slot_in_use(DB_ADDR addr, const uint8_t *slot, int16_t t) {
    // The range test on t has to come first, since t then indexes db.records.
    return t >= 0 && t < db.hdr.record_count && db.records[t].file == db_addr_file(addr) &&
           slot_addr(slot) == addr;
}

// The slot readers below succeed without touching the traceback; only a
// failure enters their name before the error handler sees it.
static int16_t traced_error(const char *name, int code) {
    db_enter(name);
    return db_leave(db_error(code));
}

// With hold set, S_OKAY leaves the caller owing a release, by dio_release or by dio_write with
// true. The type is stored only on success.
int16_t r_readrec(DB_ADDR addr, uint8_t **slot, bool hold, int16_t *type) {
    // A resident page needs neither the traceback nor the checks repeated below.
    if (!hold && dio_resident(addr, slot)) {
        int16_t t = slot_type(*slot);
        // A mismatch here is not reported yet; control falls through to the full path, which
        // repeats the test and raises the error.
        if (slot_in_use(addr, *slot, t)) {
            *type = t;
            return S_OKAY;
        }
    }
    db_enter("r_readrec");
    int16_t st = check_dba(addr);
    if (st != S_OKAY) return db_leave(st);
    st = dio_fetch(addr, slot, hold);
    if (st != S_OKAY) return db_leave(st);
    int16_t t = slot_type(*slot);
    if (!slot_in_use(addr, *slot, t)) {
        // The hold is given back before the error returns, so callers release only what they got
        // with S_OKAY.
        if (hold) dio_release(addr);
        return db_leave(db_error(S_INVADDR));
    }
    *type = t;
    return db_leave(S_OKAY);
}

int16_t r_viewrec(DB_ADDR addr, const uint8_t **slot, int16_t *type) {
    int16_t st = dio_view(addr, slot);
    if (st != S_OKAY) return st;
    int16_t t = slot_type(*slot);
    if (!slot_in_use(addr, *slot, t)) return traced_error("r_readrec", S_INVADDR);
    *type = t;
    return S_OKAY;
}

// The result indexes db.members directly and is not relative to the set; -1 means rectype is not a
// member type of the set.
int db_member_index(int set, int rectype) {
    const DbSetEntry &s = db.sets[set];
    for (int i = 0; i < s.member_num; i++)
        if (db.members[s.members + i].rectype == rectype) return s.members + i;
    return -1;
}

// Hands out a copy, so a changed DbSetPtr takes effect only once r_pset puts it back.
int16_t r_gset(int set, const uint8_t *slot, DbSetPtr *sp) {
    if (slot_type(slot) != db.sets[set].owner) return traced_error("r_gset", S_NOTOWNER);
    memcpy(sp, slot + db.sets[set].offset, sizeof *sp);
    return S_OKAY;
}

int16_t r_pset(int set, uint8_t *slot, const DbSetPtr *sp) {
    db_enter("r_pset");
    if (slot_type(slot) != db.sets[set].owner) return db_leave(db_error(S_NOTOWNER));
    memcpy(slot + db.sets[set].offset, sp, sizeof *sp);
    return db_leave(S_OKAY);
}

int16_t r_gmem(int set, const uint8_t *slot, DbMemPtr *mp) {
    int m = db_member_index(set, slot_type(slot));
    if (m < 0) return traced_error("r_gmem", S_NOTMEMBER);
    memcpy(mp, slot + db.members[m].offset, sizeof *mp);
    return S_OKAY;
}

int16_t r_pmem(int set, uint8_t *slot, const DbMemPtr *mp) {
    db_enter("r_pmem");
    int m = db_member_index(set, slot_type(slot));
    if (m < 0) return db_leave(db_error(S_NOTMEMBER));
    memcpy(slot + db.members[m].offset, mp, sizeof *mp);
    return db_leave(S_OKAY);
}

// Copies exactly f.length bytes and adds no terminator, so a text field that fills its length
// arrives without a closing zero.
int16_t r_gfld(int field, const uint8_t *slot, void *buffer) {
    const DbFieldEntry &f = db.fields[field];
    if (f.rectype != slot_type(slot)) return traced_error("r_gfld", S_INVFLD);
    memcpy(buffer, slot + f.offset, (size_t)f.length);
    return S_OKAY;
}

// Leaves the slot bytes alone and only marks the page; delete_body then gives the slot to
// dio_pzdel.
int16_t r_delrec(DB_ADDR addr) {
    db_enter("r_delrec");
    return db_leave(dio_write(addr, false));
}

// ---- Comparison ----

template <typename T> static int cmp_ints(const uint8_t *a, const uint8_t *b, int count) {
    // The first differing element decides, and a count of 0 compares equal. Values are copied out
    // because a field may sit at an unaligned offset.
    for (int i = 0; i < count; i++) {
        T x, y;
        memcpy(&x, a + i * sizeof(T), sizeof x);
        memcpy(&y, b + i * sizeof(T), sizeof y);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

template <typename T> static int cmp_floats(const uint8_t *a, const uint8_t *b, int count) {
    for (int i = 0; i < count; i++) {
        T x, y;
        memcpy(&x, a + i * sizeof(T), sizeof x);
        memcpy(&y, b + i * sizeof(T), sizeof y);
        if (x < y) return -1;
        if (x > y) return 1;
        if (!(x == y)) return -1; // unordered counts as less
    }
    return 0;
}

// Compares values a and b of field (its type and length); group components are
// found at their offsets relative to the group.
static int16_t compare_value(int field, const uint8_t *a, const uint8_t *b, int *result) {
    const DbFieldEntry &f = db.fields[field];
    int len = f.length;
    bool uns = (f.flags & FLD_UNSIGNED) != 0;
    int r = 0;
    switch (f.type) {
    case 'c':
        for (int i = 0; i < len; i++) {
            if (a[i] != b[i]) {
                r = a[i] < b[i] ? -1 : 1;
                break;
            }
            // Both bytes are zero here, so the strings end together and whatever follows is
            // ignored. Type 'C' below compares the full length instead.
            if (a[i] == 0) break;
        }
        break;
    case 'C':
        r = len > 0 ? memcmp(a, b, (size_t)len) : 0;
        // memcmp promises only a sign, while callers get -1, 0 or 1.
        r = r < 0 ? -1 : r > 0 ? 1 : 0;
        break;
    case 's':
    case 'i':
        r = uns ? cmp_ints<uint16_t>(a, b, len / 2) : cmp_ints<int16_t>(a, b, len / 2);
        break;
    case 'l':
        r = uns ? cmp_ints<uint32_t>(a, b, len / 4) : cmp_ints<int32_t>(a, b, len / 4);
        break;
    case 'f':
        r = cmp_floats<float>(a, b, len / 4);
        break;
    case 'F':
        r = cmp_floats<double>(a, b, len / 8);
        break;
    case 'd':
        // File number in the top byte, slot below: the unsigned order of the word.
        r = cmp_ints<uint32_t>(a, b, len / 4);
        break;
    case 'g': {
        // The components are the entries right after the group that carry FLD_COMPONENT. Their
        // summed length is the stride of one element: components of 4 and 2 bytes in an 18-byte
        // group give sum 6 and 3 elements.
        int sum = 0;
        int last = field + 1;
        while (last < db.hdr.field_count && (db.fields[last].flags & FLD_COMPONENT))
            sum += db.fields[last++].length;
        int elements = sum > 0 ? len / sum : 0;
        for (int e = 0; e < elements && r == 0; e++) {
            for (int c = field + 1; c < last && r == 0; c++) {
                // With those numbers the second component of the last element lies at 4 + 2 * 6 =
                // 16.
                int rel = db.fields[c].offset - f.offset + e * sum;
                int16_t st = compare_value(c, a + rel, b + rel, &r);
                if (st != S_OKAY) return st;
            }
        }
        break;
    }
    default:
        return S_INVFLD;
    }
    *result = r;
    return S_OKAY;
}

// compare_value recurses for groups and returns bare codes, so the error is raised once, here.
int16_t fld_compare(int field, const uint8_t *a, const uint8_t *b, int *result) {
    db_enter("fld_compare");
    int16_t st = compare_value(field, a, b, result);
    if (st != S_OKAY) return db_leave(db_error(st));
    return db_leave(S_OKAY);
}

int16_t r_keycmp(int ma, const uint8_t *a, int mb, const uint8_t *b, int *result) {
    db_enter("r_keycmp");
    const DbMemberEntry &ea = db.members[ma];
    const DbMemberEntry &eb = db.members[mb];
    // Only the sort fields both members have are compared: with 3 and 2 of them n is 2, and
    // records that tie on those two count as equal. The first difference decides.
    int n = ea.sort_num < eb.sort_num ? ea.sort_num : eb.sort_num;
    *result = 0;
    for (int i = 0; i < n; i++) {
        const DbFieldEntry &fa = db.fields[db.sorts[ea.sorts + i].field];
        const DbFieldEntry &fb = db.fields[db.sorts[eb.sorts + i].field];
        // b's field is read with a's length; it must stay inside b's record.
        if (fb.offset + fa.length > db.records[eb.rectype].length)
            return db_leave(db_error(S_SYSERR));
        int16_t st =
            fld_compare(db.sorts[ea.sorts + i].field, a + fa.offset, b + fb.offset, result);
        // fld_compare has already raised the error, so only the code is passed on.
        if (st != S_OKAY) return db_leave(st);
        if (*result != 0) break;
    }
    return db_leave(S_OKAY);
}
