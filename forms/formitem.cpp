// formitem: the item operations the application calls on the current form.
//
// Every operation finds the first item with the id in definition order and
// returns 0, changing nothing, when no item has it. A successful change
// redraws the item.
#include "forms/formint.h"

#include <cstdio>
#include <cstring>

#include "support/memory.h"
#include "support/messages.h"
#include "support/numfmt.h"
#include "support/utf8.h"

namespace {

// Asserts that a form is current, so callers only have to test for a null item. gi and ii receive
// the item's group and its index in that group; they are needed where neighbouring items matter,
// as for radio runs.
FormItem *find(int id, int *gi = nullptr, int *ii = nullptr) {
    Form *f = form_current();
    PVN_ASSERT("formrun", f != nullptr);
    return form_find(f, id, gi, ii);
}

// The copy is made before the old text is freed, so a failed copy leaves *dest as it was, and text
// may even point into the old string. A null text clears *dest and counts as success.
int replace_text(char **dest, const char *text) {
    char *copy = nullptr;
    if (text && !(copy = mem_strdup(text))) return 0;
    mem_free(*dest);
    *dest = copy;
    return 1;
}

// After a field's value was set directly: reload its edit record when focused.
void field_set(Form *f, FormItem *it) {
    // A stored value cancels both the empty and the NA mark; with either left set, field_real
    // would go on reporting that there is no value.
    it->state = (uint8_t)((it->state & ~(IS_EMPTY | IS_NA)) | IS_CHANGED);
    if (form_focused(f) == it) {
        form_edit_load(f, it);
    }
    form_redraw_item(f, it);
}

// Does not return, so a switch may leave its result unset in the default branch: l in
// form_get_text is assigned only in the valid cases.
[[noreturn]] void wrong_kind(void) {
    fatal_internal("formrun", __LINE__);
}

// A copy of all entries of a list with their selected flags.
StrList *copy_entries(const FormItem *it) {
    StrList *out = sl_create();
    if (!out) return nullptr;
    int i = 0;
    // i runs beside the entry pointer because the flags are found by index, not in the entries.
    // The flag becomes the data value of the copied entry.
    for (StrEntry *e = sl_first(it->list.entries); e; e = sl_next(it->list.entries, e), i++)
        if (!sl_append(out, sl_text(e), form_list_selected(it, i))) {
            // A partial copy is released, so the caller gets the whole list or null.
            sl_free(out);
            return nullptr;
        }
    return out;
}

} // namespace

int form_has_item(int id) {
    return form_find(form_current(), id, nullptr, nullptr) != nullptr;
}

// What the text does depends on the kind: it replaces a label or static text, becomes the content
// of a field, or is appended to a list as one more entry. Other kinds, notes included, end in a
// fatal error.
int form_set_text(int id, const char *text) {
    Form *f = form_current();
    FormItem *it = find(id);
    if (!it) return 0;
    switch (it->kind) {
    case 'B':
    case 'C':
    case 'R':
        if (!replace_text(&it->btn.label, text)) return 0;
        if (it->kind == 'B' && it->btn.control)
            tk_control_set_caption(it->btn.control, text ? text : "");
        break;
    case 'E': {
        char buf[FORM_EDIT_MAX + 1];
        if (!text) text = "";
        // utf8_cut returns a byte count within the limit that does not split a character, so n
        // bytes and the terminator fit buf.
        size_t n = utf8_cut(text, FORM_EDIT_MAX);
        memcpy(buf, text, n);
        buf[n] = '\0';
        trim_right(buf);
        form_take_text(f, it, buf, nullptr, nullptr);
        if (form_focused(f) == it) {
            form_edit_load(f, it);
        }
        break;
    }
    case 'L':
        // Both list calls draw the list themselves when it is visible, so they return without the
        // redraw at the end.
        if (!text) {
            form_list_clear_entries(f, it);
            return 1;
        }
        return form_list_add(f, it, text);
    case 'T':
        if (!replace_text(&it->text, text)) return 0;
        break;
    default:
        wrong_kind();
    }
    form_redraw_item(f, it);
    return 1;
}

// Takes over lines whatever the result: they are freed here for a wrong id or kind, and
// form_list_take either keeps or frees them. The caller must not touch the list afterwards.
int form_set_lines(int id, StrList *lines) {
    Form *f = form_current();
    FormItem *it = find(id);
    if (!it || it->kind != 'L') {
        sl_free(lines);
        return 0;
    }
    return form_list_take(f, it, lines);
}

int form_get_text(int id, char *buf, int size) {
    Form *f = form_current();
    FormItem *it = find(id);
    if (!it) return 0;
    // Refused before the switch because the cast to size_t would turn a negative size into a huge
    // one.
    if (size <= 0) return 0;
    switch (it->kind) {
    case 'B':
    case 'C':
    case 'R':
        snprintf(buf, (size_t)size, "%s", it->btn.label ? it->btn.label : "");
        break;
    case 'E':
        form_display_text(f, it, buf, size);
        break;
    case 'T':
        snprintf(buf, (size_t)size, "%s", it->text ? it->text : "");
        break;
    default:
        wrong_kind();
    }
    return 1;
}

// Unlike form_get_value, this returns every entry of a list, selected or not, with the selected
// flag as data. *out is written only on success, and the list then belongs to the caller.
int form_get_text(int id, StrList **out) {
    Form *f = form_current();
    FormItem *it = find(id);
    if (!it) return 0;
    StrList *l;
    switch (it->kind) {
    case 'L':
        l = copy_entries(it);
        break;
    case 'N':
        l = form_note_get_lines(f, it);
        break;
    default:
        wrong_kind();
    }
    if (!l) return 0;
    *out = l;
    return 1;
}

int form_set_value(int id) {
    int gi, ii;
    Form *f = form_current();
    FormItem *it = find(id, &gi, &ii);
    if (!it || it->kind != 'R') return 0;
    // ii serves both as the member that identifies the run and as the button to choose, so the
    // choice is inside the run by construction.
    form_radio_choose(f, &f->groups[gi], ii, ii);
    int first, last;
    form_radio_run(f, &f->groups[gi], ii, &first, &last);
    // The whole run is redrawn because the button that was on before has changed too.
    for (int k = first; k <= last; k++)
        form_redraw_item(f, &f->groups[gi].items[k]);
    return 1;
}

int form_set_value(int id, int32_t value) {
    Form *f = form_current();
    FormItem *it = find(id);
    if (!it) return 0;
    // btn.on is the value form_get_value reads; the control only mirrors it, so the item works
    // without a control.
    if (it->kind == 'C') {
        it->btn.on = value != 0;
        if (it->btn.control) tk_control_set_check(it->btn.control, it->btn.on);
        form_redraw_item(f, it);
        return 1;
    }
    if (it->kind != 'E' || it->edit.type == 'S') return 0;
    if (it->edit.type == 'D' || it->edit.type == 'F')
        form_store_real(it, round_decimals(value, it->edit.decimals));
    else if (!form_store_real(it, value))
        fatal_internal("formedit", __LINE__);
    field_set(f, it);
    return 1;
}

int form_set_value(int id, double value) {
    Form *f = form_current();
    FormItem *it = find(id);
    if (!it) return 0;
    // The test for nonzero comes before the conversion: 0.5 turns the box on, while a plain cast
    // to an integer would give 0.
    if (it->kind == 'C') return form_set_value(id, (int32_t)(value != 0));
    if (it->kind != 'E' || it->edit.type == 'S') return 0;
    if (it->edit.type == 'D' || it->edit.type == 'F')
        value = round_decimals(value, it->edit.decimals);
    // The loader accepts any type letter, so a field whose type cannot store the number may first
    // show up here and ends the program.
    if (!form_store_real(it, value)) fatal_internal("formedit", __LINE__);
    field_set(f, it);
    return 1;
}

int form_set_value(int id, const char *text) {
    Form *f = form_current();
    FormItem *it = find(id);
    if (!it || it->kind != 'E' || it->edit.type != 'S') return 0;
    if (!text) text = "";
    // The width counts bytes, and the loader allocates width + 1 of them. With width 4, "café"
    // takes 5 bytes, so n is 3 and "caf" is stored.
    size_t n = utf8_cut(text, it->edit.width); // never half a character
    memcpy(it->edit.text, text, n);
    it->edit.text[n] = '\0';
    field_set(f, it);
    return 1;
}

int form_set_value(int id, int index, int state) {
    Form *f = form_current();
    FormItem *it = find(id);
    if (!it || it->kind != 'L') return 0;
    // An index from 0 up goes through form_list_select, which moves the cursor and applies the
    // selection limit. A negative index writes state into the flags of all entries and leaves the
    // cursor alone.
    if (index >= 0) {
        if (index >= it->list.count) return 0;
        form_list_select(f, it, index, state);
        return 1;
    }
    // The second bound matters for a list without a flag array, where sel_size is 0 and selected
    // is null.
    for (int i = 0; i < it->list.count && i < it->list.sel_size; i++)
        it->list.selected[i] = (uint8_t)(state != 0);
    form_redraw_item(f, it);
    return 1;
}

int form_set_value(int id, StrList *lines) {
    Form *f = form_current();
    FormItem *it = find(id);
    if (!it || it->kind != 'N') {
        sl_free(lines); // the list is consumed in every case
        return 0;
    }
    return form_note_set_lines(f, it, lines);
}

// Numeric outputs of an edit field; 0 when it holds no value.
static int field_real(FormItem *it, double *v) {
    if (it->kind != 'E' || it->edit.type == 'S') return 0;
    // An empty or NA field still holds its former number in edit.value; failing here keeps the
    // numeric getters from handing it out.
    if (it->state & (IS_EMPTY | IS_NA)) return 0;
    *v = form_value_real(it);
    return 1;
}

int form_get_value(int id, int16_t *out) {
    int gi, ii;
    Form *f = form_current();
    FormItem *it = find(id, &gi, &ii);
    if (!it) return 0;
    switch (it->kind) {
    case 'C':
        *out = it->btn.on;
        return 1;
    case 'R': {
        // Any button of a run may be asked: the answer is the id of the chosen one, or failure
        // when none is on.
        int k = form_radio_chosen(f, &f->groups[gi], ii);
        if (k < 0) return 0;
        *out = f->groups[gi].items[k].id;
        return 1;
    }
    case 'E': {
        double v;
        if (!field_real(it, &v)) return 0;
        // 'B' and 'I' are read from their own members. Other types keep only the low 16 bits: a
        // value of 70000 comes back as 4464.
        if (it->edit.type == 'B' || it->edit.type == 'I')
            *out = it->edit.type == 'B' ? it->edit.value.b : it->edit.value.i;
        else
            *out = (int16_t)(uint16_t)(form_real_to_int32(v) & 0xFFFF);
        return 1;
    }
    default:
        return 0;
    }
}

int form_get_value(int id, int32_t *out) {
    FormItem *it = find(id);
    double v;
    // Check boxes and radio buttons fail here because field_real accepts only edit fields; the 16
    // bit overload is the one that reads them.
    if (!it || !field_real(it, &v)) return 0;
    *out = it->edit.type == 'L' ? it->edit.value.l : form_real_to_int32(v);
    return 1;
}

int form_get_value(int id, double *out) {
    FormItem *it = find(id);
    double v;
    if (!it || !field_real(it, &v)) return 0;
    *out = v;
    return 1;
}

int form_get_value(int id, float *out) {
    FormItem *it = find(id);
    double v;
    if (!it || !field_real(it, &v)) return 0;
    *out = it->edit.type == 'F' ? it->edit.value.f : (float)v;
    return 1;
}

int form_get_value(int id, char *buf, int size) {
    FormItem *it = find(id);
    if (!it || it->kind != 'E' || it->edit.type != 'S' || size <= 0) return 0;
    if (it->state & (IS_EMPTY | IS_NA)) return 0;
    snprintf(buf, (size_t)size, "%s", it->edit.text);
    return 1;
}

// A note gives all its lines, a list only its selected entries, each with its index as data. If
// the first and third of three entries are selected, the result has two entries with data 0 and 2.
// No selection is a failure, not an empty list.
int form_get_value(int id, StrList **out) {
    Form *f = form_current();
    FormItem *it = find(id);
    if (!it) return 0;
    if (it->kind == 'N') {
        StrList *l = form_note_get_lines(f, it);
        if (!l) return 0;
        *out = l;
        return 1;
    }
    if (it->kind != 'L') return 0;
    int any = 0;
    for (int i = 0; i < it->list.count; i++)
        any += form_list_selected(it, i);
    if (!any) return 0;
    StrList *l = sl_create();
    if (!l) return 0;
    int i = 0;
    for (StrEntry *e = sl_first(it->list.entries); e; e = sl_next(it->list.entries, e), i++)
        if (form_list_selected(it, i) && !sl_append(l, sl_text(e), i)) {
            sl_free(l);
            return 0;
        }
    *out = l;
    return 1;
}

int form_set_na(int id) {
    Form *f = form_current();
    FormItem *it = find(id);
    if (!it) return 0;
    if (it->kind == 'E') {
        // NA and empty exclude each other, so setting one clears the other; form_clear does the
        // reverse.
        it->state = (uint8_t)((it->state & ~IS_EMPTY) | IS_NA | IS_CHANGED);
        if (form_focused(f) == it) {
            form_edit_load(f, it);
        }
    } else if (it->kind == 'T') {
        if (!replace_text(&it->text, f->na_text ? f->na_text : "NA")) return 0;
    } else {
        return 0;
    }
    form_redraw_item(f, it);
    return 1;
}

int form_set_byte_limit(int id, int bytes) {
    FormItem *it = find(id);
    if (!it || it->kind != 'N') return 0;
    // A limit outside 1 to FORM_EDIT_BYTES - 1 is not refused but stored as 0.
    it->note.bytes = (int16_t)(bytes > 0 && bytes < FORM_EDIT_BYTES ? bytes : 0);
    return 1;
}

int form_clear(int id) {
    Form *f = form_current();
    FormItem *it = find(id);
    if (!it) return 0;
    switch (it->kind) {
    case 'E':
        it->state = (uint8_t)((it->state & ~IS_NA) | IS_EMPTY | IS_CHANGED);
        if (form_focused(f) == it) {
            form_edit_load(f, it);
        }
        break;
    case 'L':
        // Only the flags are cleared and the entries stay; form_set_text with a null text is what
        // removes them.
        if (it->list.selected) memset(it->list.selected, 0, (size_t)it->list.sel_size);
        break;
    case 'N':
        form_note_clear(f, it);
        return 1;
    default:
        return 0;
    }
    form_redraw_item(f, it);
    return 1;
}

int form_show(int id, int flag) {
    Form *f = form_current();
    FormItem *it = find(id);
    if (!it) return 0;
    bool shown = (it->state & IS_VISIBLE) != 0;
    if (shown == (flag != 0)) return 1;
    if (flag)
        it->state |= IS_VISIBLE;
    else
        it->state &= (uint8_t)~IS_VISIBLE;
    // The parts of an item are separate members and start out zeroed, so both pointers can be
    // tested without looking at the kind.
    if (it->btn.control) tk_control_show(it->btn.control, flag != 0);
    if (it->list.scroll) tk_control_show(it->list.scroll, flag != 0);
    form_redraw_item(f, it);
    return 1;
}

int form_enable(int id, int flag) {
    Form *f = form_current();
    FormItem *it = find(id);
    if (!it) return 0;
    bool enabled = (it->state & IS_ENABLED) != 0;
    if (enabled == (flag != 0)) return 1;
    // Taken before the state changes, so that the answer describes the focus as it was while the
    // item was still enabled.
    bool was_focused = form_focused(f) == it;
    if (flag)
        it->state |= IS_ENABLED;
    else
        it->state &= (uint8_t)~IS_ENABLED;
    if (it->btn.control) tk_control_enable(it->btn.control, flag != 0);
    if (it->list.scroll) tk_control_enable(it->list.scroll, flag != 0);
    form_redraw_item(f, it);
    // The focus moves on last, when the item is already drawn as disabled, and only if the item
    // can no longer hold it.
    if (!flag && was_focused && !form_is_focusable(it)) form_advance(f);
    return 1;
}
