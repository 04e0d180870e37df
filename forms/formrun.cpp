// formrun: the form runtime — window, layout, drawing, events, focus and item operations.
#include "forms/formint.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "support/memory.h"
#include "support/messages.h"
#include "support/numfmt.h"

namespace {

// Runs a form in a toolkit window, passing window events to its items and telling the form's
// callback what happened. Events enter at form_handler and are sorted by dispatch; keys, clicks
// and controls go on to chain, where a focus move pairs form_leave on the old item with form_enter
// on the new one. Callbacks run in the middle of this and may close or destroy the form, so busy
// counts the calls in progress and finish releases the form only when it is zero. current names
// the form being served and is restored after nested calls.
Form *current = nullptr;
int enter_mode = -1; // program-wide Enter-advances setting; -1 undecided
FormHelpHook help_hook = nullptr;
int copy_command = 0; // the menu command Ctrl+C gives outside a field where it copies

int form_handler(TkWindow *w, TkEvent *e);

// ---- Focus helpers ---------------------------------------------------------------

bool group_has_focusable(const FormGroup *g) {
    for (int i = 0; i < g->count; i++)
        if (form_is_focusable(&g->items[i])) return true;
    return false;
}

int first_focusable(const FormGroup *g) {
    for (int i = 0; i < g->count; i++)
        if (form_is_focusable(&g->items[i])) return i;
    return -1;
}

int last_focusable(const FormGroup *g) {
    for (int i = g->count - 1; i >= 0; i--)
        if (form_is_focusable(&g->items[i])) return i;
    return -1;
}

// The next group after g (cyclic, step +1 or -1) with a focusable item; g
// itself when it is the only one; -1 when none has one.
int next_group(const Form *f, int g, int step) {
    // The loop runs to k == n, so g itself is tried last. The added n keeps the index positive:
    // from group 0 of 3 with step -1 the first try is (-1 + 3) % 3 = 2. g may be -1 with step 1,
    // which starts the search at group 0.
    int n = f->group_count;
    if (n == 0) return -1;
    for (int k = 1; k <= n; k++) {
        int j = ((g + step * k) % n + n) % n;
        if (group_has_focusable(&f->groups[j])) return j;
    }
    return -1;
}

// A field, note or list: what the focus goes to first when a form opens.
bool takes_text(const FormItem *it) {
    return it->kind == 'E' || it->kind == 'N' || it->kind == 'L';
}

// Each group's first field, note or list (else its first button); the form's
// focus goes to the first group that has a field, note or list, and only in a
// form without any to the first button, so that Enter presses it.
void recompute_focus(Form *f) {
    f->current_group = -1;
    int fallback = -1;
    for (int gi = 0; gi < f->group_count; gi++) {
        FormGroup *g = &f->groups[gi];
        // Stays -1 for a group without a focusable item; such a group is skipped below and cannot
        // receive the form's focus.
        g->current = (int16_t)first_focusable(g);
        for (int i = 0; i < g->count; i++)
            if (takes_text(&g->items[i]) && form_is_focusable(&g->items[i])) {
                g->current = (int16_t)i;
                break;
            }
        if (g->current < 0) continue;
        if (fallback < 0) fallback = gi;
        // Looking at the current item is enough, because the loop above has already moved it to a
        // field, note or list if the group has a focusable one.
        if (f->current_group < 0 && takes_text(&g->items[g->current]))
            f->current_group = (int16_t)gi;
    }
    if (f->current_group < 0) f->current_group = (int16_t)fallback;
}

// True when the horizontal extents overlap, with both ends counted: 10..20 and 20..30 share a
// column. The four tests together also cover one rectangle lying wholly inside the other.
bool same_column(const TkRect &a, const TkRect &b) {
    return (a.left >= b.left && a.left <= b.right) || (a.right >= b.left && a.right <= b.right) ||
           (b.left >= a.left && b.left <= a.right) || (b.right >= a.left && b.right <= a.right);
}

// Overlapping rectangles are neither left nor right of each other, so they drop out of the
// sideways searches.
bool left_of(const TkRect &a, const TkRect &b) {
    return !same_column(a, b) && a.left < b.left;
}

// The spatial target of an arrow key within group g from item b; -1 for none.
int spatial_target(const FormGroup *g, int b, int key) {
    const TkRect &rb = g->items[b].r;
    int n = g->count;
    // Visits the focusable items other than b, starting behind b and wrapping round. The searches
    // below replace their best only on a strict improvement, so among equals the first one in this
    // order wins.
    auto visit = [&](auto &&fn) {
        for (int k = 1; k < n; k++) {
            int j = (b + k) % n;
            if (form_is_focusable(&g->items[j])) fn(j, g->items[j].r);
        }
    };
    int best = -1;
    if (key == TK_KEY_UP || key == TK_KEY_DOWN) {
        bool up = key == TK_KEY_UP;
        visit([&](int j, const TkRect &r) {
            if (!same_column(r, rb)) return;
            // Of the items above (or below) in the same column the closest top wins: going up from
            // top 60 with items at 20 and 40, 40 is chosen.
            if (up ? r.top < rb.top : r.top > rb.top) {
                if (best < 0 || (up ? r.top > g->items[best].r.top : r.top < g->items[best].r.top))
                    best = j;
            }
        });
        if (best >= 0) return best;
        // The nearest column to the left (up) or to the right (down).
        int col = -1;
        visit([&](int j, const TkRect &r) {
            bool beside = up ? left_of(r, rb) : left_of(rb, r);
            if (!beside) return;
            if (col < 0 || (up ? left_of(g->items[col].r, r) : left_of(r, g->items[col].r)))
                col = j;
        });
        if (col < 0) return -1;
        const TkRect &rc = g->items[col].r;
        // col merely stands for its column. The pass below looks at the items that overlap it and
        // takes the lowest one when going up, the highest when going down, so the movement
        // continues like text flowing through columns.
        best = col;
        visit([&](int j, const TkRect &r) {
            bool beside = up ? left_of(r, rb) : left_of(rb, r);
            if (!beside || !same_column(r, rc)) return;
            if (up ? r.top > g->items[best].r.top : r.top < g->items[best].r.top) best = j;
        });
        return best;
    }
    bool right = key == TK_KEY_RIGHT;
    visit([&](int j, const TkRect &r) {
        // A row means exactly equal tops; an item one pixel lower already belongs to another row.
        if (r.top != rb.top) return;
        if (right ? left_of(rb, r) : left_of(r, rb)) {
            if (best < 0 ||
                (right ? r.left < g->items[best].r.left : r.left > g->items[best].r.left))
                best = j;
        }
    });
    if (best >= 0) return best;
    int row = -1;
    visit([&](int j, const TkRect &r) {
        // Past the end of a row, Right goes on to the nearest row below and Left to the nearest
        // row above. The last pass then picks the leftmost item of that row for Right and the
        // rightmost for Left, as in reading order.
        if (right ? r.top <= rb.top : r.top >= rb.top) return;
        if (row < 0 || (right ? r.top < g->items[row].r.top : r.top > g->items[row].r.top)) row = j;
    });
    if (row < 0) return -1;
    int top = g->items[row].r.top;
    best = row;
    visit([&](int j, const TkRect &r) {
        if (r.top != top) return;
        if (right ? r.left < g->items[best].r.left : r.left > g->items[best].r.left) best = j;
    });
    return best;
}

// The target of a navigation key: group and item, or false when none.
bool nav_target(Form *f, int key, int *tg, int *ti) {
    int cg = f->current_group;
    switch (key) {
    case TK_KEY_TAB:
    case TK_KEY_BACK_TAB: {
        // Without a current group, Tab starts from -1 so that group 0 is tried first, and Back Tab
        // starts from 0 so that the last group is tried first.
        int g =
            next_group(f, cg < 0 ? (key == TK_KEY_TAB ? -1 : 0) : cg, key == TK_KEY_TAB ? 1 : -1);
        if (g < 0) return false;
        FormGroup *grp = &f->groups[g];
        int i = grp->current;
        // Tab returns to the item the group remembers. That item may have been disabled or hidden
        // since, in which case the group's first or last focusable item stands in.
        if (i < 0 || i >= grp->count || !form_is_focusable(&grp->items[i]))
            i = key == TK_KEY_TAB ? first_focusable(grp) : last_focusable(grp);
        *tg = g;
        *ti = i;
        return true;
    }
    case TK_KEY_FIRST:
    case TK_KEY_LAST:
        for (int k = 0; k < f->group_count; k++) {
            int g = key == TK_KEY_FIRST ? k : f->group_count - 1 - k;
            if (group_has_focusable(&f->groups[g])) {
                *tg = g;
                *ti = key == TK_KEY_FIRST ? first_focusable(&f->groups[g])
                                          : last_focusable(&f->groups[g]);
                return true;
            }
        }
        return false;
    case TK_KEY_UP:
    case TK_KEY_DOWN:
    case TK_KEY_LEFT:
    case TK_KEY_RIGHT: {
        if (cg < 0) return false;
        FormGroup *grp = &f->groups[cg];
        if (grp->current >= 0) {
            int t = spatial_target(grp, grp->current, key);
            if (t >= 0) {
                *tg = cg;
                *ti = t;
                return true;
            }
        }
        // The arrow ran out of items in this group. The next group is entered at its near end, not
        // at its remembered item: Down and Right at the first item, Up and Left at the last. In a
        // form with a single usable group this wraps round inside it.
        bool forward = key == TK_KEY_DOWN || key == TK_KEY_RIGHT;
        int g = next_group(f, cg, forward ? 1 : -1);
        if (g < 0) return false;
        *tg = g;
        *ti = forward ? first_focusable(&f->groups[g]) : last_focusable(&f->groups[g]);
        return true;
    }
    default:
        return false;
    }
}

// The focusable item under a point.
bool item_at(Form *f, int x, int y, int *tg, int *ti) {
    for (int gi = 0; gi < f->group_count; gi++) {
        FormGroup *g = &f->groups[gi];
        for (int i = 0; i < g->count; i++) {
            const FormItem *it = &g->items[i];
            if (!form_is_focusable(it)) continue;
            // Right and bottom edges are excluded, so a point on the border of two adjoining items
            // hits just one. Where rectangles overlap, the first in group and item order wins.
            if (x >= it->r.left && x < it->r.right && y >= it->r.top && y < it->r.bottom) {
                *tg = gi;
                *ti = i;
                return true;
            }
        }
    }
    return false;
}

bool point_in(const TkRect &r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The most specific topic wins: the focused item's, then its group's, then the form's. The hook is
// called even when none of them is set and must cope with a null topic.
void show_help(Form *f) {
    const char *topic = nullptr;
    FormItem *it = form_focused(f);
    if (it && it->help) topic = it->help;
    if (!topic && f->current_group >= 0) topic = f->groups[f->current_group].help;
    if (!topic) topic = f->help;
    if (help_hook) help_hook(topic);
}

// Releases the form when its window is gone, or closes the window the
// callback asked to close, once no runtime call into the form is running.
void finish(Form *f) {
    if (f->busy > 0) return;
    if (f->dead) {
        form_free(f);
        return;
    }
    if ((f->flags & FORM_CLOSING) && !f->close_asked && f->window) {
        // Set before the call, so that another event reaching finish ahead of the destroyed one
        // does not close the window a second time.
        f->close_asked = 1;
        tk_window_close(f->window); // the destroyed event releases the form
    }
}

bool live_button(const FormItem *it) {
    return (it->state & (IS_VISIBLE | IS_ENABLED)) == (IS_VISIBLE | IS_ENABLED) &&
           !(it->state & IS_READONLY);
}

// A control was operated, its mnemonic typed, or the focused one pressed from
// the keyboard. The focused field is taken first, so a value just typed
// counts; the control acts only when it is still live afterwards (taking the
// value may have enabled or disabled it).
void control_event(Form *f, int gi, int ii, int action, int thumb) {
    FormGroup *g = &f->groups[gi];
    FormItem *it = &g->items[ii];
    // A read-only list still scrolls; the other kinds ignore the event when read-only.
    if ((it->state & IS_READONLY) && it->kind != 'L') return;
    FormItem *focused = form_focused(f);
    // The position is noted before anything runs, because the callbacks started by form_leave and
    // form_enter may move the focus.
    int fg = f->current_group, fi = fg >= 0 ? f->groups[fg].current : -1;
    if (it != focused) {
        // The field refused its value. The focus goes back to it and the control does nothing, so
        // a button cannot act on a value that was not accepted.
        if (!form_leave(f, 1)) {
            form_enter(f, fg, fi, 1);
            return;
        }
        if (f->dead) return;
        if (it->kind != 'L' && !live_button(it)) {
            form_enter(f, fg, fi, 1);
            return;
        }
    }
    switch (it->kind) {
    case 'B':
        break;
    case 'C':
        it->btn.on = !it->btn.on;
        if (it->btn.control) tk_control_set_check(it->btn.control, it->btn.on);
        break;
    case 'R':
        form_radio_choose(f, g, ii, ii);
        break;
    case 'L':
        // A list keeps the focus it is given and reports no value of its own here. Buttons, check
        // boxes and radio buttons instead hand the focus back to the item that had it, which
        // happens after the switch.
        if (it != focused) form_enter(f, gi, ii, 1);
        form_list_scroll_action(f, it, action, thumb);
        return;
    default:
        return;
    }
    form_enter(f, fg, fi, 1);
    // Entering runs the callback with FE_ENTER, which may have destroyed the window; f itself is
    // still valid because the caller holds busy.
    if (f->dead) return;
    f->event.value = 0;
    // Pressing a push button is no edit; toggling a check box or choosing a radio button marks the
    // form as modified.
    form_notify(f, it->id, it->kind != 'B');
}

// The letter of a button key: Ctrl+letter, or where Ctrl+C, X, V, A and Z
// keep their editing meaning, Alt+letter and Ctrl with the other letters.
char mnemonic_letter(const TkEvent *e) {
    if (e->kind != TK_EV_KEY) return 0;
    bool platform = tk_clipboard_keys() != 0;
    // Control keys arrive as codes 1 to 26, so adding 96 gives the lower-case letter: 19 becomes
    // 's'. The mnemonics made in create_controls are lower-case too, and the comparison in chain
    // relies on that.
    if (e->control && e->key >= 1 && e->key <= 26) {
        char letter = (char)(e->key + 96);
        if (platform && !e->alt && strchr("cxvaz", letter)) return 0;
        return letter; // with Alt too: the terminal passes Alt+letter on as Ctrl+letter
    }
    if (platform && e->alt && !e->control && e->key >= 'a' && e->key <= 'z') return (char)e->key;
    return 0;
}

// The platform's editing keys on the focused field or note (copy, cut, paste,
// select all, undo), and Ctrl+C elsewhere as the copy menu command. 1 when
// the key was one of them.
int platform_key(Form *f, FormItem *focused, const TkEvent *e) {
    if (!tk_clipboard_keys() || e->alt) return 0;
    enum { NONE, COPY, CUT, PASTE, ALL, UNDO, REDO } op = NONE;
    if (e->control && e->key == 3) op = COPY;
    if (e->control && e->key == 24) op = CUT;
    if (e->control && e->key == 22) op = PASTE;
    if (e->control && e->key == 1) op = ALL;
    // Undo and redo share code 26 and differ by Shift.
    if (e->control && e->key == 26) op = e->shift ? REDO : UNDO;
    if (e->key == TK_KEY_INSERT && e->control) op = COPY;
    if (e->key == TK_KEY_INSERT && e->shift && !e->control) op = PASTE;
    if ((e->key == TK_KEY_CLEAR || e->key == TK_KEY_DELETE) && e->shift && !e->control) op = CUT;
    bool text = focused && (focused->kind == 'E' || focused->kind == 'N');
    // Ctrl+Y redoes in a field or note; elsewhere it stays a button key.
    if (e->control && !e->shift && e->key == 25 && text) op = REDO;
    if (op == NONE) return 0;
    // Outside a field or note these keys are still used up, so they cannot fall through to a
    // button's mnemonic. Copy becomes the menu command if one is set and enabled and is otherwise
    // silent; the other operations beep.
    if (!text) {
        if (op == COPY && copy_command && tk_menu_enabled(copy_command)) {
            TkEvent c = tk_event(TK_EV_COMMAND, tk_main_window());
            c.command = copy_command;
            tk_send_event(tk_main_window(), &c);
        } else if (op != COPY) {
            tk_beep();
        }
        return 1;
    }
    char buf[FORM_EDIT_BYTES + 1];
    bool ok = true;
    switch (op) {
    case COPY:
    case CUT:
        ok = focused->kind == 'E' ? form_edit_selected(f, focused, buf, sizeof buf)
                                  : form_note_selected(f, focused, buf, sizeof buf);
        // The selection reaches the clipboard before anything is removed: if there is nothing to
        // copy or the clipboard refuses it, cut leaves the text as it was and beeps.
        if (ok) ok = tk_clipboard_put_text(buf) != 0;
        if (ok && op == CUT) {
            ok = focused->kind == 'E' ? form_edit_cut(f, focused) : form_note_cut(f, focused);
        }
        break;
    case PASTE:
        ok = tk_clipboard_get_text(buf, sizeof buf) != 0;
        if (ok) {
            // Line breaks and tabs are typed as blanks.
            ok = focused->kind == 'E' ? form_edit_insert(f, focused, buf)
                                      : form_note_insert(f, focused, buf);
        }
        break;
    case ALL:
        if (focused->kind == 'E')
            form_edit_select_all(f, focused);
        else
            form_note_select_all(f, focused);
        break;
    case UNDO:
    case REDO:
        ok = focused->kind == 'E' ? form_edit_undo(f, focused, op == REDO)
                                  : form_note_undo(f, focused, op == REDO);
        break;
    default:
        break;
    }
    if (!ok) tk_beep();
    return 1;
}

// The event chain for mouse, key and control events. Returns 1 when handled.
int chain(Form *f, TkEvent *e) {
    // 1. Controls and mnemonics.
    if (e->kind == TK_EV_CONTROL) {
        int gi, ii;
        // Controls are created with their item's id, so an id that no item has means the form's
        // data are inconsistent, and the program stops.
        if (!form_find(f, e->id, &gi, &ii)) fatal_internal("formrun", __LINE__);
        control_event(f, gi, ii, e->action, e->thumb);
        return 1;
    }
    FormItem *focused = form_focused(f);
    if (e->kind == TK_EV_KEY && platform_key(f, focused, e)) return 1;
    // Ctrl+Backspace arrives with Ctrl+H's code: in a field or note it deletes a word.
    bool word_back = e->kind == TK_EV_KEY && e->key == TK_KEY_BACKSPACE && e->control && !e->alt &&
                     focused && (focused->kind == 'E' || focused->kind == 'N');
    char letter = word_back ? 0 : mnemonic_letter(e);
    if (letter) {
        for (int gi = 0; gi < f->group_count; gi++) {
            FormGroup *g = &f->groups[gi];
            for (int i = 0; i < g->count; i++) {
                FormItem *it = &g->items[i];
                // The first match in group and item order takes the letter, even when a later
                // control with the same letter is enabled.
                if ((it->kind == 'B' || it->kind == 'C' || it->kind == 'R') &&
                    it->btn.mnemonic == letter) {
                    // A dead control swallows its letter; one that taking the
                    // focused field's value brings to life acts.
                    if (!(it->state & IS_READONLY)) control_event(f, gi, i, 0, 0);
                    return 1;
                }
            }
        }
    }
    if (e->kind == TK_EV_KEY && focused &&
        (focused->kind == 'B' || focused->kind == 'C' || focused->kind == 'R')) {
        // Space acts on the focused control, Enter presses a focused button.
        if (e->key == TK_KEY_SPACE || (e->key == TK_KEY_ENTER && focused->kind == 'B')) {
            control_event(f, f->current_group, f->groups[f->current_group].current, 0, 0);
            return 1;
        }
    }
    // Asked ahead of the focus moves, so that a key the field uses for its caret does not carry
    // the focus away. A key it declines goes on to the steps below.
    if (e->kind == TK_EV_KEY && focused && focused->kind == 'E' &&
        form_edit_caret_key(f, focused, e->key, e->shift, e->control))
        return 1;
    bool mouse = e->kind == TK_EV_MOUSE_DOWN || e->kind == TK_EV_DOUBLE_CLICK;
    // 2. The focused list; 3. the focused note.
    if (focused && focused->kind == 'L') {
        // A click outside the focused list is not offered to it and goes on to the focus moves,
        // where it may land on another item.
        if (mouse && point_in(focused->r, e->x, e->y)) {
            if (form_list_mouse(f, focused, e->x, e->y, e->kind == TK_EV_DOUBLE_CLICK)) return 1;
        } else if (e->kind == TK_EV_KEY) {
            if (form_list_key(f, focused, e->key)) return 1;
        }
    }
    if (focused && focused->kind == 'N') {
        if (mouse && point_in(focused->r, e->x, e->y)) {
            if (form_note_mouse(f, focused, e->x, e->y, e->shift)) return 1;
        } else if (e->kind == TK_EV_KEY) {
            if (form_note_key(f, focused, e->key, e->ch, e->shift, e->control)) return 1;
        }
    }
    // A click on a disabled button (the port passes it on as a click on the
    // window): the focused field is taken first, and the button acts when
    // that brought it to life (Recalc right after typing the fourth value).
    if (e->kind == TK_EV_MOUSE_DOWN) {
        for (int gi = 0; gi < f->group_count; gi++)
            for (int i = 0; i < f->groups[gi].count; i++) {
                FormItem *it = &f->groups[gi].items[i];
                if ((it->kind == 'B' || it->kind == 'C' || it->kind == 'R') &&
                    (it->state & IS_VISIBLE) && !(it->state & IS_ENABLED) &&
                    point_in(it->r, e->x, e->y)) {
                    // control_event takes the focused value first and then asks live_button again,
                    // so a button that is still disabled afterwards does nothing.
                    control_event(f, gi, i, 0, 0);
                    return 1;
                }
            }
    }
    // 4. Focus moves.
    int tg, ti;
    // Ctrl+I arrives as code 9 with the control flag: it is not Tab.
    bool nav_key = e->kind == TK_EV_KEY && (e->key >= 300 || (e->key == TK_KEY_TAB && !e->control));
    // For other events target stays false, and tg and ti are then left unset.
    bool target =
        mouse ? item_at(f, e->x, e->y, &tg, &ti) : nav_key && nav_target(f, e->key, &tg, &ti);
    if (target) {
        FormItem *t = &f->groups[tg].items[ti];
        if (t != focused) {
            int fg = f->current_group, fi = fg >= 0 ? f->groups[fg].current : -1;
            // A refused value cancels the move: the old item is entered again and the click or key
            // counts as handled.
            if (!form_leave(f, 1)) {
                form_enter(f, fg, fi, 1);
                return 1;
            }
            if (f->dead) return 1;
            form_enter(f, tg, ti, 1);
            if (f->dead) return 1;
            // The callback may have sent the focus elsewhere while the item was entered. The click
            // is passed on only if the focus really arrived, so the first click both focuses an
            // item and acts at its position.
            if (mouse && t == form_focused(f)) {
                if (t->kind == 'L')
                    form_list_mouse(f, t, e->x, e->y, e->kind == TK_EV_DOUBLE_CLICK);
                else if (t->kind == 'N')
                    form_note_mouse(f, t, e->x, e->y, 0);
                else if (t->kind == 'E')
                    form_edit_mouse(f, t, e->x, 0);
            }
            return 1;
        }
        if (mouse && t->kind == 'E') {
            form_edit_mouse(f, t, e->x, e->shift); // places the caret; Shift selects to it
            return 1;
        }
        // A navigation key that leads back to the focused item, as in a form with one focusable
        // item, ends here and does not reach the edit field as input.
        if (!mouse) return 1;
    }
    // 5. The focused edit field.
    if (focused && focused->kind == 'E' && e->kind == TK_EV_KEY) {
        if (!form_edit_key(f, focused, e->key, e->ch, e->control)) tk_beep();
        return 1;
    }
    return 0;
}

int dispatch(Form *f, TkEvent *e) {
    switch (e->kind) {
    case TK_EV_KEY: {
        if (e->key == TK_KEY_HELP) {
            show_help(f);
            return 1;
        }
        if (e->key == TK_KEY_ESCAPE) {
            FormItem *it = form_focused(f);
            // In a field whose text was touched Escape goes to the field's own key handling;
            // elsewhere it asks the callback to cancel. If the callback answers 0, form_notify
            // marks the form as closing and finish closes the window.
            if (it && it->kind == 'E' && !f->edit.untouched) {
                form_edit_key(f, it, e->key);
            } else {
                f->event.value = 0;
                form_notify(f, FE_CANCEL, 0);
            }
            return 1;
        }
        return chain(f, e);
    }
    case TK_EV_MOUSE_DOWN:
    case TK_EV_DOUBLE_CLICK:
    case TK_EV_CONTROL:
        return chain(f, e);
    case TK_EV_REDRAW:
        form_draw(f, &e->rect);
        f->event.value = 0;
        form_notify(f, FE_REDRAWN, 0);
        return 1;
    case TK_EV_RESIZE:
        form_grow(f);
        return 1;
    case TK_EV_ACTIVATE:
        f->event.value = (int16_t)e->active;
        form_notify(f, FE_ACTIVATE, 0);
        return 1;
    case TK_EV_DESTROYED:
        // The form is only marked here: form_handler still counts it as busy, and its finish frees
        // it once the calls in progress are over. Detaching the handler stops further events from
        // reaching a form about to go.
        f->dead = 1;
        f->window = nullptr;
        tk_window_set_handler(e->window, nullptr, nullptr);
        // opened is set at the very end of form_open, so a form whose opening fails or is refused
        // reports no destruction.
        if (f->opened && f->callback) {
            // Not through form_notify: a closing form hears this one too.
            f->event.window = e->window;
            f->event.value = 0;
            f->callback(FE_DESTROYED, &f->event);
            f->event.window = nullptr;
        }
        return 1;
    case TK_EV_COMMAND: {
        if (e->command == FORM_CMD_HELP) {
            show_help(f);
            return 1;
        }
        if (e->command == FORM_CMD_ENTER_MODE) {
            // The setting is shared by the program, but the flag changes on this form alone; other
            // open forms keep theirs, and forms opened later take the new setting.
            enter_mode = !enter_mode;
            if (enter_mode)
                f->flags |= FORM_ENTER_ADVANCES;
            else
                f->flags &= (uint8_t)~FORM_ENTER_ADVANCES;
            return 1;
        }
        int fg = f->current_group, fi = fg >= 0 ? f->groups[fg].current : -1;
        // The field's value is taken before the callback sees the command, so the command works
        // with what was just typed. The notify argument 0 leaves out FE_LEAVE, and the command
        // goes out whatever form_leave returns.
        form_leave(f, 0);
        form_enter(f, fg, fi, 1);
        if (f->dead) return 1;
        f->event.value = (int16_t)e->command;
        form_notify(f, FE_COMMAND, 0);
        return 1;
    }
    case TK_EV_CLOSE: {
        if (f->flags & FORM_CLOSING) return 1;
        int fg = f->current_group, fi = fg >= 0 ? f->groups[fg].current : -1;
        // A refused value keeps the window open with the focus still on the field.
        if (!form_leave(f, 0)) return 1;
        f->event.value = 0;
        // A nonzero answer means the form stays, so the focus is given back. On 0 form_notify has
        // set FORM_CLOSING, and finish closes the window after this event.
        if (form_notify(f, FE_CANCEL, 0) && !f->dead) form_enter(f, fg, fi, 1);
        return 1;
    }
    default:
        return 0;
    }
}

int form_handler(TkWindow *w, TkEvent *e) {
    Form *f = (Form *)tk_window_data(w);
    if (!f) return 0;
    Form *saved = current;
    current = f;
    // Events can nest, for instance when a callback makes the toolkit send another one to the same
    // window. The count lets just the outermost call release the form, and the result is kept in a
    // local because f may be gone after finish.
    f->busy++;
    int handled = dispatch(f, e);
    f->busy--;
    current = saved;
    finish(f);
    return handled;
}

Form *need_current(void) {
    PVN_ASSERT("formrun", current != nullptr);
    return current;
}

} // namespace

// Measures the form font selected on the canvas.
void form_measure(Form *f, int minimum_row) {
    TkFontMetrics m;
    tk_font_metrics(f->canvas, &m);
    f->ascent = (int16_t)m.ascent;
    f->descent = (int16_t)m.descent;
    f->leading = (int16_t)m.leading;
    f->line_height = (int16_t)(m.ascent + m.descent + m.leading);
    // Two pixels of space are added to the text line: ascent 10, descent 3 and leading 0 give a
    // line of 13 and a row of 15, unless minimum_row is larger.
    int rh = f->line_height + 2;
    if (rh < minimum_row) rh = minimum_row;
    f->row_height = (int16_t)rh;
    // A width of at least 1 matters because form_group_cells and form_item_cells divide by it.
    f->col_width = (int16_t)(m.zero_width > 0 ? m.zero_width : 1);
}

namespace {

bool decide_enter_mode(void) {
    // The environment is read once and the answer kept until form_run_reset. Without the word
    // ENTER in the variable the mode is on; with it, just ENTER:ON keeps it on, so "enter:off"
    // switches it off. Case does not matter.
    if (enter_mode < 0) {
        const char *v = tk_getenv("FORM");
        enter_mode = 1;
        if (v) {
            char up[512];
            size_t n = 0;
            for (; v[n] && n < sizeof up - 1; n++)
                up[n] = (char)toupper((unsigned char)v[n]);
            up[n] = '\0';
            if (strstr(up, "ENTER")) enter_mode = strstr(up, "ENTER:ON") != nullptr;
        }
    }
    return enter_mode != 0;
}

} // namespace

// A check box or radio button is its mark only: the label is the form's text.
void form_control_rect(const Form *f, const FormItem *it, TkRect *r) {
    *r = it->r;
    // The mark gets four columns at most; a narrower rectangle is left as it is.
    if (it->kind != 'B' && r->right > r->left + 4 * f->col_width)
        r->right = r->left + 4 * f->col_width;
}

namespace {

// Needs the window and the pixel rectangles from form_layout. On failure the controls made so far
// stay with the form, and form_open releases everything through discard.
int create_controls(Form *f) {
    for (int gi = 0; gi < f->group_count; gi++) {
        FormGroup *g = &f->groups[gi];
        for (int i = 0; i < g->count; i++) {
            FormItem *it = &g->items[i];
            int visible = (it->state & IS_VISIBLE) != 0, enabled = (it->state & IS_ENABLED) != 0;
            switch (it->kind) {
            case 'B':
            case 'C':
            case 'R': {
                const char *tilde = it->btn.label ? strchr(it->btn.label, '~') : nullptr;
                // The character after the tilde is the mnemonic: "~Save" gives 's'. A tilde at the
                // very end gives 0, the same as no mnemonic.
                it->btn.mnemonic = tilde ? (char)tolower((unsigned char)tilde[1]) : 0;
                TkRect r;
                form_control_rect(f, it, &r);
                int kind = TK_PUSH_BUTTON;
                if (it->kind != 'B') kind = it->kind == 'C' ? TK_CHECK_BOX : TK_RADIO_BUTTON;
                it->btn.control = tk_control_create(
                    f->window, kind, it->id, &r,
                    it->kind == 'B' && it->btn.label ? it->btn.label : "", visible, enabled);
                if (!it->btn.control) {
                    form_status = FORM_STATUS_MEMORY;
                    return 0;
                }
                if (it->kind == 'C') tk_control_set_check(it->btn.control, it->btn.on);
                break;
            }
            case 'L':
                if (!form_list_create(f, it)) {
                    form_status = FORM_STATUS_MEMORY;
                    return 0;
                }
                break;
            case 'E':
            case 'N':
            case 'T':
                break;
            default:
                form_status = FORM_STATUS_INVALID;
                return 0; // an item never read
            }
        }
    }
    recompute_focus(f);
    return 1;
}

// Releases a form whose opening failed, with its window.
void discard(Form *f) {
    if (f->window) {
        TkWindow *w = f->window;
        // Detached first, so that closing the window sends no destroyed event into a form that is
        // freed right below.
        tk_window_set_handler(w, nullptr, nullptr);
        f->window = nullptr;
        tk_window_close(w);
    }
    form_free(f);
}

} // namespace

// ---- Shared with the other form modules -------------------------------------------

int form_is_focusable(const FormItem *it) {
    uint8_t s = it->state;
    bool live = (s & IS_ENABLED) && (s & IS_VISIBLE);
    switch (it->kind) {
    case 'B':
    case 'C':
    case 'R':
        // A button without its toolkit control cannot take the focus, so form_enter and form_leave
        // may use btn.control directly.
        return live && !(s & IS_READONLY) && it->btn.control != nullptr;
    case 'E':
    case 'N':
        return live && !(s & IS_READONLY);
    case 'L':
        // An empty list is passed over because it has no row to put the cursor on. A read-only
        // list with rows still takes the focus, as it can be scrolled.
        return it->list.count > 0 && ((s & IS_READONLY) || live);
    default:
        return 0;
    }
}

// Both indexes are range-checked, so callers may ask at any time and get nullptr when nothing has
// the focus, also after recompute_focus found no candidate.
FormItem *form_focused(Form *f) {
    if (!f || f->current_group < 0 || f->current_group >= f->group_count) return nullptr;
    FormGroup *g = &f->groups[f->current_group];
    if (g->current < 0 || g->current >= g->count) return nullptr;
    return &g->items[g->current];
}

FormItem *form_find(Form *f, int id, int *group, int *index) {
    if (!f) return nullptr;
    for (int gi = 0; gi < f->group_count; gi++) {
        FormGroup *g = &f->groups[gi];
        for (int i = 0; i < g->count; i++)
            if (g->items[i].id == id && g->items[i].kind) {
                if (group) *group = gi;
                if (index) *index = i;
                return &g->items[i];
            }
    }
    return nullptr;
}

// Runs the callback with the event record, whose value the caller sets beforehand. A return of 0
// means the form is closing or has just been asked to; the window is closed later by finish, not
// here. A form without a callback agrees to everything.
int form_notify(Form *f, int code, int modified) {
    // Once closing, the callback hears no further codes from here, so the events set off by the
    // closing itself do not reach it.
    if (f->flags & FORM_CLOSING) return 0;
    if (modified) f->flags |= FORM_MODIFIED;
    f->event.window = f->window;
    if (!f->callback) return 1;
    Form *saved = current;
    current = f;
    f->busy++;
    int r = f->callback(code, &f->event);
    f->busy--;
    current = saved;
    if (!r) f->flags |= FORM_CLOSING;
    return r;
}

void form_draw_selected(Form *f, int x, int y, const char *text, int n) {
    TkCanvas *c = f->canvas;
    if (!c || n <= 0) return;
    tk_save_state(c);
    tk_set_text_colour(c, TK_WHITE);
    tk_set_back_colour(c, TK_BLACK);
    tk_draw_text(c, x, y, text, n);
    tk_restore_state(c);
}

void form_draw_text(Form *f, const TkRect *r, const char *text, char justify) {
    if (!f->canvas || !text || !text[0]) return;
    int w = tk_text_width(f->canvas, text, -1);
    int x = r->left;
    // In a rectangle from 10 to 110 a text 40 wide starts at 70 when right-justified and at 40
    // when centred. A text too wide for the rectangle starts at the left edge, so its beginning
    // stays visible.
    if (justify == 'R')
        x = r->right - w;
    else if (justify == 'C')
        x = r->left + (r->right - r->left - w) / 2;
    if (x < r->left) x = r->left;
    tk_draw_text(f->canvas, x, r->top + f->ascent, text, -1);
}

static void draw_item(Form *f, FormGroup *g, int i, FormItem *focused) {
    FormItem *it = &g->items[i];
    TkCanvas *c = f->canvas;
    bool printing = (f->flags & FORM_PRINTING) != 0;
    if (!(it->state & IS_VISIBLE)) return;
    switch (it->kind) {
    case 'B':
        break;
    case 'C':
        if (!printing && it->btn.control) tk_control_set_check(it->btn.control, it->btn.on);
        form_draw_label(f, it);
        break;
    case 'E': {
        bool focus = it == focused;
        form_edit_draw(f, it, focus && f->edit.untouched, focus && !f->edit.untouched);
        break;
    }
    case 'L':
        form_list_draw(f, it, it == focused);
        break;
    case 'N':
        form_note_draw(f, it, it == focused);
        break;
    case 'R':
        form_draw_label(f, it);
        break;
    case 'T':
        tk_erase_rect(c, &it->r);
        form_draw_text(f, &it->r, it->text, it->justify);
        break;
    default:
        fatal_internal("formrun", __LINE__);
    }
}

static void draw_frame(Form *f, FormGroup *g) {
    if (!g->border) return;
    TkPen pen = {1, TK_PATTERN_SOLID, TK_LINE_SOLID, TK_WINDOW_TEXT};
    tk_save_state(f->canvas);
    tk_set_pen(f->canvas, &pen);
    tk_frame_rect(f->canvas, &g->r);
    tk_restore_state(f->canvas);
}

void form_draw(Form *f, const TkRect *area) {
    if (!f->canvas) return;
    bool printing = (f->flags & FORM_PRINTING) != 0;
    FormItem *focused = printing ? nullptr : form_focused(f); // a page shows no focus
    for (int gi = 0; gi < f->group_count; gi++) {
        FormGroup *g = &f->groups[gi];
        TkRect gr = g->r;
        // The group's rectangle is drawn in by half a column and half a line from its cells, so
        // items may reach beyond it. The extra column and row in this test keep those items from
        // being missed.
        if (area &&
            (gr.right + f->col_width < area->left || gr.left - f->col_width > area->right ||
             gr.bottom + f->row_height < area->top || gr.top - f->row_height > area->bottom))
            continue;
        for (int i = 0; i < g->count; i++) {
            // Neighbouring radio buttons form a run that is settled and drawn as a whole. Setting
            // i to its last member lets the loop go on behind it, so no member is drawn twice.
            if (g->items[i].kind == 'R') {
                int first, last;
                form_radio_run(f, g, i, &first, &last);
                if (!printing) form_radio_choose(f, g, i, form_radio_chosen(f, g, i));
                for (int k = first; k <= last; k++)
                    draw_item(f, g, k, focused);
                i = last;
                continue;
            }
            draw_item(f, g, i, focused);
        }
        draw_frame(f, g); // last, so that no item's erased area cuts it
    }
}

void form_redraw_item(Form *f, FormItem *it) {
    if (!f->canvas) return;
    int gi = -1, ii = -1;
    for (int g = 0; g < f->group_count && gi < 0; g++)
        if (it >= f->groups[g].items && it < f->groups[g].items + f->groups[g].count) {
            gi = g;
            ii = (int)(it - f->groups[g].items);
        }
    if (gi < 0) return;
    // A hidden item is wiped instead of drawn. In both cases the frame is drawn again afterwards,
    // because the erased area may have cut it.
    if (!(it->state & IS_VISIBLE)) {
        tk_erase_rect(f->canvas, &it->r);
        draw_frame(f, &f->groups[gi]);
        return;
    }
    draw_item(f, &f->groups[gi], ii, form_focused(f));
    draw_frame(f, &f->groups[gi]);
}

// Takes the focused item's value and its focus marks away, but leaves current_group as it is;
// form_enter moves it. The result is 0 only when an edit field's text is refused, and the focus
// must then stay. With nothing focused, or an item that can no longer hold the focus, it returns 1
// without telling the callback.
int form_leave(Form *f, int notify) {
    FormItem *it = form_focused(f);
    if (!it || !form_is_focusable(it)) return 1;
    if (f->window) tk_caret_show(f->window, 0);
    switch (it->kind) {
    case 'E': {
        // Cleared first, so that the test after form_take_text sees a change made by this leave
        // and not an older one.
        it->state &= (uint8_t)~IS_CHANGED;
        if (!f->edit.untouched) {
            trim_right(f->edit.text);
            LineEdit *line = &f->edit.line;
            line->len = (int)strlen(f->edit.text);
            // Trimming may cut the text in front of the caret or the selection's other end: "12  "
            // with the caret at 4 becomes length 2, and both are pulled back to 2.
            if (line->caret > line->len) line->caret = line->len;
            if (line->anchor > line->len) line->anchor = line->len;
            int error = 0;
            if (!form_take_text(f, it, f->edit.text, f->edit.tmpl, &error)) {
                tk_beep();
                // The refused text is cut at the position form_take_text reported and the caret
                // put there, so typing resumes at the fault: position 2 in "12x4" leaves "12".
                // What followed is lost.
                f->edit.text[error] = '\0';
                line->len = line->caret = line->anchor = error;
                f->edit.caret_x = it->r.left + form_edit_margin(f) +
                                  tk_text_width(f->canvas, f->edit.text, error);
                form_edit_draw(f, it, 0, 1);
                return 0;
            }
        }
        f->edit.untouched = 1;
        form_edit_draw(f, it, 0, 0);
        if (it->state & IS_CHANGED) {
            f->event.value = 0;
            // The change is reported before FE_LEAVE and also when notify is 0, which holds back
            // just FE_LEAVE.
            form_notify(f, it->id, 1);
        }
        break;
    }
    case 'L':
        form_list_cursor_row(f, it, 0);
        break;
    case 'N':
        form_note_leave(f, it);
        break;
    case 'B':
    case 'C':
    case 'R':
        tk_control_focus(it->btn.control, 0);
        break;
    default:
        break;
    }
    if (notify) {
        f->event.value = 0;
        form_notify(f, FE_LEAVE, 0);
    }
    return 1;
}

// Accepts rough positions and settles on a focusable item: a bad group becomes group 0, a group
// with nothing focusable gives way to the next that has something, and a bad index becomes 0. It
// does not leave the old item, so callers run form_leave first when the focus really moves.
// FE_ENTER is sent on re-entry as well.
void form_enter(Form *f, int gi, int ii, int draw) {
    int n = f->group_count;
    if (gi < 0 || gi >= n) gi = 0;
    if (n == 0) {
        f->current_group = -1;
        f->current_id = 0;
        return;
    }
    if (!group_has_focusable(&f->groups[gi])) {
        gi = next_group(f, gi, 1);
        ii = -1;
    }
    if (gi < 0) {
        f->current_group = -1;
        f->current_id = 0;
        return;
    }
    FormGroup *g = &f->groups[gi];
    if (ii < 0 || ii >= g->count) ii = 0;
    if (!form_is_focusable(&g->items[ii])) {
        int k;
        // Searches round the group from ii: with 4 items and ii 2 the order is 3, 0, 1. It is sure
        // to find one because the group was checked above.
        for (k = 1; k <= g->count; k++)
            if (form_is_focusable(&g->items[(ii + k) % g->count])) break;
        ii = (ii + k) % g->count;
    }
    // The new focus is recorded before the callback runs, so form_focus_id already gives the new
    // item during FE_ENTER.
    f->current_group = (int16_t)gi;
    g->current = (int16_t)ii;
    FormItem *it = &g->items[ii];
    f->current_id = it->id;
    if (f->window) tk_caret_show(f->window, 0);
    switch (it->kind) {
    case 'E':
        form_edit_load(f, it);
        break;
    case 'N':
        form_note_enter(f, it);
        break;
    case 'B':
    case 'C':
    case 'R':
        tk_control_focus(it->btn.control, 1);
        break;
    default:
        break;
    }
    if (draw) form_redraw_item(f, it);
    f->event.value = 0;
    form_notify(f, FE_ENTER, 0);
}

// Moves to the next enabled, visible and writable edit field in item order, across groups and
// round the form, passing over other kinds. It does not call form_leave, so the old field's value
// must have been taken before.
void form_advance(Form *f) {
    int gi = f->current_group;
    if (gi < 0) return;
    int start = f->groups[gi].current;
    int g = gi, i = start;
    for (;;) {
        i++;
        // Groups without items are stepped over, as i stays at 0 and the loop turns again.
        while (i >= f->groups[g].count) {
            g = (g + 1) % f->group_count;
            i = 0;
            if (f->groups[g].count > 0) break;
        }
        // A full round found no other field, so the starting item is entered again.
        if (g == gi && i == start) break;
        const FormItem *it = &f->groups[g].items[i];
        if (it->kind == 'E' && (it->state & IS_ENABLED) && (it->state & IS_VISIBLE) &&
            !(it->state & IS_READONLY)) {
            form_enter(f, g, i, 1);
            return;
        }
    }
    form_enter(f, gi, start, 1);
}

// ---- Layout ------------------------------------------------------------------------

void form_group_pixels(const Form *f, const FormGroup *g, TkRect *r) {
    int cw = f->col_width, rh = f->row_height, lh = f->line_height;
    // The frame runs through the middle of its border cells. With columns 8 wide and no offset, a
    // group at column 2 that is 10 wide spans 2*8+4 = 20 to 12*8-4 = 92.
    r->left = g->cx * cw + cw / 2 + f->off_x;
    r->right = (g->cx + g->cw) * cw - cw / 2 + f->off_x;
    r->top = g->cy * rh + lh / 2 + f->off_y;
    r->bottom = (g->cy + g->ch) * rh - lh / 2 + f->off_y;
}

// Undoes form_group_pixels by taking the half cells off again: with columns of 8, 20 and 92 give
// column (20-4)/8 = 2 and width (92+4)/8-2 = 10. The divisions drop remainders, so a rectangle off
// the grid snaps to it.
void form_group_cells(const Form *f, const TkRect *r, int16_t *x, int16_t *y, int16_t *w,
                      int16_t *h) {
    int cw = f->col_width, rh = f->row_height, lh = f->line_height;
    *x = (int16_t)((r->left - f->off_x - cw / 2) / cw);
    *w = (int16_t)((r->right - f->off_x + cw / 2) / cw - *x);
    *y = (int16_t)((r->top - f->off_y - lh / 2) / rh);
    *h = (int16_t)((r->bottom - f->off_y + lh / 2) / rh - *y);
}

// The kind-specific margins of an item rectangle: added to left, top, right, bottom.
static void item_margins(const Form *f, char kind, int m[4]) {
    int cw = f->col_width, lh = f->line_height;
    m[0] = m[1] = m[2] = m[3] = 0;
    switch (kind) {
    case 'B':
        m[0] = -2;
        m[2] = 2;
        m[1] = -4;
        m[3] = 4;
        break;
    case 'L':
        m[1] = lh / 2;
        m[3] = -(lh / 2);
        break;
    case 'E':
        m[0] = cw / 2;
        m[2] = -(cw / 2);
        m[3] = -2;
        break;
    default:
        m[3] = -2;
        break;
    }
}

void form_item_pixels(const Form *f, const FormGroup *g, const FormItem *it, TkRect *r) {
    int cw = f->col_width, rh = f->row_height;
    // Item cells count from the group's corner. A button at column 3 of a group at column 2, 6
    // wide with columns of 8, spans 5*8-2 = 38 to 11*8+2 = 90.
    int col = it->cx + g->cx, row = it->cy + g->cy;
    int m[4];
    item_margins(f, it->kind, m);
    r->left = col * cw + m[0] + f->off_x;
    r->right = (col + it->cw) * cw + m[2] + f->off_x;
    r->top = row * rh + m[1] + f->off_y;
    r->bottom = (row + it->ch) * rh + m[3] + f->off_y;
}

void form_item_cells(const Form *f, const FormGroup *g, char kind, const TkRect *r, int16_t *x,
                     int16_t *y, int16_t *w, int16_t *h) {
    int cw = f->col_width, rh = f->row_height;
    int m[4];
    item_margins(f, kind, m);
    // Removing the margin before dividing matters: for that button (38+2)/8 gives column 5, and
    // less the group's 2 it is 3 again. The width comes from the right edge, (90-2)/8-5 = 6.
    int col = (r->left - f->off_x - m[0]) / cw, row = (r->top - f->off_y - m[1]) / rh;
    *x = (int16_t)(col - g->cx);
    *y = (int16_t)(row - g->cy);
    *w = (int16_t)((r->right - f->off_x - m[2]) / cw - col);
    *h = (int16_t)((r->bottom - f->off_y - m[3]) / rh - row);
}

// Depends on the sizes from form_measure and on off_x and off_y, so it has to run again when one
// of them changes.
void form_layout(Form *f) {
    for (int gi = 0; gi < f->group_count; gi++) {
        FormGroup *g = &f->groups[gi];
        form_group_pixels(f, g, &g->r);
        for (int i = 0; i < g->count; i++)
            form_item_pixels(f, g, &g->items[i], &g->items[i].r);
    }
}

void form_set_canvas_defaults(Form *f) {
    if (!f->canvas) return;
    tk_set_text_colour(f->canvas, TK_WINDOW_TEXT);
    tk_set_back_colour(f->canvas, TK_WINDOW_BACK);
    tk_set_text_opaque(f->canvas, 1);
}

// ---- Opening and form-level operations ---------------------------------------------

TkWindow *form_open(int index_id, FormCallback callback, intptr_t app_data) {
    tk_wait_cursor();
    Form *saved = current;
    current = nullptr;
    Form *f = nullptr;
    if (!form_memory_check() || !(f = form_load(index_id))) {
        current = saved;
        form_report_status(message_text(MSG_CANNOT_CREATE_FORM));
        return nullptr;
    }
    // Held during the whole opening, so that an event arriving at form_handler meanwhile cannot
    // make finish free the form under this function.
    f->busy = 1;
    f->window = tk_window_create(f->title ? f->title : "", form_handler, f);
    bool ok = f->window != nullptr;
    if (!ok) form_status = FORM_STATUS_MEMORY;
    if (ok) {
        f->callback = callback;
        f->app_data = app_data;
        f->event.window = f->window;
        f->flags &= (uint8_t) ~(FORM_PRINTING | FORM_CLOSING);
        f->canvas = tk_window_canvas(f->window);
        TkRect mr;
        tk_window_client_rect(tk_main_window(), &mr);
        int mw = mr.right - mr.left, mh = mr.bottom - mr.top;
        f->font.style = 0;
        f->font.points = 12;
        form_fit_font(f->canvas, &f->font, mw, mh, 22, 78);
        form_measure(f, 13);
        form_set_canvas_defaults(f);
        if (form_has_list(f)) tk_window_set_kind(f->window, TK_WINDOW_LIST);
        int fw = f->columns * f->col_width, fh = f->rows * f->row_height;
        // -1 centres the form in the main window: 800 wide with a form of 500 gives 150. Other
        // values are cells, turned into pixels by the measured column width.
        int x = f->left == -1 ? (mw - fw) / 2 : f->left * f->col_width;
        int y = f->top == -1 ? (mh - fh) / 2 : f->top * f->row_height;
        tk_window_place(f->window, x, y, fw, fh);
        f->off_x = f->off_y = 0;
        form_layout(f);
        if (decide_enter_mode())
            f->flags |= FORM_ENTER_ADVANCES;
        else
            f->flags &= (uint8_t)~FORM_ENTER_ADVANCES;
        f->edit.untouched = 1;
        f->edit.overtype = 1; // notes start in overtype mode; Insert switches
        ok = create_controls(f);
    }
    if (ok) {
        form_status = FORM_STATUS_OK;
        current = f;
        f->event.value = 0;
        // Called directly and not through form_notify, so a 0 here makes the opening fail instead
        // of marking the form as closing.
        ok = !callback || callback(FE_CREATE, &f->event);
    }
    if (ok && !f->dead) {
        // Worked out again because the callback may have enabled, disabled or hidden items. What
        // it filled in during FE_CREATE does not count as a modification either, hence the cleared
        // flag.
        recompute_focus(f);
        f->flags &= (uint8_t)~FORM_MODIFIED;
        if (f->current_group >= 0)
            form_enter(f, f->current_group, f->groups[f->current_group].current, 0);
        // Entering the first item ran the callback too, which may already have asked to close or
        // destroyed the window.
        if (f->window && !(f->flags & FORM_CLOSING)) tk_window_show(f->window, 1);
    }
    if (!ok || f->dead) {
        current = saved;
        discard(f);
        // When the callback turned the form down, form_status is normally still OK and no message
        // appears; the box is for real failures.
        form_report_status(message_text(MSG_CANNOT_CREATE_FORM));
        return nullptr;
    }
    current = saved;
    f->busy = 0;
    TkWindow *w = f->window;
    if (f->flags & FORM_CLOSING) {
        // The callback refused the form right after creating it: the caller
        // gets nullptr and keeps what it handed over, so no FE_DESTROYED.
        finish(f);
        return nullptr;
    }
    f->opened = 1;
    return w;
}

Form *form_of_window(TkWindow *w) {
    if (!w) return nullptr;
    Form *f = (Form *)tk_window_data(w);
    if (!f || f->window != w) return nullptr;
    return f;
}

Form *form_current(void) {
    return current;
}

int form_focus_id(void) {
    return current && form_focused(current) ? current->current_id : 0;
}

intptr_t form_app_data(TkWindow *w) {
    // A null window means the form whose callback is running, and 0 comes back when there is none.
    Form *f = w ? form_of_window(w) : current;
    return f ? f->app_data : 0;
}

void form_set_app_data(TkWindow *w, intptr_t data) {
    Form *f = form_of_window(w);
    if (!f) fatal_internal("formrun", __LINE__);
    f->app_data = data;
}

// Sends a code to a form from outside its own events. The form is held during the callback and
// finish runs afterwards, so an answer of 0 may close the window before this returns; the caller
// should not count on w after that.
int form_send(TkWindow *w, int code) {
    Form *f = form_of_window(w);
    if (!f) fatal_internal("formrun", __LINE__);
    f->busy++;
    f->event.value = 0;
    int r = form_notify(f, code, 0);
    f->busy--;
    finish(f);
    return r;
}

int form_modified(void) {
    return (need_current()->flags & FORM_MODIFIED) != 0;
}

void form_set_modified(int flag) {
    Form *f = need_current();
    if (flag)
        f->flags |= FORM_MODIFIED;
    else
        f->flags &= (uint8_t)~FORM_MODIFIED;
}

int form_index_id(void) {
    return need_current()->index_id;
}

void form_report_status(const char *prefix) {
    char text[300], lead[256];
    if (prefix) { // message_text's buffer is reused below
        snprintf(lead, sizeof lead, "%s", prefix);
        prefix = lead;
    }
    switch (form_status) {
    case FORM_STATUS_OK:
        return;
    case FORM_STATUS_MEMORY:
        snprintf(text, sizeof text, "%s", message_text(MSG_OUT_OF_MEMORY));
        break;
    case FORM_STATUS_INVALID:
        snprintf(text, sizeof text, "%s", message_text(MSG_RESOURCE_ERROR));
        break;
    default: {
        char format[256];
        snprintf(format, sizeof format, "%s", message_text(MSG_TOOLKIT_ERROR));
        // The message's only conversion is one %d; anything else is shown as it is.
        const char *d = strstr(format, "%d");
        // The number is put in by hand, so the message text is never used as a format itself. The
        // test demands that the first '%' belongs to the %d and that none follows: "Error %d."
        // with status 7 gives "Error 7.".
        if (d && !strchr(d + 2, '%') && strchr(format, '%') == d)
            snprintf(text, sizeof text, "%.*s%d%s", (int)(d - format), format, form_status, d + 2);
        else
            snprintf(text, sizeof text, "%s", format);
        break;
    }
    }
    if (prefix)
        tk_error_box("%s: %s", prefix, text);
    else
        tk_error_box("%s", text);
}

int form_memory_check(void) {
    // A trial allocation, given back at once, so that a shortage shows before a form is half
    // built. Success also resets form_status, clearing what an earlier operation left there.
    void *p = mem_alloc(8192);
    if (!p) {
        form_status = FORM_STATUS_MEMORY;
        return 0;
    }
    mem_free(p);
    form_status = FORM_STATUS_OK;
    return 1;
}

void form_set_help_hook(FormHelpHook hook) {
    help_hook = hook;
}

void form_set_copy_command(int command) {
    copy_command = command;
}

void form_run_reset(void) {
    // The next form_open then reads the environment again, and a change made by the Enter mode
    // command is forgotten.
    enter_mode = -1; // the help hook stays: its owner installs it once
}

void form_set_current_for_tests(Form *f) {
    current = f;
}
