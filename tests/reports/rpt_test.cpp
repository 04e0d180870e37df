// Report texts, the page printer, the clipboard copy and the sort dialog,
// through the headless port.
#include "funds/criteria.h"
#include "ports/cell/cell.h"
#include "ports/headless/headless.h"
#include "reports/rpt.h"
#include "reports/sort_dialog.h"
#include "support/findfile.h"
#include "support/memory.h"
#include "support/messages.h"
#include "support/numfmt.h"
#include "support/profile.h"
#include "support/resources.h"
#include "tests/common/testdir.h"
#include "tests/funds/sample_db.h"
#include "support/textfill.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the report texts, page layout, clipboard copy and sort dialog by running them on the
// headless port and reading back what it recorded. The fixture fixes the clock at Mar 15, 1993
// 12:05PM, so title lines can be compared as whole strings, and takes back the clock and any
// memory failure afterwards. Print tests begin a job, hand over lines, end the job and then look
// at the recorded pages by row, counted from 0. Failures of the printer, clipboard or memory are
// switched on just before the call under test.
struct Rpt : ::testing::Test {
    TempDir dir;
    void SetUp() override {
        ASSERT_TRUE(hl_reset());
        startup_dir_set(dir.path().c_str());
        crit_reset();
        struct tm t = {};
        // A struct tm counts years from 1900 and months from 0, so 93 and 2 mean March 1993.
        t.tm_year = 93, t.tm_mon = 2, t.tm_mday = 15, t.tm_hour = 12, t.tm_min = 5;
        rpt_set_time_for_tests(&t);
    }
    void TearDown() override {
        rpt_set_time_for_tests(nullptr);
        // A test that stops early on a failed assertion may leave allocations failing; the reset
        // keeps that from reaching the next test.
        mem_fail_reset();
        mf_close();
    }
    // A page width in cells for the next jobs.
    void page_columns(int cols) {
        // Starts from the default setup block, changes only the width and stores the whole block
        // in the profile. It must run before the job begins, since the new width is meant for jobs
        // started later. The block is freed here after it is stored.
        int size = 0;
        CellPrintSetup *s = (CellPrintSetup *)tk_print_setup_default(&size);
        s->cols = cols;
        ASSERT_EQ(profile_open("PVN"), 1);
        profile_put("printer", s, size);
        profile_close();
        mem_free(s);
    }
};

// Numbers the lines from 1. Tests pass the list to rpt_print_lines or copy_text_to_clipboard and
// neither free nor use it after that.
StrList *lines(int n, const char *fmt = "line %d") {
    StrList *l = sl_create();
    for (int i = 1; i <= n; i++) {
        char t[64];
        text_fill(t, sizeof t, fmt, i);
        sl_append(l, t, 0);
    }
    return l;
}

// A row past the end reads as an empty string, so a blank row and a row that was not printed look
// the same. Tests that care about the difference check the size of the page too.
std::string at(const std::vector<std::string> &page, size_t row) {
    return row < page.size() ? page[row] : "";
}

// Runs a complete job with n lines. A failed start is reported and leaves only this helper, so the
// calling test goes on to its own checks.
void print(int n, RptColumnHeader columns = rpt_fund_columns, bool numbered = true,
           int width = 72) {
    ASSERT_TRUE(rpt_print_begin("Fund Report", columns, numbered, width));
    rpt_print_lines(lines(n));
    rpt_print_end();
}

TEST_F(Rpt, DateAndTimeOfTheTitleLine) {
    // The cases cover both ends of the 12-hour clock: hour 0 is 12 AM and hour 12 is 12 PM.
    // One-digit hours and days are padded with a space, so a time stays 7 characters wide and a
    // date 12.
    struct {
        int hour, minute, day;
        const char *time, *date;
    } cases[] = {
        {12, 5, 15, "12:05PM", "Mar 15, 1993"},
        {0, 30, 5, "12:30AM", "Mar  5, 1993"},
        {9, 0, 1, " 9:00AM", "Mar  1, 1993"},
        {23, 59, 31, "11:59PM", "Mar 31, 1993"},
    };
    for (auto &c : cases) {
        struct tm t = {};
        t.tm_year = 93, t.tm_mon = 2, t.tm_mday = c.day, t.tm_hour = c.hour, t.tm_min = c.minute;
        char time_text[32], date[32];
        rpt_format_time(&t, time_text, sizeof time_text);
        rpt_format_date(&t, date, sizeof date);
        EXPECT_STREQ(time_text, c.time);
        EXPECT_STREQ(date, c.date);
    }
}

TEST_F(Rpt, TitleLineEndsOneBeforeTheTextWidth) {
    struct tm t = {};
    t.tm_year = 93, t.tm_mon = 2, t.tm_mday = 15, t.tm_hour = 12, t.tm_min = 5;
    char line[256];
    rpt_title_line(line, sizeof line, "Fund Report", 72, &t);
    // The title takes 11 characters, the gap 38, and two spaces with date and time 22, together 71
    // for a width of 72.
    EXPECT_EQ(strlen(line), 71u);
    EXPECT_EQ(std::string(line),
              std::string("Fund Report") + std::string(38, ' ') + "  Mar 15, 1993 12:05PM");
    std::string longer(80, 'T');
    // With width 40 the line has 39 characters. Date and time keep their 22, so the title is cut
    // to 17.
    rpt_title_line(line, sizeof line, longer.c_str(), 40, &t);
    EXPECT_EQ(std::string(line), std::string(17, 'T') + "  Mar 15, 1993 12:05PM");
}

// An 80 x 66 page: 66 lines, one-inch margins of 10 shrink to 4 for 72
// columns; a page body holds 66 - 5 - 2 = 59 lines.
TEST_F(Rpt, OnePageExactlyFull) {
    print(59);
    ASSERT_EQ(hl_printed_pages().size(), 1u);
    const auto &p = hl_printed_pages()[0].lines;
    EXPECT_EQ(hl_printed_pages()[0].job, "Fund Report");
    EXPECT_EQ(at(p, 0), "");
    // The margin is (80 - 72) / 2 = 4 columns on each side.
    EXPECT_EQ(at(p, 1), "    Fund Report" + std::string(38, ' ') + "  Mar 15, 1993 12:05PM");
    EXPECT_EQ(at(p, 2), "");
    EXPECT_EQ(at(p, 3), "    line 1");
    EXPECT_EQ(at(p, 61), "    line 59");
    EXPECT_EQ(at(p, 62), "");
    // The label is centred in the text width: (72 - 6) / 2 = 33 columns after the margin of 4.
    EXPECT_EQ(at(p, 65), std::string(4 + 33, ' ') + "Page 1");
    EXPECT_EQ(p.size(), 66u);
}

TEST_F(Rpt, OneMoreLineStartsThePageWithTheColumnHeaders) {
    print(60);
    ASSERT_EQ(hl_printed_pages().size(), 2u);
    const auto &p1 = hl_printed_pages()[0].lines;
    const auto &p2 = hl_printed_pages()[1].lines;
    EXPECT_EQ(at(p1, 61), "    line 59");
    EXPECT_EQ(at(p2, 1), at(p1, 1)); // the title line again
    EXPECT_EQ(at(p2, 3), "    " + std::string(res_string(545)));
    EXPECT_EQ(at(p2, 4), "    " + std::string(res_string(546)));
    EXPECT_EQ(at(p2, 5), "    line 60");
    EXPECT_EQ(at(p2, 6), "");
    EXPECT_EQ(at(p2, 65), std::string(37, ' ') + "Page 2");
}

TEST_F(Rpt, LinesArrivingInPiecesStillGetTheColumnHeaders) {
    ASSERT_TRUE(rpt_print_begin("Fund Report", rpt_fund_columns, true, 72));
    // 30 and 29 lines fill the first page exactly across two calls. The third call brings the line
    // that needs a new page, so the position on the page must carry over between calls.
    rpt_print_lines(lines(30));
    rpt_print_lines(lines(29, "more %d"));
    rpt_print_lines(lines(1, "last %d"));
    rpt_print_end();
    ASSERT_EQ(hl_printed_pages().size(), 2u);
    const auto &p2 = hl_printed_pages()[1].lines;
    EXPECT_EQ(at(hl_printed_pages()[0].lines, 61), "    more 29");
    EXPECT_EQ(at(p2, 3), "    " + std::string(res_string(545)));
    EXPECT_EQ(at(p2, 5), "    last 1");
}

TEST_F(Rpt, UnnumberedWithoutHeadersAndFullWidth) {
    // Width -1 keeps the one-inch margins: 60 text columns at column 10.
    print(61, nullptr, false, -1);
    ASSERT_EQ(hl_printed_pages().size(), 2u);
    const auto &p1 = hl_printed_pages()[0].lines;
    const auto &p2 = hl_printed_pages()[1].lines;
    EXPECT_EQ(at(p1, 1).substr(0, 14), std::string(10, ' ') + "Fund");
    // 80 columns less two margins of 10 leave 60, and the title line ends one before that, at 59
    // characters.
    EXPECT_EQ(at(p1, 1).size(), 10u + 59u);
    EXPECT_EQ(at(p2, 3), std::string(10, ' ') + "line 60");
    EXPECT_EQ(at(p2, 4), std::string(10, ' ') + "line 61");
    // The page stops after its last text row, row 4, because without a label nothing is placed on
    // row 65.
    EXPECT_EQ(p2.size(), 5u); // no page label
}

TEST_F(Rpt, NarrowPagesShrinkTheMargins) {
    struct {
        int cols, margin, text_columns;
    } cases[] = {
        {92, 10, 72}, // 72 + 2 inches fit exactly
        {76, 2, 72},  // the margins shrink equally
        {73, 0, 73},  // (73 - 72) / 2 = 0
        {70, 0, 70},  // 72 columns alone do not fit
    };
    for (auto &c : cases) {
        // Clears the pages of the previous width, as the check for exactly one page needs.
        hl_reset();
        page_columns(c.cols);
        print(1, nullptr, true, 72);
        ASSERT_EQ(hl_printed_pages().size(), 1u) << c.cols;
        const auto &p = hl_printed_pages()[0].lines;
        std::string title = at(p, 1);
        EXPECT_EQ(title.find("Fund"), (size_t)c.margin) << c.cols;
        // For 92 columns this is 10 + 72 - 1 = 81. For 73 the margin is 0 and the text takes the
        // whole width, giving 72.
        EXPECT_EQ(title.size(), (size_t)(c.margin + c.text_columns - 1)) << c.cols;
        EXPECT_EQ(at(p, 3), std::string(c.margin, ' ') + "line 1") << c.cols;
        // The division rounds down: 73 text columns give (73 - 6) / 2 = 33, the same offset as 72.
        EXPECT_EQ(at(p, 65).find("Page 1"), (size_t)(c.margin + (c.text_columns - 6) / 2))
            << c.cols;
    }
}

TEST_F(Rpt, FormFeedLineEndsThePageAndIsNotPrinted) {
    ASSERT_TRUE(rpt_print_begin("Text", nullptr, true, 72));
    StrList *l = lines(3);
    // The text after the form feed is dropped along with it, so "next page" shows up on neither
    // page.
    sl_append(l, "\fnext page", 0);
    sl_append(l, "after", 0);
    rpt_print_lines(l);
    rpt_print_end();
    ASSERT_EQ(hl_printed_pages().size(), 2u);
    const auto &p1 = hl_printed_pages()[0].lines;
    EXPECT_EQ(at(p1, 5), "    line 3");
    EXPECT_EQ(at(p1, 6), "");
    EXPECT_EQ(at(hl_printed_pages()[1].lines, 3), "    after");
}

TEST_F(Rpt, FormFeedAfterAFullPageAddsNoEmptyPage) {
    ASSERT_TRUE(rpt_print_begin("Text", nullptr, true, 72));
    // 59 lines already fill the page, so the form feed after them must not eject a second, blank
    // one. The form feed at the very end likewise leaves no empty third page.
    StrList *l = lines(59);
    sl_append(l, "\f", 0);
    sl_append(l, "after", 0);
    sl_append(l, "\f", 0);
    rpt_print_lines(l);
    rpt_print_end();
    ASSERT_EQ(hl_printed_pages().size(), 2u);
    EXPECT_EQ(at(hl_printed_pages()[1].lines, 3), "    after");
}

TEST_F(Rpt, NoPrinterJobFailsTheStart) {
    // The failure is not switched off again, yet the job further down prints, so it covers a
    // single start. A failed begin shows its own message and needs no rpt_print_end.
    hl_print_fail(TK_PRINT_ERROR);
    EXPECT_FALSE(rpt_print_begin("Fund Report", nullptr, true, 72));
    EXPECT_FALSE(rpt_printing());
    EXPECT_EQ(hl_boxes(), (std::vector<std::string>{"error: Printing error."}));
    // The next job runs.
    print(2);
    EXPECT_EQ(hl_printed_pages().size(), 1u);
}

TEST_F(Rpt, MemoryRunningOutStopsPrintingQuietly) {
    ASSERT_TRUE(rpt_print_begin("Fund Report", rpt_fund_columns, true, 72));
    // The list is built before allocations start to fail, as building it needs memory too.
    StrList *one = lines(1);
    mem_fail_after(0);
    rpt_print_lines(one);
    mem_fail_reset();
    // Memory is back by now, but the job stays stopped: these 100 lines are ignored and not even a
    // part of the report comes out.
    rpt_print_lines(lines(100));
    rpt_print_end();
    EXPECT_TRUE(hl_printed_pages().empty());
    EXPECT_FALSE(rpt_printing());
}

TEST_F(Rpt, CopyPutsCrLfAfterEveryLine) {
    StrList *l = sl_create();
    sl_append(l, "first", 0);
    sl_append(l, "", 0);
    sl_append(l, "third", 0);
    copy_text_to_clipboard(l);
    EXPECT_EQ(hl_clipboard_text(), "first\r\n\r\nthird\r\n");
    EXPECT_TRUE(hl_boxes().empty());
}

TEST_F(Rpt, CopyFailures) {
    // A null list, a clipboard that refuses and a failed allocation all end in the same message,
    // once each, which makes the three boxes expected below.
    copy_text_to_clipboard(nullptr);
    hl_clipboard_fail(1);
    copy_text_to_clipboard(lines(2));
    hl_clipboard_fail(0);
    StrList *l = lines(2);
    mem_fail_after(0);
    copy_text_to_clipboard(l);
    mem_fail_reset();
    EXPECT_EQ(hl_boxes(), std::vector<std::string>(3, "error: Not enough memory to copy report."));
}

TEST_F(Rpt, StringListsAndTheReserve) {
    StrList *l = rpt_fund_columns();
    ASSERT_EQ(sl_count(l), 2);
    EXPECT_STREQ(sl_text(sl_first(l)), res_string(545));
    sl_free(l);
    EXPECT_TRUE(rpt_reserve_held());
    // Asks for nine strings starting at 200. sl_at counts from 0, so index 8 is the last one.
    l = rpt_string_list(200, 9);
    EXPECT_EQ(sl_count(l), 9);
    EXPECT_STREQ(sl_text(sl_at(l, 8)), "Risk Adj. Performance");
    sl_free(l);
    // Memory that stays short after the reserve is given up ends the program.
    EXPECT_EXIT(
        {
            mem_fail_after(0);
            rpt_family_columns();
        },
        ::testing::ExitedWithCode(MSG_RESOURCE_ERROR), "");
    // EXPECT_EXIT runs its statement in a child process, so neither the exit nor the failing
    // allocations above touch this one, and the reserve is still there to be released.
    rpt_release_reserve();
    EXPECT_FALSE(rpt_reserve_held());
}

TEST_F(Rpt, MissingStringIsAResourceError) {
    EXPECT_EXIT(rpt_string(31999), ::testing::ExitedWithCode(MSG_RESOURCE_ERROR), "");
    EXPECT_EXIT(rpt_string_list(31990, 3), ::testing::ExitedWithCode(MSG_RESOURCE_ERROR), "");
}

TEST_F(Rpt, NamesAndNumbers) {
    // Objectives run from 0 to 22, and an index outside that range gives an empty text instead of
    // an error.
    EXPECT_STREQ(rpt_objective_code(0), "G");
    EXPECT_STREQ(rpt_objective_code(22), "MB");
    EXPECT_STREQ(rpt_objective_code(23), "");
    EXPECT_STREQ(rpt_objective_name(-1), "");
    EXPECT_STREQ(rpt_objective_name(19), "Gov't-Backed Mortgages");
    EXPECT_STREQ(rpt_criterion_name(8), "Risk Adj. Performance");
    // -1 and -2 are valid here and name measures of families, unlike 9, which is out of range and
    // gives an empty text.
    EXPECT_STREQ(rpt_criterion_name(-1), "Number of Funds");
    EXPECT_STREQ(rpt_criterion_name(-2), "Asset Size");
    EXPECT_STREQ(rpt_criterion_name(9), "");
    EXPECT_STREQ(rpt_comparison_char(2), "<");
    EXPECT_STREQ(rpt_comparison_char(3), " ");
    char b[32];
    // Columns count characters: a UTF-8 name is cut between characters and padded by them.
    EXPECT_STREQ(rpt_fit(b, sizeof b, "Gr\xc3\xbcnwald", 5), "Gr\xc3\xbcnw");
    // The name is three bytes but two characters, so width 4 adds two spaces.
    EXPECT_STREQ(rpt_fit(b, sizeof b, "A\xc3\xa9", 4), "A\xc3\xa9  ");
    EXPECT_STREQ(rpt_fit(b, sizeof b, nullptr, 2), "  ");
    // The buffer limit wins over the width: four bytes hold three characters and the terminator.
    EXPECT_STREQ(rpt_fit(b, 4, "abcdef", 6), "abc");
    EXPECT_STREQ(rpt_number_or_na(b, sizeof b, MF_NA, 0, 6, 1), "    NA");
    // "NA" narrower than its mark is cut to the width; a short buffer cuts the padding.
    EXPECT_STREQ(rpt_number_or_na(b, sizeof b, MF_NA, 0, 2, 1), "NA");
    EXPECT_STREQ(rpt_number_or_na(b, sizeof b, MF_NA, 0, 1, 1), "N");
    EXPECT_STREQ(rpt_number_or_na(b, sizeof b, MF_NA, 0, 0, 1), "");
    EXPECT_STREQ(rpt_number_or_na(b, 4, MF_NA, 0, 6, 1), "   ");
    // -3.25 is exact in binary, so one decimal is a true tie, and the expected text takes the even
    // digit, -3.2.
    EXPECT_STREQ(rpt_number_or_na(b, sizeof b, -3.25f, 0, 6, 1), "  -3.2");
    EXPECT_STREQ(rpt_number_or_na(b, sizeof b, 25000, FMT_DOLLAR | FMT_COMMAS, 9, 0), "  $25,000");
}

// Copies each text before freeing the list, so a header can be passed in directly and nothing is
// left to release.
std::vector<std::string> texts(StrList *l) {
    std::vector<std::string> v;
    for (StrEntry *e = sl_first(l); e; e = sl_next(l, e))
        v.push_back(sl_text(e));
    sl_free(l);
    return v;
}

TEST_F(Rpt, CriteriaHeaders) {
    // The header starts with the year of the open database, so one must be open. The test reads
    // the year from it rather than fixing a number.
    open_sample(40, 4);
    FundReport *r = fund_report_new(REPORT_FUNDS);
    r->criteria = crit_default(CRIT_FUNDS);
    int year = mf_data_year();
    std::string y = "Year of data:        " + std::to_string(year);
    EXPECT_EQ(texts(rpt_criteria_header(r)),
              (std::vector<std::string>{
                  y, "Sort by:             5 Year Avg. Return", "Objectives:          ", "  (All)",
                  "Criteria:           ", "  (None)", "Families:           ", "  (All)", ""}));
    r->criteria.objectives[0] = r->criteria.objectives[20] = 1;
    r->criteria.value[MF_RET1] = 10;
    // Turning NA off removes the "or N/A" ending, which the minimum investment, left at its
    // default, still shows.
    r->criteria.show_na[MF_RET1] = 0;
    r->criteria.value[MF_MININV] = 2500;
    r->criteria.sort_key = MF_LOAD;
    r->description_list = sl_create();
    sl_append(r->description_list, "Alpha Funds", 0);
    // Family names are fitted to 18 characters: this one is cut after "lo", and "Alpha Funds" is
    // padded with seven spaces.
    sl_append(r->description_list, "A family with a long name", 0);
    EXPECT_EQ(texts(rpt_criteria_header(r)),
              (std::vector<std::string>{
                  y, "Sort by:             Load", "Objectives:          ", "  G (Growth)",
                  "  CB (Corporate Bonds)", "Criteria:           ",
                  "  1 Year Return      >     10.0%", "  Min. Investment    <    $2,500 or N/A",
                  "Families:           ", "  Alpha Funds       ", "  A family with a lo", ""}));
    r->kind = REPORT_FAMILIES; // no families part
    // The full header has 12 lines; without the families heading and its two names 9 remain.
    EXPECT_EQ(texts(rpt_criteria_header(r)).size(), 9u);
    r->kind = REPORT_RISK;
    r->criteria.sort_key = SORT_RISK_SCORE;
    EXPECT_EQ(texts(rpt_criteria_header(r)),
              (std::vector<std::string>{y, "Sort by:             Risk Adj. Performance",
                                        "Selected based on risk profile.", ""}));
    fund_report_free(r);
}

// ---- The sort dialog ------------------------------------------------------------

std::string opened(size_t i) {
    std::string s;
    // Collects the recorded lines of dialog i up to the first "--" line and leaves out what
    // follows it. at() throws when no such dialog was recorded.
    for (const std::string &l : hl_dialogs().at(i)) {
        if (l == "--") break;
        s += l + "\n";
    }
    return s;
}

TEST_F(Rpt, SortDialogForFunds) {
    int16_t key = 2;
    // The presses are queued before the call, because sort_dialog returns only when the dialog is
    // finished. The last number closes it: 1 is OK, 2 is Cancel.
    hl_answer_dialog({10, 1}); // "Load (%)", OK
    EXPECT_TRUE(sort_dialog(CRIT_FUNDS, &key));
    EXPECT_EQ(key, MF_LOAD);
    EXPECT_EQ(sort_default_get(CRIT_FUNDS), MF_LOAD);
    EXPECT_NE(opened(0).find("Sort Funds by:"), std::string::npos);

    // Risk Adj. Performance is disabled in a screened report.
    hl_answer_dialog({13, 1});
    // The press on the disabled button leaves the old choice marked, so OK finds nothing changed
    // and returns false.
    EXPECT_FALSE(sort_dialog(CRIT_FUNDS, &key));
    EXPECT_EQ(key, MF_LOAD);

    // The marked button and OK: no change, the default stays.
    sort_default_set(CRIT_FUNDS, 1);
    hl_answer_dialog({10, 1});
    EXPECT_FALSE(sort_dialog(CRIT_FUNDS, &key));
    EXPECT_EQ(sort_default_get(CRIT_FUNDS), 1);

    // Cancel after a choice changes nothing.
    hl_answer_dialog({5, 2});
    EXPECT_FALSE(sort_dialog(CRIT_FUNDS, &key));
    EXPECT_EQ(key, MF_LOAD);

    // A risk analysis report may sort by the score; the fund default stays.
    int16_t risk_key = MF_RET5;
    hl_answer_dialog({13, 1});
    EXPECT_TRUE(sort_dialog(CRIT_RISK, &risk_key));
    EXPECT_EQ(risk_key, SORT_RISK_SCORE);
    EXPECT_EQ(sort_default_get(CRIT_FUNDS), 1);
}

TEST_F(Rpt, SortDialogForFamilies) {
    // Each row gives the key on entry, the button pressed, the key expected afterwards and whether
    // the dialog reports a change. Pressing the button of the current key, as in the row with 2
    // and 10, counts as no change.
    struct {
        int16_t key;
        int press;
        int16_t result;
        bool changed;
    } cases[] = {
        {2, 5, SORT_FUND_COUNT, true},
        {-1, 6, SORT_ASSETS, true},
        {5, 8, 6, true},
        {6, 9, 7, true},
        {7, 10, 2, true},
        {2, 10, 2, false},
        {0, 10, 2, true}, // a key without a button is shown on button 10
    };
    for (auto &c : cases) {
        int16_t key = c.key;
        hl_answer_dialog({c.press, 1});
        EXPECT_EQ(sort_dialog(CRIT_FAMILIES, &key), c.changed) << c.key << " " << c.press;
        EXPECT_EQ(key, c.result) << c.key << " " << c.press;
    }
    EXPECT_NE(opened(0).find("Sort Families by:"), std::string::npos);
    // This is the result of the last row, whose change from 0 to 2 was stored as the default.
    EXPECT_EQ(sort_default_get(CRIT_FAMILIES), 2);
    // A criterion without a button of its own falls back to button 10, which is why key 0 above
    // appears there.
    EXPECT_EQ(sort_dialog_button(CRIT_FAMILIES, 99), 10);
    EXPECT_EQ(sort_dialog_button(CRIT_FUNDS, 8), 13);
}

} // namespace
