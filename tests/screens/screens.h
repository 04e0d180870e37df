// Shared fixture of the screen tests: a small fund database written into a
// fresh folder, the program started on it through the headless port.
#pragma once

#include "app/shell.h"
#include "forms/form.h"
#include "forms/form_ids.h"
#include "forms/formint.h"
#include "funds/family_screen.h"
#include "funds/criteria.h"
#include "funds/mfdata.h"
#include "app/vhelp.h"
#include "ports/headless/headless.h"
#include "support/findfile.h"
#include "support/memory.h"
#include "support/profile.h"
#include "tests/common/testdir.h"
#include "tests/funds/sample_db.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Families: "Alpha" (4 funds), "Beta" (2), "Other" (1). Fund numbers follow
// the family order: Alpha 0..3, Beta 4..5, Other 6.
inline MfbData small_data(void) {
    MfbData data;
    data.families.push_back(family("Alpha", "YYYYYYYYYYYYY", 12.5f));
    data.families.push_back(family("Beta", "NNNNNNNNNNNNN", 3.0f));
    data.families.push_back(family("Other", "YYYYYYYYYYYYY", 1.0f));
    MfbFund a0 = fund(0, "Alpha Growth", 0, {10, 8, 12, 11, 1.0f, 0, 0.9f, 1000, 30, -10});
    snprintf(a0.detail.phone, sizeof a0.detail.phone, "%s", "555-0100");
    a0.detail.size = 1234.5f;
    a0.detail.maturity = MF_NA;
    MfbFund a1 = fund(0, "Alpha Bond", 19, {5, 4, 6, 7, 4.5f, 1, 0.5f, 2500, 8, 2});
    snprintf(a1.detail.phone, sizeof a1.detail.phone, "%s", "(212) 555-0101");
    a1.detail.maturity = 7.5f;
    a1.detail.bonds = 90;
    MfbFund a2 = fund(0, "Alpha Income", 6, {7, 6, 8, 9, MF_NA, 2, 0.7f, 1000, 15, -2});
    a2.detail.maturity = MF_NA;
    MfbFund a3 = fund(0, "Alpha Value", 0, {9, 7, 10, 10, 1.5f, 0, 0.8f, 5000, 25, -8});
    a3.detail.maturity = MF_NA;
    data.funds = {a0, a1, a2, a3};
    MfbFund b0 = fund(1, "Beta Fund", 0, {3, 3, 3, 3, 1, 3, 1.2f, 500, 10, -5});
    MfbFund b1 = fund(1, "Beta Two", 0, {4, 4, 4, 4, 1, 3, 1.1f, 500, 12, -6});
    MfbFund o0 = fund(2, "Other Fund", 0, {1, 1, 1, 1, 1, 1, 1, 100, 1, 1});
    b0.detail.maturity = b1.detail.maturity = o0.detail.maturity = MF_NA;
    data.funds.push_back(b0);
    data.funds.push_back(b1);
    data.funds.push_back(o0);
    return data;
}

class Screens : public testing::Test {
  protected:
    TempDir dir;
    void SetUp() override {
        startup_dir_set(dir.path().c_str());
        MfbData data = small_data();
        open_data(data);
        mf_close();
        start();
    }
    void TearDown() override {
        close_all();
        mf_close();
        help_reset_for_tests();
        mem_fail_reset();
    }
    // A fresh program start on the folder's database and settings.
    void start() {
        ASSERT_TRUE(hl_reset());
        shell_reset();
        shell_set_parts(nullptr);
        form_reset_for_tests();
        help_reset_for_tests();
        crit_reset();
        ASSERT_TRUE(hl_start());
        hl_clear_boxes();
    }
    // Close boxes first (an unsaved note is discarded), so each window
    // frees its data as on a real close; what refuses is destroyed.
    void close_all() {
        for (int round = 0; round < 20; round++) {
            StrList *l = tk_window_list();
            TkWindow *w = sl_count(l) ? (TkWindow *)sl_data(sl_first(l)) : nullptr;
            sl_free(l);
            if (!w) break;
            hl_answer_ask(2);
            hl_close_box(w);
        }
        StrList *l = tk_window_list();
        for (StrEntry *e = sl_first(l); e; e = sl_next(l, e))
            tk_window_close((TkWindow *)sl_data(e));
        sl_free(l);
        hl_pending();
    }
    // Presses a button by its mnemonic (Ctrl+letter) in the window.
    void press(TkWindow *w, char letter) {
        tk_window_front(w);
        hl_pending();
        hl_key(letter - 'a' + 1, 0, 1);
    }
    static std::string title_of(TkWindow *w) {
        char title[256] = "";
        if (w) tk_window_title(w, title, sizeof title);
        return title;
    }
    static FormItem *item(TkWindow *w, int id) {
        return form_find(form_of_window(w), id, nullptr, nullptr);
    }
    static std::vector<std::string> list_of(TkWindow *w, int id) {
        std::vector<std::string> lines;
        FormItem *it = item(w, id);
        if (!it) return lines;
        for (StrEntry *e = sl_first(it->list.entries); e; e = sl_next(it->list.entries, e))
            lines.push_back(sl_text(e));
        return lines;
    }
    static std::string text_of(TkWindow *w, int id) {
        FormItem *it = item(w, id);
        return it && it->text ? it->text : "";
    }
};
