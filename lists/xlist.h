// xlist: typed value lists.
//
// A singly linked list whose items each carry a type code and a value of that
// type, copied into the item when it is made. The list owns its items; an item
// of type XL_LIST owns the list it points to. Definition readers turn a line
// into a nested list of numbers, texts and sub-lists; screens gather
// fixed-size records in a list and then freeze it into a DynArray.
//
// Adding lives in xlistadd.cpp (assertions name "xlistadd"), reading and
// freeing in xlist.cpp (assertions name "xlist"). Memory comes from
// mem_alloc; running out makes an add return 0, never stops the program.
// Reading an absent item, or adding to an absent list, is a programming error
// and stops with "Assertion failed: file %s, line %d".
#pragma once

#include <cstddef>
#include <cstdint>

enum XlType {
    XL_INT16 = 1,  // 16-bit integer, size 2
    XL_INT32 = 2,  // 32-bit integer, size 4
    XL_FLOAT = 3,  // given as a double, stored as a 4-byte float
    XL_DOUBLE = 4, // double, size 8
    XL_TEXT = 5,   // NUL-terminated text, size = length + 1
    XL_BLOCK = 6,  // block of bytes given as address and length
    XL_LIST = 7,   // a nested list (the item owns it), size = pointer size
    XL_MOVE = 8,   // adding only: the items of another list, moved over
};

#define XL_LIST_TAG 254

struct XItem {
    uint16_t type;
    uint16_t size; // bytes of value
    XItem *next;
    unsigned char value[]; // exactly size bytes, read with memcpy
};

struct XList {
    uint16_t tag; // XL_LIST_TAG
    XItem *first; // nullptr for an empty list
    XItem *last;  // nullptr for an empty list; keeps appending O(1)
};

// ---- xlistadd ---------------------------------------------------------------
// A new empty list, or nullptr when memory is short.
XList *xl_new(void);

// Adds an item before `before` (nullptr, or an item not in the list: append).
// The value arguments by type:
//   XL_INT16 int, XL_INT32 int32_t, XL_FLOAT double, XL_DOUBLE double,
//   XL_TEXT const char *, XL_BLOCK const void *, size_t length,
//   XL_LIST XList * (ownership passes to the item),
//   XL_MOVE XList * (its items are moved over and its header freed).
// Returns 1 on success; 0 when memory is short, the type is not 1-8, a
// value is too large for a 16-bit size, or an XL_MOVE source is empty or
// absent (the source is then left as it was and stays the caller's).
int xl_add(XList *list, XItem *before, int type, ...);

// Typed forms of xl_add (same results).
int xl_add_int16(XList *list, XItem *before, int16_t value);
int xl_add_int32(XList *list, XItem *before, int32_t value);
int xl_add_double(XList *list, XItem *before, double value);
int xl_add_text(XList *list, XItem *before, const char *text);
int xl_add_block(XList *list, XItem *before, const void *data, size_t length);
int xl_add_list(XList *list, XItem *before, XList *sub);
int xl_add_move(XList *list, XItem *before, XList *source);

// ---- xlist ------------------------------------------------------------------
// Frees every item (nested lists too) and the header; nullptr is ignored.
void xl_free(XList *list);
int xl_count(const XList *list);                      // 0 for nullptr
XItem *xl_first(const XList *list);                   // nullptr for empty or absent
XItem *xl_next(const XList *list, const XItem *item); // nullptr at the end or for nullptr
int xl_type(const XList *list, const XItem *item);    // 0 for nullptr
int xl_size(const XList *list, const XItem *item);    // 0 for nullptr

// Value accessors: the item must be present (assertion "xlist"); the type
// code is not checked, the value bytes are read as the named type.
void *xl_copy(const XList *list, const XItem *item, void *dest); // size bytes; returns dest
int16_t xl_int16(const XList *list, const XItem *item);
int32_t xl_int32(const XList *list, const XItem *item);
float xl_float(const XList *list, const XItem *item);
double xl_double(const XList *list, const XItem *item);
XList *xl_list(const XList *list, const XItem *item);
const char *xl_text(const XList *list, const XItem *item);  // the stored text
const void *xl_value(const XList *list, const XItem *item); // the stored bytes
