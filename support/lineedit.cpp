// lineedit: caret and selection over a fixed-size UTF-8 buffer.
#include "support/lineedit.h"

#include <cstring>

#include "support/utf8.h"

namespace {

// Edits text in a caller-owned buffer, keeping len, caret and anchor in step with the bytes. Caret
// moves end in le_move, which snaps to a character start and drops the selection unless it is
// being extended. The deleting functions first try the existing selection; failing that, they put
// the anchor at the far end of what should go and let le_delete_selection remove it. le_init has
// to run first, since the rest relies on its buffer and capacity.
void clamp(LineEdit *e) {
    if (e->caret < 0) e->caret = 0;
    if (e->caret > e->len) e->caret = e->len;
    if (e->anchor < 0) e->anchor = 0;
    if (e->anchor > e->len) e->anchor = e->len;
}

// The start of the character that holds byte offset at.
int boundary(const LineEdit *e, int at) {
    if (at <= 0) return 0;
    if (at >= e->len) return e->len;
    // Walks from the start because an offset alone does not show where its character began. In
    // "aé" (3 bytes) offset 2 lies inside the é: i goes to 1, the next stop 3 is past 2, so 1 is
    // returned.
    int i = 0;
    while (i < at) {
        int next = utf8_next(e->text, i);
        if (next > at) break;
        i = next;
    }
    return i;
}

} // namespace

void le_init(LineEdit *e, char *buf, int cap, const char *text) {
    e->text = buf;
    e->cap = cap < 0 ? 0 : cap;
    le_set(e, text);
}

void le_set(LineEdit *e, const char *text) {
    if (!text) text = "";
    int n = (int)utf8_cut(text, (size_t)e->cap);
    // memmove lets text point into the edit buffer itself.
    memmove(e->text, text, (size_t)n);
    e->text[n] = '\0';
    e->len = n;
    e->caret = e->anchor = n;
}

int le_has_selection(const LineEdit *e) {
    return e->caret != e->anchor;
}

void le_selection(const LineEdit *e, int *from, int *to) {
    *from = e->caret < e->anchor ? e->caret : e->anchor;
    *to = e->caret < e->anchor ? e->anchor : e->caret;
}

void le_select_all(LineEdit *e) {
    e->anchor = 0;
    e->caret = e->len;
}

void le_move(LineEdit *e, int at, int extend) {
    e->caret = boundary(e, at);
    if (!extend) e->anchor = e->caret;
    clamp(e);
}

int le_left(LineEdit *e, int extend) {
    // A plain move with a selection only collapses it to its left edge; the caret does not also
    // step one character.
    if (!extend && le_has_selection(e)) {
        int from, to;
        le_selection(e, &from, &to);
        le_move(e, from, 0);
        return 1;
    }
    if (e->caret == 0) return 0;
    le_move(e, utf8_prev(e->text, e->caret), extend);
    return 1;
}

int le_right(LineEdit *e, int extend) {
    if (!extend && le_has_selection(e)) {
        int from, to;
        le_selection(e, &from, &to);
        le_move(e, to, 0);
        return 1;
    }
    if (e->caret >= e->len) return 0;
    le_move(e, utf8_next(e->text, e->caret), extend);
    return 1;
}

int text_word_left(const char *text, int at) {
    // A blank is one byte and never part of a longer UTF-8 character, so stepping by bytes is
    // enough here; the word itself needs utf8_prev. In "ab  cd" offset 4 goes to 2, then to 0.
    while (at > 0 && text[at - 1] == ' ')
        at--;
    while (at > 0 && text[at - 1] != ' ')
        at = utf8_prev(text, at);
    return at;
}

int text_word_right(const char *text, int len, int at) {
    while (at < len && text[at] != ' ')
        at = utf8_next(text, at);
    while (at < len && text[at] == ' ')
        at++;
    return at;
}

int le_word_left(LineEdit *e, int extend) {
    // At the start with a selection and no extend, the call still goes on, so that le_move drops
    // the selection, and 1 is returned.
    if (e->caret == 0 && !(!extend && le_has_selection(e))) return 0;
    le_move(e, text_word_left(e->text, e->caret), extend);
    return 1;
}

int le_word_right(LineEdit *e, int extend) {
    if (e->caret >= e->len && !(!extend && le_has_selection(e))) return 0;
    le_move(e, text_word_right(e->text, e->len, e->caret), extend);
    return 1;
}

void le_home(LineEdit *e, int extend) {
    le_move(e, 0, extend);
}

void le_end(LineEdit *e, int extend) {
    le_move(e, e->len, extend);
}

int le_delete_selection(LineEdit *e) {
    int from, to;
    le_selection(e, &from, &to);
    if (from == to) return 0;
    // The + 1 carries the NUL along. Removing bytes 2 to 4 of "abcdef" moves the 3 bytes "ef" and
    // NUL, leaving "abef" with len 4.
    memmove(e->text + from, e->text + to, (size_t)(e->len - to + 1));
    e->len -= to - from;
    e->caret = e->anchor = from;
    return 1;
}

int le_backspace(LineEdit *e) {
    if (le_delete_selection(e)) return 1;
    if (e->caret == 0) return 0;
    e->anchor = utf8_prev(e->text, e->caret);
    return le_delete_selection(e);
}

int le_delete(LineEdit *e) {
    if (le_delete_selection(e)) return 1;
    if (e->caret >= e->len) return 0;
    e->anchor = utf8_next(e->text, e->caret);
    return le_delete_selection(e);
}

int le_delete_word(LineEdit *e) {
    if (le_delete_selection(e)) return 1;
    if (e->caret >= e->len) return 0;
    e->anchor = text_word_right(e->text, e->len, e->caret);
    return le_delete_selection(e);
}

int le_backspace_word(LineEdit *e) {
    if (le_delete_selection(e)) return 1;
    if (e->caret == 0) return 0;
    e->anchor = text_word_left(e->text, e->caret);
    return le_delete_selection(e);
}

int le_insert(LineEdit *e, const char *text, int n) {
    int from, to;
    le_selection(e, &from, &to);
    if (n < 0) n = 0;
    // Tested before anything is removed, so a refusal keeps the selection and text. With cap 10,
    // len 9 and 3 bytes selected, 4 new bytes just fit: 9 - 3 + 4 = 10.
    if (e->len - (to - from) + n > e->cap) return 0;
    le_delete_selection(e);
    memmove(e->text + e->caret + n, e->text + e->caret, (size_t)(e->len - e->caret + 1));
    // The bytes go in unchecked: the caller passes whole characters, from memory outside the edit
    // buffer, whose tail has just been shifted.
    memcpy(e->text + e->caret, text, (size_t)n);
    e->len += n;
    e->caret += n;
    e->anchor = e->caret;
    return 1;
}

int le_caret_chars(const LineEdit *e) {
    return utf8_count(e->text, e->caret);
}
