// formedit: edit fields — display, typing, edit templates and taking a text as the value.
#include "forms/formint.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/messages.h"
#include "support/numfmt.h"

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
    bool set[256];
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
        } else if (*p == '.') {
            p++;
            for (int c = 1; c < 256; c++)
                e->set[c] = true;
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
        unsigned char c = (unsigned char)text[i];
        if (el[e].set[c]) {
            if (++counter >= el[e].count) {
                e++;
                counter = 0;
            }
            i++;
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

void form_edit_load(Form *f, FormItem *it, int keep) {
    check_field(it);
    FormEditRecord *r = &f->edit;
    if (keep < 0) keep = 0;
    if (keep > r->length) keep = r->length;
    r->text[keep] = '\0';
    r->length = keep;
    r->max = it->edit.width > (int)FORM_EDIT_MAX ? (int)FORM_EDIT_MAX : (int)it->edit.width;
    r->caret_x = it->r.left + 1 + (f->canvas ? tk_text_width(f->canvas, r->text, r->length) : 0);
    r->caret_y = it->r.top + f->ascent;
    form_active_template(f, it, r->tmpl);
    r->untouched = keep == 0;
}

void form_edit_draw(Form *f, FormItem *it, int highlighted, int typed) {
    check_field(it);
    TkCanvas *c = f->canvas;
    if (!c) return;
    bool live = (it->state & IS_ENABLED) && !(it->state & IS_READONLY);
    tk_save_state(c);
    if (highlighted) {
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
        TkRect at = {it->r.left + 1, it->r.top, it->r.right, it->r.bottom};
        form_draw_text(f, &at, f->edit.text, 'L');
    } else {
        char buf[256];
        form_display_text(f, it, buf, sizeof buf);
        TkRect at = {it->r.left + 1, it->r.top, it->r.right - 1, it->r.bottom};
        form_draw_text(f, &at, buf, it->justify);
    }
    // The frame goes on last: the text's background fills the field's whole
    // height and would cover the frame's top and bottom lines.
    if (live) {
        TkPen pen = {1, TK_PATTERN_SOLID, TK_LINE_SOLID, TK_WINDOW_TEXT};
        tk_set_pen(c, &pen);
        tk_frame_rect(c, &it->r);
    }
    tk_restore_state(c);
    if (typed && !(f->flags & FORM_PRINTING) && f->window) {
        tk_caret_set(f->window, f->edit.caret_x, f->edit.caret_y);
        tk_caret_show(f->window, 1);
    }
}

int form_edit_type(Form *f, FormItem *it, int key) {
    FormEditRecord *r = &f->edit;
    if (key > 127 || key < 0) return 0;
    if (r->untouched) {
        r->untouched = 0;
        form_edit_draw(f, it, 0, 1);
    }
    int accepted = 0;
    if (key == TK_KEY_BACKSPACE) {
        if (r->length > 0) r->text[--r->length] = '\0';
        accepted = 1;
    } else if (key >= 32 && key <= 126 && r->length < r->max) {
        r->text[r->length++] = (char)key;
        r->text[r->length] = '\0';
        if (form_template_match(r->tmpl, r->text) < 0) {
            accepted = 1;
        } else {
            r->text[--r->length] = '\0';
        }
    }
    r->caret_x = it->r.left + 1 + (f->canvas ? tk_text_width(f->canvas, r->text, r->length) : 0);
    form_edit_draw(f, it, 0, 1);
    return accepted;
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
        snprintf(value, (size_t)it->edit.width + 1, "%s", text);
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

int form_edit_key(Form *f, FormItem *it, int key) {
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
            r->length = 0;
            r->text[0] = '\0';
            form_leave(f, 0);
            form_enter(f, g, i, 1);
            return 1;
        }
        if (key != TK_KEY_SPACE) return 0;
        return form_edit_type(f, it, key);
    default:
        return form_edit_type(f, it, key);
    }
}
