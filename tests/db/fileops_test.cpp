// The default file calls: reads see every write made through the handle, also
// after the file grew or was cut since the first read.
#include "db/dbfile.h"
#include "tests/common/testdir.h"

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

std::string read_at(int fd, size_t n, int64_t off) {
    std::string s(n, '?');
    long got = dbf_read_full(fd, s.data(), n, off);
    s.resize(got > 0 ? (size_t)got : 0);
    return s;
}

TEST(DbFileOps, ReadsFollowWritesGrowthAndTruncation) {
    TempDir dir;
    const DbFileOps *ops = dbf_default_ops();
    write_file("f.d01", std::string(100, 'a'));
    int fd = ops->open("f.d01", DBF_READWRITE);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(read_at(fd, 4, 0), "aaaa"); // first read
    ASSERT_EQ(dbf_write_full(fd, "bb", 2, 10), 2);
    EXPECT_EQ(read_at(fd, 4, 9), "abba");
    ASSERT_EQ(dbf_write_full(fd, "cccc", 4, 100), 4); // grows the file
    EXPECT_EQ(read_at(fd, 6, 98), "aacccc");
    EXPECT_EQ(read_at(fd, 10, 100), "cccc"); // short at the end
    ASSERT_EQ(ops->truncate(fd, 50), 0);
    EXPECT_EQ(read_at(fd, 4, 48), "aa");
    EXPECT_EQ(read_at(fd, 4, 60), "");
    EXPECT_EQ(ops->close(fd), 0);
    // Reopened: the file as it is now.
    fd = ops->open("f.d01", DBF_READ);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(read_at(fd, 100, 0), std::string(10, 'a') + "bb" + std::string(38, 'a'));
    EXPECT_EQ(ops->close(fd), 0);
}

// Another program cutting the file while it is mapped: the read falls back
// to the file as it is now instead of faulting.
TEST(DbFileOps, FileCutShortByAnotherProgramReadsShort) {
    TempDir dir;
    const DbFileOps *ops = dbf_default_ops();
    write_file("f.d01", std::string(3 * 4096, 'a'));
    int fd = ops->open("f.d01", DBF_READ);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(read_at(fd, 4, 0), "aaaa");
    ASSERT_EQ(truncate("f.d01", 100), 0);
    EXPECT_EQ(read_at(fd, 4096, 8192), "");
    EXPECT_EQ(read_at(fd, 8, 96), "aaaa");
    EXPECT_EQ(ops->close(fd), 0);
}

} // namespace
