// screen: the fund screen over the fund table and the ordering of fund lists.
#include "funds/criteria.h"

#include "funds/array.h"
#include "lists/xlist.h"
#include "support/strlist.h"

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
    for (int fund = mf_fund_first(family); fund >= 0; fund = mf_fund_next(family)) {
        if (!all) {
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
    g_sort_key = key;
    array_sort(list, compare_ranks);
}
