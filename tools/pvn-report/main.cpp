// pvn-report: the fund screen, the family screen and the risk analysis on
// the command line, printing exactly the report text that the report
// window's Copy puts on the clipboard (lines end in "\n", or "\r\n" with
// --crlf, which gives the clipboard's bytes), or with --format csv|json the
// same report lines as records for other programs (formats.h).
//
// Exit status: 0 a report was printed; 1 nothing matched, the profile allows
// no fund report, memory ran out or the report could not be written (the
// program's message on stderr); 2 the command line is wrong; 3 the database
// could not be opened.
#include "funds/array.h"
#include "funds/criteria.h"
#include "funds/family_screen.h"
#include "funds/mfdata.h"
#include "ports/headless/headless.h"
#include "reports/fund_windows.h"
#include "reports/rpt.h"
#include "risk/risk.h"
#include "support/messages.h"
#include "tools/pvn-report/formats.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

// The family report's text, from the family report module when it is linked in.
StrList *family_report_text(const FundReport *report) __attribute__((weak));

namespace {

enum { EXIT_NOTHING = 1, EXIT_USAGE = 2, EXIT_DATABASE = 3 };

// Measures with conditions, by option name.
const char *const MEASURE_NAMES[CRIT_CONDITIONS] = {"ret1",  "ret3", "ret5",     "ret10",
                                                    "yield", "load", "expenses", "min-investment"};

// The keys are also the values that main accepts for --sort (through keys_of), so the .at lookups
// in run_funds and run_risk find their entry.
const std::map<std::string, int> FUND_SORT_KEYS = {
    {"ret1", MF_RET1},        {"ret3", MF_RET3},
    {"ret5", MF_RET5},        {"ret10", MF_RET10},
    {"yield", MF_YIELD},      {"load", MF_LOAD},
    {"expenses", MF_EXPENSE}, {"min-investment", MF_MININV}};
// Fund count and assets are not measures, so SORT_ keys stand beside MF_ numbers here; the two
// sets must not overlap.
const std::map<std::string, int> FAMILY_SORT_KEYS = {
    {"funds", SORT_FUND_COUNT}, {"assets", SORT_ASSETS},       {"load", MF_LOAD},
    {"expenses", MF_EXPENSE},   {"min-investment", MF_MININV}, {"ret5", MF_RET5}};
// The position of a name is its index in SelectionCriteria::flags, so the order here must match
// the order of the flags. main offers the same names for --offers.
const char *const FAMILY_FLAGS[MF_FAMILY_FLAGS] = {"bank-withdrawals",
                                                   "telephone-transfers",
                                                   "monthly-payouts",
                                                   "discount-brokerage",
                                                   "ira",
                                                   "sep-ira",
                                                   "sar-sep",
                                                   "403b",
                                                   "401k",
                                                   "keogh",
                                                   "profit-sharing",
                                                   "gift-trust",
                                                   "variable-annuity"};

// Options that hold for all three reports. main binds them to the top-level app, and each run
// function gets them beside its own arguments.
struct Common {
    std::string db;
    bool crlf = false;
    std::string format = "text";
    ReportFormat kind() const {
        return format == "csv" ? FORMAT_CSV : format == "json" ? FORMAT_JSON : FORMAT_TEXT;
    }
};

// Conditions stay as typed until run_funds parses them, and an empty string means that the option
// was not given. Their index is the position in MEASURE_NAMES.
struct FundArgs {
    std::vector<std::string> objectives, families, no_na;
    std::string conditions[CRIT_CONDITIONS];
    std::string sort = "ret5";
};

struct FamilyArgs {
    std::vector<std::string> objectives, offers;
    std::string ret5, load, expenses, min_investment;
    std::string sort = "ret5";
};

// age, horizon and choice belong to required options, so their initial values do not reach
// run_risk. The other values are the defaults that the help shows.
struct RiskArgs {
    int age = 0, horizon = -1, choice = 0, weight = 3, screening = 30, period = 5;
    bool include_sector = false, include_international = false;
    std::string sort = "risk";
};

// Returns the exit status so that a caller can report and leave in one statement.
int usage(const std::string &message) {
    fprintf(stderr, "pvn-report: %s\n", message.c_str());
    return EXIT_USAGE;
}

// An objective by its code (any case) or its number.
int objective_of(const std::string &s) {
    for (int i = 0; i < MF_OBJECTIVES; i++)
        if (strcasecmp(s.c_str(), mf_objective_code(i)) == 0) return i;
    char *end = nullptr;
    errno = 0;
    long n = strtol(s.c_str(), &end, 10);
    // The test for an empty text is needed because strtol reads "" as 0 with nothing left over.
    // "7" gives 7, while "7x" fails on the rest and "23" on the range when there are 23
    // objectives.
    if (!s.empty() && *end == '\0' && errno == 0 && n >= 0 && n < MF_OBJECTIVES) return (int)n;
    return -1;
}

bool read_objectives(const std::vector<std::string> &list, SelectionCriteria *c,
                     std::string *error) {
    // Drops whatever crit_default marked, so only the listed objectives count. After an error c is
    // left partly filled, and the callers give up without using it.
    memset(c->objectives, 0, sizeof c->objectives);
    for (const std::string &s : list) {
        int i = objective_of(s);
        if (i < 0) {
            *error = "unknown objective '" + s + "' (codes G, SC, GI, ... MB or 0-22)";
            return false;
        }
        c->objectives[i] = 1;
    }
    return true;
}

// "[>|=|<]number", with an optional '%' after it or '$' and ',' in it.
bool read_condition(const std::string &text, int default_op, float *value, int16_t *op,
                    std::string *error) {
    std::string s = text;
    int o = default_op;
    if (!s.empty() && (s[0] == '>' || s[0] == '=' || s[0] == '<')) {
        // There is no strict comparison: '>' selects the at-least operator and '<' the at-most
        // one. Without a sign the caller's default_op stays.
        o = s[0] == '>' ? CRIT_OP_AT_LEAST : s[0] == '=' ? CRIT_OP_EQUAL : CRIT_OP_AT_MOST;
        s.erase(0, 1);
    }
    std::string digits;
    for (size_t i = 0; i < s.size(); i++) {
        char ch = s[i];
        // "<$2,500" leaves the digits 2500 with the at-most operator. A '%' is dropped only as the
        // last character; elsewhere it stays in digits, where strtod stops at it and the text is
        // refused.
        if (ch == '$' || ch == ',' || (ch == '%' && i + 1 == s.size())) continue;
        digits += ch;
    }
    char *end = nullptr;
    errno = 0;
    double v = strtod(digits.c_str(), &end);
    // A lone ">" or "$" leaves no digits, and strtod itself accepts "inf" and "nan", hence the
    // tests beside the one for leftover text. value and op are written only after all tests pass,
    // so a refused text leaves them unset.
    if (digits.empty() || *end != '\0' || errno != 0 || !std::isfinite(v) || std::fabs(v) > 1e9) {
        *error = "'" + text + "' is not a condition such as >10, =5.5 or <3";
        return false;
    }
    *value = (float)v;
    *op = (int16_t)o;
    return true;
}

// The result indexes the show_na array of the criteria, just as the loop over MEASURE_NAMES in
// run_funds indexes value and op.
int measure_of(const std::string &name) {
    for (int k = 0; k < CRIT_CONDITIONS; k++)
        if (name == MEASURE_NAMES[k]) return k;
    return -1;
}

int cannot_write(void) {
    fprintf(stderr, "pvn-report: cannot write the report\n");
    return EXIT_NOTHING;
}

// Writes the lines (consumed) to stdout, through its buffer of a few pages
// (main): few writes, and no copy of the whole report made first. False when
// a write failed.
bool put_lines(StrList *lines, bool crlf) {
    bool ok = true;
    const char *eol = crlf ? "\r\n" : "\n";
    size_t eol_size = strlen(eol);
    // Testing ok before each line ends the output at the first failed write; the list is still
    // freed below.
    for (StrEntry *e = sl_first(lines); ok && e; e = sl_next(lines, e)) {
        const char *text = sl_text(e);
        size_t n = strlen(text);
        ok = fwrite(text, 1, n, stdout) == n && fwrite(eol, 1, eol_size, stdout) == eol_size;
    }
    sl_free(lines);
    // fflush stands first so that it runs even after a failed write. A report smaller than the
    // buffer reaches its destination only here, so a full disk may show up at this point alone.
    return fflush(stdout) == 0 && ok;
}

// Opens the database "PVN": in the folder given (and only there), or along
// the program's own search from the current folder.
bool open_database(const Common &c) {
    if (!c.db.empty()) {
        // Changes the folder of the whole process. A relative --db is resolved against the folder
        // the program was started in.
        if (chdir(c.db.c_str()) != 0) {
            fprintf(stderr, "pvn-report: cannot enter %s\n", c.db.c_str());
            return false;
        }
        // These variables could send the search to other folders, so they are removed before
        // mf_open when a folder is named. Without --db they stay in force.
        unsetenv("DBDPATH");
        unsetenv("DBFPATH");
    }
    // Has to come before mf_open, so that the database is already opened in read-only mode.
    mf_set_read_only(true);
    return mf_open(); // the reason is on stderr
}

// Prints the records of a report in a format other than text; an empty
// report gives the header or the empty array (and the status of nothing found).
int print_records(const FundReport *r, const Common &common, int status) {
    // The kind decides how the elements of r->funds are read: FamilyResult for a family report,
    // int16 fund numbers for the others. The wrong writer would misread the array.
    bool written = r->kind == REPORT_FAMILIES
                       ? format_family_records(r, common.kind(), common.crlf, stdout)
                       : format_fund_records(r, common.kind(), common.crlf, stdout);
    // A failed write overrides the status passed in; otherwise an empty report keeps its status 1
    // although a header or an empty array was printed.
    return written ? status : cannot_write();
}

// Prints the fund report of a result (int16 fund numbers or risk entries).
int print_fund_report(DynArray *result, StrList *names, const SelectionCriteria *c, int sort_key,
                      const Common &common) {
    // The risk score is no key for the plain fund list whose default is set here, so MF_RET5 takes
    // its place.
    sort_default_set(CRIT_FUNDS, sort_key == SORT_RISK_SCORE ? MF_RET5 : sort_key);
    FundReport *r = report_make(result, names, nullptr, c);
    if (!r) return EXIT_NOTHING;
    // Only a risk report that is wanted in another order is sorted again. The key goes into the
    // report's criteria first, because report_sort is given nothing but the report.
    if (r->kind == REPORT_RISK && sort_key != SORT_RISK_SCORE) {
        r->criteria.sort_key = (int16_t)sort_key;
        report_sort(r);
    }
    int status = 0;
    if (r->funds->count == 0) {
        tk_note_box("%s", rpt_string(RPT_NO_FUNDS));
        status = EXIT_NOTHING;
    }
    // Records are printed even when no fund matched, so a reading program still gets a valid
    // header or array. The text form prints nothing to stdout in that case.
    if (common.kind() != FORMAT_TEXT) {
        status = print_records(r, common, status);
    } else if (status == 0) {
        StrList *text = report_text(r);
        if (!text) {
            tk_error_box("%s", message_text(MSG_OUT_OF_MEMORY));
            status = EXIT_NOTHING;
        } else if (!put_lines(text, common.crlf)) {
            status = cannot_write();
        }
    }
    // Reached with a full, an empty or a failed report alike; the text lines are a separate list
    // that put_lines has already freed.
    fund_report_free(r);
    return status;
}

// Checks the options before it opens the database, so those errors can return at once. Family
// names can be looked up only in the open database, which is why that error path has to free names
// and close first.
int run_funds(const Common &common, const FundArgs &a) {
    SelectionCriteria c = crit_default(CRIT_FUNDS);
    std::string error;
    if (!read_objectives(a.objectives, &c, &error)) return usage(error);
    for (int k = 0; k < CRIT_CONDITIONS; k++) {
        // An option not given keeps the value and operator of crit_default.
        if (a.conditions[k].empty()) continue;
        float value;
        int16_t op;
        // The default operator of this measure is passed in, so "--ret1 10" and "--ret1 >10" mean
        // the same when that default is at least.
        if (!read_condition(a.conditions[k], c.op[k], &value, &op, &error))
            return usage("--" + std::string(MEASURE_NAMES[k]) + ": " + error);
        c.value[k] = value;
        c.op[k] = op;
    }
    for (const std::string &m : a.no_na) {
        int k = measure_of(m);
        if (k < 0) return usage("--no-na: unknown measure '" + m + "'");
        c.show_na[k] = 0;
    }
    int key = FUND_SORT_KEYS.at(a.sort);
    if (!open_database(common)) return EXIT_DATABASE;
    // Stays null when no --family is given, which differs from an empty list.
    StrList *names = nullptr;
    if (!a.families.empty()) {
        names = sl_create();
        for (const std::string &f : a.families) {
            int n = mf_family_find(f.c_str());
            if (n < 0) {
                sl_free(names);
                mf_close();
                return usage("no family named '" + f + "'");
            }
            crit_select_family(&c, n, true);
            sl_append(names, f.c_str(), 0);
        }
    }
    c.sort_key = (int16_t)key;
    int status = print_fund_report(screen_funds(names, &c), names, &c, key, common);
    // Freed only after print_fund_report returns, since the report made with this list lives until
    // the end of that call.
    sl_free(names);
    mf_close();
    return status;
}

int run_families(const Common &common, const FamilyArgs &a) {
    SelectionCriteria c = crit_default(CRIT_FAMILIES);
    std::string error;
    if (!read_objectives(a.objectives, &c, &error)) return usage(error);
    if (!a.offers.empty()) {
        // The first --offers replaces the default wishes as a whole instead of adding to them.
        // Without the option the flags of crit_default stay.
        memset(c.flags, 0, sizeof c.flags);
        for (const std::string &o : a.offers) {
            int f = -1;
            for (int i = 0; i < MF_FAMILY_FLAGS; i++)
                if (o == FAMILY_FLAGS[i]) f = i;
            // Skipping "none" leaves the flags cleared above, which is how it asks for no service
            // at all. Beside other names it has no effect.
            if (o == "none") continue;
            if (f < 0) return usage("--offers: unknown service or account '" + o + "'");
            c.flags[f] = 1;
        }
    }
    // Each option has one fixed direction, which serves both as the default operator and as the
    // only one accepted. The text pointers refer to a, which outlives the loop.
    struct {
        const std::string *text;
        int k, op;
        const char *name;
    } fields[] = {{&a.ret5, MF_RET5, CRIT_OP_AT_LEAST, "--ret5"},
                  {&a.load, MF_LOAD, CRIT_OP_AT_MOST, "--load"},
                  {&a.expenses, MF_EXPENSE, CRIT_OP_AT_MOST, "--expenses"},
                  {&a.min_investment, MF_MININV, CRIT_OP_AT_MOST, "--min-investment"}};
    for (auto &f : fields) {
        // Clears the default condition first, so an option not given sets no limit. run_funds
        // differs here: it keeps the defaults.
        c.value[f.k] = MF_NA;
        c.op[f.k] = (int16_t)f.op;
        if (f.text->empty()) continue;
        int16_t op;
        float value;
        if (!read_condition(*f.text, f.op, &value, &op, &error))
            return usage(std::string(f.name) + ": " + error);
        c.value[f.k] = value;
        // read_condition also accepts the other operators, so they are refused here: "--ret5 6"
        // and "--ret5 >6" pass, while "--ret5 =6" and "--ret5 <6" are usage errors.
        if (op != f.op)
            return usage(std::string(f.name) + ": the family screen takes " +
                         (f.op == CRIT_OP_AT_LEAST ? "'>'" : "'<'") + " only");
    }
    // A weak function that is not linked in has a null address, and calling it would crash. The
    // test stands before the choice of format, so it ends csv and json runs too.
    if (!family_report_text) return usage("family reports are not in this build");
    int key = FAMILY_SORT_KEYS.at(a.sort);
    c.sort_key = (int16_t)key;
    sort_default_set(CRIT_FAMILIES, key);
    if (!open_database(common)) return EXIT_DATABASE;
    int status = 0;
    FundReport *r = screen_families(&c);
    if (!r) {
        tk_error_box("%s", message_text(MSG_OUT_OF_MEMORY));
        status = EXIT_NOTHING;
    } else if (!r->funds || r->funds->count == 0) {
        // The note is given in every format; csv and json also print their header or empty array,
        // with status 1 either way.
        tk_note_box("%s", rpt_string(RPT_NO_GROUPS));
        status =
            common.kind() == FORMAT_TEXT ? EXIT_NOTHING : print_records(r, common, EXIT_NOTHING);
    } else if (common.kind() != FORMAT_TEXT) {
        // The key is stored in the criteria as well as used for sorting, so the report's record of
        // its order agrees with its lines.
        r->criteria.sort_key = (int16_t)key;
        sort_family_list(r, key);
        status = print_records(r, common, 0);
    } else {
        r->criteria.sort_key = (int16_t)key;
        sort_family_list(r, key);
        StrList *text = family_report_text(r);
        if (!text) {
            tk_error_box("%s", message_text(MSG_OUT_OF_MEMORY));
            status = EXIT_NOTHING;
        } else if (!put_lines(text, common.crlf)) {
            status = cannot_write();
        }
    }
    fund_report_free(r);
    mf_close();
    return status;
}

int run_risk(const Common &common, const RiskArgs &a) {
    // Starts from the defaults so that answers without an option are filled too. The ranges
    // checked in main reach 150 at most, so the casts to int16_t lose nothing.
    InterviewAnswers answers = answers_default();
    answers.age = (int16_t)a.age;
    answers.horizon = (int16_t)a.horizon;
    answers.risk_profile = (int16_t)a.choice;
    answers.risk_weight = (int16_t)a.weight;
    answers.screening = (int16_t)a.screening;
    // The options say what to include but the answers what to exclude, so the sense is turned
    // round: without the option the funds are excluded.
    answers.exclude_sector = a.include_sector ? 0 : 1;
    answers.exclude_international = a.include_international ? 0 : 1;
    answers.period = (int16_t)a.period;
    bool allowed = false;
    const char *profile = risk_profile_name(&answers, &allowed);
    // The profile follows from the answers alone, so a refusal comes before the database is opened
    // and nothing needs closing.
    if (!allowed) {
        fprintf(stderr, "pvn-report: %s: no fund report for this profile\n", profile);
        return EXIT_NOTHING;
    }
    // "risk" is not in FUND_SORT_KEYS, and .at would throw for it, so it is handled first.
    int key = a.sort == "risk" ? SORT_RISK_SCORE : FUND_SORT_KEYS.at(a.sort);
    if (!open_database(common)) return EXIT_DATABASE;
    SelectionCriteria c = crit_load(CRIT_RISK);
    int status = print_fund_report(risk_analysis(&answers), nullptr, &c, key, common);
    mf_close();
    return status;
}

// A std::map is walked in key order, so the help lists the names alphabetically and not as the
// tables are written.
std::vector<std::string> keys_of(const std::map<std::string, int> &m) {
    std::vector<std::string> v;
    for (auto &p : m)
        v.push_back(p.first);
    return v;
}

} // namespace

int main(int argc, char **argv) {
    // Reports go out in blocks of a few pages, also to a terminal.
    static char out_buffer[32768];
    // Must come before the first output to stdout. The buffer is static because stdout is still
    // flushed at exit, after main has returned.
    setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);
    hl_reset();
    CLI::App app{"pvn-report: fund, family and risk analysis reports as the report windows "
                 "copy them"};
    // Asks for exactly one report name; the last return of main relies on it.
    app.require_subcommand(1);
    Common common;
    app.add_option("--db", common.db, "Folder holding PVN.dbd and its data files")
        ->check(CLI::ExistingDirectory);
    app.add_flag("--crlf", common.crlf, "End lines with CR LF, as on the clipboard");
    app.add_option("--format", common.format,
                   "text: the report as Copy gives it; csv: a header row and one row per "
                   "report line; json: an array with one object per report line")
        ->check(CLI::IsMember({"text", "csv", "json"}))
        ->capture_default_str();
    // The options above may also come after the report's name.
    app.fallthrough();

    // CLI11 keeps references to these members and fills them in app.parse, so the argument structs
    // must stay alive until then.
    FundArgs fa;
    CLI::App *funds = app.add_subcommand("funds", "The fund screen (Compare, Individual Funds)");
    funds->add_option("--objective", fa.objectives, "Wanted objective (code or 0-22); repeatable");
    funds->add_option("--family", fa.families, "Wanted fund family (its exact name); repeatable");
    // One option for each name, such as --ret1, bound to the condition of the same index. The help
    // text relies on the names being in the order of the MF_ numbers, with the returns and the
    // yield before MF_LOAD.
    for (int k = 0; k < CRIT_CONDITIONS; k++)
        funds->add_option(std::string("--") + MEASURE_NAMES[k], fa.conditions[k],
                          k < MF_LOAD ? "Condition such as >10 ('>' when no operator is given)"
                                      : "Condition such as <3 ('<' when no operator is given)");
    funds->add_option("--no-na", fa.no_na, "Leave out funds without this measure; repeatable");
    funds->add_option("--sort", fa.sort, "Sort key")
        ->check(CLI::IsMember(keys_of(FUND_SORT_KEYS)))
        ->capture_default_str();

    FamilyArgs ya;
    CLI::App *families =
        app.add_subcommand("families", "The family screen (Compare, Fund Families)");
    families->add_option("--objective", ya.objectives, "Wanted objective; repeatable");
    std::vector<std::string> offers = {std::begin(FAMILY_FLAGS), std::end(FAMILY_FLAGS)};
    offers.push_back("none");
    families
        ->add_option("--offers", ya.offers,
                     "Wanted service or account type; repeatable (default: bank-withdrawals, "
                     "telephone-transfers, monthly-payouts, ira; 'none' for no wish)")
        ->check(CLI::IsMember(offers));
    families->add_option("--ret5", ya.ret5, "Average 5-year return at least");
    families->add_option("--load", ya.load, "Average load at most");
    families->add_option("--expenses", ya.expenses, "Average expenses at most");
    families->add_option("--min-investment", ya.min_investment, "Minimum investment at most");
    families->add_option("--sort", ya.sort, "Sort key")
        ->check(CLI::IsMember(keys_of(FAMILY_SORT_KEYS)))
        ->capture_default_str();

    RiskArgs ra;
    CLI::App *risk = app.add_subcommand("risk", "The risk based analysis from interview answers");
    risk->add_option("--age", ra.age, "Age in years")->required()->check(CLI::Range(1, 150));
    risk->add_option("--horizon", ra.horizon, "Time horizon in years")
        ->required()
        ->check(CLI::Range(0, 100));
    risk->add_option("--choice", ra.choice, "Risk profile rating (1-5)")
        ->required()
        ->check(CLI::Range(1, 5));
    risk->add_option("--weight", ra.weight, "0 bear market only ... 5 general variability")
        ->check(CLI::Range(0, 5))
        ->capture_default_str();
    risk->add_option("--screening", ra.screening, "Percent of the candidates shown")
        ->check(CLI::Range(10, 100))
        ->capture_default_str();
    risk->add_option("--period", ra.period, "Years of the compared return")
        ->check(CLI::IsMember({1, 3, 5, 10}))
        ->capture_default_str();
    risk->add_flag("--include-sector", ra.include_sector, "Keep the specialty funds");
    risk->add_flag("--include-international", ra.include_international,
                   "Keep the international funds");
    // A copy of the fund keys with one more, so that --sort of the fund screen does not accept
    // "risk".
    std::vector<std::string> risk_keys = keys_of(FUND_SORT_KEYS);
    risk_keys.push_back("risk");
    risk->add_option("--sort", ra.sort, "Sort key")
        ->check(CLI::IsMember(risk_keys))
        ->capture_default_str();

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &e) {
        // CallForHelp is itself a ParseError, so it has to be caught first; otherwise --help would
        // end with the usage status.
        return app.exit(e);
    } catch (const CLI::ParseError &e) {
        // Prints the message; the library's own exit code is dropped in favour of the documented
        // 2.
        app.exit(e);
        return EXIT_USAGE;
    }
    // A subcommand converts to true when it was given on the command line. With one required, the
    // risk report is what remains after the two tests.
    if (*funds) return run_funds(common, fa);
    if (*families) return run_families(common, ya);
    return run_risk(common, ra);
}
