// family_window: the Family Selection and Family Report windows (see
// reports/family_window.h).
#include "reports/family_window.h"

#include <cstdio>
#include <cstring>

#include "reports/fund_windows.h"
#include "app/shell.h"
#include "forms/form.h"
#include "forms/form_ids.h"
#include "funds/array.h"
#include "funds/criteria.h"
#include "funds/family_screen.h"
#include "funds/fund_report.h"
#include "funds/mfdata.h"
#include "app/vhelp.h"
#include "reports/rpt.h"
#include "reports/sort_dialog.h"
#include "support/memory.h"
#include "support/messages.h"
#include "support/numfmt.h"
#include "support/resources.h"
#include "support/strlist.h"
#include "support/textfill.h"

namespace {

// Turns a form of family limits into a screen, runs it and lists the families that pass. The
// selection callback reads the fields into a SelectionCriteria, hands it to screen_families and
// passes a non-empty FundReport on to family_report_open. Each report window carries a
// FamilyWindow as its form data: the callback fills the list from it on FE_CREATE, serves the
// commands from it and frees it on FE_DESTROYED. List line i stands for entry i of report->funds,
// so a sort must be followed by a refill. Window, printout and clipboard share family_report_line.
enum { TEXT_FAMILY_TOPIC = 7100, FAMILY_FLAGS = 13, REPORT_COLUMNS = 72 };

void out_of_memory(void) {
    tk_error_box("%s", message_text(MSG_OUT_OF_MEMORY));
}

// ---- Family Selection ----------------------------------------------------------

// The limits of the form: field, measure, operator.
const struct {
    int id, measure, op;
} kLimits[] = {
    {FAMSEL_ID_RETURN_5Y, MF_RET5, CRIT_OP_AT_LEAST},
    {FAMSEL_ID_LOAD, MF_LOAD, CRIT_OP_AT_MOST},
    {FAMSEL_ID_EXPENSES, MF_EXPENSE, CRIT_OP_AT_MOST},
    {FAMSEL_ID_MIN_INVEST, MF_MININV, CRIT_OP_AT_MOST},
};

// Counterpart of selection_read: a limit of MF_NA is shown as an empty field, and a field that
// yields no value is read back as MF_NA, so an unset limit survives the round trip.
void selection_fill(void) {
    SelectionCriteria r = crit_load(CRIT_FAMILIES);
    for (int i = 0; i < FAMILY_FLAGS; i++)
        form_set_value(FAMSEL_ID_FLAG_FIRST + i, (int32_t)(r.flags[i] != 0));
    // Empties the list, so that the names added next take positions equal to their objective
    // numbers. Both the preselection below and selection_read depend on that match.
    form_set_text(FAMSEL_ID_OBJECTIVES, nullptr);
    for (int o = 0; o < MF_OBJECTIVES; o++) {
        form_set_text(FAMSEL_ID_OBJECTIVES, rpt_objective_name(o));
        if (crit_objective_wanted(&r, o)) form_set_value(FAMSEL_ID_OBJECTIVES, o, 1);
    }
    for (const auto &l : kLimits) {
        if (mf_is_na(r.value[l.measure]))
            form_clear(l.id);
        else
            form_set_value(l.id, (double)r.value[l.measure]);
    }
}

// Builds the record from zero, not from the remembered one, and remembers it before returning.
// That side effect is why the closing path calls it and drops the result.
SelectionCriteria selection_read(void) {
    SelectionCriteria r;
    memset(&r, 0, sizeof r);
    for (int i = 0; i < FAMILY_FLAGS; i++) {
        int16_t on = 0;
        // A flag is 1 only when the field can be read and holds a nonzero value; a failed read
        // counts as off.
        r.flags[i] = form_get_value(FAMSEL_ID_FLAG_FIRST + i, &on) && on ? 1 : 0;
    }
    StrList *selected = nullptr;
    if (form_get_value(FAMSEL_ID_OBJECTIVES, &selected)) {
        for (StrEntry *e = sl_first(selected); e; e = sl_next(selected, e)) {
            // The entry's data is the line's position, which equals the objective number. Values
            // outside the range are dropped before they can index r.objectives.
            intptr_t o = sl_data(e);
            if (o >= 0 && o < MF_OBJECTIVES) r.objectives[o] = 1;
        }
        sl_free(selected);
    }
    // MF_NA, not the zero left by memset, means that a measure has no limit. All measures start
    // that way because the form covers just those in kLimits.
    for (int k = 0; k < MF_MEASURES; k++) {
        r.value[k] = MF_NA;
        r.show_na[k] = 1;
    }
    for (const auto &l : kLimits) {
        float v;
        if (form_get_value(l.id, &v)) r.value[l.measure] = v;
        // The operator is stored even when the field is empty, so the record pairs the measure
        // with its direction whether or not a limit is set.
        r.op[l.measure] = (int16_t)l.op;
    }
    r.sort_key = (int16_t)sort_default_get(CRIT_FAMILIES);
    crit_remember(CRIT_FAMILIES, &r);
    return r;
}

int selection_callback(int event, FormEvent *ev) {
    switch (event) {
    case FE_CREATE:
        selection_fill();
        return 1;
    case FAMSEL_ID_REPORT: {
        SelectionCriteria r = selection_read();
        tk_wait_cursor();
        FundReport *report = screen_families(&r);
        if (!report) {
            out_of_memory();
            return 1;
        }
        // No window takes over an empty result, so it is freed here. After this test
        // family_report_open is responsible for the report, even when it fails.
        if (!report->funds || (report->funds)->count == 0) {
            tk_note_box("%s", rpt_string(RPT_NO_GROUPS));
            fund_report_free(report);
            return 1;
        }
        family_report_open(report);
        return 1;
    }
    case FAMSEL_ID_CANCEL:
    case FE_CANCEL:
        // Read for its side effect while the form still exists: cancelling keeps the choices for
        // the next time as well.
        selection_read();
        shell_default_menu();
        shell_forget(ev->window);
        return 0;
    case FE_ACTIVATE:
        shell_window_menu(ev->value, 0, 0, 0);
        return 1;
    default:
        return 1;
    }
}

// ---- Family Report ---------------------------------------------------------------

// The window's data: the report and the count text as the definition gave it
// (field 200 is formatted from it on every fill).
struct FamilyWindow {
    // Owned by the window once it is open; until then family_report_open frees it on failure.
    FundReport *report;
    char count_format[64];
};

const FamilyResult *result_at(const FundReport *report, int i) {
    return (const FamilyResult *)array_at(report->funds, i);
}

// Fills list 100 and the two texts; 0 when a line could not be added.
int report_fill(FamilyWindow *fw) {
    const FundReport *report = fw->report;
    form_set_text(FAMRPT_ID_LIST, nullptr);
    int n = (report->funds)->count;
    for (int i = 0; i < n; i++) {
        char line[128];
        family_report_line(report, i, line, sizeof line);
        // A failure leaves the lines added so far and skips both texts. On FE_CREATE the 0 refuses
        // the window; after a sort the result is ignored and the window stays open.
        if (!form_set_text(FAMRPT_ID_LIST, line)) {
            out_of_memory();
            return 0;
        }
    }
    char text[160];
    // Window texts are filled by substitution, never used as a format.
    text_fill(text, sizeof text, fw->count_format, n, "");
    form_set_text(FAMRPT_ID_COUNT, text);
    // Starts empty so that text_fill gets a valid format even if the field cannot be read.
    char fmt[64] = "";
    form_get_text(FAMRPT_ID_HEADING_FMT, fmt, sizeof fmt);
    text_fill(text, sizeof text, fmt, (int)mf_data_year(),
              rpt_criterion_name(report->criteria.sort_key));
    form_set_text(FAMRPT_ID_HEADING, text);
    return 1;
}

// Index of the first selected line, or -1.
int selected_line(void) {
    StrList *selected = nullptr;
    if (!form_get_value(FAMRPT_ID_LIST, &selected)) return -1;
    // The position is taken out before the list is freed, since the entry goes with it. An empty
    // selection gives -1, which the range tests of the callers turn into no action.
    int i = sl_count(selected) ? (int)sl_data(sl_first(selected)) : -1;
    sl_free(selected);
    return i;
}

StrList *family_columns(void) {
    return rpt_family_columns();
}

void list_funds(const FundReport *report, int line) {
    if (line < 0 || line >= (report->funds)->count) return;
    const FamilyResult *fr = result_at(report, line);
    // The new Fund Report owns its list and sorts it in place, while this list still belongs to
    // the family result. With a copy, either window can be sorted or closed without touching the
    // other.
    DynArray *copy = array_copy(fr->funds);
    if (!copy) {
        out_of_memory();
        return;
    }
    // The criteria are copied by report_make, which then puts the default fund sort key in place
    // of the family key.
    report_open(copy, nullptr, mf_family_name(fr->family), &report->criteria);
}

int report_callback(int event, FormEvent *ev) {
    FamilyWindow *fw = (FamilyWindow *)form_app_data(nullptr);
    if (!fw) return 0;
    FundReport *report = fw->report;
    switch (event) {
    case FE_CREATE: {
        // Field 200 holds its format as the definition gives it.
        form_get_text(FAMRPT_ID_COUNT, fw->count_format, sizeof fw->count_format);
        // The format has to be saved before this call, which writes the finished text over the
        // same field.
        return report_fill(fw);
    }
    case FAMRPT_ID_LIST:
        if (ev->value == 1) list_funds(report, selected_line());
        return 1;
    case FAMRPT_ID_LIST_FUNDS:
        list_funds(report, selected_line());
        return 1;
    case FAMRPT_ID_FAMILY_DETAIL: {
        int line = selected_line();
        if (line >= 0 && line < (report->funds)->count)
            family_detail_show(mf_family_name(result_at(report, line)->family));
        return 1;
    }
    case FAMRPT_ID_SORT: {
        // A pointer to a member of a packed record may be misaligned for int16_t, so the dialog
        // works on a local copy.
        int16_t key = report->criteria.sort_key; // the record is packed
        if (sort_dialog(REPORT_FAMILIES, &key)) {
            report->criteria.sort_key = key;
            tk_wait_cursor();
            // Sort first, then refill: selected_line returns list positions that are used directly
            // as indexes into report->funds. The key is stored beforehand because the heading
            // names it.
            sort_family_list(report, key);
            report_fill(fw);
        }
        return 1;
    }
    case FAMRPT_ID_CANCEL:
    case FE_CANCEL:
        shell_default_menu();
        return 0;
    case FE_DESTROYED:
        fund_report_free(report);
        mem_free(fw);
        return 1;
    case FE_ACTIVATE:
        shell_window_menu(ev->value, 0, 1, 1);
        return 1;
    case FE_COMMAND:
        if (ev->value == CMD_PRINT) {
            char title[128] = "";
            tk_window_title(ev->window, title, sizeof title);
            StrList *text = family_report_text(report);
            if (!text) {
                out_of_memory();
                return 1;
            }
            // Once printing has begun, the list is handed to rpt_print_lines and not used again
            // here; only a refused start leaves it to be freed below.
            if (rpt_print_begin(title, family_columns, true, REPORT_COLUMNS)) {
                rpt_print_lines(text);
                rpt_print_end();
            } else {
                sl_free(text);
            }
        } else if (ev->value == CMD_COPY) {
            StrList *text = family_report_text(report);
            if (text)
                copy_text_to_clipboard(text);
            else
                out_of_memory();
        }
        return 1;
    default:
        return 1;
    }
}

// Appends every entry of from to to (from is freed); 0 when memory is short.
int append_all(StrList *to, StrList *from) {
    // A null list counts as a memory shortage, so a caller can pass the result of a list-making
    // call straight in and test one value.
    int ok = from != nullptr;
    for (StrEntry *e = sl_first(from); ok && e; e = sl_next(from, e))
        ok = sl_append(to, sl_text(e), sl_data(e));
    sl_free(from);
    return ok;
}

} // namespace

TkWindow *family_selection_open(void) {
    return form_open(FORM_FAMILY_SELECTION, selection_callback, 0);
}

TkWindow *family_report_open(FundReport *report) {
    FamilyWindow *fw = (FamilyWindow *)mem_calloc(1, sizeof *fw);
    if (!fw) {
        out_of_memory();
        fund_report_free(report);
        return nullptr;
    }
    // Must be set before form_open, because FE_CREATE arrives during that call and already fills
    // the list from the report.
    fw->report = report;
    TkWindow *w = form_open(FORM_FAMILY_REPORT, report_callback, (intptr_t)fw);
    if (!w) { // refused or never created: the callback freed nothing
        fund_report_free(report);
        mem_free(fw);
    }
    return w;
}

// Columns add up to 69 characters: name 26, a space, fund count 5, assets 8, load 7, expenses 7,
// minimum investment 8 and five-year return 7. The titles from rpt_family_columns have to match
// these widths, so change both together.
void family_report_line(const FundReport *report, int i, char *dest, int size) {
    const FamilyResult *fr = result_at(report, i);
    MfFamilyRecord rec = mf_family_record(fr->family);
    char assets[32], load[32], exp[32], min[32], ret5[32];
    rpt_number_or_na(assets, sizeof assets, mf_family_assets(&rec), 0, 8, 1);
    rpt_number_or_na(load, sizeof load, fr->average[MF_LOAD], 0, 7, 2);
    rpt_number_or_na(exp, sizeof exp, fr->average[MF_EXPENSE], 0, 7, 2);
    rpt_number_or_na(min, sizeof min, fr->average[MF_MININV], FMT_COMMAS, 8, 0);
    rpt_number_or_na(ret5, sizeof ret5, fr->average[MF_RET5], 0, 7, 1);
    const char *name = mf_family_name(fr->family);
    // Cut and padded by characters, so UTF-8 names keep the columns aligned.
    char fitted[26 * 4 + 1];
    rpt_fit(fitted, sizeof fitted, name ? name : "", 26);
    snprintf(dest, (size_t)size, "%s %5d%s%s%s%s%s", fitted, (fr->funds)->count, assets, load, exp,
             min, ret5);
}

StrList *family_report_text(const FundReport *report) {
    StrList *text = rpt_criteria_header(report);
    if (!text) return nullptr;
    // append_all frees the title list on success and on failure, which leaves just the partial
    // text to release.
    if (!append_all(text, rpt_family_columns())) {
        sl_free(text);
        return nullptr;
    }
    // Lines follow the present order of report->funds, so a printout or copy made after a sort
    // matches the window.
    int n = (report->funds)->count;
    for (int i = 0; i < n; i++) {
        char line[128];
        family_report_line(report, i, line, sizeof line);
        if (!sl_append(text, line, 0)) {
            sl_free(text);
            return nullptr;
        }
    }
    return text;
}

void family_detail_show(const char *family_name) {
    char topic[200];
    const char *tmpl = res_string(TEXT_FAMILY_TOPIC);
    // Without the resource text the topic is the bare family name, and a null name is replaced by
    // an empty one.
    text_fill(topic, sizeof topic, tmpl ? tmpl : "%s", 0, family_name ? family_name : "");
    help_show_on(topic);
}
