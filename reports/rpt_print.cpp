// rpt_print: the text report printer (one job at a time).
//
// Page layout, in lines of the printer font: the page header (title line and
// an empty line) from the second line, then the body, then "Page N" centred
// on the last line. A page's body holds lines per page - 5 - header lines;
// a page is printed only when more lines are pending than a body holds, so
// the column headers repeated at the top of the next page are always
// followed by report lines.
#include "reports/rpt.h"

#include <cstdio>
#include <cstring>

#include "toolkit/toolkit.h"
#include "forms/form.h"
#include "support/memory.h"
#include "support/textfill.h"

namespace {

enum { FORM_FEED = 12, TITLE_MAX = 256 };

struct Job {
    bool running; // between begin and end
    bool failed;  // out of memory or the toolkit gave up: nothing more prints
    RptColumnHeader columns;
    bool headers_due; // the column headers go before the next lines that arrive
    int page;         // -1 when not numbered
    int printed;      // pages printed so far
    int lines_per_page, body, text_columns, left;
    int line_height, ascent, zero_width;
    StrList *header;  // the page header lines
    StrList *prefix;  // column header lines that start the next page
    StrList *pending; // report lines not yet printed, from index head on
    int head;
    void *setup;
    TkPrintJob *job;
};

Job J;
bool fixed_time;
struct tm test_time;

const char *const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

int remaining(void) {
    return sl_count(J.prefix) + sl_count(J.pending) - J.head;
}

void fail(void) {
    J.failed = true;
    sl_free(J.prefix);
    J.prefix = nullptr;
    sl_free(J.pending);
    J.pending = nullptr;
    J.head = 0;
}

// The next pending line, taken off the front (nullptr when none). The text
// stays valid until the pending lists change again.
const char *peek(int at) {
    int p = sl_count(J.prefix);
    if (at < p) return sl_text(sl_at(J.prefix, at));
    StrEntry *e = sl_at(J.pending, J.head + at - p);
    return e ? sl_text(e) : nullptr;
}

// Drops n lines from the front.
void consume(int n) {
    int p = sl_count(J.prefix);
    if (n >= p) {
        sl_free(J.prefix);
        J.prefix = nullptr;
        J.head += n - p;
    } else {
        StrList *rest = sl_create();
        for (int i = n; rest && i < p; i++)
            if (!sl_append(rest, sl_text(sl_at(J.prefix, i)), 0)) {
                sl_free(rest);
                rest = nullptr;
            }
        sl_free(J.prefix);
        J.prefix = rest;
        if (!rest) fail();
    }
    // Keep the pending list from growing without bound over a long job.
    if (J.pending && J.head > 1024 && J.head * 2 > sl_count(J.pending)) {
        StrList *rest = sl_create();
        for (int i = J.head; rest && i < sl_count(J.pending); i++)
            if (!sl_append(rest, sl_text(sl_at(J.pending, i)), 0)) {
                sl_free(rest);
                rest = nullptr;
            }
        if (!rest) {
            fail();
            return;
        }
        sl_free(J.pending);
        J.pending = rest;
        J.head = 0;
    }
}

// Puts the column headers in front of the pending lines, when they leave
// room on the page for at least one report line.
void insert_headers(void) {
    J.headers_due = false;
    StrList *h = J.columns ? J.columns() : nullptr;
    if (!h) return;
    if (sl_count(h) >= J.body || J.failed) {
        sl_free(h);
        return;
    }
    for (int i = 0; i < sl_count(J.prefix); i++)
        if (!sl_append(h, sl_text(sl_at(J.prefix, i)), 0)) {
            sl_free(h);
            fail();
            return;
        }
    sl_free(J.prefix);
    J.prefix = h;
}

void draw_line(int row, int column, const char *text) {
    TkCanvas *c = tk_print_canvas(J.job);
    int x = J.left + column * J.zero_width;
    tk_draw_text(c, x, row * J.line_height + J.ascent, text, -1);
}

void print_page(void) {
    if (J.failed) return;
    // The lines of this page: up to a body's worth, ending after a form feed.
    int take = 0, shown = 0;
    bool form_feed = false;
    while (take < J.body && take < remaining()) {
        const char *line = peek(take++);
        if (line[0] == FORM_FEED) {
            form_feed = true;
            break;
        }
        shown++;
    }
    // A full page ends the page anyway: a form feed right after it adds no empty page.
    if (!form_feed && take < remaining() && peek(take)[0] == FORM_FEED) take++;
    // Nor does a form feed that is the last line of the report.
    if (shown == 0 && take == remaining() && J.printed > 0) {
        consume(take);
        return;
    }
    char label[64] = "";
    if (J.page >= 0) text_fill(label, sizeof label, rpt_string(RPT_TEXT_PAGE), J.page);
    int label_col = (J.text_columns - (int)strlen(label)) / 2;
    if (label_col < 0) label_col = 0;
    if (!tk_print_start_page(J.job)) {
        fail();
        return;
    }
    TkRect band;
    while (tk_print_next_band(J.job, &band)) {
        int row = 1;
        for (StrEntry *e = sl_first(J.header); e; e = sl_next(J.header, e))
            draw_line(row++, 0, sl_text(e));
        for (int i = 0; i < shown; i++)
            draw_line(row++, 0, peek(i));
        if (label[0]) draw_line(J.lines_per_page - 1, label_col, label);
    }
    if (!tk_print_end_page(J.job)) {
        fail();
        return;
    }
    consume(take);
    J.printed++;
    if (J.page >= 0) J.page++;
    if (J.columns && !J.failed) {
        if (remaining() > 0)
            insert_headers();
        else
            J.headers_due = true;
    }
}

void release(void) {
    sl_free(J.header);
    sl_free(J.prefix);
    sl_free(J.pending);
    mem_free(J.setup);
    J = Job{};
}

} // namespace

void rpt_format_date(const struct tm *t, char *dest, size_t size) {
    char month_day[16];
    int m = t->tm_mon >= 0 && t->tm_mon < 12 ? t->tm_mon : 0;
    snprintf(month_day, sizeof month_day, "%s %2d", months[m], t->tm_mday % 100);
    char year[16];
    snprintf(year, sizeof year, "%d", (t->tm_year + 1900) % 10000);
    snprintf(dest, size, "%-6.6s, %4.4s", month_day, year);
}

void rpt_format_time(const struct tm *t, char *dest, size_t size) {
    int hour = t->tm_hour % 24;
    int h12 = hour % 12 == 0 ? 12 : hour % 12;
    snprintf(dest, size, "%2d:%02d%s", h12, t->tm_min % 60, hour < 12 ? "AM" : "PM");
}

void rpt_title_line(char *dest, size_t size, const char *title, int text_columns,
                    const struct tm *t) {
    char date[32], time_text[32];
    rpt_format_date(t, date, sizeof date);
    rpt_format_time(t, time_text, sizeof time_text);
    int f = text_columns - (int)strlen(date) - (int)strlen(time_text) - 4;
    if (f < 0) f = 0;
    if (f > TITLE_MAX) f = TITLE_MAX;
    char fitted[TITLE_MAX * 4 + 1];
    rpt_fit(fitted, sizeof fitted, title, f);
    snprintf(dest, size, "%s  %s %s", fitted, date, time_text);
}

void rpt_set_time_for_tests(const struct tm *t) {
    fixed_time = t != nullptr;
    if (t) test_time = *t;
}

bool rpt_printing(void) {
    return J.running;
}

bool rpt_print_begin(const char *title, RptColumnHeader columns, bool numbered, int text_width) {
    if (J.running) return false; // one job at a time
    J = Job{};
    int size = 0;
    J.setup = printer_setup_get(&size);
    if (!J.setup) return false;
    J.job = tk_print_start(J.setup, size, title ? title : "");
    if (!J.job) {
        release();
        return false;
    }
    TkCanvas *c = tk_print_canvas(J.job);
    int width = 0, height = 0;
    tk_print_page_size(J.job, &width, &height);
    TkDeviceMetrics dm;
    tk_canvas_metrics(c, &dm);
    TkFont font = {0, 12};
    form_fit_font(c, &font, width, height, 44, 76);
    TkFontMetrics fm;
    tk_font_metrics(c, &fm);
    // A printed line is as high as a form row: the font with its leading and two pixels.
    J.line_height = fm.ascent + fm.descent + fm.leading + 2;
    J.ascent = fm.ascent;
    J.zero_width = fm.zero_width > 0 ? fm.zero_width : 1;
    J.lines_per_page = height / J.line_height;
    int cols = width / J.zero_width;
    int margin = dm.xres / J.zero_width;
    if (text_width >= 0) {
        if (cols < text_width)
            margin = 0;
        else if (cols < text_width + 2 * margin)
            margin = (cols - text_width) / 2;
    }
    if (cols - 2 * margin < 1) margin = 0;
    J.text_columns = cols - 2 * margin;
    J.left = margin * J.zero_width;
    J.columns = columns;
    J.page = numbered ? 1 : -1;

    time_t now = time(nullptr);
    struct tm t;
    if (fixed_time)
        t = test_time;
    else
        localtime_r(&now, &t);
    char line[TITLE_MAX * 4 + 64];
    rpt_title_line(line, sizeof line, title, J.text_columns, &t);
    J.header = sl_create();
    J.pending = sl_create();
    if (!J.header || !J.pending || !sl_append(J.header, line, 0) || !sl_append(J.header, "", 0))
        fail();
    J.body = J.lines_per_page - 5 - sl_count(J.header);
    if (J.body < 1) J.body = 1;
    J.running = true;
    return true;
}

void rpt_print_lines(StrList *list) {
    if (!J.running || J.failed) {
        sl_free(list);
        return;
    }
    if (J.headers_due && sl_count(list) > 0) insert_headers();
    for (StrEntry *e = sl_first(list); e && !J.failed; e = sl_next(list, e))
        if (!sl_append(J.pending, sl_text(e), 0)) fail();
    sl_free(list);
    while (!J.failed && remaining() > J.body)
        print_page();
}

void rpt_print_end(void) {
    if (!J.running) return;
    while (!J.failed && remaining() > 0)
        print_page();
    tk_print_end(J.job);
    release();
}
