// UTF-8 walking and the line-edit model over it.
#include <gtest/gtest.h>

#include <string>

#include "support/lineedit.h"
#include "support/utf8.h"

namespace {

TEST(Utf8, WalksByCharacterAndNeverSplitsOne) {
    const char *t = "aé€𝄞\xC3"; // 1, 2, 3 and 4 bytes, then a truncated sequence
    EXPECT_EQ(utf8_count(t, -1), 5);
    int starts[] = {0, 1, 3, 6, 10, 11};
    for (int k = 0; k < 5; k++) {
        EXPECT_EQ(utf8_next(t, starts[k]), starts[k + 1]) << k;
        EXPECT_EQ(utf8_prev(t, starts[k + 1]), starts[k]) << k;
        EXPECT_EQ(utf8_offset(t, k), starts[k]);
    }
    EXPECT_EQ(utf8_offset(t, 9), 11); // past the end: the length
    int n;
    EXPECT_EQ(utf8_decode(t, 6, &n), 0x1D11Eu);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(utf8_decode("\xC0\xAF", 0, &n), 0xFFFDu); // overlong
    EXPECT_EQ(n, 1);
    EXPECT_EQ(utf8_cut(t, 5), 3u); // inside the euro sign: before it
    char out[4];
    EXPECT_EQ(utf8_encode(0xE9, out), 2);
    EXPECT_EQ(utf8_encode(0xD800, out), 0);
}

TEST(LineEdit, CaretSelectionAndRoom) {
    char buf[8];
    LineEdit e;
    le_init(&e, buf, 7, "abécd");
    EXPECT_EQ(e.len, 6);
    EXPECT_EQ(le_caret_chars(&e), 5);
    le_left(&e, 0);
    le_left(&e, 1);
    le_left(&e, 1); // selects "éc"
    int from, to;
    le_selection(&e, &from, &to);
    EXPECT_EQ(std::string(buf + from, (size_t)(to - from)), "éc");
    EXPECT_EQ(le_insert(&e, "€", 3), 1); // replaces 3 bytes with 3
    EXPECT_STREQ(buf, "ab€d");
    EXPECT_EQ(le_insert(&e, "€", 3), 0); // 9 bytes would not fit in 7
    EXPECT_STREQ(buf, "ab€d");
    EXPECT_EQ(le_backspace(&e), 1);
    EXPECT_STREQ(buf, "abd");
    le_home(&e, 0);
    EXPECT_EQ(le_left(&e, 0), 0); // at the start: left to the caller
    le_end(&e, 1);
    EXPECT_EQ(le_delete(&e), 1);
    EXPECT_STREQ(buf, "");
    le_set(&e, "ééééé"); // ten bytes: cut to three whole characters
    EXPECT_STREQ(buf, "ééé");
}

} // namespace
