// menu_resource: reads the menu bar (resource 9001), the accelerator table
// (9002) and dialog descriptions (400, 401) from the string table.
//
// Each is one string whose lines are separated by '\n'.
//
// Menu bar:
//     menu <title>               a top-level menu, e.g. "menu &File"
//     item <command> <text>      an item of the last menu, e.g. "item 257 &Open"
//     separator                  a separator line in the last menu
// '&' marks the mnemonic letter of a title or item ("&&" is a plain '&').
//
// Accelerators:
//     <key> <command>            e.g. "F1 5376", "Ctrl+F4 3", "Alt+O 257"
// where key is any of "Ctrl+", "Alt+", "Shift+" followed by F1..F12 or one
// letter or digit. Letters match without regard to case.
//
// Dialogs:
//     title <text>               the dialog's caption
//     text <id> <text>           a label
//     radio <id> <text>          a radio button (the buttons of a dialog form one run)
//     check <id> <text>          a check box
//     button <id> <text>         a push button; the first one is the default button
// Items stand one below the other in the order given; buttons in one row at the bottom.
#pragma once

enum { MENU_TOP = 1, MENU_ITEM = 2, MENU_SEPARATOR = 3 };
enum { MENU_TEXT_MAX = 48 };

struct MenuEntry {
    int kind;    // MENU_TOP, MENU_ITEM or MENU_SEPARATOR
    int command; // MENU_ITEM only
    char text[MENU_TEXT_MAX];
};

// Reads menu resource id into out (at most max entries). Returns the count,
// or -1 when the resource is missing or a line is malformed.
int menu_resource_load(int id, MenuEntry *out, int max);

struct AccelEntry {
    int key; // a toolkit key code (TK_KEY_F(n), or a lower-case letter or digit)
    int shift, control, alt;
    int command;
};
int accel_resource_load(int id, AccelEntry *out, int max);
// The command bound to the key with these modifiers, or 0.
int accel_lookup(const AccelEntry *table, int count, int key, int shift, int control, int alt);

enum { DLG_TEXT = 1, DLG_RADIO = 2, DLG_CHECK = 3, DLG_BUTTON = 4 };
enum { DLG_TEXT_MAX = 64 };
struct DialogItem {
    int kind; // DLG_*
    int id;
    char text[DLG_TEXT_MAX];
};
// Reads dialog resource id: its title into title (MENU_TEXT_MAX bytes) and its
// items into out. Returns the item count, or -1 when missing or malformed.
int dialog_resource_load(int id, char *title, DialogItem *out, int max);

// A caption without its mnemonic marker ('~' or '&'; a doubled one stays as one
// character), into out (size bytes). Returns the mnemonic letter in lower
// case, or 0 when there is none.
int caption_plain(const char *caption, char marker, char *out, int size);
