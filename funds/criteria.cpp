// criteria: default records, the remembered records and sort keys, the
// condition test.
#include "funds/criteria.h"

#include <cstring>

namespace {

// Holds the remembered screening records in two slots, 0 for funds and 1 for families, with the
// default sort keys kept apart from them. crit_load puts the two together: the remembered record,
// or crit_default's, with its sort_key replaced by the slot's default key. fund_passes applies a
// record to a fund, first the objectives and then the conditions of crit_test. The state is
// module-wide, so a change is seen by the next crit_load of that kind.
SelectionCriteria g_remembered[2];
bool g_is_remembered[2] = {false, false};
int g_default_key[2] = {2, 2};

int slot_of(int kind) {
    return kind == CRIT_FAMILIES ? 1 : 0;
}

} // namespace

SelectionCriteria crit_default(int kind) {
    SelectionCriteria c;
    memset(&c, 0, sizeof c);
    for (int k = 0; k < CRIT_CONDITIONS; k++) {
        c.value[k] = MF_NA;
        // For these three measures low values lead, as in compare_families, so their conditions
        // start as upper limits.
        c.op[k] = (k == MF_LOAD || k == MF_EXPENSE || k == MF_MININV) ? CRIT_OP_AT_MOST
                                                                      : CRIT_OP_AT_LEAST;
        c.show_na[k] = 1;
    }
    c.sort_key = kind == CRIT_RISK ? SORT_RISK_SCORE : 2;
    if (kind == CRIT_FAMILIES) {
        c.flags[MF_FLAG_BANK_WITHDRAWALS] = 1;
        c.flags[MF_FLAG_TELEPHONE_TRANSFERS] = 1;
        c.flags[MF_FLAG_MONTHLY_PAYOUTS] = 1;
        c.flags[MF_FLAG_IRA] = 1;
    }
    return c;
}

SelectionCriteria crit_load(int kind) {
    // Must come before slot_of, which would send the risk kind to the fund slot.
    if (kind == CRIT_RISK) return crit_default(CRIT_RISK);
    int slot = slot_of(kind);
    SelectionCriteria c = g_is_remembered[slot] ? g_remembered[slot] : crit_default(kind);
    c.sort_key = (int16_t)g_default_key[slot];
    return c;
}

void crit_remember(int kind, const SelectionCriteria *record) {
    int slot = slot_of(kind);
    g_remembered[slot] = *record;
    g_is_remembered[slot] = true;
}

bool crit_is_remembered(int kind) {
    return g_is_remembered[slot_of(kind)];
}

void sort_default_set(int kind, int key) {
    // With kind 0 or 2, key 8 falls through both branches and the old key stays; key 3 would go
    // into slot 0.
    if (kind == CRIT_FAMILIES)
        g_default_key[1] = key;
    else if (key != SORT_RISK_SCORE)
        g_default_key[0] = key;
}

int sort_default_get(int kind) {
    return g_default_key[slot_of(kind)];
}

void crit_reset(void) {
    // The records keep their bytes, but crit_load no longer looks at them once the marks are
    // false.
    g_is_remembered[0] = g_is_remembered[1] = false;
    g_default_key[0] = g_default_key[1] = 2;
}

bool crit_family_selected(const SelectionCriteria *record, int family) {
    if (family < 0 || family >= CRIT_FLAGS) return false;
    return record->flags[family] != 0;
}

void crit_select_family(SelectionCriteria *record, int family, bool selected) {
    if (family < 0 || family >= CRIT_FLAGS) return;
    record->flags[family] = selected ? 1 : 0;
}

bool crit_any_objective(const SelectionCriteria *record) {
    for (int i = 0; i < MF_OBJECTIVES; i++)
        if (record->objectives[i]) return true;
    return false;
}

bool crit_objective_wanted(const SelectionCriteria *record, int objective) {
    if (objective < 0 || objective >= MF_OBJECTIVES) return false;
    return record->objectives[objective] != 0;
}

bool crit_test(const SelectionCriteria *record, const float measure[MF_MEASURES]) {
    for (int k = 0; k < CRIT_CONDITIONS; k++) {
        float v = record->value[k];
        float m = measure[k];
        bool m_na = mf_is_na(m);
        // Tested before the condition value: with show_na 0 a missing measure fails even when no
        // condition is set. Otherwise a missing value on either side skips the comparison.
        if (record->show_na[k] == 0 && m_na) return false;
        if (mf_is_na(v) || m_na) continue;
        switch (record->op[k]) {
        case CRIT_OP_AT_LEAST:
            if (!(m >= v)) return false;
            break;
        case CRIT_OP_EQUAL:
            if (!(m == v)) return false;
            break;
        case CRIT_OP_AT_MOST:
            if (!(m <= v)) return false;
            break;
        default:
            break; // an unknown operator sets no condition
        }
    }
    return true;
}

bool fund_passes(const SelectionCriteria *record, const FundSummary *summary) {
    if (crit_any_objective(record) && !crit_objective_wanted(record, summary->objective))
        return false;
    return crit_test(record, summary->measure);
}
