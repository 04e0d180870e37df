// profile: the one open settings dictionary and its block and text values.
#include "support/profile.h"

#include "support/dct.h"
#include "support/findfile.h"
#include "support/leftovers.h"

#include <cstdio>
#include <cstring>

static Dct *profile = nullptr;

int profile_open(const char *base) {
    if (profile) return 1;
    char name[FILESPEC_NAME_MAX];
    int n = snprintf(name, sizeof name, "%s.ini", base ? base : "");
    if (n < 0 || (size_t)n >= sizeof name) return 0;
    // The settings belong to the folder the program started in: they are read
    // and written there only, never found along PATH.
    // Once per folder and run, what an interrupted compaction left there goes.
    static char swept[FILESPEC_DIR_MAX] = "";
    if (strcmp(swept, startup_dir()) != 0) {
        snprintf(swept, sizeof swept, "%s", startup_dir());
        leftovers_remove(startup_dir(), name);
    }
    profile = dct_open_exact(name, startup_dir());
    return profile != nullptr;
}

int profile_close(void) {
    if (!profile) return 0;
    dct_close(profile);
    profile = nullptr;
    return 1;
}

int profile_get(const char *key, void *buf, int size) {
    if (!profile || !buf || size < 0) return 0;
    int length = 0;
    return dct_get(profile, key, buf, (size_t)size, &length);
}

int profile_get_size(const char *key, int *length) {
    if (!profile) return 0;
    int n = 0;
    if (!dct_get(profile, key, nullptr, 0, &n)) return 0;
    if (length) *length = n;
    return 1;
}

int profile_put(const char *key, const void *data, int length) {
    if (!profile) return 0;
    if (!data) return dct_delete(profile, key);
    if (length < 0) return 0;
    return dct_put(profile, key, data, length);
}

int profile_put_text(const char *key, const char *text) {
    if (!profile) return 0;
    if (!text) return dct_delete(profile, key);
    return dct_put(profile, key, text, -1);
}

int profile_compact(const char *base) {
    if (!profile_open(base)) return 0;
    int ok = dct_compact(profile);
    profile_close();
    return ok;
}
