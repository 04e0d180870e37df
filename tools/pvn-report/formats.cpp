// formats: report records as CSV or JSON, written through one table of
// named cells per record.
#include "tools/pvn-report/formats.h"

#include "funds/array.h"
#include "funds/fund_report.h"
#include "funds/mfcsv.h"
#include "funds/mfdata.h"
#include "reports/rpt.h"
#include "support/utf8.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One value of a record: a text, or a number (MF_NA for none).
struct Cell {
    bool is_text;
    std::string text;
    float number;
};

// A null pointer becomes an empty text, since std::string cannot be built from null. The cell
// stays a text cell, so JSON shows it as "" and not as null.
Cell text_cell(const char *text) {
    return {true, text ? text : "", 0.0f};
}
Cell number_cell(float value) {
    return {false, "", value};
}

// text with every byte sequence that is not UTF-8 replaced by U+FFFD.
std::string valid_utf8(const std::string &text) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        int bytes = 1;
        uint32_t c = utf8_decode(text.c_str(), (int)at, &bytes);
        if (c == 0xFFFD)
            out += "\xEF\xBF\xBD";
        else
            out.append(text, at, (size_t)bytes);
        // Moves on by at least one byte, so the loop ends even if utf8_decode reports a length of
        // zero.
        at += (size_t)(bytes > 0 ? bytes : 1);
    }
    return out;
}

// A number as text: "" when missing (or not finite, as a damaged file may hold).
std::string number_text(float value) {
    // The empty result serves both formats: csv_field writes it as an empty field and json_value
    // turns it into null, as JSON has no form for NaN or infinity.
    if (mf_is_na(value) || !std::isfinite(value)) return "";
    return mfcsv_number(value);
}

std::string csv_field(const Cell &c) {
    return c.is_text ? mfcsv_quoted(valid_utf8(c.text)) : number_text(c.number);
}

std::string json_value(const Cell &c) {
    if (!c.is_text) {
        std::string n = number_text(c.number);
        return n.empty() ? "null" : n;
    }
    std::string out = "\"";
    // The unsigned type matters: with a signed char the UTF-8 bytes from 0x80 up would be
    // negative, pass the ch < 0x20 test and be escaped one by one instead of copied.
    for (unsigned char ch : valid_utf8(c.text)) {
        switch (ch) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (ch < 0x20 || ch == 0x7F) {
                char esc[8];
                snprintf(esc, sizeof esc, "\\u%04x", ch);
                out += esc;
            } else {
                out += (char)ch;
            }
        }
    }
    return out + "\"";
}

// Writes the records with the column names.
bool write_records(const std::vector<const char *> &names,
                   const std::vector<std::vector<Cell>> &records, ReportFormat format, bool crlf,
                   FILE *out) {
    const char *eol = crlf ? "\r\n" : "\n";
    std::string text;
    // Every format but CSV is written as JSON, so callers deal with FORMAT_TEXT themselves. The
    // names go out unquoted, as they hold no comma or quote.
    if (format == FORMAT_CSV) {
        for (size_t i = 0; i < names.size(); i++)
            text += std::string(i ? "," : "") + names[i];
        text += eol;
        for (const std::vector<Cell> &r : records) {
            for (size_t i = 0; i < r.size(); i++)
                text += (i ? "," : "") + csv_field(r[i]);
            text += eol;
        }
    } else {
        text = "[";
        for (size_t n = 0; n < records.size(); n++) {
            // The comma closes the line before: two records give the lines "[", "{...},", "{...}"
            // and "]", while no records give "[]" on one line. Values find their names by
            // position, so a record must not have more cells than there are names.
            text += std::string(n ? "," : "") + eol + "{";
            for (size_t i = 0; i < records[n].size(); i++)
                text +=
                    std::string(i ? "," : "") + "\"" + names[i] + "\":" + json_value(records[n][i]);
            text += "}";
        }
        text += std::string(records.empty() ? "" : eol) + "]" + eol;
    }
    // The flush brings errors of buffered data, such as a full disk, into the result instead of
    // leaving them to program exit.
    return fwrite(text.data(), 1, text.size(), out) == text.size() && fflush(out) == 0;
}

} // namespace

bool format_fund_records(const FundReport *report, ReportFormat format, bool crlf, FILE *out) {
    // The fund line's columns, in its order, after the fund's full name.
    static const int k_measures[] = {MF_YIELD, MF_RET1, MF_RET3,   MF_RET5,
                                     MF_RET10, MF_LOAD, MF_EXPENSE};
    const std::vector<const char *> names = {"fund",  "qualifier", "family",  "objective",
                                             "yield", "ret1",      "ret3",    "ret5",
                                             "ret10", "load",      "expenses"};
    std::vector<std::vector<Cell>> records;
    char name[MF_FUND_NAME_SIZE + 1];
    // Without a list, or with an empty one, the output is just the header row or "[]".
    for (int i = 0; report->funds && i < report->funds->count; i++) {
        int16_t fund;
        array_get(report->funds, i, &fund);
        FundSummary s = mf_fund_summary(fund);
        MfFundDetail d = mf_fund_detail(fund);
        // Four texts and then the seven measures fill the eleven names above, in the same order.
        // text_cell copies each string, so name can be used again for the next fund.
        std::vector<Cell> r = {text_cell(mf_fund_name(fund, name)), text_cell(d.qualifier),
                               text_cell(mf_family_name(mf_fund_family(fund))),
                               text_cell(rpt_objective_code(s.objective))};
        for (int k : k_measures)
            r.push_back(number_cell(s.measure[k]));
        records.push_back(std::move(r));
    }
    return write_records(names, records, format, crlf, out);
}

bool format_family_records(const FundReport *report, ReportFormat format, bool crlf, FILE *out) {
    const std::vector<const char *> names = {"family",   "funds",          "assets", "load",
                                             "expenses", "min_investment", "ret5"};
    std::vector<std::vector<Cell>> records;
    for (int i = 0; report->funds && i < report->funds->count; i++) {
        FamilyResult fr;
        array_get(report->funds, i, &fr);
        MfFamilyRecord rec = mf_family_record(fr.family);
        // The cells must keep the order of names. A family without a fund list counts as 0 funds,
        // not as a missing value.
        records.push_back({text_cell(mf_family_name(fr.family)),
                           number_cell(fr.funds ? (float)fr.funds->count : 0.0f),
                           number_cell(mf_family_assets(&rec)), number_cell(fr.average[MF_LOAD]),
                           number_cell(fr.average[MF_EXPENSE]), number_cell(fr.average[MF_MININV]),
                           number_cell(fr.average[MF_RET5])});
    }
    return write_records(names, records, format, crlf, out);
}
