// resources: lookup in the generated, id-sorted string table.
#include "support/resources.h"
#include "support/messages.h"

#include <cstring>

// Binary search, so the table must stay in ascending id order; an empty table starts with hi = -1
// and skips the loop.
const char *res_string(int id) {
    int lo = 0, hi = res_table_count - 1;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        int v = res_table[mid].id;
        if (v == id) return res_table[mid].text;
        if (v < id)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return nullptr;
}

int res_load_string(int id, char *buf, int size) {
    if (size <= 0) return 0;
    const char *t = res_string(id);
    if (!t) {
        buf[0] = 0;
        return 0;
    }
    size_t n = strlen(t);
    // A size of 5 keeps at most 4 bytes, and a cut text still returns 1.
    if (n > (size_t)size - 1) n = (size_t)size - 1;
    memcpy(buf, t, n);
    buf[n] = 0;
    return 1;
}

const char *res_string_required(int id) {
    const char *t = res_string(id);
    if (!t) fatal_message(MSG_RESOURCE_ERROR);
    return t;
}
