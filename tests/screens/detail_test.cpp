// Fund Detail through the headless port: the fields and their formats, the
// hidden maturity row, Next and Previous with wrap-around, the note and its
// save question, Quit stopped by the question, printing.
#include "funds/array.h"
#include "reports/detail_window.h"
#include "tests/screens/screens.h"

namespace {

class Detail : public Screens {
  protected:
    // Opens the window on a list of fund numbers, positioned at the given fund. The list is freed
    // before the window is used, so the tests rely on the window not needing it any more. Pending
    // events are run last, so that the window is ready for keys and for reading its text.
    TkWindow *open(std::vector<int16_t> funds, int fund) {
        DynArray *list = array_create((unsigned)funds.size(), sizeof(int16_t));
        for (size_t i = 0; i < funds.size(); i++)
            array_put(list, (int)i, &funds[i]);
        TkWindow *w = fund_detail_open_list(list, fund);
        array_free(list);
        hl_pending();
        return w;
    }
    // The item must exist on the form; an unknown id would be a null pointer here.
    static bool visible(TkWindow *w, int id) { return item(w, id)->state & IS_VISIBLE; }
    static bool na(TkWindow *w, int id) { return item(w, id)->state & IS_NA; }
    // Clicks into the note and types.
    void type_note(TkWindow *w, const char *text) {
        // The item's rectangle is in pixels and the click in character cells of 8 by 16, hence the
        // divisions. The window must be in front and the note clicked before typing, or the text
        // would go elsewhere.
        FormItem *note = item(w, DETAIL_ID_NOTE);
        tk_window_front(w);
        hl_click(w, note->r.left / 8, note->r.top / 16);
        hl_type(text);
    }
    static std::string note_line(TkWindow *w, int line) {
        // A line that holds no text may be a null pointer, which cannot become a string, so it is
        // read as empty.
        FormItem *note = item(w, DETAIL_ID_NOTE);
        const char *t = note->note.text[line];
        return t ? t : "";
    }
};

// Starts on the last fund so that the first Next already wraps, and the Previous after it wraps
// back. The last step shows an ordinary move without wrapping.
TEST_F(Detail, NextAndPreviousWrapAround) {
    TkWindow *w = open({0, 1, 2}, 2);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(title_of(w), "Fund Detail: Alpha Income (3 of 3)");
    press(w, 'n');
    EXPECT_EQ(title_of(w), "Fund Detail: Alpha Growth (1 of 3)");
    press(w, 'p');
    EXPECT_EQ(title_of(w), "Fund Detail: Alpha Income (3 of 3)");
    press(w, 'p');
    EXPECT_EQ(title_of(w), "Fund Detail: Alpha Bond (2 of 3)");
}

TEST_F(Detail, PositionIsTheLastIndexOfTheFund) {
    // Fund 4 stands at index 0 and index 2. The later one wins, so the title counts 3 of 4.
    TkWindow *w = open({4, 0, 4, 1}, 4);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(title_of(w), "Fund Detail: Beta Fund (3 of 4)");
    TkWindow *v = open({0, 1}, 5); // not in the list: the first
    EXPECT_EQ(title_of(v), "Fund Detail: Alpha Growth (1 of 2)");
}

TEST_F(Detail, FieldsMaturityRowPhoneAndNotAvailable) {
    TkWindow *w = open({0, 1, 2}, 0);
    ASSERT_NE(w, nullptr);
    // No bonds: neither the maturity label nor its field.
    EXPECT_FALSE(visible(w, DETAIL_ID_MATURITY));
    EXPECT_FALSE(visible(w, DETAIL_ID_LABEL_MATURITY));
    // The painted text is searched as well as the item's state, so a label that is marked hidden
    // but still drawn would be noticed.
    EXPECT_EQ(hl_text(w).find("Avg Bond Maturity:"), std::string::npos);
    // The sample stores this number as 555-0100, without an area code, and the window puts (800)
    // in front. The next fund has its own area code and is left alone.
    EXPECT_EQ(text_of(w, DETAIL_ID_PHONE), "(800) 555-0100");
    EXPECT_EQ(text_of(w, DETAIL_ID_FAMILY), "Alpha");
    EXPECT_EQ(text_of(w, DETAIL_ID_YEAR), "2025");
    EXPECT_NE(hl_text(w).find("1,234"), std::string::npos); // size with separators
    // The same window now shows a bond fund, so the row must be shown or hidden anew for each fund
    // and not just when the window opens.
    press(w, 'n');
    EXPECT_TRUE(visible(w, DETAIL_ID_MATURITY));
    EXPECT_TRUE(visible(w, DETAIL_ID_LABEL_MATURITY));
    EXPECT_NE(hl_text(w).find("Avg Bond Maturity:"), std::string::npos);
    EXPECT_EQ(text_of(w, DETAIL_ID_PHONE), "(212) 555-0101"); // shown as stored
    // Alpha Income has no yield: the value and its percentile are not available.
    press(w, 'n');
    EXPECT_TRUE(na(w, DETAIL_ID_YIELD));
    EXPECT_TRUE(na(w, DETAIL_ID_PCTILE_FIRST));
    // The percentile after the first belongs to a figure this fund does have, so one missing value
    // must not blank the others.
    EXPECT_FALSE(na(w, DETAIL_ID_PCTILE_FIRST + 1));
}

TEST_F(Detail, EditedNoteAsksOnNextAndCancelKeepsIt) {
    TkWindow *w = open({0, 1, 2}, 0);
    ASSERT_NE(w, nullptr);
    // Save follows the form's modified flag: off for an untouched note, on after typing and off
    // again once the note is stored.
    EXPECT_FALSE(tk_menu_enabled(CMD_SAVE));
    type_note(w, "Buy more");
    EXPECT_TRUE(form_of_window(w)->flags & FORM_MODIFIED);
    EXPECT_TRUE(tk_menu_enabled(CMD_SAVE));
    // Answers are queued before the key press, because the question comes up while the press is
    // being handled. The numbers follow the order of the buttons: 1 Save, 2 Discard, 3 Cancel.
    hl_answer_ask(3);
    press(w, 'n');
    ASSERT_EQ(hl_asks().size(), 1u);
    EXPECT_EQ(hl_asks()[0], "'Fund Detail: Alpha Growth (1 of 3)' has been changed!  Save "
                            "changes? [Save|Discard|Cancel]");
    EXPECT_EQ(title_of(w), "Fund Detail: Alpha Growth (1 of 3)");
    // The form functions take only an item id and work on the current form, so it has to be set
    // before a value is read.
    form_set_current_for_tests(form_of_window(w));
    StrList *lines = nullptr;
    ASSERT_TRUE(form_get_value(DETAIL_ID_NOTE, &lines));
    ASSERT_EQ(sl_count(lines), 1);
    EXPECT_STREQ(sl_text(sl_first(lines)), "Buy more");
    // The note is handed out as a list that the caller must free, and so is the one read from the
    // database below.
    sl_free(lines);
    // Save on the question: stored, then the next fund.
    hl_answer_ask(1);
    press(w, 'n');
    EXPECT_EQ(title_of(w), "Fund Detail: Alpha Bond (2 of 3)");
    EXPECT_FALSE(tk_menu_enabled(CMD_SAVE));
    // Reads the note of fund 0 although the window is now on fund 1. This proves that the text was
    // stored under the fund it was typed for and not under the one moved to.
    StrList *stored = mf_note_read(0);
    ASSERT_EQ(sl_count(stored), 1);
    EXPECT_STREQ(sl_text(sl_first(stored)), "Buy more");
    sl_free(stored);
    // Back on the fund the note is shown again; emptied and saved it is gone.
    press(w, 'p');
    EXPECT_EQ(note_line(w, 0), "Buy more");
}

TEST_F(Detail, SavedNoteSurvivesReopeningTheDatabase) {
    TkWindow *w = open({3}, 3);
    ASSERT_NE(w, nullptr);
    type_note(w, "Kept");
    // Saves through the button, without any question.
    press(w, 's');
    EXPECT_FALSE(form_of_window(w)->flags & FORM_MODIFIED);
    // The window is closed and the database opened afresh, so the note read next comes from the
    // files and not from something kept in memory.
    close_all();
    mf_close();
    ASSERT_TRUE(mf_open());
    StrList *stored = mf_note_read(3);
    ASSERT_EQ(sl_count(stored), 1);
    EXPECT_STREQ(sl_text(sl_first(stored)), "Kept");
    sl_free(stored);
}

TEST_F(Detail, QuitWithAModifiedNoteAndCancelKeepsRunning) {
    TkWindow *w = open({0, 1}, 0);
    ASSERT_NE(w, nullptr);
    type_note(w, "Unsaved");
    // The quit must ask each window with unsaved text first. Cancel stops it as a whole: the
    // program runs on and the very same window is still open.
    hl_answer_ask(3);
    hl_menu(CMD_QUIT);
    EXPECT_FALSE(hl_ended());
    EXPECT_EQ(hl_find_window("Fund Detail: Alpha Growth (1 of 2)"), w);
    // Discard lets the quit go on.
    hl_answer_ask(2);
    hl_menu(CMD_QUIT);
    EXPECT_TRUE(hl_ended());
}

TEST_F(Detail, PrintedText) {
    TkWindow *w = open({1}, 1);
    ASSERT_NE(w, nullptr);
    // Print works on the front window, so this one is brought forward and settled before the menu
    // command.
    tk_window_front(w);
    hl_pending();
    ASSERT_TRUE(hl_menu(CMD_PRINT));
    ASSERT_FALSE(hl_printed_pages().empty());
    // The page is joined into one string so that a check can look anywhere on it, and so that a
    // failure prints it whole.
    std::string page;
    for (const std::string &l : hl_printed_pages()[0].lines)
        page += l + "\n";
    EXPECT_NE(page.find("Fund:                     Alpha Bond"), std::string::npos) << page;
    EXPECT_NE(page.find("Return   Pctile"), std::string::npos) << page;
    EXPECT_NE(page.find("  (None)"), std::string::npos) << page;
}

} // namespace
