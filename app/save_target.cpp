// save_target: the save dialogs' check of the program's own file types. A
// projection file ("PVN") is replaced only after asking; anything else at the
// chosen name is refused (projections/projrecfile.h says what is looked at).
#include "toolkit/toolkit.h"

#include "projections/projrecfile.h"

#include <cstring>

static_assert((int)PROJ_TARGET_NEW == (int)TK_SAVE_NEW &&
                  (int)PROJ_TARGET_REPLACE == (int)TK_SAVE_REPLACE &&
                  (int)PROJ_TARGET_REFUSED == (int)TK_SAVE_REFUSED,
              "the projection file's answers are the save dialog's");

int app_save_target(const char *path, const char *type, char *why, int size) {
    if (!type || strcmp(type, "PVN") != 0) return -1;
    return proj_save_target(path, why, size > 0 ? (size_t)size : 0);
}
