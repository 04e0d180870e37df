// formnote: notes — a grid of lines edited in overtype or insert mode, with
// word wrap, a selection and an edit history.
//
// A note's lines (UTF-8, trailing blanks dropped) are its text while it has
// the focus too. Every column is one character, so a character is never
// split. The caret and the selection's anchor are grid positions (line,
// column); a column past the end of a line's text stands on blanks. A line
// that grows past the note's width, or past the bytes its stored form holds,
// wraps: its last words go on to the start of the next line, which may wrap
// in turn. A change that would push text past the last line is refused with a
// beep and the note stays as it was. Lines are one row height apart, so that
// each line of a note is one row of the form on every port.
#include "forms/formint.h"

#include <cstring>

#include "support/lineedit.h"
#include "support/memory.h"
#include "support/messages.h"
#include "support/utf8.h"

namespace {

struct Pos {
    int line, col;
};

bool before(Pos a, Pos b) {
    return a.line < b.line || (a.line == b.line && a.col < b.col);
}

// Bytes of text (n bytes) without trailing blanks.
int trimmed_length(const char *text, int n) {
    while (n > 0 && text[n - 1] == ' ')
        n--;
    return n;
}

// The most bytes a line may hold.
int line_bytes(const FormItem *it) {
    return it->note.bytes > 0 ? (int)it->note.bytes : (int)FORM_EDIT_BYTES;
}

// The most characters a typed line holds: its last column is the caret's.
int room(const FormItem *it) {
    return it->note.width > 1 ? it->note.width - 1 : 1;
}

const char *text_of(const FormItem *it, int l) {
    return it->note.text[l] ? it->note.text[l] : "";
}

int chars_of(const FormItem *it, int l) {
    return utf8_count(text_of(it, l), -1);
}

// Line l := n bytes of text, trailing blanks dropped; false (the line keeps
// its text) when memory is short.
bool set_line(FormItem *it, int l, const char *text, int n) {
    n = trimmed_length(text, n);
    char *copy = nullptr;
    if (n > 0) {
        copy = (char *)mem_alloc((size_t)n + 1);
        if (!copy) return false;
        memcpy(copy, text, (size_t)n);
        copy[n] = '\0';
    }
    mem_free(it->note.text[l]);
    it->note.text[l] = copy;
    return true;
}

// Line l with its bytes [from, to) replaced by pad blanks and n bytes of ins.
bool splice(FormItem *it, int l, int from, int to, int pad, const char *ins, int n) {
    const char *t = text_of(it, l);
    int len = (int)strlen(t), size = from + pad + n + (len - to);
    char *line = (char *)mem_alloc((size_t)size + 1);
    if (!line) return false;
    memcpy(line, t, (size_t)from);
    memset(line + from, ' ', (size_t)pad);
    memcpy(line + from + pad, ins, (size_t)n);
    memcpy(line + from + pad + n, t + to, (size_t)(len - to));
    bool ok = set_line(it, l, line, size);
    mem_free(line);
    return ok;
}

// The byte offset of column c of line l; *pad the blanks between the text's
// end and c when c lies past it.
int col_byte(const FormItem *it, int l, int c, int *pad) {
    const char *t = text_of(it, l);
    int chars = utf8_count(t, -1);
    *pad = c > chars ? c - chars : 0;
    return utf8_offset(t, c);
}

// The column of byte offset b of line l (past the text's end: blanks).
int byte_col(const FormItem *it, int l, int b) {
    const char *t = text_of(it, l);
    int len = (int)strlen(t);
    return b <= len ? utf8_count(t, b) : utf8_count(t, len) + (b - len);
}

// Where the piece of text (len bytes) from byte i ends: at the last blank
// within room_chars characters and most bytes (0: no limit), or hard within a
// word longer than that (at least one character). *end is the piece's end;
// the result, where the next piece starts, after the blanks at the break.
int wrap_break(const char *text, int len, int i, int room_chars, int most, int *end) {
    int b = i + utf8_offset(text + i, room_chars < 1 ? 1 : room_chars);
    if (most > 0) {
        int cut = i + (int)utf8_cut(text + i, (size_t)most);
        if (cut == i) cut = utf8_next(text, i); // at least one character
        if (cut < b) b = cut;
    }
    int next = len;
    *end = len;
    if (b < len) {
        int k = b;
        while (k > i && text[k] != ' ')
            k--;
        *end = next = k > i ? k : b; // hard within a word longer than the room
    }
    while (next < len && text[next] == ' ')
        next++;
    return next;
}

// Wraps line l and those after it until each fits; (*cl, *cb) is the caret as
// line and byte offset, moved with the text it stands in. False when text
// would go past the last line (the note is then half changed: the caller
// restores it).
bool fit(FormItem *it, int l, int *cl, int *cb) {
    int w = room(it), most = line_bytes(it);
    for (int k = l; k < it->note.lines; k++) {
        const char *t = text_of(it, k);
        int len = (int)strlen(t);
        if (utf8_count(t, len) <= w && len <= most) return true;
        int end, next = wrap_break(t, len, 0, w, most, &end);
        bool down = *cl == k && *cb > end;
        if (next >= len) { // only blanks went past the end
            if (!set_line(it, k, t, end)) return false;
            if (down && k + 1 < it->note.lines) *cl = k + 1, *cb = 0;
            return true;
        }
        if (k + 1 >= it->note.lines) return false;
        const char *u = text_of(it, k + 1);
        int ulen = (int)strlen(u), rest = len - next, sep = ulen > 0 ? 1 : 0;
        char *moved = (char *)mem_alloc((size_t)(rest + sep + ulen) + 1);
        if (!moved) return false;
        memcpy(moved, t + next, (size_t)rest);
        moved[rest] = ' ';
        memcpy(moved + rest + sep, u, (size_t)ulen);
        bool ok = set_line(it, k + 1, moved, rest + sep + ulen) && set_line(it, k, t, end);
        mem_free(moved);
        if (!ok) return false;
        if (down) {
            *cl = k + 1;
            *cb = *cb > next ? *cb - next : 0;
        } else if (*cl == k + 1) {
            *cb += rest + sep;
        }
    }
    return true;
}

// ---- Selection ---------------------------------------------------------------------

Pos caret_of(const FormItem *it) {
    return Pos{it->note.line, it->note.col};
}

Pos anchor_of(const FormItem *it) {
    return Pos{it->note.anchor_line, it->note.anchor_col};
}

bool has_selection(const FormItem *it) {
    return it->note.line != it->note.anchor_line || it->note.col != it->note.anchor_col;
}

// The selection's ends in reading order.
void selection(const FormItem *it, Pos *a, Pos *b) {
    Pos c = caret_of(it), n = anchor_of(it);
    *a = before(c, n) ? c : n;
    *b = before(c, n) ? n : c;
}

// The caret to p; extend keeps the anchor (the selection grows or shrinks).
void set_caret(FormItem *it, Pos p, bool extend) {
    FormNotePart *note = &it->note;
    if (p.line < 0) p.line = 0;
    if (p.line >= note->lines) p.line = note->lines - 1;
    if (p.col < 0) p.col = 0;
    if (p.col > room(it)) p.col = room(it);
    note->line = (int16_t)p.line;
    note->col = (int16_t)p.col;
    if (!extend) {
        note->anchor_line = note->line;
        note->anchor_col = note->col;
    }
}

// Removes the text from a to b (a before b); the caret goes to a.
bool remove_range(FormItem *it, Pos a, Pos b) {
    FormNotePart *note = &it->note;
    int pad, pad_b;
    int from = col_byte(it, a.line, a.col, &pad), to = col_byte(it, b.line, b.col, &pad_b);
    int cl = a.line, cb = from + pad;
    if (a.line == b.line) {
        if (pad == 0 && !splice(it, a.line, from, to, 0, "", 0)) return false;
    } else {
        // Line a keeps its text before a and takes line b's after b; the
        // lines between go and those below move up.
        const char *tail = text_of(it, b.line) + to;
        int len = (int)strlen(text_of(it, a.line));
        if (!splice(it, a.line, from, len, tail[0] ? pad : 0, tail, (int)strlen(tail)))
            return false;
        int gone = b.line - a.line;
        for (int l = a.line + 1; l <= b.line; l++)
            mem_free(note->text[l]);
        memmove(note->text + a.line + 1, note->text + b.line + 1,
                sizeof *note->text * (size_t)(note->lines - b.line - 1));
        for (int l = note->lines - gone; l < note->lines; l++)
            note->text[l] = nullptr;
        if (!fit(it, a.line, &cl, &cb)) return false;
    }
    set_caret(it, Pos{cl, byte_col(it, cl, cb)}, false);
    return true;
}

// ---- States of the edit history ----------------------------------------------------------

// The note's lines (each with its length before it) and caret as a state;
// false when memory is short. The bytes are the caller's (mem_free).
bool take_state(const FormItem *it, FormEditState *s) {
    const FormNotePart *note = &it->note;
    int size = 0;
    for (int l = 0; l < note->lines; l++)
        size += (int)sizeof(int32_t) + (int)strlen(text_of(it, l));
    char *bytes = (char *)mem_alloc((size_t)size + 1);
    if (!bytes) return false;
    int at = 0;
    for (int l = 0; l < note->lines; l++) {
        int32_t n = (int32_t)strlen(text_of(it, l));
        memcpy(bytes + at, &n, sizeof n);
        memcpy(bytes + at + sizeof n, text_of(it, l), (size_t)n);
        at += (int)sizeof n + n;
    }
    *s = FormEditState{bytes, size, note->line, note->col, note->anchor_line, note->anchor_col, 1};
    return true;
}

void put_state(FormItem *it, const FormEditState *s) {
    FormNotePart *note = &it->note;
    int at = 0;
    for (int l = 0; l < note->lines; l++) {
        int32_t n = 0;
        if (at + (int)sizeof n <= s->size) memcpy(&n, s->bytes + at, sizeof n);
        at += (int)sizeof n;
        if (n < 0 || n > s->size - at) n = 0;
        set_line(it, l, s->bytes + at, n);
        at += n;
    }
    note->line = (int16_t)s->caret_line, note->col = (int16_t)s->caret;
    note->anchor_line = (int16_t)s->anchor_line, note->anchor_col = (int16_t)s->anchor;
}

// ---- Drawing ------------------------------------------------------------------------------

void place_caret(Form *f, FormItem *it) {
    FormEditRecord *r = &f->edit;
    r->caret_x = it->r.left + it->note.col * f->col_width;
    r->caret_y = it->r.top + f->ascent + it->note.line * f->row_height;
    if (f->window && !(f->flags & FORM_PRINTING)) {
        tk_caret_set(f->window, r->caret_x, r->caret_y);
        tk_caret_show(f->window, 1);
    }
}

// out := the first w characters of text (nullptr: none), padded with blanks
// to w characters; the result stays within FORM_EDIT_BYTES.
void padded(char *out, const char *text, int w) {
    int n = 0;
    if (text) {
        n = utf8_offset(text, w);
        n = (int)utf8_cut(text,
                          (size_t)(n < (int)FORM_EDIT_BYTES - w ? n : (int)FORM_EDIT_BYTES - w));
        memcpy(out, text, (size_t)n);
    }
    out[n] = '\0';
    for (int chars = utf8_count(out, n); chars < w && n < FORM_EDIT_BYTES; chars++)
        out[n++] = ' ';
    out[n] = '\0';
}

// A line, with the part of the selection on it (the columns selected; a line
// break inside the selection shows as one selected column after the text).
void draw_line(Form *f, FormItem *it, int l, bool focused) {
    TkCanvas *c = f->canvas;
    FormNotePart *note = &it->note;
    if (!c) return;
    char buf[FORM_EDIT_BYTES + 1];
    padded(buf, note->text[l], note->width);
    int y = it->r.top + f->ascent + l * f->row_height;
    tk_draw_text(c, it->r.left, y, buf, -1);
    Pos a, b;
    selection(it, &a, &b);
    if (!focused || !has_selection(it) || l < a.line || l > b.line) return;
    int from = l == a.line ? a.col : 0;
    int to = l == b.line ? b.col : (chars_of(it, l) > from ? chars_of(it, l) : from) + 1;
    if (to > note->width) to = note->width;
    if (to <= from) return;
    int at = utf8_offset(buf, from);
    form_draw_selected(f, it->r.left + from * f->col_width, y, buf + at, utf8_offset(buf, to) - at);
}

// The typing mode beside the focused note's first line ("Ovr" or "Ins"),
// where the note's group leaves room for it; erased when the note loses the focus.
void draw_mode(Form *f, FormItem *it, bool focused) {
    TkCanvas *c = f->canvas;
    if (!c || (f->flags & FORM_PRINTING)) return;
    int g = -1;
    for (int k = 0; k < f->group_count && g < 0; k++)
        if (it >= f->groups[k].items && it < f->groups[k].items + f->groups[k].count) g = k;
    if (g < 0) return;
    TkRect at = {it->r.right + f->col_width, it->r.top, it->r.right + 4 * f->col_width,
                 it->r.top + f->row_height - 2};
    if (at.right > f->groups[g].r.right) return;
    tk_erase_rect(c, &at);
    if (focused) tk_draw_text(c, at.left, at.top + f->ascent, f->edit.overtype ? "Ovr" : "Ins", 3);
}

void redraw(Form *f, FormItem *it) {
    for (int l = 0; l < it->note.lines; l++)
        draw_line(f, it, l, true);
    place_caret(f, it);
}

void changed(Form *f, FormItem *it) {
    redraw(f, it);
    f->event.value = 0;
    form_notify(f, it->id, 1);
}

// ---- Editing ------------------------------------------------------------------------------

// Types n bytes of one character at the caret, in place of the selection:
// over the character there (overtype) or pushing the rest on (insert).
bool type_char(FormItem *it, const char *ch, int n, bool overtype) {
    if (has_selection(it)) { // the character takes the selection's place
        Pos a, b;
        selection(it, &a, &b);
        if (!remove_range(it, a, b)) return false;
        overtype = false;
    }
    int l = it->note.line, pad, at = col_byte(it, l, it->note.col, &pad);
    const char *t = text_of(it, l);
    int to = overtype && pad == 0 && t[at] ? utf8_next(t, at) : at;
    if (!splice(it, l, at, to, pad, ch, n)) return false;
    int cl = l, cb = at + pad + n;
    if (!fit(it, l, &cl, &cb)) return false;
    int col = byte_col(it, cl, cb);
    if (col > room(it)) { // a blank typed in the last column: on to the next line
        if (cl + 1 >= it->note.lines) return false;
        cl++, col = 0;
    }
    set_caret(it, Pos{cl, col}, false);
    return true;
}

// A line break in pasted text, in place of the selection: the caret to the
// start of the next line. Typing over, the lines stay as they are (as Enter
// moves); inserting, the text after the caret goes down with it onto a new
// line and the lines below move down, so the last one must be empty. False
// on the last line or when no line is free.
bool break_line(FormItem *it, bool overtype) {
    if (has_selection(it)) {
        Pos a, b;
        selection(it, &a, &b);
        if (!remove_range(it, a, b)) return false;
        overtype = false;
    }
    FormNotePart *note = &it->note;
    int l = note->line, last = note->lines - 1;
    if (l >= last) return false;
    if (!overtype) {
        const char *end = text_of(it, last);
        if (trimmed_length(end, (int)strlen(end)) > 0) return false;
        mem_free(note->text[last]);
        memmove(note->text + l + 2, note->text + l + 1,
                sizeof *note->text * (size_t)(last - l - 1));
        note->text[l + 1] = nullptr;
        int pad, at = col_byte(it, l, note->col, &pad);
        const char *t = text_of(it, l);
        int len = (int)strlen(t);
        if (!set_line(it, l + 1, t + at, len - at) || !set_line(it, l, t, at)) return false;
    }
    set_caret(it, Pos{l + 1, 0}, false);
    return true;
}

// Backspace or Delete without a selection: the character before or under the
// caret becomes a blank (overtype) or goes, closing the line up (insert).
bool erase_char(FormItem *it, bool backward, bool overtype) {
    int l = it->note.line, c = it->note.col - (backward ? 1 : 0), pad;
    int at = col_byte(it, l, c, &pad);
    const char *t = text_of(it, l);
    if (pad == 0 && t[at] && !splice(it, l, at, utf8_next(t, at), 0, " ", overtype ? 1 : 0))
        return false;
    set_caret(it, Pos{l, c}, false);
    return true;
}

// Ctrl+Delete without a selection: up to the start of the next word on the line.
bool erase_word(FormItem *it) {
    int l = it->note.line, pad, at = col_byte(it, l, it->note.col, &pad);
    const char *t = text_of(it, l);
    int len = (int)strlen(t);
    return pad > 0 || at >= len || splice(it, l, at, text_word_right(t, len, at), 0, "", 0);
}

// A change made by edit (true when it was made): recorded in the edit history
// as the kind given, or, when it cannot be made, undone with a beep.
template <typename Edit> bool change(Form *f, FormItem *it, int kind, Edit edit) {
    FormEditState before;
    if (!take_state(it, &before)) {
        tk_beep();
        return false;
    }
    bool done = edit();
    if (done) {
        form_undo_record(&f->edit, &before, kind);
    } else {
        put_state(it, &before);
        tk_beep();
    }
    mem_free(before.bytes);
    return done;
}

// Word moves: the start of the word before p (the previous line's end from a
// line's start), the start of the next word after p (the next line's first
// word from a line's end).
Pos word_left(const FormItem *it, Pos p) {
    int pad, at = col_byte(it, p.line, p.col, &pad);
    const char *t = text_of(it, p.line);
    if (at > 0) return Pos{p.line, utf8_count(t, text_word_left(t, at))};
    if (p.col > 0 || p.line == 0) return Pos{p.line, 0};
    return Pos{p.line - 1, chars_of(it, p.line - 1)};
}

Pos word_right(const FormItem *it, Pos p) {
    int pad, at = col_byte(it, p.line, p.col, &pad);
    const char *t = text_of(it, p.line);
    int len = (int)strlen(t);
    if (at < len) return Pos{p.line, utf8_count(t, text_word_right(t, len, at))};
    if (p.line + 1 >= it->note.lines) return p;
    const char *u = text_of(it, p.line + 1);
    int lead = 0;
    while (u[lead] == ' ')
        lead++;
    return Pos{p.line + 1, lead};
}

} // namespace

int form_wrap_bytes(const char *text, StrList *list, int indent, int width, int extra,
                    int max_bytes) {
    if (indent < 0) indent = 0;
    int first_indent = indent + (extra > 0 ? extra : 0);
    int len = (int)strlen(text);
    int i = 0;
    bool first = true;
    do {
        int in = first ? first_indent : indent;
        // The room: width characters after the indent, within max_bytes.
        int most = max_bytes > 0 ? (max_bytes - in > 0 ? max_bytes - in : 1) : 0;
        int end, next = wrap_break(text, len, i, width - in, most, &end);
        int n = trimmed_length(text + i, end - i);
        char piece[512];
        if (in > (int)sizeof piece - 1) in = (int)sizeof piece - 1;
        if (n > (int)sizeof piece - 1 - in) n = (int)utf8_cut(text + i, sizeof piece - 1 - in);
        memset(piece, ' ', (size_t)in);
        memcpy(piece + in, text + i, (size_t)n);
        piece[in + n] = '\0';
        if (!sl_append(list, piece, 0)) return 0;
        i = next;
        first = false;
    } while (i < len);
    return 1;
}

int form_wrap(const char *text, StrList *list, int indent, int width, int extra) {
    return form_wrap_bytes(text, list, indent, width, extra, 0);
}

void form_note_draw(Form *f, FormItem *it, int focused) {
    for (int l = 0; l < it->note.lines; l++)
        draw_line(f, it, l, focused != 0);
    draw_mode(f, it, focused != 0);
}

void form_note_enter(Form *f, FormItem *it) {
    set_caret(it, Pos{0, 0}, false);
    f->edit.untouched = 1;
    form_undo_clear(&f->edit);
    place_caret(f, it);
}

void form_note_leave(Form *f, FormItem *it) {
    set_caret(it, caret_of(it), false);
    form_undo_clear(&f->edit);
    if (f->window) tk_caret_show(f->window, 0);
    form_note_draw(f, it, 0);
}

int form_note_key(Form *f, FormItem *it, int key, uint32_t ch, int shift, int control) {
    FormNotePart *note = &it->note;
    FormEditRecord *r = &f->edit;
    Pos p = caret_of(it), a, b;
    selection(it, &a, &b);
    bool selected = has_selection(it), extend = shift != 0;
    int w = room(it), last = note->lines - 1;
    switch (key) {
    case TK_KEY_BACKSPACE:
    case TK_KEY_DELETE:
        if (selected) {
            change(f, it, FORM_CHANGE_OTHER, [&] { return remove_range(it, a, b); });
        } else if (key == TK_KEY_BACKSPACE && control && p.col > 0) { // back a word
            Pos from = word_left(it, p);
            change(f, it, FORM_CHANGE_OTHER, [&] { return remove_range(it, from, p); });
        } else if (key == TK_KEY_BACKSPACE && p.col == 0) {
            if (p.line > 0) set_caret(it, Pos{p.line - 1, chars_of(it, p.line - 1)}, false);
            form_undo_break(r);
            place_caret(f, it);
            return 1;
        } else {
            change(f, it, FORM_CHANGE_DELETING,
                   [&] { return erase_char(it, key == TK_KEY_BACKSPACE, r->overtype != 0); });
        }
        changed(f, it);
        return 1;
    case TK_KEY_CLEAR: // Ctrl+Delete: to the next word
        if (!control) return 0;
        change(f, it, FORM_CHANGE_OTHER,
               [&] { return selected ? remove_range(it, a, b) : erase_word(it); });
        changed(f, it);
        return 1;
    case TK_KEY_INSERT:
        r->overtype = !r->overtype;
        draw_mode(f, it, true);
        place_caret(f, it);
        return 1;
    case TK_KEY_ENTER:
        p = Pos{p.line < last ? p.line + 1 : last, 0};
        extend = false;
        break;
    case TK_KEY_LINE_START:
        p.col = 0;
        break;
    case TK_KEY_LINE_END:
        p.col = chars_of(it, p.line);
        break;
    case TK_KEY_UP:
    case TK_KEY_DOWN:
        if (key == TK_KEY_UP ? p.line == 0 : p.line == last) return extend; // on to the next item
        p.line += key == TK_KEY_UP ? -1 : 1;
        break;
    case TK_KEY_LEFT:
        if (selected && !extend)
            p = a;
        else if (control)
            p = word_left(it, p);
        else if (p.col == 0)
            return extend;
        else
            p.col--;
        break;
    case TK_KEY_RIGHT:
        if (selected && !extend)
            p = b;
        else if (control)
            p = word_right(it, p);
        else if (p.col >= w)
            return extend;
        else
            p.col++;
        break;
    default: {
        if (!ch && key >= 32 && key <= 126) ch = (uint32_t)key;
        if (key != TK_KEY_CHAR && !(key >= 32 && key <= 126)) return 0;
        if (key == TK_KEY_CHAR && ch == '\n') { // a pasted line break
            if (change(f, it, FORM_CHANGE_OTHER, [&] { return break_line(it, r->overtype != 0); }))
                changed(f, it);
            return 1;
        }
        char bytes[4];
        int n = ch >= 32 && ch != 127 && !(ch >= 0x80 && ch < 0xA0) ? utf8_encode(ch, bytes) : 0;
        if (!n) {
            tk_beep();
            return 1;
        }
        if (change(f, it, selected ? FORM_CHANGE_OTHER : FORM_CHANGE_TYPING,
                   [&] { return type_char(it, bytes, n, r->overtype != 0); }))
            changed(f, it);
        return 1;
    }
    }
    set_caret(it, p, extend);
    form_undo_break(r);
    redraw(f, it);
    return 1;
}

int form_note_mouse(Form *f, FormItem *it, int x, int y, int shift) {
    if (f->col_width <= 0 || f->row_height <= 0) return 0;
    int c = (x - it->r.left) / f->col_width;
    int l = (y - it->r.top + f->descent + f->leading) / f->row_height;
    if (x < it->r.left || y < it->r.top || l >= it->note.lines || c >= it->note.width - 1) return 0;
    set_caret(it, Pos{l, c}, shift != 0);
    form_undo_break(&f->edit);
    redraw(f, it);
    return 1;
}

int form_note_set_lines(Form *f, FormItem *it, StrList *lines) {
    FormNotePart *note = &it->note;
    for (int l = 0; l < note->lines; l++) {
        mem_free(note->text[l]);
        note->text[l] = nullptr;
    }
    int ok = 1, l = 0;
    for (StrEntry *e = sl_first(lines); e && l < note->lines; e = sl_next(lines, e), l++) {
        const char *t = sl_text(e);
        if (!t[0]) continue;
        note->text[l] = mem_strdup(t); // lines set by the application are kept as they are
        if (!note->text[l]) {
            ok = 0;
            break;
        }
    }
    sl_free(lines);
    bool focused = form_focused(f) == it;
    if (focused) {
        set_caret(it, caret_of(it), false);
        form_undo_clear(&f->edit); // a new text: the old one's edits do not apply
        place_caret(f, it);
    }
    if (it->state & IS_VISIBLE) form_note_draw(f, it, focused);
    return ok;
}

StrList *form_note_get_lines(Form *f, FormItem *it) {
    (void)f;
    FormNotePart *note = &it->note;
    StrList *out = sl_create();
    if (!out) return nullptr;
    int last = -1;
    for (int l = 0; l < note->lines; l++)
        if (text_of(it, l)[0]) last = l;
    for (int l = 0; l <= last; l++)
        if (!sl_append(out, text_of(it, l), l)) {
            sl_free(out);
            return nullptr;
        }
    return out;
}

void form_note_clear(Form *f, FormItem *it) {
    FormNotePart *note = &it->note;
    for (int l = 0; l < note->lines; l++) {
        mem_free(note->text[l]);
        note->text[l] = nullptr;
    }
    bool focused = form_focused(f) == it;
    if (focused) {
        set_caret(it, Pos{0, 0}, false);
        form_undo_clear(&f->edit);
        place_caret(f, it);
    }
    if (it->state & IS_VISIBLE) form_note_draw(f, it, focused);
}

int form_note_selected(Form *f, FormItem *it, char *out, int size) {
    (void)f;
    if (size <= 0) return 0;
    out[0] = '\0';
    if (!has_selection(it)) return 0;
    Pos a, b;
    selection(it, &a, &b);
    int n = 0;
    for (int l = a.line; l <= b.line; l++) {
        const char *t = text_of(it, l);
        int pad, from = l == a.line ? col_byte(it, l, a.col, &pad) : 0;
        int to = l == b.line ? col_byte(it, l, b.col, &pad) : (int)strlen(t);
        const char *brk = l > a.line ? "\r\n" : "";
        int k = (int)strlen(brk) + (to - from);
        if (k > size - 1 - n) { // what fits, whole characters only
            int room_left = size - 1 - n - (int)strlen(brk);
            if (room_left > 0) {
                memcpy(out + n, brk, strlen(brk));
                n += (int)strlen(brk);
                int m = (int)utf8_cut(t + from, (size_t)room_left);
                memcpy(out + n, t + from, (size_t)m);
                n += m;
            }
            break;
        }
        memcpy(out + n, brk, strlen(brk));
        memcpy(out + n + strlen(brk), t + from, (size_t)(to - from));
        n += k;
    }
    out[n] = '\0';
    return n > 0;
}

int form_note_cut(Form *f, FormItem *it) {
    if (!has_selection(it)) return 0;
    Pos a, b;
    selection(it, &a, &b);
    if (!change(f, it, FORM_CHANGE_OTHER, [&] { return remove_range(it, a, b); })) return 1;
    changed(f, it);
    return 1;
}

int form_note_insert(Form *f, FormItem *it, const char *text) {
    int all = 1;
    bool overtype = f->edit.overtype != 0, any = has_selection(it);
    // One step of the history; a character that does not fit ends the paste,
    // what went in before it stays.
    FormEditState before;
    if (!take_state(it, &before)) return 0;
    if (has_selection(it)) {
        Pos a, b;
        selection(it, &a, &b);
        if (!remove_range(it, a, b)) {
            put_state(it, &before);
            mem_free(before.bytes);
            return 0;
        }
    }
    for (int i = 0; text[i];) {
        int n;
        uint32_t c = utf8_decode(text, i, &n);
        i += n;
        if (c == '\r' && text[i] == '\n') i++; // one line break
        bool brk = c == '\r' || c == '\n';
        if (c == '\t') c = ' ';
        char bytes[4];
        int m = c >= 32 && c != 127 && !(c >= 0x80 && c < 0xA0) ? utf8_encode(c, bytes) : 0;
        if (!m && !brk) continue;
        FormEditState step;
        if (!take_state(it, &step)) {
            all = 0;
            break;
        }
        bool ok = brk ? break_line(it, overtype) : type_char(it, bytes, m, overtype);
        if (!ok) put_state(it, &step);
        mem_free(step.bytes);
        if (!ok) {
            all = 0;
            break;
        }
        any = true;
    }
    if (any) {
        form_undo_record(&f->edit, &before, FORM_CHANGE_OTHER);
        changed(f, it);
    }
    mem_free(before.bytes);
    return all;
}

void form_note_select_all(Form *f, FormItem *it) {
    int last = -1;
    for (int l = 0; l < it->note.lines; l++)
        if (text_of(it, l)[0]) last = l;
    if (last < 0) return; // nothing to select
    set_caret(it, Pos{0, 0}, false);
    set_caret(it, Pos{last, chars_of(it, last)}, true);
    form_undo_break(&f->edit);
    redraw(f, it);
}

int form_note_undo(Form *f, FormItem *it, int redo) {
    FormEditState now, back;
    if (!take_state(it, &now)) return 0;
    int ok = form_undo_step(&f->edit, &now, &back, redo);
    mem_free(now.bytes);
    if (!ok) return 0;
    put_state(it, &back);
    mem_free(back.bytes);
    changed(f, it);
    return 1;
}
