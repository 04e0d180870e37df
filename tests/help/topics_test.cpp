// The program's help content: every help topic that a form or graph definition of
// the string table names has a topic in the help source and in the built PVN.hlp,
// and the text fits the help window.
#include "funds/mfdata.h"
#include "lists/helpcompile.h"
#include "lists/helpcompile_family.h"
#include "lists/helpfile.h"
#include "ports/headless/headless.h"
#include "support/resources.h"
#include "tests/common/testdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int kWindowColumns = 50; // what list 4 of the topic window shows beside its scroll bar

// Being a set, it holds a topic named by several definitions once.
std::set<std::string> named_topics() {
    return help_string_table_topics();
}

std::string help_source() {
    return read_file(source_dir() + "/resources/help/pvn_help.txt");
}

// The titles of every topic of a help file, in index order.
std::vector<std::string> titles_of(const std::string &path) {
    std::vector<std::string> titles;
    HelpFile help{};
    // A file that does not open gives an empty list, the same as a file without topics, so a
    // caller that needs the file must check for that.
    if (!help_file_open(&help, path.c_str(), "PVN.hlp")) return titles;
    char title[HELP_TITLE_SIZE];
    for (int i = 0; i < help.count; i++)
        if (help_file_title(&help, i, title)) titles.push_back(title);
    help_file_close(&help);
    return titles;
}

} // namespace

TEST(HelpContent, TokensOfDefinitionLines) {
    std::vector<std::string> words;
    std::vector<bool> quoted;
    // The line splits into 11 words: a quoted text counts as one even with spaces inside, so
    // 'Savings Projection' is word 5 and 'A (B)' word 8.
    help_definition_tokens("I -1 -1 64 19 'Savings Projection' 5 ? 'A (B)' ?x Word", &words,
                           &quoted);
    ASSERT_EQ(words.size(), 11u);
    EXPECT_EQ(words[5], "Savings Projection");
    EXPECT_TRUE(quoted[5]);
    EXPECT_EQ(words[8], "A (B)");
    // A question mark joined to other characters stays part of one unquoted word, while the lone
    // one earlier in the line is word 7 by itself.
    EXPECT_EQ(words[9], "?x");
    EXPECT_FALSE(quoted[9]);
    // The same vectors are passed again, and word 2 is now the quoted text, so the call replaces
    // the old words instead of adding to them. Inside quotes, @' stands for a plain quote.
    help_definition_tokens("T 1 'child@'s'", &words, &quoted);
    EXPECT_EQ(words[2], "child's");
}

TEST(HelpContent, SourceCompilesAndFitsTheWindow) {
    std::string source = help_source();
    ASSERT_FALSE(source.empty()) << "resources/help/pvn_help.txt missing";
    std::string out, error;
    // No families are passed, so only topics of the source itself are measured here.
    ASSERT_EQ(help_compile(source.data(), source.size(), nullptr, 0, &out, &error), 1) << error;

    TempDir dir;
    write_file(dir.file("PVN.hlp"), out);
    HelpFile help{};
    ASSERT_TRUE(help_file_open(&help, "PVN.hlp", "PVN.hlp"));
    std::vector<std::string> lines;
    auto keep = [](void *context, const char *line) {
        static_cast<std::vector<std::string> *>(context)->push_back(line);
        return 1;
    };
    for (int i = 0; i < help.count; i++) {
        char title[HELP_TITLE_SIZE];
        // The callback only appends. Without this clear, a topic with no text would pass on the
        // lines of the one before it.
        lines.clear();
        ASSERT_EQ(help_file_read_topic(&help, i, title, keep, &lines), HELP_OK);
        EXPECT_FALSE(lines.empty()) << "topic '" << title << "' has no text";
        for (const std::string &line : lines)
            EXPECT_LE((int)line.size(), kWindowColumns) << title << ": " << line;
    }
    help_file_close(&help);
}

TEST(HelpContent, EveryNamedTopicIsInTheHelp) {
    std::set<std::string> named = named_topics();
    // The scan sees the definitions at all (a form header's topic).
    EXPECT_TRUE(named.count("Savings Projection (Projection)"));
    // These two known names guard the loop at the end, which would pass without checking anything
    // if the scan found no topics.
    EXPECT_TRUE(named.count("Keystrokes and Shortcuts"));
    std::string source = help_source();
    std::string out, error;
    // Compiled without families, so a named topic has to come from the help source and cannot be
    // supplied by a database.
    ASSERT_EQ(help_compile(source.data(), source.size(), nullptr, 0, &out, &error), 1) << error;
    TempDir dir;
    write_file(dir.file("PVN.hlp"), out);
    std::vector<std::string> list = titles_of(dir.file("PVN.hlp"));
    std::set<std::string> titles(list.begin(), list.end());
    for (const std::string &topic : named)
        EXPECT_TRUE(titles.count(topic)) << "no help topic '" << topic << "'";
}

TEST(HelpContent, BuiltHelpFileHasEveryNamedTopicAndEveryFamily) {
    std::string data = binary_dir() + "/data";
    std::vector<std::string> list = titles_of(data + "/PVN.hlp");
    // Stops here when the file is absent or unreadable, rather than reporting each topic as
    // lacking.
    ASSERT_FALSE(list.empty()) << "the build wrote no " << data << "/PVN.hlp";
    std::set<std::string> titles(list.begin(), list.end());
    std::set<std::string> named = named_topics();
    for (const std::string &topic : named)
        EXPECT_TRUE(titles.count(topic)) << "PVN.hlp lacks '" << topic << "'";

    // Every family of the sample database beside it has its description.
    TempDir dir;
    // mf_open takes no path, so the folder with the database has to be current before the call.
    ASSERT_EQ(chdir(data.c_str()), 0);
    ASSERT_TRUE(mf_open());
    // Counted so that a database with no families fails the test instead of skipping the loop
    // unnoticed.
    int families = 0;
    for (int f = mf_family_first(); f >= 0; f = mf_family_next(), families++)
        EXPECT_TRUE(titles.count(help_family_title(mf_family_name(f)))) << mf_family_name(f);
    mf_close();
    // Goes back to the temporary folder once the database is closed.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    EXPECT_GT(families, 0);
    for (const char *doc : {"pvnstart.txt", "pvnart.txt", "pvnnews.txt"})
        EXPECT_EQ(read_file(data + "/" + doc), read_file(source_dir() + "/resources/docs/" + doc))
            << doc;
}
