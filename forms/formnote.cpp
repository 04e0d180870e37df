// formnote: notes — a grid of lines edited in overtype mode, with word wrap.
//
// While a note has the focus its caret line lives in the form's edit record,
// blank-padded to the line width; the record's untouched flag says the line
// has not been changed since it was loaded. Lines are one row height apart,
// so that each line of a note is one row of the form on every port.
#include "forms/formint.h"

#include <cstring>

#include "support/memory.h"
#include "support/messages.h"

namespace {

// Length of text without trailing blanks.
int trimmed_length(const char *text, int n) {
    while (n > 0 && text[n - 1] == ' ')
        n--;
    return n;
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

// Loads line l into the edit record with the caret at column c (c < 0: after
// the line's text).
void load_line(Form *f, FormItem *it, int l, int c) {
    FormNotePart *note = &it->note;
    FormEditRecord *r = &f->edit;
    int w = note->width;
    memset(r->text, ' ', (size_t)w);
    r->text[w] = '\0';
    const char *t = note->text[l];
    if (t) {
        size_t n = strlen(t);
        memcpy(r->text, t, n < (size_t)w ? n : (size_t)w);
    }
    r->length = w;
    r->max = w;
    r->tmpl[0] = '\0';
    if (c < 0) c = trimmed_length(r->text, w);
    if (c > w - 1) c = w - 1;
    note->line = (int16_t)l;
    note->col = (int16_t)c;
    r->untouched = 1;
}

// Re-flows text into the lines from line l on.
void reflow(FormItem *it, const char *text, int l) {
    StrList *pieces = sl_create();
    if (!pieces) return;
    form_wrap(text, pieces, 0, it->note.width - 1, 0);
    for (StrEntry *e = sl_first(pieces); e && l < it->note.lines; e = sl_next(pieces, e), l++)
        set_line(it, l, sl_text(e), (int)strlen(sl_text(e)));
    sl_free(pieces);
}

void draw_line(Form *f, FormItem *it, int l, bool focused) {
    TkCanvas *c = f->canvas;
    FormNotePart *note = &it->note;
    if (!c) return;
    char buf[FORM_EDIT_MAX + 1];
    int w = note->width;
    memset(buf, ' ', (size_t)w);
    buf[w] = '\0';
    const char *t = focused && l == note->line ? f->edit.text : note->text[l];
    if (t) {
        size_t n = strlen(t);
        memcpy(buf, t, n < (size_t)w ? n : (size_t)w);
    }
    tk_draw_text(c, it->r.left, it->r.top + f->ascent + l * f->row_height, buf, w);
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
        // The old text of the line follows the wrapped word, one blank after it.
        int at = note->col + 1;
        int n = (int)strlen(aside);
        if (at + n > FORM_EDIT_MAX) n = FORM_EDIT_MAX - at;
        if (n > 0) {
            if (at + n > r->length) {
                memset(r->text + r->length, ' ', (size_t)(at + n - r->length));
                r->length = at + n;
                r->text[r->length] = '\0';
            }
            memcpy(r->text + at, aside, (size_t)n);
        }
        r->untouched = 0;
    }
    mem_free(aside);
    form_note_draw(f, it, 1);
    place_caret(f, it);
}

} // namespace

int form_wrap(const char *text, StrList *list, int indent, int width, int extra) {
    if (indent < 0) indent = 0;
    int first_indent = indent + (extra > 0 ? extra : 0);
    int len = (int)strlen(text);
    int i = 0;
    bool first = true;
    do {
        int in = first ? first_indent : indent;
        int room = width - in;
        if (room < 1) room = 1;
        int end, next;
        if (len - i > room) {
            int b = i + room;
            while (b > i && text[b] != ' ')
                b--;
            if (b > i) {
                end = b;
                next = b;
            } else {
                end = next = i + room;
            }
        } else {
            end = next = len;
        }
        int n = trimmed_length(text + i, end - i);
        char piece[512];
        if (in > (int)sizeof piece - 1) in = (int)sizeof piece - 1;
        if (n > (int)sizeof piece - 1 - in) n = (int)sizeof piece - 1 - in;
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

void form_note_draw(Form *f, FormItem *it, int focused) {
    for (int l = 0; l < it->note.lines; l++)
        draw_line(f, it, l, focused != 0);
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

int form_note_key(Form *f, FormItem *it, int key) {
    FormNotePart *note = &it->note;
    FormEditRecord *r = &f->edit;
    int l = note->line, c = note->col, w = note->width, last = note->lines - 1;
    bool changed = false;
    switch (key) {
    case TK_KEY_BACKSPACE:
        if (c == 0) {
            if (l > 0) move_caret(f, it, l - 1, -1);
            return 1;
        }
        r->text[c - 1] = ' ';
        changed = true;
        move_caret(f, it, l, c - 1);
        break;
    case TK_KEY_DELETE:
        r->text[c] = ' ';
        changed = true;
        move_caret(f, it, l, c);
        break;
    case TK_KEY_ENTER:
        move_caret(f, it, l < last ? l + 1 : last, 0);
        break;
    case TK_KEY_LINE_START:
        move_caret(f, it, l, 0);
        break;
    case TK_KEY_LINE_END: {
        int end = trimmed_length(r->text, w);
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
    default:
        if (key < 32 || key > 126) return 0;
        if (c >= w - 1 && l == last) {
            tk_beep();
            return 1;
        }
        r->text[c] = (char)key;
        r->untouched = 0;
        changed = true;
        draw_line(f, it, l, true);
        if (c >= w - 1)
            move_caret(f, it, l + 1, -2);
        else
            move_caret(f, it, l, c + 1);
        break;
    }
    if (changed) {
        r->untouched = 0;
        draw_line(f, it, note->line, true);
        f->event.value = 0;
        form_notify(f, it->id, 1);
    }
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
