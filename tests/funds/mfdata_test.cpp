// The fund data module over real database files written into a temporary folder.
#include "funds/mfdata.h"

#include "db/dbformat.h"

#include "ports/headless/headless.h"
#include "sample_db.h"
#include "support/messages.h"
#include "support/strlist.h"
#include "tests/common/testdir.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class MfData : public ::testing::Test {
  protected:
    TempDir dir;
    void TearDown() override { mf_close(); }
};

TEST_F(MfData, OpensASampleAndBuildsBothTables) {
    MfbData data = open_sample(300, 20);
    EXPECT_EQ(mf_fund_count(), 300);
    EXPECT_EQ(mf_family_count(), 20);
    EXPECT_EQ(mf_data_year(), 2025);
    for (int f = 1; f < mf_family_count(); f++)
        EXPECT_LT(strcmp(mf_family_name(f - 1), mf_family_name(f)), 0);
    EXPECT_GE(mf_family_find("Other"), 0);
    // Funds are grouped by family number, in table order.
    for (int i = 1; i < mf_fund_count(); i++)
        EXPECT_LE(mf_fund_family(i - 1), mf_fund_family(i));
    // Every measure count matches the data.
    for (int k = 0; k < MF_MEASURES; k++) {
        int n = 0;
        for (const MfbFund &f : data.funds)
            n += !mf_is_na(f.measure[k]);
        EXPECT_EQ(mf_measure_count(k), n) << k;
    }
    EXPECT_EQ(mf_family_name(-1), nullptr);
    EXPECT_EQ(mf_family_name(20), nullptr);
}

TEST_F(MfData, CaseOrderedFamilyNamesAndLookup) {
    MfbData data;
    for (const char *n : {"alpha", "Beta", "Alpha", "beta", "Other"})
        data.families.push_back(family(n));
    for (int i = 0; i < 5; i++)
        data.funds.push_back(fund(i, "F", 0, {1}));
    open_data(data);
    const char *want[] = {"Alpha", "Beta", "Other", "alpha", "beta"};
    for (int i = 0; i < 5; i++) {
        EXPECT_STREQ(mf_family_name(i), want[i]);
        EXPECT_EQ(mf_family_find(want[i]), i);
    }
    EXPECT_EQ(mf_family_find("ALPHA"), -1);
    EXPECT_EQ(mf_family_find(""), -1);
}

TEST_F(MfData, PercentilesFromRanks) {
    MfbData data;
    data.families.push_back(family("Solo"));
    // 150 funds with a 1-year return, 10 without.
    for (int i = 0; i < 160; i++)
        data.funds.push_back(fund(0, "F", 0, {i < 150 ? (float)i : MF_NA}));
    open_data(data);
    EXPECT_EQ(mf_measure_count(MF_RET1), 150);
    int best = -1, worst = -1, missing = -1;
    for (int i = 0; i < mf_fund_count(); i++) {
        int r = mf_fund_rank(i, MF_RET1);
        if (r == 0) best = i;
        if (r == 149) worst = i;
        if (r >= 150) missing = i;
    }
    ASSERT_GE(best, 0);
    ASSERT_GE(worst, 0);
    ASSERT_GE(missing, 0);
    EXPECT_EQ(mf_percentile(best, MF_RET1), 1);
    EXPECT_EQ(mf_percentile(worst, MF_RET1), 100);
    EXPECT_EQ(mf_percentile(missing, MF_RET1), 0);
    // Higher returns rank first.
    EXPECT_EQ(mf_fund_summary(best).measure[MF_RET1], 149.0f);
}

TEST_F(MfData, RanksFollowEachMeasuresDirection) {
    MfbData data;
    data.families.push_back(family("Solo"));
    data.funds.push_back(fund(0, "Cheap", 0, {1, 1, 1, 1, 1, 0.0f, 0.5f, 500}));
    data.funds.push_back(fund(0, "Dear", 0, {2, 2, 2, 2, 2, 5.75f, 1.5f, 2500}));
    data.funds.push_back(fund(0, "Unknown", 0, {}));
    open_data(data);
    for (int k = 0; k < 5; k++)
        EXPECT_LT(mf_fund_rank(1, k), mf_fund_rank(0, k)) << k; // higher first
    for (int k = 5; k < 8; k++)
        EXPECT_LT(mf_fund_rank(0, k), mf_fund_rank(1, k)) << k; // lower first
    for (int k = 0; k < 8; k++)
        EXPECT_EQ(mf_fund_rank(2, k), 2) << k; // no value: after both
}

// Ranks are read when first asked for, in the middle of other reads: each
// read still gives its own fund's values.
TEST_F(MfData, RanksReadLaterAmongOtherReads) {
    MfbData data = open_sample(120, 6);
    std::vector<int> order = mfb_table_order(data); // table number -> data index
    char name[MF_FUND_NAME_SIZE + 1];
    for (int step = 0; step < mf_fund_count(); step++) {
        int a = (step * 37) % mf_fund_count(), b = (step * 53 + 11) % mf_fund_count();
        int k = step % MF_MEASURES;
        const MfbFund &fa = data.funds[(size_t)order[(size_t)a]];
        const MfbFund &fb = data.funds[(size_t)order[(size_t)b]];
        ASSERT_STREQ(mf_fund_name(a, name), fa.name) << step;
        // The hints for b's record, table entry and ranks (any number is
        // taken) change nothing.
        for (int hint : {b, -1, (int)mf_fund_count()}) {
            mf_fund_prefetch(hint);
            mf_fund_prefetch_entry(hint);
            mf_fund_prefetch_rank_owner(hint);
            mf_fund_prefetch_ranks(hint);
        }
        // A first rank read of b (directly or for a percentile), then a's record again.
        if (step % 2)
            ASSERT_EQ(mf_fund_rank(b, k), fb.rank[k]) << step;
        else
            ASSERT_EQ(mf_percentile(b, k) > 0, !mf_is_na(fb.measure[k])) << step;
        ASSERT_EQ(mf_fund_summary(a).objective, fa.objective) << step;
        FundSummary back = mf_fund_read(a, name);
        ASSERT_EQ(memcmp(back.measure, fa.measure, sizeof fa.measure), 0) << step;
        ASSERT_STREQ(name, fa.name) << step;
        ASSERT_EQ(mf_fund_rank(b, k), fb.rank[k]) << step;
    }
}

TEST_F(MfData, RecordsAreReadBackWhole) {
    MfbData data;
    MfFamilyRecord r = family("Société Générique", "YNYNYNYNYNYNY", MF_NA);
    data.families.push_back(r);
    MfbFund f = fund(0, "Zürich Growth", 9, {1.5f, 2, 3, 4, 5, 0, 1.1f, 1000, 45, -5});
    strcpy(f.detail.phone, "555-0100");
    f.detail.size = 123.4f;
    f.detail.cash = 5;
    f.detail.bonds = 10;
    f.detail.stocks = 85;
    f.detail.dividends = MF_DIV_QUARTERLY;
    strcpy(f.detail.qualifier, "Class A");
    data.funds.push_back(f);
    open_data(data);
    MfFamilyRecord back = mf_family_record(0);
    EXPECT_STREQ(back.name, "Société Générique");
    EXPECT_TRUE(mf_is_na(mf_family_assets(&back)));
    EXPECT_EQ(memcmp(back.flags, "YNYNYNYNYNYNY", MF_FAMILY_FLAGS), 0);
    char name[MF_FUND_NAME_SIZE + 1];
    EXPECT_STREQ(mf_fund_name(0, name), "Zürich Growth");
    FundSummary s = mf_fund_summary(0);
    EXPECT_EQ(s.fund, 0);
    EXPECT_EQ(s.objective, 9);
    EXPECT_EQ(s.group, MF_GROUP_INTERNATIONAL);
    EXPECT_EQ(s.measure[MF_BEAR], -5.0f);
    MfFundDetail d = mf_fund_detail(0);
    EXPECT_STREQ(d.phone, "555-0100");
    EXPECT_EQ(d.size, 123.4f);
    EXPECT_EQ(d.stocks, 85.0f);
    EXPECT_TRUE(mf_is_na(d.maturity));
    EXPECT_EQ(d.dividends, MF_DIV_QUARTERLY);
    EXPECT_STREQ(d.qualifier, "Class A");
}

TEST_F(MfData, NotesAreWrittenAndReadBack) {
    open_sample(40, 4);
    StrList *lines = sl_create();
    sl_append(lines, "first line", 0);
    sl_append(lines, "second line", 0);
    std::string long_line(100, 'x');
    sl_append(lines, long_line.c_str(), 0);
    mf_note_write(3, lines);
    sl_free(lines);
    StrList *other = sl_create();
    sl_append(other, "another fund's note", 0);
    mf_note_write(4, other);
    sl_free(other);

    // Read back after closing and opening again: the lines are on disk.
    mf_close();
    ASSERT_TRUE(mf_open());
    StrList *back = mf_note_read(3);
    ASSERT_EQ(sl_count(back), 3);
    EXPECT_STREQ(sl_text(sl_at(back, 0)), "first line");
    EXPECT_STREQ(sl_text(sl_at(back, 1)), "second line");
    EXPECT_EQ(std::string(sl_text(sl_at(back, 2))), std::string(82, 'x'));
    sl_free(back);

    StrList *empty = sl_create();
    mf_note_write(3, empty);
    sl_free(empty);
    back = mf_note_read(3);
    EXPECT_EQ(sl_count(back), 0);
    sl_free(back);
    back = mf_note_read(4);
    ASSERT_EQ(sl_count(back), 1);
    EXPECT_STREQ(sl_text(sl_first(back)), "another fund's note");
    sl_free(back);
    back = mf_note_read(0);
    EXPECT_EQ(sl_count(back), 0);
    sl_free(back);
}

TEST_F(MfData, AWrittenNoteIsOnDiskBeforeTheDatabaseCloses) {
    open_sample(20, 2);
    StrList *lines = sl_create();
    sl_append(lines, "kept even if the program stops now", 0);
    mf_note_write(5, lines);
    sl_free(lines);
    // Copy the files while the database is still open, as a power cut would
    // leave them, and open the copy.
    ASSERT_EQ(mkdir("copy", 0755), 0);
    for (const char *f : {"PVN.dbd", "PVN.d00", "PVN.d01", "PVN.d02", "PVN.d03", "PVN.d04"})
        ASSERT_TRUE(write_file(std::string("copy/") + f, read_file(f)));
    mf_close();
    ASSERT_EQ(chdir("copy"), 0);
    ASSERT_TRUE(mf_open());
    StrList *back = mf_note_read(5);
    ASSERT_EQ(sl_count(back), 1);
    EXPECT_STREQ(sl_text(sl_first(back)), "kept even if the program stops now");
    sl_free(back);
    mf_close();
    ASSERT_EQ(chdir(".."), 0);
}

TEST_F(MfData, NoteLinesAreCutOnACharacterBoundary) {
    open_sample(10, 2);
    std::string line = std::string(81, 'a') + "é"; // the 2-byte letter would cross byte 82
    StrList *lines = sl_create();
    sl_append(lines, line.c_str(), 0);
    mf_note_write(0, lines);
    sl_free(lines);
    StrList *back = mf_note_read(0);
    EXPECT_EQ(std::string(sl_text(sl_first(back))), std::string(81, 'a'));
    sl_free(back);
}

TEST_F(MfData, Walks) {
    MfbData data;
    data.families.push_back(family("B"));
    data.families.push_back(family("A"));
    data.funds.push_back(fund(0, "B1", 0));
    data.funds.push_back(fund(1, "A1", 0));
    data.funds.push_back(fund(0, "B2", 0));
    open_data(data);
    // Family A (number 0) has its fund first; B's funds keep their order.
    char name[MF_FUND_NAME_SIZE + 1];
    std::string seen;
    for (int fam = mf_family_first(); fam >= 0; fam = mf_family_next())
        for (int f = mf_fund_first(fam); f >= 0; f = mf_fund_next(fam))
            seen += std::string(mf_fund_name(f, name)) + " ";
    EXPECT_EQ(seen, "A1 B1 B2 ");
    int all = 0;
    for (int f = mf_fund_first(-1); f >= 0; f = mf_fund_next(-1))
        all++;
    EXPECT_EQ(all, 3);
    EXPECT_EQ(mf_fund_next(-1), -1);
}

TEST_F(MfData, MissingOrForeignDatabase) {
    hl_clear_boxes();
    EXPECT_FALSE(mf_open());
    ASSERT_FALSE(hl_boxes().empty());
    EXPECT_NE(hl_boxes().back().find("Database unavailable."), std::string::npos);
}

// Changes bytes of a database file in place.
void patch(const std::string &file, size_t at, const void *bytes, size_t n) {
    std::string data = read_file(file);
    ASSERT_LE(at + n, data.size());
    memcpy(&data[at], bytes, n);
    ASSERT_TRUE(write_file(file, data));
}

int16_t page_size() {
    int16_t page = 0;
    memcpy(&page, read_file("PVN.dbd").data(), 2);
    return page;
}

TEST_F(MfData, AnotherVersionTagIsRefused) {
    open_sample(10, 2);
    mf_close();
    std::string d00 = read_file("PVN.d00");
    size_t tag = d00.find("PVN2");
    ASSERT_NE(tag, std::string::npos);
    patch("PVN.d00", tag, "PVN1", 4);
    hl_clear_boxes();
    EXPECT_FALSE(mf_open());
    ASSERT_FALSE(hl_boxes().empty());
    EXPECT_NE(hl_boxes().back().find("The database found is invalid for this version of PVN!"),
              std::string::npos);
    EXPECT_FALSE(mf_is_open());
}

TEST_F(MfData, FundCountDifferingFromTheFamiliesIsADatabaseError) {
    open_sample(30, 3);
    mf_close();
    // The system record is slot 1 of PVN.d00; it owns sets 0, 1 and 2, whose
    // 12-byte set pointers follow its 6-byte header. Set 2's count first.
    size_t count_at = (size_t)page_size() + 4 + 6 + 2 * 12;
    for (int32_t count : {29, 31, 0}) {
        patch("PVN.d00", count_at, &count, 4);
        EXPECT_EXIT(mf_open(), ::testing::ExitedWithCode(MSG_DB_ERROR), "Database error -901")
            << count;
    }
}

// The rank set's pointer in fund 0's record (slot 1 of PVN.d01: header, then
// the set pointers of sets 3 and 4).
void patch_rank_pointer(int32_t count, uint32_t first) {
    int16_t page = page_size();
    DbSetPtr p = {count, first, first};
    patch("PVN.d01", (size_t)page + 4 + 6 + 12, &p, sizeof p);
}

TEST_F(MfData, AMissingOrDamagedRankRecordWhenFirstRead) {
    MfbData data;
    data.families.push_back(family("F"));
    data.funds.push_back(fund(0, "A", 0, {1, 2}));
    data.funds.push_back(fund(0, "B", 0, {3, 4}));
    open_data(data);
    mf_close();
    // Without a rank record the fund is listed after every other one.
    patch_rank_pointer(0, 0);
    ASSERT_TRUE(mf_open());
    for (int k = 0; k < MF_MEASURES; k++)
        EXPECT_EQ(mf_fund_rank(0, k), 0x7FFF) << k;
    EXPECT_EQ(mf_percentile(0, MF_RET1), 0);
    EXPECT_EQ(mf_fund_rank(1, MF_RET1), 0);
    mf_close();
    // A rank pointer to no record opens, and stops at the first read of it.
    patch_rank_pointer(1, 3u << 24 | 0x7FFF);
    ASSERT_TRUE(mf_open());
    EXPECT_EQ(mf_fund_rank(1, MF_RET1), 0);
    EXPECT_EXIT(mf_fund_rank(0, MF_RET1), ::testing::ExitedWithCode(MSG_DB_ERROR),
                "Database error");
}

TEST_F(MfData, StoredTextsWithoutANulAreBounded) {
    MfbData data;
    data.families.push_back(family("F"));
    data.funds.push_back(fund(0, "N", 0));
    open_data(data);
    mf_close();
    int16_t page = page_size();
    int16_t fund_slot = 0, fam_slot = 0;
    std::string dict = read_file("PVN.dbd");
    memcpy(&fam_slot, dict.data() + 14 + 102, 2);
    memcpy(&fund_slot, dict.data() + 14 + 104 + 102, 2);
    // Fund slot 1: header, set pointers of sets 3, 4 and 6, member pointers of
    // sets 2 and 5, then the name (64 bytes). Family slot 3 of PVN.d00 (after
    // the system and version records): header, set 5, set 1, then the name.
    std::string name(64, 'A');
    patch("PVN.d01", (size_t)page + 4 + 6 + 36 + 24, name.data(), name.size());
    std::string fam(MF_FAMILY_NAME_SIZE, 'B');
    patch("PVN.d00", (size_t)page + 4 + 2 * (size_t)fam_slot + 6 + 24, fam.data(), fam.size());
    ASSERT_TRUE(mf_open());
    char got[MF_FUND_NAME_SIZE + 1];
    EXPECT_EQ(std::string(mf_fund_name(0, got)), name);
    EXPECT_EQ(std::string(mf_family_name(0)), std::string(MF_FAMILY_NAME_SIZE - 1, 'B'));
    MfFamilyRecord r = mf_family_record(0);
    EXPECT_EQ(strlen(r.name), (size_t)MF_FAMILY_NAME_SIZE - 1);
    EXPECT_EQ(mf_family_find(mf_family_name(0)), 0);
}

TEST_F(MfData, OutOfRangeNumbersStop) {
    open_sample(10, 2);
    EXPECT_EXIT(mf_fund_summary(10), ::testing::ExitedWithCode(PVN_ASSERT_STATUS), "MFDATA");
    EXPECT_EXIT(mf_fund_family(-1), ::testing::ExitedWithCode(PVN_ASSERT_STATUS), "MFDATA");
    EXPECT_EXIT(mf_family_record(2), ::testing::ExitedWithCode(PVN_ASSERT_STATUS), "MFDATA");
}

} // namespace
