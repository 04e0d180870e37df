// Message texts and fatal stops.
#include "toolkit/toolkit.h"
#include "ports/headless/headless.h"
#include "support/messages.h"
#include "tests/common/testdir.h"

#include <cstdlib>
#include <fstream>
#include <unistd.h>
#include <gtest/gtest.h>

TEST(Messages, TextByNumber) {
    EXPECT_STREQ(message_text(101), "Out of memory.");
    EXPECT_STREQ(message_text(150), "Error 150.");
    EXPECT_STREQ(message_text(15), "Fatal error: Error writing file '%s.'");
}

TEST(MessagesDeath, FatalExitsWithMessageNumber) {
    // The test port started, as a port is in the program: the stops show in its
    // fatal box.
    ASSERT_TRUE(hl_reset());
    EXPECT_EXIT(fatal_message(15, "PVN.d01"), testing::ExitedWithCode(15),
                "Fatal error: Error writing file 'PVN.d01.'");
    // A number the table has no text for still stops with something to read.
    EXPECT_EXIT(fatal_message(150), testing::ExitedWithCode(150), "Error 150\\.");
}

// Without a port the text of a stop goes to standard error; once a port has
// started, to the port's fatal box (the test port's also prints "PVN fatal:").
TEST(MessagesDeath, AStopShowsInThePortsBoxOnceAPortHasStarted) {
    fatal_set_show(nullptr);
    EXPECT_EXIT(fatal_message(7), testing::ExitedWithCode(7), "^fatal: Fatal error: Out of memory");
    ASSERT_TRUE(hl_reset());
    EXPECT_EXIT({ fatal_message(7); }, testing::ExitedWithCode(7),
                "^PVN fatal: Fatal error: Out of memory");
}

// The debug file of a fatal stop goes to the user's cache folder, not into
// the data folder (the current one), and never through a link.
TEST(MessagesDeath, DebugFileOnlyWithMarker) {
    TempDir dir;
    setenv("XDG_CACHE_HOME", dir.file("cache").c_str(), 1);
    EXPECT_EXIT(fatal_message(7), testing::ExitedWithCode(7), "Out of memory");
    EXPECT_FALSE(std::ifstream(dir.file("cache/pvn/debug")).good());
    write_file(dir.file("tkdebug"), "");
    EXPECT_EXIT(fatal_message(7), testing::ExitedWithCode(7), "Out of memory");
    EXPECT_EQ(read_file(dir.file("cache/pvn/debug")), "fatal: Fatal error: Out of memory.\n");
    EXPECT_FALSE(std::ifstream(dir.file("debug")).good());
    write_file(dir.file("elsewhere"), "kept");
    ASSERT_EQ(unlink(dir.file("cache/pvn/debug").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("elsewhere").c_str(), dir.file("cache/pvn/debug").c_str()), 0);
    EXPECT_EXIT(fatal_message(7), testing::ExitedWithCode(7), "Out of memory");
    EXPECT_EQ(read_file(dir.file("elsewhere")), "kept");
    unsetenv("XDG_CACHE_HOME");
}
