// formload: builds a Form from its definition lines.
//
// Header line, then per group a group line and its item lines. Every failure
// sets form_status (1 memory, 2 invalid) and releases what was built. When the
// lines end early the form is kept: unread groups stay empty and unread items
// keep kind 0, which the runtime refuses when it creates the window.
#include "forms/form.h"

#include <cctype>
#include <cstring>

#include "forms/formint.h"
#include "support/memory.h"

namespace {

// Keywords count by their first letter in either case, so "readonly" and "R" are the same option.
// The cast is needed because toupper is undefined for negative char values.
char first_upper(const char *word) {
    return (char)toupper((unsigned char)word[0]);
}

// A copy of word into *dest; 0 (status 1) when memory is short.
int set_text(char **dest, const char *word) {
    // The old text is freed only after the copy succeeded, so an option given twice replaces the
    // earlier text without a leak.
    char *copy = mem_strdup(word);
    if (!copy) {
        form_status = FORM_STATUS_MEMORY;
        return 0;
    }
    mem_free(*dest);
    *dest = copy;
    return 1;
}

// Returns 0 so that a reader can set the status and fail in one statement.
int invalid(void) {
    form_status = FORM_STATUS_INVALID;
    return 0;
}

// Frees the parts of every kind without looking at it, which relies on unused pointers being null.
// Zeroing the item afterwards makes a second call harmless.
void free_item(FormItem *it) {
    mem_free(it->help);
    mem_free(it->btn.label);
    mem_free(it->edit.text);
    mem_free(it->edit.tmpl);
    sl_free(it->list.entries);
    mem_free(it->list.selected);
    if (it->note.text) {
        for (int i = 0; i < it->note.lines; i++)
            mem_free(it->note.text[i]);
        mem_free(it->note.text);
    }
    mem_free(it->text);
    memset(it, 0, sizeof *it);
}

// Copies src into dst with texts, lists and buffers of its own. On failure
// dst holds what was copied so far (released by free_item) and status is 1.
int copy_item(FormItem *dst, const FormItem *src) {
    *dst = *src;
    // The assignment above made dst share all pointers of src. They are cleared before anything
    // can fail; otherwise free_item on a partial copy would free memory that src still owns.
    dst->help = nullptr;
    dst->btn.label = nullptr;
    dst->btn.control = nullptr;
    dst->edit.text = nullptr;
    dst->edit.tmpl = nullptr;
    dst->list.entries = nullptr;
    dst->list.selected = nullptr;
    dst->list.sel_size = 0;
    dst->list.scroll = nullptr;
    dst->note.text = nullptr;
    dst->text = nullptr;
    if (src->help && !set_text(&dst->help, src->help)) return 0;
    if (src->btn.label && !set_text(&dst->btn.label, src->btn.label)) return 0;
    if (src->edit.tmpl && !set_text(&dst->edit.tmpl, src->edit.tmpl)) return 0;
    if (src->text && !set_text(&dst->text, src->text)) return 0;
    if (src->edit.text) {
        dst->edit.text = (char *)mem_alloc((size_t)src->edit.width + 1);
        if (!dst->edit.text) {
            form_status = FORM_STATUS_MEMORY;
            return 0;
        }
        // The full width + 1 bytes are copied, not just the string, because the buffer has that
        // size in every item that has one.
        memcpy(dst->edit.text, src->edit.text, (size_t)src->edit.width + 1);
    }
    if (src->list.entries) {
        dst->list.entries = sl_create();
        if (!dst->list.entries) {
            form_status = FORM_STATUS_MEMORY;
            return 0;
        }
        for (StrEntry *e = sl_first(src->list.entries); e; e = sl_next(src->list.entries, e))
            if (!sl_append(dst->list.entries, sl_text(e), sl_data(e))) {
                form_status = FORM_STATUS_MEMORY;
                return 0;
            }
    }
    if (src->list.selected && src->list.sel_size > 0) {
        dst->list.selected = (uint8_t *)mem_alloc((size_t)src->list.sel_size);
        if (!dst->list.selected) {
            form_status = FORM_STATUS_MEMORY;
            return 0;
        }
        memcpy(dst->list.selected, src->list.selected, (size_t)src->list.sel_size);
        dst->list.sel_size = src->list.sel_size;
    }
    if (src->note.text) {
        // The pointers start as null, so a copy that fails halfway can be released, and unset
        // lines stay null.
        dst->note.text = (char **)mem_calloc((size_t)src->note.lines, sizeof(char *));
        if (!dst->note.text) {
            form_status = FORM_STATUS_MEMORY;
            return 0;
        }
        for (int i = 0; i < src->note.lines; i++)
            if (src->note.text[i] && !set_text(&dst->note.text[i], src->note.text[i])) return 0;
    }
    return 1;
}

// Header options: keyword and value word pairs.
int read_header_options(Form *f) {
    char key[DEF_WORD_MAX + 1], value[DEF_WORD_MAX + 1];
    while (def_read_word(key)) {
        // A keyword without a value makes the whole definition invalid. A repeated keyword is
        // allowed, and the last value stays.
        if (!def_read_word(value)) return invalid();
        char **dest;
        switch (first_upper(key)) {
        case '?':
            dest = &f->help;
            break;
        case 'E':
            dest = &f->empty_text;
            break;
        case 'F':
            dest = &f->false_word;
            break;
        case 'N':
            dest = &f->na_text;
            break;
        case 'T':
            dest = &f->true_word;
            break;
        default:
            return invalid();
        }
        if (!set_text(dest, value)) return 0;
    }
    return 1;
}

int read_header(Form *f) {
    char word[DEF_WORD_MAX + 1];
    if (!def_next_line()) return 0; // status 0 at the end, else the tokenizer's
    if (!def_read_word(word)) return invalid();
    char kind = first_upper(word);
    // 'F' and 'I' mean the same here, and only 'I' is stored; later code has to test for 'I' and
    // 'R' alone.
    if (kind == 'F') kind = 'I';
    if (kind != 'I' && kind != 'R') return invalid();
    f->kind = kind;
    if (!def_read_int(&f->left) || !def_read_int(&f->top) || !def_read_int(&f->columns) ||
        !def_read_int(&f->rows))
        return invalid();
    if (!def_read_word(word)) return invalid();
    if (!set_text(&f->title, word)) return 0;
    int16_t groups;
    if (!def_read_int(&groups) || groups < 0) return invalid();
    if (groups > 0) {
        f->groups = (FormGroup *)mem_calloc((size_t)groups, sizeof(FormGroup));
        if (!f->groups) {
            form_status = FORM_STATUS_MEMORY;
            return 0;
        }
    }
    // Set only once the array exists, since form_free walks group_count groups and must not meet a
    // count without an array.
    f->group_count = groups;
    f->current_group = -1;
    return read_header_options(f);
}

// The group line; allocates the items. Returns 1, or 0 with form_status set
// (0 when the lines ended).
int read_group_line(FormGroup *g) {
    char word[DEF_WORD_MAX + 1];
    if (!def_read_word(word)) return invalid();
    g->kind = first_upper(word);
    if (!def_read_int(&g->cx) || !def_read_int(&g->cy) || !def_read_int(&g->cw) ||
        !def_read_int(&g->ch))
        return invalid();
    // Defaults for options that may be absent. A repeat of 1 means no further copies, and current
    // is -1 because index 0 would name the first item.
    g->border = 0;
    g->repeat = 1;
    g->increment = 0;
    g->current = -1;
    int16_t count = 0;
    for (;;) {
        // Options and the item count may come in any order: a word is tried first, then a number,
        // and the line ends when neither can be read.
        if (def_read_word(word)) {
            char c = first_upper(word);
            switch (c) {
            case 'B':
            case 'Y':
                g->border = 1;
                break;
            case 'N':
                g->border = 0;
                break;
            case 'C':
            case 'R':
                // The option overrides the kind from the start of the line, and this kind decides
                // in replicate whether copies go across or down.
                g->kind = c;
                if (!def_read_int(&g->repeat)) return invalid();
                break;
            case 'I':
                if (!def_read_int(&g->increment)) return invalid();
                break;
            case '?':
                if (!def_read_word(word)) return invalid();
                if (!set_text(&g->help, word)) return 0;
                break;
            default:
                return invalid();
            }
        } else if (def_read_int(&count)) {
            // the item count; a later one wins
        } else {
            break;
        }
    }
    if (count < 1) return invalid();
    // A repeat below 1 would leave no room for the items that are read, and a
    // total beyond 16 bits cannot be counted.
    if (g->repeat < 1 || (int)count * g->repeat > 32766) return invalid();
    g->items = (FormItem *)mem_calloc((size_t)count * (size_t)g->repeat, sizeof(FormItem));
    if (!g->items) {
        form_status = FORM_STATUS_MEMORY;
        return 0;
    }
    // allocated covers all copies, count only the items that have a line of their own. With 3
    // items and repeat 4, 12 are allocated and 3 are read; replicate raises count to 12.
    g->allocated = (int16_t)(count * g->repeat);
    g->count = count;
    return 1;
}

int read_item_options(FormItem *it) {
    char word[DEF_WORD_MAX + 1];
    while (def_read_word(word)) {
        char c = first_upper(word);
        char k = it->kind;
        switch (c) {
        case '?':
            if (!def_read_word(word)) return invalid();
            if (!set_text(&it->help, word)) return 0;
            break;
        case 'C':
            // Options are checked against the kind, so read_item must have set kind, type and
            // width before this runs.
            if (k != 'C' && k != 'R') return invalid();
            it->btn.on = 1;
            break;
        case 'D':
            it->state &= (uint8_t)~IS_ENABLED;
            break;
        case 'E':
            it->state |= IS_ENABLED;
            break;
        case 'F':
            if (k != 'E') return invalid();
            // The word is optional. Its characters add up: "$," sets both the currency and the
            // thousands flag.
            if (def_read_word(word)) {
                for (const char *p = word; *p; p++) {
                    if (*p == '$')
                        it->edit.format |= FF_CURRENCY;
                    else if (*p == ',')
                        it->edit.format |= FF_THOUSANDS;
                    else if (*p == '%')
                        it->edit.format |= FF_PERCENT;
                    else
                        return invalid();
                }
            }
            break;
        case 'H':
            it->state &= (uint8_t)~IS_VISIBLE;
            break;
        case 'J':
            if (!def_read_word(word)) return invalid();
            it->justify = first_upper(word);
            break;
        case 'M':
            if (k != 'L' || !def_read_int(&it->list.max_select)) return invalid();
            break;
        case 'P': {
            int16_t p;
            if (k != 'E' || !def_read_int(&p)) return invalid();
            it->edit.decimals = (uint8_t)(p & 0xFF);
            break;
        }
        case 'R':
            it->state |= IS_READONLY;
            break;
        case 'T':
            if (k != 'E' || !def_read_word(word)) return invalid();
            // Cuts a longer template; in a shorter one this writes behind its end and changes
            // nothing. The index is inside word only while FORM_TEMPLATE_MAX does not exceed
            // DEF_WORD_MAX.
            word[FORM_TEMPLATE_MAX] = '\0';
            if (!set_text(&it->edit.tmpl, word)) return 0;
            break;
        case 'V':
            // A field value that cannot be read is not an error: stored stays 0 and the field
            // remains empty.
            if (k == 'E') {
                int stored = 0;
                if (it->edit.type == 'B') {
                    int b;
                    if (def_read_bool(&b)) {
                        it->edit.value.b = (int16_t)b;
                        stored = 1;
                    }
                } else if (it->edit.type == 'S') {
                    if (def_read_word(word)) {
                        // Cut to the width before copying, so the text and its terminator fit the
                        // width + 1 bytes allocated by read_item.
                        word[it->edit.width] = '\0';
                        memcpy(it->edit.text, word, strlen(word) + 1);
                        stored = 1;
                    }
                } else {
                    double v;
                    if (def_read_number(&v)) {
                        // Unknown types are refused when the field is used.
                        stored = form_store_real(it, v);
                    }
                }
                if (stored) it->state &= (uint8_t)~IS_EMPTY;
            } else if (k == 'L') {
                const XList *values;
                if (!def_read_list(&values)) return invalid();
                for (XItem *x = xl_first(values); x; x = xl_next(values, x)) {
                    // A list takes text values only; a number among them makes the definition
                    // invalid. Entries are appended, so several 'V' options add up.
                    if (xl_type(values, x) != XL_TEXT) return invalid();
                    if (!sl_append(it->list.entries, xl_text(values, x), 0)) {
                        form_status = FORM_STATUS_MEMORY;
                        return 0;
                    }
                }
            } else {
                return invalid();
            }
            break;
        default:
            return invalid();
        }
    }
    return 1;
}

// form_notify takes item ids and event codes such as FE_LIST_MOVE in the same argument, so the ids
// must stay in their own range.
bool item_id_ok(int id) {
    return id >= 1 && id <= FORM_ITEM_ID_MAX;
}

int read_item(FormItem *it) {
    char word[DEF_WORD_MAX + 1];
    if (!def_read_word(word)) return invalid();
    char kind = first_upper(word);
    if (!def_read_int(&it->id) || !def_read_int(&it->cx) || !def_read_int(&it->cy) ||
        !def_read_int(&it->cw) || !def_read_int(&it->ch))
        return invalid();
    if (!item_id_ok(it->id)) return invalid(); // it would read as an event code
    it->justify = 'L';
    // The starting state must be set before the options are read, because they switch single flags
    // on or off.
    it->state = IS_ENABLED | IS_EMPTY | IS_VISIBLE;
    switch (kind) {
    case 'B':
    case 'C':
    case 'R':
    case 'T': {
        it->kind = kind;
        if (def_peek() == XL_TEXT) {
            def_read_word(word);
            // An empty text is consumed but leaves the label null, so it can hold the place in
            // front of the options.
            if (word[0] && !set_text(kind == 'T' ? &it->text : &it->btn.label, word)) return 0;
        }
        break;
    }
    case 'E': {
        int16_t width;
        if (!def_read_word(word)) return invalid();
        char type = first_upper(word);
        // The edit record holds at most FORM_EDIT_MAX characters.
        if (!def_read_int(&width) || width < 0 || width > FORM_EDIT_MAX) return invalid();
        it->kind = 'E';
        it->edit.type = type;
        it->edit.width = (uint8_t)width;
        // Types other than 'B' and 'S' are aligned right by default; a 'J' option read later
        // replaces this.
        if (type != 'B' && type != 'S') it->justify = 'R';
        if (type == 'S') {
            // Zeroed memory makes the field an empty string from the start. The extra byte holds
            // the terminator, also for width 0.
            it->edit.text = (char *)mem_calloc((size_t)width + 1, 1);
            if (!it->edit.text) {
                form_status = FORM_STATUS_MEMORY;
                return 0;
            }
        }
        break;
    }
    case 'L':
        it->kind = 'L';
        // Single choice unless an 'M' option gives another limit.
        it->list.max_select = 1;
        it->list.entries = sl_create();
        if (!it->list.entries) {
            form_status = FORM_STATUS_MEMORY;
            return 0;
        }
        break;
    case 'N':
        // A note needs at least one line and its caret line must fit the edit record.
        if (it->ch < 1 || it->cw < 1 || it->cw > FORM_EDIT_MAX) return invalid();
        it->kind = 'N';
        it->note.lines = it->ch;
        it->note.width = it->cw;
        it->note.text = (char **)mem_calloc((size_t)it->ch, sizeof(char *));
        if (!it->note.text) {
            form_status = FORM_STATUS_MEMORY;
            return 0;
        }
        break;
    default:
        return invalid();
    }
    // Options come last because a 'V' option writes into the text buffer or the entry list
    // allocated above.
    return read_item_options(it);
}

// Makes the repeat - 1 further copies of a replicated group's items.
int replicate(FormGroup *g) {
    int count = g->count;
    for (int i = count; i < count * g->repeat; i++) {
        FormItem *dst = &g->items[i];
        // The source is the same item in the previous copy, so the offsets add up. Ids 1 and 2
        // with increment 10 and repeat 3 give 1, 2, 11, 12, 21, 22. With increment 0 the copies
        // share their ids, and a search by id finds the first one.
        const FormItem *src = &g->items[i - count];
        if (!copy_item(dst, src)) return 0; // form_free releases the partial copy
        if (!item_id_ok(src->id + g->increment)) return invalid();
        dst->id = (int16_t)(src->id + g->increment);
        // 'R' places each copy one line lower. Otherwise it goes to the right with one column
        // between: an item at 0 with width 8 is repeated at 9 and 18.
        if (g->kind == 'R')
            dst->cy = (int16_t)(src->cy + 1);
        else
            dst->cx = (int16_t)(src->cx + src->cw + 1);
    }
    g->count = (int16_t)(count * g->repeat);
    return 1;
}

} // namespace

// Also releases a form that was only partly built: groups not yet read have no items and allocated
// 0.
void form_free(Form *f) {
    if (!f) return;
    for (int gi = 0; gi < f->group_count; gi++) {
        FormGroup *g = &f->groups[gi];
        // Runs to allocated and not to count, because a failed replicate leaves copies beyond
        // count that own memory.
        for (int i = 0; i < g->allocated; i++)
            free_item(&g->items[i]);
        mem_free(g->items);
        mem_free(g->help);
    }
    mem_free(f->groups);
    mem_free(f->title);
    mem_free(f->empty_text);
    mem_free(f->na_text);
    mem_free(f->true_word);
    mem_free(f->false_word);
    mem_free(f->help);
    form_undo_clear(&f->edit);
    mem_free(f);
}

// Returns null on failure with the reason in form_status. Once def_open has succeeded, def_close
// runs exactly once on every path.
Form *form_load(int index_id) {
    if (!def_open(index_id)) return nullptr;
    Form *f = (Form *)mem_calloc(1, sizeof(Form));
    if (!f) {
        form_status = FORM_STATUS_MEMORY;
        def_close();
        return nullptr;
    }
    // No group is current yet; the zero left by the allocation would mean the first group.
    f->current_group = -1;
    f->index_id = index_id;
    bool ok = read_header(f);
    for (int gi = 0; ok && gi < f->group_count; gi++) {
        FormGroup *g = &f->groups[gi];
        if (!def_next_line()) {
            ok = form_status == FORM_STATUS_OK; // the lines ended: keep what there is
            break;
        }
        if (!read_group_line(g)) {
            ok = false;
            break;
        }
        bool ended = false;
        for (int i = 0; i < g->count; i++) {
            if (!def_next_line()) {
                ok = form_status == FORM_STATUS_OK;
                ended = true;
                break;
            }
            if (!read_item(&g->items[i])) {
                ok = false;
                break;
            }
        }
        // A group whose lines ended early is not replicated, so unread items are not copied and
        // the places for copies keep kind 0.
        if (!ok || ended) break;
        if ((g->kind == 'C' || g->kind == 'R') && !replicate(g)) ok = false;
    }
    def_close();
    if (!ok) {
        form_free(f);
        return nullptr;
    }
    form_status = FORM_STATUS_OK;
    return f;
}
