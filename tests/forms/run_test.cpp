// The form runtime through the headless port: opening, drawing, events, focus and item operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "forms/formint.h"
#include "ports/cell/cell.h"
#include "ports/headless/headless.h"
#include "support/findfile.h"
#include "support/memory.h"
#include "tests/common/testdir.h"
#include "tests/forms/formtest.h"

namespace {

// Opens forms in the headless port, feeds them keys, clicks, commands and failing allocations, and
// checks what the user and the callback would see. A typical test opens a form with open_logged,
// clears the event log, injects input, then compares the logged events, the focused item or the
// screen text. The log, the box list and the form settings outlive a single step, so they are
// cleared or reset wherever an exact match follows. Calls that name only an item id need a current
// form, which in_form supplies outside a callback.
class FormRun : public FormTest {
  protected:
    // Several tests demand an exact number of message boxes, so boxes left by an earlier test have
    // to go before each one.
    void SetUp() override {
        FormTest::SetUp();
        hl_clear_boxes();
    }
    // Runs fn with the window's form current, as a callback would.
    template <class F> void in_form(TkWindow *w, F fn) {
        Form *f = form_of_window(w);
        Form *saved = form_current();
        (void)saved;
        // form_get_value and form_enable take an item id but no window, so the form they act on
        // must be made current first.
        current_for_test(f);
        fn();
        // No form is current afterwards; a later call on an item needs its own in_form.
        current_for_test(nullptr);
    }
    static void current_for_test(Form *f) { form_set_current_for_tests(f); }
    void key(int k, int control = 0) { hl_key(k, 0, control); }
};

// Fills the savings form the way the projection window does, from its create event.
void fill_savings(void) {
    form_set_text(151, " Periodic Investment");
    form_set_text(153, " Number of Years");
    form_set_text(154, " Ending Balance");
    // Field 101 gets no value here, so the screen test also covers blank fields beside filled
    // ones.
    form_set_value(100, 1200.0);
    // The field holds percent, not a fraction: 0.08 * 100 gives 8, drawn as 8.000%.
    form_set_value(102, 0.08 * 100);
    form_set_value(103, 10.0);
}

TEST_F(FormRun, SavingsProjectionScreen) {
    // Must be set before opening, because the create event arrives while open_logged is still
    // running.
    log.on_create = fill_savings;
    TkWindow *w = open_logged(1000, &log);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(log.str(), "create, enter");
    // Compared exactly, trailing spaces included. Counted from 0, the buttons are on row 17, with
    // [Recalc] in columns 6 to 13 and [Cancel] in columns 48 to 55; other tests click at columns
    // 10 and 50 of that row.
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
                           "      [Recalc]      [Graph ]      [Table ]      [Cancel]";
    EXPECT_EQ(hl_text(w), expected);
    // The focused field is highlighted; the other fields show as strips.
    std::vector<std::string> attrs;
    // The attribute rows run parallel to the text rows: row 3 is Starting Balance, which has the
    // focus, and row 4 is Periodic Investment, which does not.
    hl_screen(w, &attrs);
    EXPECT_NE(attrs[3].find("#"), std::string::npos) << attrs[3];
    EXPECT_NE(attrs[4].find("="), std::string::npos) << attrs[4];
    // The 64 x 19 cell window is centred in the 640 x 384 client area.
    EXPECT_EQ(w->x, (640 - 64 * 8) / 2);
    // With 8 x 16 pixel cells the window is 512 x 304 pixels, which puts it at x = 64 and y = 40.
    EXPECT_EQ(w->y, (384 - 19 * 16) / 2);
}

TEST_F(FormRun, ButtonAfterTypedFieldReportsTheFieldFirst) {
    TkWindow *w = open_logged(1000, &log);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(focus(w), 100);
    log.clear();
    hl_type("5");
    hl_click(w, 10, 17); // ~Recalc
    // The typed field reports itself as 100 and is left and entered again before button 1 is
    // heard, so a button's callback can already read the new value.
    EXPECT_EQ(log.str(), "100, leave, enter, 1");
    int16_t v = 0;
    float fv = 0;
    in_form(w, [&] { EXPECT_EQ(form_get_value(100, &fv), 1); });
    EXPECT_EQ(fv, 5.0f);
    (void)v;
}

TEST_F(FormRun, EnterAdvancesAndWraps) {
    TkWindow *w = open_logged(1000, &log);
    key(TK_KEY_ENTER);
    EXPECT_EQ(focus(w), 101);
    key(TK_KEY_TAB); // the inflation group
    EXPECT_EQ(focus(w), 200);
    log.clear();
    key(TK_KEY_ENTER); // the last edit field: back to the first
    EXPECT_EQ(focus(w), 100);
    // Nothing was typed, so the move logs no 100, just the change of focus.
    EXPECT_EQ(log.str(), "leave, enter");
    // F2 flips the mode for this form and later ones.
    TkEvent e = tk_event(TK_EV_COMMAND, w);
    e.command = FORM_CMD_ENTER_MODE;
    tk_send_event(w, &e);
    log.clear();
    key(TK_KEY_ENTER);
    EXPECT_EQ(focus(w), 100);
    // With advancing off, Enter still takes the field and enters it again, but the focus stays on
    // 100 and no leave is logged.
    EXPECT_EQ(log.str(), "enter");
    TkWindow *w2 = open_logged(1000, &log);
    EXPECT_EQ(form_of_window(w2)->flags & FORM_ENTER_ADVANCES, 0);
}

TEST_F(FormRun, FormVariableDecidesEnterMode) {
    struct {
        const char *value;
        bool on;
    } cases[] = {{nullptr, true},    {"enter", false},   {"x;Enter;y", false},
                 {"enter:on", true}, {"ENTER:ON", true}, {"other", true}};
    for (auto &c : cases) {
        // The mode is kept outside the single form, so without a reset one case could decide the
        // next.
        form_reset_for_tests();
        if (c.value)
            setenv("FORM", c.value, 1);
        else
            unsetenv("FORM");
        TkWindow *w = open_logged(1000, &log);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ((form_of_window(w)->flags & FORM_ENTER_ADVANCES) != 0, c.on)
            << (c.value ? c.value : "(none)");
        tk_window_close(w);
    }
    // The environment belongs to the whole process; later tests expect the default mode.
    unsetenv("FORM");
}

TEST_F(FormRun, MnemonicsWithControl) {
    TkWindow *w = open_logged(1000, &log);
    log.clear();
    key(18, 1); // Ctrl+R: ~Recalc
    EXPECT_EQ(log.str(), "leave, enter, 1");
    in_form(w, [&] { form_enable(1, 0); });
    log.clear();
    EXPECT_EQ(hl_key(18, 0, 1), 1); // the field is taken, then the dead button swallows it
    EXPECT_EQ(log.str(), "leave, enter");
    log.clear();
    // A control key arrives as the letter's place in the alphabet: 'c' is 99, less 96 gives 3,
    // just as 'r' gives the 18 used above.
    key('c' - 96, 1); // ~Cancel
    EXPECT_EQ(log.str(), "leave, enter, 2");
}

TEST_F(FormRun, EscapeWhileTypingThenAgain) {
    log.on_create = fill_savings;
    TkWindow *w = open_logged(1000, &log);
    log.clear();
    hl_type("77");
    key(TK_KEY_ESCAPE);
    // No 100 is logged: the typed 77 is dropped unreported and the field is entered again with its
    // old value.
    EXPECT_EQ(log.str(), "enter");
    EXPECT_NE(hl_text(w).find("$1,200"), std::string::npos);
    log.clear();
    key(TK_KEY_ESCAPE);
    EXPECT_EQ(log.str(), "cancel");
    // A callback keeping the form on cancel keeps it; returning 0 closes it.
    log.results[FE_CANCEL] = 0;
    key(TK_KEY_ESCAPE);
    EXPECT_EQ(hl_find_window("Savings Projection"), nullptr);
}

TEST_F(FormRun, SpaceClearsAFieldOnce) {
    log.on_create = fill_savings;
    TkWindow *w = open_logged(1000, &log);
    log.clear();
    key(' ');
    // Clearing counts as a change, so 100 is reported; the second space finds the field already
    // empty and logs only enter.
    EXPECT_EQ(log.str(), "100, enter");
    EXPECT_EQ(hl_text(w).find("$1,200"), std::string::npos);
    log.clear();
    key(' ');
    EXPECT_EQ(log.str(), "enter");
    // A marker value: form_get_value returns 0 for an empty field and must leave the caller's
    // variable alone.
    float v = 3;
    in_form(w, [&] { EXPECT_EQ(form_get_value(100, &v), 0); });
    EXPECT_EQ(v, 3); // unchanged
}

TEST_F(FormRun, CreateRefusedLeavesNoWindowAndNoMessage) {
    log.results[FE_CREATE] = 0;
    EXPECT_EQ(open_logged(1000, &log), nullptr);
    // A refusal by the callback is not a failure, so unlike the openings that fail it shows no
    // box.
    EXPECT_TRUE(hl_boxes().empty());
    EXPECT_TRUE(hl_window_titles().empty());
}

TEST_F(FormRun, FailedOpeningsShowTheStatus) {
    EXPECT_EQ(open_logged(62000, &log), nullptr); // no such index entry
    ASSERT_EQ(hl_boxes().size(), 1u);
    EXPECT_EQ(hl_boxes()[0], "error: Unable to create form: Resource error.");
    hl_clear_boxes();
    // The group announces 2 items but only one follows, so the form is incomplete although its
    // index entry is found.
    defs.define(62002, 62003, {"I 0 0 10 5 'x' 1", "G 0 0 10 5 2", "T 1 0 0 5 1 'a'"});
    EXPECT_EQ(open_logged(62002, &log), nullptr); // an item never read
    ASSERT_EQ(hl_boxes().size(), 1u);
    EXPECT_EQ(hl_boxes()[0], "error: Unable to create form: Resource error.");
    hl_clear_boxes();
    mem_fail_after(0);
    EXPECT_EQ(open_logged(1000, &log), nullptr);
    // Reset right after the attempt, so that the failure does not reach the checks and later
    // openings.
    mem_fail_reset();
    ASSERT_EQ(hl_boxes().size(), 1u);
    EXPECT_EQ(hl_boxes()[0], "error: Unable to create form: Out of memory.");
}

TEST_F(FormRun, OutOfMemoryAtEveryStepOfOpening) {
    bool opened = false;
    // Each pass lets one more allocation succeed before the failure, so every allocation on the
    // way to an open form gets its turn to fail. The loop ends at the first n that opens; 5000
    // only bounds it if none does.
    for (long n = 0; n < 5000 && !opened; n++) {
        hl_clear_boxes();
        mem_fail_after(n);
        TkWindow *w = open_logged(1000, &log);
        mem_fail_reset();
        if (w) {
            opened = true;
            tk_window_close(w);
        } else {
            // Each failure must give exactly one message and leave no window behind, wherever it
            // struck.
            ASSERT_EQ(hl_boxes().size(), 1u) << n;
            EXPECT_EQ(hl_boxes()[0], "error: Unable to create form: Out of memory.") << n;
            EXPECT_TRUE(hl_window_titles().empty());
        }
    }
    // Without this, running into the bound would pass unnoticed.
    EXPECT_TRUE(opened);
}

TEST_F(FormRun, TabAndArrowNavigation) {
    defs.define(62010, 62011,
                {"I 0 0 40 10 'Nav' 3", "G 0 0 40 4 4", "E 10 0 0 5 1 I 3", "E 11 10 0 5 1 I 3",
                 "E 12 0 1 5 1 I 3", "E 13 10 1 5 1 I 3", "G 0 5 40 1 1", "E 20 0 0 5 1 I 3",
                 "G 0 7 40 1 1", "E 30 0 0 5 1 I 3"});
    TkWindow *w = open_logged(62010, &log);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(focus(w), 10);
    struct {
        int key;
        int focus;
    } steps[] = {{TK_KEY_RIGHT, 11}, {TK_KEY_RIGHT, 12},    {TK_KEY_UP, 10},    {TK_KEY_DOWN, 12},
                 {TK_KEY_DOWN, 11},  {TK_KEY_DOWN, 13},     {TK_KEY_DOWN, 20},  {TK_KEY_TAB, 30},
                 {TK_KEY_TAB, 13},   {TK_KEY_BACK_TAB, 30}, {TK_KEY_UP, 20},    {TK_KEY_UP, 13},
                 {TK_KEY_LEFT, 12},  {TK_KEY_LEFT, 11},     {TK_KEY_FIRST, 10}, {TK_KEY_LAST, 30}};
    // Each step starts from the focus the last one left, so the order matters. Right and Left
    // follow reading order (11 to 12); Down and Up follow columns (12 to 11, the top of the next
    // one) and cross into the neighbouring group at the end (13 to 20). Tab from 30 wraps to 13,
    // the item last used in the first group.
    for (auto &s : steps) {
        key(s.key);
        EXPECT_EQ(focus(w), s.focus) << s.key;
    }
    // A click on a field moves the focus there.
    log.clear();
    // Row 5 is where the second group starts, and its field 20 covers columns 0 to 4.
    hl_click(w, 1, 5);
    EXPECT_EQ(focus(w), 20);
    EXPECT_EQ(log.str(), "leave, enter");
}

TEST_F(FormRun, TabVisitsGroupsInOrderAndWraps) {
    defs.define(62030, 62031,
                {"I 0 0 40 10 'Tab' 3", "G 0 0 40 2 2", "E 10 0 0 5 1 I 3", "E 11 0 1 5 1 I 3",
                 "G 0 3 40 1 1", "E 20 0 0 5 1 I 3", "G 0 5 40 1 2", "T 1 0 0 5 1 'x'",
                 "E 30 10 0 5 1 I 3"});
    TkWindow *w = open_logged(62030, &log);
    ASSERT_NE(w, nullptr);
    // Starting from 10. The third group begins with a text, which cannot take the focus, so Tab
    // lands on 30.
    int order[] = {20, 30, 10, 20};
    for (int id : order) {
        key(TK_KEY_TAB);
        EXPECT_EQ(focus(w), id);
    }
    key(TK_KEY_BACK_TAB);
    EXPECT_EQ(focus(w), 10);
    key(TK_KEY_DOWN);
    EXPECT_EQ(focus(w), 11);
    key(TK_KEY_TAB);
    key(TK_KEY_TAB);
    key(TK_KEY_TAB); // back in the first group: its remembered item
    EXPECT_EQ(focus(w), 11);
    key(TK_KEY_UP);
    key(TK_KEY_UP); // from the top of the only column: the previous group's last item
    EXPECT_EQ(focus(w), 30);
}

TEST_F(FormRun, CancelButtonClosesWhenTheCallbackSaysSo) {
    TkWindow *w = open_logged(1000, &log);
    ASSERT_NE(w, nullptr);
    hl_click(w, 50, 17); // ~Cancel kept open
    EXPECT_NE(hl_find_window("Savings Projection"), nullptr);
    // Results are keyed by the number the callback receives; for a button that is its item id,
    // here 2 for Cancel.
    log.results[2] = 0;
    hl_click(w, 50, 17);
    EXPECT_EQ(hl_find_window("Savings Projection"), nullptr);
}

// However the window goes, its callback hears FE_DESTROYED once, last; a form
// refused at its creation never does (its opener keeps what it handed over).
TEST_F(FormRun, DestroyedReachesTheCallbackOnceHoweverTheWindowGoes) {
    enum Way { CALLBACK_ZERO, CLOSED_FROM_OUTSIDE, CLOSE_BOX_ZERO };
    for (Way way : {CALLBACK_ZERO, CLOSED_FROM_OUTSIDE, CLOSE_BOX_ZERO}) {
        // A fresh log for each way, since the count of "destroyed" below must cover one window
        // only.
        EventLog run;
        TkWindow *w = open_logged(1000, &run);
        ASSERT_NE(w, nullptr);
        run.clear();
        if (way == CALLBACK_ZERO) {
            run.results[2] = 0;
            hl_click(w, 50, 17); // ~Cancel
        } else if (way == CLOSED_FROM_OUTSIDE) {
            tk_window_close(w);
        } else {
            run.results[FE_CANCEL] = 0;
            hl_close_box(w);
        }
        // Lets queued events run first, so a late or second "destroyed" would be caught by the
        // checks.
        hl_pending();
        EXPECT_EQ(hl_find_window("Savings Projection"), nullptr) << way;
        ASSERT_FALSE(run.events.empty()) << way;
        EXPECT_EQ(run.events.back(), "destroyed") << way;
        EXPECT_EQ(std::count(run.events.begin(), run.events.end(), "destroyed"), 1) << way;
        // Only the address is compared; the window itself is gone by now.
        EXPECT_EQ(run.destroyed_window, w) << way;
    }
    log.results[FE_CREATE] = 0;
    EXPECT_EQ(open_logged(1000, &log), nullptr);
    EXPECT_EQ(log.str(true), "create");
}

TEST_F(FormRun, RadioRunOfMoreThanThirtyStops) {
    // The group's count of 31 must match the radio items added by the loop, which form one
    // unbroken run.
    std::vector<std::string> lines = {"I 0 0 40 20 'R' 1", "G 0 0 40 20 31"};
    for (int i = 0; i < 31; i++)
        lines.push_back("R " + std::to_string(300 + i) + " 0 0 5 1 'r'");
    defs.define(62040, 62041, lines);
    // The block runs in a child process, because the form code is expected to end it with status
    // 70. Reaching exit(0) means the form opened, and fails the test.
    EXPECT_EXIT(
        {
            open_logged(62040, &log);
            hl_pending();
            exit(0);
        },
        ::testing::ExitedWithCode(70), "");
}

TEST_F(FormRun, CommandsAndCloseRequests) {
    TkWindow *w = open_logged(1000, &log);
    log.clear();
    hl_type("12");
    TkEvent e = tk_event(TK_EV_COMMAND, w);
    e.command = 262;
    tk_send_event(w, &e);
    // The pending 12 is reported before the command, so a command's callback sees current values.
    EXPECT_EQ(log.str(), "100, enter, command 262");
    log.clear();
    hl_type("3");
    hl_close_box(w);
    // The typed value is reported even though the form is asked to close; as the callback keeps
    // the form, the field is then entered again.
    EXPECT_EQ(log.str(), "100, cancel, enter");
    log.results[FE_CANCEL] = 0;
    hl_close_box(w);
    EXPECT_EQ(hl_find_window("Savings Projection"), nullptr);
}

TEST_F(FormRun, HelpGoesFromItemToGroupToForm) {
    // Static so that the hook's lambda can reach it without a capture.
    static std::string topic;
    form_set_help_hook([](const char *t) { topic = t ? t : "(none)"; });
    defs.define(62020, 62021,
                {"I 0 0 40 10 'H' 2 ? form", "G 0 0 40 4 2 ? group", "E 10 0 0 5 1 I 3 ? item",
                 "E 11 10 0 5 1 I 3", "G 0 5 40 1 1", "E 20 0 0 5 1 I 3"});
    TkWindow *w = open_logged(62020, &log);
    key(TK_KEY_HELP);
    EXPECT_EQ(topic, "item");
    key(TK_KEY_TAB);
    key(TK_KEY_TAB);
    // The two Tabs went to 20 and back to 10; Right then reaches 11, which has no topic of its own
    // and falls back to its group's.
    key(TK_KEY_RIGHT);
    EXPECT_EQ(focus(w), 11);
    key(TK_KEY_HELP);
    EXPECT_EQ(topic, "group");
    // Moves on to 20, where neither the item nor its group has a topic, leaving the form's. The
    // command must find it just as the help key does.
    key(TK_KEY_DOWN);
    TkEvent e = tk_event(TK_EV_COMMAND, w);
    e.command = FORM_CMD_HELP;
    tk_send_event(w, &e);
    EXPECT_EQ(topic, "form");
    // The hook is not tied to one form, so it is removed before other tests run.
    form_set_help_hook(nullptr);
}

TEST_F(FormRun, SendAndAppData) {
    // Opened directly to hand over 77 as the application data, which is read back and replaced
    // below.
    TkWindow *w = form_open(1000, log_callback, 77);
    g_log = &log;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(form_app_data(w), 77);
    form_set_app_data(w, 78);
    EXPECT_EQ(form_app_data(w), 78);
    log.clear();
    EXPECT_EQ(form_send(w, 50), 1);
    EXPECT_EQ(log.str(), "50");
    // A zero result closes the form for a sent number too, just as it does for a button.
    log.results[50] = 0;
    form_send(w, 50);
    hl_pending();
    EXPECT_EQ(hl_find_window("Savings Projection"), nullptr);
}

} // namespace
