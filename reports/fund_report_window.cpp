// fund_report_window: report_open, the fund lines and report text, and the
// Fund Report window (form 1006).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/shell.h"
#include "reports/detail_window.h"
#include "projections/projwin.h"
#include "forms/form.h"
#include "forms/form_ids.h"
#include "funds/array.h"
#include "reports/fund_windows.h"
#include "reports/rpt.h"
#include "reports/sort_dialog.h"
#include "risk/risk.h"
#include "support/memory.h"
#include "support/messages.h"
#include "support/textfill.h"

namespace {

// Turns a screen result into a FundReport and shows it as a list of fund lines. report_open builds
// the record with report_make and opens the form with it as form data; the callback then fills,
// sorts, prints and copies from that one record until FE_DESTROYED frees it. List line i stands
// for entry i of r->funds, so each sort is followed by a refill. Window and report text both use
// report_fund_line, which keeps their columns the same.
enum { FUND_REPORT_WIDTH = 72 };

void out_of_memory(void) {
    tk_error_box("%s", message_text(MSG_OUT_OF_MEMORY));
}

// Higher scores come first and equal scores go by rising fund number. std::sort does not keep the
// order of equal elements, so the second test is what makes the result repeatable: scores 7, 5, 5
// for funds 4, 9, 3 give 4, 3, 9.
bool risk_before(const RiskEntry &a, const RiskEntry &b) {
    if (a.score != b.score) return a.score > b.score;
    return a.fund < b.fund;
}

// The funds of a report are read in its order, not in their stored order:
// while this line is made, the record a few lines on is fetched, and the
// table entry that locates the record of a few lines further.
void prefetch_ahead(const DynArray *funds, int i) {
    // At i = 0 the table entry for position 16 and the record for position 8 are fetched. When i
    // reaches 8, the record for position 16 is requested, and its table entry was asked for eight
    // lines earlier.
    enum { AHEAD = 8 };
    const int16_t *f = (const int16_t *)funds->data;
    // A list whose elements are not int16_t gets length 0, which switches both fetches off instead
    // of reading it wrongly.
    int n = funds->elem_size == sizeof(int16_t) ? (int)funds->count : 0;
    if (i + 2 * AHEAD < n) mf_fund_prefetch_entry(f[i + 2 * AHEAD]);
    if (i + AHEAD < n) mf_fund_prefetch(f[i + AHEAD]);
}

// The report of the form being served (its window may be gone: FE_DESTROYED).
FundReport *current_report(void) {
    return (FundReport *)form_app_data(nullptr);
}

// The report's lines into list 100 and the count and heading texts; false
// (after "Out of memory.") when the lines cannot be made.
bool fill(FundReport *r) {
    // The lines are gathered here and given to the form in one call, so a shortage halfway leaves
    // an empty list, not a partial one.
    StrList *lines = sl_create();
    bool ok = lines != nullptr;
    char line[FUND_LINE_SIZE];
    for (int i = 0; ok && r->funds && i < r->funds->count; i++) {
        prefetch_ahead(r->funds, i);
        int16_t fund;
        array_get(r->funds, i, &fund);
        size_t n;
        report_fund_line(fund, line, sizeof line, &n);
        ok = sl_append_n(lines, line, n, fund) != 0;
    }
    // The test below checks ok first, so a list freed here is never passed to form_set_lines.
    if (!ok) sl_free(lines);
    // The list takes the lines over whole.
    if (!ok || !form_set_lines(FUNDRPT_ID_LIST, lines)) {
        form_set_text(FUNDRPT_ID_LIST, nullptr);
        out_of_memory();
        return false;
    }
    char tmpl[256], text[256];
    // The field is its own template. The first fill replaces %d with the number, so later fills
    // find no %d and leave the text alone; sorting does not change the count.
    if (form_get_text(FUNDRPT_ID_COUNT, tmpl, sizeof tmpl) && strstr(tmpl, "%d")) {
        text_fill(text, sizeof text, tmpl, r->funds->count, "");
        form_set_text(FUNDRPT_ID_COUNT, text);
    }
    // The heading's format sits in a separate field that is not overwritten, so the heading can be
    // made again with each new sort key.
    if (form_get_text(FUNDRPT_ID_HEADING_FMT, tmpl, sizeof tmpl)) {
        text_fill(text, sizeof text, tmpl, mf_data_year(),
                  rpt_criterion_name(r->criteria.sort_key));
        form_set_text(FUNDRPT_ID_HEADING, text);
    }
    return true;
}

// The fund of the first selected line, or -1.
int selected_fund(FundReport *r) {
    StrList *sel = nullptr;
    if (!form_get_value(FUNDRPT_ID_LIST, &sel) || sl_count(sel) == 0) {
        sl_free(sel);
        return -1;
    }
    int line = (int)sl_data(sl_first(sel));
    sl_free(sel);
    if (!r->funds || line < 0 || line >= r->funds->count) return -1;
    // This is a position in r->funds, not a fund number. Callers pass it on as an index or fetch
    // the fund with array_get.
    return line;
}

void print(TkWindow *w, FundReport *r) {
    char title[256];
    tk_window_title(w, title, sizeof title);
    tk_wait_cursor();
    // Made before printing begins, so a memory shortage does not leave a print job started.
    StrList *text = report_text(r);
    if (!text) {
        out_of_memory();
        return;
    }
    if (!rpt_print_begin(title, rpt_fund_columns, true, FUND_REPORT_WIDTH)) {
        sl_free(text);
        return;
    }
    rpt_print_lines(text);
    rpt_print_end();
}

int callback(int event, FormEvent *ev) {
    FundReport *r = current_report();
    if (!r) return event == FE_CREATE ? 0 : 1;
    switch (event) {
    case FE_CREATE:
        return fill(r) ? 1 : 0; // refused: report_open frees the report
    case FUNDRPT_ID_DETAIL:
    case FUNDRPT_ID_LIST: {
        if (event == FUNDRPT_ID_LIST && ev->value != 1) return 1; // a single click only selects
        int line = selected_fund(r);
        if (line >= 0) fund_detail_open(r, line);
        return 1;
    }
    case FUNDRPT_ID_PROJECT: {
        int line = selected_fund(r);
        if (line >= 0) {
            int16_t fund;
            array_get(r->funds, line, &fund);
            proj_new_fund(fund);
        }
        return 1;
    }
    case FUNDRPT_ID_SORT: {
        // The dialog changes a local copy, and the report's key changes only if the dialog is
        // accepted. It is stored before report_sort and fill because both read it.
        int16_t key = r->criteria.sort_key;
        if (sort_dialog(r->kind, &key)) {
            r->criteria.sort_key = key;
            tk_wait_cursor();
            report_sort(r);
            fill(r);
        }
        return 1;
    }
    case FUNDRPT_ID_CANCEL:
    case FE_CANCEL:
        shell_default_menu();
        return 0;
    case FE_DESTROYED:
        fund_report_free(r);
        return 1;
    case FE_ACTIVATE:
        shell_window_menu(ev->value, 0, 1, 1);
        return 1;
    case FE_COMMAND:
        if (ev->value == CMD_PRINT)
            print(ev->window, r);
        else if (ev->value == CMD_COPY)
            copy_text_to_clipboard(report_text(r));
        return 1;
    default:
        return 1;
    }
}

} // namespace

char *report_fund_line(int fund, char *dest, size_t size, size_t *length) {
    char name[MF_FUND_NAME_SIZE + 1];
    FundSummary s = mf_fund_read(fund, name);
    return report_line_of(name, &s, dest, size, length);
}

char *report_line_of(const char *name, const FundSummary *s, char *dest, size_t size,
                     size_t *length) {
    // Set first, so the caller gets a defined length even when dest is null or size is 0.
    if (length) *length = 0;
    if (!dest || size == 0) return dest;
    // The line is put together piece by piece (what "%s  %-3.3s%s..." gives),
    // each piece written in place and cut to what is left of size - 1 bytes.
    size_t n = rpt_fit_n(dest, size, name, FUND_NAME_COLUMNS);
    // Two spaces and a code of up to three characters, padded on the right: a code "G" gives "  G
    // ".
    char code[6] = "     ";
    const char *c = rpt_objective_code(s->objective);
    memcpy(code + 2, c, strnlen(c, 3));
    // One byte is kept for the terminator. With size 40 and n 37, two of the five bytes still fit.
    size_t take = size - 1 - n < 5 ? size - 1 - n : 5;
    memcpy(dest + n, code, take);
    n += take;
    dest[n] = '\0';
    static const int order[7] = {MF_YIELD, MF_RET1, MF_RET3,   MF_RET5,
                                 MF_RET10, MF_LOAD, MF_EXPENSE};
    // Five columns of 6 and two of 5 add 40 characters after the code. The loop ends early once
    // there is room for the terminator alone.
    for (int i = 0; i < 7 && n + 1 < size; i++)
        n += rpt_number_or_na_n(dest + n, size - n, s->measure[order[i]], 0, i < 5 ? 6 : 5, 1);
    if (length) *length = n;
    return dest;
}

void report_sort(FundReport *report) {
    if (!report || !report->funds) return;
    // Other keys reorder the fund list alone. The risk entries keep their scores, so a later sort
    // by risk score can still rebuild the order from them.
    if (report->criteria.sort_key != SORT_RISK_SCORE) {
        sort_fund_list(report->funds, report->criteria.sort_key);
        return;
    }
    DynArray *risk = report->risk;
    // Without usable risk entries the funds keep the order they have.
    if (!risk || !risk->data || risk->elem_size != sizeof(RiskEntry)) return;
    RiskEntry *e = (RiskEntry *)risk->data;
    std::sort(e, e + risk->count, risk_before);
    // Copies the fund numbers over in score order, bounded by the shorter list. For a new risk
    // report this is also what first fills the list that report_make created.
    for (int i = 0; i < risk->count && i < report->funds->count; i++)
        array_put(report->funds, i, &e[i].fund);
}

StrList *report_text(const FundReport *report) {
    StrList *text = rpt_criteria_header(report);
    // Stays null when the header could not be made, so the single test of columns covers both
    // failures.
    StrList *columns = text ? rpt_fund_columns() : nullptr;
    bool ok = columns != nullptr;
    for (StrEntry *e = sl_first(columns); ok && e; e = sl_next(columns, e))
        ok = sl_append(text, sl_text(e), 0) != 0;
    sl_free(columns);
    char line[FUND_LINE_SIZE];
    for (int i = 0; ok && report->funds && i < report->funds->count; i++) {
        prefetch_ahead(report->funds, i);
        int16_t fund;
        array_get(report->funds, i, &fund);
        size_t n;
        report_fund_line(fund, line, sizeof line, &n);
        ok = sl_append_n(text, line, n, 0) != 0;
    }
    if (!ok) {
        sl_free(text);
        return nullptr;
    }
    return text;
}

// Takes over result on success and on failure. The names, text and criteria are copied and remain
// the caller's.
FundReport *report_make(DynArray *result, StrList *names, const char *text,
                        const SelectionCriteria *criteria) {
    if (!result) {
        out_of_memory();
        return nullptr;
    }
    // An empty result is treated as a fund list whatever its element size, so the risk branch runs
    // only when there are entries.
    bool funds = result->elem_size == sizeof(int16_t) || result->count == 0;
    FundReport *r = fund_report_new(funds ? REPORT_FUNDS : REPORT_RISK);
    bool ok = r != nullptr;
    if (ok) {
        // The whole record is copied before the sort key is set below; the other way round, the
        // copy would overwrite the key.
        if (criteria) r->criteria = *criteria;
        if (funds) {
            r->funds = result;
            r->criteria.sort_key = (int16_t)sort_default_get(CRIT_FUNDS);
        } else {
            r->risk = result;
            r->criteria.sort_key = SORT_RISK_SCORE;
            // Sized like the risk list but not filled yet; the report_sort call below writes the
            // fund numbers.
            r->funds = array_create(result->count, sizeof(int16_t));
            ok = r->funds != nullptr;
            if (ok && result->elem_size != sizeof(RiskEntry)) { // not a risk result: list nothing
                array_free(r->funds);
                r->funds = array_create(0, sizeof(int16_t));
                ok = r->funds != nullptr;
            }
        }
        // The report owns the array from here on. Clearing the pointer keeps the failure path from
        // freeing it a second time, while a failed fund_report_new leaves it set and so still
        // freed.
        result = nullptr;
    }
    if (ok) {
        report_sort(r);
        // When both names and text are given, the names are used and the text is ignored.
        if (names) {
            r->description_list = sl_create();
            for (StrEntry *e = sl_first(names); ok && e; e = sl_next(names, e))
                ok = r->description_list && sl_append(r->description_list, sl_text(e), sl_data(e));
        } else if (text) {
            r->description_text = mem_strdup(text);
            ok = r->description_text != nullptr;
        }
    }
    if (!ok) {
        array_free(result);
        fund_report_free(r);
        out_of_memory();
        return nullptr;
    }
    return r;
}

TkWindow *report_open(DynArray *result, StrList *names, const char *text,
                      const SelectionCriteria *criteria) {
    FundReport *r = report_make(result, names, text, criteria);
    if (!r) return nullptr;
    // An empty list is answered with a note and no window, so the report is freed here.
    if (r->funds->count == 0) {
        tk_note_box("%s", rpt_string(RPT_NO_FUNDS));
        fund_report_free(r);
        return nullptr;
    }
    TkWindow *w = form_open(FORM_FUND_REPORT, callback, (intptr_t)r);
    if (!w) fund_report_free(r);
    return w;
}
