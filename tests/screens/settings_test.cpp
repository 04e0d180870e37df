// Saved settings across program starts: the version guard, the remembered
// screens and their sort keys, the current menu command and the answers.
#include "app/settings.h"
#include "risk/risk.h"
#include "tests/screens/screens.h"

namespace {

// Reports presence alone, since the stored length is thrown away. The profile is closed again
// before returning, so a caller that wants to read or write keys afterwards has to open it itself.
bool has_key(const char *key) {
    int length = 0;
    profile_open("PVN");
    bool has = profile_get_size(key, &length);
    profile_close();
    return has;
}

TEST_F(Screens, FirstRunWritesTheVersionThenQuitAddsTheRest) {
    EXPECT_TRUE(has_key("version"));
    EXPECT_FALSE(has_key("fund selection"));
    // Quitting is what stores the selections and the menu command; up to here the start has
    // written the version key but no fund selection.
    EXPECT_TRUE(hl_close_main());
    EXPECT_TRUE(has_key("fund selection"));
    EXPECT_TRUE(has_key("group selection"));
    EXPECT_TRUE(has_key("curr menu"));
}

TEST_F(Screens, SortByLoadAndMenuSurviveARestart) {
    sort_default_set(CRIT_FUNDS, MF_LOAD);
    shell_set_current_menu(CMD_FAMILY_SELECTION);
    ASSERT_TRUE(hl_close_main());
    // Runs the start-up again, so the checks below see what came back from the profile rather than
    // values left in memory.
    start();
    EXPECT_EQ(sort_default_get(CRIT_FUNDS), MF_LOAD);
    EXPECT_EQ(crit_load(CRIT_FUNDS).sort_key, MF_LOAD);
    EXPECT_EQ(shell_current_menu(), CMD_FAMILY_SELECTION);
}

TEST_F(Screens, StoredKeyEightRestoresTheRecordButNotTheKey) {
    // Quitting writes a fund selection of its own, so the doctored record must go in after it or
    // it would be overwritten.
    ASSERT_TRUE(hl_close_main());
    SelectionCriteria r = crit_default(CRIT_FUNDS);
    r.sort_key = SORT_RISK_SCORE;
    r.value[MF_RET1] = 7.0f;
    ASSERT_TRUE(profile_open("PVN"));
    ASSERT_TRUE(profile_put("fund selection", &r, sizeof r));
    profile_close();
    start();
    EXPECT_TRUE(crit_is_remembered(CRIT_FUNDS));
    // 2 is also what the sort key reads when a foreign version has dropped everything, so the
    // stored key was refused while the record's values were kept.
    EXPECT_EQ(sort_default_get(CRIT_FUNDS), 2);
    EXPECT_FLOAT_EQ(crit_load(CRIT_FUNDS).value[MF_RET1], 7.0f);
}

TEST_F(Screens, ForeignVersionDropsTheBinaryKeys) {
    sort_default_set(CRIT_FUNDS, MF_LOAD);
    InterviewAnswers a = answers_default();
    a.age = 40;
    answers_save(&a);
    ASSERT_TRUE(hl_close_main());
    ASSERT_TRUE(profile_open("PVN"));
    // Replaced after quitting, so the next start finds complete data under a version text it does
    // not accept.
    ASSERT_TRUE(profile_put_text("version", "PVN1"));
    profile_close();
    start();
    EXPECT_EQ(sort_default_get(CRIT_FUNDS), 2);
    EXPECT_FALSE(crit_is_remembered(CRIT_FUNDS));
    EXPECT_FALSE(has_key("fund selection"));
    EXPECT_FALSE(has_key("group selection"));
    EXPECT_FALSE(has_key("interview"));
    EXPECT_TRUE(has_key("curr menu")); // kept, but not read
    EXPECT_EQ(shell_current_menu(), CMD_RISK);
    EXPECT_EQ(answers_load().age, -1);
}

TEST_F(Screens, DamagedValuesAreIgnored) {
    ASSERT_TRUE(hl_close_main());
    ASSERT_TRUE(profile_open("PVN"));
    // The version key stays as the program wrote it, so these values have to be rejected one by
    // one for their own sake, not by the version guard.
    ASSERT_TRUE(profile_put("fund selection", "short", 5));
    ASSERT_TRUE(profile_put("interview", "x", 1));
    ASSERT_TRUE(profile_put("curr menu", "abcd", 4));
    profile_close();
    start();
    EXPECT_FALSE(crit_is_remembered(CRIT_FUNDS));
    EXPECT_EQ(shell_current_menu(), CMD_RISK);
    EXPECT_EQ(answers_load().screening, 30);
}

TEST_F(Screens, AnswersRoundTrip) {
    InterviewAnswers a = answers_default();
    a.age = 30;
    a.horizon = 10;
    a.risk_profile = 3;
    answers_save(&a);
    InterviewAnswers b = answers_load();
    // Compares the whole struct, so the fields left at their defaults must come back unchanged
    // too, not just the three set above.
    EXPECT_EQ(memcmp(&a, &b, sizeof a), 0);
}

} // namespace
