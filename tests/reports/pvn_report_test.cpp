// pvn-report against the report windows: the tool's output with --crlf is
// the text Copy puts on the clipboard for the same screen on the same
// database; bad command lines fail with a message.
#include "app/shell.h"
#include "funds/array.h"
#include "funds/family_screen.h"
#include "ports/headless/headless.h"
#include "reports/fund_windows.h"
#include "reports/rpt.h"
#include "risk/risk.h"
#include "support/findfile.h"
#include "tests/common/testdir.h"
#include "tests/reports/report_db.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Runs the pvn-report binary as a child process and compares what it prints with the text the
// application produces in this process for the same criteria. The fixture writes one database into
// a temporary folder and starts the headless application on it. The window tests then set
// criteria, capture the Copy text and run the tool with the matching options, while other tests
// check exact records, exit statuses and messages. The weak declaration lets the test link without
// a definition of family_report_text; its address is then null and the family test skips.
StrList *family_report_text(const FundReport *report) __attribute__((weak));

namespace {

// The status is the tool's exit code, or -1 when the command could not be started or did not exit
// normally.
struct ToolRun {
    int status;
    std::string out;
};

// Runs pvn-report with the arguments; stderr too when with_errors. With
// stdout_to, the report goes there and only stderr is read.
ToolRun tool(const std::string &args, bool with_errors = false, const char *stdout_to = nullptr) {
    // Order matters in the first form: 2>&1 ties stderr to the pipe while stdout still points
    // there, and only then is stdout sent to the file. The other way round, both would end up in
    // the file and no message would be read.
    std::string cmd = binary_dir() + "/bin/pvn-report " + args +
                      (stdout_to     ? std::string(" 2>&1 >") + stdout_to
                       : with_errors ? " 2>&1"
                                     : " 2>/dev/null");
    ToolRun r{-1, ""};
    FILE *p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    // The pipe is read to its end before pclose, which waits for the child; a child blocked on a
    // full pipe would otherwise not finish normally. Appending by count keeps the bytes exactly as
    // written, CR included.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    int st = pclose(p);
    // pclose returns a wait status, not the exit code, so it has to be unpacked before it can be
    // compared with 0 to 3.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

struct PvnReport : ::testing::Test {
    TempDir dir;
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and the test body is not run, but TearDown still is.
        if (access((binary_dir() + "/bin/pvn-report").c_str(), X_OK) != 0)
            GTEST_SKIP() << "pvn-report is not built";
        ASSERT_TRUE(hl_reset());
        shell_reset();
        shell_set_parts(nullptr);
        crit_reset();
        startup_dir_set(dir.path().c_str());
        // The tool is a child of this process and inherits its environment, so removing the
        // variables here removes them for both sides of the comparison.
        unsetenv("DBDPATH");
        unsetenv("DBFPATH");
        // The database goes to the current folder while db() passes dir.path() to the tool, so
        // both must name the same place. It has to exist before hl_start.
        write_report_db(".");
        ASSERT_EQ(hl_start(), 1);
    }
    void TearDown() override {
        // Windows left open by a test are closed first and pending work is run before the database
        // goes away. The list belongs to the caller and is freed here.
        StrList *l = tk_window_list();
        for (StrEntry *e = sl_first(l); e; e = sl_next(l, e)) {
            TkEvent ev = tk_event(TK_EV_CLOSE, (TkWindow *)sl_data(e));
            tk_send_event((TkWindow *)sl_data(e), &ev);
        }
        sl_free(l);
        hl_pending();
        mf_close();
    }
    // What Copy of the Fund Report of the remembered screen gives.
    std::string window_copy() {
        // The selection screen opens with the remembered criteria, so callers must call
        // crit_remember and sort_default_set first. An empty result means that no report window
        // appeared.
        EXPECT_EQ(hl_menu(CMD_FUND_SELECTION), 1);
        // Subtracting 96 turns a lower-case letter into its control code: 'r' is 114, giving 18,
        // which is Ctrl+R.
        hl_key('r' - 96, 0, 1);
        TkWindow *w = hl_find_window("Fund Report");
        if (!w) return "";
        EXPECT_EQ(hl_menu(CMD_COPY), 1);
        hl_key('c' - 96, 0, 1); // close the report, then the selection
        // Both windows must be gone, because the caller runs this in a loop and the next round
        // opens them again.
        EXPECT_EQ(hl_find_window("Fund Report"), nullptr);
        hl_key('c' - 96, 0, 1);
        EXPECT_EQ(hl_find_window("Fund Selection"), nullptr);
        return hl_clipboard_text();
    }
    // The quotes keep the path one word for the shell, and the trailing space lets callers append
    // the report name directly. --crlf matches the line ends of the clipboard text.
    std::string db() const { return "--db '" + dir.path() + "' --crlf "; }
};

TEST_F(PvnReport, FundScreensMatchTheWindow) {
    // Each case states one screen twice: as command line options, and as edits to the default
    // criteria plus a sort key. Both halves must change together.
    struct Case {
        const char *args;
        void (*set)(SelectionCriteria *c);
        int sort;
    } cases[] = {
        {"funds", [](SelectionCriteria *) {}, MF_RET5},
        {"funds --family 'Alpha Funds' --family 'Gamma Trust' --sort load",
         [](SelectionCriteria *c) {
             crit_select_family(c, mf_family_find("Alpha Funds"), true);
             crit_select_family(c, mf_family_find("Gamma Trust"), true);
         },
         MF_LOAD},
        {"funds --objective G --objective sc --ret10 '>5' --no-na ret10 --load 3 --sort ret1",
         [](SelectionCriteria *c) {
             // Objectives 0 and 1 are G and SC, and the lower-case sc on the command line has to
             // find the same one. Beta Young is the SC fund, and its missing 10-year return is
             // dropped by show_na 0.
             c->objectives[0] = c->objectives[1] = 1;
             c->value[MF_RET10] = 5;
             c->show_na[MF_RET10] = 0;
             c->value[MF_LOAD] = 3;
             c->op[MF_LOAD] = CRIT_OP_AT_MOST;
         },
         MF_RET1},
        {"funds --yield '=4.5' --min-investment '<$2,500' --sort min-investment",
         [](SelectionCriteria *c) {
             // Alpha Income, with yield 4.5 and minimum 2500, is the one fund at this yield, so
             // the case sits exactly on the limit of both conditions.
             c->value[MF_YIELD] = 4.5f;
             c->op[MF_YIELD] = CRIT_OP_EQUAL;
             c->value[MF_MININV] = 2500;
         },
         MF_MININV},
    };
    for (const Case &k : cases) {
        SelectionCriteria c = crit_default(CRIT_FUNDS);
        k.set(&c);
        crit_remember(CRIT_FUNDS, &c);
        sort_default_set(CRIT_FUNDS, k.sort);
        std::string expect = window_copy();
        ASSERT_FALSE(expect.empty()) << k.args;
        ToolRun r = tool(db() + k.args);
        EXPECT_EQ(r.status, 0) << k.args;
        EXPECT_EQ(r.out, expect) << k.args;
    }
    // Without --crlf the same lines end in LF.
    ToolRun r = tool("--db '" + dir.path() + "' funds --family 'Beta Group'");
    EXPECT_EQ(r.status, 0);
    // The leading line break ties the match to the start of a row, so the name inside a heading
    // line would not count.
    EXPECT_NE(r.out.find("\nBeta Growth "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\r'), std::string::npos);
    // The program's options may also follow the report's name.
    ToolRun after = tool("funds --family 'Beta Group' --db '" + dir.path() + "'");
    EXPECT_EQ(after.status, 0);
    EXPECT_EQ(after.out, r.out);
    after = tool("funds --crlf --family 'Beta Group' --db '" + dir.path() + "'");
    EXPECT_EQ(after.out, tool(db() + "funds --family 'Beta Group'").out);
}

TEST_F(PvnReport, RecordsOfTheFixedDatabase) {
    // Records hold full names and exact figures; NA is empty or null.
    ToolRun csv =
        tool("funds --family 'Beta Group' --sort load --format csv --db '" + dir.path() + "'");
    EXPECT_EQ(csv.status, 0);
    EXPECT_EQ(csv.out, "fund,qualifier,family,objective,yield,ret1,ret3,ret5,ret10,load,expenses\n"
                       "Beta Growth,,Beta Group,G,0.5,21,15.2,12.8,11.1,0,0.9\n"
                       "Beta Bond,,Beta Group,GB,6,6,6.5,6.8,7,1,0.7\n"
                       "Beta Young,,Beta Group,SC,0,30,10,4,,3,1.5\n");
    ToolRun json = tool(db() + "--format json funds --objective SC");
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.out, "[\r\n{\"fund\":\"Beta Young\",\"qualifier\":\"\",\"family\":\"Beta "
                        "Group\",\"objective\":\"SC\",\"yield\":0,\"ret1\":30,\"ret3\":10,"
                        "\"ret5\":4,\"ret10\":null,\"load\":3,\"expenses\":1.5}\r\n]\r\n");
    // Nothing found: the empty table, and the status of nothing found.
    ToolRun none = tool("funds --ret1 '>99' --format json --db '" + dir.path() + "'");
    // The best 1-year return in the database is 30, so nothing passes 99.
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "[]\n");
    none = tool("funds --ret1 '>99' --format csv --db '" + dir.path() + "'");
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out.find('\n'), none.out.size() - 1) << none.out; // the header row alone
}

TEST_F(PvnReport, RiskAnalysisMatchesTheWindow) {
    InterviewAnswers a = answers_default();
    a.age = 30, a.horizon = 10, a.risk_profile = 3;
    a.exclude_sector = 0;
    SelectionCriteria c = crit_load(CRIT_RISK);
    DynArray *result = risk_analysis(&a);
    ASSERT_NE(result, nullptr);
    // The count is read before report_open receives the array, which the test neither uses nor
    // frees afterwards.
    bool any = result->count > 0;
    TkWindow *w = report_open(result, nullptr, nullptr, &c);
    ToolRun r = tool(db() + "risk --age 30 --horizon 10 --choice 3 --include-sector", true);
    // Either outcome is accepted, but window and tool must agree: no window goes with status 1 and
    // the message, a window with equal text. As stderr is captured too, equal text also means the
    // tool printed no message.
    if (!any) {
        EXPECT_EQ(w, nullptr);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find("No funds match the criteria."), std::string::npos);
        return;
    }
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(hl_menu(CMD_COPY), 1);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, hl_clipboard_text());
}

TEST_F(PvnReport, FamilyScreenMatchesTheReportText) {
    if (!family_report_text) GTEST_SKIP() << "the family report is not in this build";
    SelectionCriteria c = crit_default(CRIT_FAMILIES);
    c.sort_key = SORT_FUND_COUNT;
    FundReport *r = screen_families(&c);
    ASSERT_NE(r, nullptr);
    sort_family_list(r, SORT_FUND_COUNT);
    StrList *text = family_report_text(r);
    std::string expect;
    // The lines carry no line ends, so CR LF is added after each one to match --crlf.
    for (StrEntry *e = sl_first(text); e; e = sl_next(text, e))
        expect += std::string(sl_text(e)) + "\r\n";
    sl_free(text);
    fund_report_free(r);
    ToolRun run = tool(db() + "families --sort funds");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expect);
}

TEST_F(PvnReport, BadCommandLinesAndEmptyResults) {
    // Status 2 marks a command line that is refused, and 1 a valid request that yields no funds.
    // The message needs to appear only somewhere in the output.
    struct {
        const char *args;
        int status;
        const char *message;
    } cases[] = {
        {"funds --objective XX", 2, "unknown objective 'XX'"},
        {"funds --ret1 ten", 2, "--ret1: 'ten' is not a condition"},
        {"funds --no-na bull", 2, "--no-na: unknown measure 'bull'"},
        {"funds --family Nobody", 2, "no family named 'Nobody'"},
        {"funds --sort risk", 2, "--sort"},
        {"funds --unknown", 2, "unknown"},
        {"", 2, "subcommand"},
        {"risk --age 40", 2, "--horizon"},
        {"risk --age 40 --horizon 8 --choice 6", 2, "--choice"},
        {"risk --age 40 --horizon 1 --choice 1", 1, "Candidate for Insured CD's"},
        {"families --ret5 '<3'", 2, "--ret5: the family screen takes '>' only"},
        {"funds --ret1 '>99'", 1, "No funds match the criteria."},
        {"funds --format xml", 2, "--format"},
    };
    for (auto &c : cases) {
        ToolRun r = tool(db() + c.args, true);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
    }
    // A report that cannot be written (a full disk) is a failure, in every format.
    for (const char *args : {"funds", "--format csv funds", "families"}) {
        // Writes to /dev/full fail as on a full disk. Only stderr reaches the pipe here, so the
        // message is read without any report text.
        ToolRun full = tool(db() + args, true, "/dev/full");
        EXPECT_EQ(full.status, 1) << args << "\n" << full.out;
        EXPECT_NE(full.out.find("cannot write the report"), std::string::npos) << args;
    }
    // A folder that does not exist counts as a bad command line, status 2, while an existing
    // folder without a database gives 3 below.
    ToolRun r = tool("--db '" + dir.path() + "/none' funds", true);
    EXPECT_EQ(r.status, 2) << r.out;
    // A folder without a database.
    TempDir empty;
    r = tool("--db '" + empty.path() + "' funds", true);
    EXPECT_EQ(r.status, 3) << r.out;
    EXPECT_NE(r.out.find("Database unavailable."), std::string::npos) << r.out;
}

} // namespace
