// risk: risk tolerance, risk profile and the risk-adjusted fund analysis.
//
// The interview answers give the investor's tolerance T; each fund's risk is
// the distance of its bull- and bear-market returns from fixed reference
// points, weighted between the two markets; its score combines the chosen
// period's return (less the sales load, annualised over the horizon) with its
// bull-market return, both scaled by its risk but never by less than T or 0.3.
// The analysis keeps a window of funds around T whose size is the screening
// percentage. Values the rules keep as float32 are rounded to float32 where
// they are formed.
#pragma once

#include <cstdint>

struct DynArray;
struct FundSummary;

// The interview answers, kept in the settings file byte for byte.
struct InterviewAnswers {
    int16_t age;                   // years; -1 = not given
    int16_t horizon;               // years; -1 = not given
    int16_t risk_profile;          // answer 1..5 of the coin-flip question; -1 = not given
    int16_t risk_weight;           // 0 = bear market only ... 5 = general variability
    int16_t screening;             // percent of the candidates shown, 10..100
    int16_t exclude_sector;        // 1 = leave out the specialty group
    int16_t exclude_international; // 1 = leave out the international group
    int16_t period;                // years of the compared return: 1, 3, 5 or 10
};
static_assert(sizeof(InterviewAnswers) == 16);

// The defaults of a first run: nothing given, weight 3, screening 30, both
// exclusions on, period 5.
InterviewAnswers answers_default(void);

// One candidate fund of the analysis.
struct RiskEntry {
    int16_t fund;
    int16_t spare;
    float score; // risk-adjusted performance, higher is better
    float risk;  // the fund's risk before any lower bound
};
static_assert(sizeof(RiskEntry) == 12);

double risk_tolerance(const InterviewAnswers *answers);

// The profile name for the summary page and whether a report may be made
// ("Candidate for Insured CD's" allows none). The text is the program's own.
const char *risk_profile_name(const InterviewAnswers *answers, bool *report_allowed);

// The fund's risk for a weight of risk_weight / 10.
float risk_of_fund(float bull, float bear, float weight);

// The scoring rules of one analysis, from the answers.
struct RiskScoring {
    int measure;     // the compared return
    float low, high; // its reference range
    float tolerance; // the investor's tolerance T
    float floor;     // the least divisor: T, but never below 0.3
    float weight;    // risk_weight / 10
    float years;     // the horizon, at least 1
    bool exclude_sector, exclude_international;
};
RiskScoring risk_scoring(const InterviewAnswers *answers);

// The fund's entry (fund number from the summary); false when the fund takes
// no part: its group is left out or a measure the score needs is missing.
bool risk_score(const RiskScoring *scoring, const FundSummary *summary, RiskEntry *entry);

// Sorts the n scored entries by risk (then fund) and copies out the window of
// screening percent of them around the tolerance; empty when n is 0, nullptr
// only when memory runs out.
DynArray *risk_window(RiskEntry *entries, int n, const RiskScoring *scoring, int screening);

// The window of candidates as RiskEntry elements in ascending risk order.
// An empty array (count 0) when no fund qualifies, so the report answers
// "No funds match the criteria."; nullptr only when memory runs out.
DynArray *risk_analysis(const InterviewAnswers *answers);
