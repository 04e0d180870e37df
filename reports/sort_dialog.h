// sort_dialog: the modal choice of a report's sort key.
//
// Fund lists (kinds 0 and 2) use dialog 400, whose radio buttons 5..13 are
// the keys 0..8; "Risk Adj. Performance" (13) is disabled for screened lists
// (kind 0). Family lists (kind 1) use dialog 401: 5 number of funds (-1),
// 6 assets (-2), 7 load (5), 8 expenses (6), 9 minimum investment (7),
// 10 5-year return (2, and any other key).
#pragma once

#include <cstdint>

enum {
    SORT_DIALOG_FUNDS = 400,
    SORT_DIALOG_FAMILIES = 401,
    SORT_DIALOG_FIRST_BUTTON = 5,
};

// Shows the dialog with the button of *key marked. When OK takes a key other
// than *key, stores it in *key, makes it the kind's default (sort_default_set)
// and returns true; otherwise (Cancel, the same key, a dialog that cannot be
// shown: the library status is reported) returns false.
bool sort_dialog(int kind, int16_t *key);

// The button of a key in the kind's dialog, and the key of a button (the
// button's key for a button outside the dialog is the current key).
int sort_dialog_button(int kind, int key);
