// Template substitution: what printf would make of a well-formed template, and
// blanks or the text as it stands where a template and its values disagree.
#include "support/textfill.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace {

// Fills with five values of each kind.
std::string fill(const char *tmpl, const char *s, int d, double f) {
    char out[200];
    return text_fill(out, sizeof out, tmpl, s, s, s, s, s, d, d, d, d, d, f, f, f, f, f);
}

TEST(TextFill, ConversionsAsPrintfMakesThem) {
    struct Case {
        const char *tmpl, *expected;
    } cases[] = {
        {"'%s' is already running.", "'PVN' is already running."},
        {"Fund Detail: %s (%d of %d)", "Fund Detail: PVN (7 of 7)"},
        {"Amount would %s %.0f.", "Amount would PVN -2."},
        {"Rate would %s %g%%.", "Rate would PVN -2.5%."},
        {"[%5d|%-5d|%05d|%+d|% d]", "[    7|7    |00007|+7| 7]"},
        {"[%8.3f|%-8.1f|%08.2f|%+.1f]", "[  -2.500|-2.5    |-0002.50|-2.5]"},
        {"[%e|%.2E|%G]", "[-2.500000e+00|-2.50E+00|-2.5]"},
        {"[%6s|%-6s|%.2s]", "[   PVN|PVN   |PV]"},
        {"[%.3d|%u]", "[007|7]"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fill(c.tmpl, "PVN", 7, -2.5), c.expected) << c.tmpl;
}

// Each conversion takes the next value of its own kind: a template asking for
// values in another order, for more or for other kinds reads nothing it was
// not given; conversions it cannot make, or with a width or precision past
// the bounds, are copied as they stand.
TEST(TextFill, MismatchedTemplatesNeverReadOtherValues) {
    struct Case {
        const char *tmpl, *expected;
    } cases[] = {
        {"%d %s %d %s %d %d %d %d %f", "7 PVN 7 PVN 7 7 7  -2.500000"},
        {"%n %p %x %c %*d %ls", "%n %p %x %c %*d %ls"},
        {"%666666665.1f|%41d|%.16f", "%666666665.1f|%41d|%.16f"},
        {"50% off, 100%", "50% off, 100%"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fill(c.tmpl, "PVN", 7, -2.5), c.expected) << c.tmpl;
    EXPECT_EQ(fill("%40d|", "", 7, 0), std::string(39, ' ') + "7|");
    char out[8];
    EXPECT_STREQ(text_fill(out, sizeof out, nullptr), "");
    EXPECT_STREQ(text_fill(out, sizeof out, "%s%d", (const char *)nullptr, LLONG_MIN), "-922337");
    EXPECT_STREQ(text_fill(out, 4, "%s", "abcdef"), "abc");
    EXPECT_STREQ(text_fill(out, sizeof out, "%g|%f", INFINITY, -INFINITY), "inf|-in");
}

TEST(TextFill, TemplateFitsItsValues) {
    EXPECT_TRUE(text_template_fits("Fund Detail: %s (%d of %d)", "sdd"));
    EXPECT_TRUE(text_template_fits("%-8.2f%%", "f"));
    EXPECT_TRUE(text_template_fits("no values 100%%", ""));
    EXPECT_FALSE(text_template_fits("%s (%d of %d)", "sd"));  // one value too many
    EXPECT_FALSE(text_template_fits("%d", "s"));              // another kind
    EXPECT_FALSE(text_template_fits("%666666665.1f", "f"));   // width past the bound
    EXPECT_FALSE(text_template_fits("%5.1f %n", "f"));        // a '%' copied as it stands
    EXPECT_FALSE(text_template_fits("%5.1f and %5.1f", "f")); // two conversions
    EXPECT_FALSE(text_template_fits(nullptr, ""));
}

} // namespace
