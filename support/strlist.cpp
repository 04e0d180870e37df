// strlist: string lists kept as an array of entry pointers.
#include "support/strlist.h"

#include "support/memory.h"
#include "support/resources.h"

#include <cstring>

// The text follows the header in the same allocation, so one mem_free releases both.
struct StrEntry {
    intptr_t data;
    int index; // position in the list, kept up to date by sl_remove
    char text[];
};

struct StrList {
    StrEntry **entries;
    int count;
    int capacity;
};

StrList *sl_create(void) {
    StrList *l = (StrList *)mem_alloc(sizeof(StrList));
    if (!l) return nullptr;
    l->entries = nullptr;
    l->count = 0;
    l->capacity = 0;
    return l;
}

int sl_append(StrList *l, const char *text, intptr_t data) {
    return sl_append_n(l, text ? text : "", text ? strlen(text) : 0, data);
}

int sl_append_n(StrList *l, const char *text, size_t length, intptr_t data) {
    if (!l) return 0;
    if (!text) length = 0;
    if (length > ((size_t)1 << 30)) return 0;
    if (l->count == l->capacity) {
        // Capacity runs 16, 32, 64 and so on; stopping here keeps the doubling from overflowing
        // int.
        if (l->capacity > (1 << 29)) return 0;
        int cap = l->capacity ? l->capacity * 2 : 16;
        StrEntry **grown = (StrEntry **)mem_realloc(l->entries, sizeof(StrEntry *) * (size_t)cap);
        if (!grown) return 0;
        l->entries = grown;
        l->capacity = cap;
    }
    // The count changes only after this succeeds, so a failed append leaves the existing entries
    // as they were.
    StrEntry *e = (StrEntry *)mem_alloc(sizeof(StrEntry) + length + 1);
    if (!e) return 0;
    e->data = data;
    e->index = l->count;
    if (length) memcpy(e->text, text, length);
    e->text[length] = '\0';
    l->entries[l->count++] = e;
    return 1;
}

int sl_count(const StrList *l) {
    return l ? l->count : 0;
}

StrEntry *sl_at(StrList *l, int index) {
    if (!l || index < 0 || index >= l->count) return nullptr;
    return l->entries[index];
}

StrEntry *sl_first(StrList *l) {
    return sl_at(l, 0);
}

// True when e is an entry of l (its recorded position holds it).
static bool owns(const StrList *l, const StrEntry *e) {
    return l && e && e->index >= 0 && e->index < l->count && l->entries[e->index] == e;
}

// The ownership test reads e->index, so e must not have been freed: when removing during a walk,
// fetch the next entry first.
StrEntry *sl_next(StrList *l, StrEntry *e) {
    if (!owns(l, e)) return nullptr;
    return sl_at(l, e->index + 1);
}

const char *sl_text(const StrEntry *e) {
    return e ? e->text : "";
}

intptr_t sl_data(const StrEntry *e) {
    return e ? e->data : 0;
}

void sl_remove(StrList *l, StrEntry *e) {
    if (!owns(l, e)) return;
    int at = e->index;
    // Closes the gap; for the last entry the length is zero and nothing moves.
    memmove(&l->entries[at], &l->entries[at + 1], sizeof(StrEntry *) * (size_t)(l->count - at - 1));
    l->count--;
    // Later entries moved down one place. Without new indexes the ownership test would fail for
    // them, and sl_next and sl_remove would refuse them.
    for (int i = at; i < l->count; i++)
        l->entries[i]->index = i;
    mem_free(e);
}

void sl_free(StrList *l) {
    if (!l) return;
    for (int i = 0; i < l->count; i++)
        mem_free(l->entries[i]);
    mem_free(l->entries);
    mem_free(l);
}

// All or nothing: one missing id frees what was gathered so far. A first_id above last_id gives an
// empty list, not nullptr.
StrList *res_load_list(int first_id, int last_id) {
    StrList *l = sl_create();
    if (!l) return nullptr;
    for (int id = first_id; id <= last_id; id++) {
        const char *t = res_string(id);
        if (!t || !sl_append(l, t, id)) {
            sl_free(l);
            return nullptr;
        }
    }
    return l;
}
