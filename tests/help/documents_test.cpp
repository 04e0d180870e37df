// The three documents shown by the text viewers: present, plain ASCII, lines that
// fit the viewer and the 72-column printout, and one printed page per article.
#include "tests/common/testdir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(Documents, FitTheViewerAndThePrintout) {
    for (const char *name : {"pvnstart.txt", "pvnart.txt", "pvnnews.txt"}) {
        std::string text = read_file(source_dir() + "/resources/docs/" + name);
        ASSERT_FALSE(text.empty()) << name;
        int number = 0;
        for (const std::string &line : lines_of(text)) {
            number++;
            EXPECT_LE(line.size(), 72u) << name << " line " << number;
            for (unsigned char c : line)
                EXPECT_TRUE(c == '\f' || (c >= 32 && c < 127)) << name << " line " << number;
            EXPECT_TRUE(line.empty() || line.back() != ' ') << name << " line " << number;
        }
    }
}

// An article heading: "N. TITLE" in capitals at the start of a line.
bool is_article_heading(const std::string &line) {
    if (line.size() < 4 || line[0] < '1' || line[0] > '9' || line.compare(1, 2, ". ") != 0)
        return false;
    for (char c : line)
        if (c >= 'a' && c <= 'z') return false;
    return true;
}

TEST(Documents, EveryArticleStartsAPrintedPage) {
    std::vector<std::string> lines =
        lines_of(read_file(source_dir() + "/resources/docs/pvnart.txt"));
    int articles = 0;
    for (size_t i = 0; i < lines.size(); i++) {
        if (!is_article_heading(lines[i])) continue;
        articles++;
        ASSERT_GE(i, 1u);
        EXPECT_EQ(lines[i - 1], "\f") << lines[i];
    }
    EXPECT_EQ(articles, 6);
}
