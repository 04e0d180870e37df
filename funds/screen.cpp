// screen: the fund screen over the fund table and the ordering of fund lists.
#include "funds/criteria.h"

#include "funds/array.h"
#include "support/memory.h"
#include "support/radix.h"
#include "support/strlist.h"

#include <cstdint>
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

// The passing fund numbers, gathered in one growing block.
struct Found {
    int16_t *funds = nullptr;
    int count = 0, room = 0;
    bool add(int fund) {
        if (count == room) {
            int more = room ? room * 2 : 256;
            int16_t *bigger = (int16_t *)mem_realloc(funds, (size_t)more * sizeof(int16_t));
            if (!bigger) return false;
            funds = bigger;
            room = more;
        }
        funds[count++] = (int16_t)fund;
        return true;
    }
};

// Appends the passing funds of one family (every fund when family < 0).
bool screen_family(Found *result, int family, const SelectionCriteria *record, bool all) {
    bool any_objective = crit_any_objective(record);
    // The wanted objectives as bits (an objective outside 0..22 never is).
    uint32_t wanted = 0;
    for (int o = 0; o < MF_OBJECTIVES; o++)
        if (crit_objective_wanted(record, o)) wanted |= 1u << o;
    for (int fund = mf_fund_first(family); fund >= 0; fund = mf_fund_next(family)) {
        if (!all) {
            // An unwanted objective fails before the measures are read.
            if (any_objective) {
                unsigned o = (unsigned)mf_fund_objective(fund);
                if (o >= MF_OBJECTIVES || !(wanted >> o & 1)) continue;
            }
            FundSummary s = mf_fund_summary(fund);
            if (!fund_passes(record, &s)) continue;
        }
        if (!result->add(fund)) return false;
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
    bool all = passes_everything(record);
    if (all && !families) {
        // Every fund, in their order: numbered straight into the array.
        int n = mf_fund_count();
        DynArray *result = array_create((unsigned)n, n > 0 ? sizeof(int16_t) : 0);
        for (int i = 0; result && i < n; i++)
            ((int16_t *)result->data)[i] = (int16_t)i;
        return result;
    }
    Found found;
    bool ok = true;
    if (families) {
        for (StrEntry *e = sl_first(families); e && ok; e = sl_next(families, e)) {
            int family = mf_family_find(sl_text(e));
            // A name that is not in the table adds no funds (a negative number
            // would mean every fund to the walk).
            if (family < 0) continue;
            ok = screen_family(&found, family, record, all);
        }
    } else {
        ok = screen_family(&found, -1, record, all);
    }
    // As many as an array holds (a family named twice adds its funds twice);
    // none found is the empty array of no element size.
    DynArray *result = nullptr;
    if (ok && found.count <= 0xFFFF) {
        result = array_create((unsigned)found.count, found.count ? sizeof(int16_t) : 0);
        if (result && found.count)
            memcpy(result->data, found.funds, (size_t)found.count * sizeof(int16_t));
    }
    mem_free(found.funds);
    return result;
}

void sort_fund_list(DynArray *list, int key) {
    if (!list || key < 0 || key >= MF_MEASURES || list->count < 2 ||
        list->elem_size != sizeof(int16_t))
        return;
    // The list is ordered by (rank, fund) keys held side by side, so no table
    // lookup is made per comparison; a rank and a fund number are 16 bits each,
    // so the radix sort makes at most four passes. Without memory for the keys
    // the list is sorted in place.
    int n = list->count;
    uint64_t *keys = (uint64_t *)mem_alloc((size_t)n * 2 * sizeof(uint64_t));
    if (!keys) {
        g_sort_key = key;
        array_sort(list, compare_ranks);
        return;
    }
    int16_t *funds = (int16_t *)list->data;
    bool by_fund = true; // a screen lists funds in their order
    for (int i = 0; i < n; i++) {
        // Fetched ahead: the records of funds a few places on, then their ranks.
        if (i + 16 < n) mf_fund_prefetch_rank_owner(funds[i + 16]);
        if (i + 8 < n) mf_fund_prefetch_ranks(funds[i + 8]);
        // The rank's sign bit flipped orders negative ranks first.
        uint32_t rank = (uint16_t)mf_fund_rank(funds[i], key) ^ 0x8000u;
        keys[i] = rank << 16 | (uint16_t)funds[i];
        by_fund = by_fund && (i == 0 || funds[i - 1] <= funds[i]);
    }
    // The sort is stable: funds already in order need only the rank's passes.
    radix_sort64(keys, keys + n, (size_t)n, by_fund ? 2 : 0, 3);
    for (int i = 0; i < n; i++)
        funds[i] = (int16_t)(uint16_t)(keys[i] & 0xFFFF);
    mem_free(keys);
}
