// Windows, events, controls, keys and menus of the headless port.
#include "support/memory.h"
#include "support/strlist.h"
#include "toolkit/menu_resource.h"
#include "ports/cell/cell.h"
#include "ports/headless/headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// Every event a test window got, as short words: "activate 1", "key 9", ...
std::map<TkWindow *, std::vector<std::string>> seen;
std::map<TkWindow *, int> refuse_close;

int recorder(TkWindow *w, TkEvent *e) {
    std::vector<std::string> &log = seen[w];
    switch (e->kind) {
    case TK_EV_ACTIVATE:
        log.push_back("activate " + std::to_string(e->active));
        break;
    case TK_EV_KEY:
        log.push_back("key " + std::to_string(e->key) + (e->control ? " ctrl" : "") +
                      (e->shift ? " shift" : ""));
        break;
    case TK_EV_REDRAW:
        log.push_back("redraw");
        break;
    case TK_EV_MOUSE_DOWN:
        log.push_back("mouse " + std::to_string(e->x) + "," + std::to_string(e->y));
        break;
    case TK_EV_CONTROL:
        log.push_back("control " + std::to_string(e->id) + " " + std::to_string(e->action));
        break;
    case TK_EV_CLOSE:
        log.push_back("close");
        if (!refuse_close[w]) tk_window_close(w); // closing from inside its own handler
        break;
    case TK_EV_DESTROYED:
        log.push_back("destroyed");
        break;
    default:
        return 0;
    }
    return 1;
}

struct Windows : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(hl_reset());
        seen.clear();
        refuse_close.clear();
    }
    TkWindow *open(const char *title) {
        TkWindow *w = tk_window_create(title, recorder, nullptr);
        tk_window_place(w, 8, 16, 30 * CELL_W, 8 * CELL_H);
        tk_window_show(w, 1);
        hl_pending();
        return w;
    }
};

TEST_F(Windows, HiddenWindowsAreNotListedAndShownOnesAreFrontToBack) {
    TkWindow *hidden = tk_window_create("Hidden", recorder, nullptr);
    EXPECT_TRUE(hl_window_titles().empty());
    EXPECT_EQ(tk_active_window(), nullptr);
    TkWindow *a = open("A");
    TkWindow *b = open("B");
    EXPECT_EQ(hl_window_titles(), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(tk_active_window(), b);
    tk_window_front(a);
    EXPECT_EQ(hl_window_titles(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(seen[b], (std::vector<std::string>{"activate 1", "redraw", "activate 0"}));
    EXPECT_EQ(seen[a].back(), "activate 1");
    tk_window_show(hidden, 1);
    EXPECT_EQ(tk_active_window(), hidden);
    char buf[4];
    EXPECT_EQ(tk_window_title(hidden, buf, sizeof buf), 3); // cut to fit, terminated
    EXPECT_STREQ(buf, "Hid");
}

TEST_F(Windows, CloseFromOwnHandlerDeliversDestroyedAndActivatesTheNext) {
    TkWindow *a = open("A");
    TkWindow *b = open("B");
    hl_close_box(b);
    EXPECT_EQ(seen[b].back(), "destroyed");
    EXPECT_EQ(tk_active_window(), a);
    EXPECT_EQ(seen[a].back(), "activate 1");
    EXPECT_EQ(hl_window_titles(), (std::vector<std::string>{"A"}));
    refuse_close[a] = 1;
    hl_close_box(a);
    EXPECT_EQ(hl_window_titles(), (std::vector<std::string>{"A"}));
}

int closes_again(TkWindow *w, TkEvent *e) {
    seen[w].push_back(std::to_string(e->kind));
    if (e->kind == TK_EV_DESTROYED) tk_window_close(w);
    return 1;
}

TEST_F(Windows, ClosingAgainFromTheDestroyedEventDoesNothing) {
    TkWindow *w = tk_window_create("A", closes_again, nullptr);
    tk_window_show(w, 1);
    tk_window_close(w);
    EXPECT_EQ(std::count(seen[w].begin(), seen[w].end(), std::to_string(TK_EV_DESTROYED)), 1);
    EXPECT_TRUE(hl_window_titles().empty());
}

TEST_F(Windows, KeysGoToTheActiveWindowAndAcceleratorsBecomeCommands) {
    TkWindow *a = open("A");
    TkWindow *b = open("B");
    hl_key(TK_KEY_TAB);
    hl_key(18, 0, 1); // Ctrl+R arrives as its control code
    hl_key(TK_KEY_BACK_TAB, 1);
    std::vector<std::string> keys;
    for (const std::string &s : seen[b])
        if (s.rfind("key", 0) == 0) keys.push_back(s);
    EXPECT_EQ(keys, (std::vector<std::string>{"key 9", "key 18 ctrl", "key 315 shift"}));
    // Ctrl+F6 (command 1) brings the bottom-most window to the front.
    hl_key(TK_KEY_F(6), 0, 1);
    EXPECT_EQ(tk_active_window(), a);
    // Ctrl+F4 (command 3) sends the active window a close request.
    hl_key(TK_KEY_F(4), 0, 1);
    EXPECT_EQ(seen[a].back(), "destroyed");
    EXPECT_EQ(tk_active_window(), b);
}

TEST_F(Windows, InvalidateErasesThenAsksForARedrawOnce) {
    TkWindow *a = open("A");
    TkCanvas *c = tk_window_canvas(a);
    tk_draw_text(c, 0, 11, "old", -1);
    TkRect r{0, 0, 16, 16};
    tk_invalidate(a, &r);
    tk_invalidate(a, nullptr); // merged with the first
    seen[a].clear();
    hl_pending();
    EXPECT_EQ(seen[a], (std::vector<std::string>{"redraw"}));
    EXPECT_EQ(hl_screen(a)[0].substr(0, 3), "   ");
}

TEST_F(Windows, ControlsShowOverTheCanvasAndNotifyWithTheirId) {
    TkWindow *a = open("A");
    TkRect button{2 * 8 - 2, 0 - 4, 10 * 8 + 2, 16 + 4};
    TkControl *ok = tk_control_create(a, TK_PUSH_BUTTON, 1, &button, "  ~OK  ", 1, 1);
    TkRect box{0, 2 * 16, 4 * 8, 3 * 16 - 2};
    TkControl *check = tk_control_create(a, TK_CHECK_BOX, 300, &box, "", 1, 1);
    TkRect radio{0, 3 * 16, 4 * 8, 4 * 16 - 2};
    TkControl *r = tk_control_create(a, TK_RADIO_BUTTON, 301, &radio, "", 1, 0);
    TkRect bar{20 * 8, 0, 22 * 8, 6 * 16};
    TkControl *sb = tk_control_create(a, TK_SCROLL_BAR, 100, &bar, "", 1, 1);
    ASSERT_TRUE(ok && check && r && sb);
    tk_control_set_check(check, 1);
    tk_scroll_set_range(sb, 0, 10);
    tk_scroll_set_pos(sb, 0);
    std::vector<std::string> attrs, lines = hl_screen(a, &attrs);
    EXPECT_EQ(lines[0].substr(0, 10), "  [  OK  ]");
    EXPECT_EQ(lines[2].substr(0, 3), "[X]");
    EXPECT_EQ(lines[3].substr(0, 3), "( )");
    EXPECT_EQ(attrs[3].substr(0, 3), "---"); // disabled
    EXPECT_EQ(lines[0].substr(20, 6), "▲▲");

    seen[a].clear();
    hl_click(a, 5, 0);  // the button
    hl_click(a, 1, 3);  // the disabled radio button: a click on the window there
    hl_click(a, 20, 0); // scroll bar: up arrow
    hl_click(a, 20, 5); // down arrow
    hl_click(a, 20, 3); // below the thumb (row 1)
    hl_click(a, 10, 5); // the canvas
    EXPECT_EQ(seen[a], (std::vector<std::string>{"control 1 0", "mouse 12,56", "control 100 1",
                                                 "control 100 2", "control 100 4", "mouse 84,88"}));
    // Controls leave their state to the program.
    EXPECT_EQ(tk_control_check(check), 1);
    EXPECT_EQ(tk_scroll_pos(sb), 0);
    tk_scroll_set_pos(sb, 99); // clamped to the range
    EXPECT_EQ(tk_scroll_pos(sb), 10);
}

TEST_F(Windows, DisabledMenuCommandsAreNotChosenNorReachedByAccelerators) {
    ASSERT_TRUE(tk_menu_enabled(264));
    tk_menu_enable(264, 0);
    EXPECT_FALSE(tk_menu_enabled(264));
    EXPECT_EQ(hl_menu(264), 0);
    EXPECT_EQ(hl_key('q', 0, 0, 1), 1); // Alt+Q is swallowed, Quit does not run
    EXPECT_FALSE(hl_ended());
    tk_menu_enable(264, 1);
    hl_key('q', 0, 0, 1);
    EXPECT_TRUE(hl_ended());
    EXPECT_EQ(hl_menu(4242), 0); // not in the menu
    EXPECT_FALSE(tk_menu_enabled(4242));
}

TEST_F(Windows, ScreenShowsMenuBarAndFramedWindowsWithTitles) {
    TkWindow *a = open("Fund Report");
    tk_draw_text(tk_window_canvas(a), 0, 11, "hello", -1);
    std::vector<std::string> s = hl_full_screen();
    ASSERT_EQ(s.size(), 25u);
    // The titles stand where the terminal shows them: from column 2, three apart.
    EXPECT_EQ(s[0].substr(0, 45), "  File   Edit   Projection   Compare   Window");
    EXPECT_NE(s[1].find(" Fund Report "), std::string::npos);
    EXPECT_EQ(s[1].substr(0, 3), "╔"); // the active window has a double frame
    EXPECT_EQ(s[2].substr(0, 8), "║hello");
}

// A window taller than the work area (rows 1-24) shows its title under the
// menu bar and its bottom frame on the last row; its rows scroll to keep the
// caret in sight, and clicks land on the rows shown.
TEST_F(Windows, TallWindowKeepsItsFrameAndScrollsToTheCaret) {
    TkWindow *w = tk_window_create("Tall", recorder, nullptr);
    tk_window_place(w, 8, 0, 30 * CELL_W, 30 * CELL_H);
    tk_window_show(w, 1);
    hl_pending();
    for (int r = 0; r < 30; r++)
        tk_draw_text(tk_window_canvas(w), 0, r * CELL_H + CELL_ASCENT,
                     ("row " + std::to_string(r)).c_str(), -1);
    ASSERT_EQ(hl_screen(w).size(), 30u); // the program's canvas keeps its size
    struct Case {
        int caret_row, first; // the canvas row shown first
    } cases[] = {{0, 0}, {21, 0}, {22, 1}, {29, 8}, {10, 8}, {5, 5}, {-1, 5}};
    for (const Case &c : cases) {
        if (c.caret_row >= 0) {
            tk_caret_set(w, 0, c.caret_row * CELL_H + CELL_ASCENT);
            tk_caret_show(w, 1);
        } else {
            tk_caret_show(w, 0); // hidden: the view stays
        }
        std::vector<std::string> s = hl_full_screen();
        SCOPED_TRACE("caret row " + std::to_string(c.caret_row));
        EXPECT_NE(s[1].find(" Tall "), std::string::npos) << s[1];
        EXPECT_EQ(s[1].substr(0, 3), "╔");
        EXPECT_EQ(s[24].substr(0, 3), "╚");
        EXPECT_NE(s[2].find("row " + std::to_string(c.first) + " "), std::string::npos) << s[2];
        // More rows above or below are marked on the frame.
        EXPECT_EQ(s[1].find("▲") != std::string::npos, c.first > 0) << s[1];
        EXPECT_EQ(s[24].find("▼") != std::string::npos, c.first < 8) << s[24];
    }
    // A click on the second row shown reaches canvas row first + 1.
    seen[w].clear();
    CellView v = cell_window_view(w);
    EXPECT_EQ(cell_window_at(v.col + 2, v.row + 1), w);
    int col, row;
    cell_view_from_screen(w, v.col + 2, v.row + 1, &col, &row);
    EXPECT_EQ(col, 2);
    EXPECT_EQ(row, 5 + 1);
    cell_view_to_screen(w, 2, 4, &col, &row); // scrolled out of sight
    EXPECT_EQ(col, -1);
    tk_window_close(w);
}

// After the screen shrinks a window moves back inside it, title and frame in
// sight; when it grows again the window is where the program put it.
TEST_F(Windows, WindowsMoveBackInsideAShrunkScreen) {
    TkWindow *w = tk_window_create("Far", recorder, nullptr);
    tk_window_place(w, 100 * CELL_W, 30 * CELL_H, 20 * CELL_W, 5 * CELL_H);
    tk_window_show(w, 1);
    struct Case {
        int cols, rows; // screen; the work area is rows 1 .. rows-1
        int col, row;   // where the client area shows
    } cases[] = {{200, 60, 100, 31}, {80, 25, 59, 19}, {40, 10, 19, 4}, {200, 60, 100, 31}};
    for (const Case &c : cases) {
        cell_screen_resize(c.cols, c.rows, 1, c.rows - 1);
        CellView v = cell_window_view(w);
        EXPECT_EQ(v.col, c.col) << c.cols << "x" << c.rows;
        EXPECT_EQ(v.row, c.row) << c.cols << "x" << c.rows;
        EXPECT_EQ(v.rows, 5);
        std::vector<std::string> s = hl_full_screen();
        ASSERT_EQ((int)s.size(), c.rows);
        EXPECT_NE(s[c.row - 1].find(" Far "), std::string::npos) << s[c.row - 1];
        EXPECT_NE(s[c.row + 5].find("╝"), std::string::npos) << s[c.row + 5];
        EXPECT_EQ(cell_window_at(c.col, c.row), w);
    }
    tk_window_close(w);
}

TEST_F(Windows, WindowsAndControlsComeFromTheProgramsAllocator) {
    TkWindow *a = open("A");
    mem_fail_after(0);
    EXPECT_EQ(tk_window_create("B", recorder, nullptr), nullptr);
    TkRect r{0, 0, 8, 8};
    EXPECT_EQ(tk_control_create(a, TK_PUSH_BUTTON, 1, &r, "x", 1, 1), nullptr);
    EXPECT_EQ(tk_window_list(), nullptr);
    mem_fail_reset();
    StrList *l = tk_window_list();
    EXPECT_EQ(sl_count(l), 1);
    sl_free(l);
}

TEST(MenuResource, MenuAcceleratorsAndCaptions) {
    MenuEntry m[64];
    int n = menu_resource_load(TK_MENU_RESOURCE, m, 64);
    int tops = 0, items = 0, seps = 0;
    for (int i = 0; i < n; i++)
        (m[i].kind == MENU_TOP ? tops : m[i].kind == MENU_ITEM ? items : seps)++;
    EXPECT_EQ(tops, 5);
    EXPECT_EQ(items, 18);
    EXPECT_EQ(seps, 2);
    EXPECT_EQ(menu_resource_load(TK_MENU_RESOURCE, m, 10), -1); // does not fit
    EXPECT_EQ(menu_resource_load(12345, m, 64), -1);            // missing

    AccelEntry a[16];
    int k = accel_resource_load(TK_ACCEL_RESOURCE, a, 16);
    ASSERT_EQ(k, 8);
    struct {
        int key, shift, control, alt, command;
    } cases[] = {
        {TK_KEY_HELP, 0, 0, 0, 5376},
        {TK_KEY_F(2), 0, 0, 0, 5377},
        {TK_KEY_F(4), 0, 1, 0, 3},
        {TK_KEY_F(6), 0, 1, 0, 1},
        {'o', 0, 0, 1, 257},
        {'S', 0, 0, 1, 259},
        {'q', 0, 0, 1, 264},
        {TK_KEY_F(3), 0, 0, 0, 262},
        {TK_KEY_F(4), 0, 0, 0, 0},
        {'q', 0, 0, 0, 0},
        {'o', 0, 1, 1, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(accel_lookup(a, k, c.key, c.shift, c.control, c.alt), c.command) << c.key;

    char buf[32];
    EXPECT_EQ(caption_plain("~Recalc", '~', buf, sizeof buf), 'r');
    EXPECT_STREQ(buf, "Recalc");
    EXPECT_EQ(caption_plain("Load && Go", '&', buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "Load & Go");
    EXPECT_EQ(caption_plain("&Print", '&', buf, 3), 'p');
    EXPECT_STREQ(buf, "Pr");
}

} // namespace
