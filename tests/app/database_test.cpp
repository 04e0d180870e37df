// Start-up with the real fund data module: a database that cannot be opened,
// or one of another version, ends the program with its message before any
// window opens.
#include "app/shell.h"
#include "db/db.h"
#include "db/dbbuild.h"
#include "funds/mfdata.h"
#include "ports/headless/headless.h"
#include "tests/common/testdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

struct Database : ::testing::Test {
    TempDir dir;
    void SetUp() override {
        ASSERT_TRUE(hl_reset());
        shell_reset();
        shell_set_parts(nullptr);
        unsetenv("DBDPATH");
        unsetenv("DBFPATH");
    }
    void TearDown() override { mf_close(); }
};

TEST_F(Database, DataFileWithoutItsDictionaryIsUnavailable) {
    ASSERT_TRUE(write_file(dir.file("PVN.d01"), std::string(1024, '\0')));
    EXPECT_EQ(hl_start(), 0);
    EXPECT_EQ(hl_boxes(), (std::vector<std::string>{"error: Database unavailable."}));
    EXPECT_TRUE(hl_window_titles().empty());
    EXPECT_TRUE(hl_ended());
}

// A database whose version record carries another tag.
void write_other_version(void) {
    DbbSchema *s = dbb_new(1024);
    int f = dbb_file(s, "PVN.d01", 0, 0);
    int version = dbb_record(s, f, false); // record type 0
    int sys = dbb_record(s, f, true);
    dbb_field(s, version, 'c', 16, 0); // tag
    dbb_field(s, version, 's', 2, 0);  // year
    dbb_field(s, version, 'C', 238, 0);
    int set = dbb_set(s, 'l', sys); // set 0: system -> version
    dbb_member(s, set, version);
    ASSERT_EQ(dbb_write(s, ".", "PVN"), 0);
    dbb_free(s);
    ASSERT_EQ(d_open("PVN", "x"), 0);
    char record[256] = "PVN1";
    ASSERT_EQ(d_fillnew(version, record), 0);
    ASSERT_EQ(d_connect(set), 0);
    d_close();
}

TEST_F(Database, OtherVersionIsRefusedNamingTheProgram) {
    write_other_version();
    EXPECT_EQ(hl_start(), 0);
    EXPECT_EQ(hl_boxes(), (std::vector<std::string>{
                              "error: The database found is invalid for this version of PVN!"}));
    EXPECT_TRUE(hl_window_titles().empty());
    EXPECT_TRUE(hl_ended());
}

} // namespace
