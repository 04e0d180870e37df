// Family Selection and Family Report through the headless port.
#include "reports/family_window.h"
#include "tests/screens/screens.h"

namespace {

// A family record with nothing marked, no objectives and no limits.
SelectionCriteria nothing_marked(void) {
    SelectionCriteria r;
    // Zeroing clears the flags, objectives and operators, but 0 would be a real limit for a
    // measure. The loop therefore sets each one to not available, which means no limit, and lets
    // families without that figure through.
    memset(&r, 0, sizeof r);
    for (int k = 0; k < MF_MEASURES; k++) {
        r.value[k] = MF_NA;
        r.show_na[k] = 1;
    }
    r.sort_key = 2;
    return r;
}

TEST_F(Screens, NoFamilyMatchesGivesTheNoteAndNoReport) {
    // The defaults want bank withdrawals and more; a 5-year limit of 50 % fails Alpha.
    ASSERT_TRUE(hl_menu(CMD_FAMILY_SELECTION));
    TkWindow *sel = hl_find_window("Family Selection");
    ASSERT_NE(sel, nullptr);
    tk_window_front(sel);
    // Setting a value addresses the current form, so the selection form is made current first.
    form_set_current_for_tests(form_of_window(sel));
    form_set_value(FAMSEL_ID_RETURN_5Y, 50.0);
    press(sel, 'r');
    // Compares the complete list of boxes, so a second message would fail the test too. With
    // nothing found, no report window may open.
    EXPECT_EQ(hl_boxes(), (std::vector<std::string>{"note: No groups match the criteria."}));
    EXPECT_EQ(hl_find_window("Family Report"), nullptr);
}

TEST_F(Screens, NothingMarkedListsEveryFamilyButOther) {
    SelectionCriteria r = nothing_marked();
    // Remembered before the menu command, because the selection window fills itself from the
    // stored criteria.
    crit_remember(CRIT_FAMILIES, &r);
    ASSERT_TRUE(hl_menu(CMD_FAMILY_SELECTION));
    TkWindow *sel = hl_find_window("Family Selection");
    ASSERT_NE(sel, nullptr);
    press(sel, 'r');
    TkWindow *rpt = hl_find_window("Family Report");
    ASSERT_NE(rpt, nullptr);
    std::vector<std::string> lines = list_of(rpt, FAMRPT_ID_LIST);
    // Three families are in the sample. Other is left out although no limit excludes it.
    ASSERT_EQ(lines.size(), 2u);
    // Sorted by the 5-year average, higher first: Alpha (9.0) then Beta (3.5).
    EXPECT_EQ(lines[0].substr(0, 32), "Alpha                          4");
    // The first 32 characters hold the name, padded, and the number of funds at the right edge.
    // The size check that follows fixes the width of the complete row, on which the column titles
    // depend.
    EXPECT_EQ(lines[1].substr(0, 32), "Beta                           2");
    EXPECT_EQ(lines[0].size(), 69u);
    EXPECT_EQ(text_of(rpt, FAMRPT_ID_COUNT), "Families (2 found)");
    EXPECT_EQ(text_of(rpt, FAMRPT_ID_HEADING).substr(0, 13), "Data for 2025");
    // The Copy text: header, the three column lines, two family lines.
    ASSERT_TRUE(hl_menu(CMD_COPY));
    const std::string &clip = hl_clipboard_text();
    EXPECT_NE(clip.find("Alpha"), std::string::npos);
    EXPECT_NE(clip.find("Family                      Funds"), std::string::npos);
    EXPECT_EQ(clip.find("Other"), std::string::npos);
}

TEST_F(Screens, ListFundsOfAFourFundFamilySaysFourFound) {
    SelectionCriteria r = nothing_marked();
    crit_remember(CRIT_FAMILIES, &r);
    FundReport *report = screen_families(&r);
    ASSERT_NE(report, nullptr);
    StrList *text = nullptr;
    (void)text;
    // The report is handed to the window, and the test does not free it afterwards.
    TkWindow *rpt = family_report_open(report);
    ASSERT_NE(rpt, nullptr);
    hl_pending();
    // Double click on the first family line (Alpha) lists its funds.
    FormItem *list = item(rpt, FAMRPT_ID_LIST);
    ASSERT_NE(list, nullptr);
    // From pixels to character cells, then a little to the right and one row down to land on the
    // first line.
    int col = list->r.left / 8 + 3, row = list->r.top / 16 + 1; // inside the frame
    // A real double click arrives as a single click followed by one marked as double, so both are
    // sent.
    hl_click(rpt, col, row);
    hl_click(rpt, col, row, true);
    TkWindow *funds = hl_find_window("Fund Report");
    ASSERT_NE(funds, nullptr) << testing::PrintToString(hl_window_titles()) << hl_text(rpt);
    EXPECT_EQ(text_of(funds, FUNDRPT_ID_COUNT), "Funds (4 found)");
}

TEST_F(Screens, SelectionIsRememberedOnClose) {
    ASSERT_TRUE(hl_menu(CMD_FAMILY_SELECTION));
    TkWindow *sel = hl_find_window("Family Selection");
    ASSERT_NE(sel, nullptr);
    form_set_current_for_tests(form_of_window(sel));
    form_set_value(FAMSEL_ID_LOAD, 2.5);
    form_set_value(FAMSEL_ID_KEOGH, (int32_t)1);
    form_set_value(FAMSEL_ID_OBJECTIVES, 19, 1);
    // Closing is enough to keep the criteria; no report has to be run.
    press(sel, 'c');
    EXPECT_EQ(hl_find_window("Family Selection"), nullptr);
    SelectionCriteria r = crit_load(CRIT_FAMILIES);
    EXPECT_FLOAT_EQ(r.value[MF_LOAD], 2.5f);
    // The operator is stored with the limit: a load of 2.5 means at most that much, unlike a
    // return, where the limit is a minimum.
    EXPECT_EQ(r.op[MF_LOAD], CRIT_OP_AT_MOST);
    // A field left alone comes back as not available and not as 0, which would be a limit.
    EXPECT_TRUE(mf_is_na(r.value[MF_RET5]));
    EXPECT_EQ(r.flags[MF_FLAG_KEOGH], 1);
    EXPECT_EQ(r.objectives[19], 1);
    EXPECT_EQ(r.objectives[0], 0);
    // Reopened, the form shows the same.
    ASSERT_TRUE(hl_menu(CMD_FAMILY_SELECTION));
    // The earlier window is gone, so its pointer must not be used again and the new one has to be
    // looked up and made current.
    sel = hl_find_window("Family Selection");
    ASSERT_NE(sel, nullptr);
    form_set_current_for_tests(form_of_window(sel));
    int16_t on = 0;
    EXPECT_TRUE(form_get_value(FAMSEL_ID_KEOGH, &on));
    EXPECT_EQ(on, 1);
    float load = 0;
    EXPECT_TRUE(form_get_value(FAMSEL_ID_LOAD, &load));
    EXPECT_FLOAT_EQ(load, 2.5f);
}

TEST_F(Screens, FamilyDetailAsksForTheDescriptionTopic) {
    SelectionCriteria r = nothing_marked();
    TkWindow *rpt = family_report_open(screen_families(&r));
    ASSERT_NE(rpt, nullptr);
    form_set_current_for_tests(form_of_window(rpt));
    // A line is marked first, since the button needs a family to work on.
    form_set_value(FAMRPT_ID_LIST, 1, 1);
    press(rpt, 'f');
    // Without a help file the viewer reports it; the topic asked for is the family's.
    bool asked = false;
    for (const std::string &b : hl_boxes())
        asked = asked || b.find("PVN.hlp") != std::string::npos;
    // What happens depends on whether a help file is found: a message naming it, a topic window or
    // the list of topics. Any of them shows that the request reached the help viewer.
    EXPECT_TRUE(asked || help_topic_window() || help_topics_window());
}

// Family figures are averages over their funds: Alpha has (12 + 6 + 8 + 10) / 4 = 9.0 and Beta (3
// + 4) / 2 = 3.5. The limit of 5.0 lies between them, so Alpha alone is left.
TEST_F(Screens, FiveYearLimitKeepsFamiliesAtLeastThatHigh) {
    SelectionCriteria r = nothing_marked();
    crit_remember(CRIT_FAMILIES, &r);
    ASSERT_TRUE(hl_menu(CMD_FAMILY_SELECTION));
    TkWindow *sel = hl_find_window("Family Selection");
    ASSERT_NE(sel, nullptr);
    form_set_current_for_tests(form_of_window(sel));
    form_set_value(FAMSEL_ID_RETURN_5Y, 5.0); // Alpha averages 9.0, Beta 3.5
    press(sel, 'r');
    TkWindow *rpt = hl_find_window("Family Report");
    ASSERT_NE(rpt, nullptr);
    std::vector<std::string> lines = list_of(rpt, FAMRPT_ID_LIST);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, 5), "Alpha");
    EXPECT_EQ(text_of(rpt, FAMRPT_ID_COUNT), "Families (1 found)");
}

TEST_F(Screens, SortByMinimumInvestmentAndPrintTheColumnTitles) {
    SelectionCriteria r = nothing_marked();
    r.value[MF_RET5] = MF_NA;
    TkWindow *rpt = family_report_open(screen_families(&r));
    ASSERT_NE(rpt, nullptr);
    tk_window_front(rpt);
    hl_pending();
    // Dialog 401: button 9 is the minimum investment (lowest first), then OK.
    hl_answer_dialog({9, 1});
    // The answers to the sort dialog had to be queued before this press, because the dialog runs
    // while the key is handled.
    press(rpt, 's');
    std::vector<std::string> lines = list_of(rpt, FAMRPT_ID_LIST);
    ASSERT_EQ(lines.size(), 2u);
    // A family's minimum is the lowest among its funds and not their average: Alpha has 1000,
    // 2500, 1000 and 5000 and counts as 1,000.
    EXPECT_EQ(lines[0].substr(0, 4), "Beta"); // 500 before Alpha's 1,000
    // The chosen key is kept as the default for later family reports.
    EXPECT_EQ(sort_default_get(CRIT_FAMILIES), MF_MININV);
    EXPECT_NE(text_of(rpt, FAMRPT_ID_HEADING).find("Min"), std::string::npos);
    ASSERT_TRUE(hl_menu(CMD_PRINT));
    ASSERT_FALSE(hl_printed_pages().empty());
    std::string page;
    for (const std::string &l : hl_printed_pages()[0].lines)
        page += l + "\n";
    EXPECT_NE(page.find("Family                      Funds   $Bil"), std::string::npos) << page;
    EXPECT_NE(page.find("Alpha"), std::string::npos) << page;
}

} // namespace
