// Tests of the character-mode port's print destinations and dot glyphs, run
// without a terminal: jobs go to real files in a temporary folder and to real
// commands (no shell is involved unless the command itself is one).
#include "ports/curses/port.h"
#include "support/memory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "support/findfile.h"

namespace {

std::vector<std::string> boxes;

void record_box(const char *kind, const char *text) {
    boxes.push_back(std::string(kind) + ": " + text);
}

struct PrintTest : ::testing::Test {
    char dir[64];
    void SetUp() override {
        snprintf(dir, sizeof dir, "/tmp/pvn-print.XXXXXX");
        ASSERT_NE(mkdtemp(dir), nullptr);
        CellHooks hooks;
        memset(&hooks, 0, sizeof hooks);
        hooks.box = record_box;
        hooks.print_start = print_hook_start;
        hooks.print_page = print_hook_page;
        ASSERT_TRUE(cell_screen_init(80, 25, 1, 24, &hooks));
        boxes.clear();
        // The user's own configuration folder, where a print command is kept.
        setenv("XDG_CONFIG_HOME", (std::string(dir) + "/config").c_str(), 1);
        startup_dir_set(dir);
    }
    void TearDown() override {
        cell_screen_reset();
        std::string cmd = std::string("rm -rf '") + dir + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    CellPrintSetup setup(const std::string &destination) {
        int size = 0;
        void *p = tk_print_setup_default(&size);
        CellPrintSetup s;
        memcpy(&s, p, sizeof s);
        mem_free(p);
        snprintf(s.destination, sizeof s.destination, "%s", destination.c_str());
        return s;
    }
    // The block that runs the user's own command, with command kept as theirs.
    CellPrintSetup user_command(const std::string &command, bool graphics = false) {
        EXPECT_TRUE(print_user_command_set(command));
        return setup(graphics ? "command+graphics:" : "command:");
    }
    // Prints pages of text lines as the program does; returns tk_print_end's result.
    int print(const CellPrintSetup &s, const char *name, const std::vector<std::string> &pages) {
        TkPrintJob *job = tk_print_start(&s, sizeof s, name);
        if (!job) return -1;
        TkCanvas *c = tk_print_canvas(job);
        for (const std::string &text : pages) {
            tk_print_start_page(job);
            TkRect band;
            while (tk_print_next_band(job, &band))
                tk_draw_text(c, 0, 11, text.c_str(), -1);
            tk_print_end_page(job);
        }
        return tk_print_end(job);
    }
    std::string read(const std::string &path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST(PrintCommandLine, SplitsWordsAndQuotesWithoutAShell) {
    struct {
        const char *line;
        int ok;
        std::vector<std::string> words;
    } cases[] = {
        {"lp", 1, {"lp"}},
        {"  lp  -d   office ", 1, {"lp", "-d", "office"}},
        {"lp -t 'Fund Report' \"a b\"", 1, {"lp", "-t", "Fund Report", "a b"}},
        {"lp; rm -rf ~", 1, {"lp;", "rm", "-rf", "~"}}, // no shell: ';' and '~' are plain bytes
        {"lp $(id) `id` > x", 1, {"lp", "$(id)", "`id`", ">", "x"}},
        {"", 0, {}},
        {"   ", 0, {}},
        {"lp 'unterminated", 0, {}},
        {"''", 0, {}},
    };
    for (auto &c : cases) {
        std::vector<std::string> argv;
        EXPECT_EQ(print_split_command(c.line, argv), c.ok) << c.line;
        if (c.ok) {
            EXPECT_EQ(argv, c.words) << c.line;
        }
    }
}

TEST(PrintFileName, JobNamesNeverLeaveTheFolder) {
    EXPECT_EQ(print_file_stem("Fund Report"), "Fund_Report");
    EXPECT_EQ(print_file_stem("../../etc/passwd"), "etc_passwd");
    EXPECT_EQ(print_file_stem("/"), "print");
    EXPECT_EQ(print_file_stem(""), "print");
    EXPECT_EQ(print_file_stem(nullptr), "print");
    EXPECT_EQ(print_file_stem("a\nb\x1b[2J"), "a_b_2J");
    EXPECT_LE(print_file_stem(std::string(500, 'x').c_str()).size(), 60u);
}

TEST(PrintDestination, ParsesWhatItFormats) {
    for (PrintDest d : {PrintDest{DEST_FILE, 0, "/tmp/out"}, PrintDest{DEST_COMMAND, 0, "lp -d x"},
                        PrintDest{DEST_COMMAND, 1, "lp"}}) {
        PrintDest back = print_dest_parse(print_dest_format(d).c_str());
        EXPECT_EQ(back.kind, d.kind);
        EXPECT_EQ(back.graphics, d.graphics);
        EXPECT_EQ(back.where, d.where);
    }
    // Anything unknown (an old or damaged block) is a file in the start-up folder.
    PrintDest d = print_dest_parse("shell:rm -rf /");
    EXPECT_EQ(d.kind, DEST_FILE);
    EXPECT_EQ(d.where, "");
}

TEST_F(PrintTest, FileDestinationWritesNewFilesWithFormFeedsBetweenPages) {
    CellPrintSetup s = setup(std::string("file:") + dir);
    ASSERT_EQ(print(s, "Fund Report", {"page one", "page two"}), 1);
    EXPECT_EQ(read(std::string(dir) + "/Fund_Report.txt"), "page one\n\fpage two\n");
    // A second job never replaces the first.
    ASSERT_EQ(print(s, "Fund Report", {"again"}), 1);
    EXPECT_EQ(read(std::string(dir) + "/Fund_Report.txt"), "page one\n\fpage two\n");
    EXPECT_EQ(read(std::string(dir) + "/Fund_Report-2.txt"), "again\n");
    // Each job says where it went.
    EXPECT_EQ(boxes, std::vector<std::string>(
                         {std::string("note: Printed to ") + dir + "/Fund_Report.txt",
                          std::string("note: Printed to ") + dir + "/Fund_Report-2.txt"}));
}

TEST_F(PrintTest, MissingFolderIsAPrintingError) {
    CellPrintSetup s = setup(std::string("file:") + dir + "/missing");
    EXPECT_EQ(print(s, "Report", {"x"}), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "error: Printing error.");
}

TEST_F(PrintTest, CommandGetsTheJobOnItsInput) {
    std::string out = std::string(dir) + "/out";
    CellPrintSetup s = user_command("sh -c 'cat > \"" + out + "\"'");
    ASSERT_EQ(print(s, "Report", {"one", "two"}), 1);
    EXPECT_EQ(read(out), "one\n\ftwo\n");
    EXPECT_TRUE(boxes.empty());
    // The command is the user's own: a private file of their configuration.
    struct stat st;
    ASSERT_EQ(stat((std::string(dir) + "/config/pvn/print-command").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A job larger than a pipe holds is fed as the command reads it.
    std::vector<std::string> pages(1000, std::string(79, 'x'));
    ASSERT_EQ(print(s, "Report", pages), 1);
    EXPECT_EQ(read(out).size(), 1000u * 81 - 1); // each page's line, form feeds between
}

TEST_F(PrintTest, FailingOrMissingCommandSaysWhy) {
    struct {
        const char *command, *said;
    } cases[] = {
        {"false", "error: Printing error: the command ended with status 1."},
        {"sh -c 'exit 2'", "error: Printing error: the command ended with status 2."},
        {"/nonexistent/lp", "error: Printing error: '/nonexistent/lp' was not found."},
        {"no-such-print-command-here",
         "error: Printing error: 'no-such-print-command-here' was not found."},
    };
    for (const auto &c : cases) {
        boxes.clear();
        CellPrintSetup s = user_command(c.command);
        EXPECT_EQ(print(s, "Report", {"x"}), 0) << c.command;
        EXPECT_EQ(boxes, std::vector<std::string>({c.said})) << c.command;
    }
}

// A PVN.ini arrives with a data folder from anywhere: a command written into
// its printer setup is never run; the job goes to a file, and the program
// says so the first time.
TEST_F(PrintTest, CommandFromTheSettingsFileIsNotRun) {
    std::string ran = std::string(dir) + "/ran";
    CellPrintSetup s = setup("command:touch " + ran);
    ASSERT_EQ(print(s, "Report", {"x"}), 1);
    ASSERT_EQ(print(s, "Report", {"y"}), 1);
    EXPECT_NE(access(ran.c_str(), F_OK), 0);
    EXPECT_EQ(read(std::string(dir) + "/Report.txt"), "x\n");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0],
              std::string("note: The print command stored in PVN.ini is not run (only one "
                          "chosen in Printer Setup is), so the job goes to a file.\n"
                          "Printed to ") +
                  dir + "/Report.txt");
    EXPECT_EQ(boxes[1], std::string("note: Printed to ") + dir + "/Report-2.txt");
    // The user's own command in its place runs.
    user_command("touch " + ran);
    ASSERT_EQ(print(s, "Report", {"z"}), 1);
    EXPECT_NE(access(ran.c_str(), F_OK), 0) << "the block's command still is not run";
}

TEST_F(PrintTest, BrailleGoesToCommandsAsPlainMarksUnlessTheyPrintGraphics) {
    std::string out = std::string(dir) + "/out";
    std::string page = "x \u2812\u2812";
    CellPrintSetup s = user_command("sh -c 'cat > \"" + out + "\"'");
    ASSERT_EQ(print(s, "Graph", {page}), 1);
    EXPECT_EQ(read(out), "x --\n");
    s = user_command("sh -c 'cat > \"" + out + "\"'", true);
    ASSERT_EQ(print(s, "Graph", {page}), 1);
    EXPECT_EQ(read(out), page + "\n");
}

TEST(DotGlyphs, EachVideoModeShowsTheDotsItCan) {
    // Braille bits: 0x01 0x02 0x04 0x40 down the left column, 0x08 0x10 0x20 0x80 the right.
    EXPECT_EQ(graph_dot_glyph(0x09, VIDEO_HIGH), (char32_t)0x2809);
    EXPECT_EQ(graph_dot_glyph(0x09, VIDEO_MONO), (char32_t)0x2809);
    EXPECT_EQ(graph_dot_glyph(0x00, VIDEO_HIGH), U' ');
    EXPECT_EQ(graph_dot_glyph(0x09, VIDEO_MED), U'▀'); // both upper quadrants
    EXPECT_EQ(graph_dot_glyph(0xFF, VIDEO_MED), U'█');
    EXPECT_EQ(graph_dot_glyph(0x40, VIDEO_MED), U'▖');
    EXPECT_EQ(graph_dot_glyph(0x09, VIDEO_LOW), U'\'');       // a line along the top
    EXPECT_EQ(graph_dot_glyph(0xC0, VIDEO_LOW), U'_');        // along the bottom
    EXPECT_EQ(graph_dot_glyph(0x47, VIDEO_LOW), U'|');        // down the left column
    EXPECT_EQ(graph_dot_glyph(0x40 | 0x08, VIDEO_LOW), U'/'); // bottom left to top right
    EXPECT_EQ(graph_dot_glyph(0x01 | 0x80, VIDEO_LOW), U'\\');
}

TEST(Video, ModesFromTheSetting) {
    EXPECT_EQ(term_video_parse(nullptr), VIDEO_HIGH);
    EXPECT_EQ(term_video_parse("mono"), VIDEO_MONO);
    EXPECT_EQ(term_video_parse("LOW"), VIDEO_LOW);
    EXPECT_EQ(term_video_parse("Med"), VIDEO_MED);
    EXPECT_EQ(term_video_parse("HIGH"), VIDEO_HIGH);
    EXPECT_EQ(term_video_parse("anything"), VIDEO_HIGH);
    EXPECT_EQ(term_video_parse(std::string(1000, 'M').c_str()), VIDEO_HIGH);
}

} // namespace
