// crit_settings: the remembered screening records in the settings file.
#include "funds/criteria.h"

#include "support/profile.h"

#include <initializer_list>

namespace {

const char *key_of(int kind) {
    return kind == CRIT_FAMILIES ? "group selection" : "fund selection";
}

} // namespace

void crit_restore(void) {
    for (int kind : {CRIT_FUNDS, CRIT_FAMILIES}) {
        int length = 0;
        SelectionCriteria record;
        // Only a whole record counts: a shorter value would leave the rest of
        // the record undefined.
        if (!profile_get_size(key_of(kind), &length) || length != (int)sizeof record) continue;
        if (!profile_get(key_of(kind), &record, (int)sizeof record)) continue;
        crit_remember(kind, &record);
        sort_default_set(kind, record.sort_key);
    }
}

void crit_save(void) {
    for (int kind : {CRIT_FUNDS, CRIT_FAMILIES}) {
        SelectionCriteria record = crit_load(kind);
        profile_put(key_of(kind), &record, (int)sizeof record);
    }
}
