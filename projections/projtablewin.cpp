// projtablewin: the table window (see projections/projtablewin.h).
#include "projections/projtablewin.h"

#include "app/shell.h"
#include "forms/form.h"
#include "forms/form_ids.h"
#include "projections/projtableout.h"
#include "support/memory.h"
#include "support/messages.h"
#include "support/resources.h"
#include "support/textfill.h"

#include <cstdio>

namespace {

enum {
    TEXT_TITLE = 596, // "Table: %s"
    LABEL_COUNT = 11, // the header labels, in ProjLabels order
    LABEL_SIZE = 128,
    TITLE_SIZE = 256,
};

// The window's data: the record and the labels as the projection window showed
// them when the table was opened.
struct TableWindow {
    ProjectionRecord rec;
    char label[LABEL_COUNT][LABEL_SIZE];
    // False where the caller's label was nullptr. An empty text alone could not tell the two
    // apart: a null label drops its header line, an empty one would print it with a blank label.
    bool present[LABEL_COUNT];
    char title[TITLE_SIZE];
};

// Maps a flat index to its place in the three label arrays: 0 to 4 quantity, 5 to 7 inflation, 8
// to 10 fund, so 6 gives inflation[1]. Returning the address lets one mapping serve both reading
// and writing.
const char **slot(ProjLabels *labels, int i) {
    if (i < 5) return &labels->quantity[i];
    if (i < 8) return &labels->inflation[i - 5];
    return &labels->fund[i - 8];
}

// Builds a fresh list on each call, which the caller must free or hand on; nullptr comes back
// after the message has been shown.
StrList *rows(const TableWindow *t) {
    ProjLabels labels;
    for (int i = 0; i < LABEL_COUNT; i++)
        *slot(&labels, i) = t->present[i] ? t->label[i] : nullptr;
    StrList *list = proj_table_every_period(&t->rec, &labels);
    if (!list) tk_error_box("%s", message_text(MSG_OUT_OF_MEMORY));
    return list;
}

void print(TkWindow *w, const TableWindow *t) {
    char title[TITLE_SIZE] = "";
    tk_window_title(w, title, sizeof title);
    if (StrList *list = rows(t)) proj_table_print(title, list);
}

void copy(const TableWindow *t) {
    if (StrList *list = rows(t)) proj_table_copy(list);
}

// The result answers FE_CREATE. The loop stops at the first line that cannot be added, and the
// list is freed either way.
bool fill(TkWindow *w, const TableWindow *t) {
    const char *format = res_string(TEXT_TITLE);
    if (!format) fatal_message(MSG_RESOURCE_ERROR);
    char title[TITLE_SIZE + 64];
    text_fill(title, sizeof title, format, t->title);
    tk_window_set_title(w, title);
    StrList *list = rows(t);
    if (!list) return false;
    form_set_text(PTAB_ID_LIST, nullptr);
    bool ok = true;
    for (StrEntry *e = sl_first(list); ok && e; e = sl_next(list, e))
        ok = form_set_text(PTAB_ID_LIST, sl_text(e));
    sl_free(list);
    if (!ok) tk_error_box("%s", message_text(MSG_OUT_OF_MEMORY));
    return ok;
}

int callback(int event, FormEvent *ev) {
    TableWindow *t = reinterpret_cast<TableWindow *>(form_app_data(nullptr));
    if (!t) return event == FE_DESTROYED;
    switch (event) {
    case FE_CREATE:
        return fill(ev->window, t);
    case PTAB_ID_PRINT:
        print(ev->window, t);
        return 1;
    case PTAB_ID_COPY:
        copy(t);
        return 1;
    case FE_COMMAND:
        if (ev->value == CMD_PRINT) print(ev->window, t);
        if (ev->value == CMD_COPY) copy(t);
        return 1;
    case PTAB_ID_CANCEL:
    case FE_CANCEL:
        // Returning 0 lets the window go; t must stay allocated until FE_DESTROYED frees it.
        shell_default_menu();
        return 0;
    case FE_DESTROYED:
        mem_free(t);
        return 1;
    case FE_ACTIVATE:
        shell_window_menu(ev->value, 0, 1, 1);
        return 1;
    default:
        return 1;
    }
}

} // namespace

TkWindow *proj_table_window_open(const ProjectionRecord *rec, const ProjLabels *labels,
                                 const char *title) {
    TableWindow *t = static_cast<TableWindow *>(mem_alloc(sizeof(TableWindow)));
    if (!t) {
        tk_error_box("%s", message_text(MSG_OUT_OF_MEMORY));
        return nullptr;
    }
    t->rec = *rec;
    // A copy because slot takes a non-const pointer. It duplicates only the pointers; the texts
    // themselves are copied below, cut to 127 characters, so the caller's buffers may go away
    // afterwards.
    ProjLabels source = *labels;
    for (int i = 0; i < LABEL_COUNT; i++) {
        const char *text = *slot(&source, i);
        t->present[i] = text != nullptr;
        snprintf(t->label[i], sizeof t->label[i], "%s", text ? text : "");
    }
    snprintf(t->title, sizeof t->title, "%s", title);
    TkWindow *w = form_open(FORM_PROJECTION_TABLE, callback, reinterpret_cast<intptr_t>(t));
    return w;
}
