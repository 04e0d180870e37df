// boxes: the modal boxes of the character-mode port — message boxes, the
// three-button question, the program's resource dialogs (the sort dialogs),
// the file name dialog and the printer setup — each a centred framed box over
// the screen, run by its own small input loop.
#include "ports/curses/port.h"

#include "support/leftovers.h"
#include "support/utf8.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// No colours to show fields, focus and the menu: attributes instead.
int mono(void) {
    // No copy of the answer is kept, so each drawing goes by what the terminal layer says at that
    // moment.
    return term_mono();
}

// Three pairs of text and background colour: the box, its buttons and its edit fields. colours()
// fills them by position, so a new or moved member means changing its three lists too.
struct BoxColours {
    int fg, bg, button_fg, button_bg, field_fg, field_bg;
};
// The test for a terminal without colours comes first, so an error box there is white on black
// like the others and has to be told apart by its heading.
BoxColours colours(int kind_error) {
    if (mono()) return BoxColours{COL_WHITE, COL_BLACK, COL_WHITE, COL_BLACK, COL_WHITE, COL_BLACK};
    if (kind_error)
        return BoxColours{COL_WHITE, COL_RED, COL_BLACK, COL_WHITE, COL_BLACK, COL_CYAN};
    return BoxColours{COL_BLACK, COL_WHITE, COL_BLACK, COL_GREEN, COL_BLACK, COL_CYAN};
}

// With inclusive edges the inside runs from left + 1 to right - 1 and from top + 1 to bottom - 1.
// The boxes keep the last one drawn, and their mouse handlers measure clicks against it.
struct BoxRect {
    int left, top, right, bottom; // the frame, inclusive
};

// A centred box of inner size w × h with its title on the top edge.
BoxRect draw_box(Grid &g, int w, int h, const std::string &title, const BoxColours &c) {
    // Two columns and two rows are held back for the frame, so frame and contents together fit the
    // grid.
    w = std::min(w, g.cols - 2);
    h = std::min(h, g.rows - 2);
    // With 80 columns and w = 40, left is (80 - 42) / 2 = 19 and right is 60: 42 columns with the
    // frame. The lower bound of 0 keeps the corner on a tiny grid.
    int left = std::max((g.cols - w - 2) / 2, 0), top = std::max((g.rows - h - 2) / 2, 0);
    BoxRect r{left, top, left + w + 1, top + h + 1};
    // The fill has to come before the frame and the title, as it covers the frame's cells too.
    g.fill(r.left, r.top, r.right, r.bottom, c.fg, c.bg);
    g.frame(r.left, r.top, r.right, r.bottom, c.fg, c.bg, 1);
    if (!title.empty()) {
        // The title gets w - 2 cells because a blank goes on each side of it. With w = 40 and 10
        // characters, 14 frame cells stay on the left and 14 on the right of those 12.
        std::u32string t = cell_title_fit(term_widen(title), w - 2, term_ellipsis());
        int at = left + 1 + (w - (int)t.size() - 2) / 2;
        g.put(at, top, U' ', c.fg, c.bg);
        for (size_t i = 0; i < t.size(); i++)
            g.put(at + 1 + (int)i, top, t[i], c.fg, c.bg, GLYPH_BOLD);
        g.put(at + 1 + (int)t.size(), top, U' ', c.fg, c.bg);
    }
    // Shadow.
    for (int row = r.top + 1; row <= r.bottom + 1; row++)
        if (Glyph *s = g.at(r.right + 1, row)) s->fg = s->bg = COL_BLACK, s->attr = GLYPH_DIM;
    // The shadow keeps the character in the cell and hides it by making both colours black. Cells
    // for which the grid gives no pointer are skipped, so a box at the edge loses that part of its
    // shadow.
    for (int col = r.left + 1; col <= r.right + 1; col++)
        if (Glyph *s = g.at(col, r.bottom + 1)) s->fg = s->bg = COL_BLACK, s->attr = GLYPH_DIM;
    return r;
}

// "[ Text ]" at (col, row); focused buttons are marked with arrows. Returns its width.
int draw_button(Grid &g, int col, int row, const std::string &text, int focused,
                const BoxColours &c, int enabled = 1) {
    // Both forms add four cells to the text, so the row does not shift when the focus moves. "OK"
    // takes 6 columns; the callers reckon with this when they centre their buttons.
    std::string label = std::string(focused ? "[>" : "[ ") + text + (focused ? "<]" : " ]");
    int attr = enabled ? 0 : GLYPH_DIM;
    if (mono() && focused) attr |= GLYPH_REVERSE;
    // A disabled button takes the background of the box, so it looks flat as well as dim.
    int fg = c.button_fg, bg = enabled ? c.button_bg : c.bg;
    if (focused && !mono()) fg = COL_WHITE, attr |= GLYPH_BOLD;
    // g.text gives the column after the last one written, so the difference is the width drawn.
    int end = g.text(col, row, label, fg, bg, attr);
    return end - col;
}

// Words of text wrapped to width columns; '\n' breaks too.
std::vector<std::string> wrap(const std::string &text, int width) {
    std::vector<std::string> out;
    std::string line, word;
    // Moves the collected word into the line, starting a new line first if it does not fit. An
    // empty word is ignored, which is why a run of blanks counts as one.
    auto flush_word = [&]() {
        if (word.empty()) return;
        // Widths are counted in characters, not bytes. At width 10, "hello" and "world" need 5 + 1
        // + 5 = 11, so the second word goes to the next line.
        int wl = (int)term_widen(word).size(), ll = (int)term_widen(line).size();
        if (!line.empty() && ll + 1 + wl > width) {
            out.push_back(line);
            line.clear();
        }
        // The line is empty whenever this loop runs, since a word this long has just forced it
        // out. The width must be above 0 for the word to shrink; the callers give 20 to 60. At
        // width 20, 45 letters become pieces of 20 and 20, with 5 left for the line.
        while ((int)term_widen(word).size() > width) {
            std::u32string w = term_widen(word);
            std::string head;
            for (int i = 0; i < width; i++)
                head += (char)(w[i] < 128 ? w[i] : '?');
            out.push_back(head);
            word = word.substr(width);
        }
        line += (line.empty() ? "" : " ") + word;
        word.clear();
    };
    for (char ch : text) {
        if (ch == '\n') {
            flush_word();
            // The line goes out even when it is empty, so two breaks in a row leave a blank line
            // in the box.
            out.push_back(line);
            line.clear();
        } else if (ch == ' ' || ch == '\t' || ch == '\r') {
            flush_word();
        } else {
            word += ch;
        }
    }
    flush_word();
    // Empty text still gives one empty line, so the callers have at least one row to draw. A break
    // at the very end adds no further line.
    if (!line.empty() || out.empty()) out.push_back(line);
    return out;
}

// Runs a box: refreshes, reads input, hands it to the handler until that
// returns non-zero. A hang-up ends it with 0.
int run_loop(Overlay &o, const std::function<int(const Input &)> &handle) {
    // The overlay and what its functions refer to are locals of the calling box, so the pop below
    // must be reached before that box returns. There is no return inside the loop for this reason.
    overlay_push(&o);
    int result = 0;
    for (;;) {
        // Drawing comes before reading: the draw functions store the frame and button columns that
        // the handlers then compare with a click.
        screen_refresh();
        Input in = term_read();
        // The result is still 0 here, because the loop goes round again just when the handler gave
        // 0.
        if (in.kind == IN_HANGUP) break;
        // A new size is not shown to the handler; going round again draws the box at its new place
        // before more input is read.
        if (in.kind == IN_RESIZE) {
            screen_resized();
            continue;
        }
        // Keys and clicks are dropped while the screen is too small, so that nobody answers a
        // question they cannot see. Resizes and hang-ups are dealt with above and still work.
        if (screen_too_small() && (in.kind == IN_KEY || in.kind == IN_MOUSE)) continue;
        // Negative values end the loop too; the file and printer boxes use -1 for cancel, as 0
        // means carry on.
        if ((result = handle(in)) != 0) break;
    }
    overlay_pop(&o);
    return result;
}

// Changes A to Z alone and lets other values through, so a key code can be passed in and still be
// compared with the TK_KEY_ constants.
int lower(int k) {
    return k >= 'A' && k <= 'Z' ? k + 32 : k;
}

// The first letter of a label, or its '&'/'~' mnemonic.
int label_letter(const char *label) {
    for (const char *p = label; *p; p++)
        if ((*p == '&' || *p == '~') && p[1] && p[1] != *p) return lower((unsigned char)p[1]);
    // Reached when no mark gave a letter: "~Keep" has already answered k, while "3 Rows" passes
    // over the digit and the blank and gives r.
    for (const char *p = label; *p; p++)
        if ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) return lower(*p);
    // 0 means the label cannot be chosen by letter; ask_buttons checks for it.
    return 0;
}

// The mark is '~' if the label has one, else '&', so an '&' beside a '~' mark is not taken for the
// mark.
std::string plain_label(const char *label) {
    char buf[256];
    caption_plain(label, strchr(label, '~') ? '~' : '&', buf, sizeof buf);
    return buf;
}

// A one-line edit field: cells col..col+width-1 of row, scrolled so that the
// caret shows; the cursor at the caret and the selection in reverse video.
void draw_field(Grid &g, int col, int row, int width, const BoxField &f, int focused,
                const BoxColours &c, int *cc, int *cr) {
    // Widened text has one element for each character, so an index into it is also a column of the
    // field before scrolling.
    std::u32string t = term_widen(f.str());
    int from, to;
    le_selection(&f.e, &from, &to);
    // The selection comes in bytes and the cells count characters. In "éa" the end of the text is
    // byte 3 but character 2.
    from = utf8_count(f.buf, from), to = utf8_count(f.buf, to);
    int caret = le_caret_chars(&f.e);
    // Scrolls just far enough to put the caret in the last cell. At width 20, caret 25 gives first
    // = 6 and caret 10 gives 0.
    int first = std::max(0, caret - width + 1);
    // The focused field looks as a form's does, so the focus shows without
    // the cursor: light on black, bold where there are no colours.
    int fg = focused && !mono() ? COL_WHITE : c.field_fg;
    int bg = focused && !mono() ? COL_BLACK : c.field_bg;
    // Without colours the underline is what shows how far an empty field reaches.
    int base = mono() ? GLYPH_UNDERLINE | (focused ? GLYPH_BOLD : 0) : 0;
    for (int i = 0; i < width; i++) {
        const bool in_text = first + i < (int)t.size();
        char32_t ch = in_text ? t[first + i] : U' ';
        int attr = base;
        // The attribute is replaced, not added to, so selected cells lose the underline and bold
        // of the rest.
        if (in_text && first + i >= from && first + i < to) attr = GLYPH_REVERSE;
        g.put(col + i, row, ch, fg, bg, attr);
    }
    // A field without the focus leaves the cursor alone. The printer setup draws two fields in a
    // row, and the second must not take the cursor from the first.
    if (focused) *cc = col + caret - first, *cr = row;
}

} // namespace

// Tries the editing keys first, then takes whatever yields a character as text. Returns 1 for a
// key it dealt with, even if that was just a beep, and 0 for other input, for Alt combinations and
// for keys without a character.
int box_edit_key(BoxField &field, const Input &in) {
    if (in.kind != IN_KEY || in.alt) return 0;
    LineEdit *e = &field.e;
    switch (in.key) {
    case TK_KEY_LEFT:
        in.control ? le_word_left(e, in.shift) : le_left(e, in.shift);
        return 1;
    case TK_KEY_RIGHT:
        in.control ? le_word_right(e, in.shift) : le_right(e, in.shift);
        return 1;
    case TK_KEY_LINE_START:
        le_home(e, in.shift);
        return 1;
    case TK_KEY_LINE_END:
        le_end(e, in.shift);
        return 1;
    case TK_KEY_BACKSPACE:
        le_backspace(e);
        return 1;
    case TK_KEY_DELETE:
        le_delete(e);
        return 1;
    case TK_KEY_CLEAR: // Ctrl+Delete a word, Shift+Delete all
        if (in.control)
            le_delete_word(e);
        else
            le_set(e, "");
        return 1;
    }
    // Text comes in two ways: a character event carries it in ch, and a printable ASCII key is its
    // own character. With Control held such a key is a command, not text.
    uint32_t ch = in.key == TK_KEY_CHAR ? in.ch : 0;
    if (!in.control && in.key >= 32 && in.key < 127) ch = (uint32_t)in.key;
    if (ch == '\n') ch = ' '; // a pasted line break: these fields have one line
    if (!ch) return 0;
    // UTF-8 needs at most four bytes for a character; the length is passed on, so no end mark is
    // stored.
    char bytes[4];
    // Control characters get n = 0 and end in the beep, as does text that the line editor does not
    // accept.
    int n = ch >= 32 && ch != 127 ? utf8_encode(ch, bytes) : 0;
    if (!n || !le_insert(e, bytes, n)) term_beep();
    return 1;
}

// ---- Message boxes -------------------------------------------------------------------

void box_message(const char *kind, const char *text) {
    // With no active terminal there is nothing to draw on and nobody to press a key, so the text
    // goes to standard error and the call returns at once.
    if (!term_active()) {
        fprintf(stderr, "PVN %s: %s\n", kind, text);
        return;
    }
    // A kind not named here is shown as a "Note" in the plain colours.
    int error = strcmp(kind, "error") == 0 || strcmp(kind, "fatal") == 0;
    const char *mark = strcmp(kind, "fatal") == 0     ? "Fatal"
                       : strcmp(kind, "error") == 0   ? "Stop"
                       : strcmp(kind, "warning") == 0 ? "Warning"
                                                      : "Note";
    Overlay o;
    o.keys = {{"Enter", "OK", 1}};
    std::string body = text;
    // Shared by both functions below: drawing stores the frame, the click test reads it.
    BoxRect last{0, 0, 0, 0};
    o.draw = [&](Grid &g, int *, int *) {
        BoxColours c = colours(error);
        // Wrap width by screen width: 80 columns give 60, 50 give 42 and 24 give 20.
        int width = std::min(60, std::max(g.cols - 8, 20));
        std::vector<std::string> lines = wrap(body, width);
        int w = 8;
        for (const std::string &l : lines)
            w = std::max(w, (int)term_widen(l).size());
        // The wider of heading and text, plus two blank columns on each side; the text starts at
        // left + 3 to match.
        w = std::max(w, (int)strlen(mark) + 2) + 4;
        // The three extra rows are the heading, a blank row and the button row.
        int h = (int)lines.size() + 3;
        last = draw_box(g, w, h, TK_PROGRAM_NAME, c);
        g.text(last.left + 2, last.top + 1, std::string(mark) + ":", c.fg, c.bg, GLYPH_BOLD);
        for (size_t i = 0; i < lines.size(); i++)
            g.text(last.left + 3, last.top + 2 + (int)i, lines[i], c.fg, c.bg, 0, last.right);
        // The width of "[ OK ]" as draw_button makes it; a longer label needs a new number.
        int bw = 6;
        draw_button(g, last.left + 1 + (w - bw) / 2, last.bottom - 1, "OK", 1, c);
    };
    run_loop(o, [&](const Input &in) -> int {
        if (in.kind == IN_KEY) {
            int k = lower(in.key);
            // The comparison gives 1 or 0, so these keys close the box and others leave it open.
            return k == TK_KEY_ENTER || k == TK_KEY_ESCAPE || k == ' ' || k == 'o';
        }
        if (in.kind == IN_MOUSE && in.button == 1)
            return in.row == last.bottom - 1 && in.col > last.left && in.col < last.right;
        return 0;
    });
}

namespace {

// A question with count buttons (2 or 3), focus on button `focus` (0-based);
// the number of the pressed button, Escape the last one.
int ask_buttons(const char *text, const char *const *labels, int count, int focus) {
    std::vector<std::pair<int, int>> spans(3); // button columns on the button row
    BoxRect last{0, 0, 0, 0};
    Overlay o;
    // The key bar names each button by its letter, the last one by Escape.
    for (int i = 0; i < count; i++) {
        // A label without a letter gets no hint, unless it is the last one, which Escape can reach
        // anyway.
        int k = label_letter(labels[i]);
        std::string key = i == count - 1 ? "Esc" : std::string(1, (char)(k >= 'a' ? k - 32 : k));
        if (k || i == count - 1) o.keys.push_back({key, plain_label(labels[i]), 1});
    }
    o.draw = [&](Grid &g, int *, int *) {
        BoxColours c = colours(0);
        int width = std::min(60, std::max(g.cols - 8, 20));
        std::vector<std::string> lines = wrap(text ? text : "", width);
        // Each button takes its text, four cells of brackets and a gap; starting at -1 takes off
        // the gap after the last. "Replace" and "Keep" give -1 + 12 + 9 = 20, which is 11 + 1 + 8.
        int bw = -1;
        for (int i = 0; i < count; i++)
            bw += (int)term_widen(plain_label(labels[i])).size() + 5;
        int w = bw + 2;
        for (const std::string &l : lines)
            w = std::max(w, (int)term_widen(l).size() + 4);
        // Two rows more than the text: a blank one and the buttons.
        last = draw_box(g, w, (int)lines.size() + 2, TK_PROGRAM_NAME, c);
        for (size_t i = 0; i < lines.size(); i++)
            g.text(last.left + 2, last.top + 1 + (int)i, lines[i], c.fg, c.bg, 0, last.right);
        int col = last.left + 1 + (w - bw) / 2;
        for (int i = 0; i < count; i++) {
            int n = draw_button(g, col, last.bottom - 1, plain_label(labels[i]), focus == i, c);
            // Stored anew at each drawing, with both ends inclusive, so clicks still match after
            // the box has moved.
            spans[i] = {col, col + n - 1};
            col += n + 1;
        }
    };
    return run_loop(o, [&](const Input &in) -> int {
        if (in.kind == IN_MOUSE && in.button == 1 && in.row == last.bottom - 1) {
            for (int i = 0; i < count; i++)
                if (in.col >= spans[i].first && in.col <= spans[i].second) return i + 1;
            // A click in a gap or beside the buttons chooses nothing and leaves the question open.
            return 0;
        }
        if (in.kind != IN_KEY) return 0;
        switch (in.key) {
        case TK_KEY_ESCAPE:
            return count;
        case TK_KEY_ENTER:
        case ' ':
            // Answers count from 1 because 0 would keep the loop running.
            return focus + 1;
        case TK_KEY_TAB:
        case TK_KEY_RIGHT:
            focus = (focus + 1) % count;
            return 0;
        case TK_KEY_BACK_TAB:
        case TK_KEY_LEFT:
            // Adding count first keeps the value from going negative: with three buttons, 0 goes
            // to 2.
            focus = (focus + count - 1) % count;
            return 0;
        }
        // The test of k keeps a key without a code from matching a label without a letter. If two
        // labels share a letter, the first one wins.
        int k = lower(in.key);
        for (int i = 0; i < count; i++)
            if (k && label_letter(labels[i]) == k) return i + 1;
        return 0;
    });
}

} // namespace

// Gives 1 to 3 for the button. Without a terminal the answer is 3, the same as Escape, and a
// hang-up gives 0, so callers must be ready for a value that names no button.
int box_ask(const char *text, const char *b1, const char *b2, const char *b3) {
    if (!term_active()) return 3;
    const char *labels[3] = {b1 ? b1 : "", b2 ? b2 : "", b3 ? b3 : ""};
    return ask_buttons(text, labels, 3, 0);
}

// Gives 1 for the first button alone. The focus starts on the second, so a hasty Enter declines,
// and Escape, a hang-up or no terminal decline as well. Both labels must be real strings, as they
// are not checked for null.
int box_confirm(const char *text, const char *yes, const char *no) {
    if (!term_active()) return 0;
    const char *labels[2] = {yes, no};
    return ask_buttons(text, labels, 2, 1) == 1;
}

// ---- Resource dialogs ------------------------------------------------------------------

void box_dialog(TkDialog *d) {
    // The dialog is left untouched here, so the caller still finds its state as it was set up.
    if (!term_active()) return;
    // Rows and columns are kept by item number, as in d->items. They start at -1 and get their
    // real values when the box is drawn.
    std::vector<int> rows_of(d->items.size(), -1);
    std::vector<std::pair<int, int>> spans(d->items.size(), {-1, -1});
    std::vector<int> order; // focusable items: radio buttons and check boxes, then buttons
    for (size_t i = 0; i < d->items.size(); i++)
        if (d->items[i].kind == DLG_RADIO || d->items[i].kind == DLG_CHECK) order.push_back((int)i);
    for (size_t i = 0; i < d->items.size(); i++)
        if (d->items[i].kind == DLG_BUTTON) order.push_back((int)i);
    // An index into order, not into the items; order[focus] is the item. It starts on the chosen
    // radio button, or on the first entry if none is chosen.
    int focus = 0;
    for (size_t k = 0; k < order.size(); k++)
        if (d->items[order[k]].kind == DLG_RADIO && d->checks[order[k]]) {
            focus = (int)k;
            break;
        }
    BoxRect last{0, 0, 0, 0};
    Overlay o;
    o.keys = {{"Tab", "Next", 1}, {"Space", "Choose", 1}, {"Enter", "OK", 1}, {"Esc", "Cancel", 1}};
    o.draw = [&](Grid &g, int *, int *) {
        BoxColours c = colours(0);
        // All buttons share one row, so their widths add up in bw, while each other item takes a
        // row of its own. The 8 is two blank columns on each side plus the four cells of a mark.
        int w = (int)term_widen(d->title).size() + 4, lines = 0, bw = 0;
        for (const DialogItem &it : d->items) {
            if (it.kind == DLG_BUTTON)
                bw += (int)term_widen(it.text).size() + 5;
            else
                w = std::max(w, (int)term_widen(it.text).size() + 8), lines++;
        }
        w = std::max(w, bw + 2);
        last = draw_box(g, w, lines + 2, d->title, c);
        int row = last.top + 1;
        int col = last.left + 1 + (w - bw) / 2 + 1;
        // -1 matches no item, which covers a dialog with nothing to focus.
        int focused_item = order.empty() ? -1 : order[focus];
        for (size_t i = 0; i < d->items.size(); i++) {
            const DialogItem &it = d->items[i];
            int dim = d->enabled[i] ? 0 : GLYPH_DIM;
            int is_focus = (int)i == focused_item;
            if (it.kind == DLG_BUTTON) {
                int n = draw_button(g, col, last.bottom - 1, it.text, is_focus, c, d->enabled[i]);
                spans[i] = {col, col + n - 1};
                rows_of[i] = last.bottom - 1;
                col += n + 1;
                continue;
            }
            // On and off marks are equally wide, so the text stays in place when a choice changes.
            // Plain text items get no mark.
            std::string mark = it.kind == DLG_RADIO   ? (d->checks[i] ? "(*) " : "( ) ")
                               : it.kind == DLG_CHECK ? (d->checks[i] ? "[X] " : "[ ] ")
                                                      : "";
            int attr = dim | (is_focus ? (mono() ? GLYPH_REVERSE : GLYPH_BOLD) : 0);
            int fg = c.fg, bg = c.bg;
            if (is_focus && !mono()) fg = COL_WHITE, bg = COL_BLACK;
            int end = g.text(last.left + 3, row, mark + it.text, fg, bg, attr, last.right);
            // Mark and text are both clickable; end is one past the last cell, hence the - 1.
            spans[i] = {last.left + 3, end - 1};
            rows_of[i] = row;
            row++;
        }
    };
    // Turns an item's position into the id that the dialog code works with.
    auto press = [&](int item) {
        if (item >= 0) cell_dialog_press(d, d->items[item].id);
    };
    // Each path returns d->ended, so the box stays up until a press or Escape has ended the
    // dialog. The outcome is left in d and not in the loop's value.
    run_loop(o, [&](const Input &in) -> int {
        int n = (int)order.size();
        if (in.kind == IN_MOUSE && in.button == 1) {
            for (size_t i = 0; i < d->items.size(); i++)
                if (in.row == rows_of[i] && in.col >= spans[i].first && in.col <= spans[i].second) {
                    // The focus follows the click. An item that is not in order, such as plain
                    // text, leaves it where it was.
                    for (int k = 0; k < n; k++)
                        if (order[k] == (int)i) focus = k;
                    press((int)i);
                }
            return d->ended;
        }
        if (in.kind != IN_KEY) return d->ended;
        switch (in.key) {
        case TK_KEY_ESCAPE:
            // Pressing id 2 first gives the program's own handling a chance to end the dialog; if
            // it did not, the next line ends it with 2, so Escape does close the box.
            cell_dialog_press(d, 2);
            if (!d->ended) tk_dialog_end(d, 2);
            break;
        case TK_KEY_TAB:
        case TK_KEY_DOWN:
        case TK_KEY_RIGHT:
            // The test of n avoids a division by zero when nothing can take the focus.
            if (n) focus = (focus + 1) % n;
            break;
        case TK_KEY_BACK_TAB:
        case TK_KEY_UP:
        case TK_KEY_LEFT:
            if (n) focus = (focus + n - 1) % n;
            break;
        case ' ':
            if (n) press(order[focus]);
            break;
        case TK_KEY_ENTER:
            if (n && d->items[order[focus]].kind == DLG_BUTTON) {
                press(order[focus]);
            } else {
                // Enter takes the choice and presses the default (first) button.
                if (n && d->items[order[focus]].kind == DLG_RADIO && !d->checks[order[focus]])
                    press(order[focus]);
                // If taking the choice has already ended the dialog, the button is not pressed on
                // top of that.
                for (size_t i = 0; i < d->items.size() && !d->ended; i++)
                    if (d->items[i].kind == DLG_BUTTON) {
                        press((int)i);
                        break;
                    }
            }
            break;
        }
        return d->ended;
    });
}

// ---- The file name dialog -----------------------------------------------------------------

namespace {

// One line of the file list; dir is non-zero for a folder, which is shown with a slash and opened,
// not chosen.
struct Entry {
    std::string name;
    int dir;
};

// ext comes without its dot, and case does not matter. "a.PVN" matches "pvn", but ".pvn" does not,
// as there must be something before the dot.
bool has_extension(const std::string &name, const std::string &ext) {
    if (name.size() <= ext.size() + 1 || name[name.size() - ext.size() - 1] != '.') return false;
    for (size_t i = 0; i < ext.size(); i++)
        if (lower((unsigned char)name[name.size() - ext.size() + i]) !=
            lower((unsigned char)ext[i]))
            return false;
    return true;
}

// A name without any extension ("plan", not "plan.v2" or "PVN.d01").
bool lacks_extension(const std::string &path) {
    // Only the last part of the path counts, so a dot in a folder's name does not matter. A
    // leading dot is no extension either: ".plan" still lacks one.
    size_t slash = path.rfind('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = base.rfind('.');
    return dot == std::string::npos || dot == 0;
}

// The folders, then the files of dir; only the files with extension ext
// unless ext is empty. Temporary files of interrupted saves never show.
std::vector<Entry> list_dir(const std::string &dir, const std::string &ext) {
    std::vector<Entry> out;
    // Added before the folder is opened, so the list is never empty and the user can leave a
    // folder that cannot be read.
    out.push_back(Entry{"..", 1});
    DIR *d = opendir(dir.c_str());
    if (!d) return out;
    std::vector<Entry> dirs, files;
    while (struct dirent *e = readdir(d)) {
        std::string n = e->d_name;
        // Skipping names with a leading dot also drops the "." and ".." that readdir gives; the
        // parent is already in the list.
        if (n.empty() || n[0] == '.' || leftover_name(n.c_str())) continue;
        struct stat st;
        // stat follows links, so a link to a folder is listed as a folder, and a link that leads
        // nowhere is left out.
        if (stat((dir + "/" + n).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode))
            dirs.push_back(Entry{n, 1});
        else if (S_ISREG(st.st_mode) && (ext.empty() || has_extension(n, ext)))
            files.push_back(Entry{n, 0});
    }
    closedir(d);
    // Compares bytes, so capitals come before small letters: "Zoo" stands ahead of "apple".
    auto by_name = [](const Entry &a, const Entry &b) { return a.name < b.name; };
    std::sort(dirs.begin(), dirs.end(), by_name);
    std::sort(files.begin(), files.end(), by_name);
    out.insert(out.end(), dirs.begin(), dirs.end());
    out.insert(out.end(), files.begin(), files.end());
    return out;
}

// Resolving the path keeps repeated steps up from piling up as "/a/b/../..". If that fails, the
// path is used as it was given.
std::string real_dir(const std::string &path) {
    char buf[4096];
    if (realpath(path.c_str(), buf)) return buf;
    return path;
}

// Follows links; a path that cannot be examined counts as no folder.
int is_dir(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

// Returns 1 with the full path in name. On cancel, a hang-up or no terminal it returns 0 and
// leaves name unwritten.
int box_file(int open, const char *title, const char *type, const char *suggested, char *name,
             int size) {
    if (!term_active() || size <= 0) return 0;
    char cwd[4096];
    std::string dir = tk_current_dir(cwd, sizeof cwd) ? cwd : ".";
    // The file type ("PVN") is the extension the dialog lists and adds.
    std::string ext;
    for (const char *t = type ? type : ""; *t; t++)
        ext += (char)lower((unsigned char)*t);
    int all = ext.empty(); // F2 lists every file
    std::vector<Entry> entries = list_dir(dir, all ? "" : ext);
    BoxField field(suggested ? suggested : "");
    le_select_all(&field.e); // typing replaces the suggested name
    int focus = 0;           // 0 the name field, 1 the list
    // Drawing sets first and list_rows; the page keys and the mouse handler rely on them.
    int sel = 0, first = 0, list_rows = 1;
    // Kept apart from the loop's own value, since cancel has to end the loop with -1 and still
    // give the caller 0.
    int result = 0;
    BoxRect last{0, 0, 0, 0};
    int cancel_button = 0, all_button = -1; // columns of the Cancel and "All files" buttons
    Overlay o;
    o.draw = [&](Grid &g, int *cc, int *cr) {
        BoxColours c = colours(0);
        int w = std::min(70, g.cols - 6), h = std::min(20, g.rows - 4);
        last = draw_box(g, w, h, title && *title ? title : (open ? "Open" : "Save"), c);
        int l = last.left + 2, r = last.right - 1;
        std::u32string d = term_widen(dir);
        // A long path loses its beginning, as the end tells more. With room for 20 and 30
        // characters, the last 17 follow the "...". This affects the display alone; dir keeps the
        // full path.
        int room = r - l - 8;
        std::string shown = dir;
        if ((int)d.size() > room && room > 3) {
            std::u32string tail = d.substr(d.size() - room + 3);
            shown = "...";
            for (char32_t ch : tail)
                shown += ch < 128 ? (char)ch : '?';
        }
        g.text(l, last.top + 1, "Folder: " + shown, c.fg, c.bg, 0, r);
        g.text(l, last.top + 2, "Name:", c.fg, c.bg);
        draw_field(g, l + 8, last.top + 2, r - l - 8, field, focus == 0, c, cc, cr);
        for (int col = last.left + 1; col < last.right; col++)
            g.put(col, last.top + 3, U'─', c.fg, c.bg);
        if (!ext.empty()) {
            std::string shows = all ? " All files " : " ." + ext + " files ";
            g.text(l + 1, last.top + 3, shows, c.fg, c.bg);
        }
        // The list lies between the divider and the blank row above the buttons: with h = 20 that
        // is 21 - 2 - 4 = 15 rows. At least 1, so the page keys still move.
        list_rows = std::max(1, last.bottom - 2 - (last.top + 4));
        // Scrolls no further than needed to keep the selection in sight: with 15 rows, selecting
        // entry 20 makes 6 the first.
        if (sel < first) first = sel;
        if (sel >= first + list_rows) first = sel - list_rows + 1;
        for (int i = 0; i < list_rows && first + i < (int)entries.size(); i++) {
            const Entry &e = entries[first + i];
            int on = first + i == sel;
            int fg = c.fg, bg = c.bg, attr = 0;
            if (on && focus == 1) {
                if (mono())
                    attr = GLYPH_REVERSE;
                else
                    fg = COL_WHITE, bg = COL_BLACK;
            } else if (on) {
                attr = GLYPH_BOLD;
            }
            // Blanks the row first so that the highlight spans the list and not just the name.
            for (int col = l; col < r; col++)
                g.put(col, last.top + 4 + i, U' ', fg, bg, attr);
            g.text(l + 1, last.top + 4 + i, e.dir ? e.name + "/" : e.name, fg, bg, attr, r);
        }
        std::string toggle = all ? "F2 ." + ext + " files" : "F2 All files";
        int bw = 6 + 10 + (ext.empty() ? 0 : (int)toggle.size() + 5);
        int col = last.left + 1 + (w - bw) / 2;
        col += draw_button(g, col, last.bottom - 1, "OK", 0, c) + 1;
        // These columns divide the button row for the mouse: left of Cancel is OK, and from the
        // toggle on is the toggle. With -1 there is no toggle.
        cancel_button = col;
        col += draw_button(g, col, last.bottom - 1, "Cancel", 0, c) + 1;
        all_button = -1;
        if (!ext.empty()) {
            all_button = col;
            draw_button(g, col, last.bottom - 1, toggle, 0, c);
        }
    };
    auto enter_dir = [&](const std::string &path) {
        dir = real_dir(path);
        entries = list_dir(dir, all ? "" : ext);
        // The new list may be shorter, so an old position could lie past its end.
        sel = first = 0;
    };
    auto toggle_all = [&]() {
        all = !all;
        entries = list_dir(dir, all ? "" : ext);
        sel = first = 0;
    };
    // Takes a typed or chosen name: a folder is entered, a file name chosen.
    // Saving adds the extension to a name without one, asks before replacing
    // a file of the type and refuses any other file; the dialog then stays.
    auto take = [&](const std::string &text) -> int {
        if (text.empty()) {
            term_beep();
            return 0;
        }
        // A name starting with a slash stands by itself; any other is taken from the folder shown.
        std::string path = text[0] == '/' ? text : dir + "/" + text;
        if (text == ".." || is_dir(path)) {
            enter_dir(path);
            field.set("");
            return 0;
        }
        // Done before the length and replacement checks, so that both see the name that will
        // really be used. "plan" becomes "plan.pvn" for type "PVN", as ext is in lower case.
        if (!open && !ext.empty() && lacks_extension(path)) path += "." + ext;
        // The extra byte is for the closing zero. A path that is too long is refused, not cut, as
        // a cut one would name another file.
        if (path.size() + 1 > (size_t)size) {
            term_beep();
            return 0;
        }
        if (!open) {
            char why[1024];
            int target = tk_save_target(path.c_str(), type, why, sizeof why);
            if (target == TK_SAVE_REFUSED) {
                // The message runs its own loop over this one; returning 0 afterwards brings the
                // user back to the name.
                box_message("error", why);
                return 0;
            }
            if (target == TK_SAVE_REPLACE && !box_confirm(why, "~Replace", "~Keep")) return 0;
        }
        memcpy(name, path.c_str(), path.size() + 1);
        return 1;
    };
    run_loop(o, [&](const Input &in) -> int {
        if (in.kind == IN_MOUSE && in.button == 1) {
            // The 4 must agree with the row where the drawing starts the list.
            int row = in.row - (last.top + 4);
            if (row >= 0 && row < list_rows && first + row < (int)entries.size()) {
                focus = 1;
                sel = first + row;
                // A single click just selects; the second click of a pair opens the folder or
                // takes the file.
                if (in.double_click) {
                    const Entry &e = entries[sel];
                    if ((result = take(e.name)) != 0) return 1;
                }
            } else if (in.row == last.top + 2) {
                focus = 0;
            } else if (in.row == last.bottom - 1) {
                if (all_button >= 0 && in.col >= all_button) {
                    toggle_all();
                } else if (in.col < cancel_button) {
                    if ((result = take(field.str())) != 0) return 1;
                } else {
                    // Ends the loop while result stays 0, so the caller sees a cancel.
                    return -1;
                }
            }
            return 0;
        }
        if (in.kind != IN_KEY) return 0;
        if (in.key == TK_KEY_ESCAPE) return -1;
        if (in.key == TK_KEY_F(2) && !ext.empty()) {
            toggle_all();
            return 0;
        }
        if (in.key == TK_KEY_TAB || in.key == TK_KEY_BACK_TAB) {
            focus = 1 - focus;
            return 0;
        }
        if (focus == 0) {
            if (in.key == TK_KEY_ENTER) return (result = take(field.str())) != 0;
            if (in.key == TK_KEY_DOWN) {
                focus = 1;
                return 0;
            }
            box_edit_key(field, in);
            return 0;
        }
        int n = (int)entries.size();
        switch (in.key) {
        case TK_KEY_UP:
            if (sel > 0) sel--;
            break;
        case TK_KEY_DOWN:
            if (sel + 1 < n) sel++;
            break;
        case TK_KEY_PAGE_UP:
            sel = std::max(0, sel - list_rows);
            break;
        case TK_KEY_PAGE_DOWN:
            // n is at least 1 thanks to "..", so n - 1 is a real entry.
            sel = std::min(n - 1, sel + list_rows);
            break;
        case TK_KEY_LINE_START:
        case TK_KEY_FIRST:
            sel = 0;
            break;
        case TK_KEY_LINE_END:
        case TK_KEY_LAST:
            sel = n - 1;
            break;
        case TK_KEY_ENTER:
            if (sel >= 0 && sel < n) {
                // A copy, because taking a folder replaces entries while the name is still in use.
                Entry e = entries[sel];
                // Puts the name in the field first, so if the file is refused the user can edit it
                // there.
                if (!e.dir) field.set(e.name);
                if ((result = take(e.name)) != 0) return 1;
            }
            break;
        case TK_KEY_BACKSPACE:
            enter_dir(dir + "/..");
            break;
        default:
            if (in.key == TK_KEY_CHAR || (!in.control && in.key >= 32 && in.key < 127)) {
                // Typing in the list moves to the name field and passes the key along, so the
                // first letter is not lost.
                focus = 0;
                box_edit_key(field, in);
            }
        }
        return 0;
    });
    return result;
}

// ---- The printer setup ------------------------------------------------------------------

int box_print_setup(void *setup, int size) {
    // The size has to match exactly before the block may be treated as a CellPrintSetup.
    if (!term_active() || size != (int)sizeof(CellPrintSetup)) return 0;
    CellPrintSetup *s = (CellPrintSetup *)setup;
    PrintDest d = print_dest_parse(s->destination);
    char start[4096];
    std::string where = d.kind == DEST_FILE ? d.where : "";
    // Without a saved folder the field offers the startup folder; if that fails too, it stays
    // empty.
    if (where.empty() && tk_startup_dir(start, sizeof start)) where = start;
    std::string kept;
    BoxField folder_field(where), command_field(print_user_command(&kept) ? kept : "lp");
    // The graphics choice belongs to a command, so it starts off for a file.
    int kind = d.kind, graphics = d.kind == DEST_COMMAND ? d.graphics : 0;
    // 1 and 3 are PS_FOLDER and PS_COMMAND of the list below; reordering that list means changing
    // them here.
    int focus = kind == DEST_FILE ? 1 : 3;
    // The order is also the Tab order, and PS_COUNT must stay last, as the focus wraps at it.
    enum { PS_FILE, PS_FOLDER, PS_CMD, PS_COMMAND, PS_GRAPHICS, PS_OK, PS_CANCEL, PS_COUNT };
    std::string message;
    BoxRect last{0, 0, 0, 0};
    Overlay o;
    o.draw = [&](Grid &g, int *cc, int *cr) {
        BoxColours c = colours(0);
        int w = std::min(66, g.cols - 6);
        last = draw_box(g, w, 9, "Printer Setup", c);
        int l = last.left + 2, r = last.right - 1;
        auto line = [&](int row, int f, const std::string &t) {
            int attr = focus == f ? (mono() ? GLYPH_REVERSE : GLYPH_BOLD) : 0;
            int fg = c.fg, bg = c.bg;
            if (focus == f && !mono()) fg = COL_WHITE, bg = COL_BLACK;
            g.text(l, row, t, fg, bg, attr, r);
        };
        line(last.top + 1, PS_FILE,
             std::string(kind == DEST_FILE ? "(*)" : "( )") + " A file in this folder:");
        draw_field(g, l + 4, last.top + 2, r - l - 4, folder_field, focus == PS_FOLDER, c, cc, cr);
        line(last.top + 3, PS_CMD,
             std::string(kind == DEST_COMMAND ? "(*)" : "( )") + " This print command (no shell):");
        draw_field(g, l + 4, last.top + 4, r - l - 4, command_field, focus == PS_COMMAND, c, cc,
                   cr);
        line(last.top + 5, PS_GRAPHICS,
             std::string("    ") + (graphics ? "[X]" : "[ ]") +
                 " The command prints braille graphics");
        // This note and the error message share one row, and the error goes first.
        if (message.empty() && kind == DEST_COMMAND) {
            std::string where = print_command_file();
            g.text(l, last.top + 7, "Kept for you in " + (where.empty() ? "(nowhere)" : where),
                   c.fg, c.bg, GLYPH_DIM, r);
        }
        if (!message.empty()) g.text(l, last.top + 7, message, COL_RED, c.bg, GLYPH_BOLD, r);
        // 17 columns: "[ OK ]" with 6, a gap and "[ Cancel ]" with 10.
        int col = last.left + 1 + (w - 17) / 2;
        col += draw_button(g, col, last.bottom - 1, "OK", focus == PS_OK, c) + 1;
        draw_button(g, col, last.bottom - 1, "Cancel", focus == PS_CANCEL, c);
    };
    // Gives 0 with a message to stay open, 1 when the destination text changed and 2 when it did
    // not. The setup is written last, so a failed check or a command that could not be kept leaves
    // it as it was.
    auto accept = [&]() -> int {
        std::string folder = folder_field.str(), command = command_field.str();
        PrintDest nd;
        nd.kind = kind;
        nd.graphics = kind == DEST_COMMAND && graphics;
        nd.where = kind == DEST_FILE ? folder : ""; // the command is kept apart
        if (kind == DEST_FILE && !is_dir(folder)) {
            message = "That folder does not exist.";
            return 0;
        }
        std::vector<std::string> argv;
        // The split is done just to test the command; argv is not used further.
        if (kind == DEST_COMMAND && !print_split_command(command, argv)) {
            message = "Type the command and its arguments.";
            return 0;
        }
        std::string text = print_dest_format(nd);
        for (char ch : text + (kind == DEST_COMMAND ? command : ""))
            if ((unsigned char)ch < 32 || ch == 127) {
                message = "Control characters cannot be used.";
                return 0;
            }
        // Reaching the full size is already too long, as the closing zero needs a byte.
        if (text.size() >= sizeof s->destination || command.size() > 1000) {
            message = "That is too long.";
            return 0;
        }
        int changed = strcmp(text.c_str(), s->destination) != 0;
        // kept holds the stored command, so an unchanged one is not written again.
        if (kind == DEST_COMMAND && command != kept) {
            if (!print_user_command_set(command)) {
                message = "The command cannot be kept in your configuration folder.";
                return 0;
            }
            kept = command;
        }
        // Clearing the whole array removes the rest of a longer old text and leaves a zero after
        // the new one.
        memset(s->destination, 0, sizeof s->destination);
        memcpy(s->destination, text.c_str(), text.size());
        return changed ? 1 : 2;
    };
    int r = run_loop(o, [&](const Input &in) -> int {
        if (in.kind != IN_KEY) return 0;
        // An error stays until the next key, which also frees the row for the note.
        message.clear();
        switch (in.key) {
        case TK_KEY_ESCAPE:
            return -1;
        case TK_KEY_TAB:
        case TK_KEY_DOWN:
            focus = (focus + 1) % PS_COUNT;
            return 0;
        case TK_KEY_BACK_TAB:
        case TK_KEY_UP:
            focus = (focus + PS_COUNT - 1) % PS_COUNT;
            return 0;
        case TK_KEY_ENTER:
            if (focus == PS_CANCEL) return -1;
            return accept();
        }
        // In the two text fields a space is part of the text and goes on to the editing below.
        if (in.key == ' ' && focus != PS_FOLDER && focus != PS_COMMAND) {
            if (focus == PS_FILE) kind = DEST_FILE;
            if (focus == PS_CMD) kind = DEST_COMMAND;
            if (focus == PS_GRAPHICS) graphics = !graphics;
            if (focus == PS_OK) return accept();
            if (focus == PS_CANCEL) return -1;
            return 0;
        }
        // A key used in a field also selects the choice it belongs to, so typing a folder switches
        // to printing to a file.
        if (focus == PS_FOLDER) box_edit_key(folder_field, in), kind = DEST_FILE;
        if (focus == PS_COMMAND) box_edit_key(command_field, in), kind = DEST_COMMAND;
        return 0;
    });
    // 1 means the destination text changed. Cancel, a hang-up and an OK without such a change give
    // 0, even if a new command was kept.
    return r == 1;
}
