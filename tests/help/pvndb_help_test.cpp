// pvndb help, the built tool: the help file from a source and a database, the
// family descriptions file, and failures that leave an existing file alone.
#include "lists/helpcompile_family.h"
#include "lists/helpfile.h"
#include "tests/common/testdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Runs pvndb with the arguments in the current folder; its exit status.
int pvndb(const std::string &args) {
    // Both streams land in fixed files of the current folder and each run overwrites them, so a
    // test has to read err.txt before it calls pvndb again.
    std::string command = binary_dir() + "/bin/pvndb " + args + " >out.txt 2>err.txt";
    int status = std::system(command.c_str());
    // std::system gives a wait status, not the exit code, so it must be unpacked; a run that did
    // not exit normally gives -1, which no check for 0 accepts.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Gives the topic's index in the file. The -2 for a file that does not open fails both kinds of
// check made below, equal to 0 and greater than 0.
int find(const std::string &file, const std::string &title) {
    HelpFile help{};
    if (!help_file_open(&help, file.c_str(), "PVN.hlp")) return -2;
    int i = help_file_find(&help, title.c_str());
    help_file_close(&help);
    return i;
}

} // namespace

TEST(PvndbHelp, CompilesTheSourceWithTheFamiliesOfADatabase) {
    TempDir dir;
    ASSERT_EQ(pvndb("sample --out . --funds 60 --families 6"), 0) << read_file("err.txt");
    write_file("help.txt", "preamble\n@Keystrokes and Shortcuts\nF1 is help.\n");
    ASSERT_EQ(pvndb("help --source help.txt --db . --out PVN.hlp"), 0) << read_file("err.txt");
    // Text before the first @ line makes no topic, so the first heading has index 0 and the family
    // topics come after it.
    EXPECT_EQ(find("PVN.hlp", "Keystrokes and Shortcuts"), 0);
    // "Other" too: Fund Detail asks for the family of any fund.
    EXPECT_GT(find("PVN.hlp", help_family_title("Other")), 0);

    // Descriptions from a CSV file with a name and a description column.
    ASSERT_EQ(pvndb("dump . --families fam.csv"), 0) << read_file("err.txt");
    // Takes the first field of the first data row: with a header of "name,x" the newline is at 6,
    // so the row starts at 7.
    std::string first = read_file("fam.csv");
    size_t line = first.find('\n') + 1;
    std::string name = first.substr(line, first.find(',', line) - line);
    // A quoted field loses its two quotes: "Bond" with quotes has 6 characters and the middle 4
    // are kept.
    if (!name.empty() && name[0] == '"') name = name.substr(1, name.size() - 2);
    // The extra city column in front shows that columns are found by their header, not by
    // position.
    write_file("desc.csv",
               "city,name,description\nX,\"" + name + "\",\"A family, described, with commas.\"\n");
    ASSERT_EQ(pvndb("help --source help.txt --db . --descriptions desc.csv --out PVN.hlp"), 0)
        << read_file("err.txt");
    HelpFile help{};
    ASSERT_TRUE(help_file_open(&help, "PVN.hlp", "PVN.hlp"));
    int i = help_file_find(&help, help_family_title(name).c_str());
    ASSERT_GT(i, 0) << name;
    std::string text;
    char title[HELP_TITLE_SIZE];
    // A lambda without captures converts to a plain function pointer, so the string travels
    // through the context argument. Lines arrive without a newline, hence the one added here.
    auto keep = [](void *c, const char *l) {
        *static_cast<std::string *>(c) += std::string(l) + "\n";
        return 1;
    };
    EXPECT_EQ(help_file_read_topic(&help, i, title, keep, &text), HELP_OK);
    EXPECT_EQ(text, "A family, described, with commas.\n");
    help_file_close(&help);
}

TEST(PvndbHelp, FailuresLeaveTheOldFileAndSayWhy) {
    TempDir dir;
    write_file("good.txt", "@A\na\n");
    ASSERT_EQ(pvndb("help --source good.txt --out PVN.hlp"), 0) << read_file("err.txt");
    // Every failing case below must leave exactly these bytes.
    std::string before = read_file("PVN.hlp");
    const struct {
        std::string args, message;
    } cases[] = {
        {"help --source missing.txt --out PVN.hlp", "cannot read missing.txt"},
        {"help --source bad.txt --out PVN.hlp", "line 3: topic title 'A' is used twice"},
        {"help --source good.txt --db nowhere --out PVN.hlp", "no folder nowhere"},
        {"help --source good.txt --descriptions missing.csv --out PVN.hlp", "cannot read"},
        {"help --source good.txt --descriptions nocols.csv --out PVN.hlp",
         "needs the columns \"name\" and \"description\""},
        {"help --source good.txt --out nodir/PVN.hlp", "cannot write nodir/PVN.hlp"},
        {"help --check-topics --source good.txt --out PVN.hlp",
         "no topic 'Savings Projection (Projection)', which a definition names"},
    };
    write_file("bad.txt", "@A\n@B\n@A\n");
    write_file("nocols.csv", "name,city\nA,B\n");
    for (const auto &c : cases) {
        EXPECT_NE(pvndb(c.args), 0) << c.args;
        EXPECT_NE(read_file("err.txt").find(c.message), std::string::npos)
            << c.args << ": " << read_file("err.txt");
        EXPECT_EQ(read_file("PVN.hlp"), before) << c.args;
    }
}
