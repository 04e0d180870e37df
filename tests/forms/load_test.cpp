// The definition tokenizer, the line reader and the form loader.
#include <gtest/gtest.h>

#include <string>

#include "forms/formint.h"
#include "support/memory.h"
#include "tests/forms/formtest.h"

namespace {

// Lists the items as one string of type codes, one digit per item, so a whole line can be checked
// in a single comparison. In the cases below 1 is a small integer, 2 a long one, 4 a number with a
// point, 5 text and 7 a list. A nested list counts as one 7; to see inside it, call this again on
// the result of xl_list.
std::string kinds(const XList *l) {
    std::string out;
    for (XItem *x = xl_first(l); x; x = xl_next(l, x))
        out += std::to_string(xl_type(l, x));
    return out;
}

// Returns a list that the caller must release with xl_free, or nullptr when the line is refused.
// Status is copied out only when a test asks for it, so cases that expect success can leave it
// off.
XList *tok(const char *line, int *status = nullptr) {
    int s;
    XList *l = def_tokenize(line, &s);
    if (status) *status = s;
    return l;
}

TEST(Tokenizer, KindsOfTheExampleLine) {
    XList *l = tok("12 -3 4.5 'a b' (1 2)");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(kinds(l), "11457");
    XItem *x = xl_first(l);
    EXPECT_EQ(xl_int16(l, x), 12);
    x = xl_next(l, x);
    EXPECT_EQ(xl_int16(l, x), -3);
    x = xl_next(l, x);
    EXPECT_DOUBLE_EQ(xl_double(l, x), 4.5);
    x = xl_next(l, x);
    EXPECT_STREQ(xl_text(l, x), "a b");
    x = xl_next(l, x);
    // The sublist is borrowed from l: it is only read here, and the one xl_free(l) at the end is
    // the test's whole cleanup.
    XList *sub = xl_list(l, x);
    EXPECT_EQ(kinds(sub), "11");
    xl_free(l);
}

// Pins the border between the two integer kinds: 32766 and -32767 are still small, while 32767 and
// -32768 are already long. Tokens may also end without a blank: 5abc gives the integer 5 and a
// word. A sign or point with no digit after it starts a word, and so does -.5, although .5 alone
// is a number.
TEST(Tokenizer, SmallAndLongIntegers) {
    struct {
        const char *line;
        const char *kinds;
    } cases[] = {
        {"32766 -32767", "11"}, {"32767 -32768", "22"}, {"99999999999", "2"},    {"5abc", "15"},
        {"-x +y .z", "555"},    {"-.5", "5"},           {".5 +7 1.2.3", "4144"}, {"1.", "4"},
    };
    for (auto &c : cases) {
        XList *l = tok(c.line);
        ASSERT_NE(l, nullptr) << c.line;
        EXPECT_EQ(kinds(l), c.kinds) << c.line;
        xl_free(l);
    }
    // Values beyond 32 bits are clamped to the nearest limit instead of wrapping round, in both
    // directions.
    XList *l = tok("99999999999 -99999999999");
    EXPECT_EQ(xl_int32(l, xl_first(l)), INT32_MAX);
    EXPECT_EQ(xl_int32(l, xl_next(l, xl_first(l))), INT32_MIN);
    xl_free(l);
}

// The escape character is @. It keeps a quote or a blank inside the text, turns a, n, r and t into
// control characters, and leaves another character such as q as it is. At the very end of a line
// it vanishes. A quote opens quoted text only at the start of a token, so x'y is a plain word.
TEST(Tokenizer, WordsQuotesAndEscapes) {
    struct {
        const char *line;
        const char *first;
    } cases[] = {
        {"'winners@' appearance'", "winners' appearance"},
        {"'child@'s'", "child's"},
        {"''", ""},
        {"'a)b c", "a)b c"}, // unterminated: runs to the end
        {"a@ b", "a b"},
        {"@@x", "@x"},
        {"'@a@n@r@t@q'", "\a\n\r\tq"},
        {"abc@", "abc"},
        {"x'y", "x'y"},
    };
    for (auto &c : cases) {
        XList *l = tok(c.line);
        ASSERT_NE(l, nullptr) << c.line;
        // Stops the test before xl_text is used on an item of another type. It also shows that ''
        // yields a real, empty text item and not an absent one.
        ASSERT_EQ(xl_type(l, xl_first(l)), XL_TEXT) << c.line;
        EXPECT_STREQ(xl_text(l, xl_first(l)), c.first) << c.line;
        xl_free(l);
    }
}

TEST(Tokenizer, ListsNestAndStrayParenthesisIsInvalid) {
    XList *l = tok("(a (1 2.5) ()) x");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(kinds(l), "75");
    XList *outer = xl_list(l, xl_first(l));
    // The outer list holds the word a, then (1 2.5), then (): an empty list is still an item,
    // hence 577.
    EXPECT_EQ(kinds(outer), "577");
    xl_free(l);
    l = tok("(a b"); // the end of the line closes the list
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(kinds(l), "7");
    xl_free(l);
    int status = 0;
    // An unclosed list is tolerated, but a closing parenthesis without an opening one rejects the
    // whole line. The result is null, so there is nothing to free.
    EXPECT_EQ(tok("a ) b", &status), nullptr);
    EXPECT_EQ(status, FORM_STATUS_INVALID);
}

// Of the 300 characters the first item keeps 255, which with the terminating null fit the 256-byte
// buffer the reader test passes to def_read_word.
TEST(Tokenizer, LongWordsKeep255Characters) {
    std::string word(300, 'w');
    XList *l = tok(word.c_str());
    EXPECT_EQ(std::string(xl_text(l, xl_first(l))), std::string(255, 'w'));
    xl_free(l);
}

TEST(Tokenizer, OutOfMemoryReleasesEverything) {
    // Lets the failure come a little later on each round until the line is tokenized completely.
    // Every round before that must report a memory failure and not an invalid line; after the
    // first success larger values of n would add nothing.
    for (long n = 0; n < 12; n++) {
        mem_fail_after(n);
        int status = 0;
        XList *l = tok("1 (2 (3 'x')) 4.5 word", &status);
        // Ends the simulated failure before anything else runs, so that it touches the tokenizer
        // alone.
        mem_fail_reset();
        if (l) {
            xl_free(l);
            break;
        }
        EXPECT_EQ(status, FORM_STATUS_MEMORY);
    }
}

// An index entry holds the first and last id of a run of lines, both included: 60901 60903 needs
// three lines. The status tells the failures apart: a line missing inside the range counts as a
// memory failure, whereas an index entry that is absent or holds a single number is invalid.
TEST(Reader, IndexEntriesAndRanges) {
    FakeDefs defs;
    defs.set(60900, "60901 60903");
    defs.set(60901, "a 1 2.5");
    defs.set(60903, "c");
    EXPECT_EQ(def_open(60900), 0); // 60902 is missing
    EXPECT_EQ(form_status, FORM_STATUS_MEMORY);
    // Fills the gap, so the same index entry that failed above opens further down.
    defs.set(60902, "(x)");
    defs.set(60910, "60901");
    EXPECT_EQ(def_open(60910), 0);
    EXPECT_EQ(form_status, FORM_STATUS_INVALID);
    EXPECT_EQ(def_open(60911), 0);
    EXPECT_EQ(form_status, FORM_STATUS_INVALID);

    ASSERT_EQ(def_open(60900), 1);
    EXPECT_EQ(form_status, 0);
    char word[256];
    int16_t i;
    double d;
    ASSERT_EQ(def_next_line(), 1);
    EXPECT_EQ(def_read_int(&i), 0); // a failing reader leaves the token
    EXPECT_EQ(def_read_word(word), 1);
    EXPECT_STREQ(word, "a");
    // def_read_number also takes an integer token, giving 1 as a double. The reverse does not
    // hold: def_read_int refuses 2.5 and leaves it for the next reader.
    EXPECT_EQ(def_read_number(&d), 1);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(def_read_int(&i), 0);
    EXPECT_EQ(def_read_number(&d), 1);
    EXPECT_EQ(d, 2.5);
    // Zero here means that the line has no token left; def_next_line is needed to go on.
    EXPECT_EQ(def_peek(), 0);
    ASSERT_EQ(def_next_line(), 1);
    // The list belongs to the reader's current line, so the test reads it and does not free it.
    const XList *l;
    EXPECT_EQ(def_read_list(&l), 1);
    EXPECT_EQ(kinds(l), "5");
    ASSERT_EQ(def_next_line(), 1);
    // Starts at 1 so that the 0 expected below proves the reader stored a value. The word on this
    // line is c, which is accepted and read as false.
    int b = 1;
    EXPECT_EQ(def_read_bool(&b), 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(def_next_line(), 0);
    // Pairs with the one def_open that succeeded; the failed ones above are not closed.
    def_close();
}

// A full form definition. The header announces 5 groups, and each G line gives the number of item
// lines that follow it: 17, 11, then three times 1. Adding or removing an item line means changing
// that count too, or the lines after it are read as the wrong kind. Item positions count from
// their group, which is why all three buttons stand at 0 0. Items at 99 99 lie outside the 64 by
// 19 form.
const std::vector<std::string> savings = {
    "I -1 -1 64 19 'Savings Projection' 5 ? 'Savings Projection (Projection)'",
    "G 1 0 62 11 17 B",
    "T 158 2 1 60 1 'Enter four of the following fields to calculate the fifth:'",
    "T 150 1 3 45 1 ' Starting Balance'",
    "E 100 47 3 13 1 F 9 F ',$'",
    "T 502 99 99 25 1 ' %s Investment %s'",
    "T 151 1 4 45 1 ''",
    "E 101 47 4 13 1 F 9 F ',$'",
    "T 152 1 5 45 1 ' Annual Rate of Return'",
    "E 102 47 5 13 1 F 9 P 3 F '%'",
    "T 153 1 6 45 1 ''",
    "T 503 99 99 25 1 ' Number of %s'",
    "E 103 53 6 7 1 F 5",
    "T 602 99 99 25 1 ' Ending Balance %s'",
    "T 154 1 7 45 1 ''",
    "E 104 47 7 13 1 F 9 F ',$'",
    "T 155 2 9 45 1 'Investment period:'",
    "R 110 25 9 15 1 'Annual'",
    "R 111 42 9 15 1 'Monthly'",
    "G 1 11 62 5 11 B",
    "T 250 1 1 40 1 ' Inflation Rate'",
    "E 200 47 1 13 1 F 9 P 3 F '%'",
    "T 251 1 2 40 1 ' Increase Investment with Inflation'",
    "C 201 57 2 25 1 ''",
    "T 252 1 3 40 1 ' Adjust Ending Balance for Inflation'",
    "C 202 57 3 25 1 ''",
    "T 501 99 99 25 1 '(First Period)' H",
    "T 504 99 99 25 1 'Years' H",
    "T 505 99 99 25 1 'Months' H",
    "T 601 99 99 25 1 '(Inflation Adjusted)' H",
    "E 700 99 99 10 1 I 3 H V -1",
    "G 8 17 8 1 1",
    "B 1 0 0 8 1 '~Recalc'",
    "G 28 17 8 1 1",
    "B 401 0 0 8 1 '~Graph '",
    "G 48 17 8 1 1",
    "B 2 0 0 8 1 '~Cancel'",
};

TEST(Loader, SavingsDefinition) {
    FakeDefs defs;
    defs.define(61000, 61200, savings);
    Form *f = form_load(61000);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(form_status, 0);
    EXPECT_EQ(f->kind, 'I');
    EXPECT_STREQ(f->title, "Savings Projection");
    EXPECT_EQ(f->left, -1);
    EXPECT_EQ(f->columns, 64);
    EXPECT_EQ(f->rows, 19);
    EXPECT_STREQ(f->help, "Savings Projection (Projection)");
    ASSERT_EQ(f->group_count, 5);
    // A loaded form has no current group and its groups have no current item. The marker is -1
    // because 0 is a valid index.
    EXPECT_EQ(f->current_group, -1);
    EXPECT_EQ(f->index_id, 61000);
    FormGroup *g = &f->groups[0];
    EXPECT_EQ(g->count, 17);
    EXPECT_TRUE(g->border);
    EXPECT_EQ(g->current, -1);
    FormItem *e100 = form_find(f, 100, nullptr, nullptr);
    ASSERT_NE(e100, nullptr);
    EXPECT_EQ(e100->edit.type, 'F');
    EXPECT_EQ(e100->edit.width, 9);
    EXPECT_EQ(e100->edit.format, FF_THOUSANDS | FF_CURRENCY);
    // The line for item 100 has no J option, so this is the default for a number field. The B
    // field in ItemDetails defaults to L.
    EXPECT_EQ(e100->justify, 'R');
    FormItem *e102 = form_find(f, 102, nullptr, nullptr);
    EXPECT_EQ(e102->edit.decimals, 3);
    EXPECT_EQ(e102->edit.format, FF_PERCENT);
    // The hidden integer field holding -1.
    FormItem *e700 = form_find(f, 700, nullptr, nullptr);
    EXPECT_EQ(e700->edit.type, 'I');
    EXPECT_EQ(e700->edit.width, 3);
    EXPECT_EQ(e700->edit.value.i, -1);
    // Two separate effects of the line: H clears the visible bit, and V clears the empty bit
    // because the field now holds a value.
    EXPECT_EQ(e700->state & (IS_VISIBLE | IS_EMPTY), 0);
    EXPECT_EQ(e700->cx, 99);
    FormItem *b1 = form_find(f, 1, nullptr, nullptr);
    EXPECT_STREQ(b1->btn.label, "~Recalc");
    EXPECT_EQ(form_find(f, 151, nullptr, nullptr)->text, nullptr); // '' is no text
    EXPECT_EQ(form_find(f, 501, nullptr, nullptr)->state & IS_VISIBLE, 0);
    form_free(f);
}

// One line of a form with a header and one group; returns the form (or nullptr).
Form *load_item_line(FakeDefs &defs, const std::string &item, const std::string &header = "") {
    // With no header given, a plain one is used that announces one group, and the group announces
    // one item. A failed load can then only come from the item line under test. Each call defines
    // the same ids again.
    defs.define(61100, 61101,
                {header.empty() ? "I 0 0 40 10 'T' 1" : header, "G 0 0 40 10 1", item});
    return form_load(61100);
}

// Checks the options item by item, since the same letter can be valid for one kind and refused for
// another: M suits a list but not a field, C a check box but not a text without J. Limits are
// tested from both sides, such as 127 and 128 for a string. A width of 32767 fails because the
// tokenizer already makes it a long integer.
TEST(Loader, ItemLinesAndOptions) {
    FakeDefs defs;
    struct {
        const char *line;
        int status; // 0 loads
    } cases[] = {
        {"E 1 0 0 10 1 F 9 F ',$'", 0},
        {"E 1 0 0 10 1 F 9 F '#'", 2},
        {"E 1 0 0 10 1 F 9 F ' '", 2},
        {"E 1 0 0 10 1 F 9 F", 0}, // no word after F: nothing set
        {"E 1 0 0 10 1 F 9 M 255", 2},
        {"L 1 0 0 24 9 M 255", 0},
        {"L 1 0 0 24 9 P 2", 2},
        {"C 1 0 0 4 1 '' C", 0},
        {"T 1 0 0 4 1 'x' C", 2},
        {"E 1 0 0 32766 1 S 5", 0},
        {"E 1 0 0 32767 1 S 5", 2}, // a long integer is no width
        {"E 1 0 0 5 1 S 128", 2},
        {"E 1 0 0 5 1 S 127", 0},
        {"X 1 0 0 5 1", 2},
        {"E 1 0 0 5 1 Q 3", 0}, // unknown field types load
        {"T 1 0 0 5 1 'a' Z", 2},
        {"T 1 0 0 5 1 'a' J", 2},
        {"L 1 0 0 5 5 V (a 1)", 2},
        {"L 1 0 0 5 5 V x", 2},
        {"N 1 0 0 70 3", 0},
        {"N 1 0 0 70 0", 2},
        {"B 1 0 0 8 1", 0},
        {"b 1 0 0 8 1 'x' d h r e", 0},
    };
    for (auto &c : cases) {
        Form *f = load_item_line(defs, c.line);
        EXPECT_EQ(f != nullptr, c.status == 0) << c.line;
        EXPECT_EQ(form_status, c.status) << c.line;
        // Also runs for the refused lines, so form_free has to accept nullptr.
        form_free(f);
    }
}

TEST(Loader, ItemDetails) {
    FakeDefs defs;
    Form *f = load_item_line(defs, "E 1 0 0 10 1 I 3 99 H");
    ASSERT_NE(f, nullptr);
    EXPECT_NE(f->groups[0].items[0].state & IS_VISIBLE, 0); // the H after a number is not read
    form_free(f);

    f = load_item_line(defs, "T 999 2 3 70 1 'winners@' appearance.  You have' J C");
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->groups[0].items[0].text, "winners' appearance.  You have");
    EXPECT_EQ(f->groups[0].items[0].justify, 'C');
    form_free(f);

    f = load_item_line(defs, "E 105 45 8 5 1 S 4 V 'abcdefg' ? topic");
    ASSERT_NE(f, nullptr);
    // The type line allows 4 characters, so the longer initial value is cut to fit and the item
    // still loads.
    EXPECT_STREQ(f->groups[0].items[0].edit.text, "abcd");
    EXPECT_EQ(f->groups[0].items[0].state & IS_EMPTY, 0);
    EXPECT_STREQ(f->groups[0].items[0].help, "topic");
    form_free(f);

    f = load_item_line(defs, "E 105 45 8 5 1 B 3 V True");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->groups[0].items[0].edit.value.b, 1);
    EXPECT_EQ(f->groups[0].items[0].justify, 'L');
    form_free(f);

    f = load_item_line(defs, "E 105 45 8 5 1 D 9 V word"); // wrong kind: nothing stored
    EXPECT_EQ(f, nullptr);                                 // and 'word' is no option
    f = load_item_line(defs, "E 105 45 8 5 1 D 9 V 'x' ");
    EXPECT_EQ(f, nullptr);

    f = load_item_line(defs, "L 400 0 0 24 9 M 255 V (Growth 'Gov''t' Income)");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->groups[0].items[0].list.max_select, 255);
    // A doubled quote is no escape: the second quote ends the text and the third starts a new one.
    // The entries are therefore Growth, Gov, t and Income, which makes 4.
    EXPECT_EQ(sl_count(f->groups[0].items[0].list.entries), 4);
    form_free(f);

    // Covers a header with letter F, which loads as kind I, and the header keywords, which are
    // accepted in lower case as well.
    f = load_item_line(defs, "E 1 0 0 10 1 F 9", "F 0 0 40 10 'T' 1 E '-' n 'n/a' t Yes f No");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->kind, 'I');
    EXPECT_STREQ(f->empty_text, "-");
    EXPECT_STREQ(f->na_text, "n/a");
    EXPECT_STREQ(f->true_word, "Yes");
    EXPECT_STREQ(f->false_word, "No");
    form_free(f);
}

// Separates broken lines from missing ones. A wrong keyword, letter or count fails the load, but a
// definition that simply ends early still loads with the rest left unfilled.
TEST(Loader, HeaderAndGroupLines) {
    FakeDefs defs;
    struct {
        std::vector<std::string> lines;
        int status;
        int groups_read; // -1: failure
    } cases[] = {
        {{"I 0 0 40 10 'T' 1 ?"}, 2, -1},     // keyword without value
        {{"I 0 0 40 10 'T' 1 X 'v'"}, 2, -1}, // unknown keyword
        {{"Q 0 0 40 10 'T' 1"}, 2, -1},       // unknown header letter
        {{"R 0 0 40 10 T 1"}, 0, 0},          // lines end: the group stays empty
        {{"I 0 0 40 10 1"}, 2, -1},           // no title
        {{"I 0 0 40 10 'T' 1", "G 1 0 62 11 B", "T 1 0 0 1 1"}, 2, -1}, // no count
        {{"I 0 0 40 10 'T' 1", "G 1 0 62 11 0 B"}, 2, -1},
        {{"I 0 0 40 10 'T' 1", "G 1 0 62 11 1 Z"}, 2, -1},
        {{"I 0 0 40 10 'T' 1", "G 1 0 62 11 1 R"}, 2, -1},
        {{"I 0 0 40 10 'T' 1", "G 1 0 62 11 1 R 0"}, 2, -1},
        {{"I 0 0 40 10 'T' 2", "x 1 0 62 11 3 ? help", "T 1 0 0 1 1"}, 0, 1},
        {{"I 0 0 40 10 'T' 1", "G 1 0 62 11 1", "T 1 0 0 1 1", "trailing lines are not read )"},
         0,
         1},
        {{"I 0 0 40 10 'T' 1", "G 1 0 62 11 1", "T 1 0 0 1 1 ) x"}, 2, -1},
    };
    for (auto &c : cases) {
        defs.define(61200, 61201, c.lines);
        Form *f = form_load(61200);
        EXPECT_EQ(form_status, c.status) << c.lines.back();
        if (c.groups_read < 0) {
            EXPECT_EQ(f, nullptr) << c.lines.back();
        } else {
            ASSERT_NE(f, nullptr) << c.lines.back();
            // Counts the groups whose items were allocated. A group whose line was never reached
            // keeps a null pointer there, so a form that announces 2 groups and defines one gives
            // 1.
            int read = 0;
            for (int g = 0; g < f->group_count; g++)
                read += f->groups[g].items != nullptr;
            EXPECT_EQ(read, c.groups_read) << c.lines.back();
        }
        form_free(f);
    }
    // An empty range fails with status 0.
    defs.set(61300, "61301 61300");
    // Here first is greater than last, so there is no line to read. Status 0 therefore does not
    // prove a load succeeded; the returned pointer must be checked.
    EXPECT_EQ(form_load(61300), nullptr);
    EXPECT_EQ(form_status, 0);
}

TEST(Loader, BorderOptionMayFollowTheCount) {
    FakeDefs defs;
    for (const char *g : {"G 1 0 62 11 17 B", "G 1 0 62 11 B 17", "G 1 0 62 11 5 N Y 17"}) {
        defs.define(61400, 61401, {"I 0 0 40 10 'T' 1", g});
        Form *f = form_load(61400);
        ASSERT_NE(f, nullptr) << g;
        EXPECT_TRUE(f->groups[0].border) << g;
        EXPECT_EQ(f->groups[0].count, 17) << g;
        // The items were never read: they have no kind.
        EXPECT_EQ(f->groups[0].items[0].kind, 0);
        form_free(f);
    }
}

// A replicated group defines its items once and has the loader copy them. R 3 I 10 2 means three
// rows, ids raised by 10 per row, and 2 item lines, giving 6 items stored row by row.
TEST(Loader, ReplicatedGroups) {
    FakeDefs defs;
    defs.define(61500, 61501,
                {"I 0 0 40 10 'T' 1", "G 0 0 40 10 R 3 I 10 2 ? g", "E 100 5 1 6 1 S 4 V ab ? h",
                 "C 101 12 1 4 1 '~Box' C"});
    Form *f = form_load(61500);
    ASSERT_NE(f, nullptr);
    FormGroup *g = &f->groups[0];
    EXPECT_EQ(g->kind, 'R');
    ASSERT_EQ(g->count, 6);
    int ids[] = {100, 101, 110, 111, 120, 121};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(g->items[i].id, ids[i]);
        // Two items make up a row, so i / 2 is the row number: items 4 and 5 land on row 3. The
        // next check confirms that the column stays that of the defining item.
        EXPECT_EQ(g->items[i].cy, 1 + i / 2);
        EXPECT_EQ(g->items[i].cx, g->items[i % 2].cx);
    }
    // Copies own their texts.
    EXPECT_NE(g->items[2].edit.text, g->items[0].edit.text);
    EXPECT_STREQ(g->items[4].edit.text, "ab");
    EXPECT_STREQ(g->items[4].help, "h");
    EXPECT_STREQ(g->items[5].btn.label, "~Box");
    // The C option that switches the box on is carried into the copies too; item 5 is the box of
    // the third row.
    EXPECT_EQ(g->items[5].btn.on, 1);
    form_free(f);

    defs.define(61500, 61501, {"I 0 0 40 10 'T' 1", "G 0 0 40 10 1 C 3 I 1", "T 5 2 0 6 1 'x'"});
    f = form_load(61500);
    ASSERT_NE(f, nullptr);
    g = &f->groups[0];
    ASSERT_EQ(g->count, 3);
    // With C the copies go sideways. The item is 6 wide and one blank column is left between
    // copies, so the positions are 2, 9 and 16, and the ids 5, 6 and 7.
    EXPECT_EQ(g->items[1].cx, 9);
    EXPECT_EQ(g->items[2].cx, 16);
    EXPECT_EQ(g->items[2].id, 7);
    form_free(f);
}

// An item id shares the callback's event with the FE_ codes: a definition
// whose id (given or made by replication) leaves 1..FORM_ITEM_ID_MAX is invalid.
TEST(Loader, ItemIdsStayBelowTheEventCodes) {
    FakeDefs defs;
    // One id below the range, one above it, and one that is valid as written but whose copy gets
    // 8900 + 100 = 9000. The last case shows that ids must be checked after replication, not only
    // as they are read.
    const std::vector<std::vector<std::string>> bad = {
        {"I 0 0 40 10 'T' 1", "G 0 0 40 10 1", "T 0 2 0 6 1 'x'"},
        {"I 0 0 40 10 'T' 1", "G 0 0 40 10 1", "B 9003 2 0 6 1 'x'"},
        {"I 0 0 40 10 'T' 1", "G 0 0 40 10 1 C 2 I 100", "B 8900 2 0 6 1 'x'"},
    };
    for (const auto &lines : bad) {
        defs.define(61500, 61502, lines);
        EXPECT_EQ(form_load(61500), nullptr) << lines.back();
        EXPECT_EQ(form_status, FORM_STATUS_INVALID) << lines.back();
    }
    // 8999 must load, and with 9000 refused above this fixes the exact upper limit.
    defs.define(61500, 61502, {"I 0 0 40 10 'T' 1", "G 0 0 40 10 1", "B 8999 2 0 6 1 'x'"});
    Form *f = form_load(61500);
    ASSERT_NE(f, nullptr);
    form_free(f);
}

// The definition brings together parts that store data of their own: help texts, an empty text,
// field values, a list, a note, a button and replicated copies. A new item option that allocates
// memory should be added to these lines so that its failure path is exercised as well.
TEST(Loader, OutOfMemoryAtEveryStepReleasesTheForm) {
    FakeDefs defs;
    defs.define(61600, 61601,
                {"I 0 0 40 10 'T' 2 ? help E e", "G 0 0 40 10 R 2 I 10 3 ? g",
                 "E 100 5 1 6 1 S 4 V ab ? h T '[a-z]2'", "L 101 12 1 4 4 V (a b c)",
                 "N 102 0 5 20 2", "G 0 0 40 10 1", "B 1 0 0 8 1 '~OK'"});
    bool loaded = false;
    for (long n = 0; n < 200 && !loaded; n++) {
        mem_fail_after(n);
        Form *f = form_load(61600);
        mem_fail_reset();
        if (f) {
            loaded = true;
            form_free(f);
        } else {
            // A failed allocation must never be reported as an invalid definition, wherever in the
            // load it strikes.
            EXPECT_EQ(form_status, FORM_STATUS_MEMORY) << n;
        }
    }
    // Fails if 200 rounds were not enough to reach a complete load; a much larger definition would
    // need a higher bound in the loop.
    EXPECT_TRUE(loaded);
}

} // namespace

namespace {

// Cells to pixels and back gives the cells again, for every kind and offset.
TEST(Layout, PixelsAndCellsAreInverse) {
    // Zeroed and never loaded: the conversions are given only the cell metrics and offsets set in
    // the loop below.
    Form f = {};
    struct {
        int cw, rh, lh, dx, dy;
    } metrics[] = {{8, 16, 14, 0, 0}, {9, 21, 19, 37, 48}, {7, 13, 11, -5, 3}};
    // The second set has offsets that are no multiple of the cell size, and the third a negative
    // horizontal one, so the way back to cells must take the offset off before dividing.
    for (auto &m : metrics) {
        f.col_width = (int16_t)m.cw;
        f.row_height = (int16_t)m.rh;
        f.line_height = (int16_t)m.lh;
        f.off_x = m.dx;
        f.off_y = m.dy;
        for (int x = 0; x < 12; x += 3)
            for (int w = 1; w < 40; w += 7) {
                FormGroup g = {};
                // Sizes derived from the loop variables stay at least 1: a width of 1 gives a
                // height of 1 / 3 + 1 = 1.
                g.cx = (int16_t)x, g.cy = (int16_t)(x / 2), g.cw = (int16_t)w,
                g.ch = (int16_t)(w / 3 + 1);
                TkRect gr;
                form_group_pixels(&f, &g, &gr);
                int16_t cx, cy, cw, ch;
                form_group_cells(&f, &gr, &cx, &cy, &cw, &ch);
                EXPECT_EQ(cx, g.cx);
                EXPECT_EQ(cy, g.cy);
                EXPECT_EQ(cw, g.cw);
                EXPECT_EQ(ch, g.ch);
                // The kind is passed to the conversion back as well, and each kind has to return
                // its own cells exactly. A change to the pixel size of one kind in
                // form_item_pixels must be mirrored in form_item_cells.
                for (char kind : {'B', 'C', 'E', 'L', 'N', 'R', 'T'}) {
                    FormItem it = {};
                    it.kind = kind;
                    it.cx = (int16_t)(w % 5), it.cy = (int16_t)(x % 4), it.cw = (int16_t)w;
                    it.ch = (int16_t)(x + 1);
                    TkRect r;
                    form_item_pixels(&f, &g, &it, &r);
                    form_item_cells(&f, &g, kind, &r, &cx, &cy, &cw, &ch);
                    EXPECT_EQ(cx, it.cx) << kind;
                    EXPECT_EQ(cy, it.cy) << kind;
                    EXPECT_EQ(cw, it.cw) << kind;
                    EXPECT_EQ(ch, it.ch) << kind;
                }
            }
    }
}

} // namespace
