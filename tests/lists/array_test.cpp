// DynArray: creation, conversion from lists, access checks, copy and sort.
#include "funds/array.h"
#include "lists/xlist.h"
#include "support/memory.h"

#include <cstring>
#include <gtest/gtest.h>

// The values are copied out, so the pointers need no alignment. The subtraction is done in int and
// cannot overflow: the extreme is -32768 - 32767 = -65535.
static int compare_int16(const void *a, const void *b) {
    int16_t x, y;
    memcpy(&x, a, 2);
    memcpy(&y, b, 2);
    return x - y;
}

TEST(Array, FromListCopiesItemsInOrderAndFreesTheList) {
    XList *l = xl_new();
    for (int v : {30, -1, 7, 12})
        xl_add_int16(l, nullptr, (int16_t)v);
    DynArray *a = array_from_list(l); // l is gone; the sanitizer sees a leak or double free
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->count, 4);
    EXPECT_EQ(a->elem_size, 2);
    int16_t v = 0;
    EXPECT_EQ(*(int16_t *)array_get(a, 2, &v), 7);

    // Sorts in place: 30, -1, 7, 12 becomes -1, 7, 12, 30.
    array_sort(a, compare_int16);
    int16_t sorted[4];
    for (int i = 0; i < 4; i++)
        array_get(a, i, &sorted[i]);
    EXPECT_EQ(sorted[0], -1);
    EXPECT_EQ(sorted[1], 7);
    EXPECT_EQ(sorted[3], 30);

    // Overwrites the 30 at index 3, the last valid one, so the copy below must hold -1, 7, 12, 9.
    int16_t nine = 9;
    array_put(a, 3, &nine);
    DynArray *c = array_copy(a);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->count, 4);
    // The copy has its own block with the same 8 bytes (4 elements of 2), which is why both arrays
    // are freed.
    EXPECT_NE(c->data, a->data);
    EXPECT_EQ(memcmp(c->data, a->data, 8), 0);
    array_free(a);
    array_free(c);
    array_free(nullptr);
}

TEST(Array, EmptyCases) {
    // An empty list gives count 0 and size 0; no list gives none.
    DynArray *e = array_from_list(xl_new());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->count, 0);
    EXPECT_EQ(e->elem_size, 0);
    EXPECT_EQ(e->data, nullptr);
    DynArray *ec = array_copy(e);
    ASSERT_NE(ec, nullptr);
    EXPECT_EQ(ec->count, 0);
    // Sorting must accept an array with no elements and no data block.
    array_sort(ec, compare_int16);
    array_free(e);
    array_free(ec);
    EXPECT_EQ(array_from_list(nullptr), nullptr);
    EXPECT_EQ(array_copy(nullptr), nullptr);

    // Unlike an array made from an empty list, this one keeps the element size it was given,
    // though it too has no block.
    DynArray *z = array_create(0, 10);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->count, 0);
    EXPECT_EQ(z->elem_size, 10);
    EXPECT_EQ(z->data, nullptr);
    array_free(z);
}

TEST(Array, RecordItemsOfUnequalSizeStayInBounds) {
    // The first item sets the element size; a shorter later item is zero-filled.
    XList *l = xl_new();
    // With its terminator "abc" takes 4 bytes, which becomes the element size; "x" takes 2, so its
    // last 2 bytes must read as zero.
    xl_add_text(l, nullptr, "abc");
    xl_add_text(l, nullptr, "x");
    DynArray *a = array_from_list(l);
    ASSERT_NE(a, nullptr);
    char got[4];
    array_get(a, 1, got);
    EXPECT_EQ(memcmp(got, "x\0\0\0", 4), 0);
    array_free(a);
}

TEST(Array, MemoryShortGivesNoneAndStillFreesTheList) {
    mem_fail_after(1); // the record is had, the block is not
    EXPECT_EQ(array_create(4, 4), nullptr);
    mem_fail_reset();
    XList *l = xl_new();
    xl_add_int32(l, nullptr, 5);
    // Set only after the list is built, since building it allocates too. The failing call still
    // takes the list, so l must not be freed here.
    mem_fail_after(0);
    EXPECT_EQ(array_from_list(l), nullptr);
    mem_fail_reset();
}

using ArrayDeath = testing::Test;

// EXPECT_EXIT runs its statement in a child process, so the arrays live on in the test and are
// freed at the end.
TEST(ArrayDeath, BadIndexStopsNamingArray) {
    DynArray *z = array_create(0, 10);
    char buf[10];
    EXPECT_EXIT(array_get(z, 0, buf), testing::ExitedWithCode(70),
                "Assertion failed: file ARRAY, line [0-9]+");
    // Valid indices are 0 to 2; -1 and 3 lie just outside either end.
    DynArray *a = array_create(3, 2);
    EXPECT_EXIT(array_get(a, -1, buf), testing::ExitedWithCode(70), "Assertion failed: file ARRAY");
    EXPECT_EXIT(array_put(a, 3, buf), testing::ExitedWithCode(70), "Assertion failed: file ARRAY");
    array_free(a);
    array_free(z);
}
