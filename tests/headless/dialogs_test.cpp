// Dialogs, question boxes, file choices, printing and the clipboard of the
// headless port.
#include "ports/cell/cell.h"
#include "ports/headless/headless.h"
#include "support/memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Runs the port's dialogs, message boxes, file choices, printing and clipboard with no user
// present. A test queues its answers with the hl_answer_ calls, makes the tk_ call that uses them
// up, then checks both the return value and what the port recorded. Resetting before each test
// keeps the queues and records of one test out of the next, so tests can index records from 0. The
// key-driven test at the end works differently: it puts its own dialog hook in place and feeds
// keystrokes to the running dialog.
struct Dialogs : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(hl_reset()); }
};

// A sort dialog callback: marks the current key's button, marks clicked
// buttons, OK ends with the marked one, Cancel with 0.
struct Sort {
    int current;
    // The choice buttons have the ids 5 up to and including this one; 1 is OK and 2 is Cancel.
    int last_button;
    std::vector<int> disabled;
};

void sort_proc(TkDialog *d, int event, int id, void *data) {
    Sort *s = (Sort *)data;
    if (event == TK_DLG_INIT) {
        tk_dialog_set_check(d, s->current, 1);
        for (int x : s->disabled)
            tk_dialog_enable(d, x, 0);
        return;
    }
    // The range test keeps OK and Cancel from being marked as choices.
    if (id >= 5 && id <= s->last_button) tk_dialog_set_check(d, id, 1);
    if (id == 1) {
        // Relies on one button being marked at a time; with two marked, tk_dialog_end would be
        // called twice.
        for (int b = 5; b <= s->last_button; b++)
            if (tk_dialog_check(d, b)) tk_dialog_end(d, b);
    }
    if (id == 2) tk_dialog_end(d, 0);
}

TEST_F(Dialogs, SortDialogRunsItsCallbackWithThePresses) {
    Sort s{7, 13, {13}};
    hl_answer_dialog({9, 13, 1}); // 13 is disabled: the press is ignored
    EXPECT_EQ(tk_dialog_run(400, sort_proc, &s), 9);
    // The log shows the dialog as it stood after TK_DLG_INIT, before the presses: 7 is still the
    // marked one although 9 is the result. A button's line is its id less 4, so 7 is at log[3] and
    // 13 at log[9].
    const std::vector<std::string> &log = hl_dialogs().at(0);
    EXPECT_EQ(log[0], "Sort Funds by:");
    EXPECT_EQ(log[3], "(*) 5 Year Avg. Return");
    EXPECT_EQ(log[9], "( ) Risk Adj. Performance (disabled)");
    EXPECT_EQ(log[10], "< OK > < Cancel >");
    EXPECT_EQ(log.back(), "result 9");

    // Without an answer the dialog gets its close box.
    Sort f{5, 10, {}};
    EXPECT_EQ(tk_dialog_run(401, sort_proc, &f), 0);
    EXPECT_EQ(hl_dialogs().at(1)[0], "Sort Families by:");
    EXPECT_EQ(tk_dialog_run(4321, sort_proc, &f), -1); // no such dialog
}

TEST_F(Dialogs, AskBoxAndFileChoicesAreAnsweredInOrder) {
    hl_answer_ask(1);
    EXPECT_EQ(tk_ask_box("'x' has been changed!  Save changes?", "Save", "Discard", "Cancel"), 1);
    EXPECT_EQ(tk_ask_box("again?", "Save", "Discard", "Cancel"), 3); // no answer: the third
    EXPECT_EQ(hl_asks()[0], "'x' has been changed!  Save changes? [Save|Discard|Cancel]");

    char name[16];
    hl_answer_file("a.pvn");
    hl_answer_file("");
    // This name has 33 characters and the buffer holds 16, so the call that takes it returns 0,
    // just as the empty answer before it does.
    hl_answer_file("a-name-longer-than-the-buffer.pvn");
    EXPECT_EQ(tk_file_open_dialog("Select projection...", "PVN", name, sizeof name), 1);
    EXPECT_STREQ(name, "a.pvn");
    EXPECT_EQ(tk_file_save_dialog("Save as:", "PVN", "Untitled", name, sizeof name), 0);
    EXPECT_EQ(tk_file_save_dialog("Save as:", "PVN", "Untitled", name, sizeof name), 0);
    EXPECT_EQ(hl_file_requests()[0], "open: Select projection... (PVN)");
    EXPECT_EQ(hl_file_requests()[1], "save: Save as: (PVN) [Untitled]");
}

TEST_F(Dialogs, MessageBoxesAreRecordedWithTheirKind) {
    tk_error_box("Cannot open file '%s.'", "x%sy"); // outside text stays an argument
    tk_note_box("%s", "No windows to switch to.");
    tk_warning_box("Low on memory");
    EXPECT_EQ(hl_boxes(), (std::vector<std::string>{"error: Cannot open file 'x%sy.'",
                                                    "note: No windows to switch to.",
                                                    "warning: Low on memory"}));
}

// Prints pages of numbered lines through the band protocol.
int print_pages(const char *name, int pages) {
    int size = 0;
    void *setup = tk_print_setup_default(&size);
    TkPrintJob *job = tk_print_start(setup, size, name);
    // The caller owns the setup block. Freeing it before the null check covers the path where the
    // job did not start as well.
    mem_free(setup);
    if (!job) return 0;
    TkCanvas *c = tk_print_canvas(job);
    for (int p = 0; p < pages; p++) {
        tk_print_start_page(job);
        TkRect band;
        int bands = 0;
        // The page is drawn again for each band handed out. A page that gets no band is accepted
        // too, because a failed job is noticed only through the result of tk_print_end.
        while (tk_print_next_band(job, &band)) {
            bands++;
            std::string line = "page " + std::to_string(p + 1);
            tk_draw_text(c, 4 * 8, 16, line.c_str(), -1);
        }
        EXPECT_LE(bands, 1);
        tk_print_end_page(job);
    }
    return tk_print_end(job);
}

TEST_F(Dialogs, PrintedPagesAreCapturedAsText) {
    EXPECT_EQ(print_pages("Fund Report", 2), 1);
    ASSERT_EQ(hl_printed_pages().size(), 2u);
    EXPECT_EQ(hl_printed_pages()[0].job, "Fund Report");
    // The text was drawn at x = 4 * 8, which is four cells of 8 pixels, hence the four leading
    // spaces.
    EXPECT_EQ(hl_printed_pages()[1].lines, (std::vector<std::string>{"    page 2"}));
    EXPECT_TRUE(hl_boxes().empty());
}

TEST_F(Dialogs, PrintingFailuresShowTheirMessage) {
    struct {
        int status, page;
        const char *box;
        // Pages captured before the failure: failing at page 2 leaves one, failing at page 1 or 0
        // leaves none.
        size_t pages;
    } cases[] = {
        {TK_PRINT_CANCELLED, 2, "error: Printing cancelled by user.", 1},
        {TK_PRINT_NO_DISK, 1, "error: Printing error: out of disk space.", 0},
        {TK_PRINT_NO_MEMORY, 0, "error: Printing error: out of memory.", 0},
        {TK_PRINT_ERROR, 0, "error: Printing error.", 0},
    };
    for (const auto &c : cases) {
        // SetUp runs once for the whole test, so each case needs its own reset or boxes and pages
        // would pile up.
        ASSERT_TRUE(hl_reset());
        hl_print_fail(c.status, c.page);
        EXPECT_EQ(print_pages("Job", 3), 0);
        EXPECT_EQ(hl_boxes(), (std::vector<std::string>{c.box})) << c.status;
        EXPECT_EQ(hl_printed_pages().size(), c.pages) << c.status;
    }
}

TEST_F(Dialogs, LoadedPrinterSetupIsCheckedAndCorrected) {
    int size = 0;
    CellPrintSetup *s = (CellPrintSetup *)tk_print_setup_default(&size);
    ASSERT_EQ(size, (int)sizeof(CellPrintSetup));
    EXPECT_EQ(tk_print_setup_check(s, size), 0);
    CellPrintSetup good = *s;

    // Each case starts again from the good copy, so only one kind of damage is corrected at a
    // time.
    CellPrintSetup bad = good;
    memset(bad.destination, 'x', sizeof bad.destination); // no terminator
    EXPECT_EQ(tk_print_setup_check(&bad, size), 1);
    EXPECT_EQ(bad.destination[0], 0);
    bad = good;
    strcpy(bad.destination, "lp\n-rm");
    EXPECT_EQ(tk_print_setup_check(&bad, size), 1);
    EXPECT_STREQ(bad.destination, "");
    bad = good;
    bad.cols = -5, bad.rows = 100000;
    EXPECT_EQ(tk_print_setup_check(&bad, size), 1);
    EXPECT_EQ(bad.cols, 80);
    EXPECT_EQ(bad.rows, 66);
    bad = good;
    memcpy(bad.magic, "JUNK", 4);
    EXPECT_EQ(tk_print_setup_check(&bad, size), 1);
    // A wrong magic must give back a record equal to the default one byte for byte.
    EXPECT_EQ(memcmp(&bad, &good, sizeof good), 0);

    hl_answer_print_setup(1, "out.txt");
    EXPECT_EQ(tk_print_setup_dialog(s, size), 1);
    EXPECT_STREQ(s->destination, "out.txt");
    mem_free(s);
}

TEST_F(Dialogs, ClipboardTextAndPicture) {
    EXPECT_EQ(tk_clipboard_available(), 1);
    EXPECT_EQ(tk_clipboard_put_text("a\r\nb\r\n"), 1);
    EXPECT_EQ(hl_clipboard_text(), "a\r\nb\r\n");

    TkWindow *w = tk_window_create("Graph", nullptr, nullptr);
    tk_window_place(w, 0, 0, 10 * 8, 3 * 16);
    tk_window_show(w, 1);
    tk_draw_text(tk_window_canvas(w), 8, 16 + 11, "xy", -1);
    // Pixels 8 to 24 across and 16 to 32 down are columns 1 and 2 of row 1, exactly where "xy" was
    // drawn.
    TkRect area{8, 16, 3 * 8, 2 * 16};
    EXPECT_EQ(tk_clipboard_put_picture(w, &area), 1);
    EXPECT_EQ(hl_clipboard_picture(), (std::vector<std::string>{"xy"}));

    hl_clipboard_fail(1);
    EXPECT_EQ(tk_clipboard_put_text("z"), 0);
    EXPECT_EQ(tk_clipboard_put_picture(w, nullptr), 0);
    // A put that fails leaves the earlier text in place.
    EXPECT_EQ(hl_clipboard_text(), "a\r\nb\r\n");
}

} // namespace

namespace {

// A terminal user drives the sort dialog with keys.
struct Keys {
    std::vector<int> keys;
    std::vector<std::string> seen;
};
// The dialog hook captures nothing and finds its keys through this pointer, so it must be set
// before the dialog runs.
Keys *typing = nullptr;

void sort_with_keys(TkDialog *d, int event, int id, void *data) {
    if (event == TK_DLG_INIT) {
        tk_dialog_set_check(d, 6, 1);
        tk_dialog_enable(d, 7, 0);
        return;
    }
    if (id >= 5 && id <= 10) tk_dialog_set_check(d, id, 1);
    if (id == 1)
        for (int b = 5; b <= 10; b++)
            if (tk_dialog_check(d, b)) tk_dialog_end(d, b);
    if (id == 2) tk_dialog_end(d, 0);
}

TEST(DialogKeys, FocusMovesOverPressableItemsAndEnterTakesTheDefaultButton) {
    ASSERT_TRUE(hl_reset());
    // Run the dialog with a hook that types keys instead of pressing ids.
    CellHooks h = *cell_hooks();
    h.dialog = [](TkDialog *d) {
        for (int k : typing->keys) {
            // Recorded before the key is handled, so each entry shows the line that key acts on.
            typing->seen.push_back(cell_dialog_lines(d, true)[d->focus + 1]);
            cell_dialog_key(d, k);
            // Keys left over after the dialog has ended must not be sent to it.
            if (d->ended) break;
        }
    };
    ASSERT_TRUE(cell_screen_init(80, 25, 1, 24, &h));
    Keys k{{TK_KEY_DOWN, TK_KEY_DOWN, TK_KEY_SPACE, TK_KEY_BACK_TAB, TK_KEY_ENTER}, {}};
    typing = &k;
    // Focus starts on 6, Down passes the disabled 7 to 8, Down again reaches 9 and Space marks it.
    // Back Tab returns to 8, yet Enter presses OK rather than the focused button, so the result is
    // the marked 9.
    EXPECT_EQ(tk_dialog_run(401, sort_with_keys, nullptr), 9);
    // Starts on the marked button, skips the disabled one.
    EXPECT_EQ(k.seen, (std::vector<std::string>{"> (*) Assets", "> ( ) Expenses (%)",
                                                "> ( ) Min. Investment", "> (*) Min. Investment",
                                                "> ( ) Expenses (%)"}));
    // The keys are a local of this test, so the pointer is cleared before they go, and the reset
    // follows so that the hook is not left in use.
    typing = nullptr;
    ASSERT_TRUE(hl_reset());
}

} // namespace
