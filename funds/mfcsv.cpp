// mfcsv: reading fund and family CSV files with libcsv, checking every row,
// and writing the same columns back.
#include "funds/mfcsv.h"

#include "support/utf8.h"

#include <csv.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

struct Row {
    int line;
    std::vector<std::string> fields;
};

struct Parse {
    std::vector<Row> rows;
    Row current;
    int line = 1;
    bool row_started = false;
};

void on_field(void *data, size_t size, void *context) {
    Parse *p = (Parse *)context;
    if (!p->row_started) {
        p->current.line = p->line;
        p->row_started = true;
    }
    p->current.fields.emplace_back(data ? (const char *)data : "", data ? size : 0);
}

void on_row(int, void *context) {
    Parse *p = (Parse *)context;
    if (!p->row_started) p->current.line = p->line;
    p->rows.push_back(std::move(p->current));
    p->current = Row{};
    p->row_started = false;
}

// Splits text into rows; false with a message on a malformed file.
bool parse_csv(const std::string &text, Parse *p, std::string *error) {
    csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0) {
        *error = "out of memory";
        return false;
    }
    size_t start = 0;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3; // a byte-order mark
    bool ok = true;
    // One line at a time, so a field or row knows the line it lies on.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        size_t len = (end == std::string::npos ? text.size() : end + 1) - start;
        if (csv_parse(&parser, text.data() + start, len, on_field, on_row, p) != len) {
            *error = "line " + std::to_string(p->line) + ": " + csv_strerror(csv_error(&parser)) +
                     " (a quote out of place?)";
            ok = false;
            break;
        }
        start += len;
        if (end != std::string::npos) p->line++;
    }
    if (ok && csv_fini(&parser, on_field, on_row, p) != 0) {
        *error = "line " + std::to_string(p->line) + ": a quoted field is not closed";
        ok = false;
    }
    csv_free(&parser);
    return ok;
}

const char *const k_family_columns[] = {"name",
                                        "assets",
                                        "phone",
                                        "city",
                                        "bank_withdrawals",
                                        "telephone_transfers",
                                        "monthly_payouts",
                                        "discount_brokerage",
                                        "ira",
                                        "sep_ira",
                                        "sar_sep",
                                        "403b",
                                        "401k",
                                        "keogh",
                                        "profit_sharing",
                                        "gift_trust",
                                        "variable_annuity"};
enum { FAM_NAME, FAM_ASSETS, FAM_PHONE, FAM_CITY, FAM_FLAGS, FAM_COLUMNS = FAM_FLAGS + 13 };

const char *const k_fund_columns[] = {
    "family", "name",  "qualifier", "objective", "ret1",           "ret3",     "ret5",
    "ret10",  "yield", "load",      "expense",   "min_investment", "bull",     "bear",
    "phone",  "size",  "cash",      "bonds",     "stocks",         "maturity", "dividends"};
enum {
    FUND_FAMILY,
    FUND_NAME,
    FUND_QUALIFIER,
    FUND_OBJECTIVE,
    FUND_MEASURES, // ten measures
    FUND_PHONE = FUND_MEASURES + MF_MEASURES,
    FUND_SIZE,
    FUND_CASH,
    FUND_BONDS,
    FUND_STOCKS,
    FUND_MATURITY,
    FUND_DIVIDENDS,
    FUND_COLUMNS
};
static_assert(sizeof k_fund_columns / sizeof k_fund_columns[0] == FUND_COLUMNS);
static_assert(sizeof k_family_columns / sizeof k_family_columns[0] == FAM_COLUMNS);

const char *const k_dividends[] = {"", "Monthly", "Quarterly", "Semi-annually", "Annually"};

// Where each known column is in the file (-1: absent).
struct Columns {
    std::vector<int> at;
};

bool map_columns(const Row &header, const char *const *names, int count,
                 std::initializer_list<int> required, const std::string &file, Columns *c,
                 std::vector<std::string> *errors) {
    c->at.assign((size_t)count, -1);
    bool ok = true;
    for (size_t i = 0; i < header.fields.size(); i++) {
        const std::string &h = header.fields[i];
        int found = -1;
        for (int k = 0; k < count; k++)
            if (h == names[k]) found = k;
        if (found < 0) {
            errors->push_back(file + " line " + std::to_string(header.line) +
                              ": unknown column \"" + h + "\"");
            ok = false;
        } else if (c->at[(size_t)found] >= 0) {
            errors->push_back(file + " line " + std::to_string(header.line) + ": column \"" + h +
                              "\" appears twice");
            ok = false;
        } else {
            c->at[(size_t)found] = (int)i;
        }
    }
    for (int r : required) {
        if (c->at[(size_t)r] < 0) {
            errors->push_back(file + " line " + std::to_string(header.line) + ": the column \"" +
                              names[r] + "\" is missing");
            ok = false;
        }
    }
    return ok;
}

struct RowReader {
    const Row &row;
    const Columns &cols;
    const std::string &file;
    std::vector<std::string> *errors;
    std::vector<std::string> *warnings;
    bool ok = true;

    std::string where() const { return file + " line " + std::to_string(row.line) + ": "; }
    void fail(const std::string &what) {
        errors->push_back(where() + what);
        ok = false;
    }
    std::string raw(int column) const {
        int at = cols.at[(size_t)column];
        if (at < 0 || (size_t)at >= row.fields.size()) return "";
        return row.fields[(size_t)at];
    }
    // A text cut to size - 1 bytes on a character boundary, into dest.
    void text(int column, const char *name, char *dest, size_t size) {
        std::string t = raw(column);
        if (t.find('\0') != std::string::npos) {
            fail(std::string(name) + " holds a NUL byte");
            return;
        }
        size_t n = utf8_cut(t.c_str(), size - 1);
        if (n < t.size())
            warnings->push_back(where() + name + " cut to " + std::to_string(n) + " bytes");
        memset(dest, 0, size);
        memcpy(dest, t.data(), n);
    }
    // A number, or MF_NA for an empty field or "NA".
    float number(int column, const char *name) {
        std::string t = raw(column);
        size_t b = t.find_first_not_of(" \t"), e = t.find_last_not_of(" \t");
        t = b == std::string::npos ? "" : t.substr(b, e - b + 1);
        if (t.empty() || t == "NA" || t == "N/A") return MF_NA;
        char *end = nullptr;
        errno = 0;
        double v = strtod(t.c_str(), &end);
        bool digits = t.find_first_of("0123456789") != std::string::npos;
        if (!digits || *end != '\0' || errno == ERANGE || !std::isfinite(v) || fabs(v) > 3.0e38 ||
            t.find_first_of("xXpP") != std::string::npos) {
            fail(std::string(name) + " is not a number: \"" + t + "\"");
            return MF_NA;
        }
        return (float)v;
    }
    char flag(int column, const char *name) {
        std::string t = raw(column);
        if (t == "Y" || t == "y") return 'Y';
        if (t == "N" || t == "n" || t.empty()) return 'N';
        fail(std::string(name) + " must be Y or N, not \"" + t + "\"");
        return 'N';
    }
};

} // namespace

bool mfcsv_read(const std::string &families_csv, const std::string &families_name,
                const std::string &funds_csv, const std::string &funds_name, MfbData *data,
                MfCsvResult *result) {
    data->families.clear();
    data->funds.clear();
    std::vector<std::string> &errors = result->errors;
    Parse fam, fnd;
    std::string error;
    if (!parse_csv(families_csv, &fam, &error)) errors.push_back(families_name + " " + error);
    if (!parse_csv(funds_csv, &fnd, &error)) errors.push_back(funds_name + " " + error);
    if (!errors.empty()) return false;
    if (fam.rows.empty()) errors.push_back(families_name + ": no header line");
    if (fnd.rows.empty()) errors.push_back(funds_name + ": no header line");
    if (!errors.empty()) return false;

    Columns fc, uc;
    bool ok = map_columns(fam.rows[0], k_family_columns, FAM_COLUMNS, {FAM_NAME}, families_name,
                          &fc, &errors);
    ok &= map_columns(fnd.rows[0], k_fund_columns, FUND_COLUMNS,
                      {FUND_FAMILY, FUND_NAME, FUND_OBJECTIVE}, funds_name, &uc, &errors);
    if (!ok) return false;

    std::map<std::string, int> family_index;
    for (size_t i = 1; i < fam.rows.size(); i++) {
        const Row &row = fam.rows[i];
        RowReader r{row, fc, families_name, &errors, &result->warnings};
        if (row.fields.size() != fam.rows[0].fields.size()) {
            r.fail("expected " + std::to_string(fam.rows[0].fields.size()) + " fields, found " +
                   std::to_string(row.fields.size()));
            continue;
        }
        MfFamilyRecord rec;
        memset(&rec, 0, sizeof rec);
        r.text(FAM_NAME, "name", rec.name, MF_FAMILY_NAME_SIZE);
        mf_family_set_assets(&rec, r.number(FAM_ASSETS, "assets"));
        r.text(FAM_PHONE, "phone", rec.phone, sizeof rec.phone);
        r.text(FAM_CITY, "city", rec.spare, 24);
        for (int k = 0; k < MF_FAMILY_FLAGS; k++)
            rec.flags[k] = r.flag(FAM_FLAGS + k, k_family_columns[FAM_FLAGS + k]);
        if (rec.name[0] == '\0') r.fail("the family has no name");
        if (!r.ok) continue;
        // Families are found by name: two of the same name would mix their funds.
        if (!family_index.emplace(rec.name, (int)data->families.size()).second) {
            r.fail(std::string("a second family named \"") + rec.name + "\"");
            continue;
        }
        data->families.push_back(rec);
    }
    for (size_t i = 1; i < fnd.rows.size(); i++) {
        const Row &row = fnd.rows[i];
        RowReader r{row, uc, funds_name, &errors, &result->warnings};
        if (row.fields.size() != fnd.rows[0].fields.size()) {
            r.fail("expected " + std::to_string(fnd.rows[0].fields.size()) + " fields, found " +
                   std::to_string(row.fields.size()));
            continue;
        }
        MfbFund f;
        memset(&f, 0, sizeof f);
        char family[MF_FAMILY_NAME_SIZE];
        r.text(FUND_FAMILY, "family", family, sizeof family);
        auto it = family_index.find(family);
        if (it == family_index.end())
            r.fail(std::string("no family named \"") + family + "\"");
        else
            f.family = it->second;
        r.text(FUND_NAME, "name", f.name, MF_FUND_NAME_SIZE);
        if (f.name[0] == '\0') r.fail("the fund has no name");
        r.text(FUND_QUALIFIER, "qualifier", f.detail.qualifier, sizeof f.detail.qualifier);
        std::string code = r.raw(FUND_OBJECTIVE);
        int objective = -1;
        for (int o = 0; o < MF_OBJECTIVES; o++)
            if (code == mf_objective_code(o)) objective = o;
        if (objective < 0) r.fail("unknown objective \"" + code + "\"");
        f.objective = (int16_t)objective;
        f.group = (int16_t)mf_objective_group(objective);
        for (int k = 0; k < MF_MEASURES; k++)
            f.measure[k] = r.number(FUND_MEASURES + k, k_fund_columns[FUND_MEASURES + k]);
        r.text(FUND_PHONE, "phone", f.detail.phone, sizeof f.detail.phone);
        f.detail.size = r.number(FUND_SIZE, "size");
        f.detail.cash = r.number(FUND_CASH, "cash");
        f.detail.bonds = r.number(FUND_BONDS, "bonds");
        f.detail.stocks = r.number(FUND_STOCKS, "stocks");
        f.detail.maturity = r.number(FUND_MATURITY, "maturity");
        std::string div = r.raw(FUND_DIVIDENDS);
        int code_found = div == "N/A" ? 0 : -1;
        for (int d = 0; d < 5; d++)
            if (div == k_dividends[d]) code_found = d;
        if (code_found < 0) r.fail("unknown dividend frequency \"" + div + "\"");
        f.detail.dividends = (int16_t)(code_found < 0 ? 0 : code_found);
        if (r.ok) data->funds.push_back(f);
    }
    if (errors.empty() && data->families.size() > 0x7FFF)
        errors.push_back(families_name + ": more than 32767 families");
    if (errors.empty() && data->funds.size() > 0x7FFF)
        errors.push_back(funds_name + ": more than 32767 funds");
    if (!errors.empty()) return false;
    mfb_rank(data);
    return true;
}

std::string mfcsv_number(float value) {
    if (mf_is_na(value)) return "";
    char buf[64];
    for (int d = 0; d <= 9; d++) {
        snprintf(buf, sizeof buf, "%.*f", d, (double)value);
        if (strtof(buf, nullptr) == value) return buf;
    }
    snprintf(buf, sizeof buf, "%.9g", (double)value);
    return buf;
}

namespace {

std::string quoted(const std::string &text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos &&
        (text.empty() || (text.front() != ' ' && text.back() != ' ' && text.front() != '\t' &&
                          text.back() != '\t')))
        return text;
    std::string q = "\"";
    for (char c : text) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

std::string bounded(const char *text, size_t size) {
    return std::string(text, strnlen(text, size));
}

std::string join(const std::vector<std::string> &fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); i++) {
        if (i) line += ',';
        line += quoted(fields[i]);
    }
    return line + "\n";
}

} // namespace

std::string mfcsv_family_header(void) {
    return join(std::vector<std::string>(k_family_columns, k_family_columns + FAM_COLUMNS));
}

std::string mfcsv_family_row(const MfFamilyRecord &r) {
    std::vector<std::string> f;
    f.push_back(bounded(r.name, MF_FAMILY_NAME_SIZE));
    f.push_back(mfcsv_number(mf_family_assets(&r)));
    f.push_back(bounded(r.phone, sizeof r.phone));
    f.push_back(bounded(r.spare, 24));
    for (int k = 0; k < MF_FAMILY_FLAGS; k++)
        f.push_back(r.flags[k] == 'Y' ? "Y" : "N");
    return join(f);
}

std::string mfcsv_fund_header(void) {
    return join(std::vector<std::string>(k_fund_columns, k_fund_columns + FUND_COLUMNS));
}

std::string mfcsv_fund_row(const char *family_name, const char *name, int objective,
                           const float measure[MF_MEASURES], const MfFundDetail &d) {
    std::vector<std::string> f;
    f.push_back(family_name);
    f.push_back(name);
    f.push_back(bounded(d.qualifier, sizeof d.qualifier));
    f.push_back(mf_objective_code(objective));
    for (int k = 0; k < MF_MEASURES; k++)
        f.push_back(mfcsv_number(measure[k]));
    f.push_back(bounded(d.phone, sizeof d.phone));
    for (float v : {d.size, d.cash, d.bonds, d.stocks, d.maturity})
        f.push_back(mfcsv_number(v));
    int div = d.dividends;
    f.push_back(div >= 0 && div <= 4 ? k_dividends[div] : "");
    return join(f);
}
