// Every command of the menu bar through the real shell and windows on the
// headless port, on a written sample database: each command is chosen with
// no window open, then with each kind of window the menu opens in front,
// together with the window commands (Save with the file dialog cancelled,
// Print, Copy, Close). Nothing may stop the program; Quit at the end ends it.
#include "toolkit/menu_resource.h"
#include "app/shell.h"
#include "funds/criteria.h"
#include "funds/mfbuild.h"
#include "funds/mfdata.h"
#include "funds/mfsample.h"
#include "ports/headless/headless.h"
#include "support/findfile.h"
#include "support/strlist.h"
#include "tests/common/testdir.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

std::vector<int> menu_commands(void) {
    MenuEntry entries[64];
    int n = menu_resource_load(9001, entries, 64);
    std::vector<int> commands;
    for (int i = 0; i < n; i++)
        if (entries[i].kind == MENU_ITEM) commands.push_back(entries[i].command);
    return commands;
}

void close_all(void) {
    StrList *l = tk_window_list();
    for (StrEntry *e = sl_first(l); e; e = sl_next(l, e)) {
        TkEvent ev = tk_event(TK_EV_CLOSE, (TkWindow *)sl_data(e));
        tk_send_event((TkWindow *)sl_data(e), &ev);
    }
    sl_free(l);
    hl_pending();
}

struct MenuWalk : ::testing::Test {
    TempDir dir;
    void SetUp() override {
        MfSampleOptions o;
        o.funds = 300;
        o.families = 20;
        MfbData data;
        ASSERT_TRUE(mf_sample(o, &data));
        std::string error;
        ASSERT_TRUE(mfb_write(data, ".", &error)) << error;
        for (const char *f : {"PVN.hlp", "pvnstart.txt", "pvnart.txt", "pvnnews.txt"})
            write_file(f, read_file(binary_dir() + "/data/" + f));
        unsetenv("DBDPATH");
        unsetenv("DBFPATH");
        startup_dir_set(dir.path().c_str());
        ASSERT_TRUE(hl_reset());
        shell_reset();
        shell_set_parts(nullptr);
        crit_reset();
        ASSERT_EQ(hl_start(), 1);
    }
    void TearDown() override {
        close_all();
        mf_close();
    }
};

TEST_F(MenuWalk, EveryCommandAloneAndOverEveryWindowKind) {
    const std::vector<int> commands = menu_commands();
    ASSERT_FALSE(commands.empty());
    const std::set<int> window_commands = {CMD_CLOSE, CMD_SAVE, CMD_PRINT, CMD_COPY};
    std::set<std::string> kinds;

    for (int command : commands) {
        if (command == CMD_QUIT) continue;
        SCOPED_TRACE("command " + std::to_string(command));
        close_all();
        hl_menu(command);
        ASSERT_FALSE(hl_ended());
        std::vector<std::string> titles = hl_window_titles();
        if (titles.empty()) continue;
        // From Fund Selection the Report button: the report window in front.
        if (titles.front() == "Fund Selection") {
            hl_key('r' - 96, 0, 1);
            titles = hl_window_titles();
            EXPECT_EQ(titles.front().rfind("Fund Report", 0), 0u) << titles.front();
        }
        kinds.insert(titles.front());
        // The window commands over the window this command opened in front.
        for (int wc : {CMD_COPY, CMD_PRINT, CMD_SAVE, CMD_CLOSE}) {
            hl_answer_file("");
            hl_answer_print_setup(0);
            hl_menu(wc);
            ASSERT_FALSE(hl_ended()) << "window command " << wc;
        }
        // Every other command with the window still open.
        hl_menu(command);
        for (int other : commands)
            if (other != CMD_QUIT && !window_commands.count(other)) {
                hl_menu(other);
                ASSERT_FALSE(hl_ended()) << "then command " << other;
            }
    }
    EXPECT_FALSE(kinds.empty());
    for (const std::string &box : hl_boxes()) {
        EXPECT_EQ(box.find("Assertion failed"), std::string::npos) << box;
        EXPECT_EQ(box.find("internal error"), std::string::npos) << box;
    }

    // Quit with the windows still open: untitled projections may ask whether
    // to save; the answers given discard them.
    for (int i = 0; i < 20; i++)
        hl_answer_ask(2);
    hl_menu(CMD_QUIT);
    if (!hl_ended()) {
        // A window that refused (a question answered with Cancel): close the
        // rest one by one and quit again.
        close_all();
        hl_menu(CMD_QUIT);
    }
    EXPECT_TRUE(hl_ended()) << "windows left: " << hl_window_titles().size();
}

} // namespace
