// Every form definition of the program loads, fits its window and keeps its
// focusable items apart; a few screens are kept as text snapshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "forms/form_ids.h"
#include "forms/formint.h"
#include "ports/headless/headless.h"
#include "support/findfile.h"
#include "tests/common/testdir.h"
#include "tests/forms/formtest.h"

namespace {

// Forms are opened by id on the headless port, so the checks read the rectangles held by the live
// form rather than the definition text. The geometry test walks this table and looks at each
// form's groups and items; the snapshot test opens one form with a callback that fills its lists
// and compares the rendered window as text. Both depend on the fixture, which resets the port and
// the form state before a test and closes the windows after it. A form missing from this table
// gets no geometry check.
const int program_forms[] = {
    FORM_SAVINGS,       FORM_ANNUITY,           FORM_FUND_SELECTION,
    FORM_FUND_REPORT,   FORM_FAMILY_SELECTION,  FORM_FAMILY_REPORT,
    FORM_FUND_DETAIL,   FORM_FUND_PROJECTION,   FORM_SWITCH_WINDOW,
    FORM_RISK_INTRO,    FORM_INTERVIEW_1,       FORM_INTERVIEW_2,
    FORM_INTERVIEW_3,   FORM_INTERVIEW_4,       FORM_INTERVIEW_5,
    FORM_INTERVIEW_6,   FORM_INTERVIEW_SUMMARY, FORM_VIEW_START,
    FORM_VIEW_ARTICLES, FORM_VIEW_NEWS,         FORM_ABOUT,
    FORM_HELP_TOPICS,   FORM_HELP_TEXT,
};

// Right and bottom edges are exclusive, so rectangles that only touch do not count: with columns 0
// to 10 against 10 to 20, b.left < a.right is 10 < 10, false.
bool overlap(const TkRect &a, const TkRect &b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class ProgramForms : public ::testing::Test {
  protected:
    void SetUp() override {
        startup_dir_set(dir.path().c_str()); // settings files go to the test's folder
        hl_reset();
        form_reset_for_tests();
    }
    // Runs even when a failed ASSERT leaves the test body before its own close, and before dir is
    // destroyed, so the settings folder still exists while the windows close.
    void TearDown() override { close_all_windows(); }
    TempDir dir;
};

TEST_F(ProgramForms, EveryDefinitionLaysOutInsideItsWindow) {
    for (int index : program_forms) {
        TkWindow *w = form_open(index, nullptr, 0);
        ASSERT_NE(w, nullptr) << index;
        Form *f = form_of_window(w);
        EXPECT_LE(f->columns, 78) << index;
        EXPECT_LE(f->rows, 22) << index;
        // Item rectangles are in the units of col_width and row_height, so the character grid is
        // scaled before the comparison.
        TkRect window = {0, 0, f->columns * f->col_width, f->rows * f->row_height};
        std::vector<std::pair<const FormItem *, TkRect>> fields;
        for (int g = 0; g < f->group_count; g++) {
            const FormGroup *grp = &f->groups[g];
            for (int i = 0; i < grp->count; i++) {
                const FormItem *it = &grp->items[i];
                // A zero kind would slip past the kind tests below unnoticed, so it ends the test
                // here.
                ASSERT_NE(it->kind, 0) << index;
                // Item positions are relative to their group: a group at column 2 with an item at
                // 97 gives 99, which the next line skips.
                int col = grp->cx + it->cx, row = grp->cy + it->cy;
                if (col >= 99 || row >= 99) continue; // value carriers, never seen
                if (!(it->state & IS_VISIBLE)) continue;
                TkRect r = it->r;
                // Buttons are measured 2 units smaller at the sides and 4 at top and bottom, so
                // one whose left edge is -2 still passes as 0.
                if (it->kind == 'B') r = {r.left + 2, r.top + 4, r.right - 2, r.bottom - 4};
                // A check box or radio button is its control; the label may run on.
                if (it->kind == 'C' || it->kind == 'R')
                    r.right = std::min(r.right, r.left + 4 * f->col_width);
                EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= window.right &&
                            r.bottom <= window.bottom)
                    << index << " item " << it->id;
                // Only these three kinds are compared with each other; buttons, check boxes and
                // radio buttons are tested against the window alone.
                if (it->kind == 'E' || it->kind == 'N' || it->kind == 'L')
                    fields.push_back({it, r});
            }
        }
        // Starting b after a takes each pair once and never sets a field against itself.
        for (size_t a = 0; a < fields.size(); a++)
            for (size_t b = a + 1; b < fields.size(); b++)
                EXPECT_FALSE(overlap(fields[a].second, fields[b].second))
                    << index << ": " << fields[a].first->id << " and " << fields[b].first->id;
        tk_window_close(w);
    }
}

// Fills the lists while the form is being created, so they are complete before the snapshot is
// taken; other events just return 1.
int fill_fund_selection(int event, FormEvent *) {
    if (event != FE_CREATE) return 1;
    // Each form_set_text call on a list appends one entry, so the order here is the order on
    // screen.
    for (const char *o : {"Aggressive Growth", "Growth", "Growth & Income", "Income"})
        form_set_text(100, o);
    for (const char *f : {"Acorn Funds", "Benham Group", "Columbia Funds"})
        form_set_text(400, f);
    // Entries count from 0, so this marks the second family, the one with the star in the
    // snapshot.
    form_set_value(400, 1, 1);
    return 1;
}

TEST_F(ProgramForms, FundSelectionScreen) {
    TkWindow *w = form_open(FORM_FUND_SELECTION, fill_fund_selection, 0);
    ASSERT_NE(w, nullptr);
    // Lines end at their last visible character and the final one has no newline; the comparison
    // is exact, so padding added here would fail it.
    const char *expected =
        " ┌──────────────────────────────────────────────────────────────┐\n"
        " │Fund Measure             Comparison       Value       Show If │\n"
        " │                         >    =    <   (empty=any)     N/A?   │   [Report]\n"
        " │1 Year Return           (*)  ( )  ( )                   [ ]   │\n"
        " │3 Year Avg. Return      (*)  ( )  ( )                   [ ]   │\n"
        " │5 Year Avg. Return      (*)  ( )  ( )                   [ ]   │   [ Sort ]\n"
        " │10 Year Avg. Return     (*)  ( )  ( )                   [ ]   │\n"
        " │Yield                   (*)  ( )  ( )                   [ ]   │\n"
        " │Load (%)                (*)  ( )  ( )                   [ ]   │   [Cancel]\n"
        " │Expenses (%)            (*)  ( )  ( )                   [ ]   │\n"
        " │Min. Investment         (*)  ( )  ( )                   [ ]   │\n"
        " └──────────────────────────────────────────────────────────────┘\n"
        " Fund Objectives                       Fund Families\n"
        " ┌─────────────────────────────────▲▲  ┌───────────────────────────────────▲▲\n"
        " │ Aggressive Growth               ██  │ Acorn Funds                       ██\n"
        " │ Growth                          ░░  │*Benham Group                      ░░\n"
        " │ Growth & Income                 ░░  │ Columbia Funds                    ░░\n"
        " │ Income                          ░░  │                                   ░░\n"
        " │                                 ░░  │                                   ░░\n"
        " │                                 ░░  │                                   ░░\n"
        " │                                 ░░  │                                   ░░\n"
        " └─────────────────────────────────▼▼  └───────────────────────────────────▼▼";
    EXPECT_EQ(hl_text(w), expected);
}

} // namespace
