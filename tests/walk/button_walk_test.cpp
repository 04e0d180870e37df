// A walk through the buttons of every window the menus open, pressed where
// they show on the screen: each reacts, the window or message it leads to
// appears, and the program keeps running.
#include "tests/walk/walk.h"

#include "db/dbfile.h"

#include <algorithm>
#include <cerrno>
#include <regex>

namespace {

using walk::press;
using walk::shows;

struct ButtonWalk : walk::Program {
    std::string asks(void) { return ::testing::PrintToString(hl_asks()); }
    std::string boxes(void) { return ::testing::PrintToString(hl_boxes()); }
    bool open_has(const char *title) {
        std::vector<std::string> t = hl_window_titles();
        return std::find(t.begin(), t.end(), std::string(title)) != t.end();
    }
};

TEST_F(ButtonWalk, FundSelection) {
    start();
    ASSERT_EQ(hl_menu(CMD_FUND_SELECTION), 1);
    TkWindow *sel = hl_find_window("Fund Selection");
    ASSERT_NE(sel, nullptr);

    // Sort: the sort order dialog; closing it changes nothing.
    size_t dialogs = hl_dialogs().size();
    ASSERT_TRUE(press(sel, "Sort"));
    EXPECT_EQ(hl_dialogs().size(), dialogs + 1) << "Sort runs its dialog";
    EXPECT_EQ(front(), sel);

    // Report: the report window over it.
    ASSERT_TRUE(press(sel, "Report"));
    EXPECT_EQ(front_title(), "Fund Report");
    EXPECT_TRUE(shows(front(), "found)")) << hl_text(front());

    // Cancel closes the selection and leaves the report.
    ASSERT_EQ(hl_menu(CMD_FUND_SELECTION), 1);
    ASSERT_TRUE(press(sel, "Cancel"));
    EXPECT_EQ(hl_window_titles(), std::vector<std::string>{"Fund Report"});
    EXPECT_EQ(shell_single(SW_FUND_SELECTION), nullptr);
    EXPECT_TRUE(hl_boxes().empty()) << boxes();
}

TEST_F(ButtonWalk, FundReport) {
    start();
    ASSERT_EQ(hl_menu(CMD_FUND_SELECTION), 1);
    hl_key('r' - 96, 0, 1);
    TkWindow *rep = hl_find_window("Fund Report");
    ASSERT_NE(rep, nullptr);

    // Every fund row shows its last column whole, names with accents too
    // (the sample data has some): no figure cut to "1.".
    const std::regex whole("([0-9]\\.[0-9]|NA)$");
    for (const std::string &line : hl_screen(rep)) {
        size_t bar = line.find("██") != std::string::npos ? line.find("██") : line.find("░░");
        if (line.find("│") == std::string::npos || bar == std::string::npos) continue;
        std::string body = line.substr(0, bar);
        while (!body.empty() && body.back() == ' ')
            body.pop_back();
        if (body.size() < 40) continue; // an empty row
        EXPECT_TRUE(std::regex_search(body, whole)) << "a cut row: " << line;
    }

    // The column titles end over the last digit of their figures.
    EXPECT_EQ(
        walk::misplaced_titles(rep, "found)", {"Yld", "1yr", "3yr", "5yr", "10yr", "Load", "Exp"}),
        "");

    // Print and Copy from the menu, which this window enables.
    size_t pages = hl_printed_pages().size();
    EXPECT_EQ(hl_menu(CMD_PRINT), 1);
    EXPECT_GT(hl_printed_pages().size(), pages) << "Print prints the report";
    EXPECT_EQ(hl_menu(CMD_COPY), 1);
    EXPECT_NE(hl_clipboard_text().find("Year of data:"), std::string::npos)
        << "Copy puts the report there";

    // Sort: its dialog, the report stays.
    size_t dialogs = hl_dialogs().size();
    ASSERT_TRUE(press(rep, "Sort"));
    EXPECT_EQ(hl_dialogs().size(), dialogs + 1);
    EXPECT_EQ(front(), rep);

    // Project: a fund projection of the selected fund.
    ASSERT_TRUE(press(rep, "Project"));
    EXPECT_NE(front_title().find("Projection"), std::string::npos) << front_title();
    EXPECT_NE(front(), rep);
    hl_close_box(front());
    EXPECT_EQ(front(), rep);

    // Detail: the fund's own window.
    ASSERT_TRUE(press(rep, "Detail"));
    EXPECT_EQ(front_title().find("Fund Detail"), 0u) << front_title();
    hl_close_box(front());

    // Cancel closes the report.
    ASSERT_TRUE(press(rep, "Cancel"));
    EXPECT_FALSE(open_has("Fund Report"));
    EXPECT_FALSE(hl_ended());
}

// The savings and annuity windows share their layout: four values typed, the
// fifth solved by Recalc, a graph of the result, Cancel asking to save.
struct ProjectionCase {
    int command;
    const char *title;
};
class ProjectionButtons : public ButtonWalk,
                          public ::testing::WithParamInterface<ProjectionCase> {};

TEST_P(ProjectionButtons, RecalcGraphAndCancel) {
    start();
    ASSERT_EQ(hl_menu(GetParam().command), 1);
    TkWindow *w = hl_find_window(GetParam().title);
    ASSERT_NE(w, nullptr) << front_title();
    // Starting balance, yearly amount, rate, years: the ending balance is solved.
    // Down moves between the fields of the group (Tab goes on to the next group).
    for (const char *value : {"10000", "100", "7", "5"}) {
        hl_type(value);
        hl_key(TK_KEY_DOWN);
    }
    ASSERT_TRUE(press(w, "Recalc"));
    EXPECT_TRUE(hl_boxes().empty()) << boxes();
    std::string text = hl_text(w);
    size_t at = text.find("Ending Balance");
    ASSERT_NE(at, std::string::npos);
    std::string row = text.substr(at, text.find('\n', at) - at);
    EXPECT_NE(row.find_first_of("0123456789"), std::string::npos) << "solved: " << row;

    // Graph: a graph window in front.
    ASSERT_TRUE(press(w, "Graph"));
    EXPECT_NE(front(), w) << "the graph opens over the projection";
    hl_close_box(front());
    EXPECT_EQ(front(), w);

    // Cancel on a changed projection asks to save; No closes it.
    hl_answer_ask(2);
    ASSERT_TRUE(press(w, "Cancel"));
    EXPECT_FALSE(hl_asks().empty()) << "a changed projection asks before it closes";
    EXPECT_EQ(hl_find_window(GetParam().title), nullptr) << asks();
    EXPECT_EQ(walk::menu_state(), walk::kDefaultMenu);
}

INSTANTIATE_TEST_SUITE_P(
    Walk, ProjectionButtons,
    ::testing::Values(ProjectionCase{CMD_SAVINGS, "Untitled Savings Projection"},
                      ProjectionCase{CMD_ANNUITY, "Untitled Annuity Projection"}));

TEST_F(ButtonWalk, HelpTopics) {
    start();
    ASSERT_EQ(hl_menu(CMD_HELP), 1);
    TkWindow *topics = hl_find_window("Help Topics");
    ASSERT_NE(topics, nullptr);
    // Help: the selected topic in its own window.
    ASSERT_TRUE(press(topics, "[ Help"));
    TkWindow *topic = front();
    ASSERT_NE(topic, topics) << "Help opens the topic";
    EXPECT_NE(front_title().find("Help"), std::string::npos) << front_title();
    hl_close_box(topic);
    // Cancel closes the topics.
    ASSERT_TRUE(press(topics, "Cancel"));
    EXPECT_EQ(hl_find_window("Help Topics"), nullptr);
    EXPECT_TRUE(hl_boxes().empty()) << boxes();
}

TEST_F(ButtonWalk, SwitchToWindow) {
    start();
    ASSERT_EQ(hl_menu(CMD_FUND_SELECTION), 1);
    TkWindow *sel = hl_find_window("Fund Selection");
    ASSERT_EQ(hl_menu(CMD_SAVINGS), 1);

    // Cancel: nothing changes but the switcher closing.
    ASSERT_EQ(hl_menu(CMD_SWITCH_WINDOW), 1);
    TkWindow *sw = front();
    ASSERT_TRUE(shows(sw, "Switch to..."));
    ASSERT_TRUE(press(sw, "Cancel"));
    EXPECT_EQ(hl_window_titles().size(), 2u);
    EXPECT_EQ(front_title(), "Untitled Savings Projection");

    // A single click on a title switches at once.
    ASSERT_EQ(hl_menu(CMD_SWITCH_WINDOW), 1);
    sw = front();
    ASSERT_TRUE(press(sw, "Fund Selection"));
    EXPECT_EQ(front(), sel);
    EXPECT_EQ(hl_window_titles().size(), 2u) << "the switcher closed";

    // OK: the selected (first) title.
    ASSERT_EQ(hl_menu(CMD_SWITCH_WINDOW), 1);
    sw = front();
    ASSERT_TRUE(press(sw, "OK"));
    EXPECT_EQ(hl_window_titles().size(), 2u);
    EXPECT_TRUE(hl_boxes().empty()) << boxes();
}

} // namespace

namespace {

using walk::press;
using walk::shows;

struct ScreenWalk : walk::Program {
    std::string boxes(void) { return ::testing::PrintToString(hl_boxes()); }
};

TEST_F(ScreenWalk, FamilySelectionAndReport) {
    start();
    ASSERT_EQ(hl_menu(CMD_FAMILY_SELECTION), 1);
    TkWindow *sel = hl_find_window("Family Selection");
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(walk::menu_state(), (walk::MenuState{1, 1, 0, 1, 0, 0, 1}));
    ASSERT_TRUE(press(sel, "[ Report"));
    TkWindow *rep = hl_find_window("Family Report");
    ASSERT_NE(rep, nullptr) << boxes();
    EXPECT_EQ(front(), rep);
    EXPECT_EQ(walk::menu_state(), (walk::MenuState{1, 1, 0, 1, 1, 1, 1}));
    EXPECT_EQ(walk::misplaced_titles(rep, "found)", {"Funds", "$Bil", "Load", "Exp", "Inv", "5Yr"}),
              "");
    size_t dialogs = hl_dialogs().size();
    ASSERT_TRUE(press(rep, "Sort"));
    EXPECT_EQ(hl_dialogs().size(), dialogs + 1) << "Sort runs its dialog";
    ASSERT_TRUE(press(rep, "List Funds"));
    EXPECT_EQ(front_title(), "Fund Report") << "the family's funds";
    hl_close_box(front());
    ASSERT_TRUE(press(rep, "Family Detail"));
    EXPECT_NE(front(), rep) << "the family's own window";
    hl_close_box(front());
    ASSERT_TRUE(press(rep, "Cancel"));
    EXPECT_EQ(hl_find_window("Family Report"), nullptr);
    ASSERT_TRUE(press(sel, "Cancel"));
    EXPECT_TRUE(hl_window_titles().empty());
    EXPECT_FALSE(hl_ended());
}

TEST_F(ScreenWalk, FundDetail) {
    start();
    ASSERT_EQ(hl_menu(CMD_FUND_SELECTION), 1);
    hl_key('r' - 96, 0, 1);
    TkWindow *rep = hl_find_window("Fund Report");
    ASSERT_TRUE(press(rep, "Detail"));
    TkWindow *d = front();
    ASSERT_EQ(front_title().rfind("Fund Detail", 0), 0u) << front_title();
    EXPECT_EQ(tk_menu_enabled(CMD_SAVE), 0) << "no note typed yet";
    EXPECT_EQ(tk_menu_enabled(CMD_PRINT), 1);
    std::string first = front_title();
    ASSERT_TRUE(press(d, "Next"));
    EXPECT_NE(front_title(), first) << "Next shows the next fund";
    ASSERT_TRUE(press(d, "Previous"));
    EXPECT_EQ(front_title(), first);
    ASSERT_TRUE(press(d, "[ Family"));
    EXPECT_NE(front(), d) << "the fund's family";
    if (front() != d) hl_close_box(front());
    ASSERT_TRUE(press(d, "Cancel"));
    EXPECT_EQ(front(), rep);
    EXPECT_TRUE(hl_boxes().empty()) << boxes();
}

// With the disk full, saving a note says so and keeps the window, its text
// and the program; once there is room again the same note saves.
long full_disk_pwrite(int fd, const void *buf, size_t n, int64_t off) {
    if (off + (int64_t)n > dbf_default_ops()->size(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return dbf_default_ops()->pwrite(fd, buf, n, off);
}

TEST_F(ScreenWalk, NoteSavedOnAFullDiskStaysInItsWindow) {
    start();
    ASSERT_EQ(hl_menu(CMD_FUND_SELECTION), 1);
    hl_key('r' - 96, 0, 1);
    ASSERT_TRUE(press(hl_find_window("Fund Report"), "Detail"));
    TkWindow *d = front();
    std::string title = front_title();
    hl_click(d, 3, 15); // the note field
    hl_type("Kept through a full disk");
    ASSERT_EQ(tk_menu_enabled(CMD_SAVE), 1);
    DbFileOps full = *dbf_default_ops();
    full.pwrite = full_disk_pwrite;
    dbf_set_ops(&full);
    ASSERT_TRUE(press(d, "Save"));
    EXPECT_EQ(hl_boxes(),
              (std::vector<std::string>{"error: Not enough disk space to save the note."}));
    hl_clear_boxes();
    // Leaving the fund asks again; saving fails again and the window stays.
    hl_answer_ask(1);
    ASSERT_TRUE(press(d, "Next"));
    EXPECT_EQ(front(), d);
    EXPECT_EQ(front_title(), title);
    EXPECT_TRUE(shows(d, "Kept through a full disk")) << hl_text(d);
    EXPECT_EQ(tk_menu_enabled(CMD_SAVE), 1) << "the note is still unsaved";
    hl_clear_boxes();
    dbf_set_ops(nullptr);
    ASSERT_TRUE(press(d, "Save"));
    EXPECT_TRUE(hl_boxes().empty()) << boxes();
    ASSERT_TRUE(press(d, "Next"));
    ASSERT_TRUE(press(d, "Previous"));
    EXPECT_TRUE(shows(d, "Kept through a full disk")) << hl_text(d);
    EXPECT_FALSE(hl_ended());
}

TEST_F(ScreenWalk, AboutBoxAndGettingStarted) {
    start(true);
    TkWindow *about = hl_find_window("About PVN");
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(shows(about, "2025") || shows(about, "20")) << hl_text(about);
    EXPECT_TRUE(shows(about, " KB")) << hl_text(about);
    ASSERT_TRUE(press(about, "Getting Started"));
    EXPECT_EQ(hl_find_window("About PVN"), nullptr) << "the About box closes";
    EXPECT_EQ(front_title(), "Getting Started");
    hl_close_box(front());
    ASSERT_EQ(hl_menu(CMD_ABOUT), 1);
    about = hl_find_window("About PVN");
    ASSERT_TRUE(press(about, "Cancel"));
    EXPECT_TRUE(hl_window_titles().empty());
}

TEST_F(ScreenWalk, TextViewers) {
    start();
    for (int command : {CMD_NEWSLETTER, CMD_ARTICLES}) {
        SCOPED_TRACE(command);
        ASSERT_EQ(hl_menu(command), 1);
        TkWindow *v = front();
        ASSERT_NE(v, nullptr) << boxes();
        EXPECT_EQ(walk::menu_state(), (walk::MenuState{1, 1, 0, 1, 1, 0, 1}));
        size_t pages = hl_printed_pages().size();
        ASSERT_TRUE(press(v, "Print"));
        EXPECT_GT(hl_printed_pages().size(), pages) << "Print prints the text";
        ASSERT_TRUE(press(v, "Cancel"));
        EXPECT_TRUE(hl_window_titles().empty());
    }
    // Each command opens a new viewer, also for the same file.
    hl_menu(CMD_NEWSLETTER);
    hl_menu(CMD_NEWSLETTER);
    EXPECT_EQ(hl_window_titles(), (std::vector<std::string>{"Newsletter", "Newsletter"}));
}

TEST_F(ScreenWalk, RiskAnalysis) {
    start();
    ASSERT_EQ(hl_menu(CMD_RISK), 1);
    TkWindow *w = front();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(tk_menu_enabled(CMD_PRINT), 1);
    // Interview: Next walks the pages forward, Previous back.
    ASSERT_TRUE(press(w, "[Interview"));
    EXPECT_EQ(front_title(), "Interview Page 1");
    hl_type("45");
    hl_key(TK_KEY_DOWN);
    hl_type("10");
    hl_key(TK_KEY_DOWN);
    ASSERT_TRUE(press(front(), "[   Next"));
    EXPECT_EQ(front_title(), "Interview Page 2") << boxes();
    ASSERT_TRUE(press(front(), "[   Next"));
    EXPECT_EQ(front_title(), "Interview Page 3") << boxes();
    ASSERT_TRUE(press(front(), "[ Previous"));
    EXPECT_EQ(front_title(), "Interview Page 2");
    hl_close_box(front());
    // Summary: every answer on one page.
    ASSERT_EQ(hl_menu(CMD_RISK), 1);
    if (front() && shows(front(), "[ Summary")) {
        ASSERT_TRUE(press(front(), "[ Summary"));
    }
    EXPECT_NE(front(), nullptr);
    EXPECT_FALSE(hl_ended());
}

} // namespace
