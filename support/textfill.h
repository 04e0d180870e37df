// textfill: texts made from a template by substitution, never by printf.
//
// A template is text from outside the code (the string table, a form or graph
// definition) with printf-like conversions. text_fill replaces them with the
// arguments it is given: each conversion takes the next argument of its own
// kind, so a template that asks for more, fewer or other values than its user
// gives shows blanks where they are missing and never reads memory it was not
// handed. Conversions: %s (a text), %d %i %u (an integer), %f %e %E %g %G (a
// real), each with the flags '-', '+', ' ', '0', a width up to
// TEXT_FILL_WIDTH_MAX and a precision up to TEXT_FILL_PRECISION_MAX; "%%" is
// '%'. Anything else after a '%' is copied as it stands.
#pragma once

#include <cstddef>

enum { TEXT_FILL_WIDTH_MAX = 40, TEXT_FILL_PRECISION_MAX = 15 };

// A value to fill a template with: a text (nullptr is empty), an integer or a real.
struct FillArg {
    char kind; // 's', 'd' or 'f', as text_template_fits names them
    const char *text;
    long long integer;
    double real;
    FillArg(const char *t) : kind('s'), text(t ? t : ""), integer(0), real(0) {}
    FillArg(int v) : kind('d'), text(""), integer(v), real(0) {}
    FillArg(unsigned v) : kind('d'), text(""), integer(v), real(0) {}
    FillArg(long v) : kind('d'), text(""), integer(v), real(0) {}
    FillArg(unsigned long v) : kind('d'), text(""), integer((long long)v), real(0) {}
    FillArg(long long v) : kind('d'), text(""), integer(v), real(0) {}
    FillArg(double v) : kind('f'), text(""), integer(0), real(v) {}
};

// Fills tmpl (nullptr is empty) with count arguments into dest (size bytes,
// always terminated when size > 0; a longer text is cut). Returns dest.
char *text_fill_args(char *dest, size_t size, const char *tmpl, const FillArg *args, int count);

template <class... A> char *text_fill(char *dest, size_t size, const char *tmpl, A... a) {
    const FillArg args[] = {FillArg(a)..., FillArg(0)};
    return text_fill_args(dest, size, tmpl, args, (int)sizeof...(a));
}

// Whether tmpl's conversions are exactly kinds, in order ('s' a text, 'd' an
// integer, 'f' a real), with no '%' that text_fill would copy as it stands.
// tmpl nullptr fits nothing.
bool text_template_fits(const char *tmpl, const char *kinds);
