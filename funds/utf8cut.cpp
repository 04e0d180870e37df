// utf8cut: the byte length of a text cut on a UTF-8 character boundary.
#include "funds/utf8cut.h"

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
