// numfmt: format_number, round_decimals, fill_floats, trim_right.
#include "support/numfmt.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static int clamp_decimals(int decimals) {
    if (decimals < 0) return 0;
    if (decimals > 40) return 40;
    return decimals;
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
    // The largest double prints as 309 digits; 40 decimals and the point fit too.
    char digits[400];
    snprintf(digits, sizeof digits, "%.*f", decimals, value);
    // Read back as "%lf" would, with strtod directly (the same conversion, far cheaper).
    char *end = nullptr;
    double rounded = strtod(digits, &end);
    if (end == digits) rounded = 0.0;

    // Built from the right: fraction and "%" unchanged, then grouped integer digits.
    char out[600];
    size_t pos = sizeof out - 1;
    out[pos] = 0;
    auto put = [&](char c) {
        if (pos > 0) out[--pos] = c;
    };
    if (flags & FMT_PERCENT) put('%');
    const char *point = strchr(digits, '.');
    size_t int_len = point ? (size_t)(point - digits) : strlen(digits);
    if (point)
        for (size_t i = strlen(digits); i > int_len; i--)
            put(digits[i - 1]);
    for (size_t i = int_len, counted = 0; i > 0; i--, counted++) {
        if ((flags & FMT_COMMAS) && counted > 0 && counted % 3 == 0) put(',');
        put(digits[i - 1]);
    }
    if (negative && rounded != 0.0) put('-');
    if (flags & FMT_DOLLAR) put('$');

    const char *text = out + pos;
    size_t len = strlen(text);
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
