// rpt: report texts, the criteria header, column headers and the clipboard copy.
// The page printer is in rpt_print.cpp.
#include "reports/rpt.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "toolkit/toolkit.h"
#include "funds/array.h"
#include "support/memory.h"
#include "support/messages.h"
#include "support/numfmt.h"
#include "support/resources.h"

namespace {

// OBJECTIVE_NAMES and CRITERION_NAMES are the first ids of runs in the string table; the index is
// added to them, so objective 5 is string 165.
enum { RESERVE_BYTES = 1000, OBJECTIVE_NAMES = 160, CRITERION_NAMES = 200 };

char shared[256];
// Held only to be given back: nothing reads or writes the block. It is null until the first
// rpt_string_list call and again after a release.
void *reserve;

bool append(StrList *list, const char *text) {
    return sl_append(list, text, 0) != 0;
}

// Appends one formatted line; false when memory is short.
bool appendf(StrList *list, const char *format, ...) __attribute__((format(printf, 2, 3)));
// A line longer than 511 bytes is cut by vsnprintf and still appended, so false means only that
// the append failed.
bool appendf(StrList *list, const char *format, ...) {
    char line[512];
    va_list ap;
    va_start(ap, format);
    vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    return append(list, line);
}

} // namespace

// The text goes through "%s", so its own percent signs survive: "Page %d" reaches the caller still
// to be filled in. Texts over 255 bytes are cut.
const char *rpt_string(int id) {
    snprintf(shared, sizeof shared, "%s", res_string_required(id));
    return shared;
}

StrList *rpt_string_list(int first_id, int count) {
    // Taken before loading, so that a failed load has something to give up. After a release the
    // next call tries to get it again.
    if (!reserve) reserve = mem_alloc(RESERVE_BYTES);
    // The last id is inclusive: 545 with count 2 loads 545 to 546. A count of zero or less never
    // uses it, because both attempts then make an empty list.
    int last = first_id + (count > 0 ? count : 0) - 1;
    StrList *list = count > 0 ? res_load_list(first_id, last) : sl_create();
    if (list) return list;
    // The reserve must be freed before the second attempt, which can then use its memory. The
    // warning waits until that attempt has worked.
    rpt_release_reserve();
    list = count > 0 ? res_load_list(first_id, last) : sl_create();
    if (!list) fatal_message(MSG_RESOURCE_ERROR);
    tk_warning_box("%s", res_string_required(RPT_TEXT_LOW_MEMORY));
    return list;
}

void rpt_release_reserve(void) {
    mem_free(reserve);
    reserve = nullptr;
}

bool rpt_reserve_held(void) {
    return reserve != nullptr;
}

char *rpt_fit(char *dest, size_t size, const char *text, int columns) {
    rpt_fit_n(dest, size, text, columns);
    return dest;
}

// Returns bytes, not columns, and leaves out the terminator: "café" in 6 columns gives 7 bytes,
// since é takes two bytes but one column. A buffer that is too small gives fewer columns, still
// terminated.
size_t rpt_fit_n(char *dest, size_t size, const char *text, int columns) {
    if (!dest || size == 0) return 0;
    size_t n = 0;
    int used = 0;
    const unsigned char *p = (const unsigned char *)(text ? text : "");
    // A plain ASCII start (most names) is copied in one piece.
    size_t plain = columns > 0 ? strnlen((const char *)p, (size_t)columns) : 0;
    unsigned char high = 0;
    // The bytes are ORed together, so the top bit of high ends up set if any one of them is not
    // ASCII.
    for (size_t i = 0; i < plain; i++)
        high |= p[i];
    // The strict comparison keeps a byte for the terminator. After this copy either the text has
    // ended or the columns are full, so the loop below has nothing to do and only padding can
    // follow.
    if (high < 0x80 && plain < size) {
        memcpy(dest, p, plain);
        n = plain;
        used = (int)plain;
        p += plain;
    }
    while (*p && used < columns) {
        // With the buffer nearly full this test fails even for a plain byte, which then reaches
        // the size check below with len 1 and ends the loop.
        if (*p < 0xC0 && n + 1 < size) { // one byte, one column (most names)
            dest[n++] = (char)*p++;
            used++;
            continue;
        }
        size_t len = 1;
        if (*p >= 0xC0) // a lead byte: its continuation bytes go with it
            while (p[len] && (p[len] & 0xC0) == 0x80 && len < 4)
                len++;
        // A character that does not fit whole is dropped rather than split, because part of a
        // sequence would be invalid UTF-8.
        if (n + len >= size) break;
        memcpy(dest + n, p, len);
        n += len;
        p += len;
        used++;
    }
    while (used < columns && n + 1 < size) {
        dest[n++] = ' ';
        used++;
    }
    dest[n] = '\0';
    return n;
}

char *rpt_number_or_na(char *dest, size_t size, float value, int flags, int width, int decimals) {
    rpt_number_or_na_n(dest, size, value, flags, width, decimals);
    return dest;
}

size_t rpt_number_or_na_n(char *dest, size_t size, float value, int flags, int width,
                          int decimals) {
    if (!dest || size == 0) return 0;
    if (!mf_is_na(value)) return format_number_n(dest, size, value, flags, width, decimals);
    // "NA" at the right of width columns, cut to the width when narrower.
    size_t w = width > 0 ? (size_t)width : 0, len = w < 2 ? w : 2, n = 0;
    // Width 6 gives four blanks and "NA"; width 1 gives "N"; width 0 gives an empty string.
    for (size_t i = 0; i < w && n + 1 < size; i++)
        dest[n++] = i < w - len ? ' ' : "NA"[i - (w - len)];
    dest[n] = '\0';
    return n;
}

const char *rpt_objective_code(int objective) {
    return objective >= 0 && objective < MF_OBJECTIVES ? mf_objective_code(objective) : "";
}

const char *rpt_objective_name(int objective) {
    return objective >= 0 && objective < MF_OBJECTIVES
               ? res_string_required(OBJECTIVE_NAMES + objective)
               : "";
}

const char *rpt_criterion_name(int criterion) {
    if (criterion >= 0 && criterion <= SORT_RISK_SCORE)
        return res_string_required(CRITERION_NAMES + criterion);
    // The negative sort keys lie outside the 200 run, so each has its own string id.
    if (criterion == SORT_FUND_COUNT) return res_string_required(RPT_TEXT_FUND_COUNT);
    if (criterion == SORT_ASSETS) return res_string_required(RPT_TEXT_ASSETS);
    return "";
}

const char *rpt_comparison_char(int op) {
    switch (op) {
    case CRIT_OP_AT_LEAST:
        return ">";
    case CRIT_OP_EQUAL:
        return "=";
    case CRIT_OP_AT_MOST:
        return "<";
    // A blank rather than an empty string: the criteria header prints the first character with %c,
    // and a zero byte there would end the line early.
    default:
        return " ";
    }
}

StrList *rpt_criteria_header(const FundReport *report) {
    StrList *list = sl_create();
    if (!list || !report) {
        sl_free(list);
        return nullptr;
    }
    const SelectionCriteria &c = report->criteria;
    char name[128];
    // Every step runs only while ok holds, so a failed append skips the rest and the single exit
    // at the end frees the partial list.
    bool ok =
        appendf(list, "%-20.20s %d", res_string_required(RPT_TEXT_YEAR), (int)mf_data_year()) &&
        appendf(list, "%-20.20s %s", res_string_required(RPT_TEXT_SORT),
                rpt_criterion_name(c.sort_key));
    if (ok && report->kind == REPORT_RISK) {
        ok = append(list, res_string_required(RPT_TEXT_RISK));
    } else if (ok) {
        ok = appendf(list, "%-20.20s ", res_string_required(RPT_TEXT_OBJECTIVES));
        // Tracks whether an objective was listed; with none chosen the header says "(All)".
        bool any = false;
        for (int i = 0; ok && i < MF_OBJECTIVES; i++) {
            if (!c.objectives[i]) continue;
            any = true;
            ok = appendf(list, "  %s (%s)", rpt_objective_code(i), rpt_objective_name(i));
        }
        if (ok && !any) ok = append(list, res_string_required(RPT_TEXT_ALL));
        if (ok) ok = appendf(list, "%-20.20s", res_string_required(RPT_TEXT_CRITERIA));
        any = false;
        for (int k = 0; ok && k < CRIT_CONDITIONS; k++) {
            // MF_NA as the value marks a condition that is not set; its operator and show_na flag
            // are then ignored.
            if (mf_is_na(c.value[k])) continue;
            any = true;
            char value[64];
            if (k == MF_MININV)
                format_number(value, sizeof value, c.value[k], FMT_DOLLAR | FMT_COMMAS, 9, 0);
            else
                format_number(value, sizeof value, c.value[k], FMT_PERCENT, 9, 1);
            // Padded by characters, not by bytes as printf would, so the comparison signs line up
            // after names with accents too.
            rpt_fit(name, sizeof name, rpt_criterion_name(k), 18);
            ok = appendf(list, "  %s %c %s%s", name, rpt_comparison_char(c.op[k])[0], value,
                         c.show_na[k] ? res_string_required(RPT_TEXT_OR_NA) : "");
        }
        if (ok && !any) ok = append(list, res_string_required(RPT_TEXT_NONE));
        // Family reports get no families section. A list of names takes precedence over a single
        // text, and with neither the section says "(All)".
        if (ok && report->kind == REPORT_FUNDS) {
            ok = appendf(list, "%-20.20s", res_string_required(RPT_TEXT_FAMILIES));
            if (ok && report->description_list) {
                StrList *names = report->description_list;
                for (StrEntry *e = sl_first(names); ok && e; e = sl_next(names, e))
                    ok = appendf(list, "  %s", rpt_fit(name, sizeof name, sl_text(e), 18));
            } else if (ok && report->description_text) {
                ok =
                    appendf(list, "  %s", rpt_fit(name, sizeof name, report->description_text, 18));
            } else if (ok) {
                ok = append(list, res_string_required(RPT_TEXT_ALL));
            }
        }
    }
    if (ok) ok = append(list, "");
    if (!ok) {
        sl_free(list);
        return nullptr;
    }
    return list;
}

StrList *rpt_fund_columns(void) {
    return rpt_string_list(RPT_FUND_COLUMNS, RPT_FUND_COLUMN_LINES);
}

StrList *rpt_family_columns(void) {
    return rpt_string_list(RPT_FAMILY_COLUMNS, RPT_FAMILY_COLUMN_LINES);
}

void copy_text_to_clipboard(StrList *list) {
    if (!tk_clipboard_available()) {
        // Only a terminal that does not take clipboard text lacks one; say so
        // rather than seem to have copied.
        sl_free(list);
        tk_note_box("%s", res_string_required(RPT_TEXT_TERMINAL_NO_CLIPBOARD));
        return;
    }
    // The report builders return nullptr when memory is short, so a null list is reported as a
    // memory failure.
    if (!list) {
        tk_error_box("%s", res_string_required(RPT_TEXT_NO_COPY_MEMORY));
        return;
    }
    // Two bytes per line cover the "\r\n": lines "ab" and "" need 4 + 2 = 6, and 7 are allocated.
    // The copy loop writes no terminator and relies on the zeroed block for it. Both loops must
    // count alike, or the copy would overrun the block.
    size_t total = 0;
    for (StrEntry *e = sl_first(list); e; e = sl_next(list, e))
        total += strlen(sl_text(e)) + 2;
    char *block = (char *)mem_calloc(total + 1, 1);
    bool ok = block != nullptr;
    if (ok) {
        char *p = block;
        for (StrEntry *e = sl_first(list); e; e = sl_next(list, e)) {
            size_t n = strlen(sl_text(e));
            memcpy(p, sl_text(e), n);
            p += n;
            *p++ = '\r';
            *p++ = '\n';
        }
        // A refused put and a failed allocation end in the same message, shown after both the
        // block and the list are freed.
        ok = tk_clipboard_put_text(block) != 0;
    }
    mem_free(block);
    sl_free(list);
    if (!ok) tk_error_box("%s", res_string_required(RPT_TEXT_NO_COPY_MEMORY));
}
