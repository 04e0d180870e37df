// array: DynArray, a fixed-length array of equal-sized elements in one block.
//
// Screens and analyses gather their results in a typed value list and freeze
// it into a DynArray (array_from_list), which can then be sorted and indexed.
// Whoever holds the array frees it with array_free. Indexing out of range or
// into an array without a block is a programming error: it stops with
// "Assertion failed: file ARRAY, line %d".
#pragma once

#include <cstdint>

struct XList;

struct DynArray {
    uint16_t count;     // number of elements
    uint16_t elem_size; // bytes per element
    void *data;         // count * elem_size bytes; nullptr when either is 0
};

typedef int (*ArrayCompare)(const void *a, const void *b);

// New array (block content undefined); nullptr when memory is short.
DynArray *array_create(unsigned count, unsigned elem_size);
void array_free(DynArray *array); // nullptr is ignored
// Takes the list's items in order (element size = the first item's size) and
// frees the list in every case. Items shorter than the first are zero-filled,
// longer ones cut. nullptr for a nullptr list, when memory is short, or when
// the list has more than 65535 items. An empty list gives count 0, size 0.
DynArray *array_from_list(XList *list);
void *array_get(const DynArray *array, int index, void *dest); // returns dest
void array_put(DynArray *array, int index, const void *source);
DynArray *array_copy(const DynArray *array);            // nullptr for nullptr or memory short
void array_sort(DynArray *array, ArrayCompare compare); // in place, not stable
// The address of element index (same checks as array_get).
void *array_at(const DynArray *array, int index);
