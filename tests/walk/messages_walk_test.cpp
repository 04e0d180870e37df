// The program's messages reached the way a user meets them, and a check of
// tests/walk/messages.txt: each message the program can show is reached by
// the test file named beside it.
#include "support/resources.h"
#include "tests/walk/walk.h"

#include <fstream>
#include <sstream>

namespace {

using walk::has_box;
using walk::press;

struct MessageWalk : walk::Program {
    std::string boxes(void) { return ::testing::PrintToString(hl_boxes()); }
    TkWindow *fund_report(void) {
        EXPECT_EQ(hl_menu(CMD_FUND_SELECTION), 1);
        hl_key('r' - 96, 0, 1);
        return hl_find_window("Fund Report");
    }
    TkWindow *savings(const std::vector<const char *> &values) {
        EXPECT_EQ(hl_menu(CMD_SAVINGS), 1);
        TkWindow *w = hl_find_window("Untitled Savings Projection");
        for (const char *v : values) {
            hl_type(v);
            hl_key(TK_KEY_DOWN);
        }
        return w;
    }
};

TEST_F(MessageWalk, CopyWhenTheClipboardRefusesTheReport) {
    start();
    ASSERT_NE(fund_report(), nullptr);
    hl_clipboard_fail(1);
    EXPECT_EQ(hl_menu(CMD_COPY), 1);
    hl_clipboard_fail(0);
    EXPECT_TRUE(has_box("error: Not enough memory to copy report.")) << boxes();
    EXPECT_FALSE(hl_ended());
}

TEST_F(MessageWalk, PrintingThatFailsIsReported) {
    start();
    ASSERT_NE(fund_report(), nullptr);
    hl_print_fail(TK_PRINT_ERROR);
    EXPECT_EQ(hl_menu(CMD_PRINT), 1);
    hl_print_fail(TK_PRINT_OK);
    EXPECT_TRUE(has_box("error: Printing error.")) << boxes();
    EXPECT_FALSE(hl_ended());
}

TEST_F(MessageWalk, AChangedProjectionAsksBeforeItCloses) {
    start();
    TkWindow *w = savings({"10000", "100", "7", "5"});
    ASSERT_TRUE(press(w, "Recalc"));
    hl_answer_ask(3); // Cancel: the window stays
    ASSERT_TRUE(press(w, "Cancel"));
    ASSERT_EQ(hl_asks().size(), 1u);
    EXPECT_EQ(
        hl_asks()[0].rfind("'Untitled Savings Projection' has been changed!  Save changes?", 0), 0u)
        << hl_asks()[0];
    EXPECT_EQ(hl_find_window("Untitled Savings Projection"), w);
    // Quit stops at it in the same way and the program keeps running.
    hl_answer_ask(3);
    EXPECT_EQ(hl_menu(CMD_QUIT), 1);
    EXPECT_FALSE(hl_ended());
    EXPECT_EQ(hl_asks().size(), 2u);
}

TEST_F(MessageWalk, UnreasonableNumbersCannotBeCalculated) {
    start();
    // A balance that falls from 1,000 to 500 with nothing taken out.
    TkWindow *w = savings({"1000", "0", "10", "", "500"});
    ASSERT_TRUE(press(w, "Recalc"));
    ASSERT_FALSE(hl_boxes().empty());
    EXPECT_EQ(hl_boxes()[0].rfind("error: Cannot perform calculation:  ", 0), 0u) << boxes();
}

TEST_F(MessageWalk, OpeningFilesThatAreMissingOrNotProjections) {
    start();
    hl_answer_file(dir.file("none.pvn"));
    EXPECT_EQ(hl_menu(CMD_OPEN), 1);
    EXPECT_TRUE(has_box("error: Cannot open file '" + dir.file("none.pvn") + ".'")) << boxes();
    write_file(dir.file("junk.pvn"), std::string(112, 'x'));
    hl_answer_file(dir.file("junk.pvn"));
    EXPECT_EQ(hl_menu(CMD_OPEN), 1);
    EXPECT_TRUE(has_box("error: Invalid file format.")) << boxes();
    EXPECT_TRUE(hl_window_titles().empty());
}

TEST_F(MessageWalk, SavingWhereNoFileCanBeMade) {
    start();
    TkWindow *w = savings({"10000", "100", "7", "5"});
    ASSERT_TRUE(press(w, "Recalc"));
    hl_answer_file(dir.file("missing/x.pvn"));
    EXPECT_EQ(hl_menu(CMD_SAVE), 1);
    EXPECT_TRUE(has_box("error: Cannot create file '" + dir.file("missing/x.pvn") + ".'"))
        << boxes();
    EXPECT_EQ(hl_find_window("Untitled Savings Projection"), w);
}

// A data file missing beside its dictionary: the database cannot be opened,
// which start-up reports before it ends the program.
TEST_F(MessageWalk, AMissingDataFileMakesTheDatabaseUnavailable) {
    if (!sample_data) GTEST_SKIP() << "needs the built data folder";
    std::filesystem::remove(dir.file("PVN.d01"));
    EXPECT_EQ(hl_start(), 0);
    EXPECT_TRUE(hl_ended());
    EXPECT_EQ(hl_boxes(), std::vector<std::string>{"error: Database unavailable."});
}

// tests/walk/messages.txt: "TEXT<tab>TEST FILE" for each message the program
// can show, "TEXT<tab>- why" for one it cannot reach from a test.
TEST(MessageList, EachListedMessageIsReachedByItsTest) {
    std::ifstream in(source_dir() + "/tests/walk/messages.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    int listed = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        std::string text = line.substr(0, tab), where = line.substr(tab + 1);
        listed++;
        if (where[0] == '-') continue;
        // The fixed part of a message with fields is what a test can name.
        std::string fixed = text.substr(0, text.find('%'));
        if (fixed.size() < 6) fixed = text.substr(text.find('%') + 2);
        std::string test = read_file(source_dir() + "/" + where);
        EXPECT_FALSE(test.empty()) << where;
        EXPECT_NE(test.find(fixed), std::string::npos) << "'" << fixed << "' not in " << where;
    }
    EXPECT_GT(listed, 0);
}

} // namespace
