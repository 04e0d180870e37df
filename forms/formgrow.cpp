// formgrow: a list window made taller shows more rows of its list.
//
// A form with a list opens as a window of the list kind, which a desktop port
// lets the user make taller or maximise. The form's tallest list (and any
// list ending on the same row) grows by whole rows, the groups around it grow
// with it, and every group and item below it moves down; the rest of the
// layout stays as designed. Made short again, it goes back to its own rows.
#include "forms/formint.h"

#include <cstring>

namespace {

// The row, in cells from the form's top, where the tallest list ends; -1 for none.
int growing_row(const Form *f) {
    int end = -1, tallest = 0;
    for (int gi = 0; gi < f->group_count; gi++) {
        const FormGroup *g = &f->groups[gi];
        for (int i = 0; i < g->count; i++) {
            const FormItem *it = &g->items[i];
            if (it->kind != 'L' || it->ch <= tallest) continue;
            tallest = it->ch;
            end = g->cy + it->cy + it->ch;
        }
    }
    return end;
}

// Moves what lies at or below row end down by delta rows and stretches the
// groups and lists reaching end.
void shift_cells(Form *f, int end, int delta) {
    for (int gi = 0; gi < f->group_count; gi++) {
        FormGroup *g = &f->groups[gi];
        if (g->cy >= end) {
            g->cy = (int16_t)(g->cy + delta);
            continue;
        }
        if (g->cy + g->ch < end) continue;
        g->ch = (int16_t)(g->ch + delta);
        for (int i = 0; i < g->count; i++) {
            FormItem *it = &g->items[i];
            int top = g->cy + it->cy;
            if (top >= end)
                it->cy = (int16_t)(it->cy + delta);
            else if (it->kind == 'L' && top + it->ch == end)
                it->ch = (int16_t)(it->ch + delta);
        }
    }
}

} // namespace

int form_has_list(const Form *f) {
    return growing_row(f) >= 0;
}

void form_grow(Form *f) {
    if (!f->window || f->dead || f->row_height <= 0) return;
    int end = growing_row(f);
    if (end < 0) return;
    TkRect client;
    tk_window_client_rect(f->window, &client);
    int own = f->rows - f->grown;
    int extra = (client.bottom - client.top - own * f->row_height) / f->row_height;
    if (extra < 0) extra = 0;
    int delta = extra - f->grown;
    if (delta == 0) return;
    shift_cells(f, end, delta);
    f->rows = (int16_t)(f->rows + delta);
    f->grown = (int16_t)extra;
    form_layout(f);
    for (int gi = 0; gi < f->group_count; gi++) {
        FormGroup *g = &f->groups[gi];
        for (int i = 0; i < g->count; i++) {
            FormItem *it = &g->items[i];
            if (it->kind == 'L') {
                form_list_fit(f, it);
            } else if (strchr("BCR", it->kind) && it->btn.control) {
                TkRect r;
                form_control_rect(f, it, &r);
                tk_control_move(it->btn.control, &r);
            }
        }
    }
    tk_invalidate(f->window, nullptr);
}
