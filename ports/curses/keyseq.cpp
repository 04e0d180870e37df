// keyseq: key sequences decoded by their standard meaning (see keyseq.h).
#include "ports/curses/keyseq.h"

#include "toolkit/toolkit.h"

namespace {

// The numbers of "N;M": at most two, each below 1000; false for anything else.
bool parse_params(const char *p, int len, int *first, int *second) {
    *first = *second = -1;
    int *slot = first;
    for (int i = 0; i < len; i++) {
        char c = p[i];
        if (c == ';') {
            if (slot == second) return false;
            slot = second;
            continue;
        }
        if (c < '0' || c > '9') return false;
        int v = (*slot < 0 ? 0 : *slot) * 10 + (c - '0');
        if (v >= 1000) return false;
        *slot = v;
    }
    return true;
}

// The key of "ESC [ N ~" (the vt220 editing and function keys, as xterm,
// rxvt, screen, tmux and PuTTY send them).
int tilde_key(int n) {
    switch (n) {
    case 1: // Find on a vt220 keypad, Home on PC keyboards
    case 7: // rxvt
        return TK_KEY_LINE_START;
    case 4: // Select on a vt220 keypad, End on PC keyboards
    case 8: // rxvt
        return TK_KEY_LINE_END;
    case 2:
        return TK_KEY_INSERT;
    case 3:
        return TK_KEY_DELETE;
    case 5:
        return TK_KEY_PAGE_UP;
    case 6:
        return TK_KEY_PAGE_DOWN;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
        return TK_KEY_F(n - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
        return TK_KEY_F(n - 11);
    case 23:
    case 24:
        return TK_KEY_F(n - 12);
    default:
        return 0;
    }
}

// The key of a final letter: arrows, Home and End, Shift+Tab, and F1..F4 (SS3 P..S).
int letter_key(char final) {
    switch (final) {
    case 'A':
        return TK_KEY_UP;
    case 'B':
        return TK_KEY_DOWN;
    case 'C':
        return TK_KEY_RIGHT;
    case 'D':
        return TK_KEY_LEFT;
    case 'H':
        return TK_KEY_LINE_START;
    case 'F':
        return TK_KEY_LINE_END;
    case 'Z':
        return TK_KEY_BACK_TAB;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
        return TK_KEY_F(final - 'P' + 1);
    default:
        return 0;
    }
}

} // namespace

KeySeq keyseq_decode(char intro, const char *params, int len, char final) {
    KeySeq k = {0, 0, 0, 0};
    if (intro != '[' && intro != 'O') return k;
    int first, second;
    if (!params || len < 0 || !parse_params(params, len, &first, &second)) return k;
    int key = 0, modifier = 1;
    if (final == '~') {
        if (intro != '[' || first < 0) return k;
        key = tilde_key(first);
        if (second >= 0) modifier = second;
    } else {
        key = letter_key(final);
        // "ESC [ 1 ; 5 H" carries the modifier second, "ESC O 5 H" first.
        if (second >= 0) {
            if (first != 1) return k;
            modifier = second;
        } else if (first >= 0) {
            modifier = first;
        }
    }
    if (!key || modifier < 1 || modifier > 16) return KeySeq{0, 0, 0, 0};
    // The xterm modifier code: 1 + (1 Shift, 2 Alt, 4 Ctrl).
    int bits = modifier - 1;
    k.key = key;
    k.shift = (bits & 1) != 0;
    k.alt = (bits & 2) != 0;
    k.control = (bits & 4) != 0;
    // Ctrl+Home and Ctrl+End are keys of their own; Shift or Ctrl with Delete
    // clears an untouched field, as the terminfo names of those keys do.
    if (k.control && key == TK_KEY_LINE_START) k.key = TK_KEY_FIRST;
    if (k.control && key == TK_KEY_LINE_END) k.key = TK_KEY_LAST;
    if ((k.control || k.shift) && key == TK_KEY_DELETE) k.key = TK_KEY_CLEAR;
    if (key == TK_KEY_BACK_TAB) k.shift = 1;
    return k;
}
