// menu_resource: parsers for the menu bar, accelerator and dialog resources.
#include "toolkit/menu_resource.h"

#include "support/resources.h"
#include "toolkit/toolkit.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// Walks the lines of a resource text one by one.
struct LineReader {
    // Unread rest of the text. It is null when the resource is missing, which each loader tests
    // before the first read.
    const char *p;
    char line[160];
    // Next line into `line`; 0 at the end, -1 for a line too long.
    int next() {
        if (!p || !*p) return 0;
        const char *end = strchr(p, '\n');
        size_t n = end ? (size_t)(end - p) : strlen(p);
        const char *start = p;
        // Moves on before the length test. After a last line without '\n' it points at the
        // terminator, so the following call returns 0.
        p = end ? end + 1 : p + n;
        if (n >= sizeof line) return -1;
        memcpy(line, start, n);
        line[n] = 0;
        // Drops the '\r' of "\r\n" and trailing blanks, because the loaders test `*rest` for the
        // end of the line. A line of blanks becomes empty and is skipped.
        while (n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\r' || line[n - 1] == '\t'))
            line[--n] = 0;
        return 1;
    }
};

// "word rest": when the line starts with word and a blank (or ends there),
// returns the rest after the blanks; else nullptr.
const char *after_word(const char *line, const char *word) {
    size_t n = strlen(word);
    if (strncmp(line, word, n) != 0) return nullptr;
    // Stops a longer word from matching its beginning: "menus" is not "menu".
    if (line[n] != 0 && line[n] != ' ') return nullptr;
    const char *r = line + n;
    while (*r == ' ')
        r++;
    return r;
}

// A decimal number followed by a blank or the end; advances *s past the blanks.
int read_number(const char **s, int *value) {
    const char *p = *s;
    int neg = 0;
    if (*p == '-') neg = 1, p++;
    if (!isdigit((unsigned char)*p)) return 0;
    long v = 0;
    while (isdigit((unsigned char)*p)) {
        v = v * 10 + (*p - '0');
        // Tested after every digit, so v cannot overflow however long the number is: 1000000
        // passes, 1000001 fails. On failure *s and *value stay as they were.
        if (v > 1000000) return 0;
        p++;
    }
    if (*p != 0 && *p != ' ') return 0;
    while (*p == ' ')
        p++;
    *value = (int)(neg ? -v : v);
    *s = p;
    return 1;
}

// Copies the whole text or nothing: with size 48, 47 bytes fit and 48 are refused.
int copy_text(char *dst, int size, const char *src) {
    size_t n = strlen(src);
    if (n >= (size_t)size) return 0;
    memcpy(dst, src, n + 1);
    return 1;
}

} // namespace

// On -1, out may already hold the entries read before the bad line, so callers must go by the
// result alone.
int menu_resource_load(int id, MenuEntry *out, int max) {
    LineReader r{res_string(id), {}};
    if (!r.p) return -1;
    int count = 0, have_menu = 0, st;
    while ((st = r.next()) != 0) {
        if (st < 0) return -1;
        if (!r.line[0] || r.line[0] == '#') continue;
        // Tested only when a line needs an entry, so comments and empty lines may follow a full
        // table.
        if (count >= max) return -1;
        MenuEntry *e = &out[count];
        memset(e, 0, sizeof *e);
        const char *rest;
        if ((rest = after_word(r.line, "menu"))) {
            if (!*rest || !copy_text(e->text, MENU_TEXT_MAX, rest)) return -1;
            e->kind = MENU_TOP;
            have_menu = 1;
        } else if ((rest = after_word(r.line, "item"))) {
            // The order matters: read_number moves rest past the number before the text is tested.
            // "item 257 &Open" gives command 257 and text "&Open".
            if (!have_menu || !read_number(&rest, &e->command) || e->command <= 0 || !*rest ||
                !copy_text(e->text, MENU_TEXT_MAX, rest))
                return -1;
            e->kind = MENU_ITEM;
        } else if ((rest = after_word(r.line, "separator"))) {
            if (!have_menu || *rest) return -1;
            e->kind = MENU_SEPARATOR;
        } else {
            return -1;
        }
        count++;
    }
    return count;
}

// Prefixes may come in any order but match by exact case. The flags are only ever set here, so the
// caller must zero the entry first.
static int parse_key(const char *s, AccelEntry *a) {
    for (;;) {
        if (strncmp(s, "Ctrl+", 5) == 0) {
            a->control = 1, s += 5;
        } else if (strncmp(s, "Alt+", 4) == 0) {
            a->alt = 1, s += 4;
        } else if (strncmp(s, "Shift+", 6) == 0) {
            a->shift = 1, s += 6;
        } else {
            break;
        }
    }
    // The digit test leaves a lone "F" to be read as a letter below.
    if ((s[0] == 'F' || s[0] == 'f') && isdigit((unsigned char)s[1])) {
        int n = atoi(s + 1);
        const char *d = s + 1;
        while (isdigit((unsigned char)*d))
            d++;
        if (*d || n < 1 || n > 12) return 0;
        a->key = TK_KEY_F(n);
        return 1;
    }
    if (s[0] && !s[1] && isalnum((unsigned char)s[0])) {
        // Stored in lower case because accel_lookup folds its key the same way: "Alt+O" becomes
        // 'o' with alt set.
        a->key = tolower((unsigned char)s[0]);
        return 1;
    }
    return 0;
}

int accel_resource_load(int id, AccelEntry *out, int max) {
    LineReader r{res_string(id), {}};
    if (!r.p) return -1;
    int count = 0, st;
    while ((st = r.next()) != 0) {
        if (st < 0) return -1;
        if (!r.line[0] || r.line[0] == '#') continue;
        if (count >= max) return -1;
        char *blank = strchr(r.line, ' ');
        if (!blank) return -1;
        *blank = 0;
        AccelEntry *a = &out[count];
        memset(a, 0, sizeof *a);
        const char *rest = blank + 1;
        while (*rest == ' ')
            rest++;
        // `*rest` must be at the end here: text after the command makes the line malformed.
        if (!parse_key(r.line, a) || !read_number(&rest, &a->command) || *rest || a->command <= 0)
            return -1;
        count++;
    }
    return count;
}

int accel_lookup(const AccelEntry *table, int count, int key, int shift, int control, int alt) {
    if (key >= 'A' && key <= 'Z') key = key - 'A' + 'a';
    // A letter typed with Control arrives as its control code.
    if (control && key >= 1 && key <= 26) key = key + 96;
    for (int i = 0; i < count; i++) {
        const AccelEntry *a = &table[i];
        // `!!` makes any non-zero flag equal to 1. All three modifiers must agree, and the first
        // of two equal entries wins.
        if (a->key == key && !!a->shift == !!shift && !!a->control == !!control &&
            !!a->alt == !!alt)
            return a->command;
    }
    return 0;
}

int dialog_resource_load(int id, char *title, DialogItem *out, int max) {
    LineReader r{res_string(id), {}};
    if (!r.p) return -1;
    title[0] = 0;
    int count = 0, st;
    static const struct {
        const char *word;
        int kind;
    } kinds[] = {
        {"text", DLG_TEXT}, {"radio", DLG_RADIO}, {"check", DLG_CHECK}, {"button", DLG_BUTTON}};
    while ((st = r.next()) != 0) {
        if (st < 0) return -1;
        if (!r.line[0] || r.line[0] == '#') continue;
        const char *rest;
        if ((rest = after_word(r.line, "title"))) {
            // A title fills no item, so it is accepted even when out is full; a later title
            // replaces an earlier one.
            if (!copy_text(title, MENU_TEXT_MAX, rest)) return -1;
            continue;
        }
        int kind = 0;
        for (const auto &k : kinds)
            if ((rest = after_word(r.line, k.word))) {
                kind = k.kind;
                break;
            }
        if (!kind || count >= max) return -1;
        DialogItem *d = &out[count];
        memset(d, 0, sizeof *d);
        d->kind = kind;
        // Unlike menu items, a dialog item may have an empty text and an id of zero or below.
        if (!read_number(&rest, &d->id) || !copy_text(d->text, DLG_TEXT_MAX, rest)) return -1;
        count++;
    }
    return count;
}

int caption_plain(const char *caption, char marker, char *out, int size) {
    int mnemonic = 0, n = 0;
    if (size <= 0) return 0;
    for (const char *p = caption ? caption : ""; *p; p++) {
        char c = *p;
        if (c == marker) {
            // Skips one of the pair and falls through to store the other: with '&', "A && &Bc"
            // gives "A & Bc" and returns 'b'.
            if (p[1] == marker) {
                p++;
            } else {
                // The first marked letter wins; a marker at the very end is dropped.
                if (p[1] && !mnemonic) mnemonic = tolower((unsigned char)p[1]);
                continue;
            }
        }
        // A full buffer cuts the text, but the scan goes on, so a mnemonic beyond the cut is still
        // found.
        if (n < size - 1) out[n++] = c;
    }
    out[n] = 0;
    return mnemonic;
}
