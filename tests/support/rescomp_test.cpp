// The string table compiler: escapes reach the generated table as the bytes they name.
#include "tests/common/testdir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

// rescomp is built into the same bin/ folder as this test program.
static std::string rescomp_path(void) {
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return binary_dir() + "/bin/rescomp";
    std::string path(exe, (size_t)n);
    return path.substr(0, path.rfind('/')) + "/rescomp";
}

TEST(Rescomp, EscapesBecomeTheirBytes) {
    TempDir dir;
    write_file(dir.file("t.txt"), "# comment\n7 \"say \\\"hi\\\" \\\\ \\x41\\xe9\\t\"\n");
    std::string cmd = rescomp_path() + " " + dir.file("out.cpp") + " " + dir.file("t.txt");
    ASSERT_EQ(system(cmd.c_str()), 0);
    std::string out = read_file(dir.file("out.cpp"));
    // The C++ literal of: say "hi" \ A<e9><tab> (bytes above 127 are written as they are)
    EXPECT_NE(out.find("{7, \"say \\\"hi\\\" \\\\ A\xe9\\011\"}"), std::string::npos) << out;
}

TEST(Rescomp, DuplicateIdsAndBadEscapesFail) {
    TempDir dir;
    std::string tool = rescomp_path() + " " + dir.file("out.cpp") + " ";
    write_file(dir.file("dup.txt"), "5 \"a\"\n5 \"b\"\n");
    EXPECT_NE(system((tool + dir.file("dup.txt") + " 2>/dev/null").c_str()), 0);
    write_file(dir.file("bad.txt"), "5 \"\\xZ1\"\n");
    EXPECT_NE(system((tool + dir.file("bad.txt") + " 2>/dev/null").c_str()), 0);
}
