// projlabels: label formats and the solved-quantity marker.
#include "projections/projlabels.h"

#include <cstring>

void proj_label_fill(char *out, size_t size, const char *format, const char *a, const char *b) {
    if (size == 0) return;
    size_t n = 0;
    int used = 0;
    auto put = [&](char c) {
        if (n + 1 < size) out[n++] = c;
    };
    for (const char *p = format ? format : ""; *p; p++) {
        if (p[0] == '%' && p[1] == 's') {
            const char *arg = used == 0 ? a : used == 1 ? b : nullptr;
            used++;
            for (const char *q = arg ? arg : ""; *q; q++)
                put(*q);
            p++;
        } else {
            put(*p);
        }
    }
    out[n] = '\0';
}

void proj_label_mark(char *label, size_t size, bool solved) {
    if (size < 2) return;
    if (solved) {
        if (label[0] == '\0') label[1] = '\0';
        label[0] = '*';
    } else if (label[0] == '*') {
        label[0] = ' ';
    }
}
