// strlist: ordered lists of texts with a data word each.
//
// Reports are string lists of finished lines; window lists pair a title with
// its window. Texts are copied in; order is kept. Appending is amortised O(1)
// and sl_at is O(1) (an index array of entries), so a 30,000-line report can
// be built and shown page by page. Memory comes from mem_alloc; a failure is
// reported by the result, never by stopping.
#pragma once

#include <cstddef>
#include <cstdint>

typedef struct StrList StrList;
typedef struct StrEntry StrEntry;

StrList *sl_create(void);                                   // nullptr when memory is short
int sl_append(StrList *l, const char *text, intptr_t data); // 1 ok, 0 memory short; text copied
// The same with the text's length in bytes given (text holds no NUL before it).
int sl_append_n(StrList *l, const char *text, size_t length, intptr_t data);
int sl_count(const StrList *l);             // 0 for nullptr
StrEntry *sl_first(StrList *l);             // nullptr when empty
StrEntry *sl_next(StrList *l, StrEntry *e); // nullptr after the last
const char *sl_text(const StrEntry *e);
intptr_t sl_data(const StrEntry *e);
StrEntry *sl_at(StrList *l, int index);  // nullptr out of range
void sl_remove(StrList *l, StrEntry *e); // frees the entry; an entry not in l is ignored
void sl_free(StrList *l);                // nullptr ignored

// Strings first_id..last_id of the string table, in order, each entry's data
// word being its id. nullptr when an id is missing or memory is short.
StrList *res_load_list(int first_id, int last_id);
