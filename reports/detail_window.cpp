// detail_window: the Fund Detail window (see reports/detail_window.h).
#include "reports/detail_window.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/shell.h"
#include "forms/form.h"
#include "forms/form_ids.h"
#include "funds/array.h"
#include "funds/fund_report.h"
#include "funds/mfdata.h"
#include "reports/family_window.h"
#include "reports/rpt.h"
#include "support/messages.h"
#include "support/resources.h"
#include "support/strlist.h"
#include "support/textfill.h"

namespace {

// ROWS sizes kRowMeasure and bounds the row loops in fill and fund_detail_text. Both loops step
// through consecutive field ids, so adding a row also needs matching ids in the form.
enum {
    TEXT_DIVIDENDS = 300, // 300 + 2 x code: "N/A", "Monthly", ...
    TEXT_CHANGED = 512,   // "'%s' has been changed!  Save changes?"
    TEXT_SAVE = 513,
    TEXT_DISCARD = 514,
    TEXT_CANCEL = 515,
    ROWS = 7,
};

// The measure shown in each return row (fields 121..127).
const int kRowMeasure[ROWS] = {MF_YIELD, MF_RET1, MF_RET3, MF_RET5, MF_RET10, MF_BULL, MF_BEAR};

// The navigation list: n fund numbers, then the position.
int nav_count(const DynArray *nav) {
    // The last element is the position, so a list of three funds has count 4 and gives 3. The same
    // number is the index of the position slot.
    return nav->count - 1;
}
int16_t nav_get(const DynArray *nav, int i) {
    int16_t v;
    array_get(nav, i, &v);
    return v;
}
void nav_set(DynArray *nav, int i, int16_t v) {
    array_put(nav, i, &v);
}
int nav_position(const DynArray *nav) {
    return nav_get(nav, nav_count(nav));
}
// Two lookups: with funds 12, 40 and 7 and position 1 the array holds 12, 40, 7, 1, and the result
// is 40.
int current_fund(const DynArray *nav) {
    return nav_get(nav, nav_position(nav));
}

void set_float(int id, float v) {
    if (mf_is_na(v))
        form_set_na(id);
    else
        form_set_value(id, (double)v);
}

// A fixed-size text of the record as a terminated string.
void copy_field(char *dest, size_t size, const char *src, size_t src_size) {
    // strnlen stops at src_size because a text that fills its whole record field has no
    // terminator. The callers pass a buffer one byte larger than the field, so a full field still
    // fits; a smaller buffer would cut the text. size must be at least 1.
    size_t n = strnlen(src, src_size);
    if (n >= size) n = size - 1;
    memcpy(dest, src, n);
    dest[n] = '\0';
}

// Makes the Save command and the Save button follow the form's modified flag. Call it after any
// step that may have changed the flag, or the two show an old state.
void save_state(void) {
    int on = form_modified() ? 1 : 0;
    tk_menu_enable(CMD_SAVE, on);
    form_enable(DETAIL_ID_SAVE, on);
}

// Loads the whole page for the fund at the stored position, so a caller that changes fund must
// store the new position first.
void fill(TkWindow *w, const DynArray *nav) {
    int fund = current_fund(nav);
    MfFundDetail d = mf_fund_detail(fund);
    FundSummary s = mf_fund_summary(fund);
    char name[MF_FUND_NAME_SIZE + 1];
    mf_fund_name(fund, name);
    char fmt[80], text[256];

    // The pattern for the title is itself the text of a form field. Emptying fmt first leaves a
    // valid, empty pattern if the read writes nothing.
    fmt[0] = '\0';
    form_get_text(DETAIL_ID_TITLE_FMT, fmt, sizeof fmt);
    // The stored position counts from 0 and the title from 1: the first of 12 funds is passed as 1
    // and 12.
    text_fill(text, sizeof text, fmt, name, nav_position(nav) + 1, nav_count(nav));
    tk_window_set_title(w, text);

    char qualifier[sizeof d.qualifier + 1];
    copy_field(qualifier, sizeof qualifier, d.qualifier, sizeof d.qualifier);
    if (qualifier[0]) {
        fmt[0] = '\0';
        form_get_text(DETAIL_ID_NAME_FMT, fmt, sizeof fmt);
        text_fill(text, sizeof text, fmt, name, qualifier);
        form_set_text(DETAIL_ID_NAME, text);
    } else {
        form_set_text(DETAIL_ID_NAME, name);
    }

    fmt[0] = '\0';
    form_get_text(DETAIL_ID_YEAR_FMT, fmt, sizeof fmt);
    text_fill(text, sizeof text, fmt, (int)mf_data_year());
    form_set_text(DETAIL_ID_YEAR, text);

    const char *family = mf_family_name(mf_fund_family(fund));
    form_set_text(DETAIL_ID_FAMILY, family ? family : "");

    char phone[sizeof d.phone + 1];
    copy_field(phone, sizeof phone, d.phone, sizeof d.phone);
    // Only a text that starts with a digit gets the prefix; an empty field or a worded entry is
    // shown as it stands. The cast matters because isdigit is undefined for negative char values.
    if (isdigit((unsigned char)phone[0])) {
        snprintf(text, sizeof text, "(800) %s", phone);
        form_set_text(DETAIL_ID_PHONE, text);
    } else {
        form_set_text(DETAIL_ID_PHONE, phone);
    }

    form_set_text(DETAIL_ID_OBJECTIVE, rpt_objective_name(s.objective));
    // A code outside the five known ones (damaged data) shows as not known.
    int code =
        d.dividends >= MF_DIV_NA && d.dividends <= MF_DIV_ANNUAL ? d.dividends : (int)MF_DIV_NA;
    // The strings are two ids apart, so code 3 reads string 306.
    form_set_text(DETAIL_ID_DIVIDENDS, res_string(TEXT_DIVIDENDS + 2 * code));

    set_float(DETAIL_ID_SIZE, d.size);
    set_float(DETAIL_ID_MIN_INVEST, s.measure[MF_MININV]);
    set_float(DETAIL_ID_LOAD, s.measure[MF_LOAD]);
    set_float(DETAIL_ID_EXPENSES, s.measure[MF_EXPENSE]);
    set_float(DETAIL_ID_CASH, d.cash);
    set_float(DETAIL_ID_STOCK, d.stocks);
    set_float(DETAIL_ID_BOND, d.bonds);
    set_float(DETAIL_ID_MATURITY, d.maturity);
    int maturity = mf_is_na(d.maturity) ? 0 : 1;
    form_show(DETAIL_ID_MATURITY, maturity);
    form_show(DETAIL_ID_LABEL_MATURITY, maturity);

    for (int r = 0; r < ROWS; r++) {
        set_float(DETAIL_ID_YIELD + r, s.measure[kRowMeasure[r]]);
        float back;
        // Only the success of this read counts, not the value in back: a row without a return gets
        // no percentile either.
        if (form_get_value(DETAIL_ID_YIELD + r, &back))
            form_set_value(DETAIL_ID_PCTILE_FIRST + r,
                           (int32_t)mf_percentile(fund, kRowMeasure[r]));
        else
            form_set_na(DETAIL_ID_PCTILE_FIRST + r);
    }

    StrList *note = mf_note_read(fund);
    if (note)
        form_set_value(DETAIL_ID_NOTE, note);
    else
        tk_error_box("%s", message_text(MSG_OUT_OF_MEMORY));
    tk_invalidate(w, nullptr);
}

// false when the note could not be saved: the window keeps its text, still
// marked as changed.
bool save_note(const DynArray *nav) {
    tk_wait_cursor();
    StrList *lines = nullptr;
    if (!form_get_value(DETAIL_ID_NOTE, &lines)) {
        tk_error_box("%s", message_text(MSG_OUT_OF_MEMORY));
        return false;
    }
    // The result is kept so that the list is freed whether or not the write succeeded. The
    // modified flag is cleared only after a successful write.
    bool saved = mf_note_write(current_fund(nav), lines);
    sl_free(lines);
    if (saved) form_set_modified(0);
    return saved;
}

// Whether to go on: asks about a modified note (Save, Discard, Cancel).
bool note_check(TkWindow *w, const DynArray *nav) {
    if (!form_modified()) return true;
    char title[128] = "", question[400];
    tk_window_title(w, title, sizeof title);
    text_fill(question, sizeof question, res_string_required(TEXT_CHANGED), title);
    char save[32], discard[32], cancel[32];
    snprintf(save, sizeof save, "%s", res_string(TEXT_SAVE));
    snprintf(discard, sizeof discard, "%s", res_string(TEXT_DISCARD));
    snprintf(cancel, sizeof cancel, "%s", res_string(TEXT_CANCEL));
    // The answer is the number of the button in the order passed. Any answer but 1 or 2 counts as
    // Cancel. A failed save also gives false, so the caller stays on this fund with the text
    // intact. Discard leaves the modified flag set; move clears it itself.
    switch (tk_ask_box(question, save, discard, cancel)) {
    case 1:
        return save_note(nav);
    case 2:
        return true;
    default:
        return false;
    }
}

void move(TkWindow *w, DynArray *nav, int step) {
    if (!note_check(w, nav)) return;
    int n = nav_count(nav);
    // Wraps at both ends. Adding n keeps the operand of % from going negative: with 5 funds,
    // position 0 and step -1 give 4, and position 4 and step 1 give 0. n is never 0 because
    // fund_detail_open_list refuses an empty list.
    int p = (nav_position(nav) + step + n) % n;
    nav_set(nav, n, (int16_t)p);
    form_set_modified(0);
    fill(w, nav);
    save_state();
}

void print_detail(TkWindow *w) {
    StrList *text = fund_detail_text();
    if (!text) {
        tk_error_box("%s", message_text(MSG_OUT_OF_MEMORY));
        return;
    }
    char title[128] = "";
    tk_window_title(w, title, sizeof title);
    if (rpt_print_begin(title, nullptr, false, -1)) {
        rpt_print_lines(text);
        rpt_print_end();
    } else {
        // The list is freed here only when printing could not begin; after rpt_print_lines this
        // function no longer touches it.
        sl_free(text);
    }
}

// The navigation array travels as the form's application data, so each window has its own list and
// position. Events that arrive without it are left unhandled.
int callback(int event, FormEvent *ev) {
    DynArray *nav = (DynArray *)form_app_data(nullptr);
    if (!nav) return 0;
    switch (event) {
    case FE_CREATE:
        // A note line is stored in a record field of fixed size: typing
        // stops there, so saving never cuts a line.
        form_set_byte_limit(DETAIL_ID_NOTE, MF_NOTE_WRITE);
        fill(ev->window, nav);
        tk_menu_enable(CMD_CLOSE, 1);
        tk_menu_enable(CMD_PRINT, 1);
        tk_menu_enable(CMD_COPY, 1);
        tk_menu_enable(CMD_SAVE, 0);
        form_enable(DETAIL_ID_SAVE, 0);
        return 1;
    case DETAIL_ID_NEXT:
        move(ev->window, nav, 1);
        return 1;
    case DETAIL_ID_PREVIOUS:
        move(ev->window, nav, -1);
        return 1;
    case DETAIL_ID_CANCEL:
    case FE_CANCEL:
        // The Cancel button and a close request share this path. Returning 1 when note_check
        // refuses keeps the window open; 0 lets the close go on.
        if (!note_check(ev->window, nav)) return 1;
        shell_default_menu();
        return 0;
    case FE_DESTROYED:
        // The window owns the array once it is open, and this is where it is released.
        array_free(nav);
        return 1;
    case DETAIL_ID_FAMILY_BUTTON:
        family_detail_show(mf_family_name(mf_fund_family(current_fund(nav))));
        return 1;
    case DETAIL_ID_SAVE:
        save_note(nav);
        save_state();
        return 1;
    case FE_ACTIVATE:
        shell_window_menu(ev->value, form_modified() ? 1 : 0, 1, 1);
        return 1;
    case FE_COMMAND:
        if (ev->value == CMD_SAVE) {
            save_note(nav);
            save_state();
        } else if (ev->value == CMD_PRINT) {
            print_detail(ev->window);
        }
        return 1;
    default:
        // Events without a case of their own end here, so Save is refreshed after them.
        save_state();
        return 1;
    }
}

// Appends "%-25.25s ..." lines; false when memory is short.
bool add(StrList *l, const char *line) {
    return sl_append(l, line, 0) == 1;
}

void item_text(int id, char *buf, int size) {
    buf[0] = '\0';
    form_get_text(id, buf, size);
}

} // namespace

TkWindow *fund_detail_open(const FundReport *report, int index) {
    if (!report || !report->funds || index < 0 || index >= report->funds->count) return nullptr;
    int16_t fund;
    // The fund number is passed on, not the index, so fund_detail_open_list looks up the position
    // again.
    array_get(report->funds, index, &fund);
    return fund_detail_open_list(report->funds, fund);
}

TkWindow *fund_detail_open_list(const DynArray *funds, int fund) {
    int n = funds ? funds->count : 0;
    if (n == 0) return nullptr;
    // One element more than the funds, for the position. The numbers are copied, so browsing does
    // not depend on the caller's array afterwards.
    DynArray *nav = array_create((unsigned)n + 1, sizeof(int16_t));
    if (!nav) {
        tk_error_box("%s", message_text(MSG_OUT_OF_MEMORY));
        return nullptr;
    }
    int position = 0;
    for (int i = 0; i < n; i++) {
        int16_t f;
        array_get(funds, i, &f);
        nav_set(nav, i, f);
        // A fund that is not in the list leaves position at 0, the first fund; if it is listed
        // twice, the last occurrence wins.
        if (f == fund) position = i;
    }
    nav_set(nav, n, (int16_t)position);
    TkWindow *w = form_open(FORM_FUND_DETAIL, callback, (intptr_t)nav);
    // Without a window there is no owner for the array, so it is freed here.
    if (!w) array_free(nav);
    return w;
}

// Builds the text from what the current form shows, not from the fund data, so unsaved note edits
// are included. The caller takes over the list; nullptr means it could not be completed.
StrList *fund_detail_text(void) {
    StrList *l = sl_create();
    if (!l) return nullptr;
    char label[128], field[128], line[300];
    bool ok = true;
    auto pair = [&](int label_id, int field_id) {
        item_text(label_id, label, sizeof label);
        item_text(field_id, field, sizeof field);
        // Fields after the dividends are figures, right-aligned in nine columns; the earlier ones
        // are texts printed at full length.
        if (field_id > DETAIL_ID_DIVIDENDS)
            snprintf(line, sizeof line, "%-25.25s %9.9s", label, field);
        else
            snprintf(line, sizeof line, "%-25.25s %s", label, field);
        // Once an append fails, ok stays false and nothing more is added; the end of the function
        // then drops the partial list.
        ok = ok && add(l, line);
    };
    pair(DETAIL_ID_LABEL_NAME, DETAIL_ID_NAME);
    pair(DETAIL_ID_LABEL_YEAR, DETAIL_ID_YEAR);
    ok = ok && add(l, "");
    // Relies on the ids in this range being consecutive and on each label's id being 50 above its
    // field's.
    for (int id = DETAIL_ID_FAMILY; id <= DETAIL_ID_MATURITY; id++)
        pair(id + 50, id);
    ok = ok && add(l, "");
    snprintf(line, sizeof line, "%-25.25s %9.9s %8.8s", "", "Return", "Pctile");
    ok = ok && add(l, line);
    // Counts from 1, unlike the loop in fill: row 1 reads field 121 and percentile 131, row 7
    // fields 127 and 137.
    for (int r = 1; r <= ROWS; r++) {
        char pct[64];
        item_text(DETAIL_ID_LABEL_ROW_BASE + r, label, sizeof label);
        item_text(120 + r, field, sizeof field);
        item_text(130 + r, pct, sizeof pct);
        snprintf(line, sizeof line, "%-25.25s %9.9s %6.6s", label, field, pct);
        ok = ok && add(l, line);
    }
    ok = ok && add(l, "");
    item_text(DETAIL_ID_LABEL_NOTE, label, sizeof label);
    ok = ok && add(l, label);
    StrList *note = nullptr;
    if (ok && form_get_value(DETAIL_ID_NOTE, &note)) {
        if (sl_count(note) == 0) ok = add(l, rpt_string(RPT_TEXT_NONE));
        // Testing ok in the condition ends the copy at the first failed append, and the note list
        // is still freed below.
        for (StrEntry *e = sl_first(note); ok && e; e = sl_next(note, e))
            ok = add(l, sl_text(e));
        sl_free(note);
    } else {
        ok = false;
    }
    if (!ok) {
        sl_free(l);
        return nullptr;
    }
    return l;
}
