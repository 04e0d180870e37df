// Engine read side on real files: open and close, search paths, currency,
// record and field reads, set walks.
#include "tests/common/testdir.h"
#include "tests/db/dbtest.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

struct EnvGuard {
    std::string name;
    EnvGuard(const char *n, const std::string &value) : name(n) { setenv(n, value.c_str(), 1); }
    ~EnvGuard() { unsetenv(name.c_str()); }
};

TEST(DbOpen, OpensBuiltDatabaseAndCloses) {
    TempDir dir;
    write_schema_t();
    ASSERT_EQ(d_open("t", "x"), S_OKAY);
    EXPECT_EQ(db_status, 0);
    DB_ADDR a = 0;
    EXPECT_EQ(d_crget(&a), S_OKAY);
    EXPECT_EQ(a, (DB_ADDR)1); // the system record, file 0 slot 1
    int16_t type = -1;
    EXPECT_EQ(d_crtype(&type), S_OKAY);
    EXPECT_EQ(type, T_SYS);
    int16_t size = 0;
    EXPECT_EQ(d_recsize(T_FUND, &size), S_OKAY);
    EXPECT_EQ(size, (int16_t)sizeof(FundData));
    EXPECT_EQ(d_close(), S_OKAY);
    EXPECT_EQ(d_close(), S_OKAY);
}

TEST(DbOpen, MissingDictionaryIsQuiet) {
    TempDir dir;
    EXPECT_EQ(d_open("nothere", "x"), S_INVDB);
    EXPECT_EQ(db_status, S_INVDB);
    EXPECT_EQ(d_open("sub/t", "x"), S_INVDB);
}

TEST(DbOpen, MissingDataFileIsQuiet) {
    TempDir dir;
    write_schema_t();
    remove("t.d01");
    EXPECT_EQ(d_open("t", "x"), S_NOFILE);
    EXPECT_EQ(DB_TRAPPED(d_findfm(0)), MSG_DB_ERROR); // still closed: -1
}

TEST(DbOpen, SearchPathOrder) {
    TempDir dir;
    mkdir("a", 0755);
    mkdir("b", 0755);
    write_schema_t("a");
    {
        // Only in a DBDPATH directory (after an empty entry and a missing one).
        EnvGuard dbd("DBDPATH", "nowhere;;" + dir.path() + "/a;");
        EnvGuard dbf("DBFPATH", dir.path() + "/a");
        ASSERT_EQ(d_open("t", "x"), S_OKAY);
        EXPECT_STREQ(db.dbd_path, (dir.path() + "/a/t.dbd").c_str());
        EXPECT_STREQ(db.files[0].name, (dir.path() + "/a/t.d01").c_str());
        d_close();
    }
    {
        // ':' separates entries too, and both may be mixed.
        EnvGuard dbd("DBDPATH", "nowhere:" + dir.path() + "/b;" + dir.path() + "/a");
        EnvGuard dbf("DBFPATH", "nowhere:" + dir.path() + "/a");
        ASSERT_EQ(d_open("t", "x"), S_OKAY);
        EXPECT_STREQ(db.dbd_path, (dir.path() + "/a/t.dbd").c_str());
        d_close();
    }
    {
        // In the current directory and in a PATH directory: the current one wins.
        write_schema_t(".");
        write_schema_t("b");
        EnvGuard path("PATH", dir.path() + "/b:/usr/bin");
        ASSERT_EQ(d_open("t", "x"), S_OKAY);
        EXPECT_STREQ(db.dbd_path, "t.dbd");
        d_close();
        remove("t.dbd");
        ASSERT_EQ(d_open("t", "x"), S_OKAY);
        EXPECT_STREQ(db.dbd_path, (dir.path() + "/b/t.dbd").c_str());
        d_close();
    }
    // A name with an extension is used as given.
    rename("a/t.dbd", "T.DIC");
    ASSERT_EQ(d_open("T.DIC", "x"), S_OKAY);
    d_close();
}

TEST(DbOpen, OverlongFoundPathIsNotUsed) {
    TempDir dir;
    std::string deep = std::string(90, 'd');
    mkdir(deep.c_str(), 0755);
    write_schema_t(deep.c_str());
    EnvGuard dbd("DBDPATH", deep);
    EXPECT_EQ(d_open("t", "x"), S_INVDB); // "ddd.../t.dbd" is longer than 95 characters
}

TEST(DbOpen, BadModeIsFatal) {
    TempDir dir;
    write_schema_t();
    EXPECT_EQ(DB_TRAPPED(d_open("t", "r")), MSG_DB_ERROR);
    EXPECT_EQ(db_test_text, "Fatal error: Database error -906.");
}

TEST(DbOpen, EmptySetTablesAndNoSystemRecord) {
    TempDir dir;
    DbbSchema *s = dbb_new(512);
    int f = dbb_file(s, "e.d01", 0, 0);
    int t = dbb_record(s, f, false);
    dbb_field(s, t, 'l', 4, 0);
    ASSERT_EQ(dbb_write(s, ".", "e"), 0);
    dbb_free(s);
    ASSERT_EQ(d_open("e", "x"), S_OKAY);
    DB_ADDR a = 99;
    EXPECT_EQ(d_crget(&a), S_NOCR); // quiet
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(db_status, S_NOCR);
    d_close();
}

TEST(DbRead, WalkOrderAndRestart) {
    TempDir dir;
    write_schema_t();
    ASSERT_EQ(d_open("t", "x"), S_OKAY);
    char fam[32] = "First";
    ASSERT_EQ(d_fillnew(T_FAM, fam), S_OKAY);
    ASSERT_EQ(d_connect(S_FAMS), S_OKAY);
    ASSERT_EQ(d_setor(S_FUNDS), S_OKAY);
    for (int k : {3, 1, 2}) {
        add_fund((int16_t)k, k * 10, "f");
        ASSERT_EQ(d_connect(S_FUNDS), S_OKAY);
    }
    ASSERT_EQ(d_findfm(S_FAMS), S_OKAY);
    ASSERT_EQ(d_setor(S_FUNDS), S_OKAY);
    EXPECT_EQ(d_findfm(S_FUNDS), S_OKAY);
    EXPECT_EQ(d_findnm(S_FUNDS), S_OKAY);
    EXPECT_EQ(d_findnm(S_FUNDS), S_OKAY);
    EXPECT_EQ(d_findnm(S_FUNDS), S_EOS);
    DB_ADDR a;
    EXPECT_EQ(d_crget(&a), S_NOCR);
    EXPECT_EQ(d_findnm(S_FUNDS), S_OKAY); // starts again at the first
    int16_t key;
    d_crread(F_KEY, &key);
    EXPECT_EQ(key, 3);
    int32_t count = 0;
    EXPECT_EQ(d_members(S_FUNDS, &count), S_OKAY);
    EXPECT_EQ(count, 3);
    // d_setor clears the member even for the same owner.
    d_findnm(S_FUNDS);
    d_findfm(S_FAMS);
    d_setor(S_FUNDS);
    EXPECT_EQ(walk_keys(S_FUNDS), (std::vector<int>{3, 1, 2}));
    FundData d;
    d_findfm(S_FUNDS);
    ASSERT_EQ(d_recread(&d), S_OKAY);
    int32_t value = d.value;
    EXPECT_EQ(value, 30);
    EXPECT_STREQ(d.name, "f");
    // A field of another record type is -5.
    EXPECT_EQ(DB_TRAPPED(d_crread(F_FAMNAME, fam)), MSG_DB_ERROR);
    EXPECT_EQ(db_test_text, "Fatal error: Database error -5.");
}

// Several fields in one read: each buffer takes the field cut to its size
// and is cleared past the field, never written past its size; a bad field,
// size or count, or no current record, writes nothing.
TEST(DbRead, SeveralFieldsInOneRead) {
    TempDir dir;
    write_schema_t();
    ASSERT_EQ(d_open("t", "x"), S_OKAY);
    DB_ADDR fund = add_fund(7, 123456, "a fund name");
    ASSERT_EQ(d_flush(), S_OKAY); // each trapped stop below forgets what is not written
    struct Case {
        int field, size;
        std::vector<uint8_t> want; // the buffer's first size + 2 bytes after the read
    };
    const uint8_t x = 0xAA; // the buffer before the read
    const int32_t v = 123456;
    const uint8_t *vb = (const uint8_t *)&v;
    const std::vector<Case> cases = {
        {F_KEY, 2, {7, 0, x, x}},
        {F_VALUE, 4, {vb[0], vb[1], vb[2], vb[3], x, x}},
        {F_VALUE, 2, {vb[0], vb[1], x, x}},     // cut to the buffer
        {F_KEY, 5, {7, 0, 0, 0, 0, x, x}},      // cleared past the field
        {F_FUNDNAME, 3, {'a', ' ', 'f', x, x}}, // a text cut, unterminated
        {F_FUNDNAME, 18, {'a', ' ', 'f', 'u', 'n', 'd', ' ', 'n', 'a', 'm',
                          'e', 0,   0,   0,   0,   0,   0,   0,   x,   x}},
        {F_KEY, 0, {x, x}},
    };
    std::vector<std::vector<uint8_t>> buffers;
    std::vector<DbFieldRead> reads;
    for (const Case &c : cases)
        buffers.emplace_back((size_t)c.size + 2, x);
    for (size_t i = 0; i < cases.size(); i++)
        reads.push_back({cases[i].field, buffers[i].data(), cases[i].size});
    ASSERT_EQ(d_crset(&fund), S_OKAY);
    ASSERT_EQ(d_crreadv((int)reads.size(), reads.data()), S_OKAY);
    for (size_t i = 0; i < cases.size(); i++)
        EXPECT_EQ(buffers[i], cases[i].want) << "case " << i;

    // Failures: nothing is written.
    uint8_t key[4] = {x, x, x, x}, name[4] = {x, x, x, x};
    const std::vector<uint8_t> untouched = {x, x, x, x};
    struct Bad {
        DbFieldRead second;
        int count;
    };
    for (const Bad &b : std::vector<Bad>{{{F_FAMNAME, name, 4}, 2},      // another record type
                                         {{F_TEXT + 1, name, 4}, 2},     // out of range
                                         {{-1, name, 4}, 2},             // out of range
                                         {{F_FUNDNAME, name, -1}, 2},    // negative size
                                         {{F_FUNDNAME, name, 4}, -1}}) { // negative count
        DbFieldRead both[] = {{F_KEY, key, 4}, b.second};
        EXPECT_EQ(DB_TRAPPED(d_crreadv(b.count, both)), MSG_DB_ERROR);
        EXPECT_EQ(db_test_text, "Fatal error: Database error -5.");
        EXPECT_EQ(std::vector<uint8_t>(key, key + 4), untouched);
        EXPECT_EQ(std::vector<uint8_t>(name, name + 4), untouched);
        ASSERT_EQ(d_open("t", "x"), S_OKAY);
        ASSERT_EQ(d_crset(&fund), S_OKAY);
    }
    ASSERT_EQ(d_crset(nullptr), S_OKAY);
    DbFieldRead one = {F_KEY, key, 4};
    EXPECT_EQ(DB_TRAPPED(d_crreadv(1, &one)), MSG_DB_ERROR);
    EXPECT_EQ(db_test_text, "Fatal error: Database error -7.");
    EXPECT_EQ(std::vector<uint8_t>(key, key + 4), untouched);

    // d_crsetv: the record made current and read in one step; a failure
    // writes nothing.
    ASSERT_EQ(d_open("t", "x"), S_OKAY);
    DB_ADDR sys = 0, now = 0;
    ASSERT_EQ(d_crget(&sys), S_OKAY);
    int16_t k = 0;
    DbFieldRead keyread = {F_KEY, &k, 2};
    ASSERT_EQ(d_crsetv(&fund, 1, &keyread), S_OKAY);
    EXPECT_EQ(k, 7);
    ASSERT_EQ(d_crget(&now), S_OKAY);
    EXPECT_EQ(now, fund);
    struct SetBad {
        DB_ADDR at;
        DbFieldRead read;
        const char *text;
    };
    for (const SetBad &b :
         std::vector<SetBad>{{fund, {F_FAMNAME, name, 4}, "Fatal error: Database error -5."},
                             {fund + 50, {F_KEY, key, 4}, "Fatal error: Database error -6."},
                             {sys, {F_KEY, key, 4}, "Fatal error: Database error -5."}}) {
        ASSERT_EQ(d_crset(&sys), S_OKAY);
        EXPECT_EQ(DB_TRAPPED(d_crsetv(&b.at, 1, &b.read)), MSG_DB_ERROR);
        EXPECT_EQ(db_test_text, b.text);
        EXPECT_EQ(std::vector<uint8_t>(key, key + 4), untouched);
        EXPECT_EQ(std::vector<uint8_t>(name, name + 4), untouched);
        ASSERT_EQ(d_open("t", "x"), S_OKAY);
    }
}

// A set read whole: each member's fields at its place in the buffers, its
// address, the count, and the currency of a walk that ran to its end; the
// first member of another record's set read with it made owner.
// A family owning three funds with keys 5, 3 and 9 (values 100 times those),
// in that order; the family's address, the funds' in *funds.
DB_ADDR family_of_three(std::vector<DB_ADDR> *funds) {
    char fam[32] = "F";
    d_fillnew(T_FAM, fam);
    d_connect(S_FAMS);
    DB_ADDR family = 0;
    d_crget(&family);
    d_setor(S_FUNDS);
    for (int k : {5, 3, 9}) {
        funds->push_back(add_fund((int16_t)k, k * 100));
        d_connect(S_FUNDS);
    }
    return family;
}

TEST(DbRead, WholeSetsAndFirstMembersInOneRead) {
    TempDir dir;
    write_schema_t();
    ASSERT_EQ(d_open("t", "x"), S_OKAY);
    std::vector<DB_ADDR> funds;
    DB_ADDR family = family_of_three(&funds);
    char fam[32] = "F";
    d_fillnew(T_FAM, fam); // a family without funds
    d_connect(S_FAMS);
    DB_ADDR empty = 0;
    d_crget(&empty);

    struct Got {
        int32_t value;
        DB_ADDR addr;
        int16_t key;
    } got[4];
    memset(got, 0xAA, sizeof got);
    const DbMemberRead reads[] = {{F_VALUE, &got[0].value, 4, (int)sizeof(Got)},
                                  {DB_FIELD_ADDR, &got[0].addr, 4, (int)sizeof(Got)},
                                  {F_KEY, &got[0].key, 2, (int)sizeof(Got)}};
    ASSERT_EQ(d_crset(&family), S_OKAY);
    ASSERT_EQ(d_setor(S_FUNDS), S_OKAY);
    int32_t found = -1;
    ASSERT_EQ(d_findallv(S_FUNDS, 4, 3, reads, &found), S_OKAY);
    ASSERT_EQ(found, 3);
    const int keys[] = {5, 3, 9};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(got[i].key, keys[i]);
        EXPECT_EQ(got[i].value, keys[i] * 100);
        EXPECT_EQ(got[i].addr, funds[(size_t)i]);
    }
    EXPECT_EQ(got[3].key, (int16_t)0xAAAA); // past the members: untouched
    DB_ADDR now = 1;
    EXPECT_EQ(d_crget(&now), S_NOCR);
    EXPECT_EQ(d_findnm(S_FUNDS), S_OKAY); // the walk ended: it starts again
    ASSERT_EQ(d_crset(&empty), S_OKAY);
    ASSERT_EQ(d_setor(S_FUNDS), S_OKAY);
    EXPECT_EQ(d_findallv(S_FUNDS, 0, 3, reads, &found), S_OKAY);
    EXPECT_EQ(found, 0);

    // The first member, its owner made current: as d_crset, d_setor, d_findfm.
    int16_t key = 0;
    DbFieldRead keyread = {F_KEY, &key, 2};
    ASSERT_EQ(d_findfmv(&family, S_FUNDS, 1, &keyread), S_OKAY);
    EXPECT_EQ(key, 5);
    ASSERT_EQ(d_crget(&now), S_OKAY);
    EXPECT_EQ(now, funds[0]);
    EXPECT_EQ(d_findnm(S_FUNDS), S_OKAY);
    ASSERT_EQ(d_crget(&now), S_OKAY);
    EXPECT_EQ(now, funds[1]);
    key = -1;
    EXPECT_EQ(d_findfmv(&empty, S_FUNDS, 1, &keyread), S_EOS);
    EXPECT_EQ(key, -1);
    EXPECT_EQ(d_crget(&now), S_NOCR);
    d_flush();

    // Room for fewer members than the set holds; a record that owns no such
    // set.
    ASSERT_EQ(d_crset(&family), S_OKAY);
    ASSERT_EQ(d_setor(S_FUNDS), S_OKAY);
    EXPECT_EQ(DB_TRAPPED(d_findallv(S_FUNDS, 2, 3, reads, &found)), MSG_DB_ERROR);
    EXPECT_EQ(db_test_text, "Fatal error: Database error -901.");
    ASSERT_EQ(d_open("t", "x"), S_OKAY);
    EXPECT_EQ(DB_TRAPPED(d_findfmv(&funds[0], S_FUNDS, 1, &keyread)), MSG_DB_ERROR);
    EXPECT_EQ(db_test_text, "Fatal error: Database error -18.");
}

// The hint for a set's first member takes any address and set, and leaves
// the currency, a walk under way and the status as they were.
TEST(DbRead, PrefetchOfAFirstMemberChangesNothing) {
    TempDir dir;
    write_schema_t();
    ASSERT_EQ(d_open("t", "x"), S_OKAY);
    std::vector<DB_ADDR> funds;
    DB_ADDR family = family_of_three(&funds);
    d_flush();
    ASSERT_EQ(d_crset(&family), S_OKAY);
    ASSERT_EQ(d_setor(S_FUNDS), S_OKAY);
    ASSERT_EQ(d_findfm(S_FUNDS), S_OKAY);
    ASSERT_EQ(d_findnm(S_FUNDS), S_OKAY); // the walk is at the second fund
    const struct {
        DB_ADDR owner;
        int set;
    } cases[] = {{family, S_FUNDS}, {funds[0], S_FUNDS},    {family, S_FAMS},
                 {0, S_FUNDS},      {0xFF000001u, S_FUNDS}, {family | 0xFFFFFu, S_FUNDS},
                 {family, -1},      {family, 999}};
    for (const auto &c : cases) {
        d_prefetch_first(c.owner, c.set);
        EXPECT_EQ(db_status, S_OKAY) << c.owner << " " << c.set;
        DB_ADDR now = 0;
        ASSERT_EQ(d_crget(&now), S_OKAY);
        EXPECT_EQ(now, funds[1]) << c.owner << " " << c.set;
    }
    ASSERT_EQ(d_findnm(S_FUNDS), S_OKAY);
    DB_ADDR now = 0;
    ASSERT_EQ(d_crget(&now), S_OKAY);
    EXPECT_EQ(now, funds[2]);
    d_close();
    d_prefetch_first(family, S_FUNDS); // no database open
}

TEST(DbRead, InterleavedWalksKeepTheirMembers) {
    TempDir dir;
    write_schema_t();
    ASSERT_EQ(d_open("t", "x"), S_OKAY);
    char fam[32] = "F";
    d_fillnew(T_FAM, fam);
    d_connect(S_FAMS);
    d_setor(S_FUNDS);
    for (int k = 1; k <= 3; k++) {
        add_fund((int16_t)k);
        d_connect(S_FUNDS);
        DB_ADDR sys = 1;
        DB_ADDR here;
        d_crget(&here);
        d_crset(&sys);
        d_setor(S_BYKEY);
        d_crset(&here);
        d_connect(S_BYKEY);
        d_findfm(S_FAMS);
        d_setor(S_FUNDS);
    }
    std::vector<int> outer, inner;
    d_findfm(S_FAMS);
    d_setor(S_FUNDS);
    for (int st = d_findfm(S_FUNDS); st == 0; st = d_findnm(S_FUNDS)) {
        int16_t k;
        d_crread(F_KEY, &k);
        outer.push_back(k);
        inner.push_back((int)walk_keys(S_BYKEY).size());
    }
    EXPECT_EQ(outer, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(inner, (std::vector<int>{3, 3, 3}));
    d_close();
}

TEST(DbRead, FreedSlotIsInvalid) {
    TempDir dir;
    write_schema_t();
    ASSERT_EQ(d_open("t", "x"), S_OKAY);
    DB_ADDR a = add_fund(1);
    ASSERT_EQ(d_delete(), S_OKAY);
    EXPECT_EQ(DB_TRAPPED(d_crset(&a)), MSG_DB_ERROR);
    EXPECT_EQ(db_test_text, "Fatal error: Database error -6.");
    ASSERT_EQ(d_open("t", "x"), S_OKAY);
    a = db_addr(0, 0);
    EXPECT_EQ(DB_TRAPPED(d_crset(&a)), MSG_DB_ERROR);
}

TEST(DbRead, EmptySetEndsQuietly) {
    TempDir dir;
    write_schema_t();
    ASSERT_EQ(d_open("t", "x"), S_OKAY);
    EXPECT_EQ(d_findfm(S_FAMS), S_EOS);
    DB_ADDR a = 5;
    EXPECT_EQ(d_crget(&a), S_NOCR);
    int32_t n = -1;
    DB_ADDR sys = 1;
    d_crset(&sys);
    EXPECT_EQ(d_members(S_FAMS, &n), S_OKAY);
    EXPECT_EQ(n, 0);
    d_close();
}

// Records read in place from the file: every field as written, also after
// writes went out to the file; a file cut short by another program while the
// database is open is a read error for the pages it lost, never a fault.
TEST(DbRead, PagesReadInPlaceFollowWritesAndACutFile) {
    TempDir dir;
    write_schema_t(".", 1024, 1); // one slot per page
    ASSERT_EQ(d_open("t", "x"), S_OKAY);
    char fam[32] = "F";
    d_fillnew(T_FAM, fam);
    d_connect(S_FAMS);
    d_setor(S_FUNDS);
    std::vector<DB_ADDR> a;
    for (int i = 0; i < 200; i++) {
        a.push_back(add_fund((int16_t)i, i * 7));
        d_connect(S_FUNDS);
    }
    d_close();
    d_setpages(5);
    ASSERT_EQ(d_open("t", "x"), S_OKAY);
    auto value_of = [](DB_ADDR addr) {
        int32_t v = -1;
        EXPECT_EQ(d_crset(&addr), S_OKAY);
        EXPECT_EQ(d_crread(F_VALUE, &v), S_OKAY);
        return v;
    };
    for (int i = 0; i < 200; i += 3) {
        ASSERT_EQ(value_of(a[(size_t)i]), i * 7);
        int32_t v = i * 7 + 1;
        ASSERT_EQ(d_crwrite(F_VALUE, &v), S_OKAY); // evicted, so written out, soon
    }
    d_flush();
    std::vector<int32_t> walked;
    d_findfm(S_FAMS);
    d_setor(S_FUNDS);
    for (int st = d_findfm(S_FUNDS); st == S_OKAY; st = d_findnm(S_FUNDS)) {
        int32_t v = -1;
        d_crread(F_VALUE, &v);
        walked.push_back(v);
    }
    ASSERT_EQ(walked.size(), 200u);
    for (int i = 0; i < 200; i++)
        ASSERT_EQ(walked[(size_t)i], i * 7 + (i % 3 == 0)) << i;

    // Another program cuts the file to its first 100 pages.
    std::filesystem::copy_file("t.d01", "whole.d01");
    ASSERT_EQ(truncate("t.d01", 100 * 1024), 0);
    EXPECT_EQ(value_of(a[9]), 64); // slot 12, page 12: still there
    DB_ADDR lost = a[150];
    EXPECT_EQ(DB_TRAPPED(d_crset(&lost)), MSG_READ_FILE);
    EXPECT_EQ(db_test_text, "Fatal error: Error reading file 't.d01.'");

    // Each read operation that meets the cut, after the mapping was made
    // with the file whole: a read error, never a fault or a value read from
    // the lost pages.
    struct Cut {
        const char *what;
        void (*before)(DB_ADDR lost); // while the file is whole
        int (*read)(void);
    };
    const Cut cuts[] = {
        {"several fields", [](DB_ADDR lost) { d_crset(&lost); },
         [] {
             DbFieldRead r[] = {{F_KEY, nullptr, 0}, {F_VALUE, nullptr, 0}};
             return DB_TRAPPED(d_crreadv(2, r));
         }},
        {"a walk step",
         [](DB_ADDR) {
             d_findfm(S_FAMS);
             d_setor(S_FUNDS);
             for (int i = 0; i < 150; i++)
                 (i == 0 ? d_findfm : d_findnm)(S_FUNDS); // the member: the 150th fund
         },
         [] { return DB_TRAPPED(d_findnm(S_FUNDS)); }},
    };
    for (const Cut &c : cuts) {
        std::filesystem::copy_file("whole.d01", "t.d01",
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(d_open("t", "x"), S_OKAY);
        EXPECT_EQ(value_of(a[199]), 199 * 7); // the file open, so later pages are read in place
        c.before(a[150]);
        ASSERT_EQ(truncate("t.d01", 100 * 1024), 0) << c.what;
        EXPECT_EQ(c.read(), MSG_READ_FILE) << c.what;
        EXPECT_EQ(db_test_text, "Fatal error: Error reading file 't.d01.'") << c.what;
    }
    d_setpages(-1);
}

} // namespace
