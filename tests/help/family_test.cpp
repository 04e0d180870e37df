// Family description topics made from a fund database written in a temporary folder.
#include "lists/helpcompile_family.h"
#include "lists/helpfile.h"
#include "tests/common/testdir.h"
#include "tests/funds/sample_db.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the text and topics generated for fund families by loading small databases through the
// mf_ layer and reading the results back. Each test builds or samples a database, opens it, and
// then asks for facts by family index or for the whole topic list. Two tests pass the topics on to
// help_compile, and one of those reopens the compiled file through the viewer's reader. The open
// database is shared state outside the fixture, so TearDown closes it before the next test opens
// its own.
class HelpFamilies : public testing::Test {
  protected:
    void TearDown() override { mf_close(); }
    TempDir dir;
};

bool contains(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

} // namespace

TEST_F(HelpFamilies, FactsComeFromTheFamilysOwnData) {
    MfbData data;
    MfFamilyRecord acme = family("Acme Funds", "YNNNYNNNYNNNN", 12.34f);
    snprintf(acme.phone, sizeof acme.phone, "%s", "555-0134");
    data.families = {acme, family("Bare", "NNNNNNNNNNNNN", MF_NA)};
    // The averages depend on leaving out MF_NA. The third figures are 10, 6 and missing, so the
    // 5-year record is (10 + 6) / 2 = 8.0. All three funds have an expense ratio, giving (0.8 +
    // 1.1 + 0.5) / 3 = 0.80.
    data.funds = {
        fund(0, "Acme Growth", 0, {12, 9, 10, 11, 1, 0, 0.8f, 1000}),
        fund(0, "Acme Income", 3, {5, 5, 6, MF_NA, 4, 4.5f, 1.1f, 2500}),
        fund(0, "Acme Muni", 22, {3, 3, MF_NA, MF_NA, 3, 0, 0.5f, 1000}),
    };
    open_data(data);
    int f = mf_family_find("Acme Funds");
    ASSERT_GE(f, 0);
    std::string facts = help_family_facts(f);
    for (const char *part : {
             "Acme Funds has 3 funds in this database, and its funds manage $12.3 billion",
             "Its funds: 1 growth, 1 income and 1 municipal bond funds.",
             "2 funds are sold without a load; 1 fund charges a load of 4.50%.",
             "Expense ratios run from 0.50% to 1.10% a year, 0.80% on average.",
             "Minimum first investments range from $1,000 to $2,500.",
             "5-year record is 8.0% a year.",
             "Services: withdrawals to a bank account.",
             "Account types: IRA and 401k.",
             "Telephone: (800) 555-0134.",
             "Figures for 2025.",
         })
        EXPECT_TRUE(contains(facts, part)) << part << "\n" << facts;

    // A family with no funds, no assets figure and no services must get this one sentence and
    // nothing else, so the whole text is compared.
    std::string bare = help_family_facts(mf_family_find("Bare"));
    EXPECT_EQ(bare, "Bare has 0 funds in this database.\n");
}

TEST_F(HelpFamilies, TopicsForEveryFamilyGivenDescriptionsFirst) {
    MfbData data;
    // The middle name holds an '@', which help_compile refuses inside a title. That family is left
    // out with a warning instead of making the whole compile fail.
    data.families = {family("Acme Funds"), family("Odd@Name"), family("Zenith")};
    data.funds = {fund(0, "A", 0, {1}), fund(1, "B", 0, {1}), fund(2, "C", 0, {1})};
    open_data(data);
    std::vector<std::string> warnings;
    std::string long_word(70, 'w');
    std::vector<HelpExtraTopic> topics =
        help_family_topics({{"Zenith", "@Zenith is a small family. " + long_word}}, &warnings);
    ASSERT_EQ(topics.size(), 2u);
    EXPECT_EQ(topics[0].title, "Acme Funds (Family Descriptions)");
    EXPECT_EQ(topics[1].title, "Zenith (Family Descriptions)");
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(contains(warnings[0], "Odd@Name"));

    // They compile, fit the window, and the viewer finds them by title.
    std::string out, error;
    ASSERT_EQ(help_compile("", 0, topics.data(), (int)topics.size(), &out, &error), 1) << error;
    write_file(dir.file("PVN.hlp"), out);
    HelpFile help{};
    ASSERT_TRUE(help_file_open(&help, "PVN.hlp", "PVN.hlp"));
    EXPECT_EQ(help_file_find(&help, "Zenith (Family Descriptions)"), 1);
    std::vector<std::string> lines;
    char title[HELP_TITLE_SIZE];
    auto keep = [](void *c, const char *line) {
        static_cast<std::vector<std::string> *>(c)->push_back(line);
        return 1;
    };
    EXPECT_EQ(help_file_read_topic(&help, 1, title, keep, &lines), HELP_OK);
    ASSERT_GE(lines.size(), 2u);
    // The given description starts with '@', and a body line starting that way would open a new
    // topic. The blank in front keeps it body text.
    EXPECT_EQ(lines[0], " @Zenith is a small family."); // not taken for a heading
    for (const std::string &line : lines)
        EXPECT_LE(line.size(), (size_t)HELP_TEXT_WIDTH) << line;
    help_file_close(&help);
}

TEST_F(HelpFamilies, EverySampleFamilyGetsATopic) {
    open_sample(400, 30);
    std::vector<std::string> warnings;
    std::vector<HelpExtraTopic> topics = help_family_topics({}, &warnings);
    EXPECT_EQ((int)topics.size(), mf_family_count());
    EXPECT_TRUE(warnings.empty());
    // Compiling together with the real help source also proves that no generated title repeats one
    // already there.
    std::string source = read_file(source_dir() + "/resources/help/pvn_help.txt");
    std::string out, error;
    EXPECT_EQ(
        help_compile(source.data(), source.size(), topics.data(), (int)topics.size(), &out, &error),
        1)
        << error;
}
