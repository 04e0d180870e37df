// Axis scaling: the range with blanks ignored, the nice range, scale words
// and tick label formats; the setters' bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "graphs/graphload.h"
#include "graphs/nicenum.h"
#include "support/messages.h"
#include "tests/graphs/graphtest.h"

namespace {

// A prepared graph with one line series of the given values (NAN: blank).
struct Line {
    // Owned by this struct: the destructor frees it.
    GraphObject *g;
    // The graph that was current before this one, put back by the destructor.
    GraphObject *prev;
    // Builds a one-series definition from the number of values, so three values with the default
    // type give "G 'W' L 3 1", and then fills the points in.
    explicit Line(std::vector<double> values, const char *type = "L") {
        std::string first =
            std::string("G 'W' ") + type + " " + std::to_string(values.size()) + " 1";
        g = graph_test_load({first, "E"});
        // A fatal ASSERT returns from the function it stands in, which a constructor does not
        // allow, so this is an EXPECT.
        EXPECT_NE(g, nullptr);
        graph_prepare(g);
        // The setters below take no graph argument: they work on the current graph, so it has to
        // be switched first.
        prev = graph_make_current(g);
        for (size_t i = 0; i < values.size(); i++)
            if (std::isnan(values[i]))
                graph_set_blank(0, (int)i);
            else
                graph_set_value(0, (int)i, (float)values[i]);
        graph_set_series_used(1);
        graph_set_points_used((int)values.size());
    }
    // The former graph is made current again before the free, so that the current graph is never
    // one already freed.
    ~Line() {
        graph_make_current(prev);
        graph_free(g);
    }
};

// With equal values the minimum stays where it is and the maximum alone moves: for 5 the ceiling
// is taken of 6, giving 5..10.
TEST(GraphAxis, AllEqualValuesRaiseTheMaximumToTheNiceCeilingOfValuePlusOne) {
    struct Case {
        double value, min, max;
    } cases[] = {
        {5, 5, 10},      // nice ceiling of 6 is 10
        {0, 0, 1},       // nice ceiling of 1
        {150, 150, 200}, // nice ceiling of 151 is 200; 150..200 in steps of 10
    };
    for (const Case &c : cases) {
        Line l({c.value, c.value, c.value});
        // The last argument is 0 for the Y axis; the X axis is ranged with 1 further down.
        graph_axis_range(l.g, &l.g->y, 0);
        EXPECT_DOUBLE_EQ(l.g->y.minimum, c.min) << c.value;
        EXPECT_DOUBLE_EQ(l.g->y.maximum, c.max) << c.value;
    }
}

TEST(GraphAxis, BlanksAreIgnored) {
    // Blanks stand both before and between the values. If one were read as a number, 3..7 could
    // not come out.
    Line l({NAN, 3, NAN, 7});
    graph_axis_range(l.g, &l.g->y, 0);
    EXPECT_DOUBLE_EQ(l.g->y.minimum, 3);
    EXPECT_DOUBLE_EQ(l.g->y.maximum, 7);
}

TEST(GraphAxis, NiceRangeOf0To23In10IntervalsIs0To25In5) {
    // The two ends are read and then overwritten. The step comes back through the pointer and the
    // number of intervals as the result: 25 / 5 = 5.
    double lo = 0, hi = 23, step = 0;
    EXPECT_EQ(graph_nice_range(&lo, &hi, 10, &step), 5);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 25);
    EXPECT_EQ(step, 5);

    // The same numbers through a graph: the R line gives 0..23 and the axis rounds its upper end
    // to 25.
    GraphObject *g = graph_test_load({"G 'W' X 2", "Y", "R 0 23", "H T", "E"});
    ASSERT_NE(g, nullptr);
    // Set by hand because a fresh axis asks for 6. The request is a wish: 10 are asked for and 5
    // are used.
    g->y.intervals_requested = 10;
    graph_axis_range(g, &g->y, 0);
    EXPECT_EQ(g->y.minimum, 0);
    EXPECT_EQ(g->y.maximum, 25);
    EXPECT_EQ(g->y.intervals_used, 5);
    graph_free(g);
}

TEST(GraphAxis, ScaleWordsByAverageMagnitude) {
    struct Case {
        double lo, hi;
        const char *word;
        double scale;
    } cases[] = {
        {0, 100000, "Thousands", 1000}, // average magnitude 50000
        {0, 4000000, "Millions", 1000000},
        {0, 8000, "", 1}, // 1000 to 10000 shown unscaled
        {0, 0.001, "Thousandths", 0.001},
    };
    for (const Case &c : cases) {
        Line l({c.lo, c.hi});
        graph_axis_range(l.g, &l.g->y, 0);
        EXPECT_STREQ(l.g->y.scale_word, c.word) << c.hi;
        EXPECT_EQ(l.g->y.scale, c.scale) << c.hi;
        // The factor brings the larger end, once divided by the scale, to 10000. For 0..100000 the
        // scale is 1000, so 100 remains and the factor is 100; for 0..0.001 it is 1 and 10000.
        EXPECT_NEAR(std::fabs(std::max(std::fabs(l.g->y.minimum), std::fabs(l.g->y.maximum)) /
                              l.g->y.scale * l.g->y.factor),
                    10000, 1e-6);
    }
}

// Values up to 100000 gave the word Thousands above. The S line sets the scale to 10 instead, and
// then no word is chosen.
TEST(GraphAxis, FixedScaleHasNoWord) {
    GraphObject *g = graph_test_load({"G 'W' X 2", "V (0 1) (0 100000)", "Y", "S Linear 10", "E"});
    ASSERT_NE(g, nullptr);
    graph_axis_range(g, &g->y, 0);
    EXPECT_STREQ(g->y.scale_word, "");
    EXPECT_EQ(g->y.scale, 10);
    graph_free(g);
}

// The format gets as many decimals as the step needs: 0.125 needs three. Four is the limit shown
// here, as 0.00001 falls back to none.
TEST(GraphAxis, TickLabelFormatFromTheStep) {
    struct Case {
        double step;
        const char *format;
    } cases[] = {
        {0.25, "%1.2f"},    {5, "%1.0f"},  {0.5, "%1.1f"},   {0.0001, "%1.4f"},
        {0.00001, "%1.0f"}, {20, "%1.0f"}, {0.125, "%1.3f"},
    };
    for (const Case &c : cases) {
        char f[16];
        graph_tick_format(c.step, f, sizeof f);
        EXPECT_STREQ(f, c.format) << c.step;
    }
}

TEST(GraphAxis, LineGraphXAxisFollowsThePointsInUse) {
    GraphObject *g = graph_load(GRAPH_DEF_SAVINGS);
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(graph_prepare(g));
    // The definition has 11 points, numbered from 1 on the axis.
    EXPECT_EQ(g->x.minimum, 1);
    EXPECT_EQ(g->x.maximum, 11);
    EXPECT_EQ(g->x.intervals_requested, 11);
    GraphObject *prev = graph_make_current(g);
    // Lowering the points in use moves the X maximum and the requested intervals at once, before
    // the range is worked out again.
    graph_set_points_used(6);
    EXPECT_EQ(g->x.maximum, 6);
    EXPECT_EQ(g->x.intervals_requested, 6);
    graph_set_x_label(5, "25");
    // Index 6 is the seventh label while six points are in use; the call must return without
    // stopping the program.
    graph_set_x_label(6, "ignored");
    graph_axis_range(g, &g->x, 1);
    EXPECT_EQ(g->x.minimum, 1);
    EXPECT_EQ(g->x.maximum, 6);
    // Six points have five gaps between them.
    EXPECT_EQ(g->x.intervals_used, 5);
    // Slot 5 is read next, so a shorter table has to end the test here.
    ASSERT_GE(g->x.label_slots, 6);
    EXPECT_STREQ(g->x.labels[5], "25");
    graph_make_current(prev);
    graph_free(g);
}

TEST(GraphAxis, TitlesAndLabelTable) {
    GraphObject *g = graph_load(GRAPH_DEF_ANNUITY);
    ASSERT_NE(g, nullptr);
    GraphObject *prev = graph_make_current(g);
    char t[64], s[64];
    // A null title leaves the old one in place, while the empty strings further down clear both.
    graph_set_titles(nullptr, "My plan");
    graph_get_titles(t, s, sizeof t);
    EXPECT_STREQ(t, "Annuity Projection");
    EXPECT_STREQ(s, "My plan");
    graph_set_titles("", "");
    graph_get_titles(t, s, sizeof t);
    EXPECT_STREQ(t, "");
    EXPECT_STREQ(s, "");
    // The definition already has a label 102, which is replaced. Number 999 is new and is added,
    // and 103 was never set, so its lookup fails.
    graph_set_label_text(102, "Drawn");
    graph_set_label_text(999, "new");
    EXPECT_TRUE(graph_label_text(102, t, sizeof t));
    EXPECT_STREQ(t, "Drawn");
    EXPECT_TRUE(graph_label_text(999, t, sizeof t));
    EXPECT_FALSE(graph_label_text(103, t, sizeof t));
    EXPECT_EQ(graph_points(), 11);
    EXPECT_EQ(graph_series(), 3);
    graph_make_current(prev);
    graph_free(g);
}

// Out-of-range indexes and counts stop the program naming graphrun.
TEST(GraphAxisDeathTest, SettersCheckTheirBounds) {
    // In this style the test program is started afresh for each death test instead of only being
    // forked.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char *name;
        // Lambdas without captures convert to a plain function pointer, so each case can hold its
        // call.
        void (*call)(void);
    } cases[] = {
        {"value series", [] { graph_set_value(2, 0, 1); }},
        {"value point", [] { graph_set_value(0, 11, 1); }},
        {"negative point", [] { graph_set_blank(0, -1); }},
        {"marker", [] { graph_set_marker(2, 23); }},
        {"colour", [] { graph_set_colour(5, 1); }},
        {"legend text", [] { graph_set_legend_text(2, "x"); }},
        {"points used", [] { graph_set_points_used(12); }},
        {"series used", [] { graph_set_series_used(3); }},
        {"legend used", [] { graph_set_legend_used(3); }},
    };
    for (const Case &c : cases) {
        // The block runs in a child process, which is expected to exit, so the graph loaded there
        // needs no free.
        EXPECT_EXIT(
            {
                GraphObject *g = graph_load(GRAPH_DEF_SAVINGS);
                graph_prepare(g);
                graph_make_current(g);
                c.call();
            },
            ::testing::ExitedWithCode(PVN_ASSERT_STATUS), "graphrun")
            << c.name;
    }
}

} // namespace
