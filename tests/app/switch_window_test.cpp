// The Switch to Window form through the form runtime and the headless port.
#include "app/shell.h"
#include "app/window_list.h"
#include "ports/headless/headless.h"

#include <gtest/gtest.h>

#include <map>

namespace {

std::map<TkWindow *, int> refuse;

int plain_window(TkWindow *w, TkEvent *e) {
    if (e->kind == TK_EV_CLOSE) {
        if (!refuse.count(w)) tk_window_close(w);
        return 1;
    }
    return 0;
}

// Windows opened later lie in front of earlier ones, so a test that opens A and then B sees the
// order B, A.
TkWindow *window(const char *title) {
    TkWindow *w = tk_window_create(title, plain_window, nullptr);
    tk_window_place(w, 8, 16, 78 * 8, 22 * 16);
    tk_window_show(w, 1);
    hl_pending();
    return w;
}

// Works on the shell without start-up: no test here calls hl_start(). With null parts set, the
// Switch to Window command opens the program's own form and not a fake.
struct SwitchWindow : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(hl_reset());
        shell_reset();
        shell_set_parts(nullptr);
        refuse.clear();
    }
    // The Switch to Window window (it has no title), or nullptr.
    TkWindow *form() {
        TkWindow *w = shell_single(SW_SWITCH);
        // A form the shell still knows but no longer shows counts as closed.
        return w && shell_window_shown(w) ? w : nullptr;
    }
    // Clicks the row of the list that shows title.
    void click_title(const char *title) {
        TkWindow *w = form();
        ASSERT_NE(w, nullptr);
        std::vector<std::string> lines = hl_screen(w);
        for (size_t r = 0; r < lines.size(); r++) {
            size_t at = lines[r].find(title);
            // Rows 0 and 1 are skipped, so a match there is not taken for an entry. Of several
            // rows with the title the top one is clicked, which SameTitlesReachTheFrontMost needs.
            if (at != std::string::npos && r > 1) {
                hl_click(w, (int)at + 1, (int)r);
                return;
            }
        }
        FAIL() << "no row shows " << title;
    }
};

TEST_F(SwitchWindow, ListsTheOtherWindowsFrontToBackAndSwitchesOnAClick) {
    window("Articles");
    window("Fund Report");
    hl_menu(CMD_SWITCH_WINDOW);
    TkWindow *w = form();
    ASSERT_NE(w, nullptr);
    std::string text = hl_text(w);
    EXPECT_NE(text.find("Switch to..."), std::string::npos);
    size_t report = text.find("Fund Report"), articles = text.find("Articles");
    ASSERT_NE(report, std::string::npos);
    ASSERT_NE(articles, std::string::npos);
    EXPECT_LT(report, articles);
    EXPECT_TRUE(tk_menu_enabled(CMD_CLOSE));
    EXPECT_FALSE(tk_menu_enabled(CMD_PRINT));
    EXPECT_TRUE(tk_menu_enabled(CMD_PRINTER_SETUP));
    click_title("Articles");
    // The chosen window moves to the front and the form closes itself, so only the two listed
    // windows remain.
    EXPECT_EQ(hl_window_titles(), (std::vector<std::string>{"Articles", "Fund Report"}));
    EXPECT_EQ(shell_single(SW_SWITCH), nullptr);
}

TEST_F(SwitchWindow, SameTitlesReachTheFrontMost) {
    TkWindow *back = window("Fund Report");
    window("Fund Detail");
    TkWindow *front = window("Fund Report");
    // Puts the list in the order Fund Detail, front, back, with neither Fund Report active. The
    // click on the upper of the two equal titles has to reach front.
    tk_window_front(hl_find_window("Fund Detail"));
    hl_menu(CMD_SWITCH_WINDOW);
    click_title("Fund Report");
    EXPECT_EQ(tk_active_window(), front);
    EXPECT_NE(tk_active_window(), back);
}

TEST_F(SwitchWindow, CancelAndOneWindowAndClosingWindowsBehindIt) {
    window("A");
    hl_menu(CMD_SWITCH_WINDOW);
    EXPECT_EQ(form(), nullptr);
    EXPECT_EQ(hl_boxes(), (std::vector<std::string>{"note: No windows to switch to."}));
    window("B");
    hl_menu(CMD_SWITCH_WINDOW);
    ASSERT_NE(form(), nullptr);
    hl_key(TK_KEY_ESCAPE);
    EXPECT_EQ(form(), nullptr);
    // Cancelling leaves the order as it was before the form opened.
    EXPECT_EQ(hl_window_titles(), (std::vector<std::string>{"B", "A"}));

    // Open it, then close a window behind it: on its next activation fewer
    // than two are left and it closes itself.
    hl_menu(CMD_SWITCH_WINDOW);
    TkWindow *w = form();
    ASSERT_NE(w, nullptr);
    tk_window_close(hl_find_window("A"));
    // The form is in front already, so B has to be raised first for raising w to be a new
    // activation.
    tk_window_front(hl_find_window("B"));
    tk_window_front(w);
    hl_pending();
    EXPECT_EQ(form(), nullptr);
    EXPECT_EQ(hl_window_titles(), (std::vector<std::string>{"B"}));
    EXPECT_EQ(hl_boxes().back(), "note: No windows to switch to.");
}

TEST_F(SwitchWindow, OkTakesTheEntryUnderTheCursor) {
    window("A");
    window("B");
    hl_menu(CMD_SWITCH_WINDOW);
    hl_key(TK_KEY_DOWN);    // the list has the focus: from "B" to "A"
    // 'o' is 111 and 111 - 96 gives 15, the control code for the letter with Ctrl held.
    hl_key('o' - 96, 0, 1); // Ctrl+O: the "  ~OK  " button
    EXPECT_EQ(form(), nullptr);
    EXPECT_EQ(hl_window_titles(), (std::vector<std::string>{"A", "B"}));
}

} // namespace
