// Shared by the walk tests: the real program started through the headless
// port in a temp folder holding a copy of the built data folder (or, when
// the build has none, the small report database), and helpers that act as a
// user would: press a button by the text it shows, read the menu state.
#pragma once

#include "app/shell.h"
#include "funds/criteria.h"
#include "funds/mfdata.h"
#include "app/vhelp.h"
#include "ports/headless/headless.h"
#include "risk/risk.h"
#include "support/findfile.h"
#include "support/strlist.h"
#include "tests/common/testdir.h"
#include "tests/reports/report_db.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace walk {

// The seven menu items whose state follows the active window.
struct MenuState {
    int open, close, save, printer_setup, print, copy, switch_window;
    bool operator==(const MenuState &o) const {
        return open == o.open && close == o.close && save == o.save &&
               printer_setup == o.printer_setup && print == o.print && copy == o.copy &&
               switch_window == o.switch_window;
    }
};
inline std::ostream &operator<<(std::ostream &os, const MenuState &m) {
    return os << "Open " << m.open << " Close " << m.close << " Save " << m.save
              << " Printer Setup " << m.printer_setup << " Print " << m.print << " Copy " << m.copy
              << " Switch " << m.switch_window;
}
inline MenuState menu_state(void) {
    return {tk_menu_enabled(CMD_OPEN),         tk_menu_enabled(CMD_CLOSE),
            tk_menu_enabled(CMD_SAVE),         tk_menu_enabled(CMD_PRINTER_SETUP),
            tk_menu_enabled(CMD_PRINT),        tk_menu_enabled(CMD_COPY),
            tk_menu_enabled(CMD_SWITCH_WINDOW)};
}
inline const MenuState kDefaultMenu = {1, 0, 0, 1, 0, 0, 1};

// Clicks the centre of the first place where text shows on w's screen.
// Returns false (and clicks nothing) when the text is not shown.
inline bool press(TkWindow *w, const std::string &text) {
    if (!w) return false;
    std::vector<std::string> lines = hl_screen(w);
    // A focused button shows its caption between > and <: "[  >Next<  ]".
    std::string marked = text;
    size_t k = marked.find_first_not_of("[ ");
    if (k != std::string::npos && k > 0) marked[k - 1] = '>';
    for (size_t row = 0; row < lines.size(); row++) {
        size_t col = lines[row].find(text);
        if (col == std::string::npos) col = lines[row].find(marked);
        if (col == std::string::npos) continue;
        // Screen lines are UTF-8 (frames, scroll bars): count characters, not bytes.
        int cells = 0;
        for (size_t i = 0; i < col; i++)
            if (((unsigned char)lines[row][i] & 0xC0) != 0x80) cells++;
        hl_click(w, cells + (int)text.size() / 2, (int)row);
        return true;
    }
    return false;
}

// The column titles of a report window that end over the last character of
// the figures in the first report line (the one marked '*'): the titles
// whose right end has no figure character under it, or one just past it.
inline std::string misplaced_titles(TkWindow *w, const std::string &title_row_has,
                                    const std::vector<std::string> &titles) {
    auto cells = [](const std::string &l) { // one character per cell
        std::string out;
        for (size_t i = 0; i < l.size(); i++)
            if (((unsigned char)l[i] & 0xC0) != 0x80)
                out += ((unsigned char)l[i] < 0x80) ? l[i] : '#';
        return out;
    };
    std::string head, row;
    for (const std::string &l : hl_screen(w)) {
        if (head.empty() && l.find(title_row_has) != std::string::npos) head = cells(l);
        if (!head.empty() && row.empty() && l.find('*') != std::string::npos) row = cells(l);
    }
    if (row.empty()) return "no report line";
    std::string bad;
    for (const std::string &t : titles) {
        size_t at = head.find(t);
        size_t end = at == std::string::npos ? 0 : at + t.size() - 1;
        if (at == std::string::npos || end + 1 >= row.size() || row[end] == ' ' ||
            row[end + 1] != ' ')
            bad += t + " ";
    }
    return bad.empty() ? bad : bad + "\n" + head + "\n" + row;
}

inline bool shows(TkWindow *w, const std::string &text) {
    return w && hl_text(w).find(text) != std::string::npos;
}

inline bool has_box(const std::string &box) {
    for (const std::string &b : hl_boxes())
        if (b == box) return true;
    return false;
}

// Asks every shown child window to close and runs the events.
inline void close_every_window(void) {
    for (int round = 0; round < 20; round++) {
        StrList *l = tk_window_list();
        StrEntry *e = sl_first(l);
        if (!e) {
            sl_free(l);
            return;
        }
        for (; e; e = sl_next(l, e)) {
            TkEvent ev = tk_event(TK_EV_CLOSE, (TkWindow *)sl_data(e));
            tk_send_event((TkWindow *)sl_data(e), &ev);
        }
        sl_free(l);
        hl_pending();
    }
}

struct Program : ::testing::Test {
    TempDir dir;
    bool sample_data = false; // the built sample data folder, not the small database
    void SetUp() override {
        ASSERT_TRUE(hl_reset());
        shell_reset();
        shell_set_parts(nullptr);
        crit_reset();
        help_reset_for_tests();
        startup_dir_set(dir.path().c_str());
        unsetenv("DBDPATH");
        unsetenv("DBFPATH");
        namespace fs = std::filesystem;
        fs::path data = fs::path(binary_dir()) / "data";
        std::error_code ec;
        if (fs::exists(data / "PVN.dbd", ec)) {
            for (const auto &f : fs::directory_iterator(data, ec))
                if (f.is_regular_file() && f.path().filename() != "PVN.ini")
                    fs::copy_file(f.path(), fs::path(dir.path()) / f.path().filename(), ec);
            sample_data = true;
        } else {
            write_report_db(".");
        }
    }
    void TearDown() override {
        close_every_window();
        if (!hl_ended()) mf_close();
        help_reset_for_tests();
    }
    // Starts the program; the About box it opens (when there is one) is closed.
    void start(bool keep_about = false) {
        ASSERT_EQ(hl_start(), 1);
        if (!keep_about) {
            TkWindow *about = hl_find_window("About PVN");
            if (about) hl_close_box(about);
        }
        hl_clear_boxes();
    }
    TkWindow *front(void) {
        std::vector<std::string> t = hl_window_titles();
        return t.empty() ? nullptr : hl_find_window(t[0].c_str());
    }
    std::string front_title(void) {
        std::vector<std::string> t = hl_window_titles();
        return t.empty() ? std::string() : t[0];
    }
};

} // namespace walk
