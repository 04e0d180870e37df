// The graph definition loader: the program's three definitions, every line
// kind and axis block, and the definition errors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "forms/formread.h"
#include "graphs/graphload.h"
#include "support/memory.h"
#include "tests/graphs/graphtest.h"

namespace {

std::string label(GraphObject *g, int number) {
    GraphObject *prev = graph_make_current(g);
    char buf[64];
    std::string text = graph_label_text(number, buf, sizeof buf) ? buf : "<none>";
    graph_make_current(prev);
    return text;
}

// The third definition has three series but no label 102, so the number of series does not tell
// how many of these labels exist.
TEST(GraphLoad, ProgramDefinitions) {
    struct Case {
        int index;
        const char *title;
        int series;
        const char *legend0, *legend1, *legend2;
    } cases[] = {
        {GRAPH_DEF_SAVINGS, "Savings Projection", 2, "Bal (w/ Infl)", "Bal (Infl Adj)", "<none>"},
        {GRAPH_DEF_ANNUITY, "Annuity Projection", 3, "Bal (w/ Infl)", "Bal (Infl Adj)", "Income"},
        {GRAPH_DEF_FUND, "Fund Projection", 3, "Bal (w/ Load)", "Bal (No Load)", "<none>"},
    };
    for (const Case &c : cases) {
        GraphObject *g = graph_load(c.index);
        ASSERT_NE(g, nullptr) << c.index;
        EXPECT_STREQ(g->window_title, c.title);
        EXPECT_STREQ(g->title, c.title);
        // An absent subtitle is a null pointer, not an empty text.
        EXPECT_EQ(g->subtitle, nullptr);
        EXPECT_STREQ(g->help, c.title);
        EXPECT_EQ(g->type, 'L');
        EXPECT_EQ(g->points_allocated, 11);
        EXPECT_EQ(g->series_allocated, c.series);
        EXPECT_EQ(g->legend_allocated, c.series);
        EXPECT_EQ(g->legend_position, 'H');
        EXPECT_STREQ(g->x.title, "Year");
        EXPECT_STREQ(g->y.title, "Dollars");
        // These texts come from the label table by number, not from the legend entries of the
        // graph.
        EXPECT_EQ(label(g, 100), c.legend0);
        EXPECT_EQ(label(g, 101), c.legend1);
        EXPECT_EQ(label(g, 102), c.legend2);
        EXPECT_EQ(label(g, 110), "Month");
        // Fresh values are 0, not blank, over all the allocated series and points.
        for (int s = 0; s < c.series; s++)
            for (int p = 0; p < 11; p++)
                EXPECT_EQ(g->values[s][p], 0.0f);
        graph_free(g);
    }
}

TEST(GraphLoad, DefaultsOfAFreshGraph) {
    // With nothing but the G line, each text and table checked here has to stay null and both axes
    // keep their defaults.
    GraphObject *g = graph_test_load({"G 'W' B 4 2"});
    ASSERT_NE(g, nullptr) << "a definition without a final E loads";
    EXPECT_EQ(g->legend_position, 'T');
    EXPECT_EQ(g->title, nullptr);
    EXPECT_EQ(g->help, nullptr);
    EXPECT_EQ(g->labels, nullptr);
    for (const GraphAxis *a : {&g->x, &g->y}) {
        EXPECT_EQ(a->title, nullptr);
        EXPECT_EQ(a->flags, GRAPH_AXIS_TICKS);
        EXPECT_EQ(a->intervals_requested, 6);
        EXPECT_EQ(a->labels, nullptr);
        EXPECT_EQ(a->format, nullptr);
    }
    graph_free(g);
}

// P and X lines carry no series count. They get 1 and 2 series and one legend entry per point, so
// "P 5" gives 1 and 5. The other types here take the count from the line and have one entry per
// series, so "s 3 4" gives 4 and 4.
TEST(GraphLoad, SeriesAndLegendCountsByType) {
    struct Case {
        const char *line;
        int series, legend;
    } cases[] = {
        {"G 'W' P 5", 1, 5},
        {"G 'W' X 7", 2, 7},
        {"G 'W' s 3 4", 4, 4}, // the type letter is taken without regard to case
        {"G 'W' Column 3 2", 2, 2},
    };
    for (const Case &c : cases) {
        GraphObject *g = graph_test_load({c.line, "E"});
        ASSERT_NE(g, nullptr) << c.line;
        EXPECT_EQ(g->series_allocated, c.series) << c.line;
        EXPECT_EQ(g->legend_allocated, c.legend) << c.line;
        graph_free(g);
    }
}

// T and Yes let the graph type choose: H for a line graph, V for type X. None and F both give N.
// Otherwise the first letter counts, in capitals, and even the unknown Q is kept as it is.
TEST(GraphLoad, LegendPositionLine) {
    struct Case {
        const char *first, *line;
        int position;
    } cases[] = {
        {"G 'W' L 3 1", "L T", 'H'},    {"G 'W' X 3", "L T", 'V'},
        {"G 'W' L 3 1", "L Yes", 'H'},  {"G 'W' L 3 1", "L vertical", 'V'},
        {"G 'W' L 3 1", "L None", 'N'}, {"G 'W' L 3 1", "L F", 'N'},
        {"G 'W' L 3 1", "L Q", 'Q'},
    };
    for (const Case &c : cases) {
        GraphObject *g = graph_test_load({c.first, c.line, "E"});
        ASSERT_NE(g, nullptr) << c.line;
        EXPECT_EQ(g->legend_position, c.position) << c.first << " / " << c.line;
        graph_free(g);
    }
}

TEST(GraphLoad, EveryLineKind) {
    // The X and Y blocks each close with an E of their own, and the third E ends the definition.
    // The unknown Q line inside the X block is passed over.
    GraphObject *g = graph_test_load({
        "G 'Window' L 4 2",
        "T 'Title' 'Sub'",
        "? 'Topic'",
        "D 'one' 'two'",
        "P ab",
        "S 7 'seven'",
        "S 7 'SEVEN'",
        "V (1 2 NA 4) (0.5 -3)",
        "X 'Across'",
        "F '%5.1f'",
        "H F",
        "Q whatever",
        "E",
        "Y 'Up'",
        "H T 3 'lo' 'mid' 'hi'",
        "R 0 100",
        "S Log 1000",
        "E",
        "E",
        "T 'after the end is not read'",
    });
    ASSERT_NE(g, nullptr) << form_status;
    EXPECT_STREQ(g->title, "Title");
    EXPECT_STREQ(g->subtitle, "Sub");
    EXPECT_STREQ(g->help, "Topic");
    EXPECT_STREQ(g->legend_texts[0], "one");
    EXPECT_STREQ(g->legend_texts[1], "two");
    EXPECT_EQ(g->markers[0], 'a');
    EXPECT_EQ(g->markers[1], 'b');
    // The label was given twice; the later text replaces the earlier one.
    EXPECT_EQ(label(g, 7), "SEVEN");
    EXPECT_EQ(g->values[0][0], 1.0f);
    EXPECT_EQ(g->values[0][1], 2.0f);
    // NA in a list makes a blank point.
    EXPECT_TRUE(graph_is_na(g->values[0][2]));
    EXPECT_EQ(g->values[0][3], 4.0f);
    EXPECT_EQ(g->values[1][0], 0.5f);
    EXPECT_EQ(g->values[1][1], -3.0f);
    EXPECT_EQ(g->values[1][2], 0.0f) << "a short list leaves the rest at 0";
    // The counts in use follow the V line: the longer of its two lists has 4 values, and there are
    // two lists.
    EXPECT_EQ(g->points_used, 4);
    EXPECT_EQ(g->series_used, 2);
    EXPECT_STREQ(g->x.title, "Across");
    EXPECT_STREQ(g->x.format, "%5.1f");
    EXPECT_EQ(g->x.flags & GRAPH_AXIS_TICKS, 0) << "H F turns the ticks off";
    EXPECT_STREQ(g->y.title, "Up");
    // Each flag has its source in the Y block: H T with texts keeps the ticks and fixes the
    // labels, R fixes the range, and S Log 1000 sets both the log flag and the fixed scale.
    EXPECT_EQ(g->y.flags, GRAPH_AXIS_TICKS | GRAPH_AXIS_FIXED_LABELS | GRAPH_AXIS_FIXED_RANGE |
                              GRAPH_AXIS_LOG | GRAPH_AXIS_FIXED_SCALE);
    // Stops the test before the label table is read if it has another size.
    ASSERT_EQ(g->y.label_slots, 3);
    EXPECT_STREQ(g->y.labels[0], "lo");
    EXPECT_STREQ(g->y.labels[2], "hi");
    // The number of labels given on the H line replaces the default of 6 intervals.
    EXPECT_EQ(g->y.intervals_requested, 3);
    EXPECT_EQ(g->y.minimum, 0.0);
    EXPECT_EQ(g->y.maximum, 100.0);
    EXPECT_EQ(g->y.scale, 1000.0);
    // Checked again because of the T line after the end, which would have changed the title had it
    // been read.
    EXPECT_STREQ(g->title, "Title");
    graph_free(g);
}

// The cases differ from valid definitions mostly in one point. For example, two series need two D
// texts and two V lists, and a list may be shorter than the points but not longer. An empty
// definition fails too, as the G line has to come first.
TEST(GraphLoad, DefinitionErrorsGiveStatus2) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"T 'no G first'"},
        {"G"},
        {"G 'W'"},
        {"G 'W' L"},
        {"G 'W' L 3"},   // series count missing
        {"G 'W' L 0 1"}, // no points
        {"G 'W' L 3 -1"},
        {"G 'W' L 3 1", "L"},
        {"G 'W' L 3 1", "S 5"},
        {"G 'W' L 3 1", "S 'x' 'y'"},
        {"G 'W' L 3 1", "T"},
        {"G 'W' L 3 2", "D 'only one'"},
        {"G 'W' L 3 2", "V (1 2 3)"},
        {"G 'W' L 3 1", "V (1 2 3 4)"},
        {"G 'W' L 3 1", "V (1 none 3)"},
        {"G 'W' L 3 1", "V (1 (2) 3)"},
        {"G 'W' L 3 1", "Y", "R 1"},
        {"G 'W' L 3 1", "Y", "5 6"},
        {"G 'W' L 3 1", "Z"},
        {"G 'W' L 3 1", "7"},
        {"G 'W' L 30000 30000"}, // far more values than any graph holds
        // Tick formats: one real conversion, width and precision bounded.
        {"G 'W' L 3 1", "X 'x'", "F '%666666665.1f'", "E"},
        {"G 'W' L 3 1", "X 'x'", "F '%5.99f'", "E"},
        {"G 'W' L 3 1", "X 'x'", "F '%s'", "E"},
        {"G 'W' L 3 1", "X 'x'", "F '%5.1f to %5.1f'", "E"},
        {"G 'W' L 3 1", "X 'x'", "F 'plain'", "E"},
    };
    for (const auto &lines : cases) {
        std::string shown;
        for (const std::string &l : lines)
            shown += l + " | ";
        // Cleared for each case, so that a status left by the one before cannot pass the check.
        form_status = 0;
        GraphObject *g = graph_test_load(lines);
        EXPECT_EQ(g, nullptr) << shown;
        EXPECT_EQ(form_status, FORM_STATUS_INVALID) << shown;
        // The pointer is null when the case passes; the call matters if a bad definition loads
        // after all.
        graph_free(g);
    }
}

TEST(GraphLoad, MissingIndexEntryIsStatus2) {
    // No index entry has this number, and that counts as a bad definition.
    EXPECT_EQ(graph_load(4999), nullptr);
    EXPECT_EQ(form_status, FORM_STATUS_INVALID);
}

TEST(GraphLoad, OutOfMemoryAtEveryAllocationFreesAllAndGivesStatus1) {
    // Holds title, help, legend, marker, label, value and axis lines, so that the failure can
    // strike while any of these is being stored.
    const std::vector<std::string> lines = {
        "G 'W' L 4 2", "T 'a' 'b'",   "? 'h'", "D 'x' 'y'", "P ab",
        "S 1 'one'",   "V (1 2) (3)", "X 'x'", "F '%g'",    "H T 2 'p' 'q'",
        "E",           "Y 'y'",       "E",
    };
    bool loaded = false;
    // Each round lets the failure come one allocation later, until a load gets through. The bound
    // of 200 ends the loop if none ever does, and the check after it then fails.
    for (long n = 0; n < 200 && !loaded; n++) {
        // The lines are set before the failure is armed, and graph_load is called directly, so
        // that the failure meets the loader and not the setup.
        graph_test_define(lines);
        mem_fail_after(n);
        GraphObject *g = graph_load(1);
        // Switched off straight after the load, so that nothing later in the round fails.
        mem_fail_reset();
        def_set_source(nullptr);
        if (g) {
            loaded = true;
            EXPECT_EQ(form_status, FORM_STATUS_OK);
        } else {
            // Lack of memory must have its own status and not look like an error in the
            // definition.
            EXPECT_EQ(form_status, FORM_STATUS_MEMORY) << n;
        }
        graph_free(g);
    }
    EXPECT_TRUE(loaded);
}

} // namespace
