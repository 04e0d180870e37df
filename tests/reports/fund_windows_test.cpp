// The Fund Selection and Fund Report windows, driven through the headless
// port on a small written database with the real shell.
#include "app/shell.h"
#include "forms/form.h"
#include "forms/form_ids.h"
#include "funds/array.h"
#include "ports/headless/headless.h"
#include "reports/fund_windows.h"
#include "reports/rpt.h"
#include "risk/risk.h"
#include "support/findfile.h"
#include "support/memory.h"
#include "support/resources.h"
#include "tests/common/testdir.h"
#include "tests/funds/sample_db.h"
#include "tests/reports/report_db.h"
#include "support/textfill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Drives the Fund Selection and Fund Report windows by menu commands, keys, clicks and queued
// dialog answers, then checks what the program shows, copies, prints and remembers. The fixture
// writes a small database, starts the shell on it, and closes the windows and the database after
// each test. Most checks follow one path: criteria come from the remembered record or from typing
// in the selection window, Ctrl+R makes the report, and the Copy command puts its text on the
// clipboard, where the helpers cut it into lines and fund names. Other tests call report_open
// directly with a ready array. Shell, criteria and clipboard are shared state, so the order of
// steps inside a test matters.
struct FundWindows : ::testing::Test {
    TempDir dir;
    void SetUp() override {
        ASSERT_TRUE(hl_reset());
        // The shell and the criteria live outside the fixture object, so a window or criterion
        // from an earlier test would carry over without these resets.
        shell_reset();
        shell_set_parts(nullptr);
        crit_reset();
        startup_dir_set(dir.path().c_str());
        unsetenv("DBDPATH");
        unsetenv("DBFPATH");
        // The database has to be on disk before hl_start: the tests look up families and open
        // reports straight after SetUp, with no opening step of their own.
        write_report_db(".");
        ASSERT_EQ(hl_start(), 1);
        struct tm t = {};
        // tm_year counts from 1900 and tm_mon from 0, so this is January 2, 2025 at 0:30. The
        // print test expects it in the page header as "Jan  2, 2025 12:30AM".
        t.tm_year = 125, t.tm_mon = 0, t.tm_mday = 2, t.tm_hour = 0, t.tm_min = 30;
        rpt_set_time_for_tests(&t);
    }
    void TearDown() override {
        // The list belongs to the caller, who frees it after the walk. Windows get a close event,
        // as if the user had closed them, and the database is closed last, when no window should
        // need its funds any more.
        StrList *l = tk_window_list();
        for (StrEntry *e = sl_first(l); e; e = sl_next(l, e)) {
            TkEvent ev = tk_event(TK_EV_CLOSE, (TkWindow *)sl_data(e));
            tk_send_event((TkWindow *)sl_data(e), &ev);
        }
        sl_free(l);
        hl_pending();
        rpt_set_time_for_tests(nullptr);
        mf_close();
    }
    TkWindow *selection() {
        EXPECT_EQ(hl_menu(CMD_FUND_SELECTION), 1);
        TkWindow *w = hl_find_window("Fund Selection");
        EXPECT_NE(w, nullptr);
        return w;
    }
    // Fund Selection, then "Report" (Ctrl+R): the report window or nullptr.
    TkWindow *report() {
        selection();
        // A control key is sent as its letter code less 96: 'r' is 114, which gives 18, the code
        // of Ctrl+R. The other tests send Ctrl+C, Ctrl+D, Ctrl+P and Ctrl+S the same way.
        hl_key('r' - 96, 0, 1);
        return hl_find_window("Fund Report");
    }
    std::vector<std::string> clipboard_lines() {
        std::vector<std::string> v;
        const std::string &t = hl_clipboard_text();
        size_t at = 0, crlf;
        // Cuts the text at each CR LF and steps over both characters. For "a\r\nb\r\n" it yields
        // "a" and "b" and leaves the position at 6, the size of the text; an unended last line
        // would leave it short and fail the check below.
        while ((crlf = t.find("\r\n", at)) != std::string::npos) {
            v.push_back(t.substr(at, crlf - at));
            at = crlf + 2;
        }
        EXPECT_EQ(at, t.size()); // every line, the last too, ends in CR LF
        return v;
    }
    // The fund lines of the copied report (after the column headers).
    std::vector<std::string> copied_funds() {
        // Each call copies again from the front window and replaces the clipboard. Tests that want
        // the header lines can therefore call clipboard_lines afterwards without another copy.
        EXPECT_EQ(hl_menu(CMD_COPY), 1);
        std::vector<std::string> all = clipboard_lines(), funds;
        bool in = false;
        for (const std::string &l : all) {
            // The push stands before the header test so that the column header line itself stays
            // out of the result. If that line never appears, the result is empty and the size
            // checks fail.
            if (in) funds.push_back(l);
            if (l == res_string(546)) in = true;
        }
        return funds;
    }
};

// Takes the fund name from the first 26 columns of each line, drops the padding and ends each name
// with ";". A whole report order can then be compared as one string, and a mismatch shows all the
// names at once.
std::string names_of(const std::vector<std::string> &lines) {
    std::string s;
    for (const std::string &l : lines) {
        std::string n = l.substr(0, 26);
        while (!n.empty() && n.back() == ' ')
            n.pop_back();
        s += n + ";";
    }
    return s;
}

bool contains(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

TEST_F(FundWindows, EmptyScreenListsEveryFund) {
    TkWindow *w = report();
    ASSERT_NE(w, nullptr);
    std::string screen = hl_text(w);
    EXPECT_TRUE(contains(screen, "Funds (9 found)")) << screen;
    EXPECT_TRUE(contains(screen, "Data for 2025 sorted by 5 Year Avg. Return")) << screen;
    std::vector<std::string> funds = copied_funds();
    ASSERT_EQ(funds.size(), 9u);
    // Highest 5-year return first; the fund without one comes last.
    EXPECT_EQ(names_of(funds), "Beta Growth;Alpha Growth;Gamma Tech;Alpha Income;Beta Bond;"
                               "Gamma Value;Alpha Muni;Beta Young;Gamma Gold;");
    // The menu state of a report window.
    EXPECT_EQ(tk_menu_enabled(CMD_PRINT), 1);
    EXPECT_EQ(tk_menu_enabled(CMD_COPY), 1);
    EXPECT_EQ(tk_menu_enabled(CMD_SAVE), 0);
    EXPECT_EQ(tk_menu_enabled(CMD_CLOSE), 1);
}

TEST_F(FundWindows, FundLinesAndNaInTheTenYearColumn) {
    ASSERT_NE(report(), nullptr);
    // Columns are fixed and counted from 0: the name starts at 0, the objective at 28, and the
    // 10-year return fills 55 to 60, right-aligned. In the Beta Growth line those six characters
    // are "  11.1"; a missing return gives "    NA", so the line keeps its 71 characters.
    std::vector<std::string> funds = copied_funds();
    ASSERT_EQ(funds.size(), 9u);
    EXPECT_EQ(funds[0], "Beta Growth                 G     0.5  21.0  15.2  12.8  11.1  0.0  0.9");
    for (const std::string &l : funds)
        EXPECT_EQ(l.size(), 71u) << l;
    std::string young;
    for (const std::string &l : funds)
        if (l.compare(0, 10, "Beta Young") == 0) young = l;
    EXPECT_EQ(young.substr(55, 6), "    NA");
    EXPECT_EQ(young.substr(28, 3), "SC ");
}

TEST_F(FundWindows, TwoFamiliesAndThePrintedHeaderNamesBoth) {
    // The criteria are put in the remembered record before the window opens, and the selection
    // window starts from that record. Dropping the three Beta funds from the nine leaves six, in
    // the same relative order as in the full report.
    SelectionCriteria c = crit_default(CRIT_FUNDS);
    crit_select_family(&c, mf_family_find("Alpha Funds"), true);
    crit_select_family(&c, mf_family_find("Gamma Trust"), true);
    crit_remember(CRIT_FUNDS, &c);
    TkWindow *w = report();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(contains(hl_text(w), "Funds (6 found)"));
    EXPECT_EQ(names_of(copied_funds()),
              "Alpha Growth;Gamma Tech;Alpha Income;Gamma Value;Alpha Muni;Gamma Gold;");
    EXPECT_EQ(hl_menu(CMD_PRINT), 1);
    ASSERT_EQ(hl_printed_pages().size(), 1u);
    const HlPage &p = hl_printed_pages()[0];
    EXPECT_EQ(p.job, "Fund Report");
    // Skips the three lines at the top of the page. The rest is the report text indented by four
    // spaces, except that an empty line stays empty.
    std::vector<std::string> body(p.lines.begin() + 3, p.lines.end());
    std::vector<std::string> expect = {"Year of data:        2025",
                                       "Sort by:             5 Year Avg. Return",
                                       "Objectives:",
                                       "  (All)",
                                       "Criteria:",
                                       "  (None)",
                                       "Families:",
                                       "  Alpha Funds",
                                       "  Gamma Trust",
                                       ""};
    for (size_t i = 0; i < expect.size(); i++)
        EXPECT_EQ(body.at(i), expect[i].empty() ? "" : "    " + expect[i]) << i;
    EXPECT_TRUE(contains(p.lines.at(1), "Jan  2, 2025 12:30AM"));
    EXPECT_EQ(p.lines.at(65), std::string(37, ' ') + "Page 1");
}

TEST_F(FundWindows, ResortByLoadKeepsTheCount) {
    TkWindow *w = report();
    ASSERT_NE(w, nullptr);
    // The answers are queued before the key is sent, because the sort dialog opens and is answered
    // while Ctrl+S is being handled.
    hl_answer_dialog({10, 1}); // "Load (%)", OK
    hl_key('s' - 96, 0, 1);
    std::string screen = hl_text(w);
    EXPECT_TRUE(contains(screen, "Funds (9 found)")) << screen;
    EXPECT_TRUE(contains(screen, "sorted by Load")) << screen;
    std::vector<std::string> funds = copied_funds();
    ASSERT_EQ(funds.size(), 9u);
    // Lowest load first; ties keep the fund order.
    EXPECT_EQ(names_of(funds), "Alpha Growth;Alpha Income;Alpha Muni;Beta Growth;Beta Bond;"
                               "Gamma Tech;Beta Young;Gamma Value;Gamma Gold;");
    EXPECT_TRUE(contains(hl_clipboard_text(), "Sort by:             Load\r\n"));
    // A screened report has no "Risk Adj. Performance".
    hl_answer_dialog({13, 1});
    hl_key('s' - 96, 0, 1);
    EXPECT_TRUE(contains(hl_text(w), "sorted by Load"));
    // The next screen uses the new default key.
    hl_key('c' - 96, 0, 1);
    TkWindow *w2 = report();
    ASSERT_NE(w2, nullptr);
    EXPECT_TRUE(contains(hl_text(w2), "sorted by Load"));
}

TEST_F(FundWindows, CopyPutsOneCrLfPerLine) {
    ASSERT_NE(report(), nullptr);
    ASSERT_EQ(hl_menu(CMD_COPY), 1);
    const std::string &t = hl_clipboard_text();
    // Counts the pairs in the raw text, independently of clipboard_lines. Equal counts show that
    // no line was lost or split by the helper.
    size_t pairs = 0;
    for (size_t i = 0; i + 1 < t.size(); i++)
        pairs += t[i] == '\r' && t[i + 1] == '\n';
    // The header (9 lines with the families line), two column headers, 9 funds.
    EXPECT_EQ(pairs, 9u + 2u + 9u);
    EXPECT_EQ(clipboard_lines().size(), pairs);
    EXPECT_EQ(t.substr(t.size() - 2), "\r\n");
}

TEST_F(FundWindows, NoFundsMatch) {
    TkWindow *w = selection();
    // The click puts the focus on the field, so that the typed text lands there. No fund in the
    // database passes a 1-year limit of 99, so Ctrl+R ends in a note and no report window.
    hl_click(w, 42, 3); // the 1-year value
    hl_type("99");
    hl_key('r' - 96, 0, 1);
    EXPECT_EQ(hl_boxes(), (std::vector<std::string>{"note: No funds match the criteria."}));
    EXPECT_EQ(hl_find_window("Fund Report"), nullptr);
    // The typed condition is remembered with the report.
    ASSERT_TRUE(crit_is_remembered(CRIT_FUNDS));
    float value = crit_load(CRIT_FUNDS).value[0];
    EXPECT_EQ(value, 99.0f);
}

TEST_F(FundWindows, ConditionsObjectivesAndShowIfNa) {
    SelectionCriteria c = crit_default(CRIT_FUNDS);
    c.objectives[0] = 1; // Growth
    c.objectives[1] = 1; // Small Company
    c.value[MF_RET10] = 5;
    // Beta Young has a chosen objective, so this flag is what keeps it out: a missing value counts
    // as a failure here. The load row keeps its default flag, which is why its header line ends in
    // "or N/A" and the 10-year line does not.
    c.show_na[MF_RET10] = 0; // Beta Young has no 10-year return
    c.value[MF_LOAD] = 3;    // at most 3 %
    c.op[MF_LOAD] = CRIT_OP_AT_MOST;
    crit_remember(CRIT_FUNDS, &c);
    TkWindow *w = report();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(names_of(copied_funds()), "Beta Growth;Alpha Growth;");
    std::vector<std::string> all = clipboard_lines();
    EXPECT_EQ(all.at(3), "  G (Growth)");
    EXPECT_EQ(all.at(4), "  SC (Small Company)");
    // Measure names are cut to 18 characters in the criteria lines, hence "Retur".
    EXPECT_EQ(all.at(6), "  10 Year Avg. Retur >      5.0%");
    EXPECT_EQ(all.at(7), "  Load               <      3.0% or N/A");

    // With the check box back on, the fund without the measure passes.
    hl_key('c' - 96, 0, 1);
    TkWindow *sel = selection();
    EXPECT_TRUE(contains(hl_text(sel), "5.0"));
    hl_click(sel, 58, 6); // "N/A?" of the 10-year row
    hl_key('r' - 96, 0, 1);
    int16_t show = crit_load(CRIT_FUNDS).show_na[MF_RET10];
    EXPECT_EQ(show, 1);
    TkWindow *w2 = hl_find_window("Fund Report");
    ASSERT_NE(w2, nullptr); // a new window: the first one was closed, so its address may come back
    EXPECT_TRUE(contains(names_of(copied_funds()), "Beta Young"));
}

TEST_F(FundWindows, SelectionWindowStateAndCancel) {
    TkWindow *w = selection();
    EXPECT_EQ(shell_single(SW_FUND_SELECTION), w);
    EXPECT_EQ(tk_menu_enabled(CMD_PRINT), 0);
    EXPECT_EQ(tk_menu_enabled(CMD_CLOSE), 1);
    std::string screen = hl_text(w);
    EXPECT_TRUE(contains(screen, "Gov't-Backed Mortgages") || contains(screen, "Growth"));
    EXPECT_TRUE(contains(screen, "Alpha Funds"));
    hl_click(w, 42, 8); // the load value
    hl_type("4.5");
    // Closing with Ctrl+C makes no report but still stores the typed values, so the record read
    // below holds the 4.5.
    hl_key('c' - 96, 0, 1);
    EXPECT_EQ(hl_find_window("Fund Selection"), nullptr);
    EXPECT_EQ(shell_single(SW_FUND_SELECTION), nullptr);
    EXPECT_EQ(tk_menu_enabled(CMD_CLOSE), 0);
    SelectionCriteria c = crit_load(CRIT_FUNDS);
    float load = c.value[MF_LOAD];
    int16_t op = c.op[MF_LOAD];
    EXPECT_EQ(load, 4.5f);
    EXPECT_EQ(op, CRIT_OP_AT_MOST);
}

TEST_F(FundWindows, RiskResultSortsByScore) {
    DynArray *risk = array_create(3, sizeof(RiskEntry));
    // The first value is the fund number and the third the score. Fund 5 leads with 3.0; funds 2
    // and 0 tie at 1.5, and fund 0 is listed before fund 2 although it was put in later.
    RiskEntry e[3] = {{2, 0, 1.5f, 0.4f}, {5, 0, 3.0f, 0.5f}, {0, 0, 1.5f, 0.6f}};
    for (int i = 0; i < 3; i++)
        array_put(risk, i, &e[i]);
    SelectionCriteria c = crit_load(CRIT_RISK);
    TkWindow *w = report_open(risk, nullptr, nullptr, &c);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(contains(hl_text(w), "sorted by Risk Adj. Performance"));
    EXPECT_TRUE(contains(hl_text(w), "Funds (3 found)"));
    std::vector<std::string> funds = copied_funds();
    char name[MF_FUND_NAME_SIZE + 1];
    ASSERT_EQ(funds.size(), 3u);
    EXPECT_EQ(funds[0].compare(0, strlen(mf_fund_name(5, name)), name), 0);
    EXPECT_EQ(funds[1].compare(0, strlen(mf_fund_name(0, name)), name), 0);
    EXPECT_EQ(funds[2].compare(0, strlen(mf_fund_name(2, name)), name), 0);
    EXPECT_EQ(clipboard_lines().at(2), "Selected based on risk profile.");
    // Choosing the score in a risk report leaves the fund default alone.
    hl_answer_dialog({10, 1});
    hl_key('s' - 96, 0, 1);
    EXPECT_EQ(sort_default_get(CRIT_FUNDS), MF_LOAD);
    hl_answer_dialog({13, 1});
    hl_key('s' - 96, 0, 1);
    EXPECT_TRUE(contains(hl_text(w), "sorted by Risk Adj. Performance"));
    EXPECT_EQ(sort_default_get(CRIT_FUNDS), MF_LOAD);
    EXPECT_EQ(names_of(copied_funds()), names_of(funds));
}

TEST_F(FundWindows, ReportOpenFailures) {
    SelectionCriteria c = crit_default(CRIT_FUNDS);
    // A null array is reported as lack of memory, an empty one as a screen without matches. Both
    // give no window, and the boxes appear in the order of the calls.
    EXPECT_EQ(report_open(nullptr, nullptr, nullptr, &c), nullptr);
    EXPECT_EQ(report_open(array_create(0, 0), nullptr, nullptr, &c), nullptr);
    EXPECT_EQ(hl_boxes(), (std::vector<std::string>{"error: Out of memory.",
                                                    "note: No funds match the criteria."}));
    EXPECT_EQ(hl_find_window("Fund Report"), nullptr);
}

// Memory running out at each step of making a report and then of opening
// its form: "Out of memory." or the form's message, no window, nothing freed
// twice. (The steps after these read funds through the engine, which stops
// the program when it has no memory.)
TEST_F(FundWindows, ReportOpenWithMemoryRunningOut) {
    int report_failures = 0, form_failures = 0;
    for (long k = 0; k < 1000 && form_failures < 100; k++) {
        DynArray *a = array_create(3, sizeof(int16_t));
        for (int16_t i = 0; i < 3; i++)
            array_put(a, i, &i);
        StrList *names = sl_create();
        sl_append(names, "Alpha Funds", 0);
        SelectionCriteria c = crit_default(CRIT_FUNDS);
        hl_clear_boxes();
        // Armed only after the inputs are built, so the count of k starts inside report_open. Each
        // pass lets the failure come one step later. It is switched off right after the call,
        // before the test needs memory for its own checks.
        mem_fail_after(k);
        TkWindow *w = report_open(a, names, nullptr, &c);
        mem_fail_reset();
        // The names list stays with the caller and is freed here even though the call failed. The
        // array is handed over and must not be touched again.
        sl_free(names);
        ASSERT_EQ(w, nullptr) << k;
        ASSERT_EQ(hl_boxes().size(), 1u) << k;
        if (hl_boxes()[0] == "error: Out of memory.") {
            // Report steps come before form steps, so once a form message has been seen, a later k
            // may not bring the report message back.
            EXPECT_EQ(form_failures, 0) << k;
            report_failures++;
        } else {
            EXPECT_EQ(hl_boxes()[0], "error: Unable to create form: Out of memory.") << k;
            form_failures++;
        }
        EXPECT_EQ(hl_find_window("Fund Report"), nullptr) << k;
    }
    EXPECT_GT(report_failures, 0);
    // Exactly 100 shows that the loop ended on its form limit and not because k ran out at 1000.
    EXPECT_EQ(form_failures, 100);
}

TEST_F(FundWindows, OneFamilyTextInTheHeader) {
    DynArray *a = array_create(1, sizeof(int16_t));
    int16_t f = 0;
    array_put(a, 0, &f);
    SelectionCriteria c = crit_default(CRIT_FAMILIES);
    ASSERT_NE(report_open(a, nullptr, "Alpha Funds", &c), nullptr);
    std::vector<std::string> all = (hl_menu(CMD_COPY), clipboard_lines());
    std::vector<std::string> want = {"Families:           ", "  Alpha Funds       ", ""};
    EXPECT_EQ(std::vector<std::string>(all.begin() + 6, all.begin() + 9), want);
}

TEST_F(FundWindows, ProjectOpensAFundProjectionOfTheSelectedFund) {
    TkWindow *w = report();
    ASSERT_NE(w, nullptr);
    // Fund lines start at row 3, so row 4 is the second fund and row 5 the third.
    hl_click(w, 3, 4);                                    // the second line: Alpha Growth
    EXPECT_EQ(hl_window_titles().front(), "Fund Report"); // a click only selects
    hl_key('p' - 96, 0, 1);
    EXPECT_EQ(hl_window_titles().front(), "Fund Projection: Alpha Growth");
}

TEST_F(FundWindows, DetailOnTheButtonOrADoubleClick) {
    TkWindow *w = report();
    ASSERT_NE(w, nullptr);
    hl_click(w, 3, 5, true); // double click on the third line: Gamma Tech
    ASSERT_FALSE(hl_window_titles().empty());
    EXPECT_EQ(hl_window_titles().front(), "Fund Detail: Gamma Tech (3 of 9)");
    // The detail window is now in front and would get the next key, so the report is brought
    // forward first. The "2 of 9" in the title is the place in the report's order, not the fund
    // number.
    tk_window_front(w);
    hl_click(w, 3, 4); // Alpha Growth, then "Detail"
    hl_key('d' - 96, 0, 1);
    EXPECT_EQ(hl_window_titles().front(), "Fund Detail: Alpha Growth (2 of 9)");
}

TEST_F(FundWindows, TemplatesTakeTheirValuesOnce) {
    char b[64];
    EXPECT_STREQ(text_fill(b, sizeof b, "Funds (%d found)", 12, ""), "Funds (12 found)");
    // A value is used up by its first placeholder: the second %d and the second %s become empty,
    // which leaves three spaces before the percent sign. In the next check a size of 6 leaves room
    // for five characters and the terminator.
    EXPECT_STREQ(text_fill(b, sizeof b, "%s by %d %d %s %%", 7, "x"), "x by 7   %");
    EXPECT_STREQ(text_fill(b, 6, "Data for %d", 2025, ""), "Data ");
}

} // namespace

namespace {

// A database of 40 families, one fund each: families from number 36 on can
// be chosen for a screen but are not remembered in the record.
struct ManyFamilies : FundWindows {
    // Replaces the base SetUp instead of extending it, so the small database is not written and
    // the report time is not fixed. TearDown is inherited.
    void SetUp() override {
        ASSERT_TRUE(hl_reset());
        shell_reset();
        shell_set_parts(nullptr);
        crit_reset();
        startup_dir_set(dir.path().c_str());
        MfbData d;
        d.year = 2025;
        for (int i = 0; i < 40; i++) {
            char name[32];
            snprintf(name, sizeof name, "Family %02d", i);
            d.families.push_back(family(name));
            snprintf(name, sizeof name, "Fund %02d", i);
            d.funds.push_back(fund(i, name, 0, {(float)i}));
        }
        mfb_rank(&d);
        std::string error;
        ASSERT_TRUE(mfb_write(d, ".", &error)) << error;
        ASSERT_EQ(hl_start(), 1);
    }
};

TEST_F(ManyFamilies, FamiliesFrom36OnAreUsedButNotRemembered) {
    TkWindow *w = selection();
    ASSERT_NE(w, nullptr);
    // form_set_value acts on the current form, so the selection form is made current for the two
    // calls and released before the key goes through the normal event path.
    form_set_current_for_tests(form_of_window(w));
    form_set_value(FUNDSEL_ID_FAMILIES, 35, 1);
    form_set_value(FUNDSEL_ID_FAMILIES, 38, 1);
    form_set_current_for_tests(nullptr);
    hl_key('r' - 96, 0, 1);
    TkWindow *r = hl_find_window("Fund Report");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(names_of(copied_funds()), "Fund 35;Fund 38;");
    std::vector<std::string> all = clipboard_lines();
    EXPECT_NE(std::find(all.begin(), all.end(), "  Family 38" + std::string(9, ' ')), all.end());
    SelectionCriteria c = crit_load(CRIT_FUNDS);
    EXPECT_TRUE(crit_family_selected(&c, 35));
    EXPECT_FALSE(crit_family_selected(&c, 38));
    // Checks the whole record, not just two entries: choosing family 38 must not set a flag that
    // belongs to another family.
    for (int f = 0; f < CRIT_FLAGS; f++) {
        int16_t flag = c.flags[f];
        EXPECT_EQ(flag, f == 35 ? 1 : 0) << f;
    }
    // Opened again, only family 35 is chosen.
    hl_key('c' - 96, 0, 1);
    hl_key('c' - 96, 0, 1);
    ASSERT_EQ(hl_find_window("Fund Selection"), nullptr);
    w = selection();
    hl_key('r' - 96, 0, 1);
    ASSERT_NE(hl_find_window("Fund Report"), nullptr);
    EXPECT_EQ(names_of(copied_funds()), "Fund 35;");
}

} // namespace
