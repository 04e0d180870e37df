// The help file reader and the help compiler, on real files in a temporary folder.
#include "lists/helpcompile.h"
#include "lists/helpfile.h"
#include "ports/headless/headless.h"
#include "support/findfile.h"
#include "support/memory.h"
#include "tests/common/testdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Tests the reader and the compiler against each other and against files laid out by hand. Damaged
// or unusual files come from help_bytes, which puts a header and index in front of raw text, while
// well-formed ones come from compiled. Both go through the fixture's open, which writes the bytes
// to disk and loads them into the shared HelpFile, and read_topic then gathers a topic for
// comparison. Errors are checked through the message boxes recorded by the headless port, so a
// test that expects one must start from an empty list.
std::string int16_bytes(int value) {
    return std::string{(char)(value & 0xFF), (char)((value >> 8) & 0xFF)};
}

std::string int32_bytes(int32_t value) {
    // Shifting the unsigned copy gives the two's complement bytes of negative positions too: -1000
    // is written as 18 FC FF FF, low byte first.
    uint32_t v = (uint32_t)value;
    return std::string{(char)(v & 0xFF), (char)((v >> 8) & 0xFF), (char)((v >> 16) & 0xFF),
                       (char)((v >> 24) & 0xFF)};
}

// This marker means "use the real number of entries". It lies outside the 16-bit range, so it
// cannot clash with a count a test forces into the header, such as -2 or 32767.
const int kEntryCount = 1 << 20; // the count field says how many entries follow

// A help file written byte by byte: header, one entry per (name, position), text.
std::string help_bytes(int magic, const std::vector<std::pair<std::string, int32_t>> &entries,
                       const std::string &text, int count = kEntryCount) {
    std::string bytes =
        int16_bytes(magic) + int16_bytes(count == kEntryCount ? (int)entries.size() : count);
    for (const auto &[name, position] : entries) {
        std::string field = name;
        // Shorter names are padded with zeros and longer ones cut. A name of exactly
        // HELP_NAME_SIZE characters fills the field and leaves no terminator, which EntryNames
        // relies on.
        field.resize(HELP_NAME_SIZE, '\0');
        // One entry takes 50 bytes of name, 4 of position and 2 of padding, 56 in all. The
        // positions worked out in the tests depend on this size.
        bytes += field + int32_bytes(position) + std::string(2, '\0');
    }
    return bytes + text;
}

std::string compiled(const std::string &source, const std::vector<HelpExtraTopic> &extra = {}) {
    std::string out, error;
    // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns a string. After a failure the caller still gets whatever is in out.
    EXPECT_EQ(
        help_compile(source.data(), source.size(), extra.data(), (int)extra.size(), &out, &error),
        1)
        << error;
    return out;
}

// Line callback for help_file_read_topic; the context must point to a vector of strings. Returning
// 1 asks for more lines, while 0 would make the reader report HELP_NO_MEMORY.
int collect(void *context, const char *line) {
    static_cast<std::vector<std::string> *>(context)->push_back(line);
    return 1;
}

struct Topic {
    HelpStatus status;
    std::string title;
    std::vector<std::string> lines;
};

// The title is copied whatever the status, so the reader must leave a terminated string in the
// buffer even when it fails, as it does for the bad positions tested below.
Topic read_topic(HelpFile *help, int i) {
    Topic topic;
    char title[HELP_TITLE_SIZE];
    topic.status = help_file_read_topic(help, i, title, collect, &topic.lines);
    topic.title = title;
    return topic;
}

class HelpFileTest : public testing::Test {
  protected:
    void SetUp() override { hl_clear_boxes(); }
    void TearDown() override {
        // This also runs after a failed open or after a test has closed the file itself, so
        // closing must accept a HelpFile that is not open.
        help_file_close(&help);
        // Ends a simulated shortage even when an ASSERT leaves the test early; otherwise
        // allocations in later tests would fail as well.
        mem_fail_reset();
    }
    // Each call overwrites the same file. The last argument of help_file_open is the name shown in
    // messages, apart from the path that is opened.
    bool open(const std::string &bytes) {
        write_file(dir.file("PVN.hlp"), bytes);
        return help_file_open(&help, "PVN.hlp", "PVN.hlp") == 1;
    }
    TempDir dir;
    HelpFile help{};
};

} // namespace

TEST_F(HelpFileTest, PositionsCountFromTheTextArea) {
    // N = 2: the text area starts at 4 + 2 * 56 = 116.
    std::string text = "@First\nline one\n";
    // The first topic takes 16 bytes, so 103 dashes and a newline bring the text to 120, where the
    // second heading starts. In the file that is 116 + 120 = 236.
    text.resize(119, '-');
    text += "\n";
    text += "@Second\nline two\n";
    ASSERT_TRUE(open(help_bytes(HELP_MAGIC, {{"First", 0}, {"Second", 120}}, text)));
    ASSERT_EQ(help.count, 2);
    EXPECT_EQ(help.positions[0], 116);
    EXPECT_EQ(help.positions[1], 236);

    Topic second = read_topic(&help, 1);
    EXPECT_EQ(second.status, HELP_OK);
    EXPECT_EQ(second.title, "Second");
    EXPECT_EQ(second.lines, std::vector<std::string>{"line two"});
    // The first body runs to the next heading; the filler line is part of it.
    Topic first = read_topic(&help, 0);
    ASSERT_EQ(first.lines.size(), 2u);
    EXPECT_EQ(first.lines[0], "line one");
    EXPECT_TRUE(hl_boxes().empty());
}

TEST(HelpTitle, FromHeadingLine) {
    // One rule fits all these cases: drop the first character, turn the next '@' into a blank,
    // then skip leading blanks. "@@Fund Selection" becomes "@Fund Selection", then " Fund
    // Selection", and loses its blank.
    const struct {
        const char *heading;
        const char *title;
    } cases[] = {
        {"@@Fund Selection", "Fund Selection"},
        {"@Fund Selection", "Fund Selection"},
        {"@Fund Selection@", "Fund Selection "}, // matches no form's topic
        {"@   Indented", "Indented"},
        {"@A@B@C", "A B@C"},   // only the first '@' becomes a blank
        {"@Line\r", "Line\r"}, // a carriage return stays part of the line
        {"@", ""},
        {"", ""},
    };
    for (const auto &c : cases) {
        char title[HELP_TITLE_SIZE];
        help_title_from_heading(c.heading, title);
        EXPECT_STREQ(title, c.title) << c.heading;
    }
}

TEST_F(HelpFileTest, FindMatchesTheHeadingTitleExactly) {
    std::string text = "@Fund Selection@\ntrailing blank\n"
                       "@@Fund Selection\ndouble at\n"
                       "@Fund Selection\nplain\n";
    // The index names differ from the headings on purpose: a match can only come from the heading
    // line at each position. The first topic takes 17 + 15 = 32 bytes and the second 17 + 10, so
    // the third starts at 59.
    ASSERT_TRUE(open(help_bytes(HELP_MAGIC, {{"A", 0}, {"B", 32}, {"C", 59}}, text)));
    EXPECT_EQ(help_file_find(&help, "Fund Selection"), 1); // first in index order
    EXPECT_EQ(help_file_find(&help, "Fund Selection "), 0);
    EXPECT_EQ(help_file_find(&help, "fund selection"), -1); // case counts
    EXPECT_EQ(help_file_find(&help, "Fund"), -1);
    EXPECT_EQ(read_topic(&help, 2).lines, std::vector<std::string>{"plain"});
}

TEST_F(HelpFileTest, EmptyBodyAndLongLines) {
    std::string long_line(200, 'x');
    std::string text = "@Empty\n@Long\n" + long_line + "\nnext\r\nlast without newline";
    ASSERT_TRUE(open(help_bytes(HELP_MAGIC, {{"Empty", 0}, {"Long", 7}}, text)));
    EXPECT_TRUE(read_topic(&help, 0).lines.empty());
    Topic topic = read_topic(&help, 1);
    ASSERT_EQ(topic.lines.size(), 3u);
    // A line longer than 127 characters is cut, and its other 73 characters must not turn up as a
    // line of their own.
    EXPECT_EQ(topic.lines[0], std::string(127, 'x')); // the rest is skipped
    EXPECT_EQ(topic.lines[1], "next\r");
    EXPECT_EQ(topic.lines[2], "last without newline");
}

TEST_F(HelpFileTest, EntryNames) {
    std::string unterminated(HELP_NAME_SIZE, 'n');
    ASSERT_TRUE(open(help_bytes(HELP_MAGIC, {{"Keystrokes", 0}, {unterminated, 0}}, "@K\n")));
    char name[HELP_NAME_SIZE];
    EXPECT_EQ(help_file_entry_name(&help, 0, name), 1);
    EXPECT_STREQ(name, "Keystrokes");
    EXPECT_EQ(help_file_entry_name(&help, 1, name), 1);
    // The name without a terminator fills all 50 bytes, so the reader keeps 49 and ends the string
    // itself.
    EXPECT_EQ(std::string(name), std::string(49, 'n'));
    EXPECT_EQ(help_file_entry_name(&help, 2, name), 0);
}

TEST_F(HelpFileTest, DamagedFilesFailToOpenWithAMessage) {
    std::string good = help_bytes(HELP_MAGIC, {{"A", 0}}, "@A\nbody\n");
    // A file with one entry needs at least 4 + 56 = 60 bytes, so 59 is one short. A count of 3
    // needs 172 bytes but the file has 160, which shows that the count is checked against the real
    // size and not just the minimum.
    const struct {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"59 bytes", good.substr(0, 59)},
        {"header only", help_bytes(HELP_MAGIC, {}, "")},
        {"wrong magic", help_bytes(27636, {{"A", 0}}, "@A\n")},
        {"negative count", help_bytes(HELP_MAGIC, {{"A", 0}}, "@A\n", -2)},
        {"count past the end", help_bytes(HELP_MAGIC, {{"A", 0}}, std::string(100, 'x'), 3)},
        {"largest count", help_bytes(HELP_MAGIC, {{"A", 0}}, "@A\n", 32767)},
    };
    for (const auto &c : cases) {
        hl_clear_boxes();
        EXPECT_FALSE(open(c.bytes)) << c.what;
        EXPECT_FALSE(help_file_is_open(&help)) << c.what;
        EXPECT_EQ(hl_boxes(), std::vector<std::string>{"error: Error reading file 'PVN.hlp.'"})
            << c.what;
    }
}

TEST_F(HelpFileTest, MissingFileAndNoMemory) {
    EXPECT_EQ(help_file_open(&help, "nowhere/PVN.hlp", "PVN.hlp"), 0);
    EXPECT_EQ(hl_boxes(), std::vector<std::string>{"error: Cannot open file 'PVN.hlp.'"});

    hl_clear_boxes();
    mem_fail_after(0);
    // The source is compiled while allocations already fail, so help_compile has to succeed
    // without the program's allocator. The shortage then strikes in help_file_open.
    EXPECT_FALSE(open(compiled("@A\nbody\n")));
    mem_fail_reset();
    EXPECT_EQ(hl_boxes(), std::vector<std::string>{"error: Out of memory."});

    hl_clear_boxes();
    ASSERT_TRUE(open(compiled("@A\nbody\n")));
    char title[HELP_TITLE_SIZE];
    // A callback that returns 0 could not store the line, and the reader reports that as lack of
    // memory, with the same message as its own failed allocation.
    auto refuse = [](void *, const char *) { return 0; };
    EXPECT_EQ(help_file_read_topic(&help, 0, title, refuse, nullptr), HELP_NO_MEMORY);
    EXPECT_EQ(hl_boxes(), std::vector<std::string>{"error: Out of memory."});
}

TEST_F(HelpFileTest, ProgramHelpFileIsFoundAlongThePath) {
    // Not in the current directory: looked for in the start-up directory, then PATH.
    std::filesystem::create_directories(dir.file("cwd"));
    std::filesystem::create_directories(dir.file("bin"));
    write_file(dir.file("bin/PVN.hlp"), compiled("@Found\nyes\n"));
    // The value is copied into a string because setenv may invalidate the pointer that getenv
    // returned.
    std::string old_path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (dir.file("nowhere") + ":" + dir.file("bin")).c_str(), 1);
    startup_dir_set(dir.file("cwd").c_str());
    ASSERT_EQ(chdir(dir.file("cwd").c_str()), 0);
    EXPECT_EQ(help_file_open_program(&help), 1);
    EXPECT_EQ(help_file_find(&help, "Found"), 0);
    help_file_close(&help);

    // With bin gone from PATH the same call must fail, which shows that the first open found the
    // file there and not in the current directory.
    setenv("PATH", dir.file("nowhere").c_str(), 1);
    EXPECT_EQ(help_file_open_program(&help), 0);
    EXPECT_EQ(hl_boxes(), std::vector<std::string>{"error: Cannot open file 'PVN.hlp.'"});
    setenv("PATH", old_path.c_str(), 1);
    // Goes back to the temporary folder, since the fixture opens PVN.hlp by its bare name.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
}

TEST_F(HelpFileTest, PositionsOutsideTheFile) {
    // Past the end, before the start, and the largest int32 (no overflow).
    std::string text = "@Fine\nok\n";
    // Four entries put the text area at 4 + 4 * 56 = 228. Adding that to -1000 still gives a
    // negative offset, and adding it to INT32_MAX would overflow 32 bits, so the reader must check
    // the range without wrapping.
    ASSERT_TRUE(open(help_bytes(
        HELP_MAGIC, {{"Past", 5000}, {"Before", -1000}, {"Max", INT32_MAX}, {"Fine", 0}}, text)));
    for (int i = 0; i < 3; i++) {
        hl_clear_boxes();
        EXPECT_EQ(read_topic(&help, i).status, HELP_READ_ERROR) << i;
        EXPECT_EQ(hl_boxes(), std::vector<std::string>{"error: Error reading file 'PVN.hlp.'"});
    }
    // The search passes over the three unreadable entries and goes on to the last. They do not
    // count as topics with an empty title either, so looking for "" finds nothing.
    EXPECT_EQ(help_file_find(&help, "Fine"), 3);
    EXPECT_EQ(help_file_find(&help, ""), -1);
    EXPECT_EQ(read_topic(&help, 3).lines, std::vector<std::string>{"ok"});
}

TEST_F(HelpFileTest, CompiledSourceReadsBack) {
    // The compiler drops carriage returns, trailing blanks and blank lines at the end of a topic,
    // but keeps the blank line between two paragraphs.
    std::string source = "preamble: dropped\r\n"
                         "@Keystrokes and Shortcuts\r\n"
                         "F1 shows help.   \r\n"
                         "\r\n"
                         "F2 toggles Enter.\r\n"
                         "\r\n\r\n"
                         "@@Fund Selection\n"
                         "@Empty Topic\n";
    // This title has 60 + 22 = 82 characters, while an index name holds 49.
    std::string long_title = std::string(60, 'F') + " (Family Descriptions)";
    ASSERT_TRUE(open(compiled(
        source, {{"Acme (Family Descriptions)", "Acme runs funds.\n"}, {long_title, "Long.\n"}})));
    ASSERT_EQ(help.count, 5);
    char name[HELP_NAME_SIZE];
    const char *names[] = {"Keystrokes and Shortcuts", "Fund Selection", "Empty Topic",
                           "Acme (Family Descriptions)"};
    for (int i = 0; i < 4; i++) {
        help_file_entry_name(&help, i, name);
        EXPECT_STREQ(name, names[i]);
        EXPECT_EQ(help_file_find(&help, names[i]), i);
    }
    // A long title is cut in the index but found by its heading.
    help_file_entry_name(&help, 4, name);
    EXPECT_EQ(std::string(name), long_title.substr(0, 49));
    EXPECT_EQ(help_file_find(&help, long_title.c_str()), 4);

    Topic keys = read_topic(&help, 0);
    EXPECT_EQ(keys.lines, (std::vector<std::string>{"F1 shows help.", "", "F2 toggles Enter."}));
    EXPECT_TRUE(read_topic(&help, 1).lines.empty());
    EXPECT_TRUE(read_topic(&help, 2).lines.empty());
    EXPECT_EQ(read_topic(&help, 3).lines, std::vector<std::string>{"Acme runs funds."});
}

TEST_F(HelpFileTest, CompiledEmptySourceOpensWithNoTopics) {
    // A bare 4-byte header is refused by the reader, as DamagedFilesFailToOpenWithAMessage shows,
    // so the compiler must write more than that even when there are no topics.
    ASSERT_TRUE(open(compiled("only a preamble\n")));
    EXPECT_EQ(help.count, 0);
}

TEST(HelpCompile, RefusesWhatTheReaderWouldShowWrongly) {
    // Errors in the source are reported by line number and those in extra topics by title. The
    // limits follow the reader's 127-character line: a body line of 128 is one too long, and a
    // title may have 126 because its '@' takes one place.
    const struct {
        std::string source;
        std::vector<HelpExtraTopic> extra;
        const char *error;
    } cases[] = {
        {"@Fund Selection@\n", {}, "line 1: topic title 'Fund Selection ' begins or ends"},
        {"@A\n@B\n@A\n", {}, "line 3: topic title 'A' is used twice"},
        {"@\n", {}, "line 1: empty topic title"},
        {"@  \n", {}, "line 1: empty topic title"},
        {"@A@B@C\n", {}, "line 1: topic title 'A B@C' contains '@'"},
        {"@A\n" + std::string(128, 'x') + "\n", {}, "line 2: longer than 127 characters"},
        {"@A\n", {{"A", ""}}, "topic 'A': topic title 'A' is used twice"},
        {"", {{"B", "@no\n"}}, "topic 'B': a body line"},
        {"", {{std::string(127, 'T'), ""}}, "is longer than 126 characters"},
    };
    for (const auto &c : cases) {
        std::string out, error;
        EXPECT_EQ(help_compile(c.source.data(), c.source.size(), c.extra.data(),
                               (int)c.extra.size(), &out, &error),
                  0)
            << c.source;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(HelpWrap, FillsLinesAtBlanks) {
    // "three four" needs 10 characters and so breaks at width 9. A word wider than the line is
    // split, an empty line stays as a paragraph break, and repeated blanks shrink to one.
    EXPECT_EQ(help_wrap_text("one two three four", 9), "one two\nthree\nfour\n");
    EXPECT_EQ(help_wrap_text("first\n\nsecond  para", 20), "first\n\nsecond para\n");
    EXPECT_EQ(help_wrap_text("abcdefghij", 5), "abcde\nfghij\n");
    EXPECT_EQ(help_wrap_text("", 5), "");
}
