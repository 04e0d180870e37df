// settings: the saved settings of the shell (see app/settings.h).
#include "app/settings.h"

#include <cstdint>
#include <cstring>

#include "app/shell.h"
#include "funds/criteria.h"
#include "risk/risk.h"
#include "support/profile.h"

namespace {

const char *const kVersion = "version";
const char *const kMenu = "curr menu";
const char *const kFunds = "fund selection";
const char *const kGroups = "group selection";
const char *const kInterview = "interview";

// A binary value is taken only when its stored length is exactly the
// record's: a shorter or longer block is from another program or damaged.
bool get_exact(const char *key, void *buf, int size) {
    int length = 0;
    if (!profile_get_size(key, &length) || length != size) return false;
    return profile_get(key, buf, size) == 1;
}

void restore_selection(const char *key, int kind) {
    SelectionCriteria record;
    if (!get_exact(key, &record, (int)sizeof record)) return;
    crit_remember(kind, &record);
    sort_default_set(kind, record.sort_key); // the fund default ignores key 8
}

} // namespace

void settings_restore(void) {
    if (!profile_open(SETTINGS_BASE)) return;
    char version[16] = "";
    int length = 0;
    bool same = profile_get_size(kVersion, &length) && length <= (int)sizeof version &&
                profile_get(kVersion, version, (int)sizeof version) &&
                memchr(version, 0, sizeof version) && strcmp(version, SETTINGS_VERSION) == 0;
    if (same) {
        int16_t menu;
        if (get_exact(kMenu, &menu, (int)sizeof menu)) shell_set_current_menu(menu);
        restore_selection(kFunds, CRIT_FUNDS);
        restore_selection(kGroups, CRIT_FAMILIES);
    } else {
        profile_put_text(kVersion, SETTINGS_VERSION);
        profile_put(kInterview, nullptr, 0);
        profile_put(kFunds, nullptr, 0);
        profile_put(kGroups, nullptr, 0);
    }
    profile_close();
}

void settings_save(void) {
    if (!profile_open(SETTINGS_BASE)) return;
    SelectionCriteria funds = crit_load(CRIT_FUNDS);
    SelectionCriteria groups = crit_load(CRIT_FAMILIES);
    int16_t menu = (int16_t)shell_current_menu();
    profile_put(kFunds, &funds, (int)sizeof funds);
    profile_put(kGroups, &groups, (int)sizeof groups);
    profile_put(kMenu, &menu, (int)sizeof menu);
    profile_close();
    profile_compact(SETTINGS_BASE);
}

InterviewAnswers answers_load(void) {
    InterviewAnswers answers = answers_default();
    if (profile_open(SETTINGS_BASE)) {
        InterviewAnswers stored;
        if (get_exact(kInterview, &stored, (int)sizeof stored)) answers = stored;
        profile_close();
    }
    return answers;
}

void answers_save(const InterviewAnswers *answers) {
    if (!profile_open(SETTINGS_BASE)) return;
    profile_put(kInterview, answers, (int)sizeof *answers);
    profile_close();
}
