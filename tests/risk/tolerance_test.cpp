// Risk tolerance, profile names and a fund's risk, from the interview answers.
#include "risk/risk.h"

#include <gtest/gtest.h>

namespace {

// Weight, screening and period keep their defaults. The casts fit the 16-bit fields, so test
// values must stay within that range.
InterviewAnswers answers(int age, int horizon, int choice) {
    InterviewAnswers a = answers_default();
    a.age = (int16_t)age;
    a.horizon = (int16_t)horizon;
    a.risk_profile = (int16_t)choice;
    return a;
}

// The age and horizon terms alone: with choice 1 the attitude term is 0, so
// 3 T - horizon term is the age term.
double age_term(int age) {
    // A horizon of 15 is past the point where the horizon term stops growing, so it contributes a
    // fixed 1.6.
    InterviewAnswers a = answers(age, 15, 1);
    return risk_tolerance(&a) * 3 - 1.6;
}
double horizon_term(int horizon) {
    // Age 80 is where the age term reaches its lowest value, 0.25, which is then taken off again
    // below.
    InterviewAnswers a = answers(80, horizon, 1);
    return risk_tolerance(&a) * 3 - 0.25;
}

// The tolerance is the mean of three terms, here 2.8833 / 3 = 0.9611. The analysis tests use the
// same answers, so this figure also fixes where their window lies.
TEST(RiskTolerance, WorkedExample) {
    InterviewAnswers a = answers(40, 8, 3);
    EXPECT_NEAR(risk_tolerance(&a), 0.9611, 1e-4);
    bool allowed = false;
    EXPECT_STREQ(risk_profile_name(&a, &allowed), "Average");
    EXPECT_TRUE(allowed);
}

// Between 20 and 80 the term falls from 1.5 to 0.25, that is 1.25 / 60 or about 0.0208 a year,
// hence 1.479 at 21 and 0.271 at 79. Ages 5 and 99 show that it stays flat outside that span.
TEST(RiskTolerance, AgeTermEdges) {
    EXPECT_NEAR(age_term(20), 1.5, 1e-6);
    EXPECT_NEAR(age_term(21), 1.479, 1e-3);
    EXPECT_NEAR(age_term(79), 0.271, 1e-3);
    EXPECT_NEAR(age_term(80), 0.25, 1e-6);
    EXPECT_NEAR(age_term(5), 1.5, 1e-6);
    EXPECT_NEAR(age_term(99), 0.25, 1e-6);
}

// No horizon and a negative one both give 0.1. One year already gives 0.3, and from 14 years on
// the term stays at 1.6.
TEST(RiskTolerance, HorizonTermEdges) {
    EXPECT_NEAR(horizon_term(0), 0.1, 1e-6);
    EXPECT_NEAR(horizon_term(-1), 0.1, 1e-6);
    EXPECT_NEAR(horizon_term(1), 0.3, 1e-6);
    EXPECT_NEAR(horizon_term(14), 1.6, 1e-6);
    EXPECT_NEAR(horizon_term(15), 1.6, 1e-6);
}

// Each term is at its lowest: (0.25 + 0.1 + 0) / 3 = 0.1167. The result stays above zero even for
// the most cautious answers.
TEST(RiskTolerance, LowestTolerance) {
    InterviewAnswers a = answers(80, 0, 1);
    EXPECT_NEAR(risk_tolerance(&a), 0.1167, 1e-4);
}

// The cases separate a short horizon from a low tolerance. A horizon of 0 or 1 year gives the
// insured CD text and no permission even at age 40, while age 80 with the same cautious choice and
// two years is Conservative and allowed.
TEST(RiskProfile, Names) {
    struct Case {
        int age, horizon, choice;
        const char *name;
        bool allowed;
    } cases[] = {
        {40, 8, 3, "Average", true},
        {30, 10, 3, "Moderately Aggressive", true},
        {40, 1, 1, "Candidate for Insured CD's", false},
        {40, 0, 1, "Candidate for Insured CD's", false},
        {80, 2, 1, "Conservative", true},
        {20, 15, 5, "Aggressive", true},
    };
    for (const Case &c : cases) {
        InterviewAnswers a = answers(c.age, c.horizon, c.choice);
        // Starts as the opposite of the expected value, so the check passes only if the call has
        // really written the flag.
        bool allowed = !c.allowed;
        EXPECT_STREQ(risk_profile_name(&a, &allowed), c.name) << c.age << " " << c.horizon;
        EXPECT_EQ(allowed, c.allowed) << c.age << " " << c.horizon;
    }
}

TEST(RiskOfFund, WeightsTheTwoMarkets) {
    // The bear market counts for 0.7 here: 9 / 18.7 * 0.7 = 0.3369, plus 0.1395 for the bull
    // return of 45. The pair below gives 0.0749 + 0.0349.
    EXPECT_NEAR(risk_of_fund(45, -5, 0.3f), 0.4764, 1e-4);
    EXPECT_NEAR(risk_of_fund(30, 2, 0.3f), 0.1098, 1e-4);
    // Weight 0: only the bear market counts.
    EXPECT_FLOAT_EQ(risk_of_fund(10, -5, 0.0f), risk_of_fund(60, -5, 0.0f));
}

} // namespace
