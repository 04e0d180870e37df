// Key sequences terminals send, decoded whether or not terminfo names them.
#include "ports/curses/keyseq.h"
#include "toolkit/toolkit.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(KeySeq, TheSequencesCommonTerminalsSend) {
    struct Case {
        char intro;
        const char *params;
        char final;
        KeySeq want;
    } cases[] = {
        // Home and End: vt220 keypad (tmux, screen, PuTTY), rxvt, xterm, SS3.
        {'[', "1", '~', {TK_KEY_LINE_START, 0, 0, 0}},
        {'[', "4", '~', {TK_KEY_LINE_END, 0, 0, 0}},
        {'[', "7", '~', {TK_KEY_LINE_START, 0, 0, 0}},
        {'[', "8", '~', {TK_KEY_LINE_END, 0, 0, 0}},
        {'[', "", 'H', {TK_KEY_LINE_START, 0, 0, 0}},
        {'[', "", 'F', {TK_KEY_LINE_END, 0, 0, 0}},
        {'O', "", 'H', {TK_KEY_LINE_START, 0, 0, 0}},
        {'O', "", 'F', {TK_KEY_LINE_END, 0, 0, 0}},
        // Ctrl+Home and Ctrl+End are keys of their own; Shift+Home selects.
        {'[', "1;5", 'H', {TK_KEY_FIRST, 0, 1, 0}},
        {'[', "1;5", 'F', {TK_KEY_LAST, 0, 1, 0}},
        {'[', "1;5", '~', {TK_KEY_FIRST, 0, 1, 0}},
        {'[', "4;5", '~', {TK_KEY_LAST, 0, 1, 0}},
        {'[', "1;2", 'H', {TK_KEY_LINE_START, 1, 0, 0}},
        // Function keys, F10 among them, in both families of sequences.
        {'[', "21", '~', {TK_KEY_F(10), 0, 0, 0}},
        {'[', "11", '~', {TK_KEY_HELP, 0, 0, 0}},
        {'O', "", 'P', {TK_KEY_HELP, 0, 0, 0}},
        {'O', "", 'S', {TK_KEY_F(4), 0, 0, 0}},
        {'[', "15", '~', {TK_KEY_F(5), 0, 0, 0}},
        {'[', "24;2", '~', {TK_KEY_F(12), 1, 0, 0}},
        // Editing keys and arrows, with their modifiers.
        {'[', "3", '~', {TK_KEY_DELETE, 0, 0, 0}},
        {'[', "3;5", '~', {TK_KEY_CLEAR, 0, 1, 0}},
        {'[', "2", '~', {TK_KEY_INSERT, 0, 0, 0}},
        {'[', "6", '~', {TK_KEY_PAGE_DOWN, 0, 0, 0}},
        {'[', "1;3", 'A', {TK_KEY_UP, 0, 0, 1}},
        {'O', "", 'D', {TK_KEY_LEFT, 0, 0, 0}},
        {'[', "1;5", 'D', {TK_KEY_LEFT, 0, 1, 0}}, // a word left
        {'[', "1;6", 'C', {TK_KEY_RIGHT, 1, 1, 0}},
        {'[', "1;2", 'D', {TK_KEY_LEFT, 1, 0, 0}},
        {'[', "", 'Z', {TK_KEY_BACK_TAB, 1, 0, 0}},
        // Not keys: unknown numbers, mouse reports, malformed parameters.
        {'[', "99", '~', {0, 0, 0, 0}},
        {'[', "<0;3;4", 'M', {0, 0, 0, 0}},
        {'[', "1;2;3", 'H', {0, 0, 0, 0}},
        {'[', "2;5", 'H', {0, 0, 0, 0}},
        {'[', "", '~', {0, 0, 0, 0}},
        {'[', "99999", '~', {0, 0, 0, 0}},
        {'O', "21", '~', {0, 0, 0, 0}},
        {'x', "", 'H', {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        KeySeq k = keyseq_decode(c.intro, c.params, (int)strlen(c.params), c.final);
        SCOPED_TRACE(std::string("ESC ") + c.intro + c.params + c.final);
        EXPECT_EQ(k.key, c.want.key);
        if (k.key) {
            EXPECT_EQ(k.shift, c.want.shift);
            EXPECT_EQ(k.control, c.want.control);
            EXPECT_EQ(k.alt, c.want.alt);
        }
    }
}
