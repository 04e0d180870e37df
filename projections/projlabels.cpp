// projlabels: the solved-quantity marker.
#include "projections/projlabels.h"

#include <cstring>

void proj_label_mark(char *label, size_t size, bool solved) {
    if (size < 2) return;
    if (solved) {
        // Empty text has no terminator after the new '*', so one is written; hence size 2.
        if (label[0] == '\0') label[1] = '\0';
        label[0] = '*';
    } else if (label[0] == '*') {
        label[0] = ' ';
    }
}
