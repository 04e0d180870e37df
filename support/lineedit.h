// lineedit: a one-line text being edited — a caret and a selection over a
// UTF-8 buffer of fixed byte size.
//
// The caret and the selection's anchor are byte offsets that always lie on a
// character boundary; moves, deletions and insertions go by whole characters,
// so the text is never split inside one. The form fields and the terminal's
// dialog fields share this model: a field entered by Tab selects all, typing
// replaces the selection, Shift with a move extends it.
#pragma once

struct LineEdit {
    char *text; // NUL-terminated UTF-8, cap + 1 bytes of room
    int cap;    // the most bytes the text may hold
    int len;    // bytes in use
    int caret;  // byte offset of the caret
    int anchor; // the selection's other end; equal to caret when nothing is selected
};

// Binds the model to buf (cap + 1 bytes) holding text (cut at cap on a
// character boundary); the caret goes to the end, nothing selected.
void le_init(LineEdit *e, char *buf, int cap, const char *text);
// Replaces the text the same way (the buffer stays).
void le_set(LineEdit *e, const char *text);
int le_has_selection(const LineEdit *e);
// The selected bytes [*from, *to) (empty at the caret when none).
void le_selection(const LineEdit *e, int *from, int *to);
void le_select_all(LineEdit *e);
// The caret to byte offset at (moved back to a character start); extend
// keeps the anchor, so the selection grows or shrinks.
void le_move(LineEdit *e, int at, int extend);
// One character left or right. Without extend a selection collapses to its
// edge first. 0 when the caret is already at that end with nothing selected.
int le_left(LineEdit *e, int extend);
int le_right(LineEdit *e, int extend);
// A word left or right: to the start of the word before the caret, or the
// start of the next word after it (a word is a run of characters other than
// blanks). 0 when the caret is already at that end with nothing selected.
int le_word_left(LineEdit *e, int extend);
int le_word_right(LineEdit *e, int extend);
void le_home(LineEdit *e, int extend);
void le_end(LineEdit *e, int extend);
// Removes the selection; 1 when something was selected.
int le_delete_selection(LineEdit *e);
// Backspace / Delete: the selection, else the character before / after the
// caret. 0 when there was nothing to remove.
int le_backspace(LineEdit *e);
int le_delete(LineEdit *e);
// Ctrl+Delete: the selection, else up to the start of the next word;
// Ctrl+Backspace: the selection, else back to the start of the word before.
int le_delete_word(LineEdit *e);
int le_backspace_word(LineEdit *e);
// Inserts n bytes of text at the caret in place of the selection; the caret
// follows them. 0, changing nothing, when they do not fit in cap bytes.
int le_insert(LineEdit *e, const char *text, int n);
// The word stops of a text of len bytes, shared with the notes: the start of
// the word before byte offset at (blanks before it skipped), and the start of
// the next word after at (the rest of the word and the blanks after it skipped).
int text_word_left(const char *text, int at);
int text_word_right(const char *text, int len, int at);
// The caret within the text in characters.
int le_caret_chars(const LineEdit *e);
