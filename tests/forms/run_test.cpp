// The form runtime through the headless port: opening, drawing, events, focus and item operations.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "forms/formint.h"
#include "ports/cell/cell.h"
#include "ports/headless/headless.h"
#include "tests/common/testdir.h"
#include "tests/forms/formtest.h"

namespace {

class FormRun : public ::testing::Test {
  protected:
    void SetUp() override {
        hl_reset();
        form_reset_for_tests();
        unsetenv("FORM");
        hl_clear_boxes();
    }
    void TearDown() override {
        StrList *l = tk_window_list();
        for (StrEntry *e = sl_first(l); e; e = sl_next(l, e))
            tk_window_close((TkWindow *)sl_data(e));
        sl_free(l);
        hl_pending();
        g_log = nullptr;
    }
    int focus(TkWindow *w) { return form_of_window(w)->current_id; }
    // Runs fn with the window's form current, as a callback would.
    template <class F> void in_form(TkWindow *w, F fn) {
        Form *f = form_of_window(w);
        Form *saved = form_current();
        (void)saved;
        current_for_test(f);
        fn();
        current_for_test(nullptr);
    }
    static void current_for_test(Form *f) { form_set_current_for_tests(f); }
    void key(int k, int control = 0) { hl_key(k, 0, control); }
    TempDir dir;
    EventLog log;
    FakeDefs defs;
};

// Fills the savings form the way the projection window does, from its create event.
void fill_savings(void) {
    form_set_text(151, " Periodic Investment");
    form_set_text(153, " Number of Years");
    form_set_text(154, " Ending Balance");
    form_set_value(100, 1200.0);
    form_set_value(102, 0.08 * 100);
    form_set_value(103, 10.0);
}

TEST_F(FormRun, SavingsProjectionScreen) {
    log.on_create = fill_savings;
    TkWindow *w = open_logged(1000, &log);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(log.str(), "create, enter");
    const char *expected = " ┌────────────────────────────────────────────────────────────┐\n"
                           " │ Enter four of the following fields to calculate the fifth: │\n"
                           " │                                                            │\n"
                           " │ Starting Balance                                   $1,200  │\n"
                           " │ Periodic Investment                                        │\n"
                           " │ Annual Rate of Return                              8.000%  │\n"
                           " │ Number of Years                                        10  │\n"
                           " │ Ending Balance                                             │\n"
                           " │                                                            │\n"
                           " │ Investment period:     (*) Annual       ( ) Monthly        │\n"
                           " └────────────────────────────────────────────────────────────┘\n"
                           " ┌────────────────────────────────────────────────────────────┐\n"
                           " │ Inflation Rate                                             │\n"
                           " │ Increase Investment with Inflation                     [ ] │\n"
                           " │ Adjust Ending Balance for Inflation                    [ ] │\n"
                           " └────────────────────────────────────────────────────────────┘\n"
                           "\n"
                           "        [Recalc]            [Graph ]            [Cancel]";
    EXPECT_EQ(hl_text(w), expected);
    // The focused field is highlighted; the other fields show as strips.
    std::vector<std::string> attrs;
    hl_screen(w, &attrs);
    EXPECT_NE(attrs[3].find("#"), std::string::npos) << attrs[3];
    EXPECT_NE(attrs[4].find("="), std::string::npos) << attrs[4];
    // The 64 x 19 cell window is centred in the 640 x 384 client area.
    EXPECT_EQ(w->x, (640 - 64 * 8) / 2);
    EXPECT_EQ(w->y, (384 - 19 * 16) / 2);
}

} // namespace
