// array: DynArray creation, conversion from typed value lists, access, sorting.
#include "funds/array.h"

#include "lists/xlist.h"
#include "support/memory.h"
#include "support/messages.h"

#include <cstdlib>
#include <cstring>

// Keeps a small header and one separately allocated block of elements, both made by array_create
// and released by array_free. array_from_list and array_copy build on array_create, so its size
// limits hold for them too. Reads and writes of single elements pass through array_at, whose
// checks stop a bad index before memcpy runs.
DynArray *array_create(unsigned count, unsigned elem_size) {
    // Both header fields are 16 bits wide: without this test a count of 65536 would be stored as
    // 0.
    if (count > 0xFFFF || elem_size > 0xFFFF) return nullptr;
    DynArray *a = (DynArray *)mem_alloc(sizeof(DynArray));
    if (!a) return nullptr;
    a->count = (uint16_t)count;
    a->elem_size = (uint16_t)elem_size;
    a->data = nullptr;
    if (count && elem_size) {
        a->data = mem_alloc((size_t)count * elem_size);
        if (!a->data) {
            mem_free(a);
            return nullptr;
        }
    }
    return a;
}

void array_free(DynArray *array) {
    if (!array) return;
    mem_free(array->data);
    mem_free(array);
}

DynArray *array_from_list(XList *list) {
    if (!list) return nullptr;
    int n = xl_count(list);
    XItem *item = xl_first(list);
    unsigned size = n ? (unsigned)xl_size(list, item) : 0;
    DynArray *a = n <= 0xFFFF ? array_create((unsigned)n, size) : nullptr;
    if (a && a->data) {
        unsigned char *out = (unsigned char *)a->data;
        // The first item has set size. With a size of 8, a 5-byte item gives 5 copied bytes and 3
        // zeros, and a 12-byte item loses its last 4.
        for (; item; item = xl_next(list, item), out += size) {
            unsigned have = (unsigned)xl_size(list, item);
            unsigned take = have < size ? have : size;
            memcpy(out, xl_value(list, item), take);
            if (take < size) memset(out + take, 0, size - take);
        }
    }
    xl_free(list);
    return a;
}

void *array_at(const DynArray *array, int index) {
    PVN_ASSERT("ARRAY", array != nullptr && array->data != nullptr);
    // The cast turns a negative index into a huge one, so -1 fails the same test as an index past
    // the end.
    PVN_ASSERT("ARRAY", (unsigned)index < array->count);
    return (unsigned char *)array->data + (size_t)(unsigned)index * array->elem_size;
}

void *array_get(const DynArray *array, int index, void *dest) {
    memcpy(dest, array_at(array, index), array->elem_size);
    return dest;
}

void array_put(DynArray *array, int index, const void *source) {
    memcpy(array_at(array, index), source, array->elem_size);
}

DynArray *array_copy(const DynArray *array) {
    if (!array) return nullptr;
    DynArray *a = array_create(array->count, array->elem_size);
    if (a && a->data) memcpy(a->data, array->data, (size_t)array->count * array->elem_size);
    return a;
}

void array_sort(DynArray *array, ArrayCompare compare) {
    if (!array || !array->data || array->count < 2) return;
    qsort(array->data, array->count, array->elem_size, compare);
}
