// numfmt: format_number, round_decimals, fill_floats, trim_right.
#include "support/numfmt.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static int clamp_decimals(int decimals) {
    if (decimals < 0) return 0;
    if (decimals > 40) return 40;
    return decimals;
}

// The rounded value * 10^decimals of a value >= 0 with up to 6 decimals whose
// scaled magnitude is below 2^40, where the rounding is plain: value *
// 10^decimals is then within 2^-13 of its product p, so a fraction of p more
// than 2^-12 from one half rounds as "%.*f" shows it. false for any other
// value, a rounding that close to a half among them, left to std::to_chars.
static bool scaled_plain(double value, int decimals, uint64_t *q) {
    static const double k_scale[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    if (decimals > 6) return false;
    double p = value * k_scale[decimals];
    if (!(p < 1099511627776.0)) return false; // also NaN and infinity
    // p is >= 0 and below 2^40: truncation is the floor, and exact.
    uint64_t whole = (uint64_t)p;
    double fraction = p - (double)whole;
    const double margin = 1.0 / 4096;
    if (fraction > 0.5 - margin && fraction < 0.5 + margin) return false;
    *q = whole + (fraction > 0.5 ? 1 : 0);
    return true;
}

// Pads text (len bytes) on the left to width and copies it into dest, cut to
// dest_size - 1 bytes; the bytes written.
static size_t place(char *dest, size_t dest_size, const char *text, size_t len, int width) {
    size_t pad = width > 0 && (size_t)width > len ? (size_t)width - len : 0;
    size_t o = 0;
    if (pad + len < dest_size) { // the common case: everything fits
        if (pad) memset(dest, ' ', pad);
        memcpy(dest + pad, text, len);
        dest[pad + len] = 0;
        return pad + len;
    }
    for (; pad > 0 && o + 1 < dest_size; pad--)
        dest[o++] = ' ';
    for (size_t i = 0; i < len && o + 1 < dest_size; i++)
        dest[o++] = text[i];
    dest[o] = 0;
    return o;
}

char *format_number(char *dest, size_t dest_size, double value, int flags, int width,
                    int decimals) {
    format_number_n(dest, dest_size, value, flags, width, decimals);
    return dest;
}

// The text of any value (>= 0, negative telling the sign) through
// std::to_chars, for what scaled_plain leaves.
static size_t format_general(char *dest, size_t dest_size, double value, bool negative, int flags,
                             int width, int decimals) {
    // Built from the right: "%", the fraction, then grouped integer digits,
    // the sign and "$".
    char out[600];
    size_t pos = sizeof out;
    auto put = [&](char c) {
        if (pos > 0) out[--pos] = c;
    };
    if (flags & FMT_PERCENT) put('%');
    // The largest double has 309 integer digits; 40 decimals and the point fit
    // too. std::to_chars writes the text printf's "%.*f" gives, at a fraction
    // of its cost.
    char digits[400];
    std::to_chars_result r = std::to_chars(digits, digits + sizeof digits - 1, value,
                                           std::chars_format::fixed, decimals);
    size_t digits_len = r.ec == std::errc() ? (size_t)(r.ptr - digits) : 0;
    // A negative value keeps its sign unless its text rounds to zero.
    bool shows_nonzero = std::isinf(value);
    for (size_t i = 0; i < digits_len && !shows_nonzero; i++)
        shows_nonzero = digits[i] >= '1' && digits[i] <= '9';
    const char *point = (const char *)memchr(digits, '.', digits_len);
    size_t int_len = point ? (size_t)(point - digits) : digits_len;
    if (point)
        for (size_t i = digits_len; i > int_len; i--)
            put(digits[i - 1]);
    for (size_t i = int_len, counted = 0; i > 0; i--, counted++) {
        if ((flags & FMT_COMMAS) && counted > 0 && counted % 3 == 0) put(',');
        put(digits[i - 1]);
    }
    if (negative && shows_nonzero) put('-');
    if (flags & FMT_DOLLAR) put('$');
    return place(dest, dest_size, out + pos, sizeof out - pos, width);
}

size_t format_number_n(char *dest, size_t dest_size, double value, int flags, int width,
                       int decimals) {
    if (!dest || dest_size == 0) return 0;
    decimals = clamp_decimals(decimals);
    bool negative = false;
    if (value != 0.0 && !std::isnan(value)) {
        negative = value < 0;
        value = std::fabs(value);
    } else {
        value = 0.0;
    }
    uint64_t q;
    if (!scaled_plain(value, decimals, &q))
        return format_general(dest, dest_size, value, negative, flags, width, decimals);
    // Ordinary magnitudes: the digits come straight from the scaled integer,
    // built from the right ("%", the fraction, grouped integer digits, the
    // sign, "$"): at most 13 integer digits, 4 commas and 6 decimals.
    char out[40];
    char *p = out + sizeof out;
    bool shows_nonzero = q != 0;
    if (flags & FMT_PERCENT) *--p = '%';
    for (int i = 0; i < decimals; i++, q /= 10)
        *--p = (char)('0' + q % 10);
    if (decimals > 0) *--p = '.';
    int counted = 0;
    do {
        if ((flags & FMT_COMMAS) && counted > 0 && counted % 3 == 0) *--p = ',';
        *--p = (char)('0' + q % 10);
        q /= 10;
        counted++;
    } while (q > 0);
    if (negative && shows_nonzero) *--p = '-';
    if (flags & FMT_DOLLAR) *--p = '$';
    // The padding of the usual widths goes into the same buffer, so the text
    // is copied out in one piece.
    size_t len = (size_t)(out + sizeof out - p);
    if (width > 0 && (size_t)width > len && (size_t)width < sizeof out)
        while ((size_t)(out + sizeof out - p) < (size_t)width)
            *--p = ' ';
    return place(dest, dest_size, p, (size_t)(out + sizeof out - p), width);
}

double round_decimals(double value, int decimals) {
    char text[400];
    snprintf(text, sizeof text, "%.*f", clamp_decimals(decimals), value);
    char *end = nullptr;
    double back = strtod(text, &end);
    return end == text ? value : back;
}

float *fill_floats(float *array, double value, int count) {
    for (int i = 0; i < count; i++)
        array[i] = (float)value;
    return array;
}

char *trim_right(char *text) {
    size_t n = strlen(text);
    while (n > 0 && strchr(" \t\n\r\v\f", text[n - 1]) && text[n - 1] != 0)
        n--;
    text[n] = 0;
    return text;
}
