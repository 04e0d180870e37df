// The help viewer through the headless port: the topics window, the topic window,
// their buttons and keys, F1 in a form and the Help command, over real help files.
#include "app/shell.h"
#include "forms/form.h"
#include "forms/formint.h"
#include "lists/helpcompile.h"
#include "lists/helpfile.h"
#include "app/vhelp.h"
#include "ports/headless/headless.h"
#include "support/findfile.h"
#include "support/memory.h"
#include "tests/common/testdir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char *kSource = "@Keystrokes and Shortcuts\n"
                      "F1 shows help.\n"
                      "@@Fund Selection\n"
                      "Choose conditions.\n"
                      "Press Report.\n"
                      "@Empty Topic\n"
                      "@Last Topic\n"
                      "The end.\n";

std::string compile(const char *source) {
    std::string out, error;
    EXPECT_EQ(help_compile(source, strlen(source), nullptr, 0, &out, &error), 1) << error;
    return out;
}

std::string title_of(TkWindow *w) {
    char title[256] = "";
    if (w) tk_window_title(w, title, sizeof title);
    return title;
}

// The entries of list 4 of a help window.
std::vector<std::string> list_of(TkWindow *w) {
    std::vector<std::string> lines;
    Form *f = form_of_window(w);
    if (!f) return lines;
    FormItem *it = form_find(f, VHELP_LIST, nullptr, nullptr);
    for (StrEntry *e = sl_first(it->list.entries); e; e = sl_next(it->list.entries, e))
        lines.push_back(sl_text(e));
    return lines;
}

bool enabled(TkWindow *w, int id) {
    FormItem *it = form_find(form_of_window(w), id, nullptr, nullptr);
    return it && (it->state & IS_ENABLED);
}

int cursor_of(TkWindow *w) {
    return form_find(form_of_window(w), VHELP_LIST, nullptr, nullptr)->list.cursor;
}

int open_nothing(int event, FormEvent *ev) {
    return 1;
}

class HelpViewer : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(hl_reset());
        form_reset_for_tests();
        help_reset_for_tests();
        hl_clear_boxes();
        startup_dir_set(dir.path().c_str());
        write_help(compile(kSource));
    }
    void TearDown() override {
        StrList *l = tk_window_list();
        for (StrEntry *e = sl_first(l); e; e = sl_next(l, e))
            tk_window_close((TkWindow *)sl_data(e));
        sl_free(l);
        hl_pending();
        help_reset_for_tests();
        mem_fail_reset();
    }
    void write_help(const std::string &bytes) { write_file(dir.file("PVN.hlp"), bytes); }
    // Presses a button of a window by its mnemonic, as Ctrl+letter does.
    void press(TkWindow *w, char letter) {
        tk_window_front(w);
        hl_pending();
        hl_key(letter - 'a' + 1, 0, 1);
    }
    TempDir dir;
};

} // namespace

TEST_F(HelpViewer, TopicsWindowListsTheIndexAndShowsTheSelectedTopic) {
    help_topics_open();
    TkWindow *topics = help_topics_window();
    ASSERT_NE(topics, nullptr);
    EXPECT_EQ(title_of(topics), "Help Topics");
    EXPECT_EQ(list_of(topics),
              (std::vector<std::string>{"Keystrokes and Shortcuts", "Fund Selection", "Empty Topic",
                                        "Last Topic"}));
    hl_key(TK_KEY_DOWN);
    press(topics, 'h');
    TkWindow *topic = help_topic_window();
    ASSERT_NE(topic, nullptr);
    EXPECT_EQ(title_of(topic), "Help: Fund Selection");
    EXPECT_EQ(list_of(topic), (std::vector<std::string>{"Choose conditions.", "Press Report."}));
    EXPECT_EQ(help_current_topic(), 1);

    // Help again brings the same topic window forward; the topics window
    // stays open and opening it again only brings it forward.
    help_topics_open();
    EXPECT_EQ(help_topics_window(), topics);
    EXPECT_EQ(hl_window_titles().front(), "Help Topics");
    EXPECT_TRUE(hl_boxes().empty());
}

TEST_F(HelpViewer, NextAndPrevStepThroughTheIndexAndStopAtTheEnds) {
    help_show_on("Keystrokes and Shortcuts");
    TkWindow *topic = help_topic_window();
    ASSERT_NE(topic, nullptr);
    EXPECT_FALSE(enabled(topic, VHELP_PREV));
    EXPECT_TRUE(enabled(topic, VHELP_NEXT));
    press(topic, 'n');
    press(topic, 'n');
    EXPECT_EQ(title_of(topic), "Help: Empty Topic");
    EXPECT_EQ(list_of(topic), std::vector<std::string>{"No help on this topic."});
    press(topic, 'n');
    EXPECT_EQ(title_of(topic), "Help: Last Topic");
    EXPECT_FALSE(enabled(topic, VHELP_NEXT));
    EXPECT_TRUE(enabled(topic, VHELP_PREV));
    press(topic, 'n'); // disabled: nothing happens
    EXPECT_EQ(help_current_topic(), 3);
    press(topic, 'p');
    EXPECT_EQ(title_of(topic), "Help: Empty Topic");
    EXPECT_EQ(help_topic_window(), topic);
}

TEST_F(HelpViewer, ShowHelpOnMatchesTitlesExactly) {
    help_show_on("Fund Selection"); // from the heading "@@Fund Selection"
    EXPECT_EQ(title_of(help_topic_window()), "Help: Fund Selection");
    EXPECT_EQ(help_topics_window(), nullptr);

    // Another topic while the window is open: the same window shows it.
    TkWindow *topic = help_topic_window();
    help_show_on("Last Topic");
    EXPECT_EQ(help_topic_window(), topic);
    EXPECT_EQ(title_of(topic), "Help: Last Topic");

    // Letter case differs: the topics window, with the current topic selected.
    help_show_on("last topic");
    ASSERT_NE(help_topics_window(), nullptr);
    EXPECT_EQ(cursor_of(help_topics_window()), 3);
    EXPECT_EQ(title_of(topic), "Help: Last Topic");
}

TEST_F(HelpViewer, TrailingAtInAHeadingMatchesNoFormTopic) {
    // A hand-made file: "@Fund Selection@" has the title "Fund Selection ".
    std::string bytes = compile("@Placeholder\n");
    std::string text = "@Fund Selection@\nbody\n";
    bytes.resize(60);
    bytes.replace(0, 4, std::string("\xf5\x6b\x01\x00", 4));
    bytes += text;
    write_help(bytes);
    help_show_on("Fund Selection");
    EXPECT_EQ(help_topic_window(), nullptr);
    EXPECT_NE(help_topics_window(), nullptr);
    help_show_on("Fund Selection ");
    EXPECT_NE(help_topic_window(), nullptr);
}

TEST_F(HelpViewer, CancelClosesBothWindowsButEscOnlyItsOwn) {
    help_show_on("Fund Selection");
    help_topics_open();
    TkWindow *topics = help_topics_window();
    press(topics, 'c');
    EXPECT_EQ(help_topics_window(), nullptr);
    EXPECT_EQ(help_topic_window(), nullptr);
    EXPECT_TRUE(hl_window_titles().empty());

    help_show_on("Fund Selection");
    help_topics_open();
    tk_window_front(help_topics_window());
    hl_key(TK_KEY_ESCAPE);
    EXPECT_EQ(help_topics_window(), nullptr);
    ASSERT_NE(help_topic_window(), nullptr);
    EXPECT_EQ(hl_window_titles(), std::vector<std::string>{"Help: Fund Selection"});

    // Topics from the topic window, then Cancel there closes both.
    TkWindow *topic = help_topic_window();
    press(topic, 't');
    ASSERT_NE(help_topics_window(), nullptr);
    EXPECT_EQ(help_topic_window(), topic);
    press(topic, 'c');
    EXPECT_TRUE(hl_window_titles().empty());
}

TEST_F(HelpViewer, TheFileIsReadAgainAfterBothWindowsClosed) {
    help_show_on("Fund Selection");
    press(help_topic_window(), 'c');
    // A new file in place of the old: the next window reads it.
    write_help(compile("@Only\nnew\n"));
    help_topics_open();
    EXPECT_EQ(list_of(help_topics_window()), std::vector<std::string>{"Only"});
    // The current topic (1) is kept but lies past the new file's index.
    EXPECT_EQ(help_current_topic(), 1);
}

TEST_F(HelpViewer, DamagedOrMissingFileOpensNoWindow) {
    write_help(std::string("\xf5\x6b\x02\x00short", 9));
    help_topics_open();
    EXPECT_EQ(hl_boxes(), std::vector<std::string>{"error: Error reading file 'PVN.hlp.'"});
    EXPECT_TRUE(hl_window_titles().empty());

    hl_clear_boxes();
    std::remove(dir.file("PVN.hlp").c_str());
    help_show_on("Fund Selection");
    EXPECT_EQ(hl_boxes(), std::vector<std::string>{"error: Cannot open file 'PVN.hlp.'"});
    EXPECT_TRUE(hl_window_titles().empty());
}

TEST_F(HelpViewer, TopicPastTheEndOfTheFileIsAReadError) {
    // Index entry 1 points past the end: its heading cannot be read.
    std::string bytes = compile("@A\na\n@B\nb\n");
    bytes[HELP_HEADER_SIZE + HELP_ENTRY_SIZE + 50] = '\x7f';
    write_help(bytes);
    help_topics_open();
    hl_key(TK_KEY_DOWN);
    hl_clear_boxes();
    press(help_topics_window(), 'h');
    EXPECT_EQ(hl_boxes(), std::vector<std::string>{"error: Error reading file 'PVN.hlp.'"});
}

TEST_F(HelpViewer, F1InAFormShowsItsTopic) {
    // The Getting Started viewer names "Keystrokes and Shortcuts".
    TkWindow *w = form_open(1040, open_nothing, 0);
    ASSERT_NE(w, nullptr);
    hl_key(TK_KEY_HELP);
    EXPECT_EQ(title_of(help_topic_window()), "Help: Keystrokes and Shortcuts");
    EXPECT_EQ(help_topics_window(), nullptr);
}

TEST_F(HelpViewer, HelpCommandAndF1WithoutAWindowOpenTheTopics) {
    shell_reset();
    ShellParts parts = shell_default_parts();
    parts.db_open = [] { return 1; };
    parts.db_close = [] {};
    parts.settings_restore = [] {};
    parts.settings_save = [] {};
    parts.about_open = []() -> TkWindow * { return nullptr; };
    shell_set_parts(&parts);
    ASSERT_EQ(hl_start(), 1);
    hl_key(TK_KEY_HELP);
    EXPECT_NE(help_topics_window(), nullptr);
    press(help_topics_window(), 'c');
    EXPECT_EQ(help_topics_window(), nullptr);
    EXPECT_EQ(hl_menu(CMD_HELP), 1);
    EXPECT_NE(help_topics_window(), nullptr);
    shell_set_parts(nullptr);
}

TEST_F(HelpViewer, OutOfMemoryAtEveryStepOfTheTopicsWindowLeavesNoWindow) {
    // The n-th allocation fails, for every n until the window opens whole.
    bool opened = false;
    for (long n = 0; n < 2000 && !opened; n++) {
        hl_clear_boxes();
        mem_fail_after(n);
        help_topics_open();
        mem_fail_reset();
        opened = help_topics_window() != nullptr;
        if (opened) {
            EXPECT_EQ(list_of(help_topics_window()).size(), 4u) << n;
        } else {
            EXPECT_FALSE(hl_boxes().empty()) << n;
            EXPECT_TRUE(hl_window_titles().empty()) << n;
        }
        hl_pending();
    }
    EXPECT_TRUE(opened);
    // Still usable afterwards.
    help_show_on("Fund Selection");
    EXPECT_EQ(list_of(help_topic_window()).size(), 2u);
}
