// What the ports' save dialogs may do with a chosen name: the program answers
// for its own file type, and of a type it does not know only a new file is taken.
#include "toolkit/toolkit.h"
#include "tests/common/testdir.h"

#include <gtest/gtest.h>

#include <string>

TEST(SaveTarget, TheProgramAnswersForItsTypeAndOtherTypesTakeOnlyNewFiles) {
    TempDir dir;
    std::string record(112, '\0');
    record[0] = 1; // a savings projection
    write_file(dir.file("plan.pvn"), record);
    write_file(dir.file("PVN.d01"), "fund database pages");
    struct Case {
        const char *name, *type;
        int target;
        const char *said;
    } cases[] = {
        {"plan.pvn", "PVN", TK_SAVE_REPLACE, "'plan.pvn' already exists. Replace it?"},
        {"PVN.d01", "PVN", TK_SAVE_REFUSED,
         "'PVN.d01' is not a projection file and is not replaced. Choose another name."},
        {"new.pvn", "PVN", TK_SAVE_NEW, ""},
        // A name the system cannot look at is refused with the system's reason.
        {"PVN.d01/x.pvn", "PVN", TK_SAVE_REFUSED, "'x.pvn' cannot be used: Not a directory."},
        {"plan.pvn", "TXT", TK_SAVE_REFUSED,
         "'plan.pvn' already exists and is not replaced. Choose another name."},
        {"new.txt", "TXT", TK_SAVE_NEW, ""},
        {"", "PVN", TK_SAVE_REFUSED, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " as " + c.type);
        std::string path = c.name[0] ? dir.file(c.name) : "";
        char why[256] = "left over";
        EXPECT_EQ(tk_save_target(path.c_str(), c.type, why, sizeof why), c.target);
        EXPECT_STREQ(why, c.said);
    }
    EXPECT_EQ(read_file(dir.file("PVN.d01")), "fund database pages");
}
