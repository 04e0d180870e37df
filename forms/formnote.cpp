// formnote: notes — a grid of lines edited in overtype or insert mode, with word wrap.
//
// While a note has the focus its caret line lives in the form's edit record,
// blank-padded to the line width in characters; the record's untouched flag
// says the line has not been changed since it was loaded. Texts are UTF-8 and
// every column is one character, so a character is never split. Lines are one
// row height apart, so that each line of a note is one row of the form on
// every port.
#include "forms/formint.h"

#include <cstdio>
#include <cstring>

#include "support/memory.h"
#include "support/messages.h"
#include "support/utf8.h"

namespace {

// Bytes of text (n bytes) without trailing blanks.
int trimmed_length(const char *text, int n) {
    while (n > 0 && text[n - 1] == ' ')
        n--;
    return n;
}

// The most bytes a re-flowed line may hold.
int line_bytes(const FormItem *it) {
    return it->note.bytes > 0 ? (int)it->note.bytes : (int)FORM_EDIT_BYTES;
}

void set_line(FormItem *it, int l, const char *text, int n) {
    FormNotePart *note = &it->note;
    n = trimmed_length(text, n);
    char *copy = nullptr;
    if (n > 0) {
        copy = (char *)mem_alloc((size_t)n + 1);
        if (!copy) return; // out of memory: the line keeps its text
        memcpy(copy, text, (size_t)n);
        copy[n] = '\0';
    }
    mem_free(note->text[l]);
    note->text[l] = copy;
}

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
        n = (int)utf8_cut(text, (size_t)(n < (int)FORM_EDIT_BYTES - w ? n : (int)FORM_EDIT_BYTES - w));
        memcpy(out, text, (size_t)n);
    }
    out[n] = '\0';
    for (int chars = utf8_count(out, n); chars < w && n < FORM_EDIT_BYTES; chars++)
        out[n++] = ' ';
    out[n] = '\0';
}

// Loads line l into the edit record with the caret at column c (c < 0: after
// the line's text).
void load_line(Form *f, FormItem *it, int l, int c) {
    FormNotePart *note = &it->note;
    FormEditRecord *r = &f->edit;
    int w = note->width;
    padded(r->text, note->text[l], w);
    r->tmpl[0] = '\0';
    if (c < 0) c = utf8_count(r->text, trimmed_length(r->text, (int)strlen(r->text)));
    if (c > w - 1) c = w - 1;
    note->line = (int16_t)l;
    note->col = (int16_t)c;
    r->untouched = 1;
    r->undo_valid = 0;
}

// Re-flows text into the lines from line l on.
void reflow(FormItem *it, const char *text, int l) {
    StrList *pieces = sl_create();
    if (!pieces) return;
    form_wrap_bytes(text, pieces, 0, it->note.width - 1, 0, line_bytes(it));
    for (StrEntry *e = sl_first(pieces); e && l < it->note.lines; e = sl_next(pieces, e), l++)
        set_line(it, l, sl_text(e), (int)strlen(sl_text(e)));
    sl_free(pieces);
}

void draw_line(Form *f, FormItem *it, int l, bool focused) {
    TkCanvas *c = f->canvas;
    FormNotePart *note = &it->note;
    if (!c) return;
    char buf[FORM_EDIT_BYTES + 1];
    padded(buf, focused && l == note->line ? f->edit.text : note->text[l], note->width);
    tk_draw_text(c, it->r.left, it->r.top + f->ascent + l * f->row_height, buf, -1);
}

// Moves the caret to line l, column c; c = -2 wraps a word down from the line above.
void move_caret(Form *f, FormItem *it, int l, int c) {
    FormNotePart *note = &it->note;
    FormEditRecord *r = &f->edit;
    if (l == note->line) {
        note->col = (int16_t)c;
        place_caret(f, it);
        return;
    }
    char *aside = nullptr;
    if (c == -2) {
        aside = note->text[l];
        note->text[l] = nullptr;
    }
    if (!r->untouched) reflow(it, r->text, note->line);
    load_line(f, it, l, c == -2 ? -1 : c);
    if (aside && aside[0]) {
        // The old text of the line follows the wrapped word, one blank after
        // it; what does not fit the record is dropped, whole characters only.
        char joined[FORM_EDIT_BYTES + 1];
        int at = utf8_offset(r->text, note->col + 1);
        snprintf(joined, sizeof joined, "%.*s%s", at, r->text, aside);
        joined[utf8_cut(joined, FORM_EDIT_BYTES)] = '\0';
        padded(r->text, joined,
               utf8_count(joined, -1) > note->width ? utf8_count(joined, -1) : note->width);
        r->untouched = 0;
    }
    mem_free(aside);
    form_note_draw(f, it, 1);
    place_caret(f, it);
}

void remember(FormEditRecord *r, const FormNotePart *note) {
    snprintf(r->undo_text, sizeof r->undo_text, "%s", r->text);
    r->undo_caret = note->col;
    r->undo_untouched = r->untouched;
    r->undo_valid = 1;
}

// Puts character bytes ch (n bytes) at column c of the caret line: over the
// character there (overtype), or pushing the rest of the line right (insert,
// when its last column is blank). 0, changing nothing, when the line cannot
// take it: full in insert mode, or longer than its stored size would allow.
bool put_char(Form *f, FormItem *it, int c, const char *ch, int n) {
    FormEditRecord *r = &f->edit;
    int w = it->note.width;
    char line[FORM_EDIT_BYTES + 1];
    int len = (int)strlen(r->text);
    int at = utf8_offset(r->text, c), after = utf8_next(r->text, at);
    if (!r->overtype) {
        int last = utf8_offset(r->text, w - 1);
        if (r->text[last] && r->text[last] != ' ') return false; // the line is full
        len = last; // the blank in the last column makes room
        after = at;
    }
    if (at + n + (len - after) > FORM_EDIT_BYTES) return false;
    memcpy(line, r->text, (size_t)at);
    memcpy(line + at, ch, (size_t)n);
    memcpy(line + at + n, r->text + after, (size_t)(len - after));
    line[at + n + len - after] = '\0';
    if (trimmed_length(line, (int)strlen(line)) > line_bytes(it)) return false;
    padded(r->text, line, w);
    return true;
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

void changed(Form *f, FormItem *it) {
    f->edit.untouched = 0;
    draw_line(f, it, it->note.line, true);
    f->event.value = 0;
    form_notify(f, it->id, 1);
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
        int room = width - in;
        if (room < 1) room = 1;
        // The room in bytes: room characters, within max_bytes after the indent.
        int b = i + utf8_offset(text + i, room);
        if (max_bytes > 0) {
            int most = max_bytes - in > 0 ? max_bytes - in : 1;
            int cut = i + (int)utf8_cut(text + i, (size_t)most);
            if (cut == i) cut = utf8_next(text, i); // at least one character
            if (cut < b) b = cut;
        }
        int end, next;
        if (b < len) {
            int k = b;
            while (k > i && text[k] != ' ')
                k--;
            if (k > i) {
                end = k;
                next = k;
            } else {
                end = next = b;
            }
        } else {
            end = next = len;
        }
        int n = trimmed_length(text + i, end - i);
        char piece[512];
        if (in > (int)sizeof piece - 1) in = (int)sizeof piece - 1;
        if (n > (int)sizeof piece - 1 - in) n = (int)utf8_cut(text + i, sizeof piece - 1 - in);
        memset(piece, ' ', (size_t)in);
        memcpy(piece + in, text + i, (size_t)n);
        piece[in + n] = '\0';
        if (!sl_append(list, piece, 0)) return 0;
        i = next;
        while (i < len && text[i] == ' ')
            i++;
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
    load_line(f, it, 0, 0);
    place_caret(f, it);
}

void form_note_leave(Form *f, FormItem *it) {
    if (!f->edit.untouched) reflow(it, f->edit.text, it->note.line);
    f->edit.untouched = 1;
    if (f->window) tk_caret_show(f->window, 0);
    form_note_draw(f, it, 0);
}

int form_note_key(Form *f, FormItem *it, int key, uint32_t ch) {
    FormNotePart *note = &it->note;
    FormEditRecord *r = &f->edit;
    int l = note->line, c = note->col, w = note->width, last = note->lines - 1;
    bool text_changed = false;
    switch (key) {
    case TK_KEY_BACKSPACE:
        if (c == 0) {
            if (l > 0) move_caret(f, it, l - 1, -1);
            return 1;
        }
        remember(r, note);
        if (r->overtype) {
            put_char(f, it, c - 1, " ", 1);
        } else { // the rest of the line closes up
            int at = utf8_offset(r->text, c - 1), after = utf8_next(r->text, at);
            memmove(r->text + at, r->text + after, strlen(r->text + after) + 1);
            padded(r->text, r->text, w);
        }
        text_changed = true;
        move_caret(f, it, l, c - 1);
        break;
    case TK_KEY_DELETE: {
        remember(r, note);
        int at = utf8_offset(r->text, c), after = utf8_next(r->text, at);
        if (r->overtype) {
            put_char(f, it, c, " ", 1);
        } else {
            memmove(r->text + at, r->text + after, strlen(r->text + after) + 1);
            padded(r->text, r->text, w);
        }
        text_changed = true;
        move_caret(f, it, l, c);
        break;
    }
    case TK_KEY_INSERT:
        r->overtype = !r->overtype;
        draw_mode(f, it, true);
        place_caret(f, it);
        return 1;
    case TK_KEY_ENTER:
        move_caret(f, it, l < last ? l + 1 : last, 0);
        break;
    case TK_KEY_LINE_START:
        move_caret(f, it, l, 0);
        break;
    case TK_KEY_LINE_END: {
        int end = utf8_count(r->text, trimmed_length(r->text, (int)strlen(r->text)));
        move_caret(f, it, l, end > w - 1 ? w - 1 : end);
        break;
    }
    case TK_KEY_UP:
        if (l == 0) return 0;
        move_caret(f, it, l - 1, c);
        break;
    case TK_KEY_DOWN:
        if (l == last) return 0;
        move_caret(f, it, l + 1, c);
        break;
    case TK_KEY_RIGHT:
        if (c >= w - 1) return 0;
        move_caret(f, it, l, c + 1);
        break;
    case TK_KEY_LEFT:
        if (c == 0) return 0;
        move_caret(f, it, l, c - 1);
        break;
    default: {
        if (!ch && key >= 32 && key <= 126) ch = (uint32_t)key;
        if (key != TK_KEY_CHAR && !(key >= 32 && key <= 126)) return 0;
        char bytes[4];
        int n = ch >= 32 && ch != 127 && !(ch >= 0x80 && ch < 0xA0) ? utf8_encode(ch, bytes) : 0;
        if (!n || (c >= w - 1 && l == last)) {
            tk_beep();
            return 1;
        }
        remember(r, note);
        if (!put_char(f, it, c, bytes, n)) {
            tk_beep();
            return 1;
        }
        r->untouched = 0;
        text_changed = true;
        draw_line(f, it, l, true);
        if (c >= w - 1)
            move_caret(f, it, l + 1, -2);
        else
            move_caret(f, it, l, c + 1);
        break;
    }
    }
    if (text_changed) changed(f, it);
    return 1;
}

int form_note_mouse(Form *f, FormItem *it, int x, int y) {
    if (f->col_width <= 0 || f->row_height <= 0) return 0;
    int c = (x - it->r.left) / f->col_width;
    int l = (y - it->r.top + f->descent + f->leading) / f->row_height;
    if (x < it->r.left || y < it->r.top || l >= it->note.lines || c >= it->note.width - 1) return 0;
    move_caret(f, it, l, c);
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
    if (form_focused(f) == it) {
        load_line(f, it, note->line, note->col);
        place_caret(f, it);
    }
    if (it->state & IS_VISIBLE) form_note_draw(f, it, form_focused(f) == it);
    return ok;
}

StrList *form_note_get_lines(Form *f, FormItem *it) {
    FormNotePart *note = &it->note;
    bool live = form_focused(f) == it && !f->edit.untouched;
    StrList *out = sl_create();
    if (!out) return nullptr;
    int last = -1;
    for (int l = 0; l < note->lines; l++) {
        const char *t = live && l == note->line ? f->edit.text : note->text[l];
        if (t && trimmed_length(t, (int)strlen(t)) > 0) last = l;
    }
    for (int l = 0; l <= last; l++) {
        const char *t = live && l == note->line ? f->edit.text : note->text[l];
        if (!t) t = "";
        int n = trimmed_length(t, (int)strlen(t));
        char *copy = (char *)mem_alloc((size_t)n + 1);
        int ok = copy != nullptr;
        if (ok) {
            memcpy(copy, t, (size_t)n);
            copy[n] = '\0';
            ok = sl_append(out, copy, l);
            mem_free(copy);
        }
        if (!ok) {
            sl_free(out);
            return nullptr;
        }
    }
    return out;
}

void form_note_clear(Form *f, FormItem *it) {
    FormNotePart *note = &it->note;
    for (int l = 0; l < note->lines; l++) {
        mem_free(note->text[l]);
        note->text[l] = nullptr;
    }
    if (form_focused(f) == it) {
        load_line(f, it, 0, 0);
        place_caret(f, it);
    }
    if (it->state & IS_VISIBLE) form_note_draw(f, it, form_focused(f) == it);
}

int form_note_selected(Form *f, FormItem *it, char *out, int size) {
    StrList *lines = form_note_get_lines(f, it);
    if (!lines || size <= 0) {
        sl_free(lines);
        return 0;
    }
    int n = 0;
    out[0] = '\0';
    for (StrEntry *e = sl_first(lines); e; e = sl_next(lines, e)) {
        int room = size - 1 - n;
        int k = snprintf(out + n, (size_t)room + 1, "%s%s", n ? "\r\n" : "", sl_text(e));
        if (k > room) {
            out[n + (int)utf8_cut(out + n, (size_t)room)] = '\0';
            break;
        }
        n += k;
    }
    sl_free(lines);
    return out[0] != '\0';
}

int form_note_cut(Form *f, FormItem *it) {
    form_note_clear(f, it);
    f->event.value = 0;
    form_notify(f, it->id, 1);
    return 1;
}

int form_note_insert(Form *f, FormItem *it, const char *text) {
    int all = 1; // a refused character beeps where it is typed
    for (int i = 0; text[i];) {
        int n;
        uint32_t c = utf8_decode(text, i, &n);
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
        if (form_focused(f) != it) break;
        form_note_key(f, it, c < 127 ? (int)c : TK_KEY_CHAR, c);
        i += n;
    }
    return all;
}

void form_note_select_all(Form *f, FormItem *it) {
    (void)f;
    (void)it; // a note has no selection: Copy and Cut take all of it
}

int form_note_undo(Form *f, FormItem *it) {
    FormEditRecord *r = &f->edit;
    FormNotePart *note = &it->note;
    if (!r->undo_valid) return 0;
    char text[FORM_EDIT_BYTES + 1];
    snprintf(text, sizeof text, "%s", r->text);
    int col = note->col, untouched = r->untouched;
    snprintf(r->text, sizeof r->text, "%s", r->undo_text);
    note->col = (int16_t)r->undo_caret;
    r->untouched = r->undo_untouched;
    snprintf(r->undo_text, sizeof r->undo_text, "%s", text);
    r->undo_caret = col, r->undo_untouched = untouched;
    changed(f, it);
    if (r->untouched == 0) place_caret(f, it);
    return 1;
}
