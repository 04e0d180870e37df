// Keyboard use of forms through the headless port: every control kind by Tab
// and arrows, Space and Enter on them, line editing in fields, any character
// in fields and notes, insert and overtype, and the editing keys of the
// windowed build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "forms/formint.h"
#include "ports/headless/headless.h"
#include "support/findfile.h"
#include "tests/common/testdir.h"
#include "tests/forms/formtest.h"

namespace {

using Keys = FormTest;

// A field, a check box, a radio run and two buttons: one group each but the
// radio run, which shares the check box's group.
const std::vector<std::string> kControls = {
    "I 0 0 40 12 'K' 5",     "G 0 0 40 2 1",         "E 100 1 0 10 1 S 10",  "G 0 2 40 4 3",
    "C 200 1 0 20 1 '~Box'", "R 300 1 1 20 1 'One'", "R 301 1 2 20 1 'Two'", "G 0 7 12 1 1",
    "B 1 0 0 10 1 '~Go'",    "G 20 7 12 1 1",        "B 2 0 0 10 1 '~Stop'",
};

TEST_F(Keys, EveryControlKindByTabAndArrowsSpaceAndEnterAct) {
    TkWindow *w = open(kControls);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(focus(w), 100); // a form with a field starts on it
    struct {
        int key, shift;
        int focus;          // after the key
        const char *events; // the callback's events for it
        const char *shown;  // on the screen afterwards ("" nothing checked)
    } steps[] = {
        {TK_KEY_TAB, 0, 200, "leave, enter", "> <"},           // the check box, marked
        {TK_KEY_SPACE, 0, 200, "enter, 200", ">X<"},           // Space toggles it
        {TK_KEY_DOWN, 0, 300, "leave, enter", ">*<"},          // into the radio run
        {TK_KEY_DOWN, 0, 301, "leave, enter", "> <"},          // arrows move within it
        {TK_KEY_SPACE, 0, 301, "enter, 301", ">*<"},           // Space chooses
        {TK_KEY_TAB, 0, 1, "leave, enter", "[  >Go<  ]"},      // the first button
        {TK_KEY_RIGHT, 0, 2, "leave, enter", "[ >Stop< ]"},    // the next group's button
        {TK_KEY_BACK_TAB, 0, 1, "leave, enter", "[  >Go<  ]"}, // back
        {TK_KEY_ENTER, 0, 1, "enter, 1", ""},                  // Enter presses it
        {TK_KEY_TAB, 0, 2, "leave, enter", ""},
        {TK_KEY_TAB, 0, 100, "leave, enter", ""}, // round to the field
    };
    for (auto &s : steps) {
        log.clear();
        hl_key(s.key, s.shift);
        EXPECT_EQ(focus(w), s.focus) << s.key;
        EXPECT_EQ(log.str(), s.events) << s.key;
        if (s.shown[0]) {
            EXPECT_NE(hl_text(w).find(s.shown), std::string::npos) << hl_text(w);
        }
    }
    int16_t v = 0;
    EXPECT_EQ(form_get_value(300, &v), 1);
    EXPECT_EQ(v, 301);
    EXPECT_EQ(form_get_value(200, &v), 1);
    EXPECT_EQ(v, 1);
    // Only the focused control is marked.
    EXPECT_EQ(hl_text(w).find('>'), std::string::npos) << hl_text(w);
}

TEST_F(Keys, AFormWithoutFieldsStartsOnItsFirstButton) {
    TkWindow *w = open({"I 0 0 30 5 'About' 1", "G 0 0 30 5 3", "T 999 1 0 20 1 'Hello'",
                        "B 1 2 2 8 1 '~OK'", "B 2 12 2 8 1 '~Help'"});
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(focus(w), 1);
    EXPECT_NE(hl_text(w).find(">OK<"), std::string::npos) << hl_text(w);
    hl_key(TK_KEY_ENTER);
    EXPECT_EQ(log.str(), "enter, 1");
}

// One step of a keystroke case: a key (0 none) with its modifiers, then text typed.
struct Key {
    int key, shift;
    const char *type; // typed after the key, when not null
    int control = 0;
};

// Presses the keys of a case in order.
void press(const std::vector<Key> &keys) {
    for (const Key &k : keys) {
        if (k.key) hl_key(k.key, k.shift, k.control);
        if (k.type) hl_type(k.type);
    }
}

TEST_F(Keys, LineEditingInAField) {
    TkWindow *w =
        open({"I 0 0 40 5 'E' 1", "G 0 0 40 5 2", "E 100 1 0 12 1 S 12", "E 101 1 2 12 1 S 12"});
    ASSERT_NE(w, nullptr);
    const int L = TK_KEY_LEFT, R = TK_KEY_RIGHT, H = TK_KEY_LINE_START, E = TK_KEY_LINE_END,
              D = TK_KEY_DELETE, B = TK_KEY_BACKSPACE;
    const int C = TK_KEY_CLEAR; // Ctrl+Delete with control
    struct {
        const char *name;
        std::vector<Key> keys;
        const char *value;            // of 100 after leaving it
        int focus;                    // where the focus is before leaving
        const char *start = "abcdef"; // the value before the keys
    } cases[] = {
        {"typing replaces the value selected by Tab", {{0, 0, "xy"}}, "xy", 100},
        {"Home then typing inserts", {{H, 0, "<"}}, "<abcdef", 100},
        {"End then Backspace", {{E, 0, nullptr}, {B, 0, nullptr}}, "abcde", 100},
        {"Delete at the caret", {{H, 0, nullptr}, {R, 0, nullptr}, {D, 0, nullptr}}, "acdef", 100},
        {"Backspace inside",
         {{H, 0, nullptr}, {R, 0, nullptr}, {R, 0, nullptr}, {B, 0, nullptr}},
         "acdef",
         100},
        {"Shift+Right selects, typing replaces",
         {{H, 0, nullptr}, {R, 1, nullptr}, {R, 1, "X"}},
         "Xcdef",
         100},
        {"Shift+Home selects back", {{E, 0, nullptr}, {L, 0, nullptr}, {H, 1, "Y"}}, "Yf", 100},
        {"Delete takes a selection",
         {{E, 0, nullptr}, {L, 1, nullptr}, {D, 0, nullptr}},
         "abcde",
         100},
        {"Left in an untouched field moves on", {{L, 0, nullptr}}, "abcdef", 101},
        {"Right at the end moves on", {{E, 0, "g"}, {R, 0, nullptr}}, "abcdefg", 101},
        {"Left inside stays", {{E, 0, nullptr}, {L, 0, "-"}}, "abcde-f", 100},
        {"accented letters at the caret", {{H, 0, "é"}, {R, 0, "ü"}}, "éaübcdef", 100},
        {"Left over an accented letter", {{E, 0, "é"}, {L, 0, "<"}}, "abcdef<é", 100},
        // A word at a time with Ctrl; never on to the next field.
        {"Ctrl+Left to the last word",
         {{E, 0, nullptr}, {L, 0, "<", 1}},
         "one two <six",
         100,
         "one two six"},
        {"Ctrl+Left over a word and blanks",
         {{E, 0, nullptr}, {L, 0, nullptr, 1}, {L, 0, "X", 1}},
         "é  Xtwo six",
         100,
         "é  two six"},
        {"Ctrl+Right to the next word's start",
         {{H, 0, nullptr}, {R, 0, "-", 1}},
         "one -two six",
         100,
         "one two six"},
        {"Ctrl+Shift+Left selects a word",
         {{E, 0, nullptr}, {L, 1, "9", 1}},
         "one two 9",
         100,
         "one two six"},
        {"Ctrl+Left in an untouched field stays",
         {{L, 0, nullptr, 1}},
         "one two six",
         100,
         "one two six"},
        {"Ctrl+Right at the end stays",
         {{E, 0, nullptr}, {R, 0, nullptr, 1}},
         "one two six",
         100,
         "one two six"},
        {"Ctrl+Backspace removes back to the word's start",
         {{E, 0, nullptr}, {B, 0, "X", 1}},
         "one two X",
         100,
         "one two six"},
        {"Ctrl+Backspace from a word's start takes the word before",
         {{E, 0, nullptr}, {L, 0, nullptr, 1}, {B, 0, nullptr, 1}},
         "one six",
         100,
         "one two six"},
        {"Ctrl+Delete removes a word and its blank",
         {{H, 0, nullptr}, {C, 0, nullptr, 1}},
         "two six",
         100,
         "one two six"},
    };
    for (auto &c : cases) {
        form_set_value(100, c.start);
        hl_key(TK_KEY_FIRST); // enters 100 afresh
        ASSERT_EQ(focus(w), 100);
        press(c.keys);
        EXPECT_EQ(focus(w), c.focus) << c.name;
        if (focus(w) == 100) hl_key(TK_KEY_DOWN);
        EXPECT_EQ(text_of(100), c.value) << c.name;
    }
}

TEST_F(Keys, AClickPlacesTheCaret) {
    TkWindow *w =
        open({"I 0 0 40 5 'E' 1", "G 0 0 40 5 2", "E 100 1 0 12 1 S 12", "E 101 1 2 12 1 S 12"});
    ASSERT_NE(w, nullptr);
    form_set_value(101, "abcdef");
    hl_click(w, 3, 2); // on the field's third character (its text starts in column 1): before it
    EXPECT_EQ(focus(w), 101);
    hl_type("X");
    hl_click(w, 3, 0); // into the other field: 101 is taken
    EXPECT_EQ(text_of(101), "abXcdef");
}

TEST_F(Keys, CharactersFieldsCannotTakeBeep) {
    TkWindow *w = open({"I 0 0 40 5 'E' 1", "G 0 0 40 5 3", "E 100 1 0 6 1 S 5",
                        "E 101 1 1 6 1 I 3", "E 102 1 2 6 1 S 6"});
    ASSERT_NE(w, nullptr);
    struct {
        int field, downs; // reached from the first field
        const char *typed;
        int beeps;
        const char *shown; // on the screen after leaving
    } cases[] = {
        {100, 0, "ééé", 1, "éé"},      // a third é would split the five-byte limit
        {100, 0, "a€b", 0, "a€b"},     // five bytes exactly
        {101, 1, "1é2", 1, "12"},      // a letter in a number field
        {102, 2, "日本語", 1, "日本"}, // six bytes, two characters
    };
    for (auto &c : cases) {
        hl_key(TK_KEY_FIRST);
        for (int i = 0; i < c.downs; i++)
            hl_key(TK_KEY_DOWN);
        ASSERT_EQ(focus(w), c.field);
        int beeps = hl_beeps();
        hl_type(c.typed);
        EXPECT_EQ(hl_beeps(), beeps + c.beeps) << c.typed;
        hl_key(TK_KEY_DOWN); // leaves it (from the last field: back to the first)
        char buf[32] = "";
        form_get_text(c.field, buf, sizeof buf);
        EXPECT_STREQ(buf, c.shown) << c.typed;
        EXPECT_NE(hl_text(w).find(c.shown), std::string::npos) << hl_text(w);
    }
}

TEST_F(Keys, NoteTakesAnyCharacterInOvertypeAndInsert) {
    TkWindow *w =
        open({"I 0 0 40 6 'N' 1", "G 0 0 40 6 2", "T 999 0 0 6 1 'Note:'", "N 200 1 1 20 3"});
    ASSERT_NE(w, nullptr);
    EXPECT_NE(hl_text(w).find("Ovr"), std::string::npos) << hl_text(w);
    hl_type("Très bien: été");
    StrList *l = nullptr;
    ASSERT_EQ(form_get_value(200, &l), 1);
    ASSERT_EQ(sl_count(l), 1);
    EXPECT_STREQ(sl_text(sl_first(l)), "Très bien: été");
    sl_free(l);
    EXPECT_NE(hl_text(w).find("Très bien: été"), std::string::npos) << hl_text(w);
    // Overtype replaces the character under the caret; Insert pushes the rest right.
    hl_key(TK_KEY_LINE_START);
    hl_type("M");
    hl_key(TK_KEY_INSERT);
    EXPECT_NE(hl_text(w).find("Ins"), std::string::npos) << hl_text(w);
    hl_type("«");
    hl_key(TK_KEY_LINE_END);
    hl_key(TK_KEY_BACKSPACE); // closes up in insert mode
    hl_key(TK_KEY_INSERT);
    EXPECT_NE(hl_text(w).find("Ovr"), std::string::npos) << hl_text(w);
    // A word typed past the line's end wraps, accented letters and all.
    hl_type(" à la fin");
    ASSERT_EQ(form_get_value(200, &l), 1);
    ASSERT_EQ(sl_count(l), 2);
    EXPECT_STREQ(sl_text(sl_at(l, 0)), "M«rès bien: ét à la");
    EXPECT_STREQ(sl_text(sl_at(l, 1)), "fin");
    sl_free(l);
}

// The note's lines joined with '|'.
std::string note_text(int id) {
    StrList *l = nullptr;
    if (!form_get_value(id, &l)) return "?";
    std::string out;
    for (StrEntry *e = sl_first(l); e; e = sl_next(l, e))
        out += (out.empty() && e == sl_first(l) ? "" : "|") + std::string(sl_text(e));
    sl_free(l);
    return out;
}

// The note (below a field) set to lines ('|' between them) and entered afresh
// from the field, in insert or overtype mode.
void enter_note(int id, const char *lines, bool insert) {
    hl_key(TK_KEY_FIRST);
    StrList *start = sl_create();
    std::string rest = lines;
    for (size_t at; (at = rest.find('|')) != std::string::npos; rest.erase(0, at + 1))
        sl_append(start, rest.substr(0, at).c_str(), 0);
    sl_append(start, rest.c_str(), 0);
    form_set_value(id, start);
    form_current()->edit.overtype = !insert;
    hl_key(TK_KEY_DOWN);
}

TEST_F(Keys, NoteSelectionWrapAndWordMoves) {
    // A field above a note of three lines of 20 columns (19 characters a line
    // as typed: the last column is the caret's).
    TkWindow *w =
        open({"I 0 0 40 6 'N' 1", "G 0 0 40 6 2", "E 100 1 0 10 1 S 10", "N 200 1 1 20 3"});
    ASSERT_NE(w, nullptr);
    hl_clipboard_keys(1);
    const int L = TK_KEY_LEFT, R = TK_KEY_RIGHT, U = TK_KEY_UP, D = TK_KEY_DOWN,
              E = TK_KEY_LINE_END, B = TK_KEY_BACKSPACE, X = TK_KEY_DELETE, C = TK_KEY_CLEAR,
              A = 'a' - 96, Y = 'c' - 96, Cut = 'x' - 96;
    struct {
        const char *name;
        const char *start; // the lines, '|' between them
        bool insert;
        std::vector<Key> keys;
        const char *lines;          // afterwards
        int beeps = 0;              // on the way
        const char *clip = nullptr; // the clipboard afterwards, when checked
    } cases[] = {
        {"Shift+Right selects, typing replaces",
         "abcdef",
         false,
         {{R, 1, nullptr}, {R, 1, "X"}},
         "Xcdef"},
        {"Shift+Down selects across lines, Delete removes",
         "one two|three four",
         false,
         {{R, 0, nullptr}, {R, 0, nullptr}, {R, 0, nullptr}, {D, 1, nullptr}, {X, 0, nullptr}},
         "oneee four"},
        {"typing over lines replaces without overtyping what follows",
         "abc|def",
         false,
         {{R, 0, nullptr}, {D, 1, "X"}},
         "aXef"},
        {"Shift+End then Backspace",
         "hello world",
         true,
         {{R, 0, nullptr, 1}, {E, 1, nullptr}, {B, 0, nullptr}},
         "hello"},
        {"Shift+Up selects back to the line above",
         "ab|cd",
         true,
         {{D, 0, nullptr}, {E, 0, nullptr}, {U, 1, nullptr}, {B, 0, nullptr}},
         "ab"},
        {"Ctrl+A selects the whole note, Copy takes it",
         "one|two",
         false,
         {{A, 0, nullptr, 1}, {Y, 0, nullptr, 1}},
         "one|two",
         0,
         "one\r\ntwo"},
        {"Copy takes the selection only",
         "hello wörld",
         false,
         {{R, 0, nullptr, 1}, {E, 1, nullptr}, {Y, 0, nullptr, 1}},
         "hello wörld",
         0,
         "wörld"},
        {"Cut removes the selection",
         "hello wörld|next",
         false,
         {{R, 0, nullptr, 1}, {E, 1, nullptr}, {Cut, 0, nullptr, 1}},
         "hello|next",
         0,
         "wörld"},
        {"Copy with nothing selected beeps", "abc", false, {{Y, 0, nullptr, 1}}, "abc", 1, ""},
        {"Left collapses a selection to its start",
         "abcd",
         false,
         {{R, 1, nullptr}, {R, 1, nullptr}, {L, 0, "X"}},
         "Xbcd"},
        // Insert pushes text on, word-wrapped; only a full note beeps.
        {"insert pushes the last word on",
         "aaaa bbbb cccc dddd|eeee",
         true,
         {{0, 0, "X"}},
         "Xaaaa bbbb cccc|dddd eeee"},
        {"insert wraps on through the lines",
         "aaaa bbbb cccc dddd|eeee ffff gggg hhhh",
         true,
         {{0, 0, "X"}},
         "Xaaaa bbbb cccc|dddd eeee ffff gggg|hhhh"},
        {"insert into a full note beeps and changes nothing",
         "aaaa bbbb cccc dddd|eeee ffff gggg hhhh|iiii jjjj kkkk llll",
         true,
         {{0, 0, "X"}},
         "aaaa bbbb cccc dddd|eeee ffff gggg hhhh|iiii jjjj kkkk llll",
         1},
        {"insert of accented letters wraps by characters",
         "ééé ààà ùùù ççç ööö",
         true,
         {{E, 0, nullptr}, {L, 0, "ü"}},
         "ééé ààà ùùù ççç|ööüö"},
        {"a word typed past the last column wraps (overtype)",
         "aaaa bbbb cccc dddd",
         false,
         {{E, 0, "ef"}},
         "aaaa bbbb cccc|ddddef"},
        {"a blank typed in the last column goes to the next line",
         "aaaa bbbb cccc dddd",
         false,
         {{E, 0, " x"}},
         "aaaa bbbb cccc dddd|x"},
        // A word at a time; from a line's end on to the next line.
        {"Ctrl+Right and Ctrl+Left cross lines",
         "one two|three",
         true,
         {{R, 0, nullptr, 1},
          {R, 0, nullptr, 1},
          {R, 0, "X", 1},
          {L, 0, nullptr, 1},
          {L, 0, "!", 1}},
         "one two!|Xthree"},
        {"Ctrl+Shift+Left selects a word",
         "one two",
         false,
         {{E, 0, nullptr}, {L, 1, "2", 1}},
         "one 2"},
        {"Ctrl+Backspace removes the word before",
         "one two three",
         true,
         {{E, 0, nullptr}, {L, 0, nullptr, 1}, {B, 0, nullptr, 1}},
         "one three"},
        {"Ctrl+Delete removes a word",
         "one two three",
         true,
         {{R, 0, nullptr, 1}, {C, 0, nullptr, 1}},
         "one three"},
    };
    for (auto &c : cases) {
        enter_note(200, c.start, c.insert);
        hl_clipboard_set_text("");
        ASSERT_EQ(focus(w), 200) << c.name;
        int beeps = hl_beeps();
        press(c.keys);
        EXPECT_EQ(focus(w), 200) << c.name;
        EXPECT_EQ(note_text(200), c.lines) << c.name;
        EXPECT_EQ(hl_beeps(), beeps + c.beeps) << c.name;
        if (c.clip) {
            EXPECT_EQ(hl_clipboard_text(), c.clip) << c.name;
        }
    }
}

// Text pasted as a terminal pastes it, or from the clipboard with Ctrl+V.
void paste(const char *text, bool terminal) {
    if (terminal) {
        hl_paste(text);
    } else {
        hl_clipboard_set_text(text);
        hl_key('v' - 96, 0, 1);
    }
}

// Pasted lines stay lines, from the clipboard (Ctrl+V) and from a terminal's
// paste alike; the first piece that does not fit ends the paste with a beep.
TEST_F(Keys, PastedLinesStayLinesInANote) {
    TkWindow *w =
        open({"I 0 0 40 6 'N' 1", "G 0 0 40 6 2", "E 100 1 0 10 1 S 10", "N 200 1 1 20 3"});
    ASSERT_NE(w, nullptr);
    const int R = TK_KEY_RIGHT, E = TK_KEY_LINE_END;
    struct {
        const char *name;
        const char *start; // the lines, '|' between them
        bool insert;
        std::vector<Key> keys; // before the paste
        const char *paste;
        const char *lines; // afterwards
        int beeps;
    } cases[] = {
        {"every kind of line break", "", false, {}, "one\r\ntwo\nthree", "one|two|three", 0},
        {"typing over keeps the text after each line",
         "hello world|second line",
         false,
         {},
         "abc\ndef",
         "abclo world|defond line",
         0},
        {"inserting takes the rest of the line down",
         "XY",
         true,
         {{R, 0, nullptr}},
         "a\nb",
         "Xa|bY",
         0},
        {"inserting moves the lines below down",
         "one|two",
         true,
         {{E, 0, nullptr}},
         "\nnew",
         "one|new|two",
         0},
        {"no free line to insert: the paste stops there",
         "one|two|three",
         true,
         {{E, 0, nullptr}},
         "x\ny",
         "onex|two|three",
         1},
        {"a line past the last: refused, the rest too", "", false, {}, "a\nb\nc\nd", "a|b|c", 1},
        {"tabs are blanks", "", false, {}, "a\tb", "a b", 0},
    };
    for (int terminal = 0; terminal < 2; terminal++)
        for (auto &c : cases) {
            std::string name = std::string(c.name) + (terminal ? " (terminal)" : " (Ctrl+V)");
            hl_clipboard_keys(!terminal);
            enter_note(200, c.start, c.insert);
            ASSERT_EQ(focus(w), 200) << name;
            press(c.keys);
            int beeps = hl_beeps();
            paste(c.paste, terminal);
            EXPECT_EQ(note_text(200), c.lines) << name;
            EXPECT_EQ(hl_beeps(), beeps + c.beeps) << name;
            if (!terminal) { // one step of the history
                hl_key('z' - 96, 0, 1);
                EXPECT_EQ(note_text(200), c.start) << name;
            }
        }
}

// A line break pasted into a one-line field is a blank where the field takes
// one and is left out where it does not, without a beep, in both builds.
TEST_F(Keys, PastedLineBreaksInAFieldAreBlanksOrNothing) {
    TkWindow *w =
        open({"I 0 0 40 6 'F' 1", "G 0 0 40 6 2", "E 100 1 0 10 1 S 10", "E 101 1 1 10 1 I 6"});
    ASSERT_NE(w, nullptr);
    const struct {
        int id;
        const char *paste, *typed;
    } cases[] = {
        {100, "1\r\n2", "1 2"},
        {101, "2500\n", "2500"},
        {101, "12\r\n34", "1234"},
    };
    for (int terminal = 0; terminal < 2; terminal++)
        for (const auto &c : cases) {
            hl_clipboard_keys(!terminal);
            hl_key(TK_KEY_FIRST);
            if (c.id == 101) hl_key(TK_KEY_DOWN);
            ASSERT_EQ(focus(w), c.id);
            int beeps = hl_beeps();
            paste(c.paste, terminal);
            EXPECT_STREQ(form_current()->edit.text, c.typed) << c.paste << " " << terminal;
            EXPECT_EQ(hl_beeps(), beeps) << c.paste << " " << terminal;
        }
}

TEST_F(Keys, ASelectionInANoteIsShown) {
    TkWindow *w = open({"I 0 0 40 6 'N' 1", "G 0 0 40 6 1", "N 200 1 1 20 3"});
    ASSERT_NE(w, nullptr);
    hl_type("abc def");
    hl_key(TK_KEY_LINE_START);
    hl_key(TK_KEY_RIGHT, 1, 1); // selects "abc "
    std::vector<std::string> attrs;
    std::vector<std::string> rows = hl_screen(w, &attrs);
    ASSERT_GT(rows.size(), 1u);
    EXPECT_EQ(attrs[1].substr(1, 8), "####    ") << rows[1] << "\n" << attrs[1];
}

TEST_F(Keys, UndoGoesBackSeveralStepsAndRedoForward) {
    TkWindow *w =
        open({"I 0 0 40 6 'N' 1", "G 0 0 40 6 2", "E 100 1 0 12 1 S 12", "N 200 1 1 20 3"});
    ASSERT_NE(w, nullptr);
    hl_clipboard_keys(1);
    const int Z = 'z' - 96, Y = 'y' - 96;
    struct Step {
        int key, shift, control;
        const char *type;
        const char *text; // of the field being typed in, or the note's lines
        int beeps = 0;
    };
    // The same keys in a field and in a note: a typed word is one step, a
    // caret move ends it, a run of Backspace is one step.
    std::vector<Step> steps = {
        {0, 0, 0, "abc", "abc"},
        {TK_KEY_LINE_START, 0, 0, "X", "Xabc"},
        {TK_KEY_LINE_END, 0, 0, nullptr, "Xabc"},
        {TK_KEY_BACKSPACE, 0, 0, nullptr, "Xab"},
        {TK_KEY_BACKSPACE, 0, 0, nullptr, "Xa"},
        {Z, 0, 1, nullptr, "Xabc"}, // both Backspaces
        {Z, 0, 1, nullptr, "abc"},  // the X
        {Z, 0, 1, nullptr, ""},     // the word
        {Z, 0, 1, nullptr, "", 1},  // nothing more: a beep
        {Y, 0, 1, nullptr, "abc"},
        {Z, 1, 1, nullptr, "Xabc"},
        {0, 0, 0, "!", "Xabc!"}, // a new change forgets what was undone
        {Y, 0, 1, nullptr, "Xabc!", 1},
        {Z, 0, 1, nullptr, "Xabc"},
    };
    for (int id : {100, 200}) {
        hl_key(TK_KEY_FIRST);
        if (id == 200) hl_key(TK_KEY_DOWN);
        ASSERT_EQ(focus(w), id);
        if (id == 200) form_current()->edit.overtype = 0;
        for (const Step &s : steps) {
            int beeps = hl_beeps();
            if (s.key) hl_key(s.key, s.shift, s.control);
            if (s.type) hl_type(s.type);
            std::string now = id == 100 ? std::string(form_current()->edit.text) : note_text(200);
            EXPECT_EQ(now, s.text) << id << " after " << s.key << (s.type ? s.type : "");
            EXPECT_EQ(hl_beeps(), beeps + s.beeps) << id << " after " << s.key;
        }
    }
    // The history is bounded: the oldest steps go.
    hl_key(TK_KEY_UP);
    hl_key(TK_KEY_DOWN);
    ASSERT_EQ(focus(w), 200);
    form_set_value(200, sl_create());
    for (int i = 0; i < FORM_UNDO_STEPS + 5; i++) {
        hl_type("a");
        hl_key(TK_KEY_LEFT);
        hl_key(TK_KEY_RIGHT);
    }
    int undone = 0;
    while (note_text(200) != "" && undone < 2 * FORM_UNDO_STEPS) {
        int beeps = hl_beeps();
        hl_key(Z, 0, 1);
        if (hl_beeps() != beeps) break;
        undone++;
    }
    EXPECT_EQ(undone, FORM_UNDO_STEPS);
    EXPECT_EQ(note_text(200), "aaaaa");
}

TEST_F(Keys, NoteLinesStayWithinTheirStoredSize) {
    TkWindow *w = open({"I 0 0 40 6 'N' 1", "G 0 0 40 6 1", "N 200 1 1 20 2"});
    ASSERT_NE(w, nullptr);
    form_set_byte_limit(200, 6);
    int beeps = hl_beeps();
    // A line full by its bytes goes on to the next; the seventh é finds no room.
    hl_type("ééééééé");
    EXPECT_EQ(hl_beeps(), beeps + 1);
    StrList *l = nullptr;
    ASSERT_EQ(form_get_value(200, &l), 1);
    ASSERT_EQ(sl_count(l), 2);
    EXPECT_STREQ(sl_text(sl_at(l, 0)), "ééé");
    EXPECT_STREQ(sl_text(sl_at(l, 1)), "ééé");
    sl_free(l);
}

TEST_F(Keys, EditingKeysOfTheWindowedBuild) {
    TkWindow *w = open(kControls);
    ASSERT_NE(w, nullptr);
    hl_clipboard_keys(1);
    form_set_value(100, "Grüße");
    hl_key(TK_KEY_FIRST);
    struct {
        int key, shift, control, alt;
        const char *clip;   // the clipboard afterwards (nullptr: not checked)
        const char *value;  // the typed text afterwards
        const char *events; // the callback's
    } steps[] = {
        {'c' - 96, 0, 1, 0, "Grüße", nullptr, ""}, // Ctrl+C copies the selected value
        {TK_KEY_LINE_END, 0, 0, 0, nullptr, "Grüße", ""},
        {TK_KEY_LEFT, 1, 0, 0, nullptr, nullptr, ""}, // selects the e
        {'x' - 96, 0, 1, 0, "e", "Grüß", ""},         // Ctrl+X cuts it
        {TK_KEY_LINE_START, 0, 0, 0, nullptr, nullptr, ""},
        {'v' - 96, 0, 1, 0, nullptr, "eGrüß", ""},                // Ctrl+V pastes at the caret
        {'z' - 96, 0, 1, 0, nullptr, "Grüß", ""},                 // Ctrl+Z undoes the paste
        {'z' - 96, 0, 1, 0, nullptr, "Grüße", ""},                // and then the cut
        {'y' - 96, 0, 1, 0, nullptr, "Grüß", ""},                 // Ctrl+Y redoes the cut
        {'z' - 96, 1, 1, 0, nullptr, "eGrüß", ""},                // Ctrl+Shift+Z the paste
        {'a' - 96, 0, 1, 0, nullptr, nullptr, ""},                // Ctrl+A selects all
        {TK_KEY_INSERT, 0, 1, 0, "eGrüß", nullptr, ""},           // Ctrl+Insert copies
        {TK_KEY_CLEAR, 1, 0, 0, "eGrüß", "", ""},                 // Shift+Delete cuts
        {TK_KEY_INSERT, 1, 0, 0, nullptr, "eGrüß", ""},           // Shift+Insert pastes
        {'g', 0, 0, 1, nullptr, nullptr, "100, leave, enter, 1"}, // Alt+G: ~Go
    };
    for (auto &s : steps) {
        log.clear();
        hl_key(s.key, s.shift, s.control, s.alt);
        if (s.clip) {
            EXPECT_EQ(hl_clipboard_text(), s.clip) << s.key;
        }
        if (s.value) {
            EXPECT_STREQ(form_current()->edit.text, s.value) << s.key;
        }
        EXPECT_EQ(log.str(), s.events) << s.key;
    }
    EXPECT_EQ(text_of(100), "eGrüß");
    // Ctrl+S, the marked letter with Ctrl, still presses the button; Ctrl+C no longer
    // does anything of the kind with the focus on a button.
    log.clear();
    hl_key('s' - 96, 0, 1);
    EXPECT_EQ(log.str(), "leave, enter, 2");
}

TEST_F(Keys, ControlLettersPressButtonsInTheTerminalBuild) {
    TkWindow *w = open(kControls);
    ASSERT_NE(w, nullptr);
    hl_type("abc");
    hl_key('b' - 96, 0, 1); // Ctrl+B: ~Box
    EXPECT_EQ(log.str(), "100, leave, enter, 200");
    log.clear();
    hl_key('g', 0, 0, 1); // Alt with a letter no menu has works as Ctrl with it
    EXPECT_EQ(log.str(), "leave, enter, 1");
}

} // namespace
