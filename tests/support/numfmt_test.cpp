// Number formatting and the small text utilities.
#include "support/numfmt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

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

// The text of format_number as printf makes it: "%.*f", read back with strtod
// to decide the sign, grouped from the right. The formatter must give the
// same bytes for every value, including halves, carries and NaN.
std::string printf_reference(double value, int flags, int width, int decimals) {
    // NaN and zeros print as zero; a minus sign only before a text that is
    // not all zeros.
    double magnitude = std::isnan(value) ? 0.0 : std::fabs(value);
    char digits[400];
    snprintf(digits, sizeof digits, "%.*f", decimals, magnitude);
    bool minus = !std::isnan(value) && value < 0 && strtod(digits, nullptr) != 0.0;
    std::string d = digits;
    size_t int_len = std::min(d.find('.'), d.size()), i = 0;
    std::string text = flags & FMT_DOLLAR ? "$" : "";
    if (minus) text += "-";
    for (; i < int_len; i++) {
        if ((flags & FMT_COMMAS) && i > 0 && (int_len - i) % 3 == 0) text += ",";
        text += d[i];
    }
    text += d.substr(int_len) + (flags & FMT_PERCENT ? "%" : "");
    return std::string(text.size() < (size_t)width ? (size_t)width - text.size() : 0, ' ') + text;
}

TEST(FormatNumber, SameTextAsPrintf) {
    std::vector<double> values = {0.05,
                                  0.15,
                                  0.25,
                                  0.35,
                                  0.45,
                                  1.25,
                                  2.5,
                                  3.5,
                                  -0.05,
                                  -0.25,
                                  -2.5,
                                  0.95,
                                  9.95,
                                  99.95,
                                  999.5,
                                  9999.5,
                                  0.000049999,
                                  0.0005,
                                  -0.0005,
                                  1e-300,
                                  -1e-300,
                                  0.995,
                                  1.005,
                                  2.675,
                                  1e15,
                                  1e16,
                                  123456789.5,
                                  1e22,
                                  5e-324,
                                  -5e-324,
                                  1e308,
                                  -0.0,
                                  NAN,
                                  -NAN,
                                  INFINITY,
                                  -INFINITY,
                                  4503599627370495.5,
                                  9007199254740993.0,
                                  0.1f,
                                  1.2f,
                                  3.3f,
                                  7.6f,
                                  14.2f,
                                  99.9f,
                                  -14.7f};
    // Float32 figures as the reports print them, from -100 to 100 in steps
    // of an eighth (exact halves at every decimal) and in tenths.
    for (int i = -800; i <= 800; i++) {
        values.push_back(i / 8.0);
        values.push_back((double)(float)(i / 10.0));
        values.push_back((double)(float)(i * 12.5f));
    }
    // Just beside the halves of every decimal place, and values of every
    // magnitude the reports meet (a fixed pseudo-random sequence).
    for (double half : {0.5, 0.05, 0.005, 0.0005, 2.5, 0.25, 1.125, 99.95, 1234.5}) {
        double up = half, down = half;
        for (int k = 0; k < 4; k++) {
            values.push_back(up);
            values.push_back(down);
            up = std::nextafter(up, INFINITY);
            down = std::nextafter(down, 0.0);
        }
    }
    uint64_t x = 88172645463325252ull;
    for (int i = 0; i < 3000; i++) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        double v = (double)(x >> 11) / 9007199254740992.0 * std::pow(10.0, (int)(x % 19) - 6);
        values.push_back(v);
        values.push_back((double)(float)v);
    }
    const int decimals[] = {0, 1, 2, 3, 6, 17, 40};
    const int flags[] = {0, FMT_COMMAS, FMT_DOLLAR | FMT_COMMAS, FMT_PERCENT,
                         FMT_DOLLAR | FMT_COMMAS | FMT_PERCENT};
    char out[1024];
    // Widths below, at and past what the padding buffer of ordinary values holds;
    // format_number_n gives the same text and its length.
    const int widths[] = {9, 0, 6, 39, 45};
    size_t k = 0;
    for (double v : values)
        for (int d : decimals)
            for (int f : flags) {
                int width = widths[k++ % 5];
                size_t n = format_number_n(out, sizeof out, v, f, width, d);
                ASSERT_EQ(out, printf_reference(v, f, width, d))
                    << v << " with " << d << " decimals in " << width;
                ASSERT_EQ(n, strlen(out));
            }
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
