// The program's messages reached the way a user meets them, and a check of
// tests/walk/messages.txt: each message the program can show is shown when
// the test named beside it runs.
#include "support/resources.h"
#include "tests/walk/walk.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <regex>
#include <csignal>
#include <sys/resource.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using walk::has_box;
using walk::press;

struct MessageWalk : walk::Program {
    std::string boxes(void) { return ::testing::PrintToString(hl_boxes()); }
    TkWindow *fund_report(void) {
        EXPECT_EQ(hl_menu(CMD_FUND_SELECTION), 1);
        hl_key('r' - 96, 0, 1);
        return hl_find_window("Fund Report");
    }
    TkWindow *savings(const std::vector<const char *> &values) {
        EXPECT_EQ(hl_menu(CMD_SAVINGS), 1);
        TkWindow *w = hl_find_window("Untitled Savings Projection");
        for (const char *v : values) {
            hl_type(v);
            hl_key(TK_KEY_DOWN);
        }
        return w;
    }
};

TEST_F(MessageWalk, CopyWhenTheClipboardRefusesTheReport) {
    start();
    ASSERT_NE(fund_report(), nullptr);
    hl_clipboard_fail(1);
    EXPECT_EQ(hl_menu(CMD_COPY), 1);
    hl_clipboard_fail(0);
    EXPECT_TRUE(has_box("error: Not enough memory to copy report.")) << boxes();
    EXPECT_FALSE(hl_ended());
}

TEST_F(MessageWalk, PrintingThatFailsIsReported) {
    start();
    ASSERT_NE(fund_report(), nullptr);
    hl_print_fail(TK_PRINT_ERROR);
    EXPECT_EQ(hl_menu(CMD_PRINT), 1);
    hl_print_fail(TK_PRINT_OK);
    EXPECT_TRUE(has_box("error: Printing error.")) << boxes();
    EXPECT_FALSE(hl_ended());
}

TEST_F(MessageWalk, AChangedProjectionAsksBeforeItCloses) {
    start();
    TkWindow *w = savings({"10000", "100", "7", "5"});
    ASSERT_TRUE(press(w, "Recalc"));
    hl_answer_ask(3); // Cancel: the window stays
    ASSERT_TRUE(press(w, "Cancel"));
    ASSERT_EQ(hl_asks().size(), 1u);
    EXPECT_EQ(
        hl_asks()[0].rfind("'Untitled Savings Projection' has been changed!  Save changes?", 0), 0u)
        << hl_asks()[0];
    EXPECT_EQ(hl_find_window("Untitled Savings Projection"), w);
    // Quit stops at it in the same way and the program keeps running.
    hl_answer_ask(3);
    EXPECT_EQ(hl_menu(CMD_QUIT), 1);
    EXPECT_FALSE(hl_ended());
    EXPECT_EQ(hl_asks().size(), 2u);
}

// Numbers a savings projection cannot be solved for: Recalc shows why, and
// each reason the solver gives is one the user can meet.
TEST_F(MessageWalk, UnreasonableNumbersCannotBeCalculated) {
    struct Case {
        std::vector<const char *> values; // starting, investment, rate, years, ending
        const char *reason;
    } cases[] = {
        // A balance that falls from 1,000 to 500 with nothing taken out.
        {{"1000", "0", "10", "", "500"}, "Term would be below 0."},
        {{"1000", "0", "0.1", "", "1000000"}, "Term would exceed 100."},
        {{"0", "", "10", "10", "100000000"}, "Amount would exceed 100000."},
        {{"1000", "0", "", "10", "10"}, "Rate would be below 0%."},
        {{"1000", "0", "", "10", "10000000"}, "Rate would exceed 100%."},
        {{"0", "0", "", "10", "1000"}, "Please take a look at your numbers for reasonableness."},
    };
    start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason);
        hl_clear_boxes();
        TkWindow *w = savings(c.values);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(press(w, "Recalc"));
        EXPECT_TRUE(has_box(std::string("error: Cannot perform calculation:  ") + c.reason))
            << boxes();
        hl_answer_ask(2); // Don't save
        hl_close_box(w);
        ASSERT_EQ(hl_find_window("Untitled Savings Projection"), nullptr);
    }
}

TEST_F(MessageWalk, OpeningFilesThatAreMissingOrNotProjections) {
    start();
    hl_answer_file(dir.file("none.pvn"));
    EXPECT_EQ(hl_menu(CMD_OPEN), 1);
    EXPECT_TRUE(has_box("error: Cannot open file '" + dir.file("none.pvn") + ".'")) << boxes();
    write_file(dir.file("junk.pvn"), std::string(112, 'x'));
    hl_answer_file(dir.file("junk.pvn"));
    EXPECT_EQ(hl_menu(CMD_OPEN), 1);
    EXPECT_TRUE(has_box("error: Invalid file format.")) << boxes();
    EXPECT_TRUE(hl_window_titles().empty());
}

TEST_F(MessageWalk, SavingWhereNoFileCanBeMade) {
    start();
    TkWindow *w = savings({"10000", "100", "7", "5"});
    ASSERT_TRUE(press(w, "Recalc"));
    hl_answer_file(dir.file("missing/x.pvn"));
    EXPECT_EQ(hl_menu(CMD_SAVE), 1);
    EXPECT_TRUE(has_box("error: Cannot create file '" + dir.file("missing/x.pvn") + ".'"))
        << boxes();
    EXPECT_EQ(hl_find_window("Untitled Savings Projection"), w);
}

// A save whose writing fails (the file size limit stands in for a full disk)
// says so, and the projection saved before is still there, whole, with no
// half-written file beside it.
TEST_F(MessageWalk, ASaveThatCannotBeWrittenKeepsTheOldFile) {
    start();
    TkWindow *w = savings({"10000", "100", "7", "5"});
    ASSERT_TRUE(press(w, "Recalc"));
    std::string path = dir.file("plan.pvn");
    hl_answer_file(path);
    ASSERT_EQ(hl_menu(CMD_SAVE), 1);
    std::string saved = read_file(path);
    ASSERT_EQ(saved.size(), 112u) << boxes();
    hl_clear_boxes();
    hl_answer_file(path);
    struct rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    struct rlimit small = old_limit;
    small.rlim_cur = 64; // less than one record
    void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int chosen = hl_menu(CMD_SAVE);
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, old_handler);
    EXPECT_EQ(chosen, 1);
    // The save went to the dialog's folder: the message names the file there.
    EXPECT_TRUE(has_box("error: Error writing to file 'plan.pvn.'")) << boxes();
    EXPECT_EQ(read_file(path), saved);
    std::vector<std::string> left;
    for (const auto &f : std::filesystem::directory_iterator(dir.path()))
        if (f.path().filename().string().rfind("plan.pvn", 0) == 0)
            left.push_back(f.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"plan.pvn"});
    EXPECT_EQ(hl_find_window("plan.pvn"), w);
}

// A data file missing beside its dictionary: the database cannot be opened,
// which start-up reports before it ends the program.
TEST_F(MessageWalk, AMissingDataFileMakesTheDatabaseUnavailable) {
    if (!sample_data) GTEST_SKIP() << "needs the built data folder";
    std::filesystem::remove(dir.file("PVN.d01"));
    EXPECT_EQ(hl_start(), 0);
    EXPECT_TRUE(hl_ended());
    EXPECT_EQ(hl_boxes(), std::vector<std::string>{"error: Database unavailable."});
}

// A message with fields as a pattern: %s stands for any text, %d for a number.
std::regex message_pattern(const std::string &text) {
    std::string re;
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (c == '%' && i + 1 < text.size() && (text[i + 1] == 's' || text[i + 1] == 'd')) {
            re += text[++i] == 's' ? ".*" : "-?[0-9]+";
            continue;
        }
        if (strchr(".^$|()[]{}*+?\\", c)) re += '\\';
        re += c;
    }
    return std::regex(re);
}

// One test of the test program bin/test_FOLDER, run on its own with what the
// headless port shows going to log; what it printed goes to out.
int run_logged(const std::string &folder, const std::string &test, const std::string &log,
               const std::string &out) {
    std::string program = binary_dir() + "/bin/test_" + folder;
    std::string filter = "--gtest_filter=" + test;
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        setenv("PVN_SHOWN_LOG", log.c_str(), 1);
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        execl(program.c_str(), program.c_str(), filter.c_str(), (char *)nullptr);
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// tests/walk/messages.txt: "TEXT<tab>FOLDER Suite.Test" for each message the
// program can show, naming the test (in the test program of tests/FOLDER)
// that makes it show the message; "TEXT<tab>- why" for one no test reaches.
// Each named test runs on its own with PVN_SHOWN_LOG set, and the message must
// be among what the headless port showed in that run: a message box, a
// question or a file dialog's title. Naming the text in a test counts for nothing.
TEST(MessageList, EachListedMessageIsShownByItsTest) {
    std::ifstream in(source_dir() + "/tests/walk/messages.txt");
    ASSERT_TRUE(in.good());
    struct Entry {
        std::string text, test; // test: "FOLDER Suite.Test"
    };
    std::vector<Entry> entries;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        std::string where = line.substr(tab + 1);
        ASSERT_FALSE(where.empty()) << line;
        if (where[0] == '-') continue;
        ASSERT_NE(where.find(' '), std::string::npos) << "no FOLDER Suite.Test: " << line;
        entries.push_back({line.substr(0, tab), where});
    }
    ASSERT_FALSE(entries.empty());

    TempDir logs;
    struct Run {
        std::string shown, output;
        int status;
    };
    std::map<std::string, Run> runs;
    for (const Entry &e : entries) {
        if (runs.count(e.test)) continue;
        std::string n = std::to_string(runs.size());
        std::string log = logs.file("shown" + n), out = logs.file("output" + n);
        size_t space = e.test.find(' ');
        int status = run_logged(e.test.substr(0, space), e.test.substr(space + 1), log, out);
        runs[e.test] = {read_file(log), read_file(out), status};
    }
    for (const Entry &e : entries) {
        const Run &r = runs[e.test];
        SCOPED_TRACE(e.test);
        if (r.output.find("[  SKIPPED ] 1 test") != std::string::npos) continue;
        // A filter that names no test passes with nothing run.
        EXPECT_TRUE(r.status == 0 && r.output.find("[  PASSED  ] 1 test.") != std::string::npos)
            << "the test did not run and pass (status " << r.status << "):\n"
            << r.output;
        std::regex pattern = message_pattern(e.text);
        bool shown = false;
        std::istringstream lines(r.shown);
        for (std::string l; !shown && std::getline(lines, l);)
            shown = std::regex_search(l, pattern);
        EXPECT_TRUE(shown) << "'" << e.text << "' is not shown; the test showed:\n" << r.shown;
    }
}

} // namespace
