// Number formatting and the small text utilities.
#include "support/numfmt.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

struct FormatCase {
    double value;
    int width, decimals, flags;
    const char *want;
};

TEST(FormatNumber, Table) {
    const FormatCase cases[] = {
        // The worked examples.
        {1234.5, 12, 2, FMT_DOLLAR | FMT_COMMAS, "   $1,234.50"},
        {-0.004, 8, 2, 0, "    0.00"},
        {-1234567, 0, 0, FMT_COMMAS, "-1,234,567"},
        {12.3456, 8, 3, FMT_PERCENT, " 12.346%"},
        {-5, 6, 0, FMT_DOLLAR, "   $-5"},
        // Grouping ignores the percent sign; no blanks for width 0; long text whole.
        {1234, 0, 0, FMT_COMMAS | FMT_PERCENT, "1,234%"},
        {123456.789, 3, 1, FMT_COMMAS, "123,456.8"},
        {999, 0, 0, FMT_COMMAS, "999"},
        {1000, 0, 0, FMT_COMMAS, "1,000"},
        {-0.4, 0, 0, FMT_DOLLAR, "$0"},
        {NAN, 6, 2, 0, "  0.00"},
        {0.0, 0, 0, FMT_PERCENT, "0%"},
        {-2.5, 0, 1, FMT_DOLLAR | FMT_COMMAS | FMT_PERCENT, "$-2.5%"},
    };
    for (const FormatCase &c : cases) {
        char out[64];
        format_number(out, sizeof out, c.value, c.flags, c.width, c.decimals);
        EXPECT_STREQ(out, c.want) << "value " << c.value << " flags " << c.flags;
    }
}

TEST(FormatNumber, NeverWritesPastTheDestination) {
    char out[8];
    memset(out, 'Z', sizeof out);
    format_number(out, 6, 1234567.0, FMT_COMMAS, 0, 0);
    EXPECT_STREQ(out, "1,234");
    EXPECT_EQ(out[6], 'Z');
    format_number(out, 6, 1.0, 0, 40, 0); // padding is cut too
    EXPECT_STREQ(out, "     ");
    // The largest magnitudes and many decimals fit the working buffers.
    char big[1024];
    format_number(big, sizeof big, -1.7976931348623157e308, FMT_DOLLAR | FMT_COMMAS, 0, 40);
    EXPECT_EQ(std::string(big).substr(0, 6), "$-179,");
    format_number(big, sizeof big, INFINITY, FMT_COMMAS, 0, 2);
    EXPECT_STREQ(big, "inf");
}

TEST(RoundDecimals, FollowsTheDecimalText) {
    char text[32];
    snprintf(text, sizeof text, "%.2f", 2.675);
    EXPECT_EQ(round_decimals(2.675, 2), strtod(text, nullptr));
    EXPECT_EQ(round_decimals(2.675, 2), 2.67); // 2.675 is stored a little below
    EXPECT_EQ(round_decimals(-1.005, 0), -1.0);
    EXPECT_EQ(round_decimals(12.5, 0), 12.0); // round half to even in the conversion
}

TEST(FillFloats, FillsOnlyCount) {
    float a[4] = {9, 9, 9, 9};
    EXPECT_EQ(fill_floats(a, 0.1, 3), a);
    EXPECT_EQ(a[0], 0.1f);
    EXPECT_EQ(a[2], 0.1f);
    EXPECT_EQ(a[3], 9.0f);
}

TEST(TrimRight, Cases) {
    const char *cases[][2] = {
        {"abc \t\r\n\v\f", "abc"}, {"   ", ""}, {"", ""}, {" a b ", " a b"}, {"x", "x"}};
    for (auto &c : cases) {
        char buf[32];
        snprintf(buf, sizeof buf, "%s", c[0]);
        EXPECT_STREQ(trim_right(buf), c[1]);
    }
}
