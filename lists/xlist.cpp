// xlist: reading and freeing typed value lists.
#include "lists/xlist.h"

#include "support/memory.h"
#include "support/messages.h"

#include <cstring>

// Walks, reads and frees lists whose items hold their value bytes in the same allocation. Callers
// go from xl_first through xl_next until nullptr, and pass each item to an accessor. Those for
// texts and raw bytes return pointers into the item, valid only until it is freed. Freeing
// recurses into nested lists, so a sub-list must have one owner.
void xl_free(XList *list) {
    if (!list) return;
    XItem *item = list->first;
    while (item) {
        XItem *next = item->next;
        if (item->type == XL_LIST && item->size == sizeof(XList *)) {
            XList *sub;
            memcpy(&sub, item->value, sizeof sub);
            xl_free(sub);
        }
        mem_free(item);
        item = next;
    }
    mem_free(list);
}

int xl_count(const XList *list) {
    int n = 0;
    if (!list) return 0;
    for (const XItem *item = list->first; item; item = item->next)
        n++;
    return n;
}

XItem *xl_first(const XList *list) {
    return list ? list->first : nullptr;
}

XItem *xl_next(const XList *list, const XItem *item) {
    return item ? item->next : nullptr;
}

int xl_type(const XList *list, const XItem *item) {
    return item ? item->type : 0;
}

int xl_size(const XList *list, const XItem *item) {
    return item ? item->size : 0;
}

// dest must have room for xl_size bytes; an item of size 0 leaves it untouched.
void *xl_copy(const XList *list, const XItem *item, void *dest) {
    PVN_ASSERT("xlist", item != nullptr);
    if (item->size) memcpy(dest, item->value, item->size);
    return dest;
}

// Reads the value bytes as a T; a shorter value is zero-extended so a read of
// the wrong type never goes past the item.
template <typename T> static T read_as(const XItem *item) {
    // Copied bytewise because the value may not be aligned for T. A longer value gives just its
    // first bytes.
    T v;
    memset(&v, 0, sizeof v);
    memcpy(&v, item->value, item->size < sizeof v ? item->size : sizeof v);
    return v;
}

int16_t xl_int16(const XList *list, const XItem *item) {
    PVN_ASSERT("xlist", item != nullptr);
    return read_as<int16_t>(item);
}

int32_t xl_int32(const XList *list, const XItem *item) {
    PVN_ASSERT("xlist", item != nullptr);
    return read_as<int32_t>(item);
}

float xl_float(const XList *list, const XItem *item) {
    PVN_ASSERT("xlist", item != nullptr);
    return read_as<float>(item);
}

double xl_double(const XList *list, const XItem *item) {
    PVN_ASSERT("xlist", item != nullptr);
    return read_as<double>(item);
}

// The item still owns the returned list, so the caller must not free it.
XList *xl_list(const XList *list, const XItem *item) {
    PVN_ASSERT("xlist", item != nullptr);
    return read_as<XList *>(item);
}

const char *xl_text(const XList *list, const XItem *item) {
    PVN_ASSERT("xlist", item != nullptr);
    // Text is returned only if its last byte is NUL, so the result always ends within the item.
    if (item->size == 0 || item->value[item->size - 1] != 0) return "";
    return (const char *)item->value;
}

const void *xl_value(const XList *list, const XItem *item) {
    PVN_ASSERT("xlist", item != nullptr);
    return item->value;
}
