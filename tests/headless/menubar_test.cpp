// The character screen's menu bar: opening at the current menu command,
// moving, choosing, disabled items, Escape.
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

} // namespace
