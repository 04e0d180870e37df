// screen: the fund screen over the fund table and the ordering of fund lists.
#include "funds/criteria.h"

#include "funds/array.h"
#include "lists/xlist.h"
#include "support/memory.h"
#include "support/strlist.h"

#include <algorithm>
#include <cstring>

namespace {

// Every fund passes without being read: no objective, no condition, and
// funds without a value may pass everywhere.
bool passes_everything(const SelectionCriteria *record) {
    if (crit_any_objective(record)) return false;
    for (int k = 0; k < CRIT_CONDITIONS; k++)
        if (record->show_na[k] != 1 || !mf_is_na(record->value[k])) return false;
    return true;
}

// Appends the passing funds of one family (every fund when family < 0).
bool screen_family(XList *result, int family, const SelectionCriteria *record, bool all) {
    bool any_objective = crit_any_objective(record);
    for (int fund = mf_fund_first(family); fund >= 0; fund = mf_fund_next(family)) {
        if (!all) {
            // An unwanted objective fails before the measures are read.
            if (any_objective && !crit_objective_wanted(record, mf_fund_objective(fund))) continue;
            FundSummary s = mf_fund_summary(fund);
            if (!fund_passes(record, &s)) continue;
        }
        if (!xl_add_int16(result, nullptr, (int16_t)fund)) return false;
    }
    return true;
}

int g_sort_key = 0;

int compare_ranks(const void *a, const void *b) {
    int16_t x, y;
    memcpy(&x, a, sizeof x);
    memcpy(&y, b, sizeof y);
    return mf_fund_rank(x, g_sort_key) - mf_fund_rank(y, g_sort_key);
}

} // namespace

DynArray *screen_funds(StrList *families, const SelectionCriteria *record) {
    XList *result = xl_new();
    if (!result) return nullptr;
    bool all = passes_everything(record);
    bool ok = true;
    if (families) {
        for (StrEntry *e = sl_first(families); e && ok; e = sl_next(families, e)) {
            int family = mf_family_find(sl_text(e));
            // A name that is not in the table adds no funds (a negative number
            // would mean every fund to the walk).
            if (family < 0) continue;
            ok = screen_family(result, family, record, all);
        }
    } else {
        ok = screen_family(result, -1, record, all);
    }
    if (!ok) {
        xl_free(result);
        return nullptr;
    }
    return array_from_list(result);
}

void sort_fund_list(DynArray *list, int key) {
    if (!list || key < 0 || key >= MF_MEASURES || list->count < 2) return;
    // Sorting (rank, fund) keys held side by side avoids a table lookup per
    // comparison; without memory for them the list is sorted in place.
    int n = list->count;
    int64_t *keys = (int64_t *)mem_alloc((size_t)n * sizeof(int64_t));
    if (!keys) {
        g_sort_key = key;
        array_sort(list, compare_ranks);
        return;
    }
    for (int i = 0; i < n; i++) {
        int16_t fund;
        array_get(list, i, &fund);
        keys[i] = (int64_t)mf_fund_rank(fund, key) * 65536 + (uint16_t)fund;
    }
    std::sort(keys, keys + n);
    for (int i = 0; i < n; i++) {
        int16_t fund = (int16_t)(uint16_t)(keys[i] & 0xFFFF);
        array_put(list, i, &fund);
    }
    mem_free(keys);
}
