// utf8: walking, measuring and cutting UTF-8 texts by character.
#include "support/utf8.h"

#include <cstring>

size_t utf8_cut(const char *text, size_t max) {
    size_t n = strnlen(text, max);
    if (text[n] == '\0' || n == 0) return n; // the whole text fits
    // Back off over continuation bytes (10xxxxxx) to the start of the cut
    // character; that character does not fit and is dropped whole.
    size_t start = n;
    while (start > 0 && ((unsigned char)text[start] & 0xC0) == 0x80)
        start--;
    if (start == n) return n; // the cut falls before a character start
    // text[start] begins the character that crosses the limit.
    return start;
}

uint32_t utf8_decode(const char *text, int i, int *bytes) {
    const unsigned char *p = (const unsigned char *)text + i;
    unsigned char b = p[0];
    *bytes = b ? 1 : 0;
    if (b < 0x80) return b;
    int extra = b >= 0xF8 ? -1 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    uint32_t c = b & (0x3F >> extra);
    for (int k = 1; k <= extra; k++) {
        if ((p[k] & 0xC0) != 0x80) return 0xFFFD; // also stops at the NUL
        c = (c << 6) | (p[k] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed.
    static const uint32_t least[4] = {0, 0x80, 0x800, 0x10000};
    if (c < least[extra] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0xFFFD;
    *bytes = extra + 1;
    return c;
}

int utf8_char_bytes(const char *text, int i) {
    int n;
    utf8_decode(text, i, &n);
    return n;
}

int utf8_next(const char *text, int i) {
    return i + utf8_char_bytes(text, i);
}

int utf8_prev(const char *text, int i) {
    if (i <= 0) return 0;
    // The nearest start of a well-formed character that ends at i; a lone
    // continuation byte is a character of its own.
    for (int back = 2; back <= 4 && back <= i; back++) {
        int s = i - back;
        if (utf8_char_bytes(text, s) == back) return s;
    }
    return i - 1;
}

int utf8_count(const char *text, int n) {
    int chars = 0;
    for (int i = 0; text[i] && (n < 0 || i < n); i = utf8_next(text, i))
        chars++;
    return chars;
}

int utf8_offset(const char *text, int k) {
    int i = 0;
    while (k-- > 0 && text[i])
        i = utf8_next(text, i);
    return i;
}

int utf8_encode(uint32_t c, char *out) {
    unsigned char *o = (unsigned char *)out;
    if (c < 0x80) {
        o[0] = (unsigned char)c;
        return 1;
    }
    if (c < 0x800) {
        o[0] = (unsigned char)(0xC0 | (c >> 6));
        o[1] = (unsigned char)(0x80 | (c & 0x3F));
        return 2;
    }
    if (c >= 0xD800 && c <= 0xDFFF) return 0;
    if (c < 0x10000) {
        o[0] = (unsigned char)(0xE0 | (c >> 12));
        o[1] = (unsigned char)(0x80 | ((c >> 6) & 0x3F));
        o[2] = (unsigned char)(0x80 | (c & 0x3F));
        return 3;
    }
    if (c > 0x10FFFF) return 0;
    o[0] = (unsigned char)(0xF0 | (c >> 18));
    o[1] = (unsigned char)(0x80 | ((c >> 12) & 0x3F));
    o[2] = (unsigned char)(0x80 | ((c >> 6) & 0x3F));
    o[3] = (unsigned char)(0x80 | (c & 0x3F));
    return 4;
}
