// projgraph: feeding the projection graphs.
//
// The graph window gets a copy of the projection record as its user data and
// frees it when the window is destroyed; the projection window may close first.
// Points are taken every step-th period from 0 up to the step rule's maximum,
// which may lie beyond the term, so that the X axis ends on a round number.
#include "projections/projgraph.h"

#include "app/shell.h"
#include "funds/mfdata.h"
#include "graphs/graphrun.h"
#include "projections/projtable.h"
#include "support/memory.h"
#include "support/messages.h"

#include <cstdio>
#include <cstring>

namespace {

enum {
    GRAPH_SAVINGS = 5000,
    GRAPH_ANNUITY = 5002,
    GRAPH_FUND = 5004,
    LABEL_FIRST_SERIES = 100, // legend texts 100, 101 (and 102 for the income)
    LABEL_MONTH = 110,        // X axis title of monthly projections
};

struct Points {
    int step, count, limit;
    bool annuity;
};

bool add_point(int j, double a, double b, double c, void *ctx) {
    Points *p = static_cast<Points *>(ctx);
    if (j % p->step != 0) return true;
    if (p->count >= p->limit) return false;
    graph_set_value(0, p->count, (float)a);
    graph_set_value(1, p->count, (float)b);
    if (p->annuity) {
        if (p->count == 0)
            graph_set_blank(2, 0); // nothing is drawn before the first period
        else
            graph_set_value(2, p->count, (float)c);
    }
    char label[16];
    snprintf(label, sizeof label, "%d", j);
    graph_set_x_label(p->count, label);
    p->count++;
    return true;
}

void fill(const ProjectionRecord *rec) {
    const bool annuity = rec->kind == PROJ_ANNUITY;
    char subtitle[MF_FUND_NAME_SIZE + 1];
    snprintf(subtitle, sizeof subtitle, "%.*s", PROJ_NAME_SIZE - 1, rec->name);
    if (rec->kind == PROJ_FUND && rec->fund_number >= 0 && rec->fund_number < mf_fund_count())
        mf_fund_name(rec->fund_number, subtitle);
    graph_set_titles(nullptr, subtitle);

    const int series = annuity ? 3 : 2;
    for (int i = 0; i < series; i++) {
        char text[256];
        if (graph_label_text(LABEL_FIRST_SERIES + i, text, sizeof text))
            graph_set_legend_text(i, text);
    }
    if (rec->monthly) {
        char text[256];
        if (graph_label_text(LABEL_MONTH, text, sizeof text)) graph_set_x_title(text);
    }

    Points points = {1, 0, graph_points(), annuity};
    if (rec->periods >= 0.0f && rec->periods < 32768.0f && graph_series() >= series) {
        int max = 0;
        proj_step_rule((int)rec->periods, &max, &points.step);
        proj_walk(rec, max, add_point, &points);
    }
    graph_set_legend_used(series);
    graph_set_series_used(series);
    graph_set_points_used(points.count);
}

void graph_menu(bool focus) {
    if (!focus) {
        shell_default_menu();
        return;
    }
    tk_menu_enable(CMD_CLOSE, 0);
    tk_menu_enable(CMD_SAVE, 0);
    tk_menu_enable(CMD_PRINT, 1);
    tk_menu_enable(CMD_PRINTER_SETUP, 1);
}

int callback(const GraphEvent *e, void *user_data) {
    ProjectionRecord *rec = static_cast<ProjectionRecord *>(user_data);
    switch (e->code) {
    case GRAPH_EV_CREATE:
        fill(rec);
        return 1;
    case GRAPH_EV_FOCUS:
        graph_menu(e->value != 0);
        return 1;
    case GRAPH_EV_CLOSE:
        shell_default_menu();
        return 0;
    case GRAPH_EV_COMMAND:
        if (e->value == CMD_PRINT) graph_print(nullptr);
        return 1;
    case GRAPH_EV_DESTROY:
        mem_free(rec);
        return 1;
    default:
        return 1;
    }
}

} // namespace

TkWindow *proj_graph_open(const ProjectionRecord *rec) {
    int index;
    switch (rec->kind) {
    case PROJ_SAVINGS:
        index = GRAPH_SAVINGS;
        break;
    case PROJ_ANNUITY:
        index = GRAPH_ANNUITY;
        break;
    case PROJ_FUND:
        index = GRAPH_FUND;
        break;
    default:
        return nullptr;
    }
    ProjectionRecord *copy = static_cast<ProjectionRecord *>(mem_alloc(sizeof *copy));
    if (!copy) {
        tk_error_box("%s", message_text(MSG_OUT_OF_MEMORY));
        return nullptr;
    }
    memcpy(copy, rec, sizeof *copy);
    TkWindow *w = graph_open_window(index, callback, copy);
    // The callback keeps every window it is asked to fill, so without a window
    // no destroyed event has freed the copy.
    if (!w) mem_free(copy);
    return w;
}
