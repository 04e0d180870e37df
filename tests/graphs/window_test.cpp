// Graph windows through the headless port: geometry, drawing of line and bar
// graphs, legend rows, Copy, Esc and close, printing, failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <cmath>
#include <string>
#include <vector>

#include "forms/form.h"
#include "forms/formread.h"
#include "graphs/graphload.h"
#include "graphs/vgraph.h"
#include "ports/cell/cell.h"
#include "ports/headless/headless.h"
#include "support/findfile.h"
#include "support/memory.h"
#include "support/messages.h"
#include "tests/common/testdir.h"
#include "tests/graphs/graphtest.h"

namespace {

// What the test callback saw, and what it fills in on create.
struct Filler {
    // One list per series.
    std::vector<std::vector<double>> series; // NAN: blank
    std::vector<std::string> legend;
    // Event codes in the order they came.
    std::vector<int> events;
    // The answer to the create event; 0 refuses the window.
    int answer_create = 1;
};

// Notes each event and fills the graph on create. No graph is passed to the setters, so the
// callback relies on its graph being current while it runs. The other events are answered with 0,
// which leaves them to the window's own handling.
int fill_callback(const GraphEvent *ev, void *data) {
    Filler *f = (Filler *)data;
    f->events.push_back(ev->code);
    if (ev->code != GRAPH_EV_CREATE) return 0;
    // Becomes the length of the longest series, as the series may differ in length.
    int points = 0;
    for (size_t s = 0; s < f->series.size(); s++) {
        for (size_t p = 0; p < f->series[s].size(); p++)
            if (std::isnan(f->series[s][p]))
                graph_set_blank((int)s, (int)p);
            else
                graph_set_value((int)s, (int)p, (float)f->series[s][p]);
        points = std::max(points, (int)f->series[s].size());
    }
    for (size_t i = 0; i < f->legend.size(); i++)
        graph_set_legend_text((int)i, f->legend[i].c_str());
    graph_set_series_used((int)f->series.size());
    graph_set_legend_used((int)f->legend.size());
    graph_set_points_used(points);
    return f->answer_create;
}

class GraphWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // The tests get a directory of their own, where one of them places a file for the program
        // to find.
        startup_dir_set(dir.path().c_str());
        hl_reset();
        form_reset_for_tests();
    }
    void TearDown() override {
        // The hook set by open is still in place at this point, also when a test stopped early.
        def_set_source(nullptr);
        // The list is the caller's to free. It is walked while its windows are being closed, so it
        // must not change with them.
        StrList *l = tk_window_list();
        for (StrEntry *e = sl_first(l); e; e = sl_next(l, e))
            tk_window_close((TkWindow *)sl_data(e));
        sl_free(l);
        hl_pending();
    }
    // Opens a window on the given lines and lets the port work off what is pending, so that the
    // graph is drawn on return. The lines stay set until TearDown or the next call.
    TkWindow *open(const std::vector<std::string> &lines, Filler *f) {
        graph_test_define(lines);
        TkWindow *w = graph_open_window(1, fill_callback, f);
        hl_pending();
        return w;
    }
    // Columns of the window's canvas holding braille dots strictly inside the
    // plot rectangle (frame and ticks left out).
    std::vector<int> dot_columns(TkWindow *w) {
        GraphObject *g = graph_of(w);
        TkCanvas *c = tk_window_canvas(w);
        // The plot rectangle is in page units; with the window's page map bound, vg_device turns
        // it into pixels, which are then divided into cells.
        vg_bind(c, &g->page);
        TkPoint a = vg_device(g->plot.left, g->plot.top),
                b = vg_device(g->plot.right, g->plot.bottom);
        vg_bind(nullptr, nullptr);
        std::vector<int> cols;
        // The margins skip the frame and the ticks that reach into the plot.
        for (int col = a.x / CELL_W + 2; col < b.x / CELL_W - 1; col++)
            for (int row = a.y / CELL_H + 1; row < b.y / CELL_H - 1; row++)
                if (c->cells[(size_t)row * c->cols + col].dots) {
                    cols.push_back(col);
                    // One cell with dots is enough, so each column is listed once and the list
                    // ascends.
                    break;
                }
        return cols;
    }
    // Screen rows of the window on which each text is found (-1: not found).
    int row_of(TkWindow *w, const std::string &text) {
        std::vector<std::string> lines = hl_screen(w);
        for (size_t r = 0; r < lines.size(); r++)
            if (lines[r].find(text) != std::string::npos) return (int)r;
        return -1;
    }
    // Fillers live as long as the test's windows (closed in TearDown).
    Filler &filler() { return fillers.emplace_back(); }
    // A list, not a vector: adding another Filler must not move the earlier ones, because open
    // windows hold pointers to them.
    std::list<Filler> fillers;
    TempDir dir;
};

// The width follows the page shape: 352 * 950 / 675 is 495. The rest is halved for the offsets,
// (1024 - 495) / 2 = 264 and (768 - 352) / 2 = 208, and on the screen the top is 10 lower, 218.
TEST(GraphGeometry, WindowSizeFromTheLineHeight) {
    struct Case {
        TkDeviceMetrics m;
        int line_height, on_screen;
        TkRect r;
    } cases[] = {
        // 22 line heights of 16 pixels on square pixels: 352 high, 495 wide.
        {{1024, 768, 96, 96}, 16, 1, {264, 218, 759, 570}},
        {{1024, 768, 96, 96}, 16, 0, {264, 208, 759, 560}},
        // Pixels twice as wide as high would need 990: capped at the device width.
        {{800, 600, 192, 96}, 16, 0, {0, 124, 800, 476}},
        // A device smaller than the graph: offsets never below 0.
        {{300, 200, 96, 96}, 16, 1, {0, 10, 300, 362}},
    };
    for (const Case &c : cases) {
        TkRect r = vg_window_geometry(&c.m, c.line_height, c.on_screen);
        EXPECT_EQ(r.left, c.r.left);
        EXPECT_EQ(r.top, c.r.top);
        EXPECT_EQ(r.right, c.r.right);
        EXPECT_EQ(r.bottom, c.r.bottom);
    }
}

TEST_F(GraphWindow, OpensCentredWithTheDefinitionsTitleAndDraws) {
    Filler &f = filler();
    f.series = {{0, 1000, 2000, 3000}, {0, 900, 1800, 2700}};
    f.legend = {"Bal (w/ Infl)", "Bal (Infl Adj)"};
    TkWindow *w = graph_open_window(GRAPH_DEF_SAVINGS, fill_callback, &f);
    ASSERT_NE(w, nullptr);
    hl_pending();
    EXPECT_EQ(hl_window_titles(), std::vector<std::string>{"Savings Projection"});
    // The window says it shows a graph (the terminal port gives it the whole screen).
    EXPECT_EQ(tk_window_kind(w), TK_WINDOW_GRAPH);
    // The plain window is made after the titles were checked, as it would appear among them;
    // TearDown closes it.
    EXPECT_EQ(tk_window_kind(tk_window_create("plain", nullptr, nullptr)), TK_WINDOW_PLAIN);
    EXPECT_EQ(f.events.front(), GRAPH_EV_CREATE);
    EXPECT_TRUE(tk_menu_enabled(GRAPH_CMD_COPY));
    std::string text = hl_text(w);
    EXPECT_NE(text.find("Savings Projection"), std::string::npos) << text;
    EXPECT_NE(text.find("Year"), std::string::npos) << text;
    EXPECT_NE(text.find("Bal (w/ Infl)"), std::string::npos) << text;
    EXPECT_NE(text.find("Bal (Infl Adj)"), std::string::npos) << text;
    // The Y title is written downwards, one letter per row, none lost.
    std::string column;
    // Collects the second character of each row. Short rows count as blanks, so a gap within the
    // title would show.
    for (const std::string &l : hl_screen(w))
        column += l.size() > 1 ? l[1] : ' ';
    EXPECT_NE(column.find("Dollars"), std::string::npos) << text;
    // The tick labels of 0..3000, and the X title on a row of its own below them.
    EXPECT_NE(text.find("3000"), std::string::npos) << text;
    // The blanks around the 1 keep the search from finding the 1 in a label such as 1000.
    int labels = row_of(w, " 1 "), title = row_of(w, "Year");
    EXPECT_GE(labels, 0) << text;
    // Row numbers grow downwards, so the larger one is below.
    EXPECT_GT(title, labels) << text;
    EXPECT_FALSE(dot_columns(w).empty());
}

// On a character grid each Y tick label shares its row with its tick's dots,
// wherever the tick falls within the row: a row with a label has a tick in
// the column left of the frame, and a row without one has none.
TEST_F(GraphWindow, YTickLabelsShareTheRowOfTheirTick) {
    // The ranges lead to different steps and tick positions, so that ticks fall at various heights
    // within their rows.
    const std::vector<std::vector<double>> ranges = {{10000, 42000}, {0, 3000}, {0, 23},
                                                     {1.5, 9.75},    {0, 777},  {200, 350}};
    for (const std::vector<double> &range : ranges) {
        Filler &f = filler();
        // Low end, middle and high end of the range, as one series of three points.
        f.series = {{range[0], (range[0] + range[1]) / 2, range[1]}};
        TkWindow *w = graph_open_window(GRAPH_DEF_SAVINGS, fill_callback, &f);
        ASSERT_NE(w, nullptr);
        hl_pending();
        GraphObject *g = graph_of(w);
        TkCanvas *c = tk_window_canvas(w);
        // Bound to turn the plot edges and the tick ends into pixels, and released before the
        // screen is read.
        vg_bind(c, &g->page);
        TkPoint a = vg_device(g->plot.left, g->plot.top),
                b = vg_device(g->plot.right, g->plot.bottom);
        // The dot columns (4 pixels each) the ticks span.
        int d0 = vg_device(g->plot.left - 5, 0).x / 4, d1 = vg_device(g->plot.left + 5, 0).x / 4;
        vg_bind(nullptr, nullptr);
        int frame = a.x / CELL_W, labelled = 0;
        std::vector<std::string> lines = hl_screen(w);
        std::string text = hl_text(w);
        // The rows of the top and bottom frame lines are left out, since the frame's own dots
        // would count as a tick there.
        for (int row = a.y / CELL_H + 1; row < b.y / CELL_H && row < (int)lines.size(); row++) {
            bool tick = false;
            // A cell is two dot columns wide: dx / 2 is the cell and the remainder picks the half.
            // Dot column 13 is the right half of cell 6. In braille the bits 0x47 are the four
            // left dots and 0xB8 the four right ones.
            for (int dx = d0; dx <= d1; dx++) // a cell's left dots, or its right ones
                tick |=
                    (c->cells[(size_t)row * c->cols + dx / 2].dots & (dx % 2 ? 0xB8 : 0x47)) != 0;
            std::string left = lines[row].substr(0, (size_t)frame);
            // Letters of the Y title also stand left of the frame, so only digits make a label.
            bool label = left.find_first_of("0123456789") != std::string::npos;
            // Works both ways: a tick without a label fails, and so does a label without a tick.
            EXPECT_EQ(tick, label)
                << "range " << range[0] << ".." << range[1] << ", row " << row << "\n"
                << text;
            labelled += label;
        }
        // Without this a graph with neither ticks nor labels would pass.
        EXPECT_GE(labelled, 3) << text;
        tk_window_close(w);
    }
}

TEST_F(GraphWindow, ALineStopsAtTheFirstBlankAfterItsStart) {
    // One series with a + at each point. Both fillers begin with a blank, which must be skipped
    // and not taken for the end of the line.
    const std::vector<std::string> def = {"G 'Lines' L 6 1", "P +", "E"};
    Filler &full = filler(), &gap = filler();
    full.series = {{NAN, 10, 20, 30, 40, 50}};
    gap.series = {{NAN, 10, 20, NAN, 40, 50}};
    TkWindow *w1 = open(def, &full);
    ASSERT_NE(w1, nullptr);
    std::vector<int> all = dot_columns(w1);
    // The expected columns are worked out on the first window, before it closes. They hold for the
    // second as well, because both graphs have six points and the same lowest and highest value.
    GraphObject *g = graph_of(w1);
    vg_bind(tk_window_canvas(w1), &g->page);
    GraphObject *prev = graph_make_current(g);
    // Device columns of points 2 and 4 (X = point + 1).
    double t2 = 3 * g->x.factor, t4 = 5 * g->x.factor;
    int col2 = vg_device(t2 * g->data.sx + g->data.ox, 0).x / CELL_W;
    int col4 = vg_device(t4 * g->data.sx + g->data.ox, 0).x / CELL_W;
    graph_make_current(prev);
    vg_bind(nullptr, nullptr);
    tk_window_close(w1);
    ASSERT_FALSE(all.empty());
    EXPECT_GE(all.back(), col4) << "the whole line is drawn";
    TkWindow *w2 = open(def, &gap);
    ASSERT_NE(w2, nullptr);
    std::vector<int> cut = dot_columns(w2);
    ASSERT_FALSE(cut.empty());
    // One column more is allowed for the width of the marker.
    EXPECT_LE(cut.back(), col2 + 1) << "nothing after the blank";
    // Something is drawn before point 2, so the blank at the start did not stop the line.
    EXPECT_LT(cut.front(), col2);
}

TEST_F(GraphWindow, BarsIgnoreZeroAndNegativeValues) {
    Filler &f = filler();
    // Two positive bars at the ends, with a zero and a negative value between them.
    f.series = {{5, 0, -3, 5}};
    // The range is fixed at -5 to 5, so that a bar for -3 would have room to show.
    TkWindow *w = open({"G 'Bars' B 4 1", "Y", "R -5 5", "E", "E"}, &f);
    ASSERT_NE(w, nullptr);
    GraphObject *g = graph_of(w);
    TkCanvas *c = tk_window_canvas(w);
    // Series 0 is solid red: count the red cells per column.
    std::vector<int> red_cols;
    for (int col = 0; col < c->cols; col++)
        for (int row = 0; row < c->rows; row++)
            if (c->cells[(size_t)row * c->cols + col].bg == TK_RED) {
                red_cols.push_back(col);
                // One red cell is enough to list the column.
                break;
            }
    ASSERT_FALSE(red_cols.empty());
    // Two runs of columns, one per positive bar, with the first and last categories.
    int runs = 1;
    for (size_t i = 1; i < red_cols.size(); i++)
        if (red_cols[i] != red_cols[i - 1] + 1) runs++;
    EXPECT_EQ(runs, 2);
    vg_bind(c, &g->page);
    GraphObject *prev = graph_make_current(g);
    // The middle of the plot, where the bars for 0 and -3 would stand.
    int mid = vg_device((g->plot.left + g->plot.right) / 2, 0).x / CELL_W;
    graph_make_current(prev);
    vg_bind(nullptr, nullptr);
    EXPECT_LT(red_cols.front(), mid);
    EXPECT_GT(red_cols.back(), mid);
    // Three columns to either side of the middle must be free of red.
    for (int col : red_cols)
        EXPECT_TRUE(col < mid - 3 || col > mid + 3) << col;
}

TEST_F(GraphWindow, StackedBarsPileThePositiveValues) {
    Filler &f = filler();
    // Point 0 piles 2 and 3 to a sum of 5. Point 1 has 4 and -1, of which 4 alone counts, so 5 is
    // the maximum.
    f.series = {{2, 4}, {3, -1}};
    TkWindow *w = open({"G 'Stack' S 2 2", "E"}, &f);
    ASSERT_NE(w, nullptr);
    GraphObject *g = graph_of(w);
    EXPECT_EQ(g->y.minimum, 0);
    EXPECT_EQ(g->y.maximum, 5) << "the largest sum of one point's values";
    TkCanvas *c = tk_window_canvas(w);
    // Series 0 is solid red, series 1 a blue pattern; per column the lowest
    // blue cell and the highest red one.
    int mid = c->cols / 2;
    // Index 0 is the left half of the canvas and 1 the right half, one bar in each. Rows grow
    // downwards, so the highest red cell has the smallest row; 1000 and -1 mean that none was
    // seen.
    int red_top[2] = {1000, 1000}, blue_bottom[2] = {-1, -1}, blue_cells[2] = {0, 0};
    for (int col = 0; col < c->cols; col++)
        for (int row = 0; row < c->rows; row++) {
            const CellChar &cc = c->cells[(size_t)row * c->cols + col];
            int side = col < mid ? 0 : 1;
            if (cc.bg == TK_RED) red_top[side] = std::min(red_top[side], row);
            // A pattern shows as a character in the foreground colour, whereas solid red fills the
            // background.
            if (cc.ch && cc.fg == TK_BLUE) {
                blue_bottom[side] = std::max(blue_bottom[side], row);
                blue_cells[side]++;
            }
        }
    ASSERT_LT(red_top[0], 1000);
    ASSERT_LT(red_top[1], 1000);
    EXPECT_GT(blue_cells[0], 0);
    // Equal rows are allowed.
    EXPECT_LE(blue_bottom[0], red_top[0]) << "the second piece sits on the first";
    EXPECT_EQ(blue_cells[1], 0) << "a negative value adds nothing";
}

TEST_F(GraphWindow, ScatterMarksEachPointWithItsLetter) {
    Filler &f = filler();
    // The middle point has a value in the first list but is blank in the second, and that is
    // enough to leave it out.
    f.series = {{1, 2, 3}, {1, NAN, 3}};
    // The legend is switched off, so that the letters found in the text come from the points.
    TkWindow *w = open({"G 'Dots' X 3", "L N", "E"}, &f);
    ASSERT_NE(w, nullptr);
    std::string text = hl_text(w);
    int ra = row_of(w, "A"), rc = row_of(w, "C");
    ASSERT_NE(ra, -1) << text;
    ASSERT_NE(rc, -1) << text;
    EXPECT_GT(ra, rc) << "A is lower than C\n" << text;
    EXPECT_EQ(text.find('B'), std::string::npos) << "a blank point is not drawn\n" << text;
}

// Up to four items fit in one row. More are split in two with the odd one in the first row, so 5
// gives 3 and 2, and anything above 8 is cut to 8.
TEST_F(GraphWindow, HorizontalLegendRows) {
    struct Case {
        int items;
        std::vector<int> row_of_item; // 0 first row, 1 second
    } cases[] = {
        {4, {0, 0, 0, 0}},
        {5, {0, 0, 0, 1, 1}},
        {8, {0, 0, 0, 0, 1, 1, 1, 1}},
        {9, {0, 0, 0, 0, 1, 1, 1, 1}}, // items beyond 8 are not shown
    };
    for (const Case &c : cases) {
        Filler &f = filler();
        for (int i = 0; i < c.items; i++) {
            // Rising values give every series a line of its own, and the letter in front makes
            // each legend text unique.
            f.series.push_back({1.0 + i, 2.0 + i});
            f.legend.push_back(std::string(1, (char)('A' + i)) + "item");
        }
        std::string first = "G 'Legend' L 2 " + std::to_string(c.items);
        TkWindow *w = open({first, "L H", "E"}, &f);
        ASSERT_NE(w, nullptr);
        GraphObject *g = graph_of(w);
        TkRect boxes[GRAPH_LEGEND_SHOWN_MAX];
        // Canvas and page map are bound while the boxes are worked out; the former canvas is put
        // back after.
        TkCanvas *prev = vg_bind(tk_window_canvas(w), &g->page);
        int n = graph_legend_items(g, boxes, GRAPH_LEGEND_SHOWN_MAX);
        vg_bind(prev, nullptr);
        ASSERT_EQ(n, (int)c.row_of_item.size()) << c.items;
        // The first box gives the top of the first row and the last box that of the second. With a
        // single row both are the same.
        int row_top[2] = {boxes[0].top, boxes[n - 1].top};
        if (c.row_of_item.back() == 1) {
            EXPECT_GT(row_top[1], row_top[0]) << c.items;
        }
        for (int i = 0; i < n; i++) {
            EXPECT_EQ(boxes[i].top, row_top[c.row_of_item[(size_t)i]]) << c.items << " " << i;
            EXPECT_GE(boxes[i].top, g->legend.top);
            EXPECT_LE(boxes[i].bottom, g->legend.bottom);
            // Neighbours in the same row must not touch; the step from one row to the next is left
            // out.
            if (i > 0 && c.row_of_item[(size_t)i] == c.row_of_item[(size_t)i - 1]) {
                EXPECT_GT(boxes[i].left, boxes[i - 1].right) << c.items << " " << i;
            }
        }
        if (c.items == 4) {
            // One row: every text is on one screen line.
            std::string line;
            for (const std::string &l : hl_screen(w))
                if (l.find("Aitem") != std::string::npos) line = l;
            for (int i = 0; i < 4; i++)
                EXPECT_NE(line.find(f.legend[(size_t)i]), std::string::npos) << hl_text(w);
        }
        // Closed here so that the next case starts without this window.
        tk_window_close(w);
    }
}

TEST_F(GraphWindow, LegendPositionGoesToTheDebugFile) {
    // The file and the cache directory are set up before the messages are reset and the graph is
    // opened, as the graph writes its line while opening.
    write_file(dir.file("tkdebug"), "");
    setenv("XDG_CACHE_HOME", dir.file("cache").c_str(), 1);
    messages_reset_for_tests();
    Filler &f = filler();
    f.series = {{1, 2}};
    f.legend = {"one"};
    ASSERT_NE(open({"G 'D' L 2 1", "L V", "E"}, &f), nullptr);
    debug_print("%s", ""); // the file is written as it goes
    EXPECT_NE(read_file(dir.file("cache/pvn/debug")).find("graph legend = V\n"), std::string::npos);
    // Done before the variable goes, so that later tests do not go on with this test's debug file.
    messages_reset_for_tests();
    unsetenv("XDG_CACHE_HOME");
}

TEST_F(GraphWindow, CopyPutsAPictureOrSaysItCannot) {
    Filler &f = filler();
    f.series = {{1, 2}};
    TkWindow *w = open({"G 'Copy' L 2 1", "T 'Copied graph'", "E"}, &f);
    ASSERT_NE(w, nullptr);
    // The menu command is meant for the window in front.
    tk_window_front(w);
    ASSERT_TRUE(hl_menu(GRAPH_CMD_COPY));
    std::string picture;
    for (const std::string &l : hl_clipboard_picture())
        picture += l + "\n";
    EXPECT_NE(picture.find("Copied graph"), std::string::npos) << picture;
    // A successful copy is silent; the message belongs to the failure below.
    EXPECT_TRUE(hl_boxes().empty());
    // The failure is switched on for a single command and off again at once, so that it does not
    // reach other tests.
    hl_clipboard_fail(1);
    hl_menu(GRAPH_CMD_COPY);
    hl_clipboard_fail(0);
    EXPECT_EQ(hl_boxes(), std::vector<std::string>{"error: Cannot copy graph to clipboard."});
}

TEST_F(GraphWindow, EscAndCloseCloseTheWindowAfterTellingTheProgram) {
    // Round 0 uses Esc and round 1 the close box.
    for (int how = 0; how < 2; how++) {
        Filler &f = filler();
        f.series = {{1, 2}};
        TkWindow *w = open({"G 'Esc' L 2 1", "E"}, &f);
        ASSERT_NE(w, nullptr);
        if (how == 0)
            hl_key(TK_KEY_ESCAPE);
        else
            hl_close_box(w);
        EXPECT_TRUE(hl_window_titles().empty());
        // Copy is switched off once no graph window is left.
        EXPECT_FALSE(tk_menu_enabled(GRAPH_CMD_COPY));
        // The two last events are read below, so there must be at least two.
        ASSERT_GE(f.events.size(), 2u);
        EXPECT_EQ(f.events.back(), GRAPH_EV_DESTROY);
        // The program first hears of the key or the close and, having answered 0, then gets the
        // destroy event.
        EXPECT_EQ(f.events[f.events.size() - 2], how == 0 ? GRAPH_EV_KEY : GRAPH_EV_CLOSE);
    }
}

TEST_F(GraphWindow, HelpDoesNotReachTheProgram) {
    Filler &f = filler();
    f.series = {{1, 2}};
    // The topic does not exist, and even so the key must not be passed on.
    TkWindow *w = open({"G 'Help' L 2 1", "? 'No such topic here'", "E"}, &f);
    ASSERT_NE(w, nullptr);
    // Only what arrives after the key press is examined.
    size_t before = f.events.size();
    hl_key(TK_KEY_HELP);
    for (size_t i = before; i < f.events.size(); i++)
        EXPECT_NE(f.events[i], GRAPH_EV_KEY);
}

TEST_F(GraphWindow, RefusedOnCreateClosesQuietly) {
    Filler &f = filler();
    // The callback still fills the graph but answers 0, so the open call gives null. No message
    // appears, since the refusal was the program's own choice.
    f.answer_create = 0;
    f.series = {{1, 2}};
    EXPECT_EQ(open({"G 'No' L 2 1", "E"}, &f), nullptr);
    EXPECT_TRUE(hl_window_titles().empty());
    EXPECT_TRUE(hl_boxes().empty());
    // The destroy event comes even for a refused window, so a program can release there what it
    // set up on create.
    EXPECT_EQ(f.events.back(), GRAPH_EV_DESTROY);
}

TEST_F(GraphWindow, FailuresSayUnableToCreateGraph) {
    Filler &f = filler();
    // The definition cannot be loaded, so the callback is never called.
    EXPECT_EQ(graph_open_window(4999, fill_callback, &f), nullptr);
    ASSERT_EQ(hl_boxes().size(), 1u);
    // A search from position 0 that yields 0 means that the message begins with this text.
    EXPECT_EQ(hl_boxes()[0].rfind("error: Unable to create graph", 0), 0u) << hl_boxes()[0];
    EXPECT_TRUE(f.events.empty());

    // Short of memory at every step: either a window or the message, never both.
    bool opened = false;
    // As in the loader test, each round moves the failure one allocation on until a window opens.
    // This also covers the steps after the load.
    for (long n = 0; n < 400 && !opened; n++) {
        hl_clear_boxes();
        // A fresh one for each round, so that events of a failed try do not mix with the next.
        Filler &g = filler();
        g.series = {{1, 2}};
        mem_fail_after(n);
        TkWindow *w = graph_open_window(GRAPH_DEF_SAVINGS, fill_callback, &g);
        // Switched off before the message boxes are looked at.
        mem_fail_reset();
        if (w) {
            opened = true;
            EXPECT_TRUE(hl_boxes().empty());
        } else {
            // Exactly one message, wherever the failure struck.
            ASSERT_EQ(hl_boxes().size(), 1u) << n;
            EXPECT_EQ(hl_boxes()[0].rfind("error: Unable to create graph", 0), 0u) << hl_boxes()[0];
        }
    }
    EXPECT_TRUE(opened);
}

// Makes the caption list for printing and hands it to the caller. The second line depends on the
// characters offered: above 20 it is the long text, otherwise "short".
StrList *two_captions(int chars) {
    StrList *l = sl_create();
    sl_append(l, "First caption line", 0);
    sl_append(l, chars > 20 ? "Second caption line" : "short", 0);
    return l;
}

int print_callback(const GraphEvent *ev, void *data) {
    // 262 is this test's own command number. The event still goes on to fill_callback, which notes
    // it and fills the graph on create.
    if (ev->code == GRAPH_EV_COMMAND && ev->value == 262) graph_print(two_captions);
    return fill_callback(ev, data);
}

TEST_F(GraphWindow, PrintsTheGraphWithItsCaptionLines) {
    Filler &f = filler();
    f.series = {{10, 20, 30}};
    graph_test_define({"G 'Printed' L 3 1", "T 'Printed graph'", "E"});
    // Opened directly, because the open helper would install fill_callback in place of the
    // printing one.
    TkWindow *w = graph_open_window(1, print_callback, &f);
    ASSERT_NE(w, nullptr);
    hl_pending();
    tk_window_front(w);
    // The command is sent straight to the window, with no menu involved.
    TkEvent e = tk_event(TK_EV_COMMAND, w);
    e.command = 262;
    tk_send_event(w, &e);
    ASSERT_EQ(hl_printed_pages().size(), 1u);
    const HlPage &page = hl_printed_pages()[0];
    // The job is named after the window title on the G line, not the graph title on the T line.
    EXPECT_EQ(page.job, "Printed");
    std::string text;
    for (const std::string &l : page.lines)
        text += l + "\n";
    EXPECT_NE(text.find("First caption line"), std::string::npos) << text;
    // The long form shows that the caption function was offered more than 20 characters.
    EXPECT_NE(text.find("Second caption line"), std::string::npos) << text;
    EXPECT_NE(text.find("Printed graph"), std::string::npos) << text;
    // The captions begin on the third line of the page, indented by four columns.
    EXPECT_EQ(page.lines[2].find("First caption line"), 4u) << text;
    // The window keeps its own mapping: it still draws the same.
    GraphObject *g = graph_of(w);
    TkRect client;
    tk_window_client_rect(w, &client);
    // Printing needs a map and a canvas for the paper. Afterwards the graph must have the map of
    // its client area and the window's canvas again, or later drawing would go astray.
    GraphMap m = vg_page_map(&client);
    EXPECT_EQ(g->page.sx, m.sx);
    EXPECT_EQ(g->canvas, tk_window_canvas(w));
}

} // namespace
