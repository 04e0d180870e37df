// Shared fixtures of the engine tests.
#include "tests/db/dbtest.h"

#include "db/dbfile.h"

#include <gtest/gtest.h>

// Gives the engine tests their shared helpers and a consistency checker. A fatal stop inside
// DB_TRAPPED reaches db_test_trap, which stores status and text in the globals here and jumps back
// to the macro's setjmp. walk_keys and add_fund work on the engine's current owner and current
// record, so callers set these first. db_check reads the open database slot by slot through
// dio_read and returns the first disagreement as text. A listener resets the engine after each
// test.
jmp_buf db_test_jump;
int db_test_status = 0;
std::string db_test_text;

// Stores both values before the jump, since longjmp does not return here. The setjmp that filled
// db_test_jump must be in a function still running.
void db_test_trap(int status, const char *text) {
    db_test_status = status;
    db_test_text = text;
    longjmp(db_test_jump, 1);
}

// Members come in set order, and an empty set gives an empty vector. The walk moves the set's
// current member.
std::vector<int> walk_keys(int set) {
    std::vector<int> keys;
    for (int st = d_findfm(set); st == S_OKAY; st = d_findnm(set)) {
        int16_t key = 0;
        d_crread(F_KEY, &key);
        keys.push_back(key);
    }
    return keys;
}

// The zeroed struct leaves no stray bytes after a short name, and a name over 15 characters is
// cut. The caller connects the record, which is current after d_fillnew, to S_FUNDS itself.
DB_ADDR add_fund(int16_t key, int32_t value, const char *name) {
    FundData d = {};
    d.key = key;
    d.value = value;
    snprintf(d.name, sizeof d.name, "%s", name);
    d_fillnew(T_FUND, &d);
    DB_ADDR a = 0;
    d_crget(&a);
    return a;
}

namespace {
// Every test starts with the engine closed, whatever the one before left.
class EngineReset : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo &) override {
        fatal_set_trap(nullptr);
        d_reset();
        dbf_set_ops(nullptr);
        d_setpages(-1);
    }
};
// Only the initialisation matters: it runs before main and appends the listener, which googletest
// then owns and deletes.
const bool reset_registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new EngineReset);
    return true;
}();
} // namespace

static std::string fmt(const char *what, int file, long slot) {
    char buf[160];
    snprintf(buf, sizeof buf, "%s (file %d slot %ld)", what, file, slot);
    return buf;
}

// The first pass classifies the slots; the delete chain and set checks then rely on that state.
// Slots count from 1, and next is the first slot not yet taken.
std::string db_check(void) {
    for (int f = 0; f < db.hdr.file_count; f++) {
        int32_t next = db.pz[f].next;
        std::vector<int> state((size_t)next, 0); // 1 in use, 2 freed
        std::vector<uint8_t> copy;
        for (int32_t n = 1; n < next; n++) {
            uint8_t *slot;
            if (dio_read(db_addr(f, n), &slot, false) != S_OKAY) return fmt("unreadable", f, n);
            int16_t t = slot_type(slot);
            if (t >= 0) {
                // A slot in use carries its own address, so a page written to the wrong place
                // shows up here.
                if (t >= db.hdr.record_count || slot_addr(slot) != db_addr(f, n))
                    return fmt("bad slot header", f, n);
                state[(size_t)n] = 1;
            } else {
                state[(size_t)n] = 2;
            }
        }
        // Delete chain: exactly the freed slots, no loop.
        int32_t d = db.pz[f].dchain;
        long freed = 0;
        while (d != 0) {
            // The range test must come before the index. A visited slot becomes 3, so a chain 5,
            // 3, 5 fails on its second arrival at 5.
            if (d < 0 || d >= next || state[(size_t)d] != 2) return fmt("bad delete chain", f, d);
            state[(size_t)d] = 3;
            freed++;
            uint8_t *slot;
            dio_read(db_addr(f, d), &slot, false);
            memcpy(&d, slot + SLOT_ADDR, 4);
        }
        for (int32_t n = 1; n < next; n++)
            if (state[(size_t)n] == 2) return fmt("freed slot not on the delete chain", f, n);
        // Sets owned by records of this file.
        for (int32_t n = 1; n < next; n++) {
            if (state[(size_t)n] != 1) continue;
            DB_ADDR owner = db_addr(f, n);
            uint8_t *slot;
            dio_read(owner, &slot, false);
            int16_t t = slot_type(slot);
            for (int s = 0; s < db.hdr.set_count; s++) {
                if (db.sets[s].owner != t) continue;
                DbSetPtr sp;
                memcpy(&sp, slot + db.sets[s].offset, sizeof sp);
                DB_ADDR m = sp.first, prev = 0;
                int32_t count = 0;
                while (m != 0) {
                    // Also ends a looping chain: with a count of 2, the third member stops the
                    // walk.
                    if (++count > sp.count) return fmt("chain longer than its count", f, n);
                    uint8_t *ms;
                    if (check_dba(m) != S_OKAY || dio_read(m, &ms, false) != S_OKAY)
                        return fmt("bad member address", f, n);
                    int mi = db_member_index(s, slot_type(ms));
                    if (mi < 0 || slot_addr(ms) != m) return fmt("member of wrong type", f, n);
                    DbMemPtr mp;
                    memcpy(&mp, ms + db.members[mi].offset, sizeof mp);
                    if (mp.owner != owner || mp.prev != prev) return fmt("bad member links", f, n);
                    prev = m;
                    m = mp.next;
                    // Fetches the owner again, since reading members may have replaced the page
                    // slot points into and the next set's pointer is copied from it.
                    dio_read(owner, &slot, false);
                }
                // An empty set passes with count 0 and both last and prev 0.
                if (count != sp.count || sp.last != prev) return fmt("count or last wrong", f, n);
            }
            // Every member link names an owner whose chain holds it (checked by
            // count: members pointing at an owner equal its count).
            for (int mi = 0; mi < db.hdr.member_count; mi++) {
                dio_read(owner, &slot, false);
                if (db.members[mi].rectype != t) continue;
                DbMemPtr mp;
                memcpy(&mp, slot + db.members[mi].offset, sizeof mp);
                // Owner 0 means the record is not connected through this member entry, which is
                // allowed.
                if (mp.owner == 0) continue;
                uint8_t *os;
                if (check_dba(mp.owner) != S_OKAY || dio_read(mp.owner, &os, false) != S_OKAY ||
                    slot_type(os) < 0)
                    return fmt("member of a missing owner", f, n);
                bool found = false;
                for (int s = 0; s < db.hdr.set_count && !found; s++) {
                    if (db.sets[s].owner != slot_type(os)) continue;
                    // A fund is a member of both S_FUNDS and S_BYKEY, so only the set that uses
                    // this very member entry counts.
                    if (db_member_index(s, t) != mi) continue;
                    DbSetPtr sp;
                    memcpy(&sp, os + db.sets[s].offset, sizeof sp);
                    int32_t steps = 0;
                    // Walks the owner's chain until it meets this record; the step limit ends a
                    // chain that loops.
                    for (DB_ADDR m = sp.first; m != 0 && !found && steps++ <= sp.count;) {
                        if (m == owner) found = true;
                        uint8_t *ms;
                        dio_read(m, &ms, false);
                        DbMemPtr p;
                        memcpy(&p, ms + db.members[db_member_index(s, slot_type(ms))].offset,
                               sizeof p);
                        m = p.next;
                        dio_read(mp.owner, &os, false);
                    }
                }
                if (!found) return fmt("member not on its owner's chain", f, n);
            }
        }
    }
    return "";
}
