// formread: the definition line reader and the line tokenizer.
//
// Form and graph definitions are runs of string-table lines. An index entry
// (a string holding "FIRST LAST") names the range; the reader loads the whole
// range, then hands out one tokenized line at a time and lets the caller take
// its tokens in order with typed readers. One definition is open at a time.
//
// Tokens are typed value lists (lists/xlist.h):
//   XL_INT16  a whole number from -32767 to 32766
//   XL_INT32  a whole number outside that range (saturated to 32 bits)
//   XL_DOUBLE a number with a decimal point
//   XL_TEXT   a quoted text or a run of non-blank characters (at most 255)
//   XL_LIST   a parenthesised sequence of tokens (may nest)
#pragma once

#include <cstdint>

#include "lists/xlist.h"

// Why the last definition operation failed: 0 no failure (or only the end of
// the lines), 1 out of memory, 2 invalid definition or missing resource.
// Form and graph loading and form_report_status use the same variable.
extern int form_status;

enum {
    FORM_STATUS_OK = 0,
    FORM_STATUS_MEMORY = 1,
    FORM_STATUS_INVALID = 2,
};

enum {
    DEF_INDEX_MAX = 126, // characters of an index entry that are read
    DEF_LINE_MAX = 511,  // characters of a definition line that are read
    DEF_WORD_MAX = 255,  // characters a word token keeps
};

// Tokenizes one line. Returns the token list (owned by the caller), or
// nullptr with *status set to FORM_STATUS_MEMORY or FORM_STATUS_INVALID (a ')'
// outside any list). Only the first DEF_LINE_MAX characters are looked at.
XList *def_tokenize(const char *line, int *status);

// Opens the definition named by index entry index_id: loads every line of its
// range. Returns 1 and sets form_status 0; fails with status 2 for a missing
// index entry or one without two numbers, status 1 when a line of the range is
// missing or memory is short. A definition still open is closed first.
int def_open(int index_id);
// Tokenizes the next line; its tokens become the current ones. Returns 0 at
// the end of the range (form_status untouched), or with form_status 1 (memory)
// or 2 (a stray ')').
int def_next_line(void);
// The kind (XL_*) of the next token of the current line, 0 when none is left.
int def_peek(void);
// Each reader succeeds (1) only when the next token has the right kind; it
// then stores the value and advances. A failing reader leaves the token where
// it is, so another reader may try it.
int def_read_word(char *out);         // out holds at least DEF_WORD_MAX + 1 bytes
int def_read_int(int16_t *out);       // small integer only
int def_read_number(double *out);     // small integer, long integer or real
int def_read_bool(int *out);          // a word; true when it starts with T or t
int def_read_list(const XList **out); // borrowed: valid until the next line or close
// Releases the lines and the current tokens.
void def_close(void);

// Test and fuzzing hook: lines and index entries are fetched through source
// instead of the string table (nullptr restores the string table).
typedef const char *(*DefSource)(int id);
void def_set_source(DefSource source);
