// utf8cut: cutting a UTF-8 text to a byte limit without splitting a character.
#pragma once

#include <cstddef>

// The number of bytes of text (at most max, and never past its NUL) that end
// on a character boundary: a cut never leaves a partial multi-byte sequence.
size_t utf8_cut(const char *text, size_t max);
