// The drawing backend on a headless window canvas: page mapping, text
// alignment, vertical text, markers and the polygon bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/form.h"
#include "graphs/vgraph.h"
#include "ports/cell/cell.h"
#include "ports/headless/headless.h"
#include "support/messages.h"

namespace {

// Gives each test a headless window with its canvas bound one to one, so that page units are
// pixels. The 400 by 320 pixels make 50 columns and 20 rows of 8 by 16 pixel cells.
class Backend : public ::testing::Test {
  protected:
    void SetUp() override {
        hl_reset();
        w = tk_window_create("Backend", nullptr, nullptr);
        ASSERT_NE(w, nullptr);
        tk_window_place(w, 0, 0, 400, 320);
        c = tk_window_canvas(w);
        // Scale and offset for x, then scale and offset for y.
        GraphMap identity = {1, 0, 1, 0};
        prev = vg_bind(c, &identity);
    }
    void TearDown() override {
        // The former canvas is bound again before the window closes, so the backend does not keep
        // the canvas of a closed window.
        vg_bind(prev, nullptr);
        tk_window_close(w);
        hl_pending();
    }
    // The text of canvas row r.
    std::string row(int r) {
        // The whole canvas is rendered anew on each call. A row past the end gives an empty text,
        // so a search in it fails instead of reading out of range.
        std::vector<std::string> lines = cell_render_canvas(c, nullptr);
        return r < (int)lines.size() ? lines[(size_t)r] : "";
    }
    TkWindow *w = nullptr;
    TkCanvas *c = nullptr;
    TkCanvas *prev = nullptr;
};

TEST(VgPageMap, MapsThePageOntoTheDeviceRectangle) {
    // The integer division makes the height 337, so y is scaled by 337/675 and x by exactly one
    // half.
    TkRect r = {10, 20, 10 + 475, 20 + 675 / 2};
    GraphMap m = vg_page_map(&r);
    // The mapping needs no canvas, so just the map is bound.
    TkCanvas *prev = vg_bind(nullptr, &m);
    TkPoint a = vg_device(0, 0), b = vg_device(950, 675), mid = vg_device(475, 337);
    EXPECT_EQ(a.x, 10);
    EXPECT_EQ(a.y, 20);
    EXPECT_EQ(b.x, 485);
    EXPECT_EQ(b.y, 357);
    EXPECT_EQ(mid.x, 248); // 237.5 + 10 rounds up
    EXPECT_EQ(mid.y, 188); // 168.25 + 20 rounds down
    vg_bind(prev, nullptr);
}

TEST_F(Backend, TextAlignment) {
    // Cells are 8 pixels wide; "abc" is 24 wide.
    vg_text(80, 27, "abc", -1, VG_RIGHT); // ends at 80: starts in column 7
    EXPECT_EQ(row(1).find("abc"), 7u) << row(1);
    // The y values 27, 43 and 59 lie in rows 1, 2 and 3 of 16 pixels. A length of 3 cuts the text
    // before it is centred; -1 takes all of it.
    vg_text(84, 43, "abcdef", 3, VG_CENTRE); // 84 - 12 = 72: column 9, 3 characters
    EXPECT_EQ(row(2).find("abc"), 9u) << row(2);
    EXPECT_EQ(row(2).find("d"), std::string::npos);
    vg_text(16, 59, "left", -1, VG_LEFT);
    EXPECT_EQ(row(3).find("left"), 2u) << row(3);
    EXPECT_EQ(vg_text_width("abc", -1), 24);
    EXPECT_EQ(vg_text_width("abc", 2), 16);
    EXPECT_EQ(vg_line_height(), CELL_ASCENT + CELL_DESCENT);
}

TEST_F(Backend, VerticalTextIsOneCharacterPerLine) {
    // Pitch 14 on rows of 16: take a pitch of whole rows by mapping y by 16/14.
    GraphMap m = {1, 0, 16.0 / 14.0, 0};
    // Replaces the one-to-one map of the fixture for the same canvas.
    vg_bind(c, &m);
    // The y of 112 becomes 112 * 16 / 14 = 128 pixels, the top of row 8, so the four letters take
    // rows 6 to 9. The x of 44 less half a cell is 40, which is column 5.
    vg_text_vertical(44, 8 * 14, "ABCD", -1, VG_CENTRE);
    std::string column;
    for (int r = 0; r < 20; r++) {
        // A short row counts as a blank, so that a position in the collected text is still a row
        // number.
        std::string l = row(r);
        column += l.size() > 5 ? l[5] : ' ';
    }
    EXPECT_NE(column.find("ABCD"), std::string::npos) << column;
    // Centred on row 8: two letters above, two below.
    EXPECT_EQ(column.find("ABCD"), 6u) << column;
}

TEST_F(Backend, EveryMarkerDrawsAndLeavesThePenAtItsCentre) {
    // The pen is dashed so that a marker which changes the line style and does not put it back is
    // noticed.
    TkPen pen = {1, TK_PATTERN_SOLID, TK_LINE_DASH, TK_RED};
    TkBrush brush = {TK_PATTERN_SOLID, TK_RED};
    vg_set_pen(&pen);
    vg_set_brush(&brush);
    const int codes[] = {23, 24, 25, 26, 27, 28, 29, 30, 31, 'A'};
    int x = 20;
    for (int code : codes) {
        // A copy of the cells to compare with, as a marker may change a cell's character, dots,
        // background or attributes.
        std::vector<CellChar> before = c->cells;
        vg_marker(x, 40, code);
        EXPECT_EQ(c->pos.x, x) << code;
        EXPECT_EQ(c->pos.y, 40) << code;
        bool changed = false;
        for (size_t i = 0; i < c->cells.size(); i++)
            if (c->cells[i].ch != before[i].ch || c->cells[i].dots != before[i].dots ||
                c->cells[i].bg != before[i].bg || c->cells[i].attr != before[i].attr)
                changed = true;
        EXPECT_TRUE(changed) << code;
        TkPen after;
        tk_get_pen(c, &after);
        EXPECT_EQ(after.style, TK_LINE_DASH) << "the pen is restored after marker " << code;
        // Four columns on, so that the markers stay apart.
        x += 32;
    }
    EXPECT_NE(row(2).find("x"), std::string::npos) << row(2);
    EXPECT_NE(row(2).find("A"), std::string::npos) << row(2);
}

TEST_F(Backend, ClipKeepsDrawingInsideThePageRectangle) {
    // 80 pixels are ten cells: the digits fit exactly and the letter a would be the first one
    // outside.
    TkRect clip = {0, 0, 80, 320};
    vg_clip(&clip);
    vg_text(0, 27, "0123456789abcdef", -1, VG_LEFT);
    vg_clip(nullptr);
    EXPECT_EQ(row(1).find("0123456789"), 0u) << row(1);
    EXPECT_EQ(row(1).find("a"), std::string::npos) << row(1);
}

TEST(VgPolygonDeathTest, ElevenPointsStopNamingVgraph) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The array really has 11 points, so the count passed is all that differs between the two
    // calls.
    TkPoint p[11] = {};
    vg_polygon(p, 10); // ten is allowed (nothing is bound: nothing is drawn)
    EXPECT_EXIT(vg_polygon(p, 11), ::testing::ExitedWithCode(PVN_ASSERT_STATUS), "vgraph");
}

} // namespace
