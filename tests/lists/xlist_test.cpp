// Typed value lists: item types, insertion order, moves, nesting, failures.
#include "lists/xlist.h"
#include "ports/headless/headless.h"
#include "support/memory.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

static std::vector<int> types_of(const XList *l) {
    std::vector<int> t;
    for (XItem *i = xl_first(l); i; i = xl_next(l, i))
        t.push_back(xl_type(l, i));
    return t;
}

static std::vector<int> int16s_of(const XList *l) {
    std::vector<int> v;
    for (XItem *i = xl_first(l); i; i = xl_next(l, i))
        v.push_back(xl_int16(l, i));
    return v;
}

TEST(XList, EveryTypeKeepsItsValueAndSize) {
    XList *l = xl_new();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(xl_count(l), 0);
    EXPECT_EQ(xl_first(l), nullptr);
    unsigned char bytes[3] = {1, 0, 255};
    XList *sub = xl_new();
    ASSERT_EQ(xl_add(l, nullptr, XL_INT16, -3), 1);
    ASSERT_EQ(xl_add(l, nullptr, XL_INT32, (int32_t)100000), 1);
    ASSERT_EQ(xl_add(l, nullptr, XL_FLOAT, 4.5), 1);
    ASSERT_EQ(xl_add(l, nullptr, XL_DOUBLE, 0.1), 1);
    ASSERT_EQ(xl_add(l, nullptr, XL_TEXT, "a b"), 1);
    ASSERT_EQ(xl_add(l, nullptr, XL_BLOCK, bytes, sizeof bytes), 1);
    ASSERT_EQ(xl_add(l, nullptr, XL_LIST, sub), 1);
    EXPECT_EQ(types_of(l), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(xl_count(l), 7);

    XItem *i = xl_first(l);
    EXPECT_EQ(xl_size(l, i), 2);
    EXPECT_EQ(xl_int16(l, i), -3);
    i = xl_next(l, i);
    EXPECT_EQ(xl_size(l, i), 4);
    EXPECT_EQ(xl_int32(l, i), 100000);
    i = xl_next(l, i);
    EXPECT_EQ(xl_size(l, i), 4);
    EXPECT_EQ(xl_float(l, i), 4.5f);
    i = xl_next(l, i);
    EXPECT_EQ(xl_size(l, i), 8);
    EXPECT_EQ(xl_double(l, i), 0.1);
    i = xl_next(l, i);
    EXPECT_EQ(xl_size(l, i), 4); // "a b" and its terminator
    EXPECT_STREQ(xl_text(l, i), "a b");
    i = xl_next(l, i);
    unsigned char back[3] = {};
    EXPECT_EQ(xl_size(l, i), 3);
    xl_copy(l, i, back);
    EXPECT_EQ(memcmp(back, bytes, 3), 0);
    i = xl_next(l, i);
    EXPECT_EQ(xl_list(l, i), sub);
    EXPECT_EQ(xl_next(l, i), nullptr);

    // Absent items and lists read as nothing.
    EXPECT_EQ(xl_type(l, nullptr), 0);
    EXPECT_EQ(xl_size(l, nullptr), 0);
    EXPECT_EQ(xl_count(nullptr), 0);
    EXPECT_EQ(xl_next(l, nullptr), nullptr);
    xl_free(l); // frees sub too (the sanitizer build reports a leak otherwise)
    xl_free(nullptr);
}

TEST(XList, InsertBeforeAnItemOrAppend) {
    XList *l = xl_new();
    xl_add_int16(l, nullptr, 2);
    xl_add_int16(l, nullptr, 4);
    XItem *four = xl_next(l, xl_first(l));
    xl_add_int16(l, xl_first(l), 1); // new first item
    xl_add_int16(l, four, 3);        // between 2 and 4
    xl_add_int16(l, nullptr, 5);     // appended after an insertion
    EXPECT_EQ(int16s_of(l), (std::vector<int>{1, 2, 3, 4, 5}));
    xl_free(l);
}

TEST(XList, MoveSplicesAnotherListsItemsInOrder) {
    XList *l = xl_new();
    xl_add_int16(l, nullptr, 1);
    xl_add_int16(l, nullptr, 5);
    XList *src = xl_new();
    xl_add_int16(src, nullptr, 2);
    xl_add_int16(src, nullptr, 3);
    xl_add_int16(src, nullptr, 4);
    // src's header is freed by the move; the sanitizer catches a double free.
    ASSERT_EQ(xl_add(l, xl_next(l, xl_first(l)), XL_MOVE, src), 1);
    EXPECT_EQ(int16s_of(l), (std::vector<int>{1, 2, 3, 4, 5}));

    XList *tail = xl_new();
    xl_add_int16(tail, nullptr, 6);
    ASSERT_EQ(xl_add_move(l, nullptr, tail), 1);
    xl_add_int16(l, nullptr, 7); // the list's end moved with the splice
    EXPECT_EQ(int16s_of(l), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));

    // An empty source is refused and stays the caller's.
    XList *empty = xl_new();
    EXPECT_EQ(xl_add_move(l, nullptr, empty), 0);
    EXPECT_EQ(xl_add_move(l, nullptr, nullptr), 0);
    xl_free(empty);
    EXPECT_EQ(xl_count(l), 7);
    xl_free(l);
}

TEST(XList, FreeingReleasesNestedLists) {
    // (1 (2 (3)) 'x'): every level is released by one xl_free.
    XList *inner = xl_new();
    xl_add_int16(inner, nullptr, 3);
    XList *mid = xl_new();
    xl_add_int16(mid, nullptr, 2);
    xl_add_list(mid, nullptr, inner);
    XList *outer = xl_new();
    xl_add_int16(outer, nullptr, 1);
    xl_add_list(outer, nullptr, mid);
    xl_add_text(outer, nullptr, "x");
    EXPECT_EQ(types_of(outer), (std::vector<int>{1, 7, 5}));
    XList *got = xl_list(outer, xl_next(outer, xl_first(outer)));
    EXPECT_EQ(int16s_of(got).front(), 2);
    EXPECT_EQ(xl_count(xl_list(got, xl_next(got, xl_first(got)))), 1);
    xl_free(outer); // the leak checker of the sanitizer build sees anything left
}

TEST(XList, RefusedAdds) {
    XList *l = xl_new();
    EXPECT_EQ(xl_add(l, nullptr, 0, 1), 0);
    EXPECT_EQ(xl_add(l, nullptr, 9, 1), 0);
    EXPECT_EQ(xl_count(l), 0);

    // Memory running out makes the add fail and leaves the list whole.
    xl_add_int16(l, nullptr, 1);
    mem_fail_after(0);
    EXPECT_EQ(xl_add_int16(l, nullptr, 2), 0);
    EXPECT_EQ(xl_new(), nullptr);
    mem_fail_reset();
    EXPECT_EQ(int16s_of(l), (std::vector<int>{1}));
    xl_free(l);
}

TEST(XList, ReadingAsAWiderTypeStaysInsideTheItem) {
    XList *l = xl_new();
    xl_add_int16(l, nullptr, 7);
    xl_add_text(l, nullptr, "");
    EXPECT_EQ(xl_int32(l, xl_first(l)), 7); // zero-extended, no read past 2 bytes
    EXPECT_EQ(xl_size(l, xl_next(l, xl_first(l))), 1);
    xl_free(l);
}

using XListDeath = testing::Test;

TEST(XListDeath, AbsentItemsAndListsStopWithTheModuleNamed) {
    // The test port started, as a port is in the program: the stops show in its
    // fatal box.
    ASSERT_TRUE(hl_reset());
    XList *l = xl_new();
    EXPECT_EXIT(xl_int16(l, nullptr), testing::ExitedWithCode(70),
                "Assertion failed: file xlist, line [0-9]+");
    EXPECT_EXIT(xl_double(l, xl_first(l)), testing::ExitedWithCode(70),
                "Assertion failed: file xlist, line");
    EXPECT_EXIT(xl_add_int16(nullptr, nullptr, 1), testing::ExitedWithCode(70),
                "Assertion failed: file xlistadd, line [0-9]+");
    xl_free(l);
}
