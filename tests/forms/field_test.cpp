// Edit fields, templates, lists, radio runs, check boxes and notes through the headless port.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "forms/formint.h"
#include "ports/headless/headless.h"
#include "support/findfile.h"
#include "support/memory.h"
#include "tests/common/testdir.h"
#include "tests/forms/formtest.h"

namespace {

TEST(Template, MatchingTable) {
    struct {
        const char *tmpl, *text;
        int reject; // -1 accepted
    } cases[] = {
        {"[35]1*1=[0]1*", "1", -1},
        {"[35]1*1=[0]1*", "3", -1},
        {"[35]1*1=[0]1*", "5", -1},
        {"[35]1*1=[0]1*", "10", -1},
        {"[35]1*1=[0]1*", "30", 1},
        {"[35]1*1=[0]1*", "0", 0},
        {"[35]1*1=[0]1*", "100", 2},
        {"[0-9]2", "42", -1},
        {"[0-9]2", "123", 2},
        {"[1-5]1", "6", 0},
        {"[-+]*[0-9]8*@.=[0-9]2*", "-12.5", -1},
        {"[-+]*[0-9]4*@.=[0-9]3*", "12345", 4},
        {"[-+]*[0-9]4*@.=[0-9]3*", "1.2.", 3},
        {"[-+]*[0-9]4*@.=[0-9]3*", ".5", -1},
        {"[-+]*[0-9]4*@.=[0-9]3*", "1234.567", -1},
        {"[^a-z]3", "AB1", -1},
        {"[^a-z]3", "Ab", 1},
        {".2", "x!", -1},
        {"", "anything", -1},
    };
    for (auto &c : cases)
        EXPECT_EQ(form_template_match(c.tmpl, c.text), c.reject) << c.tmpl << " " << c.text;
}

using Fields = FormTest;

TEST_F(Fields, TypingAgainstTemplates) {
    TkWindow *w = open({"I 0 0 40 10 'F' 1", "G 0 0 40 10 4", "E 107 0 0 5 1 I 3 T '[35]1*1=[0]1*'",
                        "E 108 0 1 5 1 I 3", "E 109 0 2 11 1 D 9 P 3", "E 110 0 3 11 1 S 6"});
    ASSERT_NE(w, nullptr);
    int beeps = hl_beeps();
    hl_type("0");
    EXPECT_EQ(hl_beeps(), beeps + 1); // refused at the first character
    hl_type("10");
    key(TK_KEY_DOWN);
    int16_t v = 0;
    EXPECT_EQ(form_get_value(107, &v), 1);
    EXPECT_EQ(v, 10);
    EXPECT_EQ(focus(w), 108);
    beeps = hl_beeps();
    hl_type("-123");
    EXPECT_EQ(hl_beeps(), beeps + 1); // a third digit
    key(TK_KEY_DOWN);
    EXPECT_EQ(form_get_value(108, &v), 1);
    EXPECT_EQ(v, -12);
    beeps = hl_beeps();
    hl_type("12345.5.678");
    EXPECT_EQ(hl_beeps(), beeps + 3); // fifth digit, second point, fourth decimal
    key(TK_KEY_DOWN);
    double d = 0;
    EXPECT_EQ(form_get_value(109, &d), 1);
    EXPECT_DOUBLE_EQ(d, 1234.567);
    hl_type("abc   ");
    key(TK_KEY_UP);
    char s[16];
    EXPECT_EQ(form_get_value(110, s, sizeof s), 1);
    EXPECT_STREQ(s, "abc");
}

TEST_F(Fields, BooleanFieldWithOwnWords) {
    TkWindow *w = open({"I 0 0 40 10 'F' 1 T Yes F No", "G 0 0 40 10 2", "E 105 0 0 5 1 B 3",
                        "E 106 0 1 5 1 I 3"});
    ASSERT_NE(w, nullptr);
    int beeps = hl_beeps();
    hl_type("yy");
    EXPECT_EQ(hl_beeps(), beeps + 1);
    key(TK_KEY_DOWN);
    EXPECT_EQ(log.str(), "105, leave, enter");
    int16_t v = 0;
    EXPECT_EQ(form_get_value(105, &v), 1);
    EXPECT_EQ(v, 1);
    EXPECT_NE(hl_text(w).find("Yes"), std::string::npos);
}

TEST_F(Fields, EmptyNotAvailableAndDirectValues) {
    TkWindow *w = open({"I 0 0 40 10 'F' 1", "G 0 0 40 10 2", "E 100 0 0 12 1 F 9 P 2 F ',$'",
                        "E 101 0 1 12 1 F 9"});
    ASSERT_NE(w, nullptr);
    float f = 9;
    EXPECT_EQ(form_get_value(100, &f), 0);
    EXPECT_EQ(f, 9);
    form_set_value(100, 1.005);
    EXPECT_EQ(form_get_value(100, &f), 1);
    char text[32];
    snprintf(text, sizeof text, "%.2f", f);
    float back = strtof(text, nullptr);
    EXPECT_EQ(f, back);
    form_set_na(101);
    EXPECT_EQ(form_get_value(101, &f), 0);
    EXPECT_EQ(form_get_text(101, text, sizeof text), 1);
    EXPECT_STREQ(text, "NA");
    // Backspace on an untouched field leaves an empty buffer; leaving empties it.
    log.clear();
    form_set_value(100, 1200.0);
    key(TK_KEY_BACKSPACE);
    key(TK_KEY_DOWN);
    EXPECT_EQ(log.str(), "100, leave, enter");
    EXPECT_EQ(form_get_value(100, &f), 0);
    // Typing into the not-available field gives it a value.
    hl_type("7");
    key(TK_KEY_DOWN);
    EXPECT_EQ(form_get_value(101, &f), 1);
    EXPECT_EQ(f, 7);
    EXPECT_EQ(form_set_value(999, 1.0), 0); // no such item
}

// A list handed its lines whole: they replace the entries, the selection
// and the scroll position go, the list owns them; lines it cannot take (not
// a list, memory short for the flags) are freed and the list is unchanged.
TEST_F(Fields, AListTakesItsLinesWhole) {
    TkWindow *w = open({"I 0 0 40 20 'L' 1", "G 0 0 30 12 1", "L 400 0 0 24 12 M 255"});
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 30; i++)
        form_set_text(400, ("old " + std::to_string(i)).c_str());
    form_set_value(400, 20, 1);
    FormItem *it = form_find(form_current(), 400, nullptr, nullptr);
    it->list.top = 15;
    auto make = [](int n) {
        StrList *l = sl_create();
        for (int i = 0; i < n; i++)
            sl_append(l, ("line " + std::to_string(i)).c_str(), i);
        return l;
    };
    ASSERT_EQ(form_set_lines(400, make(40)), 1);
    EXPECT_EQ(it->list.count, 40);
    EXPECT_EQ(it->list.top, 0);
    EXPECT_EQ(it->list.cursor, 0);
    StrList *sel = nullptr;
    EXPECT_EQ(form_get_value(400, &sel), 0); // nothing selected
    sl_free(sel);
    EXPECT_STREQ(sl_text(sl_at(it->list.entries, 39)), "line 39");
    EXPECT_NE(hl_text(w).find("line 0"), std::string::npos);

    EXPECT_EQ(form_set_lines(999, make(3)), 0); // no such list: freed, not taken
    StrList *none = make(0);
    mem_fail_after(0);
    EXPECT_EQ(form_set_lines(400, none), 1); // an empty list needs no flags
    mem_fail_reset();
    StrList *big = make(200);
    mem_fail_after(0); // the flags for 200 entries cannot be had
    EXPECT_EQ(form_set_lines(400, big), 0);
    mem_fail_reset();
    EXPECT_EQ(it->list.count, 0); // as it was
}

TEST_F(Fields, ListSelectionLimitsAndKeys) {
    TkWindow *w = open({"I 0 0 40 20 'L' 3", "G 0 0 30 12 1", "L 400 0 0 24 12 M 2",
                        "G 0 12 28 7 1", "L 100 0 0 24 7", "G 28 0 12 20 1", "L 200 0 0 12 20 R"});
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 10; i++)
        form_set_text(400, ("entry " + std::to_string(i)).c_str());
    form_set_value(400, 0, 1);
    form_set_value(400, 3, 1);
    form_set_value(400, 5, 1); // the maximum is 2: entry 0 goes
    StrList *sel = nullptr;
    ASSERT_EQ(form_get_value(400, &sel), 1);
    ASSERT_EQ(sl_count(sel), 2);
    EXPECT_EQ(sl_data(sl_at(sel, 0)), 3);
    EXPECT_EQ(sl_data(sl_at(sel, 1)), 5);
    sl_free(sel);
    // Appending keeps the cursor on the first selected entry.
    form_set_text(400, "entry 10");
    EXPECT_EQ(form_find(form_current(), 400, nullptr, nullptr)->list.cursor, 3);

    // A single-selection list: page keys, line end, type-ahead.
    for (const char *t : {"Growth", "Gov't Bonds", "Income", "k", "l", "m", "n", "o", "p", "q"})
        form_set_text(100, t);
    FormItem *l100 = form_find(form_current(), 100, nullptr, nullptr);
    int rows = l100->list.rows;
    ASSERT_GT(rows, 1);
    hl_click(w, 2, 13); // first row of the list
    EXPECT_EQ(focus(w), 100);
    log.clear();
    key('g');
    EXPECT_EQ(l100->list.cursor, 1);
    key('G');
    EXPECT_EQ(l100->list.cursor, 0);
    EXPECT_EQ(log.str(), "list-move, list-move");
    key(TK_KEY_PAGE_DOWN);
    EXPECT_EQ(l100->list.top, rows);
    EXPECT_EQ(l100->list.cursor, rows);
    key(TK_KEY_LINE_END);
    EXPECT_EQ(l100->list.cursor, 9);
    EXPECT_EQ(l100->list.top, 10 - rows);
    key(TK_KEY_LINE_START);
    for (int i = 0; i < rows; i++)
        key(TK_KEY_DOWN);
    EXPECT_EQ(l100->list.top, 1); // scrolled by one row
    log.clear();
    key(TK_KEY_ENTER);
    EXPECT_EQ(log.str(), "100/1");
    // The wheel moves the rows shown only: the cursor (the selection) stays,
    // off the view, until a key brings it back.
    log.clear();
    int cursor = l100->list.cursor;
    ASSERT_GT(cursor, 0);
    hl_scroll_thumb(w, 100, 0, TK_SCROLL_VIEW);
    EXPECT_EQ(l100->list.top, 0);
    EXPECT_EQ(l100->list.cursor, cursor);
    hl_scroll_thumb(w, 100, 99, TK_SCROLL_VIEW); // clamped to the last page
    EXPECT_EQ(l100->list.top, 10 - rows);
    EXPECT_EQ(l100->list.cursor, cursor);
    EXPECT_EQ(log.str(), "");
    hl_scroll_thumb(w, 100, 0, TK_SCROLL_VIEW);
    key(TK_KEY_DOWN);
    EXPECT_EQ(l100->list.cursor, cursor + 1);
    EXPECT_LE(l100->list.top, cursor + 1); // the cursor is back in view
    EXPECT_GT(l100->list.top + rows, cursor + 1);

    // The read-only viewer scrolls by its top.
    for (int i = 0; i < 30; i++)
        form_set_text(200, ("line " + std::to_string(i)).c_str());
    FormItem *l200 = form_find(form_current(), 200, nullptr, nullptr);
    int vr = l200->list.rows;
    key(TK_KEY_TAB);
    EXPECT_EQ(focus(w), 200);
    key(TK_KEY_PAGE_DOWN);
    EXPECT_EQ(l200->list.top, std::min(vr, 30 - vr));
    key(TK_KEY_LINE_END);
    EXPECT_EQ(l200->list.top, 30 - vr);
    key(TK_KEY_DOWN);
    EXPECT_EQ(l200->list.top, 30 - vr); // at the end already
    hl_scroll_thumb(w, 200, 4);
    EXPECT_EQ(l200->list.top, 4);
    EXPECT_NE(hl_text(w).find("line 4"), std::string::npos);
    // Clearing empties the list; an empty list cannot take the focus.
    form_set_text(200, nullptr);
    EXPECT_EQ(l200->list.count, 0);
    EXPECT_FALSE(form_is_focusable(l200));
}

TEST_F(Fields, MultipleSelectionByClicks) {
    TkWindow *w = open({"I 0 0 40 20 'L' 1", "G 0 0 30 12 1", "L 400 0 0 24 12 M 255"});
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 23; i++)
        form_set_text(400, ("fund " + std::to_string(i)).c_str());
    hl_click(w, 3, 1);
    hl_click(w, 3, 3);
    hl_click(w, 3, 4);
    hl_click(w, 3, 5);
    hl_click(w, 3, 5); // unmarks it again
    std::string text = hl_text(w);
    EXPECT_NE(text.find("*fund 0"), std::string::npos) << text;
    EXPECT_NE(text.find("*fund 3"), std::string::npos);
    EXPECT_EQ(text.find("*fund 4"), std::string::npos);
    StrList *sel = nullptr;
    ASSERT_EQ(form_get_value(400, &sel), 1);
    ASSERT_EQ(sl_count(sel), 3);
    EXPECT_EQ(sl_data(sl_at(sel, 2)), 3);
    sl_free(sel);
}

TEST_F(Fields, RadioRunsAndCheckBoxes) {
    TkWindow *w = open({"I 0 0 40 10 'R' 1", "G 0 0 40 10 4", "R 300 0 0 10 1 'One'",
                        "R 301 0 1 10 1 'Two'", "R 302 0 2 10 1 'Three'", "C 303 0 4 10 1 '~Box'"});
    ASSERT_NE(w, nullptr);
    hl_pending();
    int16_t v = 0;
    EXPECT_EQ(form_get_value(301, &v), 1);
    EXPECT_EQ(v, 300);
    hl_click(w, 1, 2); // the focus is on the first radio button: it is left and entered again
    EXPECT_EQ(log.str(), "leave, enter, 302");
    EXPECT_EQ(form_get_value(300, &v), 1);
    EXPECT_EQ(v, 302);
    form_set_value(301);
    EXPECT_EQ(form_get_value(302, &v), 1);
    EXPECT_EQ(v, 301);
    log.clear();
    hl_key('b' - 96, 0, 1);
    EXPECT_EQ(log.str(), "leave, enter, 303");
    EXPECT_EQ(form_get_value(303, &v), 1);
    EXPECT_EQ(v, 1);
    EXPECT_NE(hl_text(w).find("Box"), std::string::npos) << hl_text(w);
    EXPECT_EQ(form_find(form_current(), 303, nullptr, nullptr)->btn.on, 1);
}

TEST_F(Fields, NoteWordWrapAndLines) {
    TkWindow *w = open({"I 0 0 78 10 'N' 1", "G 0 0 78 10 1", "N 200 1 1 70 3"});
    ASSERT_NE(w, nullptr);
    StrList *lines = sl_create();
    sl_append(lines, "", 0);
    sl_append(lines, "old text", 0);
    form_set_value(200, lines);
    std::string words;
    while (words.size() < 69)
        words += "word ";
    words.resize(69);
    words[68] = 'x'; // the last word runs to column 68
    hl_type(words.c_str());
    hl_type("y");
    StrList *out = nullptr;
    ASSERT_EQ(form_get_value(200, &out), 1);
    ASSERT_EQ(sl_count(out), 2);
    std::string line1 = sl_text(sl_at(out, 1));
    EXPECT_EQ(line1.rfind("worxy old text", 0), 0u) << line1;
    EXPECT_NE(line1.find("old text"), std::string::npos) << line1;
    sl_free(out);
    int col, row;
    ASSERT_EQ(hl_caret(w, &col, &row), 1);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(col, 1 + 5);
    // Backspace in column 0 goes to the end of the line above without a change.
    hl_key(TK_KEY_DOWN);
    hl_key(TK_KEY_LINE_START);
    log.clear();
    hl_key(TK_KEY_BACKSPACE);
    EXPECT_EQ(log.str(), "");
    ASSERT_EQ(hl_caret(w, &col, &row), 1);
    EXPECT_EQ(row, 2);
    // Lists of the lines: trailing empty lines are left out.
    struct {
        std::vector<std::string> in;
        int count;
    } cases[] = {{{"abc", "", ""}, 1},
                 {{"", "x", ""}, 2},
                 {{"", "", ""}, 0},
                 {{"1", "2", "3", "4", "5"}, 3}};
    for (auto &c : cases) {
        StrList *l = sl_create();
        for (auto &t : c.in)
            sl_append(l, t.c_str(), 0);
        form_set_value(200, l);
        StrList *got = nullptr;
        ASSERT_EQ(form_get_text(200, &got), 1);
        EXPECT_EQ(sl_count(got), c.count);
        sl_free(got);
    }
}

TEST(Wrap, PiecesOfAText) {
    StrList *l = sl_create();
    ASSERT_EQ(form_wrap("aaa bbb ccc", l, 0, 7, 0), 1);
    ASSERT_EQ(sl_count(l), 2);
    EXPECT_STREQ(sl_text(sl_at(l, 0)), "aaa bbb");
    EXPECT_STREQ(sl_text(sl_at(l, 1)), "ccc");
    sl_free(l);
    l = sl_create();
    form_wrap("    ", l, 0, 7, 0);
    ASSERT_EQ(sl_count(l), 1);
    EXPECT_STREQ(sl_text(sl_at(l, 0)), "");
    sl_free(l);
    l = sl_create();
    form_wrap("abcdefghij kl", l, 2, 8, 1);
    ASSERT_EQ(sl_count(l), 3);
    EXPECT_STREQ(sl_text(sl_at(l, 0)), "   abcde");
    EXPECT_STREQ(sl_text(sl_at(l, 1)), "  fghij");
    EXPECT_STREQ(sl_text(sl_at(l, 2)), "  kl");
    sl_free(l);
}

} // namespace
