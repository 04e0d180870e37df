// The risk analysis window: pages, answers, the summary's profile text and
// Report button, the answers kept in the settings file.
#include "app/settings.h"
#include "risk/risk.h"
#include "risk/riskwin.h"
#include "tests/screens/screens.h"

#include <algorithm>

namespace {

// Looks the window up afresh, or gives null when none is open. Moving between pages can replace
// the window, so tests call this again after each step instead of keeping the old pointer.
TkWindow *risk_window(void) {
    return shell_single(SW_RISK);
}

TEST_F(Screens, FirstRunShowsTheDefaults) {
    ASSERT_TRUE(hl_menu(CMD_RISK));
    TkWindow *w = risk_window();
    ASSERT_EQ(title_of(w), "Risk Analysis");
    press(w, 's');
    w = risk_window();
    ASSERT_EQ(title_of(w), "Interview Summary");
    std::vector<std::string> titles = hl_window_titles();
    // The opening page must be gone, since one risk window at a time is meant to be open.
    EXPECT_EQ(std::find(titles.begin(), titles.end(), "Risk Analysis"), titles.end());
    form_set_current_for_tests(form_of_window(w));
    int16_t v;
    // Reading a blank field returns false, so the value is not looked at here. Age and choice have
    // no default and must come from the user, unlike weight, screening and period.
    EXPECT_FALSE(form_get_value(RISK_ID_AGE, &v));
    EXPECT_FALSE(form_get_value(RISK_ID_CHOICE, &v));
    EXPECT_TRUE(form_get_value(RISK_ID_WEIGHT, &v));
    EXPECT_EQ(v, 3);
    EXPECT_TRUE(form_get_value(RISK_ID_SCREENING, &v));
    EXPECT_EQ(v, 30);
    EXPECT_TRUE(form_get_value(RISK_ID_PERIOD, &v));
    EXPECT_EQ(v, 5);
    // Without an age no tolerance can be worked out, so there is no profile to name and no report
    // to offer.
    EXPECT_EQ(text_of(w, RISK_ID_PROFILE), "N/A");
    EXPECT_FALSE(item(w, RISK_ID_REPORT)->state & IS_ENABLED);
}

// The report needs complete answers and a profile that allows funds. The CD case is complete but
// not allowed, and the case with age -1, which stands for unanswered, is not complete.
TEST_F(Screens, SummaryProfileNamesAndReportButton) {
    const struct {
        int16_t age, horizon, choice;
        const char *name;
        bool report;
    } cases[] = {
        {40, 8, 3, "Average", true},
        {30, 10, 3, "Moderately Aggressive", true},
        {50, 1, 1, "Candidate for Insured CD's", false},
        {-1, 8, 3, "N/A", false},
    };
    for (const auto &c : cases) {
        InterviewAnswers a = answers_default();
        a.age = c.age;
        a.horizon = c.horizon;
        a.risk_profile = c.choice;
        // The window reads its answers from the settings, so they are saved before it is opened.
        answers_save(&a);
        ASSERT_TRUE(hl_menu(CMD_RISK));
        press(risk_window(), 's');
        TkWindow *w = risk_window();
        ASSERT_EQ(title_of(w), "Interview Summary");
        EXPECT_EQ(text_of(w, RISK_ID_PROFILE), c.name) << c.age << " " << c.horizon;
        // The state holds several flags, so the masked bit is turned into a plain true or false
        // before it is compared.
        EXPECT_EQ((item(w, RISK_ID_REPORT)->state & IS_ENABLED) != 0, c.report) << c.name;
        // Closed in every round, so that the next one opens a new window on the newly saved
        // answers.
        press(w, 'c');
        EXPECT_EQ(risk_window(), nullptr);
    }
}

TEST_F(Screens, AnswersValidMessagesInOrder) {
    InterviewAnswers a = answers_default();
    // The quiet form of the check: it gives the same verdict but shows no message, which the empty
    // list of boxes confirms.
    EXPECT_FALSE(answers_valid(&a, true));
    EXPECT_TRUE(hl_boxes().empty());
    EXPECT_FALSE(answers_valid(&a, false));
    a.age = 30;
    EXPECT_FALSE(answers_valid(&a, false));
    // A horizon of 0 years is a valid answer, so the next complaint is about the risk rating.
    a.horizon = 0;
    EXPECT_FALSE(answers_valid(&a, false));
    // Outside 1 to 5 is treated like no answer and gives the same message, which is why it appears
    // twice in the expected list.
    a.risk_profile = 6;
    EXPECT_FALSE(answers_valid(&a, false));
    a.risk_profile = 5;
    EXPECT_TRUE(answers_valid(&a, false));
    EXPECT_EQ(hl_boxes(), (std::vector<std::string>{
                              "error: Please enter your age.",
                              "error: Please enter a time horizon (in years).",
                              "error: Please enter a risk profile rating (1-5)",
                              "error: Please enter a risk profile rating (1-5)",
                          }));
}

TEST_F(Screens, PagesStepAndClosingSavesTheAnswers) {
    ASSERT_TRUE(hl_menu(CMD_RISK));
    press(risk_window(), 'i');
    TkWindow *w = risk_window();
    ASSERT_EQ(title_of(w), "Interview Page 1");
    // Type the age, then on to page 2 and back.
    FormItem *age = item(w, RISK_ID_AGE);
    // Pixels to character cells again; the click puts the cursor in the age field, so that the
    // typed digits land there.
    hl_click(w, age->r.left / 8, age->r.top / 16);
    hl_type("45");
    press(w, 'n'); // leaves the field: the answer is taken
    // The answer is already in the shared answers when the page changes, before anything is saved.
    EXPECT_EQ(risk_answers()->age, 45);
    EXPECT_EQ(title_of(risk_window()), "Interview Page 2");
    press(risk_window(), 'p');
    EXPECT_EQ(title_of(risk_window()), "Interview Page 1");
    EXPECT_EQ(hl_window_titles().size(), 2u); // the page and the About box
    press(risk_window(), 'c');
    EXPECT_EQ(risk_window(), nullptr);
    // Loaded from the settings file, so this proves that closing the window wrote the answers,
    // even in the middle of the interview.
    EXPECT_EQ(answers_load().age, 45);
}

TEST_F(Screens, ScreeningOutsideItsRangeGoesBackToThirty) {
    // One value below the accepted range and one above it. Both fall back to the default of 30 and
    // are not moved to the nearest limit.
    for (const char *typed : {"5", "150"}) {
        ASSERT_TRUE(hl_menu(CMD_RISK));
        press(risk_window(), 'i');
        // Three steps lead from page 1 to page 4, where the screening field is.
        for (int page = 1; page < 4; page++)
            press(risk_window(), 'n');
        TkWindow *w = risk_window();
        ASSERT_EQ(title_of(w), "Interview Page 4");
        FormItem *f = item(w, RISK_ID_SCREENING);
        hl_click(w, f->r.left / 8, f->r.top / 16);
        hl_type(typed);
        // Leaving the page is what makes the field check its value.
        press(w, 'n');
        EXPECT_EQ(risk_answers()->screening, 30) << typed;
        press(risk_window(), 'c');
    }
}

} // namespace
