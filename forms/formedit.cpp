// formedit: edit fields — display, typing, edit templates and taking a text as the value.
#include "forms/formint.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/memory.h"
#include "support/messages.h"
#include "support/numfmt.h"
#include "support/utf8.h"

namespace {

const char *true_word(const Form *f) {
    return f->true_word && f->true_word[0] ? f->true_word : "Y";
}
const char *false_word(const Form *f) {
    return f->false_word && f->false_word[0] ? f->false_word : "N";
}

void check_field(const FormItem *it) {
    PVN_ASSERT("formedit", it && it->kind == 'E');
}

// One element of a parsed edit template.
struct Element {
    bool set[256]; // the ASCII characters of the class (bytes of the template)
    bool wide;     // characters beyond ASCII are in it too (".", "[^...]")
    int count;
    char suffix; // ! * =
};

enum { MAX_ELEMENTS = FORM_TEMPLATE_MAX + 1 };

// Parses tmpl into elements; returns their number.
int parse_template(const char *tmpl, Element *el) {
    int n = 0;
    const unsigned char *p = (const unsigned char *)tmpl;
    while (*p && n < MAX_ELEMENTS) {
        Element *e = &el[n++];
        memset(e->set, 0, sizeof e->set);
        e->wide = false;
        if (*p == '[') {
            p++;
            bool negate = false;
            if (*p == '^') {
                negate = true;
                p++;
            }
            while (*p && *p != ']') {
                unsigned char lo = *p++;
                if (*p == '-' && p[1] && p[1] != ']') {
                    unsigned char hi = p[1];
                    p += 2;
                    for (int c = lo; c <= hi; c++)
                        e->set[c] = true;
                } else {
                    e->set[lo] = true;
                }
            }
            if (*p == ']') p++;
            if (negate)
                for (int c = 1; c < 256; c++)
                    e->set[c] = !e->set[c];
            e->wide = negate;
        } else if (*p == '.') {
            p++;
            for (int c = 1; c < 256; c++)
                e->set[c] = true;
            e->wide = true;
        } else if (*p == '@' && p[1]) {
            e->set[p[1]] = true;
            p += 2;
        } else {
            e->set[*p++] = true;
        }
        int count = 0;
        bool digits = false;
        while (*p >= '0' && *p <= '9') {
            if (count < 10000) count = count * 10 + (*p - '0');
            digits = true;
            p++;
        }
        e->count = digits ? count : 1;
        e->suffix = '!';
        if (*p == '!' || *p == '*' || *p == '=') e->suffix = (char)*p++;
    }
    return n;
}

// Reads the decimal number at the start of text the way standard conversion
// does (blanks, sign, digits, point, exponent), without hexadecimal, infinity
// or NaN forms; no digits gives 0.
double read_decimal(const char *text) {
    const char *p = text;
    while (isspace((unsigned char)*p))
        p++;
    const char *start = p;
    if (*p == '-' || *p == '+') p++;
    bool digits = false;
    while (isdigit((unsigned char)*p)) {
        p++;
        digits = true;
    }
    if (*p == '.') {
        p++;
        while (isdigit((unsigned char)*p)) {
            p++;
            digits = true;
        }
    }
    if (!digits) return 0;
    if (*p == 'e' || *p == 'E') {
        const char *q = p + 1;
        if (*q == '-' || *q == '+') q++;
        if (isdigit((unsigned char)*q)) {
            while (isdigit((unsigned char)*q))
                q++;
            p = q;
        }
    }
    char buf[160];
    size_t n = (size_t)(p - start);
    if (n >= sizeof buf) n = sizeof buf - 1;
    memcpy(buf, start, n);
    buf[n] = '\0';
    return strtod(buf, nullptr);
}

} // namespace

int32_t form_real_to_int32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return (int32_t)v;
}

int form_store_real(FormItem *it, double v) {
    switch (it->edit.type) {
    case 'B':
        it->edit.value.b = (int16_t)(form_real_to_int32(v) & 0xFFFF);
        return 1;
    case 'D':
        it->edit.value.d = v;
        return 1;
    case 'F':
        it->edit.value.f = (float)v;
        return 1;
    case 'I':
        it->edit.value.i = (int16_t)(uint16_t)(form_real_to_int32(v) & 0xFFFF);
        return 1;
    case 'L':
        it->edit.value.l = form_real_to_int32(v);
        return 1;
    default:
        return 0;
    }
}

double form_value_real(const FormItem *it) {
    switch (it->edit.type) {
    case 'B':
        return it->edit.value.b;
    case 'D':
        return it->edit.value.d;
    case 'F':
        return it->edit.value.f;
    case 'I':
        return it->edit.value.i;
    case 'L':
        return it->edit.value.l;
    default:
        fatal_internal("formedit", __LINE__);
    }
}

void form_display_text(const Form *f, const FormItem *it, char *buf, int size) {
    check_field(it);
    if (size <= 0) return;
    if (it->state & IS_EMPTY) {
        snprintf(buf, (size_t)size, "%s", f->empty_text ? f->empty_text : "");
    } else if (it->state & IS_NA) {
        snprintf(buf, (size_t)size, "%s", f->na_text ? f->na_text : "NA");
    } else if (it->edit.type == 'S') {
        snprintf(buf, (size_t)size, "%s", it->edit.text ? it->edit.text : "");
    } else if (it->edit.type == 'B') {
        snprintf(buf, (size_t)size, "%s", it->edit.value.b ? true_word(f) : false_word(f));
    } else {
        format_number(buf, (size_t)size, form_value_real(it), it->edit.format, 0,
                      it->edit.decimals);
    }
}

void form_active_template(const Form *f, const FormItem *it, char *out) {
    check_field(it);
    int size = FORM_TEMPLATE_MAX + 1;
    if (it->edit.tmpl) {
        snprintf(out, (size_t)size, "%s", it->edit.tmpl);
        return;
    }
    int w = it->edit.width, d = it->edit.decimals;
    switch (it->edit.type) {
    case 'S':
        out[0] = '\0';
        break;
    case 'B': {
        unsigned char t = (unsigned char)true_word(f)[0], n = (unsigned char)false_word(f)[0];
        snprintf(out, (size_t)size, "[%c%c%c%c]", tolower(t), toupper(t), tolower(n), toupper(n));
        break;
    }
    case 'D':
    case 'F':
    case 'I':
    case 'L':
        // A count below 1 would make an element without limit.
        if (d > 0)
            snprintf(out, (size_t)size, "[-+]*[0-9]%d*@.=[0-9]%d*", w - d - 2 > 0 ? w - d - 2 : 1,
                     d);
        else
            snprintf(out, (size_t)size, "[-+]*[0-9]%d*", w - 1 > 0 ? w - 1 : 1);
        break;
    default:
        fatal_internal("formedit", __LINE__);
    }
}

int form_template_match(const char *tmpl, const char *text) {
    if (!tmpl || !tmpl[0]) return -1;
    static Element el[MAX_ELEMENTS];
    int n = parse_template(tmpl, el);
    int e = 0, counter = 0;
    for (int i = 0; text[i];) {
        if (e >= n) return i;
        // Whole characters: one beyond ASCII is in a class only when the
        // class takes every character it does not exclude.
        int bytes;
        uint32_t c = utf8_decode(text, i, &bytes);
        if (c < 0x80 ? el[e].set[c] : el[e].wide) {
            if (++counter >= el[e].count) {
                e++;
                counter = 0;
            }
            i += bytes;
            continue;
        }
        switch (el[e].suffix) {
        case '*':
            e++;
            break;
        case '=':
            e += 2;
            break;
        default:
            return i;
        }
        counter = 0;
    }
    return -1;
}

void form_edit_load(Form *f, FormItem *it) {
    check_field(it);
    FormEditRecord *r = &f->edit;
    int max = it->edit.width > (int)FORM_EDIT_MAX ? (int)FORM_EDIT_MAX : (int)it->edit.width;
    le_init(&r->line, r->text, max, "");
    r->caret_x = it->r.left + form_edit_margin(f);
    r->caret_y = it->r.top + f->ascent;
    form_active_template(f, it, r->tmpl);
    r->untouched = 1;
    form_undo_clear(r);
}

int form_edit_margin(const Form *f) {
    if (!tk_desktop_selection()) return 1;
    return f->col_width / 4 > 3 ? f->col_width / 4 : 3;
}

void form_edit_draw(Form *f, FormItem *it, int highlighted, int typed) {
    check_field(it);
    TkCanvas *c = f->canvas;
    if (!c) return;
    bool live = (it->state & IS_ENABLED) && !(it->state & IS_READONLY);
    // A desktop highlights the selected value under its characters only.
    bool desktop = tk_desktop_selection() != 0, whole = highlighted && !desktop;
    tk_save_state(c);
    if (whole) {
        tk_set_text_colour(c, TK_WHITE);
        tk_set_back_colour(c, TK_BLACK);
    } else if (live) {
        tk_set_text_colour(c, TK_BLUE);
        tk_set_back_colour(c, TK_WINDOW_BACK);
    } else {
        tk_set_text_colour(c, TK_WINDOW_TEXT);
        tk_set_back_colour(c, TK_WINDOW_BACK);
    }
    // The whole field is erased first, so no character of an earlier, longer
    // text is left at its edges.
    tk_erase_rect(c, &it->r);
    if (typed) {
        const LineEdit *e = &f->edit.line;
        TkRect at = {it->r.left + form_edit_margin(f), it->r.top, it->r.right, it->r.bottom};
        form_draw_text(f, &at, f->edit.text, 'L');
        int from, to;
        le_selection(e, &from, &to);
        if (from < to) // the selection over the typed text
            form_draw_selected(f, at.left + tk_text_width(c, e->text, from), it->r.top + f->ascent,
                               e->text + from, to - from);
    } else {
        char buf[256];
        form_display_text(f, it, buf, sizeof buf);
        int margin = form_edit_margin(f);
        TkRect at = {it->r.left + margin, it->r.top, it->r.right - margin, it->r.bottom};
        if (highlighted && desktop) {
            tk_set_text_colour(c, TK_WHITE);
            tk_set_back_colour(c, TK_BLACK);
        }
        form_draw_text(f, &at, buf, it->justify);
        if (highlighted && desktop && !(f->flags & FORM_PRINTING) && f->window) {
            // The caret at the end of the selected value, as after a Tab;
            // in an empty field where typing starts.
            int w = tk_text_width(c, buf, -1), x = at.left;
            if (!buf[0])
                w = 0;
            else if (it->justify == 'R')
                x = at.right - w;
            else if (it->justify == 'C')
                x = at.left + (at.right - at.left - w) / 2;
            if (x < at.left) x = at.left;
            tk_caret_set(f->window, x + w, it->r.top + f->ascent);
            tk_caret_show(f->window, 1);
        }
    }
    // The frame goes on last: the text's background fills the field's whole
    // height and would cover the frame's top and bottom lines.
    if (live) {
        // A desktop also marks the focused field by a heavier frame, which
        // shows while the caret blinks off.
        int heavy = desktop && (highlighted || typed);
        TkPen pen = {heavy ? 2 : 1, TK_PATTERN_SOLID, TK_LINE_SOLID, TK_WINDOW_TEXT};
        tk_set_pen(c, &pen);
        tk_frame_rect(c, &it->r);
    }
    tk_restore_state(c);
    if (typed && !(f->flags & FORM_PRINTING) && f->window) {
        tk_caret_set(f->window, f->edit.caret_x, f->edit.caret_y);
        tk_caret_show(f->window, 1);
    }
}

namespace {

// The field's value as it can be typed: the text, the boolean's letter, the
// number without currency sign, separators or percent sign; "" when empty,
// not available, or when the number does not fit the template.
void editable_text(Form *f, FormItem *it, char *out, int size) {
    out[0] = '\0';
    if (it->state & (IS_EMPTY | IS_NA)) return;
    switch (it->edit.type) {
    case 'S':
        snprintf(out, (size_t)size, "%s", it->edit.text ? it->edit.text : "");
        break;
    case 'B':
        snprintf(out, (size_t)size, "%.1s", it->edit.value.b ? true_word(f) : false_word(f));
        break;
    default:
        format_number(out, (size_t)size, form_value_real(it), 0, 0, it->edit.decimals);
        break;
    }
    if (form_template_match(f->edit.tmpl, out) >= 0) out[0] = '\0';
}

void place_caret(Form *f, FormItem *it) {
    FormEditRecord *r = &f->edit;
    r->caret_x = it->r.left + form_edit_margin(f) +
                 (f->canvas ? tk_text_width(f->canvas, r->text, r->line.caret) : 0);
}

void redraw_typed(Form *f, FormItem *it) {
    place_caret(f, it);
    form_edit_draw(f, it, 0, 1);
}

// The field as a state of its edit history, its text copied to copy
// (FORM_EDIT_BYTES + 1 bytes).
FormEditState field_state(const FormEditRecord *r, char *copy) {
    memcpy(copy, r->text, (size_t)r->line.len + 1);
    return FormEditState{copy, r->line.len + 1, 0, r->line.caret, 0, r->line.anchor, r->untouched};
}

// Records the field as it is before a change of the kind given.
void remember(FormEditRecord *r, int kind) {
    char copy[FORM_EDIT_BYTES + 1];
    FormEditState s = field_state(r, copy);
    form_undo_record(r, &s, kind);
}

// Typing begins on an untouched field: with keep, its value becomes the typed
// text (a caret key or a click goes into it); otherwise it is erased.
void begin_typing(Form *f, FormItem *it, bool keep) {
    FormEditRecord *r = &f->edit;
    if (!r->untouched) return;
    char value[FORM_EDIT_MAX + 1] = "";
    if (keep) editable_text(f, it, value, sizeof value);
    le_set(&r->line, value);
    r->untouched = 0;
}

// Inserts text at the caret in place of the selection when it fits and the
// whole text still matches the template; otherwise nothing changes.
bool insert_text(Form *f, FormItem *it, const char *text, int n) {
    FormEditRecord *r = &f->edit;
    LineEdit saved = r->line;
    char before[FORM_EDIT_BYTES + 1];
    memcpy(before, r->text, (size_t)r->line.len + 1);
    if (le_insert(&r->line, text, n) && form_template_match(r->tmpl, r->text) < 0) return true;
    memcpy(r->text, before, (size_t)saved.len + 1);
    r->line = saved;
    return false;
}

} // namespace

int form_edit_type(Form *f, FormItem *it, int key, uint32_t ch) {
    FormEditRecord *r = &f->edit;
    if (!ch && key >= 32 && key <= 126) ch = (uint32_t)key;
    // A pasted line break: a blank where the field takes one, else left out.
    bool pasted_break = key == TK_KEY_CHAR && ch == '\n';
    if (pasted_break) ch = ' ';
    if (key != TK_KEY_BACKSPACE && !(ch >= 32 && ch != 127 && !(ch >= 0x80 && ch < 0xA0))) return 0;
    char copy[FORM_EDIT_BYTES + 1];
    FormEditState before = field_state(r, copy);
    if (r->untouched) {
        begin_typing(f, it, false);
        form_edit_draw(f, it, 0, 1);
    }
    int accepted = 0;
    if (key == TK_KEY_BACKSPACE) {
        le_backspace(&r->line);
        accepted = 1;
    } else {
        char bytes[4];
        int n = utf8_encode(ch, bytes);
        accepted = n > 0 && insert_text(f, it, bytes, n);
    }
    if (accepted)
        form_undo_record(r, &before,
                         key == TK_KEY_BACKSPACE ? FORM_CHANGE_DELETING : FORM_CHANGE_TYPING);
    redraw_typed(f, it);
    return accepted || pasted_break;
}

int form_edit_insert(Form *f, FormItem *it, const char *text) {
    FormEditRecord *r = &f->edit;
    remember(r, FORM_CHANGE_OTHER);
    begin_typing(f, it, false); // like typing, a paste replaces the value selected whole
    int all = 1;
    for (int i = 0; text[i];) {
        int n;
        uint32_t c = utf8_decode(text, i, &n);
        // A line break (CR, LF or the pair) is a blank where the field takes
        // one, else left out: "2500" copied with its line end goes in whole.
        bool brk = c == '\r' || c == '\n';
        if (c == '\r' && text[i + n] == '\n') n++;
        if (brk || c == '\t') c = ' ';
        char bytes[4];
        int m = c >= 32 && c != 127 ? utf8_encode(c, bytes) : 0;
        if ((!m || !insert_text(f, it, bytes, m)) && !brk) all = 0;
        i += n;
    }
    redraw_typed(f, it);
    return all;
}

int form_edit_selected(Form *f, FormItem *it, char *out, int size) {
    FormEditRecord *r = &f->edit;
    if (size <= 0) return 0;
    if (r->untouched) {
        form_display_text(f, it, out, size);
        return out[0] != '\0';
    }
    int from, to;
    le_selection(&r->line, &from, &to);
    snprintf(out, (size_t)size, "%.*s", to - from, r->text + from);
    return to > from;
}

int form_edit_cut(Form *f, FormItem *it) {
    FormEditRecord *r = &f->edit;
    if (!r->untouched && !le_has_selection(&r->line)) return 0;
    remember(r, FORM_CHANGE_OTHER);
    if (r->untouched)
        begin_typing(f, it, false); // the whole value goes
    else
        le_delete_selection(&r->line);
    redraw_typed(f, it);
    return 1;
}

void form_edit_select_all(Form *f, FormItem *it) {
    FormEditRecord *r = &f->edit;
    if (r->untouched) return; // its value is selected whole already
    le_select_all(&r->line);
    redraw_typed(f, it);
}

int form_edit_undo(Form *f, FormItem *it, int redo) {
    FormEditRecord *r = &f->edit;
    char copy[FORM_EDIT_BYTES + 1];
    FormEditState now = field_state(r, copy), back;
    if (!form_undo_step(r, &now, &back, redo)) return 0;
    int n = back.size > 0 && back.size <= (int)sizeof r->text ? back.size - 1 : 0;
    memcpy(r->text, back.bytes, (size_t)n);
    r->text[n] = '\0';
    r->line.len = n;
    r->line.caret = back.caret <= n ? back.caret : n;
    r->line.anchor = back.anchor <= n ? back.anchor : n;
    r->untouched = back.untouched;
    mem_free(back.bytes);
    if (r->untouched)
        form_edit_draw(f, it, 1, 0);
    else
        redraw_typed(f, it);
    return 1;
}

int form_edit_caret_key(Form *f, FormItem *it, int key, int shift, int control) {
    FormEditRecord *r = &f->edit;
    LineEdit *e = &r->line;
    switch (key) {
    case TK_KEY_LEFT:
    case TK_KEY_RIGHT:
        if (control) { // a word at a time, never on to the next field
            begin_typing(f, it, true);
            if (key == TK_KEY_LEFT)
                le_word_left(e, shift);
            else
                le_word_right(e, shift);
            break;
        }
        // An untouched field leaves the arrows to the focus moves; so does a
        // caret at the field's end with nothing selected.
        if (r->untouched && !shift) return 0;
        begin_typing(f, it, true);
        if (r->untouched) return 0;
        if (shift && !le_has_selection(e) && e->caret == e->len && key == TK_KEY_RIGHT)
            return 1; // nothing further to select
        if (!(key == TK_KEY_LEFT ? le_left(e, shift) : le_right(e, shift))) return shift;
        break;
    case TK_KEY_LINE_START:
    case TK_KEY_LINE_END:
        begin_typing(f, it, true);
        if (key == TK_KEY_LINE_START)
            le_home(e, shift);
        else
            le_end(e, shift);
        break;
    default:
        return 0;
    }
    form_undo_break(r); // typing after a caret move is a step of its own
    redraw_typed(f, it);
    return 1;
}

int form_edit_mouse(Form *f, FormItem *it, int x, int shift) {
    FormEditRecord *r = &f->edit;
    form_undo_break(r);
    begin_typing(f, it, true);
    // The character boundary nearest to the click.
    int at = 0, left = it->r.left + form_edit_margin(f);
    while (r->text[at]) {
        int next = utf8_next(r->text, at);
        int mid = left + (f->canvas ? (tk_text_width(f->canvas, r->text, at) +
                                       tk_text_width(f->canvas, r->text, next)) /
                                          2
                                    : 0);
        if (x < mid) break;
        at = next;
    }
    le_move(&r->line, at, shift);
    redraw_typed(f, it);
    return 1;
}

int form_take_text(Form *f, FormItem *it, const char *text, const char *tmpl, int *error) {
    check_field(it);
    (void)f;
    bool was_blank = (it->state & (IS_EMPTY | IS_NA)) != 0;
    bool changed;
    if (!text[0]) {
        changed = !(it->state & IS_EMPTY);
        it->state = (uint8_t)((it->state & ~(IS_NA | IS_CHANGED)) | IS_EMPTY);
        if (changed) it->state |= IS_CHANGED;
        return 1;
    }
    if (tmpl) {
        int at = form_template_match(tmpl, text);
        if (at >= 0) {
            if (error) *error = at;
            return 0;
        }
    }
    switch (it->edit.type) {
    case 'S': {
        char value[FORM_EDIT_MAX + 1];
        int n = (int)utf8_cut(text, it->edit.width < (int)FORM_EDIT_MAX ? it->edit.width
                                                                        : (int)FORM_EDIT_MAX);
        memcpy(value, text, (size_t)n); // never half a character
        value[n] = '\0';
        changed = was_blank || strcmp(it->edit.text, value) != 0;
        memcpy(it->edit.text, value, strlen(value) + 1);
        break;
    }
    case 'B': {
        int v = toupper((unsigned char)text[0]) == toupper((unsigned char)true_word(f)[0]);
        changed = was_blank || (it->edit.value.b != 0) != (v != 0);
        it->edit.value.b = (int16_t)v;
        break;
    }
    case 'D':
    case 'F':
    case 'I':
    case 'L': {
        double v = read_decimal(text);
        changed = was_blank || v != form_value_real(it);
        form_store_real(it, v);
        break;
    }
    default:
        fatal_internal("formload", __LINE__);
    }
    it->state &= (uint8_t) ~(IS_NA | IS_EMPTY | IS_CHANGED);
    if (changed) it->state |= IS_CHANGED;
    return 1;
}

int form_edit_key(Form *f, FormItem *it, int key, uint32_t ch, int control) {
    FormEditRecord *r = &f->edit;
    switch (key) {
    case TK_KEY_ENTER: {
        bool advance = (f->flags & FORM_ENTER_ADVANCES) != 0;
        int g = f->current_group, i = g >= 0 ? f->groups[g].current : -1;
        if (!form_leave(f, advance)) {
            form_enter(f, g, i, 1);
            return 1;
        }
        if (advance)
            form_advance(f);
        else
            form_enter(f, g, i, 1);
        return 1;
    }
    case TK_KEY_ESCAPE:
        if (r->untouched) return 0;
        form_enter(f, f->current_group, f->groups[f->current_group].current, 1);
        return 1;
    case TK_KEY_SPACE:
    case TK_KEY_DELETE:
    case TK_KEY_CLEAR:
        if (r->untouched) {
            int g = f->current_group, i = f->groups[g].current;
            r->untouched = 0;
            le_set(&r->line, "");
            form_leave(f, 0);
            form_enter(f, g, i, 1);
            return 1;
        }
        if (key == TK_KEY_DELETE || (key == TK_KEY_CLEAR && control)) {
            remember(r, key == TK_KEY_DELETE ? FORM_CHANGE_DELETING : FORM_CHANGE_OTHER);
            int done = key == TK_KEY_DELETE ? le_delete(&r->line) : le_delete_word(&r->line);
            redraw_typed(f, it);
            return done;
        }
        if (key != TK_KEY_SPACE) return 0;
        return form_edit_type(f, it, key, ch);
    case TK_KEY_BACKSPACE:
        if (control && !r->untouched) { // Ctrl+Backspace: back to the word's start
            remember(r, FORM_CHANGE_OTHER);
            int done = le_backspace_word(&r->line);
            redraw_typed(f, it);
            return done;
        }
        return form_edit_type(f, it, key, ch);
    default:
        return form_edit_type(f, it, key, ch);
    }
}
