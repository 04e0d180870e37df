// family_screen: the family screen, the funds a family contributes and the
// ordering of family lists.
#include "funds/family_screen.h"

#include "toolkit/toolkit.h"
#include "funds/array.h"
#include "lists/xlist.h"
#include "support/resources.h"
#include "support/textfill.h"

#include <cstring>

namespace {

// Screens families in two stages: the wanted service flags first, then the funds gathered by
// family_funds_of, whose averages must pass crit_test. An empty fund array means that the family
// drops out, while nullptr means that memory ran out and ends the whole screen. screen_families
// collects results in a list, moves them into the report's array and sorts them. The fund array
// inside a FamilyResult is owned by whichever container holds it at the time, which decides how
// the failure paths free things.
enum { MODE_SLOTS = 10 };

struct ModeTable {
    int used;
    int count[MODE_SLOTS];
    float value[MODE_SLOTS];
};

// Counts by exact float equality, in order of first appearance, which mode_value relies on for
// ties. The search comes before the full test so that values already held go on counting.
void mode_enter(ModeTable *t, float v) {
    for (int i = 0; i < t->used; i++) {
        if (t->value[i] == v) {
            t->count[i]++;
            return;
        }
    }
    if (t->used == MODE_SLOTS) return; // ten distinct values held: ignore new ones
    t->value[t->used] = v;
    t->count[t->used] = 1;
    t->used++;
}

// For 2500, 1000, 1000, 2500 both counts are 2 and the result is 2500, the value met first.
float mode_value(const ModeTable *t) {
    if (t->used == 0) return MF_NA;
    int best = 0;
    for (int i = 1; i < t->used; i++)
        if (t->count[i] > t->count[best]) best = i; // earliest slot wins ties
    return t->value[best];
}

// With no flag wanted the family passes without its record being read; otherwise each wanted flag
// must be 'Y'.
bool family_wanted_flags(int family, const SelectionCriteria *criteria) {
    bool any = false;
    for (int i = 0; i < MF_FAMILY_FLAGS; i++)
        if (criteria->flags[i]) any = true;
    if (!any) return true;
    MfFamilyRecord r = mf_family_record(family);
    for (int i = 0; i < MF_FAMILY_FLAGS; i++)
        if (criteria->flags[i] && r.flags[i] != 'Y') return false;
    return true;
}

void free_results(XList *results) {
    // The items hold pointers to the fund arrays, so those go first, while the list can still be
    // walked.
    for (XItem *it = xl_first(results); it; it = xl_next(results, it)) {
        FamilyResult r;
        xl_copy(results, it, &r);
        array_free(r.funds);
    }
    xl_free(results);
}

// The report being sorted: the compare functions need its key and families.
int g_key = 0;
const char *name_of(const FamilyResult *r) {
    const char *n = mf_family_name(r->family);
    return n ? n : "";
}
int by_name(const FamilyResult *x, const FamilyResult *y) {
    return strcmp(name_of(x), name_of(y));
}
// Values where MF_NA comes after every value; lower or higher first.
int by_value(float a, float b, bool lower_first, const FamilyResult *x, const FamilyResult *y) {
    bool na_a = mf_is_na(a), na_b = mf_is_na(b);
    if (na_a && na_b) return by_name(x, y);
    // Tested before the direction is applied, so missing values end up last whether low or high
    // values lead.
    if (na_a) return 1;
    if (na_b) return -1;
    if (a != b) {
        bool a_first = lower_first ? a < b : a > b;
        return a_first ? -1 : 1;
    }
    return by_name(x, y);
}
int compare_families(const void *pa, const void *pb) {
    FamilyResult x, y;
    memcpy(&x, pa, sizeof x);
    memcpy(&y, pb, sizeof y);
    if (g_key == SORT_FUND_COUNT) {
        unsigned cx = x.funds ? x.funds->count : 0, cy = y.funds ? y.funds->count : 0;
        if (cx != cy) return cx > cy ? -1 : 1;
        return by_name(&x, &y);
    }
    if (g_key == SORT_ASSETS) {
        MfFamilyRecord rx = mf_family_record(x.family), ry = mf_family_record(y.family);
        return by_value(mf_family_assets(&rx), mf_family_assets(&ry), false, &x, &y);
    }
    bool lower = g_key == MF_LOAD || g_key == MF_EXPENSE || g_key == MF_MININV;
    return by_value(x.average[g_key], y.average[g_key], lower, &x, &y);
}

} // namespace

DynArray *family_funds_of(int family, const SelectionCriteria *criteria,
                          float average[MF_MEASURES]) {
    for (int k = 0; k < MF_MEASURES; k++)
        average[k] = MF_NA;
    // Returned as an empty array because screen_families takes nullptr for lack of memory.
    if (family < 0 || family >= mf_family_count()) return array_create(0, sizeof(int16_t));
    XList *list = xl_new();
    if (!list) return nullptr;
    ModeTable mode;
    memset(&mode, 0, sizeof mode);
    float sum[CRIT_CONDITIONS] = {};
    int count[CRIT_CONDITIONS] = {};
    bool seen[MF_OBJECTIVES] = {};
    bool any_wanted = crit_any_objective(criteria);

    for (int fund = mf_fund_first(family); fund >= 0; fund = mf_fund_next(family)) {
        // An unwanted objective is skipped before the measures are read.
        if (any_wanted && !crit_objective_wanted(criteria, mf_fund_objective(fund))) continue;
        FundSummary s = mf_fund_summary(fund);
        if (s.objective >= 0 && s.objective < MF_OBJECTIVES) seen[s.objective] = true;
        for (int k = 0; k < CRIT_CONDITIONS; k++) {
            // Missing values count neither in the sum nor in the divisor: 4, missing and 8 average
            // 12 / 2 = 6.
            if (mf_is_na(s.measure[k])) continue;
            sum[k] += s.measure[k];
            count[k]++;
        }
        if (!mf_is_na(s.measure[MF_MININV])) mode_enter(&mode, s.measure[MF_MININV]);
        if (!xl_add_int16(list, nullptr, (int16_t)fund)) {
            xl_free(list);
            return nullptr;
        }
    }
    bool qualifies = true;
    if (any_wanted) {
        // Funds of other objectives were skipped above, so a mismatch means a wanted objective
        // without a fund: with objectives 2 and 5 wanted and funds found just in 2, the family
        // fails.
        for (int i = 0; i < MF_OBJECTIVES; i++)
            if (seen[i] != (criteria->objectives[i] != 0)) qualifies = false;
    }
    if (qualifies) {
        for (int k = 0; k < CRIT_CONDITIONS; k++)
            average[k] = count[k] ? sum[k] / (float)count[k] : MF_NA;
        // Replaces the mean before crit_test sees it: minimums of 1000, 1000 and 2500 give 1000,
        // not 1500.
        average[MF_MININV] = mode_value(&mode);
        qualifies = crit_test(criteria, average);
    }
    if (!qualifies) {
        xl_free(list);
        for (int k = 0; k < MF_MEASURES; k++)
            average[k] = MF_NA;
        return array_create(0, sizeof(int16_t));
    }
    return array_from_list(list);
}

DynArray *family_funds(const char *name, const SelectionCriteria *criteria,
                       float average[MF_MEASURES]) {
    return family_funds_of(mf_family_find(name), criteria, average);
}

FundReport *screen_families(const SelectionCriteria *criteria) {
    FundReport *report = fund_report_new(REPORT_FAMILIES);
    XList *results = report ? xl_new() : nullptr;
    if (!results) {
        fund_report_free(report);
        return nullptr;
    }
    for (int f = mf_family_first(); f >= 0; f = mf_family_next()) {
        const char *name = mf_family_name(f);
        if (strcmp(name, "Other") == 0) continue;
        if (!family_wanted_flags(f, criteria)) continue;
        FamilyResult r;
        memset(&r, 0, sizeof r);
        r.family = (int16_t)f;
        r.funds = family_funds_of(f, criteria, r.average);
        if (!r.funds) {
            free_results(results);
            fund_report_free(report);
            return nullptr;
        }
        if (r.funds->count == 0) {
            array_free(r.funds);
            continue;
        }
        // On success the item takes over r.funds; on failure it is still held here and must be
        // freed apart from the results.
        if (!xl_add_block(results, nullptr, &r, sizeof r)) {
            array_free(r.funds);
            free_results(results);
            fund_report_free(report);
            return nullptr;
        }
    }
    report->criteria = *criteria;
    // The array is made here rather than by array_from_list, which frees the
    // list even when it fails: the fund arrays the items own must stay
    // reachable until the copy has worked.
    int n = xl_count(results);
    report->funds = array_create((unsigned)n, n ? sizeof(FamilyResult) : 0);
    if (!report->funds) {
        free_results(results);
        fund_report_free(report);
        return nullptr;
    }
    int i = 0;
    for (XItem *it = xl_first(results); it; it = xl_next(results, it))
        array_put(report->funds, i++, xl_value(results, it));
    // Frees the list alone: the fund arrays now belong to the report, and free_results would leave
    // it with dangling pointers.
    xl_free(results);
    sort_family_list(report, criteria->sort_key);
    return report;
}

void sort_family_list(FundReport *report, int key) {
    if (!report || !report->funds) return;
    // Keys 8 and 9 pass: family_funds_of leaves those averages at MF_NA, so by_value falls back to
    // the names.
    if (key < SORT_ASSETS || key >= MF_MEASURES) {
        const char *tmpl = res_string(7001);
        char text[100];
        tk_note_box("%s", text_fill(text, sizeof text, tmpl ? tmpl : "unknown sort (%d)", key));
        return;
    }
    if (report->funds->count < 2) return;
    // qsort hands no context to the compare function, so the key travels in g_key and must be set
    // before array_sort.
    g_key = key;
    array_sort(report->funds, compare_families);
}
