// mfcsv: reading fund and family CSV files with libcsv, row by row as the
// bytes come, checking every row, and writing the same columns back.
#include "funds/mfcsv.h"

#include "support/utf8.h"

#include <csv.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

namespace {

// The position of a name in this table is the column's id, given by the enum below. map_header
// finds columns by these names, mfcsv_family_header writes them, and mfcsv_family_row pushes its
// fields in the same order, so a new column has to be added in all of these places.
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
                                        "variable_annuity",
                                        "year"};
enum {
    FAM_NAME,
    FAM_ASSETS,
    FAM_PHONE,
    FAM_CITY,
    FAM_FLAGS,
    // Thirteen flag columns start at FAM_FLAGS (4), so the year is column 17; family_row reads
    // flag k from column FAM_FLAGS + k.
    FAM_YEAR = FAM_FLAGS + 13,
    FAM_COLUMNS
};

const char *const k_fund_columns[] = {
    "family", "name",  "qualifier", "objective",      "ret1",      "ret3", "ret5",  "ret10",
    "yield",  "load",  "expense",   "min_investment", "bull",      "bear", "phone", "size",
    "cash",   "bonds", "stocks",    "maturity",       "dividends", "note"};
enum {
    FUND_FAMILY,
    FUND_NAME,
    FUND_QUALIFIER,
    FUND_OBJECTIVE,
    FUND_MEASURES, // ten measures
    // The measures take columns 4 to 13 and the phone is column 14. Measure k is read from
    // FUND_MEASURES + k, so the names from "ret1" to "bear" must stay in the order of the measure
    // indexes.
    FUND_PHONE = FUND_MEASURES + MF_MEASURES,
    FUND_SIZE,
    FUND_CASH,
    FUND_BONDS,
    FUND_STOCKS,
    FUND_MATURITY,
    FUND_DIVIDENDS,
    FUND_NOTE,
    FUND_COLUMNS
};
// These checks compare only the number of names with the enum; two names swapped in a table still
// compile and would exchange the data of their columns.
static_assert(sizeof k_fund_columns / sizeof k_fund_columns[0] == FUND_COLUMNS);
static_assert(sizeof k_family_columns / sizeof k_family_columns[0] == FAM_COLUMNS);

// The index is the dividend code kept in the fund detail: "Quarterly" is 2, and an empty field is
// 0.
const char *const k_dividends[] = {"", "Monthly", "Quarterly", "Semi-annually", "Annually"};

// The figures a fund can have: a value of the column must lie from low to
// high (below high when open); anything else breaks the reports' columns and
// the projections.
struct Bound {
    int column;
    double low, high;
    // Applies to the high end only: with 0 to 100, a load of 100 is refused while a cash holding
    // of 100 is accepted.
    bool open;
    const char *rule;
};
// Columns without an entry, such as yield, size and maturity, take any number that
// RowReader::number can store.
const Bound k_fund_bounds[] = {
    {(int)FUND_MEASURES + MF_RET1, -1000, 1000, false, "from -1000 to 1000"},
    {(int)FUND_MEASURES + MF_RET3, -1000, 1000, false, "from -1000 to 1000"},
    {(int)FUND_MEASURES + MF_RET5, -1000, 1000, false, "from -1000 to 1000"},
    {(int)FUND_MEASURES + MF_RET10, -1000, 1000, false, "from -1000 to 1000"},
    {(int)FUND_MEASURES + MF_BULL, -1000, 1000, false, "from -1000 to 1000"},
    {(int)FUND_MEASURES + MF_BEAR, -1000, 1000, false, "from -1000 to 1000"},
    {(int)FUND_MEASURES + MF_LOAD, 0, 100, true, "from 0 to below 100"},
    {(int)FUND_MEASURES + MF_EXPENSE, 0, 100, true, "from 0 to below 100"},
    {(int)FUND_MEASURES + MF_MININV, 0, HUGE_VAL, false, "0 or more"},
    {FUND_CASH, 0, 100, false, "from 0 to 100"},
    {FUND_BONDS, 0, 100, false, "from 0 to 100"},
    {FUND_STOCKS, 0, 100, false, "from 0 to 100"},
};

const Bound *bound_of(int column) {
    for (const Bound &b : k_fund_bounds)
        if (b.column == column) return &b;
    return nullptr;
}

// libcsv is fed at most this many bytes at a time, so a field it is still
// collecting is never much longer than MFCSV_FIELD_MAX when it is refused.
const size_t k_piece = 4096;

// Where each known column is in the file (-1: absent), and how many fields
// the header line has.
struct Columns {
    // Indexed by column id, giving the field's position in a row. The header "assets,name" gives
    // at[FAM_NAME] = 1 and at[FAM_ASSETS] = 0.
    std::vector<int> at;
    size_t fields = 0;
};

// What both files fill in.
struct Loader {
    MfbData *data;
    MfCsvResult *result;
    // Family name, as cut to fit its record, to its index in data->families; family_row fills it
    // and fund_row looks names up in it.
    std::map<std::string, int> family_index;
    std::set<std::string> refused; // names of family rows with errors
    bool families_read = true;     // the families file was read to its end
    int year_line = 0;             // the line data->year was read from
    bool full() const { return result->errors.size() >= (size_t)MFCSV_ERRORS_MAX; }
};

// One CSV file being read.
struct CsvFile {
    CsvFile(Loader *l, const std::string &file, bool is_funds)
        : loader(l), name(file), funds(is_funds) {
        memset(&parser, 0, sizeof parser);
    }
    Loader *loader;
    std::string name;
    bool funds;
    // Holds memory of its own once start has succeeded; read_csv releases it with csv_free,
    // directly or through finish, as there is no destructor to do it.
    csv_parser parser;
    Columns cols;
    bool have_header = false;
    int line = 1;     // the line being fed
    int row_line = 0; // the line of the current row's first field (0: none yet)
    // Counts rows with the right number of fields, including those then refused for their
    // contents.
    size_t rows = 0;  // data rows read
    std::vector<std::string> fields;
    // Once set, the callbacks ignore what libcsv still delivers and the reading loops end.
    // Wherever it is set an error is listed too, so a stopped file makes the whole import fail.
    bool stopped = false;

    int where_line() const { return row_line ? row_line : line; }
    std::string at_line(int l) const { return name + " line " + std::to_string(l) + ": "; }
    // A problem that ends the reading of this file.
    void stop(const std::string &what) {
        loader->result->errors.push_back(at_line(where_line()) + what);
        stopped = true;
    }
};

// The character that starts at t[at] (a NUL is character 0), -1 when its
// bytes are not UTF-8 (a stray or missing continuation byte, an overlong
// form, a surrogate, a value past U+10FFFF); moves at past it.
long next_char(const std::string &t, size_t *at) {
    // A field can hold NUL bytes, which a decoder working on a C string would take for the end of
    // the text.
    if (t[*at] == '\0') {
        ++*at;
        return 0;
    }
    int bytes = 1;
    uint32_t c = utf8_decode(t.c_str(), (int)*at, &bytes);
    // U+FFFD may also be a real character of the text, so it counts as malformed only when its own
    // three bytes are not what stands there.
    bool malformed = c == 0xFFFD && t.compare(*at, 3, "\xEF\xBF\xBD") != 0;
    *at += (size_t)bytes;
    return malformed ? -1 : (long)c;
}

// A field's text as a message shows it: at most 40 bytes, control
// characters and bytes that are not UTF-8 as '?', so no input reaches the
// terminal as it is.
std::string shown(const std::string &t) {
    std::string out;
    size_t at = 0;
    while (at < t.size() && out.size() < 40) {
        size_t start = at;
        long c = next_char(t, &at);
        // The -1 for malformed bytes is below 0x20 as well, so this one test also turns them into
        // '?'; it relies on c being signed.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            out += '?';
        else
            out.append(t, start, at - start);
    }
    return at < t.size() ? out + "..." : out;
}

struct RowReader {
    CsvFile &file;
    int line;
    bool ok = true;

    std::string where() const { return file.at_line(line); }
    // Does not look at the error limit: end_row does that after the row, so one bad row may take
    // the list past MFCSV_ERRORS_MAX.
    void fail(const std::string &what) {
        file.loader->result->errors.push_back(where() + what);
        ok = false;
    }
    // Warnings past the first MFCSV_ERRORS_MAX are counted in one line.
    void warn(const std::string &what) {
        // The list is shared by both files and grows to at most MFCSV_ERRORS_MAX + 1 entries; the
        // last one names the file being read when the limit was passed.
        std::vector<std::string> &w = file.loader->result->warnings;
        if (w.size() < (size_t)MFCSV_ERRORS_MAX)
            w.push_back(where() + what);
        else if (w.size() == (size_t)MFCSV_ERRORS_MAX)
            w.push_back(file.name + ": more texts were cut than are listed here");
    }
    // An absent column reads as an empty field, which is how optional columns get their defaults:
    // MF_NA for numbers, N for flags, empty for texts.
    std::string raw(int column) const {
        int at = file.cols.at[(size_t)column];
        if (at < 0 || (size_t)at >= file.fields.size()) return "";
        return file.fields[(size_t)at];
    }
    static std::string control_name(long c) {
        if (c == '\n') return "a line break";
        if (c == '\r') return "a carriage return";
        if (c == '\t') return "a tab";
        if (c == 0) return "a NUL byte";
        char code[32];
        snprintf(code, sizeof code, "U+%04lX", (unsigned long)c);
        return std::string("the control character ") + code;
    }
    // Whether t is UTF-8 without control characters (line feeds allowed when
    // lines is set); fails naming the first fault otherwise.
    bool clean(const std::string &t, const char *name, bool lines) {
        size_t at = 0;
        while (at < t.size()) {
            size_t start = at;
            long c = next_char(t, &at);
            if (c < 0) {
                fail(std::string(name) + " is not valid UTF-8 (byte " + std::to_string(start + 1) +
                     ")");
                return false;
            }
            // Must come before the control character test, which would refuse the line feed. A
            // carriage return is refused even in notes, apart from the CR LF pairs that note has
            // already reduced.
            if (c == '\n' && lines) continue;
            if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
                fail(std::string(name) + " holds " + control_name(c));
                return false;
            }
        }
        return true;
    }
    // A text cut to size - 1 bytes on a character boundary, into dest.
    void text(int column, const char *name, char *dest, size_t size) {
        // Zeroing first leaves an empty string when the text is refused, and the terminating NUL
        // after the copy below, which fills at most size - 1 bytes.
        memset(dest, 0, size);
        std::string t = raw(column);
        if (!clean(t, name, false)) return;
        // The check above has ruled out NUL bytes, so c_str() shows the whole text and n <
        // t.size() means a real cut.
        size_t n = utf8_cut(t.c_str(), size - 1);
        if (n < t.size()) warn(std::string(name) + " cut to " + std::to_string(n) + " bytes");
        memcpy(dest, t.data(), n);
    }
    // A note: lines joined by line feeds (or CR LF), at most MFCSV_NOTE_LINES
    // of at most MF_NOTE_WRITE bytes; longer ones are cut.
    std::vector<std::string> note(int column) {
        std::string t = raw(column);
        // Drops the carriage return of each CR LF, searching from the start every time, so
        // "a\r\r\nb" ends as "a\nb". A lone carriage return stays and is refused below.
        for (size_t at; (at = t.find("\r\n")) != std::string::npos;)
            t.erase(at, 1);
        std::vector<std::string> lines;
        if (t.empty() || !clean(t, "note", true)) return lines;
        // Empty lines are kept: "a\n\nb" gives three lines, and "a\n" gives "a" and an empty line.
        // The last piece has no line feed after it, so the loop ends after storing a line, not
        // before.
        for (size_t start = 0;;) {
            size_t end = t.find('\n', start);
            lines.push_back(t.substr(start, end == std::string::npos ? end : end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        if (lines.size() > MFCSV_NOTE_LINES) {
            warn("note cut to " + std::to_string(MFCSV_NOTE_LINES) + " lines");
            lines.resize(MFCSV_NOTE_LINES);
        }
        for (size_t i = 0; i < lines.size(); i++) {
            size_t n = utf8_cut(lines[i].c_str(), MF_NOTE_WRITE);
            if (n == lines[i].size()) continue;
            warn("note line " + std::to_string(i + 1) + " cut to " + std::to_string(n) + " bytes");
            lines[i].resize(n);
        }
        return lines;
    }
    static std::string trimmed(const std::string &t) {
        size_t b = t.find_first_not_of(" \t"), e = t.find_last_not_of(" \t");
        // A text of blanks only has no first character to keep; substr must not be called with
        // npos.
        return b == std::string::npos ? "" : t.substr(b, e - b + 1);
    }
    // A number, or MF_NA for an empty field or "NA"; bound: what it may be.
    float number(int column, const char *name, const Bound *bound = nullptr) {
        std::string t = trimmed(raw(column));
        if (t.empty() || t == "NA" || t == "N/A") return MF_NA;
        char *end = nullptr;
        // strtod sets errno on a range error but does not clear it on success, so an old value
        // would refuse a good number.
        errno = 0;
        double v = strtod(t.c_str(), &end);
        // strtod also accepts words such as "inf" and "nan", which hold no digit, and hexadecimal
        // such as "0x10", which the search for x and p refuses. A rest such as the "abc" of
        // "12abc" is caught by *end. The limit of 3.0e38 lies below the largest float, so the
        // conversion that follows cannot overflow.
        bool digits = t.find_first_of("0123456789") != std::string::npos;
        if (!digits || *end != '\0' || errno == ERANGE || !std::isfinite(v) || fabs(v) > 3.0e38 ||
            t.find_first_of("xXpP") != std::string::npos) {
            fail(std::string(name) + " is not a number: \"" + shown(t) + "\"");
            return MF_NA;
        }
        // The bounds hold for the value stored: 99.999999999 is stored as 100.
        float stored = (float)v;
        if (bound && (stored < bound->low || stored > bound->high ||
                      (bound->open && stored >= bound->high))) {
            fail(std::string(name) + " must be " + bound->rule + ", not " + shown(t));
            return MF_NA;
        }
        return stored;
    }
    // The text is compared as it is, without trimming. An empty or absent flag means N.
    char flag(int column, const char *name) {
        std::string t = raw(column);
        if (t == "Y" || t == "y") return 'Y';
        if (t == "N" || t == "n" || t.empty()) return 'N';
        fail(std::string(name) + " must be Y or N, not \"" + shown(t) + "\"");
        return 'N';
    }
    // The data year: every row that gives one gives the same.
    void year(int column) {
        std::string t = trimmed(raw(column));
        if (t.empty()) return;
        // At most four digits reach atoi, so it cannot overflow; a sign, a letter or a fifth digit
        // gives -1 for the range test below.
        int v = t.size() <= 4 && t.find_first_not_of("0123456789") == std::string::npos
                    ? atoi(t.c_str())
                    : -1;
        if (v < MFCSV_YEAR_MIN || v > MFCSV_YEAR_MAX) {
            fail("year must be a whole number from " + std::to_string(MFCSV_YEAR_MIN) + " to " +
                 std::to_string(MFCSV_YEAR_MAX) + ", not \"" + shown(t) + "\"");
            return;
        }
        Loader &l = *file.loader;
        // The first row that gives a valid year sets it for the database, even if that row is
        // refused for something else; year_line is kept so that a later conflict can name it.
        if (l.year_line == 0) {
            l.data->year = (int16_t)v;
            l.year_line = line;
        } else if (v != l.data->year) {
            fail("year " + t + " differs from the year " + std::to_string(l.data->year) +
                 " of line " + std::to_string(l.year_line));
        }
    }
};

// Turns the header line into the column positions that RowReader::raw uses. Names must match
// exactly, including case, but may come in any order. It goes through the whole line before
// returning, so unknown, repeated and missing columns are all reported together.
bool map_header(CsvFile &f) {
    const char *const *names = f.funds ? k_fund_columns : k_family_columns;
    int count = f.funds ? (int)FUND_COLUMNS : (int)FAM_COLUMNS;
    std::vector<int> required = {FAM_NAME};
    if (f.funds) required = {FUND_FAMILY, FUND_NAME, FUND_OBJECTIVE};
    std::vector<std::string> &errors = f.loader->result->errors;
    std::string where = f.at_line(f.row_line);
    // -1 marks a column as absent and also lets the loop below notice a name that appears twice.
    f.cols.at.assign((size_t)count, -1);
    f.cols.fields = f.fields.size();
    bool ok = true;
    for (size_t i = 0; i < f.fields.size(); i++) {
        const std::string &h = f.fields[i];
        int found = -1;
        for (int k = 0; k < count; k++)
            if (h == names[k]) found = k;
        if (found < 0) {
            errors.push_back(where + "unknown column \"" + shown(h) + "\"");
            ok = false;
        } else if (f.cols.at[(size_t)found] >= 0) {
            errors.push_back(where + "column \"" + h + "\" appears twice");
            ok = false;
        } else {
            f.cols.at[(size_t)found] = (int)i;
        }
    }
    for (int r : required) {
        if (f.cols.at[(size_t)r] < 0) {
            errors.push_back(where + "the column \"" + names[r] + "\" is missing");
            ok = false;
        }
    }
    return ok;
}

void family_row(CsvFile &f) {
    Loader &l = *f.loader;
    RowReader r{f, f.row_line};
    MfFamilyRecord rec;
    memset(&rec, 0, sizeof rec);
    r.text(FAM_NAME, "name", rec.name, MF_FAMILY_NAME_SIZE);
    mf_family_set_assets(&rec, r.number(FAM_ASSETS, "assets"));
    r.text(FAM_PHONE, "phone", rec.phone, sizeof rec.phone);
    // The city is kept in the record's spare bytes, at most 23 bytes and a NUL; mfcsv_family_row
    // reads the same 24 bytes back.
    r.text(FAM_CITY, "city", rec.spare, 24);
    for (int k = 0; k < MF_FAMILY_FLAGS; k++)
        rec.flags[k] = r.flag(FAM_FLAGS + k, k_family_columns[FAM_FLAGS + k]);
    r.year(FAM_YEAR);
    // Tested only while the row is ok, since a name refused by text is empty too and would get a
    // second message.
    if (r.ok && rec.name[0] == '\0') r.fail("the family has no name");
    if (!r.ok) {
        l.refused.insert(rec.name); // its funds are not reported as well
        return;
    }
    // Families are found by name: two of the same name would mix their funds.
    if (!l.family_index.emplace(rec.name, (int)l.data->families.size()).second) {
        r.fail(std::string("a second family named \"") + rec.name + "\"");
        return;
    }
    l.data->families.push_back(rec);
}

void fund_row(CsvFile &f) {
    Loader &l = *f.loader;
    RowReader r{f, f.row_line};
    MfbFund fund;
    memset(&fund, 0, sizeof fund);
    char family[MF_FAMILY_NAME_SIZE];
    // Cut to the same size as the name in the family record, so that a family name too long for
    // the record is still found.
    r.text(FUND_FAMILY, "family", family, sizeof family);
    // A missing family is not reported when its own text was refused, the families file was not
    // read to its end, or its row was refused. In the last two cases the fund may be stored with
    // family 0, but an error is already listed, so finish_data will not rank or accept the data.
    auto it = l.family_index.find(family);
    if (it != l.family_index.end())
        fund.family = it->second;
    else if (r.ok && l.families_read && !l.refused.count(family)) // one problem, one message
        r.fail(std::string("no family named \"") + family + "\"");
    r.text(FUND_NAME, "name", fund.name, MF_FUND_NAME_SIZE);
    if (r.ok && fund.name[0] == '\0') r.fail("the fund has no name");
    r.text(FUND_QUALIFIER, "qualifier", fund.detail.qualifier, sizeof fund.detail.qualifier);
    std::string code = r.raw(FUND_OBJECTIVE);
    int objective = -1;
    for (int o = 0; o < MF_OBJECTIVES; o++)
        if (code == mf_objective_code(o)) objective = o;
    if (objective < 0) r.fail("unknown objective \"" + shown(code) + "\"");
    fund.objective = (int16_t)objective;
    fund.group = (int16_t)mf_objective_group(objective);
    // Ties a column to its name for messages and to its bounds, if it has any.
    auto figure = [&](int c) { return r.number(c, k_fund_columns[c], bound_of(c)); };
    for (int k = 0; k < MF_MEASURES; k++)
        fund.measure[k] = figure(FUND_MEASURES + k);
    r.text(FUND_PHONE, "phone", fund.detail.phone, sizeof fund.detail.phone);
    fund.detail.size = figure(FUND_SIZE);
    fund.detail.cash = figure(FUND_CASH);
    fund.detail.bonds = figure(FUND_BONDS);
    fund.detail.stocks = figure(FUND_STOCKS);
    fund.detail.maturity = figure(FUND_MATURITY);
    // "N/A" and an empty field both give code 0, "Monthly" gives 1 and "Annually" 4; the spelling
    // must match exactly.
    std::string div = r.raw(FUND_DIVIDENDS);
    int code_found = div == "N/A" ? 0 : -1;
    for (int d = 0; d < 5; d++)
        if (div == k_dividends[d]) code_found = d;
    if (code_found < 0) r.fail("unknown dividend frequency \"" + shown(div) + "\"");
    fund.detail.dividends = (int16_t)(code_found < 0 ? 0 : code_found);
    std::vector<std::string> note = r.note(FUND_NOTE);
    // A fund is stored only when its whole row is good, and always together with its note, because
    // notes[i] belongs to funds[i].
    if (!r.ok) return;
    l.data->funds.push_back(fund);
    l.data->notes.push_back(std::move(note));
}

// The first row of a file is its header; later rows go to fund_row or family_row.
void end_row(CsvFile &f) {
    if (!f.have_header) {
        f.have_header = true;
        if (!map_header(f)) f.stopped = true; // the rows cannot be read without it
        return;
    }
    // Only too few fields need a test here, as on_field stops the file at the first field too
    // many. Such a row is skipped, and reading goes on with the next.
    if (f.fields.size() < f.cols.fields) {
        f.loader->result->errors.push_back(f.at_line(f.row_line) + "expected " +
                                           std::to_string(f.cols.fields) + " fields, found " +
                                           std::to_string(f.fields.size()));
    } else if (f.rows == 0x7FFF) {
        // f.rows counts the rows before this one, so the 32,768th ends up here. Ranks are int16_t,
        // and 32,767 is the highest position one can hold.
        f.stop(std::string("more than 32767 ") + (f.funds ? "funds" : "families") +
               " (a database holds at most 32,767)");
        return;
    } else {
        f.rows++;
        if (f.funds)
            fund_row(f);
        else
            family_row(f);
    }
    // The error list is shared, so problems in the families file count here as well, and a full
    // list also keeps the callers from starting the funds file.
    if (f.loader->full()) {
        f.stopped = true;
        f.loader->result->errors.push_back(f.name + ": stopped after " +
                                           std::to_string(MFCSV_ERRORS_MAX) + " problems");
    }
}

void on_field(void *data, size_t size, void *context) {
    CsvFile &f = *(CsvFile *)context;
    // libcsv goes on to the end of the piece it was given, so fields can still arrive after a
    // stop.
    if (f.stopped) return;
    if (!f.row_line) f.row_line = f.line;
    if (size > MFCSV_FIELD_MAX) {
        f.stop("a field longer than " + std::to_string(MFCSV_FIELD_MAX) + " bytes");
        return;
    }
    // Before the header line the limit is the number of known columns.
    size_t most = f.have_header ? f.cols.fields
                  : f.funds     ? (size_t)FUND_COLUMNS
                                : (size_t)FAM_COLUMNS;
    // Refusing the first field too many, rather than waiting for the row's end, keeps a row of
    // endless commas from filling memory.
    if (f.fields.size() >= most) {
        std::string n = std::to_string(most);
        f.stop(f.have_header ? "more than the header line's " + n + " fields"
                             : "more than " + n + " columns (each known column at most once)");
        return;
    }
    f.fields.emplace_back(data ? (const char *)data : "", data ? size : 0);
}

// Called by libcsv after the row's last field. Clearing the fields and row_line here makes the
// next field start a new row.
void on_row(int, void *context) {
    CsvFile &f = *(CsvFile *)context;
    if (f.stopped) return;
    if (!f.row_line) f.row_line = f.line;
    end_row(f);
    f.fields.clear();
    f.row_line = 0;
}

// Feeds bytes of the file to the parser one line (or piece of a long line)
// at a time, so every field and row knows the line it lies on.
void feed(CsvFile &f, const char *s, size_t n) {
    while (n > 0 && !f.stopped) {
        // A piece ends just after its first line feed, or at 4096 bytes. A line of 10,000 bytes
        // goes in as 4096, 4096 and 1808 bytes, and the line number moves on only after the last.
        size_t len = std::min(n, k_piece);
        const char *nl = (const char *)memchr(s, '\n', len);
        if (nl) len = (size_t)(nl - s) + 1;
        // csv_parse returns the number of bytes it processed; fewer than it was given means an
        // error, which csv_error then names.
        if (csv_parse(&f.parser, s, len, on_field, on_row, &f) != len) {
            if (!f.stopped)
                f.stop(std::string(csv_strerror(csv_error(&f.parser))) +
                       " (a quote out of place?)");
            return;
        }
        // entry_pos is how much libcsv has collected of a field still open. on_field sees a field
        // only when it ends, so without this test an unclosed quote would gather the rest of the
        // file in memory.
        if (!f.stopped && f.parser.entry_pos > MFCSV_FIELD_MAX)
            f.stop("a field longer than " + std::to_string(MFCSV_FIELD_MAX) + " bytes");
        // Moved on after parsing, because the callbacks run inside csv_parse and take their line
        // number from here.
        if (nl) f.line++;
        s += len;
        n -= len;
    }
}

void finish(CsvFile &f) {
    // Also delivers a last row that has no line feed after it, so the callbacks may run here and
    // may stop the file; the header test therefore has to come afterwards.
    if (!f.stopped && csv_fini(&f.parser, on_field, on_row, &f) != 0)
        f.stop("a quoted field is not closed");
    if (!f.stopped && !f.have_header)
        f.loader->result->errors.push_back(f.name + ": no header line");
    csv_free(&f.parser);
}

bool start(CsvFile &f) {
    // CSV_STRICT makes a misplaced quote an error instead of part of the text, and CSV_STRICT_FINI
    // makes csv_fini fail on a quoted field left open.
    if (csv_init(&f.parser, CSV_STRICT | CSV_STRICT_FINI) != 0) {
        f.loader->result->errors.push_back(f.name + ": out of memory");
        return false;
    }
    return true;
}

const char k_bom[] = "\xEF\xBB\xBF"; // a byte-order mark

// Reads one file through read(buffer, size) -> bytes (0 at the end, -1 on an
// error); false when it could not be read.
template <typename Read> bool read_csv(CsvFile &f, Read read) {
    // Returns true because start has already listed the problem; false would make mfcsv_read_files
    // add that the file cannot be read.
    if (!start(f)) return true;
    std::vector<char> buffer(64 * 1024);
    bool first = true, ok = true;
    while (!f.stopped) {
        long n = read(buffer.data(), buffer.size());
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        // Left in place, the mark would become part of the first column's name, and map_header
        // would refuse it as unknown.
        size_t skip = first && n >= 3 && memcmp(buffer.data(), k_bom, 3) == 0 ? 3 : 0;
        first = false;
        feed(f, buffer.data() + skip, (size_t)n - skip);
    }
    // After a read error the parser is only released: csv_fini would deliver a row that may have
    // been cut off in the middle.
    if (ok)
        finish(f);
    else
        csv_free(&f.parser);
    return ok;
}

// Ranks are computed only when nothing at all was refused. Errors already in result count too, and
// nothing here clears them, so callers pass an empty result. On false, data may hold the rows
// accepted so far.
bool finish_data(MfbData *data, MfCsvResult *result) {
    if (!result->errors.empty()) return false;
    mfb_rank(data);
    return true;
}

// data->note is left as it is; no CSV column supplies the version record's free text.
void reset(MfbData *data) {
    data->year = 0;
    data->families.clear();
    data->funds.clear();
    data->notes.clear();
}

} // namespace

bool mfcsv_read(const std::string &families_csv, const std::string &families_name,
                const std::string &funds_csv, const std::string &funds_name, MfbData *data,
                MfCsvResult *result) {
    reset(data);
    Loader l{data, result, {}, {}};
    const std::string *texts[2] = {&families_csv, &funds_csv};
    const std::string *names[2] = {&families_name, &funds_name};
    // The families file must come first, since fund_row looks up each fund's family in what it
    // left behind.
    for (int i = 0; i < 2 && !l.full(); i++) {
        CsvFile f(&l, *names[i], i == 1);
        size_t at = 0;
        read_csv(f, [&](char *buf, size_t size) {
            // At the end of the text n is 0, which read_csv takes as the end of the file.
            size_t n = std::min(size, texts[i]->size() - at);
            memcpy(buf, texts[i]->data() + at, n);
            at += n;
            return (long)n;
        });
        if (i == 0) l.families_read = !f.stopped;
    }
    return finish_data(data, result);
}

bool mfcsv_read_files(const std::string &families_path, const std::string &funds_path,
                      MfbData *data, MfCsvResult *result) {
    reset(data);
    Loader l{data, result, {}, {}};
    const std::string *paths[2] = {&families_path, &funds_path};
    for (int i = 0; i < 2 && !l.full(); i++) {
        FILE *in = fopen(paths[i]->c_str(), "rb");
        CsvFile f(&l, *paths[i], i == 1);
        bool ok = in && read_csv(f, [&](char *buf, size_t size) {
                      size_t n = fread(buf, 1, size, in);
                      // fread may return some bytes before an error; they are passed on, and the
                      // error shows on the next call, which returns none.
                      return n == 0 && ferror(in) ? -1L : (long)n;
                  });
        if (in) fclose(in);
        if (!ok) {
            result->errors.push_back("cannot read " + *paths[i]);
            // Without the families file the funds are not read, as each would be reported for its
            // missing family.
            break;
        }
        if (i == 0) l.families_read = !f.stopped;
    }
    return finish_data(data, result);
}

std::string mfcsv_number(float value) {
    if (mf_is_na(value)) return "";
    char buf[64];
    // Takes the fewest decimals that read back as the same float: 4.75 is tried as "5", "4.8" and
    // then "4.75". Even the largest float, with 39 digits and nine decimals, fits the buffer.
    for (int d = 0; d <= 9; d++) {
        snprintf(buf, sizeof buf, "%.*f", d, (double)value);
        if (strtof(buf, nullptr) == value) return buf;
    }
    // Reached by values such as 1e-12, which nine decimals cannot show; nine significant digits
    // are enough to restore any float.
    snprintf(buf, sizeof buf, "%.9g", (double)value);
    return buf;
}

std::string mfcsv_quoted(const std::string &text) {
    // Besides separators, quotes and line breaks, blanks at either end need quoting, because
    // libcsv drops them around an unquoted field.
    if (text.find_first_of(",\"\r\n") == std::string::npos &&
        (text.empty() || (text.front() != ' ' && text.back() != ' ' && text.front() != '\t' &&
                          text.back() != '\t')))
        return text;
    std::string q = "\"";
    for (char c : text) {
        // A quote inside is doubled: say "hi" becomes "say ""hi""".
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

namespace {

std::string bounded(const char *text, size_t size) {
    // Stops at the array's end, so a record text that fills its array without a NUL is not read
    // past it.
    return std::string(text, strnlen(text, size));
}

std::string join(const std::vector<std::string> &fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); i++) {
        if (i) line += ',';
        line += mfcsv_quoted(fields[i]);
    }
    return line + "\n";
}

} // namespace

std::string mfcsv_family_header(void) {
    return join(std::vector<std::string>(k_family_columns, k_family_columns + FAM_COLUMNS));
}

// The fields must be pushed in the order of k_family_columns; no column ids are used here, so
// nothing checks it.
std::string mfcsv_family_row(const MfFamilyRecord &r, int year) {
    std::vector<std::string> f;
    f.push_back(bounded(r.name, MF_FAMILY_NAME_SIZE));
    f.push_back(mfcsv_number(mf_family_assets(&r)));
    f.push_back(bounded(r.phone, sizeof r.phone));
    f.push_back(bounded(r.spare, 24));
    for (int k = 0; k < MF_FAMILY_FLAGS; k++)
        f.push_back(r.flags[k] == 'Y' ? "Y" : "N");
    // A year import would refuse is left out (the import then takes --year).
    f.push_back(year >= MFCSV_YEAR_MIN && year <= MFCSV_YEAR_MAX ? std::to_string(year) : "");
    return join(f);
}

std::string mfcsv_fund_header(void) {
    return join(std::vector<std::string>(k_fund_columns, k_fund_columns + FUND_COLUMNS));
}

// The order of the pushes must match k_fund_columns. The row reads back through fund_row, provided
// that the family is in the families file.
std::string mfcsv_fund_row(const char *family_name, const char *name, int objective,
                           const float measure[MF_MEASURES], const MfFundDetail &d,
                           const std::vector<std::string> &note) {
    std::vector<std::string> f;
    f.push_back(family_name);
    f.push_back(name);
    f.push_back(bounded(d.qualifier, sizeof d.qualifier));
    f.push_back(mf_objective_code(objective));
    for (int k = 0; k < MF_MEASURES; k++)
        f.push_back(mfcsv_number(measure[k]));
    f.push_back(bounded(d.phone, sizeof d.phone));
    // The order is that of FUND_SIZE to FUND_MATURITY.
    for (float v : {d.size, d.cash, d.bonds, d.stocks, d.maturity})
        f.push_back(mfcsv_number(v));
    int div = d.dividends;
    // A code outside 0 to 4 is written as an empty field, which an import reads as 0.
    f.push_back(div >= 0 && div <= 4 ? k_dividends[div] : "");
    std::string lines;
    // The lines become one field with line feeds between them, which join puts in quotes and
    // RowReader::note splits again.
    for (size_t i = 0; i < note.size(); i++)
        lines += (i ? "\n" : "") + note[i];
    f.push_back(lines);
    return join(f);
}
