// Window titles cut to the room on their frame keep the window's own name.
#include "ports/cell/cell.h"
#include "ports/headless/headless.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

namespace {

std::u32string u32(const char *s) {
    std::u32string out;
    for (int i = 0, n = 0; s[i]; i += n)
        out += (char32_t)utf8_decode(s, i, &n);
    return out;
}

TEST(TitleFit, KeepsTheNameAndCutsTheRestInTheMiddle) {
    struct Case {
        const char *title;
        int room;
        const char *ellipsis, *want;
    } cases[] = {
        {"Fund Report", 20, "…", "Fund Report"}, // fits: unchanged
        {"Fund Report", 11, "…", "Fund Report"},
        {"Fund Projection: Vanguard Total Stock Market Index", 30, "…",
         "Fund Projection: Vangua…Index"},
        {"Savings Projection - retirement plan 2030.pvn", 32, "…",
         "Savings Projection - retir…0.pvn"},
        // The earlier separator names the window.
        {"Fund Detail: Growth - Income Fund (12 of 340)", 30, "…", "Fund Detail: Growth -…of 340)"},
        {"Table: Untitled Savings Projection", 20, "...", "Table: Untit...ction"},
        // A title without a name part loses its middle: a file keeps its extension.
        {"my long retirement plan.pvn", 16, "…", "my long…plan.pvn"},
        // No room for the name and a few letters of the rest: the whole title is cut.
        {"Fund Projection: Magellan", 18, "…", "Fund Pro…Magellan"},
        // Characters, never bytes: accented and wide letters are not split.
        {"Fund Projection: Société Générale Épargne", 28, "…", "Fund Projection: Socié…argne"},
        {"Untitled", 1, "…", "U"},
        {"Untitled", 0, "…", ""},
        {"Untitled", -3, "…", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(cell_title_fit(u32(c.title), c.room, u32(c.ellipsis)), u32(c.want))
            << c.title << " in " << c.room;
        EXPECT_LE((int)cell_title_fit(u32(c.title), c.room, u32(c.ellipsis)).size(),
                  std::max(c.room, 0));
    }
}

TEST(TitleFit, FramesShowTheCutTitle) {
    ASSERT_TRUE(hl_reset());
    TkWindow *w =
        tk_window_create("Fund Projection: Vanguard Total Stock Market Index", nullptr, nullptr);
    tk_window_place(w, 8, 16, 30 * CELL_W, 4 * CELL_H);
    tk_window_show(w, 1);
    std::vector<std::string> s = hl_full_screen();
    EXPECT_NE(s[1].find(" Fund Projection: Vangu…Index "), std::string::npos) << s[1];
    tk_window_close(w);
}

} // namespace
