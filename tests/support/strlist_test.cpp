// String lists: order, data words, positions, removal, memory failures, resource runs.
#include "support/memory.h"
#include "support/strlist.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

TEST(StrList, AppendKeepsOrderAndCopiesTexts) {
    StrList *l = sl_create();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(sl_first(l), nullptr);
    char buf[8] = "one";
    ASSERT_EQ(sl_append(l, buf, 1), 1);
    buf[0] = 'X'; // the list holds its own copy
    ASSERT_EQ(sl_append(l, "two", 2), 1);
    // An empty text is still an entry and is counted, and data words may be negative.
    ASSERT_EQ(sl_append(l, "", -7), 1);
    EXPECT_EQ(sl_count(l), 3);
    StrEntry *e = sl_first(l);
    EXPECT_STREQ(sl_text(e), "one");
    EXPECT_EQ(sl_data(e), 1);
    e = sl_next(l, e);
    EXPECT_STREQ(sl_text(e), "two");
    e = sl_next(l, e);
    EXPECT_STREQ(sl_text(e), "");
    EXPECT_EQ(sl_data(e), -7);
    EXPECT_EQ(sl_next(l, e), nullptr);
    // Compares the pointers: a position gives the very entry the walk reaches, counted from 0.
    EXPECT_EQ(sl_at(l, 1), sl_next(l, sl_first(l)));
    // Three entries have positions 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(sl_at(l, 3), nullptr);
    EXPECT_EQ(sl_at(l, -1), nullptr);
    sl_free(l);
    // Free and count both accept a null list, so cleanup code needs no check of its own.
    sl_free(nullptr);
    EXPECT_EQ(sl_count(nullptr), 0);
}

TEST(StrList, RemoveKeepsPositionsAndWalkConsistent) {
    StrList *l = sl_create();
    for (int i = 0; i < 5; i++)
        sl_append(l, std::to_string(i).c_str(), i);
    sl_remove(l, sl_at(l, 0));
    // Positions close up after a removal: without "0" the list is 1 2 3 4, so position 2 is now
    // "3", and 1 2 4 remain.
    sl_remove(l, sl_at(l, 2)); // "3"
    sl_remove(l, nullptr);
    EXPECT_EQ(sl_count(l), 3);
    std::string walked;
    for (StrEntry *e = sl_first(l); e; e = sl_next(l, e))
        walked += sl_text(e);
    EXPECT_EQ(walked, "124");
    EXPECT_STREQ(sl_text(sl_at(l, 2)), "4");
    // An entry of another list is not removed from this one.
    StrList *other = sl_create();
    sl_append(other, "x", 0);
    // Both counts are checked afterwards, as the foreign entry must also stay in its own list.
    sl_remove(l, sl_first(other));
    EXPECT_EQ(sl_count(l), 3);
    EXPECT_EQ(sl_count(other), 1);
    sl_free(other);
    sl_free(l);
}

TEST(StrList, LongReportPagedByPosition) {
    StrList *l = sl_create();
    char line[32];
    for (int i = 0; i < 30000; i++) {
        snprintf(line, sizeof line, "line %d", i);
        ASSERT_EQ(sl_append(l, line, i), 1);
    }
    EXPECT_EQ(sl_count(l), 30000);
    EXPECT_STREQ(sl_text(sl_at(l, 29999)), "line 29999");
    // Text, data word and position were given the same number, so a slip by one would show.
    EXPECT_EQ(sl_data(sl_at(l, 12345)), 12345);
    sl_free(l);
}

TEST(StrList, MemoryShortIsReported) {
    mem_fail_after(0);
    EXPECT_EQ(sl_create(), nullptr);
    mem_fail_reset();
    StrList *l = sl_create();
    sl_append(l, "kept", 0);
    // Armed only once the list exists, so it is the append that fails; it must return 0 and leave
    // the earlier entry and the count as they were.
    mem_fail_after(0);
    EXPECT_EQ(sl_append(l, "lost", 0), 0);
    mem_fail_reset();
    EXPECT_EQ(sl_count(l), 1);
    EXPECT_STREQ(sl_text(sl_first(l)), "kept");
    sl_free(l);
}

TEST(StrList, ResourceRunsLoadInOrderAndMissingIdsFail) {
    // One missing id fails the whole run, though 9400 itself exists. Both ends belong to the run,
    // so 9400 to 9400 below loads one string.
    StrList *l = res_load_list(9400, 9402); // 9401 is not in the table
    EXPECT_EQ(l, nullptr);
    l = res_load_list(9400, 9400);
    ASSERT_NE(l, nullptr);
    EXPECT_STREQ(sl_text(sl_first(l)), "Out of memory.");
    // The data word of a loaded entry is its resource id.
    EXPECT_EQ(sl_data(sl_first(l)), 9400);
    sl_free(l);
}
