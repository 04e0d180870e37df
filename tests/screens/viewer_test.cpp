// The text viewers and the About box through the headless port.
#include "app/viewers.h"
#include "tests/screens/screens.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The line holding just a form feed becomes an empty entry in the list, while in print it ends the
// page: the text before it lands on page one and the rest on page two. The list check also shows
// that spaces at the end of a line are cut.
TEST_F(Screens, PageBreakShowsEmptyAndStartsAPrintedPage) {
    ASSERT_TRUE(write_file(dir.file("pvnart.txt"), "First article   \n\f\nSecond article\nend\n"));
    ASSERT_TRUE(hl_menu(CMD_ARTICLES));
    TkWindow *w = hl_find_window("Articles");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(list_of(w, VIEW_ID_LIST),
              (std::vector<std::string>{"First article", "", "Second article", "end"}));
    press(w, 'p');
    const std::vector<HlPage> &pages = hl_printed_pages();
    ASSERT_EQ(pages.size(), 2u);
    // Looks for the text inside a line instead of comparing whole lines, so margins or other text
    // printed around it do not matter.
    auto has = [](const HlPage &p, const char *text) {
        for (const std::string &l : p.lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has(pages[0], "First article"));
    EXPECT_FALSE(has(pages[0], "Second article"));
    EXPECT_TRUE(has(pages[1], "Second article"));
}

// An entry holds at most 127 characters, so 300 split into 127 + 127 + 46. The file has no newline
// at its end, yet "short" still counts as a line.
TEST_F(Screens, LongLinesGoOnAsTheNextEntry) {
    std::string long_line(300, 'x');
    ASSERT_TRUE(write_file(dir.file("pvnnews.txt"), long_line + "\nshort"));
    StrList *l = text_file_read("pvnnews.txt", false);
    ASSERT_NE(l, nullptr);
    std::vector<std::string> lines;
    // The texts are copied into strings here because the list is freed before they are compared.
    for (StrEntry *e = sl_first(l); e; e = sl_next(l, e))
        lines.push_back(sl_text(e));
    sl_free(l);
    EXPECT_EQ(lines, (std::vector<std::string>{std::string(127, 'x'), std::string(127, 'x'),
                                               std::string(46, 'x'), "short"}));
}

// The longest lines of each bundled document, shown in its viewer, appear whole.
TEST_F(Screens, BundledDocumentsShowTheirLongestLinesWhole) {
    for (const char *name : {VIEW_FILE_START, VIEW_FILE_ARTICLES, VIEW_FILE_NEWS}) {
        std::vector<std::string> lines;
        std::string text = read_file(source_dir() + "/resources/docs/" + name), line;
        // The added newline flushes a last line that has none of its own; if the file does end in
        // one, the extra empty line is dropped below.
        for (char c : text + "\n") {
            if (c != '\n') {
                line += c;
                continue;
            }
            // Indentation is removed before the length is taken, so lines are ranked by their
            // visible text.
            while (!line.empty() && line[0] == ' ')
                line.erase(0, 1);
            if (!line.empty()) lines.push_back(line);
            line.clear();
        }
        // Equal lengths keep their file order, so the choice of ten is the same on each run.
        std::stable_sort(
            lines.begin(), lines.end(),
            [](const std::string &a, const std::string &b) { return a.size() > b.size(); });
        // Without the minimum, a document with fewer than ten lines would be padded with empty
        // strings.
        lines.resize(std::min<size_t>(lines.size(), 10));
        std::string longest;
        for (const std::string &l : lines)
            longest += l + "\n";
        ASSERT_TRUE(write_file(dir.file(name), longest));
        text_viewer_open(name);
        // The names are compared as std::string because comparing the char pointers would compare
        // addresses, not text.
        TkWindow *w = hl_find_window(name == std::string(VIEW_FILE_START)      ? "Getting Started"
                                     : name == std::string(VIEW_FILE_ARTICLES) ? "Articles"
                                                                               : "Newsletter");
        ASSERT_NE(w, nullptr) << name;
        std::string shown;
        // The newline between rows keeps a match from running across two of them, so a line that
        // was wrapped or cut makes the search fail.
        for (const std::string &row : hl_screen(w))
            shown += row + "\n";
        for (const std::string &l : lines)
            EXPECT_NE(shown.find(l), std::string::npos) << name << ": " << l;
        hl_close_box(w);
    }
}

TEST_F(Screens, MissingDocumentGivesTheMessageAndNoWindow) {
    ASSERT_TRUE(hl_menu(CMD_NEWSLETTER));
    // The full stop inside the quotes is part of the expected text. The whole list is compared, so
    // a second box would fail as well.
    EXPECT_EQ(hl_boxes(), (std::vector<std::string>{"error: Cannot open file 'pvnnews.txt.'"}));
    EXPECT_EQ(hl_find_window("Newsletter"), nullptr);
}

TEST_F(Screens, DocumentFoundAlongPathAndOpenedTwice) {
    TempDir other; // becomes current; the documents are in neither folder
    std::string docs = dir.path() + "/docs";
    ASSERT_EQ(mkdir(docs.c_str(), 0700), 0);
    ASSERT_TRUE(write_file(docs + "/pvnnews.txt", "News\n"));
    const char *old = getenv("PATH");
    // Copied at once, because the setenv below may invalidate the pointer getenv returned.
    std::string saved = old ? old : "";
    setenv("PATH", (docs + ":" + saved).c_str(), 1);
    text_viewer_open("pvnnews.txt");
    text_viewer_open("pvnnews.txt");
    setenv("PATH", saved.c_str(), 1);
    int count = 0;
    // Each comparison adds 0 or 1. Opening a document a second time makes another window instead
    // of reusing the first.
    for (const std::string &t : hl_window_titles())
        count += t == "Newsletter";
    EXPECT_EQ(count, 2);
}

TEST_F(Screens, AboutBoxAtStartUp) {
    TkWindow *w = hl_find_window("About PVN");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(text_of(w, ABOUT_ID_DATA_YEAR), "2025");
    std::string memory = text_of(w, ABOUT_ID_MEMORY);
    // Three characters for " KB" and at least one before them for the amount.
    EXPECT_GE(memory.size(), 4u);
    EXPECT_EQ(memory.substr(memory.size() - 3), " KB");
    EXPECT_NE(text_of(w, ABOUT_ID_VERSION).find("Polvane ver."), std::string::npos);
    // Getting Started opens the guide and closes the box.
    ASSERT_TRUE(write_file(dir.file("pvnstart.txt"), "Welcome\n"));
    press(w, 'g');
    EXPECT_EQ(hl_find_window("About PVN"), nullptr);
    EXPECT_NE(hl_find_window("Getting Started"), nullptr);
}

} // namespace
