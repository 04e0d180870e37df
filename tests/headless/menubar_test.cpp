// The character screen's menu bar, as the terminal program runs it: opening
// at the current menu command, moving, choosing, disabled items, Home, F10 and
// Escape, clicks, and Alt with a letter that names no menu.
#include "app/shell.h"
#include "ports/cell/cell.h"
#include "ports/headless/headless.h"

#include <gtest/gtest.h>

namespace {

struct MenuBar : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(hl_reset());
        shell_reset();
        shell_set_parts(nullptr);
    }
    std::string state() {
        int top, item;
        cell_menubar_state(&top, &item);
        return std::to_string(top) + "/" + std::to_string(item);
    }
};

TEST_F(MenuBar, OpensAtTheCurrentCommandAndChoosesWithEnter) {
    tk_menu_set_current(1026);
    hl_key(TK_KEY_F(10));
    EXPECT_EQ(state(), "3/1"); // Compare, "Individual Funds"
    std::vector<std::string> s = hl_full_screen();
    EXPECT_NE(s[3].find("Individual Funds"), std::string::npos);
    hl_key(TK_KEY_DOWN);
    hl_key(TK_KEY_ENTER);
    EXPECT_FALSE(cell_menubar_is_open());
    EXPECT_EQ(shell_current_menu(), 1027); // "Fund Families" ran
}

TEST_F(MenuBar, MovesSkipSeparatorsAndWrap) {
    hl_key('f', 0, 0, 1); // Alt+F: File
    EXPECT_EQ(state(), "0/0");
    hl_key(TK_KEY_DOWN);
    hl_key(TK_KEY_DOWN);
    EXPECT_EQ(state(), "0/2"); // &Save
    hl_key(TK_KEY_DOWN);
    EXPECT_EQ(state(), "0/4"); // past the separator: Printer Setup...
    hl_key(TK_KEY_UP);
    hl_key(TK_KEY_UP);
    hl_key(TK_KEY_UP);
    hl_key(TK_KEY_UP);
    EXPECT_EQ(state(), "0/7"); // wrapped to &Quit
    hl_key(TK_KEY_LEFT);
    EXPECT_EQ(state(), "4/0"); // Window
    hl_key(TK_KEY_ESCAPE);
    EXPECT_FALSE(cell_menubar_is_open());
}

TEST_F(MenuBar, DisabledItemsAreNotChosen) {
    shell_default_menu(); // Close is off
    hl_key('f', 0, 0, 1);
    hl_key('c'); // &Close by its letter: disabled, the menu stays open
    EXPECT_TRUE(cell_menubar_is_open());
    std::vector<std::string> s = hl_full_screen();
    EXPECT_NE(s[3].find("Close"), std::string::npos);
    hl_key('q'); // &Quit
    EXPECT_FALSE(cell_menubar_is_open());
    EXPECT_TRUE(hl_ended());
}

TEST_F(MenuBar, DisabledItemsArePassedOverAndHomeGoesToTheFirst) {
    shell_default_menu(); // Close, Save and Print are off
    hl_key('f', 0, 0, 1);
    EXPECT_EQ(state(), "0/0"); // &Open
    hl_key(TK_KEY_DOWN);
    EXPECT_EQ(state(), "0/4"); // past Close, Save and the separator: Printer Setup...
    hl_key(TK_KEY_DOWN);
    EXPECT_EQ(state(), "0/7"); // past Print: &Quit
    hl_key(TK_KEY_LINE_START);
    EXPECT_EQ(state(), "0/0");
    hl_key(TK_KEY_UP);
    EXPECT_EQ(state(), "0/7"); // wrapped
    hl_key('c', 0, 0, 1);      // Alt and another menu's letter moves there
    EXPECT_EQ(state(), "3/0");
    hl_key(TK_KEY_F(10)); // F10 closes the bar it opens
    EXPECT_FALSE(cell_menubar_is_open());
    // At a current command that cannot be chosen the bar opens on the first that can.
    tk_menu_set_current(259); // &Save, off
    hl_key(TK_KEY_F(10));
    EXPECT_EQ(state(), "0/0");
}

TEST_F(MenuBar, ClicksOpenMoveChooseAndClose) {
    // Titles from column 2, three apart: File 2-5, Edit 9-12, Projection
    // 16-25, Compare 29-35; Compare's menu spans columns 28-52.
    int before = shell_current_menu();
    EXPECT_FALSE(cell_menu_click(30, 5)); // below the closed bar: not the bar's
    EXPECT_TRUE(cell_menu_click(30, 0));  // on "Compare"
    EXPECT_EQ(state(), "3/0");
    std::vector<std::string> s = hl_full_screen();
    EXPECT_NE(s[4].find("Fund Families"), std::string::npos);
    EXPECT_TRUE(cell_menu_click(3, 0)); // another title opens that menu
    EXPECT_EQ(state(), "0/0");
    EXPECT_TRUE(cell_menu_click(3, 0)); // the open menu's own title closes it
    EXPECT_FALSE(cell_menubar_is_open());
    cell_menu_click(30, 0);
    EXPECT_TRUE(cell_menu_click(60, 4)); // beside the menu: it closes, nothing runs
    EXPECT_FALSE(cell_menubar_is_open());
    EXPECT_EQ(shell_current_menu(), before);
    cell_menu_click(30, 0);
    EXPECT_TRUE(cell_menu_click(31, 4)); // on "Fund Families"
    EXPECT_FALSE(cell_menubar_is_open());
    EXPECT_EQ(shell_current_menu(), 1027);
    shell_default_menu();
    cell_menu_click(3, 0);
    cell_menu_click(4, 3); // &Close is off: the menu stays open
    cell_menu_click(4, 5); // so does a click on the separator
    EXPECT_EQ(state(), "0/0");
    EXPECT_FALSE(hl_ended());
}

struct Keys {
    std::vector<TkEvent> got;
};
int key_recorder(TkWindow *w, TkEvent *e) {
    if (e->kind != TK_EV_KEY) return 0;
    static_cast<Keys *>(tk_window_data(w))->got.push_back(*e);
    return 1;
}

TEST_F(MenuBar, AltAndALetterOfNoMenuIsTheWindowsMnemonicKey) {
    Keys keys;
    TkWindow *w = tk_window_create("Keys", key_recorder, &keys);
    ASSERT_NE(w, nullptr);
    tk_window_place(w, 0, 0, 160, 64);
    tk_window_show(w, 1);
    hl_key('X', 0, 0, 1); // Alt+Shift+X: no menu has X
    EXPECT_FALSE(cell_menubar_is_open());
    ASSERT_EQ(keys.got.size(), 1u);
    EXPECT_EQ(keys.got[0].key, 'x' - 96);
    EXPECT_EQ(keys.got[0].control, 1);
    EXPECT_EQ(keys.got[0].shift, 0);
    hl_key('w', 0, 0, 1); // Alt+W is the Window menu's
    EXPECT_TRUE(cell_menubar_is_open());
    EXPECT_EQ(keys.got.size(), 1u);
    tk_window_close(w);
}

// Ctrl+H, I, J and M reach a terminal program as Backspace, Tab, newline and
// Enter: Alt is the way to press a button marked with one of them, and Alt
// with one that marks nothing must not erase, move or press anything.
TEST_F(MenuBar, AltWithTheLettersCtrlCannotSendPressesOnlyAMarkedControl) {
    Keys keys;
    TkWindow *w = tk_window_create("Keys", key_recorder, &keys);
    ASSERT_NE(w, nullptr);
    tk_window_place(w, 0, 0, 320, 64);
    TkRect r{0, 0, 80, 16};
    tk_control_create(w, TK_PUSH_BUTTON, 1, &r, " ~Help ", 1, 1);
    r.top = 16, r.bottom = 32;
    tk_control_create(w, TK_CHECK_BOX, 2, &r, "~Inflation", 1, 0); // disabled: still its letter
    tk_window_show(w, 1);
    struct Case {
        int letter;
        bool reaches; // as Ctrl+letter
    } cases[] = {{'h', true}, {'i', true},  {'j', false}, {'m', false},
                 {'H', true}, {'M', false}, {'x', true}}; // a letter that is no editing key passes
                                                          // on as before
    for (const Case &c : cases) {
        keys.got.clear();
        int beeps = hl_beeps();
        EXPECT_EQ(hl_key(c.letter, 0, 0, 1), 1) << (char)c.letter;
        EXPECT_FALSE(cell_menubar_is_open());
        if (c.reaches) {
            ASSERT_EQ(keys.got.size(), 1u) << (char)c.letter;
            EXPECT_EQ(keys.got[0].key, (c.letter | 0x20) - 96);
            EXPECT_EQ(keys.got[0].control, 1);
        } else {
            EXPECT_TRUE(keys.got.empty()) << (char)c.letter;
            EXPECT_EQ(hl_beeps(), beeps + 1) << (char)c.letter;
        }
    }
    // Without a window Alt+M reaches nothing and opens nothing.
    tk_window_close(w);
    EXPECT_EQ(hl_key('m', 0, 0, 1), 1);
    EXPECT_FALSE(cell_menubar_is_open());
}

std::string hints() {
    std::string out;
    for (const CellKeyHint &h : cell_key_hints())
        out += (out.empty() ? "" : " | ") + h.key + " " + h.label + (h.enabled ? "" : " (off)");
    return out;
}

// The key bar names what the keys do now.
TEST_F(MenuBar, KeyHintsFollowTheMenuBarAndTheActiveWindow) {
    EXPECT_EQ(hints(), "F1 Help | F10 Menu | Alt+F File | Alt+E Edit | Alt+P Projection | "
                       "Alt+C Compare | Alt+W Window");
    Keys keys;
    TkWindow *w = tk_window_create("Keys", key_recorder, &keys);
    tk_window_place(w, 0, 0, 320, 64);
    TkRect r{0, 0, 80, 16};
    tk_control_create(w, TK_PUSH_BUTTON, 1, &r, "~Recalc", 1, 0);
    tk_control_create(w, TK_PUSH_BUTTON, 2, &r, " ~Graph ", 1, 1);
    tk_control_create(w, TK_PUSH_BUTTON, 3, &r, "Hidden ~X", 0, 1);
    tk_control_create(w, TK_PUSH_BUTTON, 4, &r, "~Cancel", 1, 1);
    tk_control_create(w, TK_PUSH_BUTTON, 7, &r, " ~Sort ", 1, 1);
    tk_control_create(w, TK_PUSH_BUTTON, 5, &r, "No letter", 1, 1);
    tk_control_create(w, TK_CHECK_BOX, 6, &r, "~Inflation", 1, 1);
    tk_window_show(w, 1);
    // Alt+C opens the Compare menu and Alt+S is Save: Ctrl presses Cancel and Sort.
    EXPECT_EQ(hints(), "F1 Help | F10 Menu | Alt+R Recalc (off) | Alt+G Graph | Ctrl+C Cancel | "
                       "Ctrl+S Sort");
    hl_key(TK_KEY_F(10));
    ASSERT_TRUE(cell_menubar_is_open());
    EXPECT_EQ(hints(), "←→ Menu | ↑↓ Item | Enter Choose | Esc Close");
    hl_key(TK_KEY_ESCAPE);
    tk_window_close(w);
}

} // namespace
