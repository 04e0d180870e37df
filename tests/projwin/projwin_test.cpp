// The projection windows through the headless port: typing into the fields,
// Recalc and Graph enabling, the solved-label marker, fund projections over a
// small database, saving and opening projection files, the save prompt, and
// the printed and copied year-by-year table.
#include "app/shell.h"
#include "forms/form_ids.h"
#include "forms/formint.h"
#include "funds/mfdata.h"
#include "graphs/graphrun.h"
#include "ports/headless/headless.h"
#include "projections/projrecfile.h"
#include "projections/projwin.h"
#include "support/findfile.h"
#include "support/profile.h"
#include "tests/common/testdir.h"
#include "tests/funds/sample_db.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

// Screen rows of the projection windows and the columns to click.
enum {
    // Rows and columns count character cells from 0: row() uses the same numbers as an index into
    // the hl_screen lines that hl_click uses to aim. Moving a control in the windows means
    // changing these numbers.
    ROW_START = 3,
    ROW_PERIODIC = 4,
    ROW_RATE = 5,
    ROW_PERIODS = 6,
    ROW_END = 7,
    ROW_PERIOD_CHOICE = 9,
    // In a fund window the same row 12 shows the load and row 13 the expenses, which is why the
    // fund tests read those rows by number.
    ROW_INFLATION = 12,
    ROW_BUTTONS = 17,
    COL_FIELD = 57,
    COL_MONTHLY = 45,
    COL_RECALC = 10,
    COL_GRAPH = 24,
    COL_TABLE = 38,
    COL_CANCEL = 50,
};

// Fixture for the window tests below. The helpers are static and public, so that the free function
// solved_savings can also call them as ProjWin::enter.
struct ProjWin : ::testing::Test {
    TempDir dir;
    // The port, the shell and the forms are reset before hl_start, and the fund database is
    // written before it too, so that the program starts with the two sample funds already on disk.
    void SetUp() override {
        startup_dir_set(dir.path().c_str());
        ASSERT_TRUE(hl_reset());
        shell_reset();
        shell_set_parts(nullptr);
        form_reset_for_tests();
        write_funds();
        ASSERT_EQ(hl_start(), 1);
        // Start-up opens the About box; these tests look at projection windows only.
        if (TkWindow *about = hl_find_window("About PVN")) hl_close_box(about);
        // Tests compare hl_boxes() with exact lists or expect it to be empty, so whatever start-up
        // reported must not be counted.
        hl_clear_boxes();
    }
    // Closes whatever windows a test left open, changed or not. The loop walks a list that belongs
    // to the caller, which is freed after the loop. Pending events are handled before the current
    // form is cleared and the fund database is closed.
    void TearDown() override {
        StrList *l = tk_window_list();
        for (StrEntry *e = sl_first(l); e; e = sl_next(l, e))
            tk_window_close((TkWindow *)sl_data(e));
        sl_free(l);
        hl_pending();
        form_set_current_for_tests(nullptr);
        mf_close();
    }

    // Two funds: 0 has returns 12, 9, 7.2 and 6 percent over 1, 3, 5 and 10
    // years, a 4 % load and 1.2 % expenses; 1 has no load or expense figures.
    static void write_funds(void) {
        // The first four numbers are the returns over 1, 3, 5 and 10 years; the sixth is the load
        // and the seventh the expenses. Beta's list stops after the returns, which leaves it
        // without those two figures. The funds are numbered in the order they are added, so 2 is
        // the first number without a fund.
        MfbData data;
        data.families.push_back(family("First Family"));
        data.funds.push_back(
            fund(0, "Alpha Growth", 0, {12.0f, 9.0f, 7.2f, 6.0f, 1.0f, 4.0f, 1.2f, 1000.0f, 0, 0}));
        data.funds.push_back(fund(0, "Beta Income", 3, {5.0f, 4.0f, 3.0f, 2.0f}));
        data.year = 2025;
        mfb_rank(&data);
        std::string error;
        ASSERT_TRUE(mfb_write(data, ".", &error)) << error;
    }

    // The window repainted whole (a repaint shows the state, not the traces
    // typing leaves on the canvas).
    static std::string text(TkWindow *w) {
        tk_invalidate(w, nullptr);
        return hl_text(w);
    }
    // A row below the last screen line gives an empty string. Only that end is checked, so r must
    // be 0 or more.
    static std::string row(TkWindow *w, int r) {
        tk_invalidate(w, nullptr);
        std::vector<std::string> lines = hl_screen(w);
        return r < (int)lines.size() ? lines[r] : std::string();
    }
    // The value shown in a field row (the text right of the label).
    static std::string value(TkWindow *w, int r) {
        // The value begins after the first run of three spaces, so a label must not contain such a
        // run and must stand at least three spaces from its value. The search starts at byte 3
        // because the border character takes three bytes in UTF-8. A row with label "Starting
        // Balance" and value "$1,000" gives "$1,000"; a blank field gives "".
        std::string line = row(w, r);
        size_t at = line.find("   ", 3);
        std::string v = at == std::string::npos ? "" : line.substr(at);
        // These searches work on bytes, so the set is the space and the three bytes of the border
        // character. That trims the right border along with the padding and does not touch the
        // plain ASCII figures.
        size_t a = v.find_first_not_of(" │"), b = v.find_last_not_of(" │");
        return a == std::string::npos ? "" : v.substr(a, b - a + 1);
    }
    // The label of a field row, from its first character.
    static std::string label(TkWindow *w, int r) {
        // The character after the border is the marker column. One space is dropped there but an
        // asterisk is kept, so the solved field reads "*Ending Balance" and an ordinary one
        // "Ending Balance". The label ends at the first run of three spaces, or at the end of the
        // line if there is none.
        std::string line = row(w, r);
        size_t at = line.find("│");
        if (at == std::string::npos) return "";
        std::string rest = line.substr(at + strlen("│"));
        if (!rest.empty() && rest[0] == ' ') rest = rest.substr(1);
        size_t end = rest.find("   ");
        return rest.substr(0, end);
    }
    // Types text into the field of a row and leaves it with Tab.
    static void enter(TkWindow *w, int r, const char *text) {
        hl_click(w, COL_FIELD, r);
        // The click puts the caret in the value; End and Shift+Home select it
        // all, so what is typed replaces it.
        hl_key(TK_KEY_LINE_END);
        hl_key(TK_KEY_LINE_START, 1);
        // Typing an empty string would leave the selected value in place, so clearing a field
        // needs the Delete key.
        if (!*text)
            hl_key(TK_KEY_DELETE);
        else
            hl_type(text);
        // The window takes a typed value when the field is left. Without the Tab, the buttons and
        // labels would still reflect the old value.
        hl_key(TK_KEY_TAB);
    }
    // An id that the form does not have also gives false, so an expected false does not show that
    // the control exists.
    static bool enabled(TkWindow *w, int id) {
        FormItem *it = form_find(form_of_window(w), id, nullptr, nullptr);
        return it && (it->state & IS_ENABLED);
    }
    static bool modified(TkWindow *w) { return (form_of_window(w)->flags & FORM_MODIFIED) != 0; }
    static TkWindow *front(void) { return tk_active_window(); }

    // Stores the record that the next proj_new_fund starts from, so it must be called before the
    // window is opened. The entry holds the raw bytes of the record, and FundSaveStoresTheTemplate
    // reads it back by the same key and size.
    static void put_template(const ProjectionRecord &rec) {
        ASSERT_EQ(profile_open("PVN"), 1);
        ASSERT_EQ(profile_put("fundload", &rec, (int)sizeof rec), 1);
        profile_close();
    }
    // The 5 % rate equals none of Alpha's returns (12, 9, 7.2 and 6), so a test can tell a rate
    // kept from the template from one taken from the fund. The unknown is the ending balance; a
    // test that needs another unknown changes solve_for afterwards.
    static ProjectionRecord fund_template(float periods, int monthly) {
        ProjectionRecord rec;
        proj_record_init(&rec, PROJ_FUND);
        rec.start_balance = 10000.0f;
        rec.periodic_amount = 100.0f;
        rec.periods = periods;
        rec.monthly = (int16_t)monthly;
        rec.rate = 0.05f;
        rec.end_balance = 25000.0f;
        rec.solve_for = PROJ_Q_END;
        return rec;
    }
};

TEST_F(ProjWin, MenuOpensAnUntitledSavingsProjection) {
    ASSERT_EQ(hl_menu(CMD_SAVINGS), 1);
    TkWindow *w = front();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(hl_window_titles(), (std::vector<std::string>{"Untitled Savings Projection"}));
    EXPECT_FALSE(enabled(w, PROJ_ID_RECALC));
    EXPECT_FALSE(enabled(w, PROJ_ID_GRAPH));
    EXPECT_TRUE(tk_menu_enabled(CMD_SAVE));
    EXPECT_TRUE(tk_menu_enabled(CMD_PRINT));
    ASSERT_EQ(hl_menu(CMD_ANNUITY), 1);
    // Titles come with the front window first: the savings window is still open behind this one.
    EXPECT_EQ(hl_window_titles()[0], "Untitled Annuity Projection");
    EXPECT_EQ(label(front(), ROW_PERIODIC), "Annual Income");
    EXPECT_TRUE(hl_boxes().empty());
}

// The fourth value is typed without leaving its field, so Recalc still looks disabled when it is
// used. Both the key and the click must first take the typed value, then solve with it.
TEST_F(ProjWin, RecalcRightAfterTypingTheFourthValueSolves) {
    for (bool by_key : {true, false}) {
        hl_menu(CMD_SAVINGS);
        TkWindow *w = front();
        enter(w, ROW_START, "1000");
        enter(w, ROW_PERIODIC, "100");
        enter(w, ROW_RATE, "5");
        hl_click(w, COL_FIELD, ROW_PERIODS);
        hl_type("10");
        EXPECT_FALSE(enabled(w, PROJ_ID_RECALC)); // the typed value is not taken yet
        // The control code of a letter is its ASCII code less 96: 'r' is 114, which gives 18. The
        // last argument says that Ctrl is held.
        if (by_key)
            hl_key('r' - 96, 0, 1); // Ctrl+R
        else
            hl_click(w, COL_RECALC, ROW_BUTTONS);
        EXPECT_EQ(value(w, ROW_END), "$2,950") << (by_key ? "Ctrl+R" : "click");
        hl_close_box(w);
        hl_answer_ask(2); // do not save it
        hl_pending();
    }
}

TEST_F(ProjWin, FourFieldsSolveTheFifthAndAnEditSolvesItAgain) {
    hl_menu(CMD_SAVINGS);
    TkWindow *w = front();
    enter(w, ROW_START, "1000");
    enter(w, ROW_PERIODIC, "100");
    enter(w, ROW_RATE, "5");
    EXPECT_FALSE(enabled(w, PROJ_ID_RECALC)); // two blanks: not solvable, and no message
    EXPECT_FALSE(enabled(w, PROJ_ID_GRAPH));
    // A click on the disabled button must do nothing: the ending balance stays blank, and the
    // check at the end of the test shows that no message came up either.
    hl_click(w, COL_RECALC, ROW_BUTTONS);
    EXPECT_EQ(value(w, ROW_END), "");
    enter(w, ROW_PERIODS, "10");
    EXPECT_TRUE(enabled(w, PROJ_ID_RECALC));
    EXPECT_TRUE(enabled(w, PROJ_ID_GRAPH));
    EXPECT_EQ(label(w, ROW_END), "*Ending Balance");
    hl_click(w, COL_RECALC, ROW_BUTTONS);
    // Recalc goes off once the shown result matches the inputs, and the next edit turns it on
    // again.
    EXPECT_FALSE(enabled(w, PROJ_ID_RECALC));
    const std::string first = value(w, ROW_END);
    EXPECT_EQ(first, "$2,950"); // 1000 * 1.05^10 + 100 * 1.05 * (1.05^10 - 1) / 0.05
    // All five are filled: an edit solves the ending balance again.
    enter(w, ROW_PERIODIC, "200");
    EXPECT_TRUE(enabled(w, PROJ_ID_RECALC));
    hl_click(w, COL_RECALC, ROW_BUTTONS);
    EXPECT_EQ(value(w, ROW_PERIODIC), "$200");
    // The start balance grows to 1,628.89 as before, and the investments now bring 2 x 1,320.68,
    // which makes 4,270.25. The ending balance stays the unknown because it was the one solved
    // last.
    EXPECT_EQ(value(w, ROW_END), "$4,270");
    EXPECT_EQ(label(w, ROW_END), "*Ending Balance");
    // Clearing another field moves the marker there.
    enter(w, ROW_START, "");
    EXPECT_EQ(label(w, ROW_START), "*Starting Balance");
    EXPECT_EQ(label(w, ROW_END), "Ending Balance");
    hl_click(w, COL_RECALC, ROW_BUTTONS);
    // The same sum run backwards: (4,270.25 - 2,641.36) / 1.6289 = 1,000.
    EXPECT_EQ(value(w, ROW_START), "$1,000");
    EXPECT_TRUE(hl_boxes().empty());
}

TEST_F(ProjWin, LabelsFollowThePeriodAndTheCheckBoxes) {
    hl_menu(CMD_SAVINGS);
    TkWindow *w = front();
    EXPECT_EQ(label(w, ROW_PERIODIC), "Annual Investment");
    EXPECT_EQ(label(w, ROW_PERIODS), "Number of Years");
    hl_click(w, COL_MONTHLY, ROW_PERIOD_CHOICE);
    EXPECT_EQ(label(w, ROW_PERIODIC), "Monthly Investment");
    EXPECT_EQ(label(w, ROW_PERIODS), "Number of Months");
    hl_click(w, 58, 13); // grow with inflation
    EXPECT_EQ(label(w, ROW_PERIODIC), "Monthly Investment (First Period)");
    hl_click(w, 58, 14); // deflate the ending balance
    EXPECT_EQ(label(w, ROW_END), "Ending Balance (Inflation Adjusted)");
    // Choosing a period or ticking a box counts as a change even though no value has been typed.
    EXPECT_TRUE(modified(w));
}

// Turning 1000 into 1 in 10 years without investments needs a yearly factor of 0.001^(1/10), about
// 0.50, so a rate near -50 %. The periodic 0 is a filled value, not a blank, which leaves the rate
// as the only unknown.
TEST_F(ProjWin, SolverFailureIsReportedAndTheWindowKeepsGoing) {
    hl_menu(CMD_SAVINGS);
    TkWindow *w = front();
    enter(w, ROW_START, "1000");
    enter(w, ROW_PERIODIC, "0");
    enter(w, ROW_PERIODS, "10");
    enter(w, ROW_END, "1");
    hl_click(w, COL_RECALC, ROW_BUTTONS); // the rate would have to be below 0
    ASSERT_EQ(hl_boxes().size(), 1u);
    // rfind with position 0 can match only at the start of the string, so this checks the
    // beginning of the message and leaves its reason open.
    EXPECT_EQ(hl_boxes()[0].rfind("error: Cannot perform calculation:", 0), 0u) << hl_boxes()[0];
    EXPECT_EQ(hl_window_titles().size(), 1u);
}

TEST_F(ProjWin, FundProjectionOfSevenYearsStartsWithABlankRate) {
    ProjectionRecord t = fund_template(7.0f, 0);
    // The template's unknown decides how many values are blank once the fund's rate is missing.
    // With the rate as the unknown, four known values remain and the window opens solved; with the
    // ending balance as the unknown, as in the second half, only three remain.
    t.solve_for = PROJ_Q_RATE; // the template's rate was solved last time
    put_template(t);
    proj_new_fund(0);
    TkWindow *w = front();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(hl_window_titles()[0], "Fund Projection: Alpha Growth");
    // 7 matches none of 1, 3, 5, 10 years: the template's rate is dropped and
    // solved from the other four.
    EXPECT_EQ(label(w, ROW_RATE), "*Annual Rate of Return") << hl_text(w);
    EXPECT_NE(value(w, ROW_RATE), "5.000%");
    EXPECT_EQ(value(w, 12), "4.000%"); // load from the fund
    EXPECT_EQ(value(w, 13), "1.200%"); // expenses
    EXPECT_TRUE(enabled(w, PROJ_ID_GRAPH));
    EXPECT_FALSE(enabled(w, PROJ_ID_RECALC));
    // A template solved for its ending balance has that blank too: nothing
    // is solved and nothing is reported.
    put_template(fund_template(7.0f, 0));
    proj_new_fund(0);
    w = front();
    EXPECT_EQ(value(w, ROW_RATE), "");
    EXPECT_EQ(value(w, ROW_END), "");
    EXPECT_FALSE(enabled(w, PROJ_ID_GRAPH));
    EXPECT_TRUE(hl_boxes().empty());
}

TEST_F(ProjWin, FundTermChoosesTheMatchingReturn) {
    // A monthly term is matched by whole years: 60 months and 66 months both take the 5-year
    // return of 7.2 %, and 12 months takes the 1-year return of 12 %. Yearly terms match directly.
    struct {
        float periods;
        int monthly;
        const char *rate;
    } cases[] = {
        {60, 1, "7.200%"}, {66, 1, "7.200%"}, {12, 1, "12.000%"},
        {3, 0, "9.000%"},  {10, 0, "6.000%"},
    };
    for (const auto &c : cases) {
        put_template(fund_template(c.periods, c.monthly));
        proj_new_fund(0);
        TkWindow *w = front();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(value(w, ROW_RATE), c.rate) << c.periods;
        EXPECT_EQ(label(w, ROW_END), "*Ending Balance (Load Adjusted)") << c.periods;
        tk_window_close(w);
        hl_pending();
    }
}

// Editing the term to one that the fund has a return for replaces the rate and solves at once,
// with no click on Recalc.
TEST_F(ProjWin, FundTermEditRefreshesTheRate) {
    put_template(fund_template(5.0f, 0));
    proj_new_fund(0);
    TkWindow *w = front();
    EXPECT_EQ(value(w, ROW_RATE), "7.200%");
    enter(w, ROW_PERIODS, "3");
    EXPECT_EQ(value(w, ROW_RATE), "9.000%");
    EXPECT_FALSE(enabled(w, PROJ_ID_RECALC)); // solved already by the refresh
    // This differs from opening a window with an unmatched term, which leaves the rate blank: an
    // edit to such a term keeps the rate already there, here the 3-year 9 %.
    enter(w, ROW_PERIODS, "4");               // no return for 4 years: the rate stays
    EXPECT_EQ(value(w, ROW_RATE), "9.000%");
    // A fund without load and expense figures counts them as 0.
    proj_new_fund(1);
    EXPECT_EQ(value(front(), 12), "0.000%");
    EXPECT_TRUE(hl_boxes().empty());
}

TEST_F(ProjWin, SaveOfAnUntitledProjection) {
    hl_menu(CMD_SAVINGS);
    TkWindow *w = front();
    enter(w, ROW_START, "1000");
    enter(w, ROW_PERIODIC, "100");
    enter(w, ROW_RATE, "5");
    enter(w, ROW_PERIODS, "10");
    hl_click(w, COL_RECALC, ROW_BUTTONS);
    ASSERT_TRUE(modified(w));
    hl_answer_file(""); // cancelled: nothing changes
    hl_menu(CMD_SAVE);
    // The bracketed text is the name the dialog suggests: "Untitled" until the projection has a
    // file, then the file's own name.
    EXPECT_EQ(hl_file_requests().back(), "save: Save as: (PVN) [Untitled]");
    EXPECT_EQ(hl_window_titles()[0], "Untitled Savings Projection");
    EXPECT_TRUE(modified(w));
    hl_answer_file(dir.file("retire.pvn"));
    hl_menu(CMD_SAVE);
    EXPECT_EQ(hl_window_titles()[0], "retire.pvn");
    EXPECT_FALSE(modified(w));
    // The file is exactly one record, with nothing before or after it.
    EXPECT_EQ(read_file(dir.file("retire.pvn")).size(), (size_t)PROJ_RECORD_SIZE);
    // The next save suggests the file's name.
    hl_answer_file("");
    hl_menu(CMD_SAVE);
    EXPECT_EQ(hl_file_requests().back(), "save: Save as: (PVN) [retire.pvn]");
    // Opened again, the window shows the same.
    const std::string saved = text(w);
    hl_answer_file(dir.file("retire.pvn"));
    ASSERT_EQ(hl_menu(CMD_OPEN), 1);
    EXPECT_EQ(hl_file_requests().back(), "open: Select projection... (PVN)");
    TkWindow *again = front();
    // Opening a file that is already shown gives a second window; the first is not reused. Both
    // must paint the same text, which covers the values, the solved marker and the options
    // together.
    ASSERT_NE(again, w);
    EXPECT_EQ(text(again), saved);
    EXPECT_EQ(hl_window_titles()[0], "retire.pvn");
    EXPECT_TRUE(hl_boxes().empty());
}

TEST_F(ProjWin, SaveIntoAnotherFolderMakesItCurrent) {
    ASSERT_EQ(mkdir(dir.file("plans").c_str(), 0755), 0);
    hl_menu(CMD_SAVINGS);
    hl_answer_file(dir.file("plans/a.pvn"));
    hl_menu(CMD_SAVE);
    char cwd[1024];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // getcwd returns a path with symbolic links resolved, which may be spelled differently from
    // dir.path(), so only the last six characters are compared.
    EXPECT_EQ(std::string(cwd).substr(std::string(cwd).size() - 6), "/plans");
    EXPECT_EQ(read_file(dir.file("plans/a.pvn")).size(), (size_t)PROJ_RECORD_SIZE);
    // The current folder belongs to the whole process, so it is put back before the test ends.
    EXPECT_EQ(chdir(dir.path().c_str()), 0);
}

// The folder "missing" does not exist, so the file cannot be created. Only a save that succeeds
// may rename the window and clear its changed mark.
TEST_F(ProjWin, SaveErrorsKeepTheTitleAndTheMark) {
    hl_menu(CMD_SAVINGS);
    TkWindow *w = front();
    enter(w, ROW_START, "1000");
    hl_answer_file(dir.file("missing/x.pvn"));
    hl_menu(CMD_SAVE);
    ASSERT_EQ(hl_boxes().size(), 1u);
    EXPECT_EQ(hl_boxes()[0], "error: Cannot create file '" + dir.file("missing/x.pvn") + ".'");
    EXPECT_EQ(hl_window_titles()[0], "Untitled Savings Projection");
    EXPECT_TRUE(modified(w));
}

TEST_F(ProjWin, FundSaveStoresTheTemplate) {
    proj_new_fund(0);
    TkWindow *w = front();
    enter(w, ROW_PERIODS, "10");
    hl_answer_file(dir.file("fund.pvn"));
    // Saving a fund projection also stores it as the profile entry from which later fund
    // projections start.
    hl_menu(CMD_SAVE);
    ProjectionRecord stored;
    ASSERT_EQ(profile_open("PVN"), 1);
    ASSERT_EQ(profile_get("fundload", &stored, (int)sizeof stored), 1);
    profile_close();
    EXPECT_EQ(stored.kind, PROJ_FUND);
    const float periods = stored.periods;
    EXPECT_EQ(periods, 10.0f);
    // The next fund projection starts from it, with no name.
    proj_new_fund(1);
    // The name in the title comes from the fund just chosen, while the term of 10 comes from the
    // saved projection.
    EXPECT_EQ(hl_window_titles()[0], "Fund Projection: Beta Income");
    EXPECT_EQ(value(front(), ROW_PERIODS), "10");
}

TEST_F(ProjWin, OpenErrors) {
    ProjectionRecord rec;
    proj_record_init(&rec, PROJ_SAVINGS);
    // The first three files have full length but hold a kind that no projection has. The last has
    // kind 1 but only 50 bytes, too few for a record, so it is reported as a read error and not as
    // a wrong format.
    struct {
        int16_t kind;
        size_t size;
        std::string box;
    } cases[] = {
        {0, PROJ_RECORD_SIZE, "error: Invalid file format."},
        {4, PROJ_RECORD_SIZE, "error: Invalid file format."},
        {-1, PROJ_RECORD_SIZE, "error: Invalid file format."},
        {1, 50, "error: Error reading file '" + dir.file("p.pvn") + ".'"},
    };
    for (const auto &c : cases) {
        rec.kind = c.kind;
        std::string bytes(reinterpret_cast<const char *>(&rec), sizeof rec);
        ASSERT_TRUE(write_file(dir.file("p.pvn"), bytes.substr(0, c.size)));
        hl_clear_boxes();
        hl_answer_file(dir.file("p.pvn"));
        hl_menu(CMD_OPEN);
        EXPECT_EQ(hl_boxes(), std::vector<std::string>{c.box}) << c.kind;
        // A file that is refused must not leave an empty window behind.
        EXPECT_TRUE(hl_window_titles().empty());
    }
    hl_clear_boxes();
    hl_answer_file(dir.file("none.pvn"));
    hl_menu(CMD_OPEN);
    EXPECT_EQ(hl_boxes(),
              std::vector<std::string>{"error: Cannot open file '" + dir.file("none.pvn") + ".'"});
    hl_clear_boxes();
    // No file answer is queued here, which the port takes as a cancelled dialog, and cancelling
    // shows no message.
    hl_menu(CMD_OPEN); // cancelled
    EXPECT_TRUE(hl_boxes().empty());
}

TEST_F(ProjWin, DamagedFundFileOpensWithoutTheFund) {
    ProjectionRecord rec = fund_template(5.0f, 0);
    // 2 is the first number past the two sample funds, 5000 lies far beyond them, and the others
    // are negative down to the lowest 16-bit value. With each of them the window must still open
    // under its file name, without a message.
    const int16_t numbers[] = {2, 5000, -2, -32768};
    for (int16_t n : numbers) {
        rec.fund_number = n;
        memset(rec.name, 'x', sizeof rec.name); // no terminating NUL
        rec.solve_for = 99;
        std::string bytes(reinterpret_cast<const char *>(&rec), sizeof rec);
        ASSERT_TRUE(write_file(dir.file("f.pvn"), bytes));
        hl_answer_file(dir.file("f.pvn"));
        hl_menu(CMD_OPEN);
        TkWindow *w = front();
        ASSERT_NE(w, nullptr) << n;
        EXPECT_EQ(hl_window_titles()[0], "f.pvn");
        EXPECT_FALSE(enabled(w, PROJ_ID_RECALC));
        tk_window_close(w);
        hl_pending();
    }
    EXPECT_TRUE(hl_boxes().empty());
}

TEST_F(ProjWin, FundNumberWithoutAFund) {
    // The same check for a window opened by number and not from a file: an unknown fund gives an
    // untitled projection, not an error.
    for (int n : {2, 99, -1}) {
        proj_new_fund(n);
        TkWindow *w = front();
        ASSERT_NE(w, nullptr) << n;
        EXPECT_EQ(hl_window_titles()[0], "Untitled Fund Projection") << n;
        EXPECT_FALSE(enabled(w, PROJ_ID_RECALC));
        tk_window_close(w);
        hl_pending();
    }
    EXPECT_TRUE(hl_boxes().empty());
}

TEST_F(ProjWin, QuitStopsAtAChangedProjection) {
    hl_menu(CMD_SAVINGS);
    enter(front(), ROW_START, "5");
    // Answers count the buttons of the save prompt from 1: Save, Discard, Cancel. Cancel keeps
    // both the window and the program, while Discard lets the quit go through.
    hl_answer_ask(3);
    hl_menu(CMD_QUIT);
    EXPECT_FALSE(hl_ended());
    EXPECT_EQ(hl_window_titles().size(), 1u);
    hl_answer_ask(2);
    hl_menu(CMD_QUIT);
    EXPECT_TRUE(hl_ended());
}

TEST_F(ProjWin, ClosePromptsWhenChanged) {
    hl_menu(CMD_SAVINGS);
    TkWindow *w = front();
    hl_click(w, COL_CANCEL, ROW_BUTTONS); // unchanged: closes without asking
    EXPECT_TRUE(hl_window_titles().empty());
    EXPECT_TRUE(hl_asks().empty());
    // With no projection window left there is nothing to save, so the menu command goes off again.
    EXPECT_FALSE(tk_menu_enabled(CMD_SAVE));

    hl_menu(CMD_SAVINGS);
    w = front();
    enter(w, ROW_START, "5");
    hl_answer_ask(3); // Cancel: stays
    hl_click(w, COL_CANCEL, ROW_BUTTONS);
    EXPECT_EQ(hl_asks().back(), "'Untitled Savings Projection' has been changed!  Save changes? "
                                "[Save|Discard|Cancel]");
    EXPECT_EQ(hl_window_titles().size(), 1u);
    hl_answer_ask(1); // Save, but the dialog is cancelled: the changes stay in the window
    hl_answer_file("");
    // Escape takes the same path as the Cancel button and meets the same save prompt.
    hl_key(TK_KEY_ESCAPE);
    EXPECT_EQ(hl_window_titles().size(), 1u);
    hl_answer_ask(1); // Save into a file, then close
    hl_answer_file(dir.file("kept.pvn"));
    hl_click(w, COL_CANCEL, ROW_BUTTONS);
    EXPECT_TRUE(hl_window_titles().empty());
    EXPECT_EQ(read_file(dir.file("kept.pvn")).size(), (size_t)PROJ_RECORD_SIZE);

    hl_menu(CMD_SAVINGS);
    enter(front(), ROW_START, "5");
    hl_answer_ask(2); // Discard
    hl_click(front(), COL_CANCEL, ROW_BUTTONS);
    EXPECT_TRUE(hl_window_titles().empty());
}

// A savings projection of 1000 at 5 % a year, 100 a period, solved for the end.
TkWindow *solved_savings(bool monthly, const char *periods) {
    // The period choice is clicked before the values are typed. The rate is typed per year in both
    // cases, so the monthly projection uses 6 %, which is 0.5 % a month.
    hl_menu(CMD_SAVINGS);
    TkWindow *w = tk_active_window();
    if (monthly) hl_click(w, COL_MONTHLY, ROW_PERIOD_CHOICE);
    ProjWin::enter(w, ROW_START, "1000");
    ProjWin::enter(w, ROW_PERIODIC, "100");
    ProjWin::enter(w, ROW_RATE, monthly ? "6" : "5");
    ProjWin::enter(w, ROW_PERIODS, periods);
    // Recalc is not clicked here. The window has four values and one blank, and Print, Copy, Graph
    // and Table solve it themselves before they use it.
    return w;
}

TEST_F(ProjWin, PrintedTableShowsTheSolvedLabel) {
    TkWindow *w = solved_savings(false, "23");
    ASSERT_EQ(hl_menu(CMD_PRINT), 1);
    ASSERT_EQ(hl_printed_pages().size(), 1u);
    const HlPage &page = hl_printed_pages()[0];
    EXPECT_EQ(page.job, "Untitled Savings Projection");
    std::string all;
    for (const std::string &l : page.lines)
        all += l + "\n";
    EXPECT_NE(all.find("*Ending Balance"), std::string::npos) << all;
    EXPECT_NE(all.find(" Starting Balance"), std::string::npos) << all;
    EXPECT_NE(all.find("   Year        (w/ Infl.)"), std::string::npos) << all;
    // Rows 0, 1, 5, 10, 15, 20 and 23.
    for (int r : {0, 1, 5, 10, 15, 20, 23}) {
        char cell[16];
        // The spaces around the number keep it from matching part of an amount: a row's period is
        // right-aligned in four columns, with two spaces before it and four after.
        snprintf(cell, sizeof cell, "  %4d    ", r);
        EXPECT_NE(all.find(cell), std::string::npos) << r << all;
    }
    // Period 2 is left out by the step of 5. The rule rounds a term of 23 up to 25, but the table
    // ends at the term itself, so 25 must not appear.
    EXPECT_EQ(all.find("     2    "), std::string::npos);
    EXPECT_EQ(all.find("    25    "), std::string::npos);
    (void)w;
}

TEST_F(ProjWin, MonthlyCopyShowsTheYearlyRate) {
    solved_savings(true, "24");
    ASSERT_EQ(hl_menu(CMD_COPY), 1);
    // The clipboard text ends its lines with CR LF. The rate shown is the yearly one, 12 x 0.5 %,
    // although the projection counts in months.
    const std::string &clip = hl_clipboard_text();
    EXPECT_NE(clip.find(" Annual Rate of Return                             6.000%\r\n"),
              std::string::npos)
        << clip;
    EXPECT_NE(clip.find("  End of         Balance       Balance        Monthly\r\n"
                        "  Month        (w/ Infl.)    (Infl. Adj)     Investment\r\n"),
              std::string::npos)
        << clip;
    EXPECT_NE(clip.find(" Number of Months"), std::string::npos);
}

TEST_F(ProjWin, NothingIsPrintedOrCopiedWhenTheSolveFails) {
    // Only one of the five values is entered, so Print and Copy must each show the message and
    // produce nothing, which makes two equal boxes.
    hl_menu(CMD_SAVINGS);
    enter(front(), ROW_START, "1000");
    hl_menu(CMD_PRINT);
    hl_menu(CMD_COPY);
    EXPECT_TRUE(hl_printed_pages().empty());
    EXPECT_EQ(hl_clipboard_text(), "");
    const std::string unsolved =
        "error: The projection is not solved: enter four of the five values.";
    EXPECT_EQ(hl_boxes(), (std::vector<std::string>{unsolved, unsolved}));
}

TEST_F(ProjWin, AFailedSolveLeavesTheUnknownBlank) {
    // 1000 cannot pay 1000 a period for 10 periods even at 100 % a period.
    struct Case {
        bool monthly;
        const char *message;
    } cases[] = {
        {false, "error: Cannot perform calculation:  Rate would exceed 100%."},
        {true, "error: Cannot perform calculation:  Rate would exceed 100% a month."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.monthly ? "monthly" : "annual");
        hl_menu(CMD_ANNUITY);
        TkWindow *w = front();
        if (c.monthly) hl_click(w, COL_MONTHLY, ROW_PERIOD_CHOICE);
        enter(w, ROW_START, "1000");
        enter(w, ROW_PERIODIC, "100");
        enter(w, ROW_PERIODS, "10");
        enter(w, ROW_END, "0");
        // Ten payments of 100 use up 1000 with no growth at all, so the rate needed is 0. That is
        // a solved value, not a blank.
        hl_click(w, COL_RECALC, ROW_BUTTONS); // solved: a rate below 100 %
        ASSERT_NE(value(w, ROW_RATE), "");
        ASSERT_TRUE(hl_boxes().empty());
        // A larger income: the rate solved before must not stay, nor the bracket end.
        enter(w, ROW_PERIODIC, "1000");
        hl_click(w, COL_RECALC, ROW_BUTTONS);
        EXPECT_EQ(hl_boxes(), std::vector<std::string>{c.message});
        EXPECT_EQ(value(w, ROW_RATE), "");
        EXPECT_EQ(label(w, ROW_RATE), "*Annual Rate of Return");
        EXPECT_TRUE(enabled(w, PROJ_ID_RECALC)); // not solved: Recalc stays on
        // Graph, Print and Copy say it again and produce nothing.
        hl_clear_boxes();
        hl_click(w, COL_GRAPH, ROW_BUTTONS);
        hl_menu(CMD_PRINT);
        hl_menu(CMD_COPY);
        EXPECT_EQ(hl_boxes(), (std::vector<std::string>{c.message, c.message, c.message}));
        EXPECT_EQ(hl_window_titles().size(), 1u); // no graph window
        EXPECT_TRUE(hl_printed_pages().empty());
        EXPECT_EQ(hl_clipboard_text(), "");
        EXPECT_EQ(value(w, ROW_RATE), "");
        // Save keeps the blank.
        const std::string file = dir.file(c.monthly ? "m.pvn" : "a.pvn");
        hl_answer_file(file);
        hl_menu(CMD_SAVE);
        ProjectionRecord saved;
        ASSERT_EQ(proj_file_read(file.c_str(), &saved), PROJ_FILE_OK);
        // The file keeps the blank rate together with the mark that the rate is the unknown, so a
        // failed solve does not save a stale figure. The edited income of 1000 is saved as typed.
        EXPECT_TRUE(proj_is_blank(saved.rate));
        EXPECT_EQ(saved.solve_for, PROJ_Q_RATE);
        EXPECT_EQ(float(saved.periodic_amount), 1000.0f);
        tk_window_close(w);
        hl_pending();
        hl_clear_boxes();
    }
}

// The lines of a window's list.
std::vector<std::string> list_lines(TkWindow *w, int id) {
    // Reads the entries of the list control and not the screen, so rows scrolled out of view are
    // included. The entries still belong to the form and are not freed here. A missing control
    // gives an empty result, so callers check the size before they index.
    std::vector<std::string> lines;
    FormItem *it = form_find(form_of_window(w), id, nullptr, nullptr);
    if (!it) return lines;
    for (StrEntry *e = sl_first(it->list.entries); e; e = sl_next(it->list.entries, e))
        lines.push_back(sl_text(e));
    return lines;
}

// Period numbers of the table rows (after the header block and the column headers);
// with years, the second number of a row.
std::vector<int> table_periods(const std::vector<std::string> &lines, bool years) {
    // The rows start at index 14, after 5 quantities, a blank line, 3 inflation lines, 2 blank
    // lines and 3 column headers. Lines that do not begin with a number are skipped. With years, a
    // row starting "2    13" gives 13.
    std::vector<int> out;
    for (size_t i = 14; i < lines.size(); i++) {
        int year = 0, period = 0;
        if (years ? sscanf(lines[i].c_str(), "%d %d", &year, &period) == 2
                  : sscanf(lines[i].c_str(), "%d", &period) == 1)
            out.push_back(period);
    }
    return out;
}

// Both ends are included, so a term of 23 gives 24 numbers; row 0 is the state before the first
// period.
std::vector<int> zero_to(int n) {
    std::vector<int> out;
    for (int i = 0; i <= n; i++)
        out.push_back(i);
    return out;
}

TEST_F(ProjWin, TableWindowShowsEveryPeriod) {
    TkWindow *w = solved_savings(false, "23");
    ASSERT_TRUE(enabled(w, PROJ_ID_TABLE));
    hl_click(w, COL_TABLE, ROW_BUTTONS);
    TkWindow *t = front();
    ASSERT_NE(t, w);
    EXPECT_EQ(hl_window_titles()[0], "Table: Untitled Savings Projection");
    const std::vector<std::string> shown = list_lines(t, PTAB_ID_LIST);
    ASSERT_GT(shown.size(), 14u);
    // The first column holds the solved marker, as it does in the projection window.
    EXPECT_EQ(shown[4].rfind("*Ending Balance", 0), 0u) << shown[4];
    EXPECT_EQ(table_periods(shown, false), zero_to(23));
    // Read-only: no Save; Print and Copy give the rows shown, every one of them.
    EXPECT_FALSE(tk_menu_enabled(CMD_SAVE));
    EXPECT_TRUE(tk_menu_enabled(CMD_COPY));
    ASSERT_EQ(hl_menu(CMD_COPY), 1);
    std::string all;
    for (const std::string &l : shown)
        all += l + "\r\n";
    EXPECT_EQ(hl_clipboard_text(), all);
    hl_click(t, 12, 19); // ~Print
    ASSERT_EQ(hl_printed_pages().size(), 1u);
    EXPECT_EQ(hl_printed_pages()[0].job, "Table: Untitled Savings Projection");
    EXPECT_EQ(table_periods(hl_printed_pages()[0].lines, false), zero_to(23));
    // The projection window's own Print keeps the step rule.
    tk_window_front(w);
    hl_pending();
    ASSERT_EQ(hl_menu(CMD_PRINT), 1);
    ASSERT_EQ(hl_printed_pages().size(), 2u);
    EXPECT_EQ(table_periods(hl_printed_pages()[1].lines, false),
              (std::vector<int>{0, 1, 5, 10, 15, 20, 23}));
    // The table outlives its projection window.
    hl_click(w, COL_CANCEL, ROW_BUTTONS);
    hl_answer_ask(2);
    hl_click(w, COL_CANCEL, ROW_BUTTONS);
    EXPECT_EQ(hl_window_titles(), std::vector<std::string>{"Table: Untitled Savings Projection"});
    // The table window holds its own lines, which stay the same after the projection they were
    // made from is gone.
    EXPECT_EQ(list_lines(front(), PTAB_ID_LIST), shown);
    hl_key(TK_KEY_ESCAPE);
    EXPECT_TRUE(hl_window_titles().empty());
    EXPECT_TRUE(hl_boxes().empty());
}

TEST_F(ProjWin, MonthlyTableShowsEveryMonthWithItsYear) {
    TkWindow *w = solved_savings(true, "30");
    hl_click(w, COL_TABLE, ROW_BUTTONS);
    const std::vector<std::string> shown = list_lines(front(), PTAB_ID_LIST);
    ASSERT_GT(shown.size(), 14u);
    EXPECT_EQ(shown[12], "  Year  Month        (w/ Infl.)    (Infl. Adj)     Investment");
    EXPECT_EQ(table_periods(shown, true), zero_to(30));
    // The year of a month is (month - 1) / 12 + 1 in whole numbers: 12 gives 1, 13 gives 2 and 30
    // gives 3.
    EXPECT_EQ(shown[14 + 12].substr(0, 12), "     1    12");
    EXPECT_EQ(shown[14 + 13].substr(0, 12), "     2    13");
    EXPECT_EQ(shown.back().substr(0, 12), "     3    30");
}

TEST_F(ProjWin, TableOfAnUnsolvedProjectionSaysSo) {
    hl_menu(CMD_ANNUITY);
    TkWindow *w = front();
    enter(w, ROW_START, "1000");
    enter(w, ROW_PERIODIC, "1000");
    enter(w, ROW_PERIODS, "10");
    enter(w, ROW_END, "0");
    // Table solves first, like Print and Copy. When that fails it shows the solver's message,
    // opens no window and leaves the rate blank.
    hl_click(w, COL_TABLE, ROW_BUTTONS);
    EXPECT_EQ(hl_boxes(), std::vector<std::string>{
                              "error: Cannot perform calculation:  Rate would exceed 100%."});
    EXPECT_EQ(hl_window_titles().size(), 1u);
    EXPECT_EQ(value(w, ROW_RATE), "");
}

} // namespace

namespace {

// The graph object of the graph window in front.
GraphObject *front_graph(void) {
    // Gives null when no window is active, when the window has no data, or when the data does not
    // name that window as its own, so tests assert the result before they read it.
    TkWindow *w = tk_active_window();
    GraphObject *g = w ? static_cast<GraphObject *>(tk_window_data(w)) : nullptr;
    return g && g->window == w ? g : nullptr;
}

// Stops at the points used or at the label slots, whichever is fewer. A missing label becomes "?",
// so the later ones keep their positions in the comparison.
std::vector<std::string> x_labels(const GraphObject *g) {
    std::vector<std::string> out;
    for (int i = 0; i < g->points_used && i < g->x.label_slots; i++)
        out.push_back(g->x.labels[i] ? g->x.labels[i] : "?");
    return out;
}

TEST_F(ProjWin, GraphOfTwentyThreeYearsGoesToTwentyFive) {
    TkWindow *w = solved_savings(false, "23");
    hl_click(w, COL_GRAPH, ROW_BUTTONS);
    GraphObject *g = front_graph();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(hl_window_titles()[0], "Savings Projection");
    // The step rule turns a term of 23 into a maximum of 25 with a step of 5, which gives six
    // points. Unlike the table, the graph runs on to the rounded maximum.
    EXPECT_EQ(x_labels(g), (std::vector<std::string>{"0", "5", "10", "15", "20", "25"}));
    EXPECT_EQ(g->series_used, 2);
    EXPECT_EQ(g->legend_used, 2);
    EXPECT_STREQ(g->legend_texts[0], "Bal (w/ Infl)");
    EXPECT_STREQ(g->legend_texts[1], "Bal (Infl Adj)");
    EXPECT_EQ(g->subtitle, nullptr); // untitled
    EXPECT_EQ(g->values[0][0], 1000.0f);
    EXPECT_GT(g->values[0][5], g->values[0][4]); // the last point lies beyond the term
    EXPECT_STREQ(g->x.title, "Year");
    // Focus: Close and Save off, Print and Printer Setup on; Print prints the graph.
    EXPECT_FALSE(tk_menu_enabled(CMD_SAVE));
    EXPECT_TRUE(tk_menu_enabled(CMD_PRINT));
    ASSERT_EQ(hl_menu(CMD_PRINT), 1);
    ASSERT_EQ(hl_printed_pages().size(), 1u);
    EXPECT_EQ(hl_printed_pages()[0].job, "Savings Projection");
    // The projection window may close first: the graph keeps its own record.
    tk_window_front(w);
    hl_pending();
    hl_click(w, COL_CANCEL, ROW_BUTTONS);
    hl_answer_ask(2);
    hl_click(w, COL_CANCEL, ROW_BUTTONS);
    ASSERT_EQ(hl_window_titles(), (std::vector<std::string>{"Savings Projection"}));
    // The forced repaint makes the graph draw again after the projection window has gone, which
    // would fail if it still relied on that window's record.
    tk_invalidate(tk_active_window(), nullptr);
    hl_pending();
    hl_key(TK_KEY_ESCAPE);
    EXPECT_TRUE(hl_window_titles().empty());
    EXPECT_TRUE(tk_menu_enabled(CMD_OPEN));
}

TEST_F(ProjWin, AnnuityGraphIncomeStartsAtTheSecondPoint) {
    hl_menu(CMD_ANNUITY);
    TkWindow *w = front();
    hl_click(w, COL_MONTHLY, ROW_PERIOD_CHOICE);
    enter(w, ROW_START, "100000");
    enter(w, ROW_PERIODIC, "500");
    enter(w, ROW_RATE, "6");
    enter(w, ROW_PERIODS, "7");
    hl_click(w, COL_GRAPH, ROW_BUTTONS);
    GraphObject *g = front_graph();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->series_used, 3);
    EXPECT_STREQ(g->legend_texts[2], "Income");
    EXPECT_STREQ(g->x.title, "Month");
    EXPECT_EQ(x_labels(g), (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7"}));
    // No income has been paid at the start, and that point is marked as not available, not as 0.
    EXPECT_TRUE(graph_is_na(g->values[2][0]));
    for (int p = 1; p < g->points_used; p++)
        EXPECT_EQ(g->values[2][p], 500.0f) << p;
    // At 6 % a year the first month gives (100,000 - 500) x 1.005 = 99,997.50, so the income
    // slightly outruns the growth and the balance sinks a little with every month.
    EXPECT_LT(g->values[0][7], 100000.0f);
}

TEST_F(ProjWin, FundGraphIsSubtitledWithTheFund) {
    put_template(fund_template(10.0f, 0));
    proj_new_fund(0);
    hl_click(front(), COL_GRAPH, ROW_BUTTONS);
    GraphObject *g = front_graph();
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->subtitle, "Alpha Growth");
    EXPECT_STREQ(g->legend_texts[0], "Bal (w/ Load)");
    // 10 periods: every one of 0..10.
    EXPECT_EQ(g->points_used, 11);
    // Series 0 is the balance with load and series 1 the balance without. Alpha's 4 % load leaves
    // 9,600 of the 10,000 at the first point.
    EXPECT_LT(g->values[0][0], g->values[1][0]); // the load comes off at the start
}

} // namespace
