// xlistadd: making typed value lists and adding items to them.
#include "lists/xlist.h"

#include "support/memory.h"
#include "support/messages.h"

#include <cstdarg>
#include <cstring>

// Builds singly linked lists of tagged values, each item holding its own copy of the value's bytes
// right behind its header. The typed wrappers all go through xl_add, which reads the one variadic
// argument by type and passes it to add_item, or to add_move for a whole chain. Both end in
// splice, the one place where links and the list's first and last pointers change. Adding returns
// 1 on success and 0 on failure, and a failed add leaves the list as it was.
XList *xl_new(void) {
    XList *list = (XList *)mem_alloc(sizeof(XList));
    if (!list) return nullptr;
    list->tag = XL_LIST_TAG;
    list->first = nullptr;
    list->last = nullptr;
    return list;
}

static XItem *make_item(int type, const void *value, size_t size) {
    // The size field has 16 bits, so a larger value is refused rather than cut. For text the
    // terminator counts too, which leaves 65534 bytes of characters.
    if (size > 0xFFFF) return nullptr;
    XItem *item = (XItem *)mem_alloc(sizeof(XItem) + size);
    if (!item) return nullptr;
    item->type = (uint16_t)type;
    item->size = (uint16_t)size;
    item->next = nullptr;
    // An empty block may come with a null pointer, which memcpy must not be given.
    if (size) memcpy(item->value, value, size);
    return item;
}

// Links the chain head..tail into list before `before` (append when before
// is nullptr or not in the list).
static void splice(XList *list, XItem *before, XItem *head, XItem *tail) {
    XItem *prev = nullptr;
    XItem *at = list->first;
    if (before) {
        while (at && at != before) {
            prev = at;
            at = at->next;
        }
    }
    // With items A, B and before = B, the search stops at prev = A and at = B, so the chain goes
    // between them and last stays B.
    if (!before || !at) { // append
        prev = list->last;
        at = nullptr;
    }
    tail->next = at;
    if (prev)
        prev->next = head;
    else
        list->first = head;
    if (!at) list->last = tail;
}

static int add_item(XList *list, XItem *before, int type, const void *value, size_t size) {
    XItem *item = make_item(type, value, size);
    if (!item) return 0;
    splice(list, before, item, item);
    return 1;
}

// Moves the items themselves, without copying. On success the emptied source header is freed and
// the caller must not use it again; on 0 the source is untouched.
static int add_move(XList *list, XItem *before, XList *source) {
    if (!source || !source->first) return 0;
    XItem *tail = source->first;
    while (tail->next)
        tail = tail->next;
    splice(list, before, source->first, tail);
    mem_free(source);
    return 1;
}

int xl_add(XList *list, XItem *before, int type, ...) {
    PVN_ASSERT("xlistadd", list != nullptr);
    va_list ap;
    va_start(ap, type);
    int ok = 0;
    switch (type) {
    case XL_INT16: {
        // Variadic arguments narrower than int arrive as int, and float arrives as double, so
        // these cases read the wide type and narrow it.
        int16_t v = (int16_t)va_arg(ap, int);
        ok = add_item(list, before, type, &v, sizeof v);
        break;
    }
    case XL_INT32: {
        int32_t v = va_arg(ap, int32_t);
        ok = add_item(list, before, type, &v, sizeof v);
        break;
    }
    case XL_FLOAT: {
        float v = (float)va_arg(ap, double);
        ok = add_item(list, before, type, &v, sizeof v);
        break;
    }
    case XL_DOUBLE: {
        double v = va_arg(ap, double);
        ok = add_item(list, before, type, &v, sizeof v);
        break;
    }
    case XL_TEXT: {
        const char *t = va_arg(ap, const char *);
        if (!t) t = "";
        ok = add_item(list, before, type, t, strlen(t) + 1);
        break;
    }
    case XL_BLOCK: {
        const void *p = va_arg(ap, const void *);
        // The length is read as size_t, so a direct caller must pass exactly that type, not a
        // plain int constant.
        size_t n = va_arg(ap, size_t);
        ok = (p || n == 0) ? add_item(list, before, type, p, n) : 0;
        break;
    }
    case XL_LIST: {
        XList *sub = va_arg(ap, XList *);
        // The item stores the pointer, not the sublist's contents, so later changes to the sublist
        // show through this item.
        ok = add_item(list, before, type, &sub, sizeof sub);
        break;
    }
    case XL_MOVE:
        ok = add_move(list, before, va_arg(ap, XList *));
        break;
    default:
        ok = 0;
        break;
    }
    va_end(ap);
    return ok;
}

int xl_add_int16(XList *list, XItem *before, int16_t value) {
    return xl_add(list, before, XL_INT16, (int)value);
}
int xl_add_int32(XList *list, XItem *before, int32_t value) {
    return xl_add(list, before, XL_INT32, value);
}
int xl_add_double(XList *list, XItem *before, double value) {
    return xl_add(list, before, XL_DOUBLE, value);
}
int xl_add_text(XList *list, XItem *before, const char *text) {
    return xl_add(list, before, XL_TEXT, text);
}
int xl_add_block(XList *list, XItem *before, const void *data, size_t length) {
    return xl_add(list, before, XL_BLOCK, data, length);
}
int xl_add_list(XList *list, XItem *before, XList *sub) {
    return xl_add(list, before, XL_LIST, sub);
}
int xl_add_move(XList *list, XItem *before, XList *source) {
    return xl_add(list, before, XL_MOVE, source);
}
