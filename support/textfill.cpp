// textfill: template substitution (see support/textfill.h).
#include "support/textfill.h"

#include <cstdio>
#include <cstring>

namespace {

// One parsed conversion; parse fills it and both text_fill_args and text_template_fits rely on it,
// so they agree on what counts as a conversion.
struct Conversion {
    bool left, zero, plus, space;
    int width;     // 0: none
    int precision; // -1: none
    char letter;   // s d i u f e E g G
    char kind;     // s d f
    int length;    // characters after the '%'
};

// Reads a decimal count of at most limit; false when it is longer.
bool read_count(const char *&p, int limit, int *out) {
    // No digits at all reads as 0, so "%.f" means precision 0. Testing the limit after each digit
    // also keeps v from overflowing.
    int v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        if (v > limit) return false;
    }
    *out = v;
    return true;
}

// The conversion after a '%' at p; false when text_fill copies it as it stands.
bool parse(const char *p, Conversion *c) {
    const char *start = p;
    *c = Conversion{false, false, false, false, 0, -1, 0, 0, 0};
    // Flags come in any order and may repeat. In "%05d" the 0 is taken here as a flag, leaving 5
    // as the width.
    for (;; p++) {
        if (*p == '-')
            c->left = true;
        else if (*p == '0')
            c->zero = true;
        else if (*p == '+')
            c->plus = true;
        else if (*p == ' ')
            c->space = true;
        else
            break;
    }
    if (!read_count(p, TEXT_FILL_WIDTH_MAX, &c->width)) return false;
    if (*p == '.') {
        p++;
        if (!read_count(p, TEXT_FILL_PRECISION_MAX, &c->precision)) return false;
    }
    // strchr also matches the terminating NUL, so without this test a template ending in "%5"
    // would pass as an integer conversion.
    if (!*p) return false;
    c->letter = *p;
    if (*p == 's')
        c->kind = 's';
    else if (strchr("diu", *p))
        c->kind = 'd';
    else if (strchr("feEgG", *p))
        c->kind = 'f';
    else
        return false;
    c->length = (int)(p + 1 - start);
    return true;
}

// The body of a number as printf makes it without flags or width.
void number_body(const Conversion &c, const FillArg *a, char *out, size_t size) {
    if (c.kind == 'd') {
        char digits[32];
        unsigned long long magnitude = (unsigned long long)a->integer;
        // Negating as unsigned gives the right magnitude even for the smallest long long, which
        // has no positive counterpart.
        if (c.letter != 'u' && a->integer < 0) magnitude = 0ULL - magnitude;
        snprintf(digits, sizeof digits, "%llu", magnitude);
        // A precision is the least number of digits.
        int len = (int)strlen(digits), pad = c.precision > len ? c.precision - len : 0;
        // The zeros are cut to pad characters: -7 with precision 3 becomes "-007". The literal
        // must hold at least TEXT_FILL_PRECISION_MAX zeros.
        snprintf(out, size, "%s%.*s%s", c.letter != 'u' && a->integer < 0 ? "-" : "", pad,
                 "000000000000000", digits);
        return;
    }
    int p = c.precision < 0 ? 6 : c.precision;
    switch (c.letter) {
    case 'f':
        snprintf(out, size, "%.*f", p, a->real);
        break;
    case 'e':
        snprintf(out, size, "%.*e", p, a->real);
        break;
    case 'E':
        snprintf(out, size, "%.*E", p, a->real);
        break;
    case 'g':
        snprintf(out, size, "%.*g", p, a->real);
        break;
    default:
        snprintf(out, size, "%.*G", p, a->real);
        break;
    }
}

} // namespace

// Walks the template once, copying plain characters and building each conversion from a body, a
// sign and padding. Once dest is full the walk goes on, but put and pad add nothing more.
char *text_fill_args(char *dest, size_t size, const char *tmpl, const FillArg *args, int count) {
    if (size == 0) return dest;
    size_t n = 0;
    auto put = [&](const char *s, size_t len) {
        for (size_t i = 0; i < len && n + 1 < size; i++)
            dest[n++] = s[i];
    };
    auto pad = [&](char ch, int times) {
        for (int i = 0; i < times && n + 1 < size; i++)
            dest[n++] = ch;
    };
    // Each kind counts separately: "%d %s %d" takes the first integer, the first text, then the
    // second integer.
    int used[3] = {0, 0, 0}; // next argument of each kind: s d f
    for (const char *p = tmpl ? tmpl : ""; *p; p++) {
        Conversion c;
        if (*p != '%') {
            put(p, 1);
            continue;
        }
        if (p[1] == '%') {
            put("%", 1);
            p++;
            continue;
        }
        // Only the '%' is copied here; the characters after it follow as ordinary text on the next
        // rounds.
        if (!parse(p + 1, &c)) {
            put(p, 1);
            continue;
        }
        // This leaves p on the conversion letter, and the loop's own step moves past it.
        p += c.length;
        int slot = c.kind == 's' ? 0 : c.kind == 'd' ? 1 : 2;
        const FillArg *a = nullptr;
        // seen advances only on arguments of the wanted kind. If none is left, a stays null and
        // the body empty, so "%5d" gives five blanks.
        for (int i = 0, seen = 0; i < count && !a; i++)
            if (args[i].kind == c.kind && seen++ == used[slot]) a = &args[i];
        used[slot]++;
        char number[96];
        const char *body = "";
        size_t len = 0;
        if (a && c.kind == 's') {
            body = a->text;
            // With a precision, no more than that many bytes of the text are examined.
            len = c.precision >= 0 ? strnlen(body, (size_t)c.precision) : strlen(body);
        } else if (a) {
            number_body(c, a, number, sizeof number);
            body = number;
            len = strlen(number);
        }
        // The sign flags, then the width: blanks right or left, or zeros after the sign.
        const char *sign = "";
        if (a && c.kind != 's' && c.letter != 'u' && body[0] != '-')
            sign = c.plus ? "+" : c.space ? " " : "";
        bool negative = a && c.kind != 's' && body[0] == '-';
        int shown = (int)(len + strlen(sign));
        int fill = c.width > shown ? c.width - shown : 0;
        // Zeros go between sign and digits: -42 under "%06d" has fill 3 and gives "-00042".
        // Requiring a digit first keeps infinities and NaN padded with blanks.
        bool zeros = c.zero && !c.left && c.kind != 's' && a && body[negative ? 1 : 0] >= '0' &&
                     body[negative ? 1 : 0] <= '9';
        if (!c.left && !zeros) pad(' ', fill);
        put(sign, strlen(sign));
        if (zeros) {
            if (negative) put(body, 1);
            pad('0', fill);
            put(body + (negative ? 1 : 0), len - (negative ? 1 : 0));
        } else {
            put(body, len);
        }
        if (c.left) pad(' ', fill);
    }
    dest[n] = '\0';
    return dest;
}

bool text_template_fits(const char *tmpl, const char *kinds) {
    if (!tmpl || !kinds) return false;
    const char *k = kinds;
    for (const char *p = tmpl; *p; p++) {
        if (*p != '%') continue;
        if (p[1] == '%') {
            p++;
            continue;
        }
        Conversion c;
        // Once kinds is used up *k is NUL, which equals no kind, so a surplus conversion fails
        // here; a missing one fails at the final test.
        if (!parse(p + 1, &c) || *k != c.kind) return false;
        k++;
        p += c.length;
    }
    return *k == '\0';
}
