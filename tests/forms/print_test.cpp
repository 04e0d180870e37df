// Form fonts, form printing and the printer setup kept in the profile.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "forms/formint.h"
#include "ports/cell/cell.h"
#include "ports/headless/headless.h"
#include "support/findfile.h"
#include "support/memory.h"
#include "support/profile.h"
#include "tests/common/testdir.h"
#include "tests/forms/formtest.h"

namespace {

class FormPrint : public FormTest {
  protected:
    void put_profile(const char *key, const char *text) {
        ASSERT_EQ(profile_open("PVN"), 1);
        profile_put_text(key, text);
        profile_close();
    }
};

TEST_F(FormPrint, FitFontTriesTheSizesInOrder) {
    TkCanvas *c = tk_window_canvas(tk_main_window());
    TkFont font = {0, 0};
    // Every size of the cell port has 16-pixel rows and 8-pixel columns.
    form_fit_font(c, &font, 640, 440, 22, 78);
    EXPECT_EQ(font.points, 16);
    EXPECT_EQ(font.style & TK_FONT_BOLD, 0);
    form_fit_font(c, &font, 640, 300, 22, 78); // nothing fits: the last size stays
    EXPECT_EQ(font.points, 9);
}

// A font whose 16-point line height is 19 with a "0" 9 pixels wide, and
// which shrinks by 2 pixels of height and 1 of width per smaller size.
void fake_measure(void *context, const TkFont *font, TkFontMetrics *m) {
    std::vector<int> *tried = (std::vector<int> *)context;
    tried->push_back(font->points);
    int step = 16 - font->points;
    m->ascent = 15 - step;
    m->descent = 4;
    m->leading = 0;
    m->zero_width = 9 - (step + 1) / 2;
}

TEST_F(FormPrint, FitFontOnA640By440Area) {
    std::vector<int> tried;
    TkFont font = {0, 0};
    // 16 points: 22 x 21 = 462 > 440, rejected; 14 points: 22 x 19 = 418 and 78 x 8 = 624 fit.
    form_fit_font_measured(&font, 640, 440, 22, 78, fake_measure, &tried);
    EXPECT_EQ(tried, (std::vector<int>{16, 14}));
    EXPECT_EQ(font.points, 14);
    tried.clear();
    form_fit_font_measured(&font, 100, 100, 22, 78, fake_measure, &tried);
    EXPECT_EQ(tried, (std::vector<int>{16, 14, 12, 11, 10, 9}));
    EXPECT_EQ(font.points, 9);
    // With "SIZE 11" only 11 points is tried, even when it does not fit.
    form_reset_for_tests();
    put_profile("font", "SIZE 11");
    tried.clear();
    form_fit_font_measured(&font, 100, 100, 22, 78, fake_measure, &tried);
    EXPECT_EQ(tried, (std::vector<int>{11}));
    EXPECT_EQ(font.style & TK_FONT_BOLD, 0);
}

TEST_F(FormPrint, FontProfileKey) {
    struct {
        const char *value;
        int points_when_nothing_fits;
        int bold;
    } cases[] = {
        {"SIZE 11", 11, 0}, {"bold", 9, 1},    {"size 10 bold", 10, 1},
        {"size x", 9, 0},   {"size -3", 9, 0}, {"sizebold", 9, 1},
    };
    for (auto &c : cases) {
        form_reset_for_tests();
        put_profile("font", c.value);
        TkFont font = {0, 0};
        form_fit_font(tk_window_canvas(tk_main_window()), &font, 640, 300, 22, 78);
        EXPECT_EQ(font.points, c.points_when_nothing_fits) << c.value;
        EXPECT_EQ((font.style & TK_FONT_BOLD) != 0, c.bold != 0) << c.value;
    }
}

StrList *three_lines(int chars) {
    EXPECT_EQ(chars, 80 - 8);
    StrList *l = sl_create();
    sl_append(l, "first supplied line", 0);
    sl_append(l, "second", 0);
    sl_append(l, "third", 0);
    return l;
}

TEST_F(FormPrint, PrintedFormIsCentredAndShiftedBySuppliedLines) {
    log.on_create = [] { form_set_value(100, 1200.0); };
    TkWindow *w = open_logged(1000, &log);
    ASSERT_NE(w, nullptr);
    form_set_current_for_tests(form_of_window(w));
    hl_type("5");
    log.clear();
    form_print(nullptr);
    ASSERT_EQ(hl_printed_pages().size(), 1u);
    const HlPage &page = hl_printed_pages()[0];
    EXPECT_EQ(page.job, "Savings Projection");
    ASSERT_GT(page.lines.size(), 10u);
    // Centred on the 80-column page: the frame of the first group at column 9.
    EXPECT_EQ(page.lines[0].find("┌"), 9u) << page.lines[0];
    EXPECT_NE(page.lines[3].find("Starting Balance"), std::string::npos);
    EXPECT_NE(page.lines[3].find("$1,200"), std::string::npos) << page.lines[3];
    // Controls do not print: no buttons and no radio marks.
    for (const std::string &l : page.lines) {
        EXPECT_EQ(l.find("Recalc"), std::string::npos) << l;
        EXPECT_EQ(l.find("(*)"), std::string::npos) << l;
    }
    EXPECT_NE(page.lines[9].find("Annual"), std::string::npos) << page.lines[9];
    EXPECT_EQ(log.str(true), "redrawn");

    form_print(three_lines);
    ASSERT_EQ(hl_printed_pages().size(), 2u);
    const HlPage &shifted = hl_printed_pages()[1];
    ASSERT_GT(shifted.lines.size(), 10u);
    EXPECT_EQ(shifted.lines[0], "    first supplied line");
    EXPECT_EQ(shifted.lines[2], "    third");
    EXPECT_EQ(shifted.lines[3].find("┌"), 9u) << shifted.lines[3];
    // The window's layout and typed text are as before.
    EXPECT_NE(hl_text(w).find("Starting Balance"), std::string::npos);
    log.clear();
    hl_key(TK_KEY_DOWN);
    EXPECT_EQ(log.str(), "100, leave, enter");
    float v = 0;
    EXPECT_EQ(form_get_value(100, &v), 1);
    EXPECT_EQ(v, 5);
}

TEST_F(FormPrint, PrintedFormAtItsOwnColumn) {
    defs.define(64000, 64001, {"I 3 1 20 4 'Left' 1", "G 0 0 20 4 1", "T 1 2 1 10 1 'hello'"});
    TkWindow *w = open_logged(64000, &log);
    ASSERT_NE(w, nullptr);
    form_set_current_for_tests(form_of_window(w));
    form_print(nullptr);
    ASSERT_EQ(hl_printed_pages().size(), 1u);
    ASSERT_GT(hl_printed_pages()[0].lines.size(), 1u);
    EXPECT_EQ(hl_printed_pages()[0].lines[1], std::string(3 + 2, ' ') + "hello");
    // A job that cannot start prints nothing.
    hl_print_fail(TK_PRINT_ERROR);
    form_print(nullptr);
    EXPECT_EQ(hl_printed_pages().size(), 1u);
    hl_print_fail(TK_PRINT_OK);
}

TEST_F(FormPrint, PrinterSetupIsKeptInTheProfile) {
    int size = 0;
    void *setup = printer_setup_get(&size);
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(size, (int)sizeof(CellPrintSetup));
    mem_free(setup);
    hl_answer_print_setup(1, "lp -d office");
    printer_setup_dialog();
    setup = printer_setup_get(&size);
    ASSERT_NE(setup, nullptr);
    EXPECT_STREQ(((CellPrintSetup *)setup)->destination, "lp -d office");
    mem_free(setup);
    // A stored block of another size is ignored; a damaged one is corrected and stored back.
    ASSERT_EQ(profile_open("PVN"), 1);
    profile_put("printer", "short", 5);
    profile_close();
    setup = printer_setup_get(&size);
    EXPECT_STREQ(((CellPrintSetup *)setup)->destination, "");
    CellPrintSetup bad = *(CellPrintSetup *)setup;
    mem_free(setup);
    bad.cols = 5000;
    strcpy(bad.destination, "file");
    ASSERT_EQ(profile_open("PVN"), 1);
    profile_put("printer", &bad, (int)sizeof bad);
    profile_close();
    setup = printer_setup_get(&size);
    EXPECT_EQ(((CellPrintSetup *)setup)->cols, 80);
    mem_free(setup);
    CellPrintSetup stored;
    ASSERT_EQ(profile_open("PVN"), 1);
    EXPECT_EQ(profile_get("printer", &stored, (int)sizeof stored), 1);
    profile_close();
    EXPECT_EQ(stored.cols, 80);
    EXPECT_STREQ(stored.destination, "file");
}

} // namespace
