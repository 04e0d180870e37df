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
        crit_restore(); // the fund default sort key ignores a stored 8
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
    int16_t menu = (int16_t)shell_current_menu();
    crit_save();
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
