// numfmt: number formatting and small text utilities.
//
// format_number gives the text shown in form fields, report headers,
// projection tables and the About box: fixed decimals, optional thousands
// separators, dollar and percent signs, right-aligned in a width.
#pragma once

#include <cstddef>

enum {
    FMT_DOLLAR = 1,  // "$" before the number (and before its minus sign)
    FMT_COMMAS = 2,  // "," between groups of three integer digits
    FMT_PERCENT = 4, // "%" after the number
};

// Formats value into dest, right-aligned in at least width characters (a
// longer text is not cut, except to fit dest_size - 1 bytes; dest is always
// terminated when dest_size > 0). A negative value that rounds to zero, and
// NaN, show as zero. decimals is taken in 0..40. Returns dest.
char *format_number(char *dest, size_t dest_size, double value, int flags, int width, int decimals);
// The same, returning the number of bytes written before the terminating NUL.
size_t format_number_n(char *dest, size_t dest_size, double value, int flags, int width,
                       int decimals);

// value printed with "%.*f" and decimals (0..40), read back with "%lf".
double round_decimals(double value, int decimals);

// Stores value (as a float) in the first count elements; returns array.
float *fill_floats(float *array, double value, int count);

// Removes trailing spaces, tabs, line feeds, carriage returns, vertical tabs
// and form feeds in place; returns text.
char *trim_right(char *text);
