// The program's help content: every help topic that a form or graph definition of
// the string table names has a topic in the help source and in the built PVN.hlp,
// and the text fits the help window.
#include "lists/helpcompile.h"
#include "lists/helpfile.h"
#include "ports/headless/headless.h"
#include "support/resources.h"
#include "tests/common/testdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

const int kWindowColumns = 56; // list 4 of the topic window

struct Token {
    std::string text;
    bool quoted;
};

// Splits a definition line into its word and number tokens the way the
// definition reader does: blanks separate, '...' quotes, '@' escapes the next
// character, parentheses only bracket.
std::vector<Token> tokens(const std::string &line) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '(' || c == ')') {
            i++;
            continue;
        }
        Token token{"", c == '\''};
        if (token.quoted) i++;
        while (i < line.size()) {
            c = line[i];
            if (token.quoted ? c == '\'' : (c == ' ' || c == '(' || c == ')')) break;
            if (c == '@' && i + 1 < line.size()) c = line[++i];
            token.text += c;
            i++;
        }
        if (token.quoted && i < line.size()) i++; // the closing quote
        out.push_back(token);
    }
    return out;
}

// Every help topic named in the string table: a graph definition's "? 'Topic'"
// line, and the '?' option of form headers, groups and items.
std::set<std::string> named_topics() {
    std::set<std::string> topics;
    for (int e = 0; e < res_table_count; e++) {
        std::vector<Token> line = tokens(res_table[e].text);
        if (line.empty() || line[0].quoted || line[0].text.size() != 1) continue;
        size_t from = line[0].text == "?" ? 0 : 1;
        for (size_t t = from; t + 1 < line.size(); t++)
            if (!line[t].quoted && !line[t].text.empty() && line[t].text[0] == '?')
                topics.insert(line[t + 1].text);
    }
    return topics;
}

std::string help_source() {
    return read_file(source_dir() + "/resources/help/pvn_help.txt");
}

// The titles of every topic of a help file, in index order.
std::vector<std::string> titles_of(const std::string &path) {
    std::vector<std::string> titles;
    HelpFile help{};
    if (!help_file_open(&help, path.c_str(), "PVN.hlp")) return titles;
    char title[HELP_TITLE_SIZE];
    for (int i = 0; i < help.count; i++)
        if (help_file_title(&help, i, title)) titles.push_back(title);
    help_file_close(&help);
    return titles;
}

} // namespace

TEST(HelpContent, TokensOfDefinitionLines) {
    std::vector<Token> line = tokens("I -1 -1 64 19 'Savings Projection' 5 ? 'A (B)' ?x Word");
    ASSERT_EQ(line.size(), 11u);
    EXPECT_EQ(line[5].text, "Savings Projection");
    EXPECT_EQ(line[8].text, "A (B)");
    EXPECT_EQ(line[9].text, "?x");
    EXPECT_EQ(tokens("T 1 'child@'s'")[2].text, "child's");
}

TEST(HelpContent, SourceCompilesAndFitsTheWindow) {
    std::string source = help_source();
    ASSERT_FALSE(source.empty()) << "resources/help/pvn_help.txt missing";
    std::string out, error;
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
    std::string source = help_source();
    std::string out, error;
    ASSERT_EQ(help_compile(source.data(), source.size(), nullptr, 0, &out, &error), 1) << error;
    TempDir dir;
    write_file(dir.file("PVN.hlp"), out);
    std::vector<std::string> list = titles_of(dir.file("PVN.hlp"));
    std::set<std::string> titles(list.begin(), list.end());
    for (const std::string &topic : named)
        EXPECT_TRUE(titles.count(topic)) << "no help topic '" << topic << "'";
}

TEST(HelpContent, BuiltHelpFileHasEveryNamedTopic) {
    std::string built = binary_dir() + "/data/PVN.hlp";
    if (!std::filesystem::exists(built)) GTEST_SKIP() << "no " << built;
    std::vector<std::string> list = titles_of(built);
    std::set<std::string> titles(list.begin(), list.end());
    std::set<std::string> named = named_topics();
    named.insert("Keystrokes and Shortcuts");
    for (const std::string &topic : named)
        EXPECT_TRUE(titles.count(topic)) << "PVN.hlp lacks '" << topic << "'";
}
