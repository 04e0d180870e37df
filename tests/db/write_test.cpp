// Engine write side on real files: slot allocation and placement, set orders,
// disconnection, deletion, recursive deletion and field writes.
#include "tests/common/testdir.h"
#include "tests/db/dbtest.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Returns -1 when stat fails, so a missing file cannot pass for an empty one, whose size is 0.
long file_size(const char *path) {
    struct stat st;
    return stat(path, &st) == 0 ? (long)st.st_size : -1;
}

// Opens schema t and makes family "F" the owner of S_FUNDS.
void open_with_family(int slots = 0) {
    // Pages are 1024 bytes. The slots argument sets how many slots share a page, which the
    // placement, cache and file growth tests choose to fit their numbers.
    write_schema_t(".", 1024, slots);
    // A failed ASSERT returns from this helper alone; the calling test goes on running.
    ASSERT_EQ(d_open("t", "x"), S_OKAY);
    char fam[32] = "F";
    d_fillnew(T_FAM, fam);
    d_connect(S_FAMS);
    // d_setor takes the current record as owner, so it has to run while the new family is still
    // current, before a fund is added.
    d_setor(S_FUNDS);
}

// Makes the first family current and the owner of S_FUNDS again. Callers also count on S_FUNDS
// having no current member afterwards: a d_discon straight after this stops with -9.
void owner_family(void) {
    d_findfm(S_FAMS);
    d_setor(S_FUNDS);
}

// Collects F_VALUE of the members in set order. The set needs an owner beforehand, and the walk
// moves both the current member and the current record. An empty set gives an empty vector.
std::vector<int32_t> walk_values(int set) {
    std::vector<int32_t> v;
    // Any status but S_OKAY ends the walk, so an error in the middle shows up as a shorter list,
    // not as a failure here.
    for (int st = d_findfm(set); st == S_OKAY; st = d_findnm(set)) {
        int32_t x;
        d_crread(F_VALUE, &x);
        v.push_back(x);
    }
    return v;
}

TEST(DbSlots, PlacementInPages) {
    TempDir dir;
    open_with_family(10); // the family took slot 2
    std::vector<DB_ADDR> a;
    // With 10 slots per page, slot n lies in page (n - 1) / 10 + 1: slot 10 is the last of page 1,
    // slot 11 the first of page 2. Nine funds reach just past that edge.
    for (int i = 0; i < 9; i++)
        a.push_back(add_fund((int16_t)i)); // slots 3..11
    EXPECT_EQ(a.front(), db_addr(0, 3));
    EXPECT_EQ(a.back(), db_addr(0, 11));
    uint8_t *slot10, *slot1, *slot11;
    int16_t z = db.files[0].slot_size;
    // Page 1 is held, so slot1 still points into it after the next read. The pointer difference
    // below needs both slots in the same buffer.
    ASSERT_EQ(dio_read(db_addr(0, 1), &slot1, true), S_OKAY);
    ASSERT_EQ(dio_read(db_addr(0, 10), &slot10, false), S_OKAY);
    EXPECT_EQ(slot10 - slot1, 9 * z); // same page, offset 4 + 9 Z
    dio_release(db_addr(0, 1));
    ASSERT_EQ(dio_read(db_addr(0, 11), &slot11, false), S_OKAY);
    EXPECT_EQ(db.pages[db.last_found].page, 2);
    EXPECT_EQ(slot11 - db.pages[db.last_found].buff, 4);
    d_close();
    // Slot 1 at offset 4 of page 1 holds the system record on disk.
    std::string bytes = read_file("t.d01");
    int16_t t;
    // Skips page 0 (1024 bytes) and the 4 bytes at the start of page 1. The first two bytes of a
    // slot hold the record type.
    memcpy(&t, bytes.data() + 1024 + 4, 2);
    EXPECT_EQ(t, T_SYS);
}

TEST(DbSlots, NewPageExtendsFileByOneZeroPage) {
    TempDir dir;
    open_with_family(2); // slots 1, 2 fill page 1
    // Page 0 plus the one full page 1.
    EXPECT_EQ(file_size("t.d01"), 2 * 1024);
    add_fund(1); // slot 3: page 2, beyond the end of the file
    EXPECT_EQ(file_size("t.d01"), 3 * 1024);
    std::string bytes = read_file("t.d01");
    // The file has grown, but the fund itself is still in the page cache, so the new page reads as
    // zeros on disk.
    EXPECT_EQ(bytes.substr(2048), std::string(1024, '\0'));
    add_fund(2); // slot 4, same page: no growth
    EXPECT_EQ(file_size("t.d01"), 3 * 1024);
}

TEST(DbSlots, DeleteChainReuseOrder) {
    TempDir dir;
    open_with_family();
    // Nine elements, so that the index equals the slot number; 0 to 2 stay unused.
    std::vector<DB_ADDR> a(9);
    for (int i = 3; i <= 8; i++)
        a[(size_t)i] = add_fund((int16_t)i);
    EXPECT_EQ(a[3], db_addr(0, 3));
    // Each deleted slot goes to the head of the chain: after 5 and then 7 the chain is 7, 5. New
    // records take 7 first, then 5, and then slot 9, the first number not yet used.
    for (int n : {5, 7}) {
        d_crset(&a[(size_t)n]);
        ASSERT_EQ(d_delete(), S_OKAY);
    }
    EXPECT_EQ(db.pz[0].dchain, 7);
    EXPECT_EQ(add_fund(1), db_addr(0, 7));
    EXPECT_EQ(add_fund(1), db_addr(0, 5));
    EXPECT_EQ(add_fund(1), db_addr(0, 9)); // then the next unused number
    EXPECT_EQ(db_check(), "");
}

TEST(DbSlots, AddressValidity) {
    TempDir dir;
    open_with_family();
    // next is the first slot number not yet handed out. The system record has slot 1 and the
    // family slot 2, so the valid addresses in file 0 end at next - 1.
    int32_t next = db.pz[0].next; // 3
    struct {
        DB_ADDR addr;
        int16_t status;
    } cases[] = {
        {db_addr(0, 1), S_OKAY},    {db_addr(0, (int32_t)next - 1), S_OKAY},
        {db_addr(0, 0), S_INVADDR}, {db_addr(0, next), S_INVADDR},
        {db_addr(1, 1), S_INVADDR}, {db_addr(255, 1), S_INVADDR},
    };
    for (auto &c : cases) {
        // DB_TRAPPED gives -1 when the call comes back without a fatal stop, otherwise the message
        // number of the stop.
        int status = DB_TRAPPED(check_dba(c.addr));
        if (c.status == S_OKAY) {
            EXPECT_EQ(status, -1);
        } else {
            EXPECT_EQ(status, MSG_DB_ERROR);
            EXPECT_EQ(db_test_text, "Fatal error: Database error -6.");
            // Rebuilds the database after the fatal stop. It again holds two records, so next is 3
            // as before and the remaining cases keep their meaning.
            open_with_family();
        }
    }
}

TEST(DbSlots, FullFileIsFatal) {
    TempDir dir;
    open_with_family();
    // Sets the counter to its limit instead of adding that many records. The delete chain is
    // empty, so the new fund must ask for a fresh slot number.
    db.pz[0].next = DB_MAX_SLOT;
    EXPECT_EQ(DB_TRAPPED(add_fund(1)), MSG_DB_ERROR);
    EXPECT_EQ(db_test_text, "Fatal error: Database error -909.");
}

TEST(DbSlots, OnlyDataFilesTakeNewRecords) {
    TempDir dir;
    DbbSchema *s = dbb_new(512);
    // File type 'k' in place of the usual data file. The schema itself is written and opened
    // without complaint; the refusal comes with the first new record.
    int f = dbb_file_typed(s, "k.d01", 'k', 0, 0);
    int t = dbb_record(s, f, false);
    dbb_field(s, t, 'l', 4, 0);
    ASSERT_EQ(dbb_write(s, ".", "k"), 0);
    dbb_free(s);
    ASSERT_EQ(d_open("k", "x"), S_OKAY);
    int32_t v = 1;
    EXPECT_EQ(DB_TRAPPED(d_fillnew(t, &v)), MSG_DB_ERROR);
    EXPECT_EQ(db_test_text, "Fatal error: Database error -3.");
}

TEST(DbCache, FifthPageReusesTheOnlyUnheldEntry) {
    TempDir dir;
    // The page count has to be set before the database is opened; changing it while open is fatal,
    // as SetPagesAndDbmem checks.
    d_setpages(5);
    open_with_family(1); // one slot per page: slot n in page n
    for (int i = 0; i < 6; i++)
        add_fund((int16_t)i); // slots 3..8
    ASSERT_EQ(db.pages_n, 5);
    uint8_t *s;
    // Holds four of the five entries. Page 7 then has to go into the fifth, and page 8 has to push
    // page 7 out again, since held pages may not be evicted.
    for (int n = 1; n <= 4; n++)
        ASSERT_EQ(dio_read(db_addr(0, n), &s, true), S_OKAY);
    ASSERT_EQ(dio_read(db_addr(0, 7), &s, false), S_OKAY);
    ASSERT_EQ(dio_read(db_addr(0, 8), &s, false), S_OKAY);
    int held = 0;
    for (int i = 0; i < 5; i++) {
        if (db.pages[i].holds) held++;
        EXPECT_TRUE(db.pages[i].page <= 4 || db.pages[i].page == 8);
    }
    EXPECT_EQ(held, 4);
    for (int n = 1; n <= 4; n++)
        dio_release(db_addr(0, n));
    EXPECT_EQ(DB_TRAPPED(dio_release(db_addr(0, 1))), MSG_DB_ERROR); // not held: -901
    EXPECT_EQ(db_test_text, "Fatal error: Database error -901.");
}

// Many more pages than entries, read and written in a scattered order: every
// cache size finds each record's own page, in the cache or on disk.
TEST(DbCache, EverySizeFindsEachPageThroughEvictions) {
    // 5 and 256 are the smallest and largest counts the cache accepts. The 602 pages in use are
    // more than double the largest, so evictions happen at each size.
    for (int pages : {5, 7, 20, 256}) {
        TempDir dir;
        d_setpages(pages);
        open_with_family(1); // one slot per page
        const int n = 600;
        std::vector<DB_ADDR> a;
        for (int i = 0; i < n; i++)
            a.push_back(add_fund((int16_t)i, i * 3));
        for (int round = 0; round < 3; round++) {
            for (int k = 0; k < n; k++) {
                // Visits each fund once per round in jumps: round 0 goes 0, 257, 514, 171 and so
                // on. Neighbouring funds are rarely read together, which keeps the cache turning
                // over.
                int i = (k * 257 + round * 31) % n; // 257 and n share no factor
                ASSERT_EQ(d_crset(&a[(size_t)i]), S_OKAY);
                int32_t v = -1;
                ASSERT_EQ(d_crread(F_VALUE, &v), S_OKAY);
                // Each earlier round added 1 to each fund, so fund 5 must read 15, then 16, then
                // 17. A stale page or one lost on eviction breaks the sequence.
                ASSERT_EQ(v, i * 3 + round) << pages << " pages, fund " << i;
                v++;
                ASSERT_EQ(d_crwrite(F_VALUE, &v), S_OKAY);
            }
            // Flushes between the second and third round, so that the last round also covers going
            // on with the cache after a flush.
            if (round == 1) d_flush();
        }
        d_close();
        d_setpages(-1);
    }
}

TEST(DbCache, SetPagesAndDbmem) {
    TempDir dir;
    write_schema_t();
    struct {
        const char *dbmem;
        int pages;
    } cases[] = {{"64", 64}, {"4", 5}, {"1000", 256}, {"0", 5}, {"abc", 5}, {"-1", 20}};
    // Counts are brought into the range 5 to 256: "4" becomes 5 and "1000" becomes 256. Text that
    // is no number ends at 5 just as "0" does, while "-1" gives the default of 20.
    for (auto &c : cases) {
        setenv("DBMEM", c.dbmem, 1);
        ASSERT_EQ(d_open("t", "x"), S_OKAY);
        EXPECT_EQ(db.pages_n, c.pages) << c.dbmem;
        d_close();
        // Puts the page count back to unset, so that the next open takes it from the new DBMEM
        // value.
        d_setpages(-1);
    }
    unsetenv("DBMEM");
    // With DBMEM gone the count comes from the call, and the same lower limit applies: 3 becomes
    // 5.
    d_setpages(3);
    ASSERT_EQ(d_open("t", "x"), S_OKAY);
    EXPECT_EQ(db.pages_n, 5);
    EXPECT_EQ(DB_TRAPPED(d_setpages(10)), MSG_DB_ERROR);
    EXPECT_EQ(db_test_text, "Fatal error: Database error -20.");
}

TEST(DbFiles, OpenFileClockKeepsRecentlyUsed) {
    TempDir dir;
    DbbSchema *s = dbb_new(512);
    char name[16];
    // One record type per file, made in step, so type t lives in file t. The loops below use the
    // same number for both.
    for (int i = 0; i < 7; i++) {
        snprintf(name, sizeof name, "m.d%02d", i);
        int f = dbb_file(s, name, 0, 0);
        int t = dbb_record(s, f, false);
        dbb_field(s, t, 'l', 4, 0);
    }
    ASSERT_EQ(dbb_write(s, ".", "m"), 0);
    dbb_free(s);
    ASSERT_EQ(d_open("m", "x"), S_OKAY);
    // Opening the database opens no data file; that waits until a file is needed.
    EXPECT_EQ(db.open_files, 0);
    for (int f = 0; f < 5; f++)
        ASSERT_EQ(dio_open(f), S_OKAY);
    EXPECT_EQ(db.open_files, 5);
    // Sets up a known clock state. With five files open, a sixth needs a place: the hand starts at
    // file 0, passes it because it is marked as used, closes the unmarked file 1 and stops at 2.
    memset(db.file_used, 0, 7);
    db.file_used[0] = 1; // file 0 used since the last sweep
    db.file_clock = 0;
    ASSERT_EQ(dio_open(5), S_OKAY);
    EXPECT_EQ(db.files[0].status, 'o');
    EXPECT_EQ(db.files[1].status, 'c');
    EXPECT_EQ(db.open_files, 5);
    EXPECT_EQ(db.file_clock, 2);
    EXPECT_EQ(db.last_file, 5);
    // Records spread over all seven files stay readable through the limit.
    for (int t = 0; t < 7; t++) {
        int32_t v = t * 11;
        ASSERT_EQ(d_fillnew(t, &v), S_OKAY);
    }
    for (int t = 0; t < 7; t++) {
        // These files have no system record, so the first new record of each gets slot 1.
        DB_ADDR a = db_addr(t, 1);
        int32_t v = -1;
        d_crset(&a);
        d_recread(&v);
        EXPECT_EQ(v, t * 11);
    }
    EXPECT_LE(db.open_files, 5);
    d_close();
}

TEST(DbConnect, OrdersFirstLastNext) {
    TempDir dir;
    open_with_family();
    // Empty set of any order: first and last, count 1.
    add_fund(1, 1);
    ASSERT_EQ(d_connect(S_FUNDS), S_OKAY);
    int32_t n;
    d_members(S_FUNDS, &n);
    EXPECT_EQ(n, 1);
    add_fund(2, 2);
    d_connect(S_FUNDS);
    DB_ADDR c = add_fund(3, 3);
    d_connect(S_FUNDS);
    EXPECT_EQ(db.curr_mem[S_FUNDS], c); // order 'l': the last connected is current
    EXPECT_EQ(walk_values(S_FUNDS), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(db_check(), "");
    d_close();

    // Orders 'f' and 'n' by patching the set table of the dictionary.
    for (char order : {'f', 'n'}) {
        ASSERT_EQ(d_open("t", "x"), S_OKAY);
        // Changes the table in memory after each open. The members stay on disk between passes, so
        // the list grows: 4, 1, 2, 3 after 'f', then a second 4 in front for 'n'.
        db.sets[S_FUNDS].order = order;
        owner_family();
        add_fund(4, 4);
        ASSERT_EQ(d_connect(S_FUNDS), S_OKAY);
        if (order == 'f') {
            EXPECT_EQ(walk_values(S_FUNDS), (std::vector<int32_t>{4, 1, 2, 3}));
        } else {
            // 'n' with no current member goes first; then after the current member.
            EXPECT_EQ(walk_values(S_FUNDS), (std::vector<int32_t>{4, 4, 1, 2, 3}));
            d_findfm(S_FUNDS);
            d_findnm(S_FUNDS);
            d_findnm(S_FUNDS); // current member: 1
            // Adding a fund changes the current record but not the current member of S_FUNDS, so 5
            // is placed after 1.
            add_fund(5, 5);
            d_connect(S_FUNDS);
            EXPECT_EQ(walk_values(S_FUNDS), (std::vector<int32_t>{4, 4, 1, 5, 2, 3}));
        }
        EXPECT_EQ(db_check(), "");
        d_close();
    }
}

TEST(DbConnect, SortedOrdersPlaceAfterEquals) {
    TempDir dir;
    write_schema_t();
    ASSERT_EQ(d_open("t", "x"), S_OKAY); // S_BYKEY: 'a' by key under the system record
    int32_t v = 0;
    // The values count the order of insertion. Key 20 comes in with values 1, 4 and 100 and must
    // come out in that order: an equal key goes after those already there.
    for (int k : {20, 10, 30, 20}) {
        add_fund((int16_t)k, ++v);
        ASSERT_EQ(d_connect(S_BYKEY), S_OKAY);
    }
    add_fund(20, 100);
    d_connect(S_BYKEY);
    add_fund(5, 101);
    d_connect(S_BYKEY);
    add_fund(40, 102);
    d_connect(S_BYKEY);
    // Address 1 is file 0, slot 1: the system record, which owns S_BYKEY.
    DB_ADDR sys = 1;
    d_crset(&sys);
    EXPECT_EQ(walk_keys(S_BYKEY), (std::vector<int>{5, 10, 20, 20, 20, 30, 40}));
    EXPECT_EQ(walk_values(S_BYKEY), (std::vector<int32_t>{101, 2, 1, 4, 100, 3, 102}));
    EXPECT_EQ(db_check(), "");
    d_close();

    // Descending: 30, 20, 10 then 25 goes between 30 and 20.
    write_schema_t();
    ASSERT_EQ(d_open("t", "x"), S_OKAY);
    db.sets[S_BYKEY].order = 'd';
    for (int k : {10, 30, 20, 25}) {
        add_fund((int16_t)k);
        d_connect(S_BYKEY);
    }
    d_crset(&sys);
    EXPECT_EQ(walk_keys(S_BYKEY), (std::vector<int>{30, 25, 20, 10}));
    // Signed 16-bit keys: -30000 before 30000.
    d_close();
    write_schema_t();
    ASSERT_EQ(d_open("t", "x"), S_OKAY);
    // Read as unsigned, -30000 would be 35536 and sort after 30000, so this order shows that the
    // comparison is signed.
    for (int k : {30000, -30000, 0}) {
        add_fund((int16_t)k);
        d_connect(S_BYKEY);
    }
    d_crset(&sys);
    EXPECT_EQ(walk_keys(S_BYKEY), (std::vector<int>{-30000, 0, 30000}));
    d_close();
}

// Each refusal is a fatal stop, so the database is rebuilt before the next one and no case depends
// on what the last left behind.
TEST(DbConnect, Refusals) {
    TempDir dir;
    open_with_family();
    add_fund(1);
    d_connect(S_FUNDS);
    EXPECT_EQ(DB_TRAPPED(d_connect(S_FUNDS)), MSG_DB_ERROR);
    EXPECT_EQ(db_test_text, "Fatal error: Database error -14.");
    open_with_family();
    char line[20] = "x";
    d_fillnew(T_LINE, line);
    EXPECT_EQ(DB_TRAPPED(d_connect(S_FUNDS)), MSG_DB_ERROR);
    EXPECT_EQ(db_test_text, "Fatal error: Database error -19.");
    open_with_family();
    d_fillnew(T_LINE, line);
    EXPECT_EQ(DB_TRAPPED(d_connect(S_LINES)), MSG_DB_ERROR); // no owner of S_LINES
    EXPECT_EQ(db_test_text, "Fatal error: Database error -8.");
    open_with_family();
    // An unknown order goes unnoticed on the first connect, since an empty set needs no placing.
    // The second connect has to choose a position and stops.
    db.sets[S_FUNDS].order = 'x';
    add_fund(1);
    d_connect(S_FUNDS); // empty set: first, whatever the order
    add_fund(2);
    EXPECT_EQ(DB_TRAPPED(d_connect(S_FUNDS)), MSG_DB_ERROR);
    EXPECT_EQ(db_test_text, "Fatal error: Database error -901.");
}

TEST(DbDiscon, OnlyMemberEmptiesTheSet) {
    TempDir dir;
    open_with_family();
    DB_ADDR a = add_fund(1);
    d_connect(S_FUNDS);
    owner_family();
    d_findfm(S_FUNDS);
    // S_EOS here does not mean failure: the fund was disconnected, and there is no next member to
    // become current.
    EXPECT_EQ(d_discon(S_FUNDS), S_EOS);
    DB_ADDR cur;
    d_crget(&cur);
    EXPECT_EQ(cur, a); // the disconnected record stays current
    owner_family();
    int32_t n = -1;
    d_members(S_FUNDS, &n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(d_findfm(S_FUNDS), S_EOS);
    EXPECT_EQ(db_check(), "");
    // Middle member: neighbours relinked, next becomes current member.
    for (int v : {1, 2, 3}) {
        add_fund(1, v);
        d_connect(S_FUNDS);
    }
    owner_family();
    d_findfm(S_FUNDS);
    d_findnm(S_FUNDS);
    EXPECT_EQ(d_discon(S_FUNDS), S_OKAY);
    int32_t v;
    // Goes through curr_mem because the current record is still the disconnected fund 2, while the
    // current member has moved on to 3.
    DB_ADDR m = db.curr_mem[S_FUNDS];
    d_crset(&m);
    d_crread(F_VALUE, &v);
    EXPECT_EQ(v, 3);
    owner_family();
    EXPECT_EQ(walk_values(S_FUNDS), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(db_check(), "");
    EXPECT_EQ(d_findfm(S_FUNDS), S_OKAY);
    d_discon(S_FUNDS);
    // The set still holds fund 3, which the d_discon above made current member. Setting the owner
    // anew clears that, so the next d_discon has nothing to work on.
    owner_family();
    EXPECT_EQ(DB_TRAPPED(d_discon(S_FUNDS)), MSG_DB_ERROR); // no current member
    EXPECT_EQ(db_test_text, "Fatal error: Database error -9.");
}

TEST(DbDelete, RefusalsAndRecursiveDelete) {
    TempDir dir;
    open_with_family();
    DB_ADDR fam = db.curr_own[S_FUNDS];
    add_fund(1);
    d_connect(S_FUNDS);
    d_crset(&fam);
    EXPECT_EQ(DB_TRAPPED(d_delete()), MSG_DB_ERROR); // owns a member
    EXPECT_EQ(db_test_text, "Fatal error: Database error -12.");
    open_with_family();
    add_fund(1);
    d_connect(S_FUNDS);
    EXPECT_EQ(DB_TRAPPED(d_delete()), MSG_DB_ERROR); // still connected
    EXPECT_EQ(db_test_text, "Fatal error: Database error -13.");
    open_with_family();
    DB_ADDR sys = 1;
    d_crset(&sys);
    EXPECT_EQ(DB_TRAPPED(d_delete()), MSG_DB_ERROR);
    EXPECT_EQ(db_test_text, "Fatal error: Database error -22.");

    // Two families, each with funds that own note lines.
    write_schema_t();
    ASSERT_EQ(d_open("t", "x"), S_OKAY);
    DB_ADDR fams[2];
    for (int f = 0; f < 2; f++) {
        char name[32] = "Fam";
        d_crset(&sys);
        d_fillnew(T_FAM, name);
        d_connect(S_FAMS);
        d_crget(&fams[f]);
        for (int k = 0; k < 3; k++) {
            // Adding the lines of the previous fund moved the current record, so the family has to
            // be made current and owner again before the next fund.
            d_crset(&fams[f]);
            d_setor(S_FUNDS);
            add_fund((int16_t)k, f * 10 + k);
            d_connect(S_FUNDS);
            d_setor(S_LINES);
            for (int l = 0; l < 2; l++) {
                char text[20] = "line";
                d_fillnew(T_LINE, text);
                d_connect(S_LINES);
            }
        }
    }
    // 21 slots are in use by now: the system record, 2 families, 6 funds and 12 lines.
    int32_t next_before = db.pz[0].next;
    d_crset(&fams[0]);
    d_setor(S_FUNDS);
    // Deletes the 3 funds of the first family together with their 6 lines. The family itself
    // stays, as the owner of an empty set.
    EXPECT_EQ(d_delset(S_FUNDS), S_OKAY);
    int32_t n = -1;
    d_crset(&fams[0]);
    d_members(S_FUNDS, &n);
    EXPECT_EQ(n, 0);
    d_crset(&sys);
    // Makes fams[0] the current member for d_discon. The record stays current after being
    // disconnected, so d_delete then removes this family.
    ASSERT_EQ(d_findfm(S_FAMS), S_OKAY); // fams[0]
    d_discon(S_FAMS);
    ASSERT_EQ(d_delete(), S_OKAY); // no members left
    d_crset(&fams[1]);
    d_setor(S_FUNDS);
    EXPECT_EQ(walk_values(S_FUNDS), (std::vector<int32_t>{10, 11, 12}));
    EXPECT_EQ(db_check(), "");
    // The freed slots are reused most recent first; no new slot numbers.
    int32_t head = db.pz[0].dchain;
    char text[20] = "new";
    d_fillnew(T_LINE, text);
    DB_ADDR a;
    d_crget(&a);
    EXPECT_EQ(db_addr_slot(a), head);
    EXPECT_EQ(db.pz[0].next, next_before);
    d_close();
}

TEST(DbDelete, RecursionThroughASetOfItsOwnType) {
    TempDir dir;
    DbbSchema *s = dbb_new(512);
    int f = dbb_file(s, "n.d01", 0, 0);
    int sys = dbb_record(s, f, true);
    int node = dbb_record(s, f, false);
    int val = dbb_field(s, node, 'l', 4, 0);
    int roots = dbb_set(s, 'l', sys);
    dbb_member(s, roots, node);
    int kids = dbb_set(s, 'l', node); // a node's children are nodes
    dbb_member(s, kids, node);
    ASSERT_EQ(dbb_write(s, ".", "n"), 0);
    dbb_free(s);
    ASSERT_EQ(d_open("n", "x"), S_OKAY);
    // root -> 3 children -> 2 grandchildren each
    int32_t v = 0;
    d_fillnew(node, &v);
    d_connect(roots);
    DB_ADDR root;
    d_crget(&root);
    for (int c = 0; c < 3; c++) {
        d_crset(&root);
        d_setor(kids);
        v++;
        d_fillnew(node, &v);
        d_connect(kids);
        // The child becomes owner of the same set it was just connected to. Owner and current
        // member of kids thus change from level to level, and the recursive delete must still find
        // the next child after going down.
        d_setor(kids);
        for (int g = 0; g < 2; g++) {
            v++;
            d_fillnew(node, &v);
            d_connect(kids);
        }
    }
    d_crset(&root);
    d_setor(kids);
    ASSERT_EQ(d_delset(kids), S_OKAY);
    int32_t n = -1;
    d_crset(&root);
    d_members(kids, &n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(db_check(), "");
    // Nine nodes freed: the delete chain holds them all.
    int freed = 0;
    for (int32_t d = db.pz[0].dchain; d != 0; freed++) {
        uint8_t *slot;
        dio_read(db_addr(0, d), &slot, false);
        // A freed slot holds the number of the next free slot at SLOT_ADDR; 0 ends the chain.
        memcpy(&d, slot + SLOT_ADDR, 4);
    }
    EXPECT_EQ(freed, 9);
    int32_t back;
    // The current record is still the root, whose value 0 shows that it survived the deletion of
    // its children.
    d_crread(val, &back);
    EXPECT_EQ(back, 0);
}

TEST(DbCrwrite, TextFieldsAndSortFields) {
    TempDir dir;
    DbbSchema *s = dbb_new(512);
    int f = dbb_file(s, "w.d01", 0, 0);
    int sys = dbb_record(s, f, true);
    int t = dbb_record(s, f, false);
    int text = dbb_field(s, t, 'c', 10, 0);
    int key = dbb_field(s, t, 's', 2, 0);
    int set = dbb_set(s, 'a', sys);
    dbb_member(s, set, t);
    dbb_sort(s, set, t, key);
    ASSERT_EQ(dbb_write(s, ".", "w"), 0);
    dbb_free(s);
    ASSERT_EQ(d_open("w", "x"), S_OKAY);
    // 10 bytes of text followed by the 2-byte key. The 'z' filling makes bytes left over by a
    // short text write visible.
    uint8_t data[12];
    memset(data, 'z', sizeof data);
    d_fillnew(t, data);
    ASSERT_EQ(d_crwrite(text, "abc"), S_OKAY);
    char back[10];
    d_crread(text, back);
    EXPECT_EQ(std::string(back, 10), std::string("abc\0\0\0\0\0\0\0", 10));
    int16_t k = 7;
    ASSERT_EQ(d_crwrite(key, &k), S_OKAY);
    ASSERT_EQ(d_connect(set), S_OKAY);
    EXPECT_EQ(d_crwrite(key, &k), S_OKAY); // the same value: nothing changes, no -21
    EXPECT_EQ(d_crwrite(text, "abc"), S_OKAY);
    // Going from 7 to 8 while connected could put the member out of sort order, so a real change
    // of the sort field is refused until it is disconnected.
    k = 8;
    EXPECT_EQ(DB_TRAPPED(d_crwrite(key, &k)), MSG_DB_ERROR);
    EXPECT_EQ(db_test_text, "Fatal error: Database error -21.");
}

} // namespace
