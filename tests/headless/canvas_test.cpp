// The cell canvas: where text, strips, frames, fills, dots and scrolling land.
#include "ports/cell/cell.h"
#include "ports/headless/headless.h"

#include <gtest/gtest.h>

namespace {

struct Canvas : ::testing::Test {
    TkWindow *w = nullptr;
    TkCanvas *c = nullptr;
    void SetUp() override {
        ASSERT_TRUE(hl_reset());
        w = tk_window_create("Canvas", nullptr, nullptr);
        ASSERT_NE(w, nullptr);
        tk_window_place(w, 8, 16, 20 * CELL_W, 6 * CELL_H);
        tk_window_show(w, 1);
        hl_pending();
        c = tk_window_canvas(w);
    }
    std::string row(int r, std::vector<std::string> *attrs = nullptr) {
        return hl_screen(w, attrs).at(r);
    }
};

TEST_F(Canvas, TextLandsInTheCellsOfItsBaselineRow) {
    TkFontMetrics m;
    tk_font_metrics(c, &m);
    EXPECT_EQ(m.ascent + m.descent + m.leading, 14);
    EXPECT_EQ(m.zero_width, 8);
    // A form item on row 2, column 3: baseline = top + ascent.
    tk_draw_text(c, 3 * 8, 2 * 16 + m.ascent, "Yield", -1);
    EXPECT_EQ(row(2), "   Yield            ");
    // A note's second line is one line height (14) lower and still the next row.
    tk_draw_text(c, 0, 2 * 16 + m.ascent + 14, "ab", 1);
    EXPECT_EQ(row(3).substr(0, 2), "a ");
    EXPECT_EQ(tk_text_width(c, "Yield", -1), 40);
    EXPECT_EQ(tk_text_width(c, "\xc3\xa9t\xc3\xa9", -1), 24); // code points, not bytes
}

TEST_F(Canvas, ThinFrameIsAStripAndLargeFrameIsABox) {
    // An edit field of 6 columns at column 2, row 1: shrunk by half a column
    // each side, 2 pixels off the bottom.
    TkRect field{2 * 8 + 4, 16, 8 * 8 - 4, 2 * 16 - 2};
    tk_frame_rect(c, &field);
    std::vector<std::string> attrs;
    row(1, &attrs);
    EXPECT_EQ(attrs[1].substr(0, 9), "  =====  ");

    TkRect group{0 + 4, 3 * 16 + 7, 6 * 8 - 4, 6 * 16 - 7};
    tk_frame_rect(c, &group);
    std::vector<std::string> lines = hl_screen(w);
    EXPECT_EQ(lines[3].substr(0, 18), "┌────┐");
    EXPECT_EQ(lines[4].substr(0, 10), "│    │");
    EXPECT_EQ(lines[5].substr(0, 18), "└────┘");
}

TEST_F(Canvas, InverseRowShowsAsDarkBackground) {
    tk_set_back_colour(c, TK_BLACK);
    tk_set_text_colour(c, TK_WHITE);
    TkBrush b{TK_PATTERN_SOLID, TK_BLACK};
    tk_set_brush(c, &b);
    TkRect r{0, 0, 4 * 8, 16};
    tk_fill_rect(c, &r);
    tk_draw_text(c, 0, 11, "ab", -1);
    std::vector<std::string> attrs;
    EXPECT_EQ(row(0, &attrs).substr(0, 4), "ab  ");
    EXPECT_EQ(attrs[0].substr(0, 5), "#### ");
}

TEST_F(Canvas, LinesAreBrailleDots) {
    TkPen p{1, TK_PATTERN_SOLID, TK_LINE_SOLID, TK_RED};
    tk_set_pen(c, &p);
    tk_move_to(c, 0, 0);
    tk_line_to(c, 15, 0); // four dots across two cells, top dot row
    EXPECT_EQ(row(0).substr(0, 6), "⠉⠉");
    tk_move_to(c, 0, 16);
    tk_line_to(c, 0, 31); // left dot column of one cell
    EXPECT_EQ(row(1).substr(0, 3), "⡇");
    // Text drawn later wins over dots in its cell.
    tk_draw_text(c, 0, 11, "x", -1);
    EXPECT_EQ(row(0).substr(0, 4), "x⠉");
}

TEST_F(Canvas, ClipAndScroll) {
    TkRect clip{0, 0, 3 * 8, 16 * 6};
    tk_set_clip(c, &clip);
    tk_draw_text(c, 0, 11, "abcdef", -1);
    tk_set_clip(c, nullptr);
    EXPECT_EQ(row(0).substr(0, 6), "abc   ");

    for (int r = 0; r < 4; r++)
        tk_draw_text(c, 0, r * 16 + 11, std::string(1, 'a' + r).c_str(), 1);
    TkRect area{0, 0, 8 * 8, 4 * 16};
    tk_scroll_rect(c, &area, 0, -16); // up by one row: the bottom row is uncovered
    std::vector<std::string> lines = hl_screen(w);
    EXPECT_EQ(lines[0][0], 'b');
    EXPECT_EQ(lines[2][0], 'd');
    EXPECT_EQ(lines[3][0], ' ');
}

TEST_F(Canvas, StateStackRestoresPenAndColours) {
    TkPen red{2, TK_PATTERN_SOLID, TK_LINE_DASH, TK_RED}, got;
    tk_set_pen(c, &red);
    tk_save_state(c);
    TkPen blue{1, TK_PATTERN_SOLID, TK_LINE_SOLID, TK_BLUE};
    tk_set_pen(c, &blue);
    tk_restore_state(c);
    tk_get_pen(c, &got);
    EXPECT_EQ(got.colour, TK_RED);
    EXPECT_EQ(got.style, TK_LINE_DASH);
    tk_restore_state(c); // one more than saved does nothing
    tk_get_pen(c, &got);
    EXPECT_EQ(got.colour, TK_RED);
}

TEST_F(Canvas, FarAwayShapesDoNotHang) {
    TkPen p{1, TK_PATTERN_SOLID, TK_LINE_SOLID, TK_BLACK};
    tk_set_pen(c, &p);
    tk_move_to(c, -2000000000, -2000000000);
    tk_line_to(c, 2000000000, 2000000000);
    TkPoint tri[3] = {{-100000, 0}, {100000, 0}, {0, 100000}};
    tk_draw_polygon(c, tri, 3);
    TkRect e{10, 10, 60, 40};
    tk_draw_ellipse(c, &e);
    TkRect huge{-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647};
    tk_fill_rect(c, &huge);
    tk_frame_rect(c, &huge);
    tk_scroll_rect(c, &huge, 0, 16);
    TkBrush solid{TK_PATTERN_SOLID, TK_BLUE};
    tk_set_brush(c, &solid);
    tk_draw_ellipse(c, &huge);
    tk_draw_text(c, -2147483647 - 1, 2147483647, "x", 1);
    TkRect all{0, 0, 20 * 8, 6 * 16};
    tk_erase_rect(c, &all);
    tk_draw_text(c, 0, 11, "abc", 99); // a length past the end stops at the terminator
    EXPECT_EQ(row(0).substr(0, 4), "abc ");
}

} // namespace
