// utf8: walking, measuring and cutting UTF-8 texts by character.
//
// Texts are bytes; a character is one code point. Malformed bytes count as
// one character each, so every walk makes progress and never reads past the
// terminating NUL.
#pragma once

#include <cstddef>
#include <cstdint>

// The number of bytes of text (at most max, and never past its NUL) that end
// on a character boundary: a cut never leaves a partial multi-byte sequence.
size_t utf8_cut(const char *text, size_t max);
// The bytes of the character starting at text[i] (0 at the NUL).
int utf8_char_bytes(const char *text, int i);
// The start of the character after / before byte offset i (i itself at the
// NUL / at 0).
int utf8_next(const char *text, int i);
int utf8_prev(const char *text, int i);
// The characters in the first n bytes of text (n < 0: all of it).
int utf8_count(const char *text, int n);
// The byte offset of character k (the text's length when it has fewer).
int utf8_offset(const char *text, int k);
// The code point at text[i] and its byte length in *bytes; a malformed byte
// gives U+FFFD with length 1.
uint32_t utf8_decode(const char *text, int i, int *bytes);
// Writes c to out (room for 4 bytes) and returns its length; 0 for a value
// that is no character (a surrogate, above U+10FFFF).
int utf8_encode(uint32_t c, char *out);
