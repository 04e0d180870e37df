// formlist: lists drawn by the runtime with a scroll bar, radio runs and check box labels.
#include "forms/formint.h"

#include <cctype>
#include <cstdint>
#include <cstring>

#include "support/memory.h"
#include "support/messages.h"

namespace {

// Width in pixels kept free at the right edge. form_list_geometry and the two places that position
// the scroll bar must agree on it, or rows and bar would overlap.
enum { SCROLL_WIDTH = 16 };

bool read_only(const FormItem *it) {
    return (it->state & IS_READONLY) != 0;
}
// In such a list the entry at the cursor is the selected one and the flags are not consulted. A
// limit of 0 or less counts as single too.
bool single(const FormItem *it) {
    return it->list.max_select <= 1;
}

// Makes room for a selected flag per entry.
bool ensure_flags(FormItem *it, int n) {
    FormListPart *l = &it->list;
    if (n <= l->sel_size) return true;
    // The array doubles from 16 and does not shrink: a need for 40 flags gives 16, 32, then 64.
    // New flags start at 0. Pointer and size change only after the allocation succeeded, so a
    // failure leaves the item's old flags in use.
    int size = l->sel_size ? l->sel_size : 16;
    while (size < n)
        size *= 2;
    uint8_t *grown = (uint8_t *)mem_realloc(l->selected, (size_t)size);
    if (!grown) return false;
    memset(grown + l->sel_size, 0, (size_t)(size - l->sel_size));
    l->selected = grown;
    l->sel_size = size;
    return true;
}

// Indexes outside the array are ignored, and any nonzero s is stored as 1.
void set_flag(FormItem *it, int i, int s) {
    if (i >= 0 && i < it->list.sel_size) it->list.selected[i] = (uint8_t)(s != 0);
}

// The top row that brings entry e into view. With 20 entries, 5 rows and top 0, entry 2 is visible
// and the top stays 0; entry 10 becomes the top row; entry 18 gives 15, since a later top would
// leave empty rows at the end.
int top_for(const FormItem *it, int e) {
    const FormListPart *l = &it->list;
    if (l->count <= l->rows) return 0;
    if (e >= l->top && e < l->top + l->rows) return l->top;
    int limit = l->count - l->rows;
    return e < limit ? e : limit;
}

// row counts from the top visible row, so callers subtract l->top from the entry index first.
void row_rect(Form *f, const FormItem *it, int row, TkRect *r) {
    TkRect area;
    form_list_geometry(f, it, &area);
    r->left = area.left;
    r->right = area.right;
    r->top = area.top + row * f->row_height;
    r->bottom = r->top + f->row_height;
}

// Draws the row of entry e (when visible), inverse when focused.
void draw_row(Form *f, FormItem *it, int e, bool inverse) {
    FormListPart *l = &it->list;
    TkCanvas *c = f->canvas;
    // Entries out of view are skipped silently, so callers can pass an old cursor without checking
    // whether it is still shown.
    if (!c || e < l->top || e >= l->top + l->rows || e >= l->count) return;
    TkRect r;
    row_rect(f, it, e - l->top, &r);
    tk_save_state(c);
    if (inverse) {
        tk_set_text_colour(c, TK_WINDOW_BACK);
        tk_set_back_colour(c, TK_WINDOW_TEXT);
    } else {
        tk_set_text_colour(c, TK_WINDOW_TEXT);
        tk_set_back_colour(c, TK_WINDOW_BACK);
    }
    tk_erase_rect(c, &r);
    int baseline = r.top + f->ascent;
    // Read-only lists show no mark. The text starts one asterisk width in whether or not a mark is
    // drawn, which keeps the entries aligned.
    bool mark = !read_only(it) && form_list_selected(it, e);
    if (mark) tk_draw_text(c, r.left, baseline, "*", 1);
    int start = r.left + tk_text_width(c, "*", 1);
    int room = f->col_width > 0 ? (r.right - start) / f->col_width : 0;
    StrEntry *entry = sl_at(l->entries, e);
    const char *text = entry ? sl_text(entry) : "";
    // room counts characters; a UTF-8 name takes more bytes than columns.
    int n = 0;
    // n counts bytes while chars counts only bytes that start a character. The loop breaks at the
    // start of the first character beyond room, so the last one that fits keeps all its bytes:
    // with room 3, "été!" stops at n = 5.
    for (int chars = 0; text[n] && chars <= room; n++)
        if (((unsigned char)text[n] & 0xC0) != 0x80 && ++chars > room) break;
    if (n > 0) tk_draw_text(c, start, baseline, text, n);
    tk_restore_state(c);
}

void draw_rows(Form *f, FormItem *it, bool focused) {
    FormListPart *l = &it->list;
    for (int e = l->top; e < l->count && e < l->top + l->rows; e++)
        draw_row(f, it, e, focused && e == l->cursor && !read_only(it));
    // The cursor row is handled again at the end because this call also places the caret, and for
    // a read-only list the caret is the only sign of focus.
    if (focused) form_list_cursor_row(f, it, 1);
}

// Redraws after the cursor or the top moved, as the keys and scroll bar do.
void after_move(Form *f, FormItem *it, int old_cursor, int old_top) {
    // The caller saves the cursor and the top before moving them. With the same top only the old
    // and the new cursor rows are repainted, otherwise all rows. Both paths draw the rows plain,
    // since form_list_cursor_row below adds the highlight.
    FormListPart *l = &it->list;
    if (l->top == old_top) {
        if (l->cursor != old_cursor) {
            draw_row(f, it, old_cursor, false);
            draw_row(f, it, l->cursor, false);
        }
    } else if (f->canvas) {
        TkRect area;
        form_list_geometry(f, it, &area);
        // draw_rows paints only rows that have an entry, so the area is erased first to remove
        // what stood in the others.
        tk_erase_rect(f->canvas, &area);
        draw_rows(f, it, false);
    }
    form_list_update_scroll(f, it);
    form_list_cursor_row(f, it, 1);
    // In a single-choice list moving the cursor changes the selection, so the application is told.
    // This comes last, when the rows and the scroll bar already show the new state.
    if (single(it) && !read_only(it) && l->cursor != old_cursor) {
        f->event.value = 0;
        form_notify(f, FE_LIST_MOVE, 1);
    }
}

// The value must be in the event before form_notify runs. It is 1 for Enter and a double click,
// and 0 for Space, Delete and a single click.
void send_id(Form *f, FormItem *it, int value) {
    f->event.value = (int16_t)value;
    form_notify(f, it->id, 1);
}

// Scrolls the fewest rows that show the cursor (the wheel may have left it
// out of view).
void keep_in_view(FormListPart *l) {
    if (l->cursor < l->top) l->top = l->cursor;
    // With 5 rows and top 0, a cursor at 5 gives top 1. top_for would jump further and, in a long
    // list, make entry 5 the top row.
    if (l->rows > 0 && l->cursor >= l->top + l->rows) l->top = (int16_t)(l->cursor - l->rows + 1);
}

// Moves the cursor and the top as a key of the list does; false when the key
// is not one of the list's moves.
bool move_key(FormItem *it, int key) {
    FormListPart *l = &it->list;
    bool ro = read_only(it);
    // Zero or negative when all entries fit; the tests against limit then fail and nothing
    // scrolls.
    int limit = l->count - l->rows;
    switch (key) {
    case TK_KEY_UP:
        // In a read-only list the keys scroll, and the cursor moves along with the top. Otherwise
        // the cursor moves and the view follows only when it must.
        if (ro) {
            if (l->top > 0) {
                l->top--;
                l->cursor--;
            }
        } else if (l->cursor > 0) {
            l->cursor--;
            keep_in_view(l);
        }
        return true;
    case TK_KEY_DOWN:
        if (ro) {
            if (l->top < limit) {
                l->top++;
                l->cursor++;
            }
        } else if (l->cursor < l->count - 1) {
            l->cursor++;
            keep_in_view(l);
        }
        return true;
    case TK_KEY_PAGE_UP:
        if (l->top > 0) {
            // Paging moves the top by a full screen and stops at the ends. With 12 entries and 5
            // rows the limit is 7, so page down from top 5 gives 7, not 10. The cursor goes to the
            // new top row.
            l->top = (int16_t)(l->top - l->rows < 0 ? 0 : l->top - l->rows);
            l->cursor = l->top;
        }
        return true;
    case TK_KEY_PAGE_DOWN:
        if (l->top < limit) {
            l->top = (int16_t)(l->top + l->rows > limit ? limit : l->top + l->rows);
            l->cursor = l->top;
        }
        return true;
    case TK_KEY_LINE_START:
        l->cursor = 0;
        l->top = 0;
        return true;
    case TK_KEY_LINE_END:
        // Needs at least one entry, otherwise the cursor would become -1; form_list_key returns
        // early for an empty list.
        l->cursor = (int16_t)(l->count - 1);
        l->top = (int16_t)top_for(it, l->cursor);
        return true;
    default:
        return false;
    }
}

} // namespace

int form_list_selected(const FormItem *it, int i) {
    // The test against count matters for an empty list, whose cursor is 0 although there is no
    // entry 0.
    if (single(it)) return i == it->list.cursor && i < it->list.count;
    return i >= 0 && i < it->list.sel_size && it->list.selected[i];
}

void form_list_geometry(Form *f, const FormItem *it, TkRect *area) {
    const TkRect &r = it->r;
    int t = r.top + 1;
    // The rows start a full column inside the frame (at least 2 pixels), so
    // that on a character grid the frame's cell is not overwritten.
    area->left = r.left + (f->col_width > 2 ? f->col_width : 2);
    area->right = r.right - 1 - SCROLL_WIDTH;
    // The first row is set down by half a row: with row and line height both 16, the area starts 8
    // pixels below t.
    area->top = t + f->row_height + f->row_height / 2 - f->line_height;
    // With a row count the area ends after the last whole row. With rows 0 it reaches to the
    // bottom of the frame, which is what form_list_fit measures.
    area->bottom = it->list.rows > 0 ? area->top + f->row_height * it->list.rows : r.bottom - 1;
}

int form_list_create(Form *f, FormItem *it) {
    FormListPart *l = &it->list;
    // Entries read from the definition are kept; a list is created only when the item has none.
    if (!l->entries && !(l->entries = sl_create())) return 0;
    l->count = (int16_t)sl_count(l->entries);
    if (!ensure_flags(it, l->count)) return 0;
    l->top = 0;
    l->cursor = 0;
    TkRect sr = {it->r.right - SCROLL_WIDTH, it->r.top, it->r.right, it->r.bottom};
    // Without a window there is no scroll bar, and form_list_update_scroll then does nothing. The
    // bar must exist before form_list_fit, which positions it and sets its range.
    if (f->window) {
        l->scroll = tk_control_create(f->window, TK_SCROLL_BAR, it->id, &sr, "",
                                      (it->state & IS_VISIBLE) != 0, (it->state & IS_ENABLED) != 0);
        if (!l->scroll) return 0;
    }
    form_list_fit(f, it);
    return 1;
}

void form_list_fit(Form *f, FormItem *it) {
    FormListPart *l = &it->list;
    // Reset before the geometry is taken, or the area would be measured from the old row count
    // instead of the frame.
    l->rows = 0;
    TkRect area;
    form_list_geometry(f, it, &area);
    int rows = f->row_height > 0 ? (area.bottom - area.top) / f->row_height : 0;
    l->rows = (int16_t)(rows > 0 ? rows : 0);
    // No empty rows below the last entry while entries are hidden above, and
    // the cursor stays in view.
    int limit = l->count > l->rows ? l->count - l->rows : 0;
    // When a list of 10 entries grows from 4 rows to 6, a top of 6 drops to 4, so the last entry
    // stays in the bottom row.
    if (l->top > limit) l->top = (int16_t)limit;
    if (l->rows > 0 && l->cursor >= l->top + l->rows) l->top = (int16_t)(l->cursor - l->rows + 1);
    if (l->scroll && !(f->flags & FORM_PRINTING)) {
        TkRect sr = {it->r.right - SCROLL_WIDTH, it->r.top, it->r.right, it->r.bottom};
        tk_control_move(l->scroll, &sr);
    }
    form_list_update_scroll(f, it);
}

void form_list_update_scroll(Form *f, FormItem *it) {
    FormListPart *l = &it->list;
    if ((f->flags & FORM_PRINTING) || !l->scroll) return;
    // The range is the number of entries that do not fit, so a position equals a top row: 12
    // entries in 5 rows give 0 to 7, and a list that fits gives 0 to 0.
    int max = l->count > l->rows ? l->count - l->rows : 0;
    tk_scroll_set_range(l->scroll, 0, max);
    tk_scroll_set_page(l->scroll, l->rows);
    tk_scroll_set_pos(l->scroll, l->top);
}

void form_list_draw(Form *f, FormItem *it, int focused) {
    TkCanvas *c = f->canvas;
    if (!c) return;
    // The box ends at right - 15 while the scroll bar starts at right - 16, so the two meet
    // without a gap.
    TkRect box = {it->r.left, it->r.top, it->r.right - 15, it->r.bottom};
    tk_save_state(c);
    TkPen pen = {1, TK_PATTERN_SOLID, TK_LINE_SOLID, TK_WINDOW_TEXT};
    TkBrush brush = {TK_PATTERN_SOLID, TK_WINDOW_BACK};
    tk_set_pen(c, &pen);
    tk_set_brush(c, &brush);
    tk_fill_rect(c, &box);
    tk_frame_rect(c, &box);
    tk_restore_state(c);
    draw_rows(f, it, focused != 0);
    form_list_update_scroll(f, it);
}

void form_list_cursor_row(Form *f, FormItem *it, int focused) {
    FormListPart *l = &it->list;
    if (l->count == 0) return;
    // A selectable list shows its cursor by an inverse row, drawn plain again when focused is 0. A
    // read-only list has no such row and gets a caret instead.
    if (!read_only(it)) {
        draw_row(f, it, l->cursor, focused != 0);
        // The highlighted row needs no caret, but its place is where the
        // focus is: a port that shows only part of a tall window keeps it in sight.
        if (focused && f->window && !(f->flags & FORM_PRINTING) && l->cursor >= l->top &&
            l->cursor < l->top + l->rows) {
            TkRect r;
            row_rect(f, it, l->cursor - l->top, &r);
            tk_caret_set(f->window, r.left, r.top + f->ascent);
        }
        return;
    }
    if (!f->window || (f->flags & FORM_PRINTING)) return;
    // A desktop shows no caret in text that cannot be typed into.
    if (focused && !tk_desktop_selection() && l->cursor >= l->top && l->cursor < l->top + l->rows) {
        TkRect r;
        row_rect(f, it, l->cursor - l->top, &r);
        tk_caret_set(f->window, r.left, r.top + f->ascent);
        tk_caret_show(f->window, 1);
    } else {
        tk_caret_show(f->window, 0);
    }
}

void form_list_select(Form *f, FormItem *it, int i, int s) {
    FormListPart *l = &it->list;
    // An index outside the list is ignored, so callers need not check it.
    if (i < 0 || i >= l->count) return;
    int old_cursor = l->cursor, old_top = l->top, dropped = -1;
    // In a single-choice list s has no effect: moving the cursor below is the whole selection.
    if (!single(it)) {
        set_flag(it, i, s);
        int selected = 0;
        for (int k = 0; k < l->count; k++)
            selected += form_list_selected(it, k);
        // When the new flag exceeds the limit, the first other selected entry in list order gives
        // way, not the oldest choice. With a limit of 2 and entries 1 and 4 selected, selecting 6
        // drops 1. One entry at most is dropped per call.
        if (selected > l->max_select)
            for (int k = 0; k < l->count; k++)
                if (k != i && form_list_selected(it, k)) {
                    set_flag(it, k, 0);
                    dropped = k;
                    break;
                }
    }
    l->cursor = (int16_t)i;
    bool focused = form_focused(f) == it;
    // An entry out of view needs a new top and a full draw. Otherwise only the rows that changed
    // are repainted: the dropped one, the old cursor and the new cursor.
    if (i < l->top || i >= l->top + l->rows) {
        l->top = (int16_t)top_for(it, i);
        if (f->canvas && (it->state & IS_VISIBLE)) form_list_draw(f, it, focused);
    } else if (it->state & IS_VISIBLE) {
        if (dropped >= 0) draw_row(f, it, dropped, false);
        if (old_cursor != i) draw_row(f, it, old_cursor, false);
        draw_row(f, it, i, focused && !read_only(it));
    }
    if (l->top != old_top) form_list_update_scroll(f, it);
}

// Returns 1 when the key was used, even if nothing changed. An empty list uses no key, so the rest
// can rely on a valid cursor entry.
int form_list_key(Form *f, FormItem *it, int key) {
    FormListPart *l = &it->list;
    bool ro = read_only(it);
    if (l->count == 0) return 0;
    int old_cursor = l->cursor, old_top = l->top;
    if (key == TK_KEY_ENTER || key == TK_KEY_SPACE) {
        if (ro) return 0;
        form_list_select(f, it, l->cursor, !form_list_selected(it, l->cursor));
        send_id(f, it, key == TK_KEY_ENTER);
        return 1;
    }
    if (key == TK_KEY_DELETE) {
        if (ro) return 0;
        // Delete only takes back a selection, so a single-choice list or an unselected entry uses
        // up the key without sending an event.
        if (!single(it) && form_list_selected(it, l->cursor)) {
            form_list_select(f, it, l->cursor, 0);
            send_id(f, it, 0);
        }
        return 1;
    }
    if (move_key(it, key)) {
        after_move(f, it, old_cursor, old_top);
        return 1;
    }
    if (key >= 33 && key <= 126 && !ro) {
        int want = tolower(key), found = -1;
        // The first pass searches from below the cursor to the end, the second from the start, so
        // repeated presses cycle through the matches. With Ann, Bob, Amy, Carl and the cursor on
        // Amy, 'a' finds nothing below and wraps to Ann.
        for (int pass = 0; pass < 2 && found < 0; pass++)
            for (int k = pass == 0 ? l->cursor + 1 : 0; k < l->count; k++) {
                const char *t = sl_text(sl_at(l->entries, k));
                if (tolower((unsigned char)t[0]) == want) {
                    found = k;
                    break;
                }
            }
        if (found >= 0) {
            l->cursor = (int16_t)found;
            l->top = (int16_t)top_for(it, found);
        }
        after_move(f, it, old_cursor, old_top);
        return 1;
    }
    return 0;
}

int form_list_mouse(Form *f, FormItem *it, int x, int y, int dbl) {
    FormListPart *l = &it->list;
    if (!(it->state & IS_ENABLED) || read_only(it)) return 0;
    TkRect area;
    form_list_geometry(f, it, &area);
    // y must be tested before the division, which rounds toward zero and would turn a point just
    // above the rows into row 0.
    if (x < area.left || x >= area.right || y < area.top) return 0;
    int row = (y - area.top) / f->row_height;
    if (row >= l->rows) return 0;
    int i = l->top + row;
    if (i >= l->count) return 0;
    // A single click toggles the entry while a double click selects it, so double clicking a
    // selected entry does not deselect it.
    int s = dbl || !form_list_selected(it, i);
    form_list_select(f, it, i, s);
    send_id(f, it, dbl != 0);
    return 1;
}

void form_list_scroll_action(Form *f, FormItem *it, int action, int thumb) {
    FormListPart *l = &it->list;
    if (!(it->state & IS_ENABLED)) return;
    int old_cursor = l->cursor, old_top = l->top;
    int key = 0;
    // Line and page actions are turned into the matching keys, so the scroll bar and the keyboard
    // share the rules in move_key.
    switch (action) {
    case TK_SCROLL_LINE_UP:
        key = TK_KEY_UP;
        break;
    case TK_SCROLL_LINE_DOWN:
        key = TK_KEY_DOWN;
        break;
    case TK_SCROLL_PAGE_UP:
        key = TK_KEY_PAGE_UP;
        break;
    case TK_SCROLL_PAGE_DOWN:
        key = TK_KEY_PAGE_DOWN;
        break;
    case TK_SCROLL_THUMB: {
        int limit = l->count > l->rows ? l->count - l->rows : 0;
        // Positions outside the range are clamped: with limit 7, a thumb at 9 becomes 7. The
        // cursor moves to the new top row, so a single-choice list also reports the move.
        int p = thumb < 0 ? 0 : thumb > limit ? limit : thumb;
        if (p != l->top) {
            l->top = (int16_t)p;
            l->cursor = (int16_t)p;
            after_move(f, it, old_cursor, old_top);
        }
        form_list_update_scroll(f, it);
        return;
    }
    case TK_SCROLL_VIEW: {
        // Only the rows shown move: the cursor and the selection stay where they
        // are. A read-only list's cursor is its top row.
        int limit = l->count > l->rows ? l->count - l->rows : 0;
        int p = thumb < 0 ? 0 : thumb > limit ? limit : thumb;
        if (p != l->top) {
            l->top = (int16_t)p;
            if (read_only(it)) l->cursor = (int16_t)p;
            after_move(f, it, old_cursor, old_top);
        }
        form_list_update_scroll(f, it);
        return;
    }
    default:
        return;
    }
    if (l->count > 0 && move_key(it, key)) after_move(f, it, old_cursor, old_top);
    // Also runs when nothing moved, which puts the bar back in step with the top row.
    form_list_update_scroll(f, it);
}

int form_list_add(Form *f, FormItem *it, const char *text) {
    FormListPart *l = &it->list;
    // Room for the flag is made before the entry is appended, so a failure of either step leaves
    // entries and count unchanged.
    if (!ensure_flags(it, l->count + 1)) return 0;
    if (!sl_append(l->entries, text, 0)) return 0;
    // count has not grown yet, so it is the index of the new entry.
    set_flag(it, l->count, 0);
    const int16_t old_top = l->top, old_cursor = l->cursor;
    l->count = (int16_t)sl_count(l->entries);
    // The view is worked out afresh from the top: a single-choice list keeps its cursor, others go
    // to their first selected entry, or to entry 0 without one.
    l->top = 0;
    int first = -1;
    if (single(it)) {
        first = l->cursor < l->count ? l->cursor : 0;
    } else {
        for (int k = 0; k < l->count && first < 0; k++)
            if (form_list_selected(it, k)) first = k;
    }
    l->cursor = (int16_t)(first >= 0 ? first : 0);
    l->top = (int16_t)top_for(it, l->cursor);
    // An entry added below the visible rows changes only the scroll bar, so a
    // long list filled line by line is drawn once per screenful, not per line.
    const bool unseen =
        l->top == old_top && l->cursor == old_cursor && l->count - 1 >= l->top + l->rows;
    if ((it->state & IS_VISIBLE) && !unseen) form_list_draw(f, it, form_focused(f) == it);
    form_list_update_scroll(f, it);
    return 1;
}

int form_list_take(Form *f, FormItem *it, StrList *lines) {
    FormListPart *l = &it->list;
    int n = sl_count(lines);
    // All checks come before the old entries are freed, so a refusal leaves the list as it was.
    // lines is consumed either way.
    if (!lines || n > INT16_MAX || !ensure_flags(it, n)) {
        sl_free(lines);
        return 0;
    }
    sl_free(l->entries);
    l->entries = lines;
    // The flags belong to positions of the old entries and would select unrelated new ones. The
    // data values in lines are not taken over as flags.
    if (l->selected) memset(l->selected, 0, (size_t)l->sel_size);
    l->count = (int16_t)n;
    l->top = l->cursor = 0;
    if (it->state & IS_VISIBLE) form_list_draw(f, it, form_focused(f) == it);
    form_list_update_scroll(f, it);
    return 1;
}

void form_list_clear_entries(Form *f, FormItem *it) {
    FormListPart *l = &it->list;
    // The new list is made before the old one is freed, so the item keeps a valid list throughout.
    StrList *fresh = sl_create();
    if (!fresh) fatal_message(MSG_DB_NOMEM); // "Fatal error: Out of memory."
    sl_free(l->entries);
    l->entries = fresh;
    if (l->selected) memset(l->selected, 0, (size_t)l->sel_size);
    l->count = l->top = l->cursor = 0;
    if (it->state & IS_VISIBLE) form_list_draw(f, it, 0);
    form_list_update_scroll(f, it);
}

// ---- Radio runs and labels ------------------------------------------------------

void form_radio_run(Form *f, FormGroup *g, int i, int *first, int *last) {
    (void)f;
    // The run is the unbroken stretch of 'R' items around i; any other kind ends it. For the kinds
    // T R R B R, index 2 gives 1 to 2 and index 4 gives 4 to 4.
    int a = i, b = i;
    while (a > 0 && g->items[a - 1].kind == 'R')
        a--;
    while (b + 1 < g->count && g->items[b + 1].kind == 'R')
        b++;
    PVN_ASSERT("formrun", b - a + 1 <= FORM_RADIO_RUN_MAX);
    *first = a;
    *last = b;
}

// Gives -1 when no button is on. A definition can turn on several buttons of one run; the last of
// them counts until form_radio_choose leaves just one.
int form_radio_chosen(Form *f, FormGroup *g, int i) {
    int first, last, chosen = -1;
    form_radio_run(f, g, i, &first, &last);
    for (int k = first; k <= last; k++)
        if (g->items[k].btn.on) chosen = k;
    return chosen;
}

void form_radio_choose(Form *f, FormGroup *g, int i, int k) {
    int first, last;
    form_radio_run(f, g, i, &first, &last);
    // A k outside the run falls back to the first button, so exactly one button is on afterwards.
    if (k < first || k > last) k = first;
    for (int j = first; j <= last; j++) {
        FormItem *it = &g->items[j];
        it->btn.on = j == k;
        if (it->btn.control && !(f->flags & FORM_PRINTING))
            tk_control_set_check(it->btn.control, it->btn.on);
    }
}

void form_draw_label(Form *f, FormItem *it) {
    if (!f->canvas) return;
    TkRect r = it->r;
    r.left += 4 * f->col_width;
    // An item narrower than four columns would give an inverted rectangle; this makes it empty.
    // The area is erased even without a label, so an old text disappears.
    if (r.left > r.right) r.left = r.right;
    tk_erase_rect(f->canvas, &r);
    if (!it->btn.label) return;
    // The '~' marks the mnemonic; it is not drawn.
    char text[DEF_WORD_MAX + 1];
    int n = 0;
    bool dropped = false;
    for (const char *p = it->btn.label; *p && n < DEF_WORD_MAX; p++) {
        // Only the first '~' is dropped and later ones are drawn: "~Save ~all" becomes "Save
        // ~all".
        if (*p == '~' && !dropped) {
            dropped = true;
            continue;
        }
        text[n++] = *p;
    }
    text[n] = '\0';
    form_draw_text(f, &r, text, it->justify);
}
