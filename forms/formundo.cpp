// formundo: the edit history of the focused field or note — the states before
// its last changes, for undo, and the states undone, for redo.
//
// The history is bounded (the oldest step goes when it is full) and starts
// afresh whenever a field or note is entered. Characters typed one after
// another, or deleted one after another, with no caret move in between, make
// one step, so that one undo takes back a typed word, not a letter.
#include "forms/formint.h"

#include <cstring>

#include "support/memory.h"

namespace {

// to := from with its own copy of the bytes; false when memory is short.
bool copy_state(FormEditState *to, const FormEditState *from) {
    *to = *from;
    to->bytes = nullptr;
    if (from->size > 0) {
        to->bytes = (char *)mem_alloc((size_t)from->size);
        if (!to->bytes) return false;
        memcpy(to->bytes, from->bytes, (size_t)from->size);
    }
    return true;
}

// Puts s (whose bytes the list takes over) on top of a list, dropping the
// oldest step of a full one.
void push(FormEditState *list, int *count, const FormEditState *s) {
    if (*count >= FORM_UNDO_STEPS) {
        mem_free(list[0].bytes);
        memmove(list, list + 1, sizeof *list * (FORM_UNDO_STEPS - 1));
        *count = FORM_UNDO_STEPS - 1;
    }
    list[(*count)++] = *s;
}

void clear_list(FormEditState *list, int *count) {
    for (int i = 0; i < *count; i++)
        mem_free(list[i].bytes);
    *count = 0;
}

} // namespace

void form_undo_record(FormEditRecord *r, const FormEditState *before, int kind) {
    clear_list(r->redo, &r->redo_count);
    if (kind != FORM_CHANGE_OTHER && kind == r->undo_run && r->undo_count > 0) return;
    FormEditState s;
    if (!copy_state(&s, before)) return; // memory is short: this change cannot be undone
    push(r->undo, &r->undo_count, &s);
    r->undo_run = kind;
}

void form_undo_break(FormEditRecord *r) {
    r->undo_run = FORM_CHANGE_OTHER;
}

int form_undo_step(FormEditRecord *r, const FormEditState *current, FormEditState *out, int redo) {
    FormEditState *from = redo ? r->redo : r->undo, *to = redo ? r->undo : r->redo;
    int *from_count = redo ? &r->redo_count : &r->undo_count;
    int *to_count = redo ? &r->undo_count : &r->redo_count;
    if (*from_count == 0) return 0;
    FormEditState s;
    if (!copy_state(&s, current)) return 0;
    push(to, to_count, &s);
    *out = from[--*from_count];
    r->undo_run = FORM_CHANGE_OTHER;
    return 1;
}

void form_undo_clear(FormEditRecord *r) {
    clear_list(r->undo, &r->undo_count);
    clear_list(r->redo, &r->redo_count);
    r->undo_run = FORM_CHANGE_OTHER;
}
