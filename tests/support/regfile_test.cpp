// Files that must be regular files: a FIFO, a device or a directory under the
// name of a help, settings or projection file is refused at once, by name,
// and never read (a FIFO without a writer would block, /dev/zero never ends).
#include "support/regfile.h"

#include "lists/helpfile.h"
#include "ports/headless/headless.h"
#include "projections/projrecfile.h"
#include "support/dct.h"
#include "support/messages.h"
#include "tests/common/testdir.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each special file under the name, and a link to each.
struct Special {
    const char *what;
    std::function<void(const std::string &)> make;
};

// Builds the cases afresh for one test directory. The FIFO link needs that directory because its
// target is a second file, named fifo, beside the link; the lambda holds its own copy of the
// string, so it stays valid after this call returns.
std::vector<Special> specials(const std::string &dir) {
    return {
        {"a FIFO", [](const std::string &p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
        {"a link to a FIFO",
         [dir](const std::string &p) {
             // The result is not asserted: the second test makes this case three times in one pass
             // and removes only the link in between, so the later calls find the FIFO already
             // there.
             mkfifo((dir + "/fifo").c_str(), 0644);
             ASSERT_EQ(symlink((dir + "/fifo").c_str(), p.c_str()), 0);
         }},
        {"/dev/zero", [](const std::string &p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); }},
        {"a directory", [](const std::string &p) { ASSERT_EQ(mkdir(p.c_str(), 0755), 0); }},
    };
}

// unlink removes a link itself and not its target, so /dev/zero and the shared FIFO are untouched.
// It fails on a directory, which rmdir then takes.
void remove_any(const std::string &p) {
    if (unlink(p.c_str()) != 0) rmdir(p.c_str());
}

TEST(RegularFiles, OnlyRegularFilesOpen) {
    TempDir dir;
    ASSERT_TRUE(write_file("plain", "bytes"));
    // A link to a regular file must open, so what counts is the file a link leads to and not that
    // it is a link.
    ASSERT_EQ(symlink("plain", "link"), 0);
    for (const char *name : {"plain", "link"}) {
        int fd = reg_open(name, O_RDONLY, 0);
        ASSERT_GE(fd, 0) << name;
        EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "an ordinary blocking handle";
        close(fd);
    }
    for (const Special &s : specials(dir.path())) {
        s.make("special");
        // Cleared so that a value left by an earlier call cannot satisfy the errno check below.
        errno = 0;
        EXPECT_EQ(reg_open("special", O_RDONLY, 0), -1) << s.what;
        EXPECT_EQ(errno, REG_NOT_REGULAR) << s.what;
        EXPECT_EQ(reg_fopen("special", "r+b"), nullptr) << s.what;
        remove_any("special");
    }
    // An absent name keeps the system's own reason, so a caller can tell it from a refused one.
    EXPECT_EQ(reg_open("missing", O_RDONLY, 0), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST(RegularFiles, HelpSettingsAndProjectionFilesRefuseSpecialFiles) {
    TempDir dir;
    ASSERT_TRUE(hl_reset());
    for (const Special &s : specials(dir.path())) {
        SCOPED_TRACE(s.what);
        s.make(dir.file("PVN.hlp"));
        HelpFile help;
        // Boxes add up over the cases; without this the count of exactly one would hold only in
        // the first pass.
        hl_clear_boxes();
        EXPECT_EQ(help_file_open(&help, dir.file("PVN.hlp").c_str(), "PVN.hlp"), 0);
        ASSERT_EQ(hl_boxes().size(), 1u);
        EXPECT_NE(hl_boxes()[0].find("PVN.hlp"), std::string::npos) << hl_boxes()[0];
        remove_any(dir.file("PVN.hlp"));

        s.make(dir.file("plan.prj"));
        ProjectionRecord rec;
        EXPECT_EQ(proj_file_read(dir.file("plan.prj").c_str(), &rec), MSG_CANNOT_OPEN_FILE);
        remove_any(dir.file("plan.prj"));

        s.make(dir.file("PVN.ini"));
        EXPECT_EQ(dct_open_in("PVN.ini", dir.path().c_str()), nullptr);
        remove_any(dir.file("PVN.ini"));
        // Only the FIFO link case leaves this file; in the other passes both calls in remove_any
        // just fail.
        remove_any(dir.file("fifo"));
    }
}

} // namespace
