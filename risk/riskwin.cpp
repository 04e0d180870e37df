// riskwin: the risk analysis window (see risk/riskwin.h).
#include "risk/riskwin.h"

#include "reports/fund_windows.h"
#include "app/settings.h"
#include "app/shell.h"
#include "forms/form.h"
#include "forms/form_ids.h"
#include "funds/criteria.h"
#include "risk/risk.h"
#include "support/resources.h"

namespace {

// The TEXT_ values are string numbers for res_string. The DEFAULT_ values replace an empty or
// unusable field and equal those of answers_default.
enum {
    TEXT_NO_AGE = 7101,
    TEXT_NO_HORIZON = 7102,
    TEXT_NO_PROFILE = 7103,
    TEXT_NA = 7104,
    DEFAULT_WEIGHT = 3,
    DEFAULT_SCREENING = 30,
    DEFAULT_PERIOD = 5,
};

// The one copy shared by all pages, so answers survive a move from page to page. Edits reach the
// settings file only when the window is cancelled or closed.
InterviewAnswers answers;
bool moving; // a page is closing because the next one opened

// Does nothing except on the summary page. The check is quiet because this runs on every edit,
// where an error box would interrupt the typing.
void update_profile(void) {
    if (form_index_id() != FORM_INTERVIEW_SUMMARY) return;
    if (!answers_valid(&answers, true)) {
        form_set_text(RISK_ID_PROFILE, res_string(TEXT_NA));
        form_enable(RISK_ID_REPORT, 0);
        return;
    }
    // Valid answers can still leave Report disabled: a horizon of 1 with profile answer 1 passes
    // answers_valid, but risk_profile_name clears allowed.
    bool allowed = false;
    form_set_text(RISK_ID_PROFILE, risk_profile_name(&answers, &allowed));
    form_enable(RISK_ID_REPORT, allowed ? 1 : 0);
}

// Answers not given (-1) are skipped rather than shown. A horizon of 0 is a real answer and is
// shown, while an age of 0 is not.
void fill(void) {
    if (answers.age > 0) form_set_value(RISK_ID_AGE, (int32_t)answers.age);
    if (answers.horizon >= 0) form_set_value(RISK_ID_HORIZON, (int32_t)answers.horizon);
    if (answers.risk_profile > 0) form_set_value(RISK_ID_CHOICE, (int32_t)answers.risk_profile);
    form_set_value(RISK_ID_WEIGHT, (int32_t)answers.risk_weight);
    form_set_value(RISK_ID_SCREENING, (int32_t)answers.screening);
    form_set_value(RISK_ID_EXCLUDE_SECTOR, (int32_t)answers.exclude_sector);
    form_set_value(RISK_ID_EXCLUDE_INTERNATIONAL, (int32_t)answers.exclude_international);
    form_set_value(RISK_ID_PERIOD, (int32_t)answers.period);
    update_profile();
}

// The field's number, or fallback (then shown in the field) when it is empty.
int16_t number_or(int id, int16_t fallback) {
    int16_t v;
    if (form_get_value(id, &v)) return v;
    form_set_value(id, (int32_t)fallback);
    return fallback;
}

// Unlike number_or it writes nothing back, so an empty field stays empty and the answer becomes
// the -1 that answers_valid rejects.
int16_t number_or_none(int id) {
    int16_t v;
    return form_get_value(id, &v) ? v : (int16_t)-1;
}

void answer_edited(int id) {
    switch (id) {
    case RISK_ID_AGE:
        answers.age = number_or_none(id);
        break;
    case RISK_ID_HORIZON:
        answers.horizon = number_or_none(id);
        break;
    case RISK_ID_CHOICE:
        answers.risk_profile = number_or_none(id);
        break;
    case RISK_ID_WEIGHT:
        answers.risk_weight = number_or(id, DEFAULT_WEIGHT);
        break;
    case RISK_ID_SCREENING: {
        int16_t v;
        // An out-of-range percentage is replaced, not clamped: 5 or 250 both become 30, and the
        // field is changed to match.
        if (!form_get_value(id, &v) || v < 10 || v > 100) {
            v = DEFAULT_SCREENING;
            form_set_value(id, (int32_t)v);
        }
        answers.screening = v;
        break;
    }
    case RISK_ID_EXCLUDE_SECTOR:
        answers.exclude_sector = number_or(id, 1);
        break;
    case RISK_ID_EXCLUDE_INTERNATIONAL:
        answers.exclude_international = number_or(id, 1);
        break;
    case RISK_ID_PERIOD:
        answers.period = number_or(id, DEFAULT_PERIOD);
        break;
    default:
        return;
    }
    update_profile();
}

// Takes every answer field of the page, so that a value typed just before a
// button press (the field not yet left) is not lost.
void read_page(void) {
    // Relies on the answer ids being consecutive. The form_has_item test keeps fields of other
    // pages from being read as empty, which would overwrite their answers with -1 or a default.
    for (int id = RISK_ID_AGE; id <= RISK_ID_PERIOD; id++)
        if (form_has_item(id)) answer_edited(id);
}

int callback(int event, FormEvent *ev);

// Opens page index in place of the current one; the caller's callback then
// answers 0 so that its page closes.
int go_to(int index) {
    // Must come before the next page opens, because its fill shows the answers as they stand in
    // memory.
    read_page();
    moving = true;
    TkWindow *w = form_open(index, callback, 0);
    moving = false;
    if (!w) return 1; // the current page stays
    shell_set_single(SW_RISK, w);
    return 0;
}

// One callback serves every page; returning 1 keeps the page open and 0 closes it. Field ids
// arrive as events too, beside the FE_ ones.
int callback(int event, FormEvent *ev) {
    switch (event) {
    case FE_CREATE:
        fill();
        return 1;
    case RISK_ID_INTERVIEW:
        return go_to(FORM_INTERVIEW_1);
    case RISK_ID_SUMMARY:
        return go_to(FORM_INTERVIEW_SUMMARY);
    case RISK_ID_NEXT:
    case RISK_ID_PREVIOUS: {
        int16_t index = 0;
        // The page order is held in the forms: each page has fields with the index of its
        // neighbours. Without a readable index the page stays.
        if (!form_get_value(event == RISK_ID_NEXT ? RISK_ID_NEXT_PAGE : RISK_ID_PREV_PAGE, &index))
            return 1;
        return go_to(index);
    }
    case RISK_ID_REPORT:
        read_page();
        // Not quiet here, so the first missing answer is reported and no analysis is run.
        if (answers_valid(&answers, false)) {
            SelectionCriteria criteria = crit_load(CRIT_RISK);
            report_open(risk_analysis(&answers), nullptr, nullptr, &criteria);
        }
        return 1;
    case RISK_ID_CANCEL:
    case FE_CANCEL:
        // Cancelling does not discard edits: the last field is read and everything is saved before
        // the page closes.
        read_page();
        answers_save(&answers);
        shell_default_menu();
        shell_forget(ev->window);
        return 0;
    case FE_ACTIVATE:
        if (ev->value) {
            tk_menu_enable(CMD_CLOSE, 1);
            tk_menu_enable(CMD_SAVE, 0);
            tk_menu_enable(CMD_PRINT, 1);
        } else if (!moving) {
            // Skipped while go_to opens the next page, so the menu is not reset between two pages
            // of the same window.
            shell_default_menu();
        }
        return 1;
    case FE_COMMAND:
        if (ev->value == CMD_PRINT) form_print(nullptr);
        return 1;
    default:
        if (event >= RISK_ID_AGE && event <= RISK_ID_PERIOD) answer_edited(event);
        return 1;
    }
}

} // namespace

TkWindow *risk_analysis_open(void) {
    // Loaded before the form opens, since fill reads them; this replaces whatever was in memory.
    answers = answers_load();
    return form_open(FORM_RISK_INTRO, callback, 0);
}

bool answers_valid(const InterviewAnswers *a, bool quiet) {
    int text = 0;
    if (a->age <= 0)
        text = TEXT_NO_AGE;
    else if (a->horizon < 0)
        text = TEXT_NO_HORIZON;
    else if (a->risk_profile < 1 || a->risk_profile > 5)
        text = TEXT_NO_PROFILE;
    if (!text) return true;
    // The text goes through "%s" so that a percent sign in it is not taken as a format.
    if (!quiet) tk_error_box("%s", res_string(text));
    return false;
}

// Points at the live answers, not a copy: a change made through it is seen by the next fill or
// report.
InterviewAnswers *risk_answers(void) {
    return &answers;
}
