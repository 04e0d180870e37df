// risk: the investor's tolerance and profile, each fund's risk and score, and
// the window of funds around the tolerance.
#include "risk/risk.h"

#include "funds/array.h"
#include "funds/mfdata.h"
#include "support/memory.h"
#include "support/radix.h"
#include "support/resources.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

const float k_bull_low = 25.0f, k_bull_high = 68.0f;
const float k_bear_best = 4.0f, k_bear_worst = -14.7f;
const double k_floor = 0.3;

struct Period {
    int measure;
    float low, high;
};

Period period_of(int period) {
    switch (period) {
    case 1:
        return {MF_RET1, 4.1f, 9.8f};
    case 3:
        return {MF_RET3, 6.6f, 15.3f};
    case 10:
        return {MF_RET10, 8.2f, 14.6f};
    default:
        return {MF_RET5, 7.6f, 14.2f};
    }
}

// The window's order: by risk, then by fund number, as one word per entry.
// The risk's bits are mapped so that the words order as the values do
// (-0 as 0, every NaN after every number), so the order stays a total one
// whatever the data hold.
uint64_t risk_order(const RiskEntry &e) {
    uint32_t bits;
    memcpy(&bits, &e.risk, sizeof bits);
    if (e.risk != e.risk)
        bits = 0xFFFFFFFFu;
    else if (e.risk == 0.0f)
        bits = 0x80000000u;
    else
        bits = bits & 0x80000000u ? ~bits : bits | 0x80000000u;
    return (uint64_t)bits << 16 | (uint16_t)(e.fund ^ 0x8000);
}

bool by_risk(const RiskEntry &a, const RiskEntry &b) {
    return risk_order(a) < risk_order(b);
}

// Sorts the entries by risk_order, equal ones kept in their order: words of
// (order, position) sorted, then the entries put in their places; in place
// when there is no memory for that (or more entries than a position holds).
void sort_by_risk(RiskEntry *entries, int n) {
    bool fits = n <= 0x10000;
    uint64_t *keys = fits ? (uint64_t *)mem_alloc((size_t)n * 2 * sizeof(uint64_t)) : nullptr;
    RiskEntry *copy = fits ? (RiskEntry *)mem_alloc((size_t)n * sizeof(RiskEntry)) : nullptr;
    if (keys && copy) {
        // The radix sort is stable: the position bytes (0 and 1), already in
        // order, need no pass.
        for (int i = 0; i < n; i++)
            keys[i] = risk_order(entries[i]) << 16 | (uint64_t)i;
        radix_sort64(keys, keys + n, (size_t)n, 2, 7);
        memcpy(copy, entries, (size_t)n * sizeof(RiskEntry));
        for (int i = 0; i < n; i++)
            entries[i] = copy[keys[i] & 0xFFFF];
    } else {
        std::stable_sort(entries, entries + n, by_risk);
    }
    mem_free(keys);
    mem_free(copy);
}

} // namespace

InterviewAnswers answers_default(void) {
    InterviewAnswers a;
    a.age = -1;
    a.horizon = -1;
    a.risk_profile = -1;
    a.risk_weight = 3;
    a.screening = 30;
    a.exclude_sector = 1;
    a.exclude_international = 1;
    a.period = 5;
    return a;
}

double risk_tolerance(const InterviewAnswers *answers) {
    int p = answers->risk_profile, a = answers->age, h = answers->horizon;
    float attitude = (float)(p * 0.4 - 0.4);
    float age;
    if (a <= 20)
        age = 1.5f;
    else if (a >= 80)
        age = 0.25f;
    else
        age = (float)((80 - a) * 0.020833333333333332 + 0.25);
    float horizon;
    if (h <= 0)
        horizon = 0.1f;
    else if (h >= 15)
        horizon = 1.6f;
    else
        horizon = (float)(h / 10.0 + 0.2);
    return ((double)attitude + (double)age + (double)horizon) / 3.0;
}

namespace {
// The profile names are strings 7010..7015 of the table.
const char *const k_profile_names[] = {"Conservative", "Moderately Conservative",
                                       "Average",      "Moderately Aggressive",
                                       "Aggressive",   "Candidate for Insured CD's"};
const char *profile_text(int i) {
    const char *t = res_string(7010 + i);
    return t ? t : k_profile_names[i];
}
} // namespace

const char *risk_profile_name(const InterviewAnswers *answers, bool *report_allowed) {
    if (answers->horizon > 1 || answers->risk_profile > 1) {
        double s = risk_tolerance(answers) * 100.0;
        *report_allowed = true;
        if (s < 40.7) return profile_text(0);
        if (s < 69.7) return profile_text(1);
        if (s < 98.7) return profile_text(2);
        if (s < 127.7) return profile_text(3);
        return profile_text(4);
    }
    *report_allowed = false;
    return profile_text(5);
}

float risk_of_fund(float bull, float bear, float weight) {
    float bull_part = fabsf((bull - k_bull_low) * weight / (k_bull_high - k_bull_low));
    float bear_part = fabsf((1.0f - weight) * (bear - k_bear_best) / (k_bear_worst - k_bear_best));
    return bull_part + bear_part;
}

RiskScoring risk_scoring(const InterviewAnswers *answers) {
    Period period = period_of(answers->period);
    RiskScoring r;
    r.measure = period.measure;
    r.low = period.low;
    r.high = period.high;
    r.tolerance = (float)risk_tolerance(answers);
    r.floor = (double)r.tolerance >= k_floor ? r.tolerance : (float)k_floor;
    r.weight = (float)(answers->risk_weight / 10.0);
    r.years = answers->horizon >= 1 ? (float)answers->horizon : 1.0f;
    r.exclude_sector = answers->exclude_sector != 0;
    r.exclude_international = answers->exclude_international != 0;
    return r;
}

bool risk_score(const RiskScoring *r, const FundSummary *s, RiskEntry *e) {
    if (s->group == MF_GROUP_INTERNATIONAL && r->exclude_international) return false;
    if (s->group == MF_GROUP_SPECIALTY && r->exclude_sector) return false;
    float bull = s->measure[MF_BULL], bear = s->measure[MF_BEAR];
    float load = s->measure[MF_LOAD], ret = s->measure[r->measure];
    if (mf_is_na(bull) || mf_is_na(bear) || mf_is_na(load) || mf_is_na(ret)) return false;

    float risk = risk_of_fund(bull, bear, r->weight);
    float d = risk > r->floor ? risk : r->floor;
    float bull_score = (bull - k_bull_low) / ((k_bull_high - k_bull_low) * d);
    float growth = (float)(pow(1.0 + (double)(ret / 100.0f), (double)r->years) *
                           (double)(1.0f - load / 100.0f));
    float annual = (float)((pow((double)growth, 1.0 / (double)r->years) - 1.0) * 100.0);
    float return_score = (annual - r->low) / ((r->high - r->low) * d);
    e->fund = s->fund;
    e->spare = 0;
    e->score = (return_score + bull_score) / 2.0f;
    e->risk = risk;
    return true;
}

DynArray *risk_analysis(const InterviewAnswers *answers) {
    int total = mf_fund_count();
    RiskEntry *room = (RiskEntry *)mem_alloc((size_t)(total > 0 ? total : 1) * sizeof(RiskEntry));
    if (!room) return nullptr;

    RiskScoring scoring = risk_scoring(answers);
    int n = 0;
    for (int fund = 0; fund < total; fund++) {
        FundSummary s = mf_fund_summary(fund);
        if (risk_score(&scoring, &s, &room[n])) n++;
    }
    DynArray *result = risk_window(room, n, &scoring, answers->screening);
    mem_free(room);
    return result;
}

DynArray *risk_window(RiskEntry *entries, int n, const RiskScoring *scoring, int screening) {
    // Nothing qualifies: an empty list, so the report tells the user so.
    if (n <= 0) return array_create(0, sizeof(RiskEntry));
    sort_by_risk(entries, n);

    float t = scoring->tolerance;
    int centre = n - 1;
    for (int i = 0; i < n; i++) {
        if (entries[i].risk > t) {
            centre = i;
            if (i > 0 && t - entries[i - 1].risk < entries[i].risk - t) centre = i - 1;
            break;
        }
    }
    long long m = (long long)n * screening / 100;
    if (m > n) m = n;
    if (m < 1) m = 1;
    long long start = centre - m / 2;
    if (start < 0) start = 0;
    if (start + m > n) start = n - m;

    DynArray *result = array_create((unsigned)m, sizeof(RiskEntry));
    if (result) memcpy(result->data, entries + start, (size_t)m * sizeof(RiskEntry));
    return result;
}
