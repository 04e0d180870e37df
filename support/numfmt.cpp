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

// The text "%.*f" gives for a value >= 0 with up to 6 decimals whose scaled
// magnitude is below 2^40, where the rounding is plain: value * 10^decimals
// is then within 2^-13 of its product p, so a fraction of p more than 2^-12
// from one half rounds as it shows. 0 (nothing written) for any other value,
// a rounding that close to a half among them, left to std::to_chars.
static size_t fixed_plain(char *out, double value, int decimals) {
    static const double k_scale[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    if (decimals > 6) return 0;
    double p = value * k_scale[decimals];
    if (!(p < 1099511627776.0)) return 0; // also NaN and infinity
    double whole = std::floor(p), fraction = p - whole;
    const double margin = 1.0 / 4096;
    if (fraction > 0.5 - margin && fraction < 0.5 + margin) return 0;
    uint64_t q = (uint64_t)whole + (fraction > 0.5 ? 1 : 0);
    char rev[24];
    int n = 0;
    do {
        rev[n++] = (char)('0' + q % 10);
        q /= 10;
    } while (q > 0 || n <= decimals);
    size_t len = 0;
    for (int i = n - 1; i >= 0; i--) {
        out[len++] = rev[i];
        if (i == decimals && decimals > 0) out[len++] = '.';
    }
    return len;
}

char *format_number(char *dest, size_t dest_size, double value, int flags, int width,
                    int decimals) {
    if (!dest || dest_size == 0) return dest;
    decimals = clamp_decimals(decimals);
    bool negative = false;
    if (value != 0.0 && !std::isnan(value)) {
        negative = value < 0;
        value = std::fabs(value);
    } else {
        value = 0.0;
    }
    // The largest double has 309 integer digits; 40 decimals and the point fit
    // too. std::to_chars writes the text printf's "%.*f" gives, at a fraction
    // of its cost.
    char digits[400];
    size_t digits_len = fixed_plain(digits, value, decimals);
    if (digits_len == 0) {
        std::to_chars_result r = std::to_chars(digits, digits + sizeof digits - 1, value,
                                               std::chars_format::fixed, decimals);
        digits_len = r.ec == std::errc() ? (size_t)(r.ptr - digits) : 0;
    }
    digits[digits_len] = 0;
    // A negative value keeps its sign unless its text rounds to zero.
    bool shows_nonzero = std::isinf(value);
    for (size_t i = 0; i < digits_len && !shows_nonzero; i++)
        shows_nonzero = digits[i] >= '1' && digits[i] <= '9';

    // Built from the right: fraction and "%" unchanged, then grouped integer digits.
    char out[600];
    size_t pos = sizeof out - 1;
    out[pos] = 0;
    auto put = [&](char c) {
        if (pos > 0) out[--pos] = c;
    };
    if (flags & FMT_PERCENT) put('%');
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

    const char *text = out + pos;
    size_t len = sizeof out - 1 - pos;
    size_t pad = width > 0 && (size_t)width > len ? (size_t)width - len : 0;
    size_t o = 0;
    for (; pad > 0 && o + 1 < dest_size; pad--)
        dest[o++] = ' ';
    for (size_t i = 0; i < len && o + 1 < dest_size; i++)
        dest[o++] = text[i];
    dest[o] = 0;
    return dest;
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
