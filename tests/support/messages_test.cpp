// Message texts and fatal stops.
#include "toolkit/toolkit.h"
#include "support/messages.h"
#include "tests/common/testdir.h"

#include <fstream>
#include <gtest/gtest.h>

TEST(Messages, TextByNumber) {
    EXPECT_STREQ(message_text(101), "Out of memory.");
    EXPECT_STREQ(message_text(150), "Error 150.");
    EXPECT_STREQ(message_text(15), "Fatal error: Error writing file '%s.'");
}

TEST(MessagesDeath, FatalExitsWithMessageNumber) {
    EXPECT_EXIT(fatal_message(15, "PVN.d01"), testing::ExitedWithCode(15),
                "Fatal error: Error writing file 'PVN.d01.'");
}

TEST(MessagesDeath, DebugFileOnlyWithMarker) {
    TempDir dir;
    EXPECT_EXIT(fatal_message(7), testing::ExitedWithCode(7), "Out of memory");
    EXPECT_EQ(read_file(dir.file("debug")), "");
    EXPECT_FALSE(std::ifstream(dir.file("debug")).good());
    write_file(dir.file("tkdebug"), "");
    EXPECT_EXIT(fatal_message(7), testing::ExitedWithCode(7), "Out of memory");
    EXPECT_EQ(read_file(dir.file("debug")), "fatal: Fatal error: Out of memory.\n");
}
