// Dictionary files and the profile on real files: layout, in-place and
// appended updates, walks, compaction, damaged files, the file search.
#include "support/dct.h"
#include "support/findfile.h"
#include "support/profile.h"
#include "tests/common/testdir.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Low byte first, so 500 (0x01F4) becomes F4 01. A length of -1 becomes FF FF, which is how an
// entry says that its value is a text.
std::string le16(int v) {
    return std::string{(char)(v & 0xFF), (char)((v >> 8) & 0xFF)};
}

// The key with its NUL, a two-byte length, then the raw value. "kept" with 300 bytes takes 4 + 1 +
// 2 + 300 = 307 bytes in the file.
std::string block_entry(const std::string &key, const std::string &value) {
    return key + std::string(1, '\0') + le16((int)value.size()) + value;
}

// A text carries -1 instead of its length and is ended by its NUL, so a reader has to look for
// that NUL to find the next entry.
std::string text_entry(const std::string &key, const std::string &text) {
    return key + std::string(1, '\0') + le16(-1) + text + std::string(1, '\0');
}

// Builds the 256 bytes in front of the first entry: the signature, a 1 at offset 6 and an
// identification text from offset 10 closed by 0x1A, with zeros elsewhere. The text is this test's
// own, so a compaction that wrote a new header instead of carrying the old one over would show.
std::string fresh_header() {
    std::string h(256, '\0');
    memcpy(h.data(), ".DCT", 4);
    h[6] = 1;
    memcpy(h.data() + 10, "made elsewhere\x1a", 15);
    return h;
}

// Every live key in file order.
std::string keys_of(Dct *d) {
    std::string keys;
    char key[128];
    // Offsets count from the start of the file, and a negative one means that no live entry
    // follows.
    for (long off = dct_first(d); off >= 0; off = dct_next(d, off)) {
        EXPECT_EQ(dct_key_at(d, off, key, sizeof key), 1);
        keys += std::string(key) + ";";
    }
    return keys;
}

// Cuts off the 256-byte header, so tests can compare entries without spelling it out.
std::string entries_of(const std::string &path) {
    return read_file(path).substr(256);
}

// Each profile test starts with the start-up directory set to the temp dir.
class Profile : public testing::Test {
  protected:
    void SetUp() override { startup_dir_set(dir.path().c_str()); }
    // An open profile outlives the test body, and the next profile_open would reuse it. Closing it
    // here also comes before the temp dir member is destroyed.
    void TearDown() override { profile_close(); }
    TempDir dir;
};

} // namespace

TEST_F(Profile, FreshFileAndFirstEntryLayout) {
    ASSERT_EQ(profile_open("PVN"), 1);
    std::string bytes = read_file(dir.file("PVN.ini"));
    ASSERT_EQ(bytes.size(), 256u);
    // The length is given because the expected bytes contain NULs, at which a plain literal would
    // end.
    EXPECT_EQ(bytes.substr(0, 10), std::string(".DCT\0\0\1\0\0\0", 10));
    // The identification starts at offset 10, ends in 0x1A and a NUL, and everything after it up
    // to byte 256 must be zero.
    size_t ident_end = bytes.find('\0', 10);
    ASSERT_NE(ident_end, std::string::npos);
    EXPECT_EQ(bytes[ident_end - 1], '\x1a');
    EXPECT_EQ(bytes.find_first_not_of('\0', ident_end), std::string::npos);

    EXPECT_EQ(profile_open("PVN"), 1); // reuses the open one
    unsigned char menu[2] = {3, 0};
    ASSERT_EQ(profile_put("curr menu", menu, 2), 1);
    EXPECT_EQ(entries_of(dir.file("PVN.ini")), block_entry("curr menu", std::string("\3\0", 2)));
    unsigned char back[2] = {};
    EXPECT_EQ(profile_get("curr menu", back, 2), 1);
    EXPECT_EQ(back[0], 3);
    EXPECT_EQ(profile_close(), 1);
    // The second close finds nothing open and says so with 0.
    EXPECT_EQ(profile_close(), 0);
    EXPECT_EQ(profile_get("curr menu", back, 2), 0); // nothing open
}

// Follows one key through both kinds of update. Equal block sizes are overwritten in place,
// leaving one entry of 14 + 1 + 2 + 200 = 217 bytes. The 100-byte value does not match, so 117
// bytes are appended and the old entry is marked dead, which makes the file 256 + 217 + 117 = 590
// bytes. Compaction brings it down to 373.
TEST_F(Profile, SameSizeBlocksOverwriteOthersAppendAndCompactionDropsDeadEntries) {
    ASSERT_EQ(profile_open("PVN"), 1);
    std::string a(200, 'a'), b(200, 'b'), c(100, 'c');
    ASSERT_EQ(profile_put("fund selection", a.data(), 200), 1);
    ASSERT_EQ(profile_put("fund selection", b.data(), 200), 1);
    EXPECT_EQ(entries_of(dir.file("PVN.ini")), block_entry("fund selection", b));

    ASSERT_EQ(profile_put("fund selection", c.data(), 100), 1);
    std::string dead = block_entry("fund selection", b);
    // Marking an entry dead replaces the first byte of its key with 0xFF and leaves the rest, so
    // its length can still be used to step over it.
    dead[0] = '\xff';
    EXPECT_EQ(entries_of(dir.file("PVN.ini")), dead + block_entry("fund selection", c));
    int n = 0;
    EXPECT_EQ(profile_get_size("fund selection", &n), 1);
    EXPECT_EQ(n, 100);
    char small[50];
    EXPECT_EQ(profile_get("fund selection", small, sizeof small), 0); // does not fit

    EXPECT_EQ(profile_compact("PVN"), 1);
    EXPECT_EQ(entries_of(dir.file("PVN.ini")), block_entry("fund selection", c));
    ASSERT_EQ(profile_open("PVN"), 1);
    char got[100];
    ASSERT_EQ(profile_get("fund selection", got, sizeof got), 1);
    EXPECT_EQ(std::string(got, 100), c);
}

TEST_F(Profile, TextsAlwaysAppendAndReadTheLatest) {
    ASSERT_EQ(profile_open("PVN"), 1);
    ASSERT_EQ(profile_put_text("version", "v1.0"), 1);
    ASSERT_EQ(profile_put_text("version", "v1.1"), 1);
    // Both texts have four characters, yet the new one is appended: the in-place update is for
    // blocks, not for texts.
    std::string dead = text_entry("version", "v1.0");
    dead[0] = '\xff';
    EXPECT_EQ(entries_of(dir.file("PVN.ini")), dead + text_entry("version", "v1.1"));
    int n = 0;
    EXPECT_EQ(profile_get_size("version", &n), 1);
    // The size of a text includes its NUL, 4 + 1 here, so a buffer of exactly that size is enough
    // to read it back.
    EXPECT_EQ(n, 5);
    char text[5];
    ASSERT_EQ(profile_get("version", text, sizeof text), 1);
    EXPECT_STREQ(text, "v1.1");
}

TEST_F(Profile, DeletingAndMissingKeys) {
    ASSERT_EQ(profile_open("PVN"), 1);
    ASSERT_EQ(profile_put_text("a", "x"), 1);
    std::string before = read_file(dir.file("PVN.ini"));
    // A null value asks for deletion. With no such key the call reports 0 and must not touch the
    // file.
    EXPECT_EQ(profile_put("nothing here", nullptr, 0), 0);
    EXPECT_EQ(read_file(dir.file("PVN.ini")), before);
    EXPECT_EQ(profile_put_text("a", nullptr), 1);
    int n = 0;
    // After the deletion the key counts as missing for reads and for a second delete alike.
    EXPECT_EQ(profile_get_size("a", &n), 0);
    EXPECT_EQ(profile_put_text("a", nullptr), 0);
}

// An existing file without the dictionary header is neither taken over nor replaced. The open
// fails, and each later call reports 0 instead of working on something else.
TEST_F(Profile, TextFileOfThatNameMakesTheProfileUnavailable) {
    write_file(dir.file("PVN.ini"), "[settings]\nmenu=3\n");
    EXPECT_EQ(profile_open("PVN"), 0);
    int n;
    char buf[8];
    EXPECT_EQ(profile_get_size("curr menu", &n), 0);
    EXPECT_EQ(profile_get("curr menu", buf, 8), 0);
    EXPECT_EQ(profile_put("curr menu", "ab", 2), 0);
    EXPECT_EQ(profile_put_text("version", "1"), 0);
    EXPECT_EQ(profile_compact("PVN"), 0);
    EXPECT_EQ(read_file(dir.file("PVN.ini")), "[settings]\nmenu=3\n"); // left alone
}

// A settings file elsewhere along PATH, or in the current folder, is not the
// program's: the one of the start-up folder is made instead, and a left-over
// temporary file of an interrupted compaction there goes.
TEST_F(Profile, OnlyTheStartUpFoldersFileIsUsed) {
    std::filesystem::create_directory(dir.file("bin"));
    std::filesystem::create_directory(dir.file("start"));
    ASSERT_TRUE(profile_open("PVN"));
    ASSERT_TRUE(profile_put_text("printer", "from elsewhere"));
    // Closed before the file moves, because an open profile would be reused below and the start-up
    // folder never consulted.
    profile_close();
    std::filesystem::rename(dir.file("PVN.ini"), dir.file("bin/PVN.ini"));
    const std::string foreign = read_file(dir.file("bin/PVN.ini"));
    // The profile's name plus a suffix is what an interrupted compaction leaves behind; opening
    // the profile in that folder has to remove it.
    write_file(dir.file("start/PVN.ini.Ab12Cd"), ".DCT");
    const char *old_path = getenv("PATH");
    const std::string saved = old_path ? old_path : "";
    setenv("PATH", (dir.file("bin") + ":/usr/bin").c_str(), 1);
    startup_dir_set(dir.file("start").c_str());
    ASSERT_EQ(profile_open("PVN"), 1);
    int n = 0;
    // Finding "printer" here would mean that the file in bin had been picked up along PATH.
    EXPECT_EQ(profile_get_size("printer", &n), 0);
    EXPECT_EQ(profile_put_text("version", "1"), 1);
    profile_close();
    setenv("PATH", saved.c_str(), 1);
    EXPECT_TRUE(std::filesystem::exists(dir.file("start/PVN.ini")));
    EXPECT_EQ(read_file(dir.file("bin/PVN.ini")), foreign);
    EXPECT_FALSE(std::filesystem::exists(dir.file("start/PVN.ini.Ab12Cd")));
    // A link in its place is not followed.
    std::filesystem::remove(dir.file("start/PVN.ini"));
    // The link points at a valid dictionary file, so the refusal comes from the link and not from
    // the contents.
    std::filesystem::create_symlink(dir.file("bin/PVN.ini"), dir.file("start/PVN.ini"));
    EXPECT_EQ(profile_open("PVN"), 0);
    EXPECT_EQ(read_file(dir.file("bin/PVN.ini")), foreign);
}

TEST_F(Profile, CreatedInTheStartUpDirectoryWhateverIsCurrent) {
    std::filesystem::create_directory(dir.file("elsewhere"));
    ASSERT_EQ(chdir("elsewhere"), 0);
    ASSERT_EQ(profile_open("PVN"), 1);
    EXPECT_TRUE(std::filesystem::exists(dir.file("PVN.ini")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("elsewhere/PVN.ini")));
    // The profile must be reached without leaving the process in another folder.
    EXPECT_EQ(std::filesystem::current_path(), dir.file("elsewhere"));
    profile_close();
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
}

TEST(Dct, WalkSkipsDeadEntriesAndDeleteOnlyMarks) {
    TempDir dir;
    Dct *d = dct_create("t.dct");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(dct_first(d), -1);
    // A length of -1 stores the value as a text up to its NUL, while 0 or more would store that
    // many bytes as a block, as the next line does with 2.
    dct_put(d, "one", "1", -1);
    dct_put(d, "two", "22", 2);
    dct_put(d, "three", "3", -1);
    dct_put(d, "one", "11", -1);
    // The second "one" has a longer text, so it was appended and the first is dead; that is why it
    // now comes last.
    EXPECT_EQ(keys_of(d), "two;three;one;");
    long size = (long)read_file(dir.file("t.dct")).size();
    EXPECT_EQ(dct_delete(d, "two"), 1);
    EXPECT_EQ(dct_delete(d, "two"), 0);
    // Deleting marks the entry in place, so the file keeps its size until it is compacted.
    EXPECT_EQ((long)read_file(dir.file("t.dct")).size(), size);
    EXPECT_EQ(keys_of(d), "three;one;");
    EXPECT_EQ(dct_find(d, "two"), -1);
    // Finding returns the offset where the entry's key begins. Both entries before it take 8
    // bytes: 4 for the key with its NUL, 2 for the length and 2 for the value. That gives 272, and
    // the dead "one" still counts.
    EXPECT_EQ(dct_find(d, "three"), 256 + (4 + 2 + 2) + (4 + 2 + 2)); // after "one" and "two"
    EXPECT_EQ(dct_close(d), 1);
    EXPECT_EQ(dct_close(nullptr), 1);
}

TEST(Dct, RefusedKeysAndValues) {
    TempDir dir;
    Dct *d = dct_create("t.dct");
    // The longest accepted key has 127 characters, 128 bytes with its NUL. One more is refused
    // when putting and not found when searching.
    std::string k127(127, 'k'), k128(128, 'k');
    EXPECT_EQ(dct_put(d, k127.c_str(), "v", -1), 1);
    EXPECT_GE(dct_find(d, k127.c_str()), 256);
    EXPECT_EQ(dct_put(d, k128.c_str(), "v", -1), 0);
    EXPECT_EQ(dct_find(d, k128.c_str()), -1);
    // A key starting with 0xFF would look like a dead entry, so it is refused. The literal is
    // split because "dead" consists of hex digits, which the \x escape would otherwise swallow.
    EXPECT_EQ(dct_put(d,
                      "\xff"
                      "dead",
                      "v", -1),
              0);
    std::string big(40000, 'x');
    // 40000 is more than a signed 16-bit length can express (32767), so the value is refused and
    // nothing is added.
    EXPECT_EQ(dct_put(d, "big", big.data(), 40000), 0);
    EXPECT_EQ(keys_of(d), k127 + ";");
    dct_close(d);
}

TEST(Dct, CompactionKeepsHeaderAndModeAndLeavesNoTemporaryFile) {
    TempDir dir;
    std::string file = fresh_header() +
                       text_entry("\xff"
                                  "old",
                                  "gone") +
                       block_entry("kept", "abc") + text_entry("note", "hello");
    write_file(dir.file("x.dct"), file);
    // A mode unlikely to be the default, so that keeping it shows that compaction copies the mode
    // to the new file.
    chmod(dir.file("x.dct").c_str(), 0640);
    Dct *d = dct_open("x.dct");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(std::string(dct_path(d)), dir.file("x.dct"));
    ASSERT_EQ(dct_compact(d), 1);
    EXPECT_EQ(read_file(dir.file("x.dct")),
              fresh_header() + block_entry("kept", "abc") + text_entry("note", "hello"));
    struct stat st;
    ASSERT_EQ(stat(dir.file("x.dct").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Counting the files in the folder shows that the temporary file is gone, whatever it was
    // called.
    int files = 0;
    for (auto &e : std::filesystem::directory_iterator(dir.path()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1);

    // The handle works on the new file.
    ASSERT_EQ(dct_put(d, "after", "z", 1), 1);
    EXPECT_EQ(keys_of(d), "kept;note;after;");
    dct_close(d);
    EXPECT_EQ(entries_of(dir.file("x.dct")),
              block_entry("kept", "abc") + text_entry("note", "hello") + block_entry("after", "z"));
}

TEST(Dct, CompactionThatCannotWriteLeavesTheFileAsItWas) {
    TempDir dir;
    // Each of the two entries takes 307 bytes, so dropping the dead one still leaves more than the
    // limit set below allows.
    std::string live = block_entry("kept", std::string(300, 'k'));
    std::string dead = block_entry("\xff"
                                   "old",
                                   std::string(300, 'o'));
    std::string file = fresh_header() + dead + live;
    write_file(dir.file("x.dct"), file);
    Dct *d = dct_open("x.dct");
    ASSERT_NE(d, nullptr);
    // Files may not grow past 400 bytes: the new file (256 + 307) cannot be written.
    struct rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    struct rlimit small = old_limit;
    // Lowers the soft limit alone; the hard limit stays, so the old value can be set again
    // afterwards.
    small.rlim_cur = 400;
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it turns
    // into a failed write that the compaction can report.
    auto old_handler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int result = dct_compact(d);
    // The limit and the handler are put back before the checks, so a failure message written to a
    // file is not cut off by them.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, old_handler);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(read_file(dir.file("x.dct")), file);
    int files = 0;
    for (auto &e : std::filesystem::directory_iterator(dir.path()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1);
    EXPECT_EQ(keys_of(d), "kept;"); // the handle still reads the old file
    dct_close(d);
}

// One way an entry can be broken. The tail is written directly behind an intact entry, so the walk
// has something to return before it reaches the damage.
struct Damaged {
    const char *what;
    std::string tail; // after a good entry "good"
};

TEST(Dct, DamagedEntriesEndTheWalkAndAreNeverReadPast) {
    // The explicit length of 4 keeps the NUL in "bad\0". Each tail breaks one rule: a key over 127
    // characters, a key running into the end of the file, one length byte instead of two, 500
    // bytes promised with 16 present, and a text whose NUL never comes.
    const Damaged cases[] = {
        {"key of 128 characters", std::string(128, 'k') + std::string(1, '\0') + le16(1) + "v"},
        {"key without its NUL", "bad"},
        {"length cut short", std::string("bad\0", 4) + "\x05"},
        {"block past the end", std::string("bad\0", 4) + le16(500) + "only a few bytes"},
        {"text without its NUL", std::string("bad\0", 4) + le16(-1) + "never ends"},
    };
    for (const Damaged &c : cases) {
        TempDir dir;
        std::string good = block_entry("good", "ok");
        write_file(dir.file("d.dct"), fresh_header() + good + c.tail);
        Dct *d = dct_open("d.dct");
        ASSERT_NE(d, nullptr) << c.what;
        EXPECT_EQ(keys_of(d), "good;") << c.what;
        // The damaged key can be read in some cases, but an entry that is not complete does not
        // count as found.
        EXPECT_EQ(dct_find(d, "bad"), -1) << c.what;
        char buf[4];
        int n = 0;
        EXPECT_EQ(dct_get(d, "good", buf, sizeof buf, &n), 1) << c.what;
        EXPECT_EQ(n, 2);

        // A put drops the unreadable tail, so the new value can be read back.
        ASSERT_EQ(dct_put(d, "new", "1", -1), 1) << c.what;
        EXPECT_EQ(keys_of(d), "good;new;") << c.what;
        ASSERT_EQ(dct_compact(d), 1) << c.what;
        // The tail is gone from the file itself, not just skipped by the walk.
        EXPECT_EQ(entries_of(dir.file("d.dct")), good + text_entry("new", "1")) << c.what;
        dct_close(d);
    }
}

TEST(Dct, FilesWithoutTheHeaderAreRefused) {
    // In order: an empty file, one shorter than the signature, a right signature without the rest
    // of the 256 bytes, a long text file, and a file of full header length with a wrong fourth
    // letter.
    const std::string files[] = {"", ".DC", std::string(".DCT\0", 5),
                                 "[x]\n" + std::string(300, 'a'),
                                 std::string(".DCX\0", 5) + std::string(251, '\0')};
    for (const std::string &bytes : files) {
        TempDir dir;
        write_file(dir.file("h.dct"), bytes);
        EXPECT_EQ(dct_open("h.dct"), nullptr) << bytes.size();
        // Refusing a file must leave its bytes alone, since it may belong to something else.
        EXPECT_EQ(read_file(dir.file("h.dct")), bytes);
    }
}

// The search goes through the current folder, then the start-up folder, then PATH from left to
// right. Each file name is placed so that a wrong order would give a different folder.
TEST(FindFile, SearchOrderAndPathSeparators) {
    TempDir dir;
    namespace fs = std::filesystem;
    for (const char *sub : {"cur", "start", "p1", "p2", "p3"})
        fs::create_directory(dir.file(sub));
    write_file(dir.file("p3/only.txt"), "");
    write_file(dir.file("p1/both.txt"), "");
    write_file(dir.file("start/both.txt"), "");
    write_file(dir.file("start/here.txt"), "");
    write_file(dir.file("cur/here.txt"), "");
    write_file(dir.file("p2/dir.txt"), "not a dir");  // a PATH entry that is a file
    fs::create_directory(dir.file("p1/dirname.txt")); // a directory is not a match

    const char *old_path = getenv("PATH");
    std::string saved = old_path ? old_path : "";
    // Mixes both separators with empty fields, an entry that is a file and one that does not
    // exist. All of these have to be passed over for the search to reach p3 at the end.
    std::string path = "::" + dir.file("p2/dir.txt") + ":" + dir.file("nowhere") + ";" +
                       dir.file("p1") + ";;" + dir.file("p3");
    setenv("PATH", path.c_str(), 1);
    startup_dir_set(dir.file("start").c_str());
    ASSERT_EQ(chdir("cur"), 0);

    FileSpec spec;
    // Present in cur and in start; the current folder wins.
    ASSERT_EQ(find_program_file(&spec, "here.txt"), 1);
    EXPECT_EQ(std::string(spec.dir), dir.file("cur"));
    // Present in start and in p1; the start-up folder comes before PATH.
    ASSERT_EQ(find_program_file(&spec, "both.txt"), 1);
    EXPECT_EQ(std::string(spec.dir), dir.file("start"));
    ASSERT_EQ(find_program_file(&spec, "only.txt"), 1);
    EXPECT_EQ(std::string(spec.dir), dir.file("p3"));
    EXPECT_EQ(std::string(spec.name), "only.txt");
    char full[2048];
    ASSERT_EQ(file_spec_path(&spec, full, sizeof full), 1);
    EXPECT_EQ(std::string(full), dir.file("p3/only.txt"));
    EXPECT_EQ(find_program_file(&spec, "dirname.txt"), 0);
    EXPECT_EQ(find_program_file(&spec, "missing.txt"), 0);
    // A name of 300 characters has to give a plain "not found" and not a cut-off name.
    EXPECT_EQ(find_program_file(&spec, std::string(300, 'n').c_str()), 0);
    EXPECT_EQ(std::filesystem::current_path(), dir.file("cur"));

    setenv("PATH", saved.c_str(), 1);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
}

// A program stopped inside a put that changes a value's size leaves the new
// entry appended while the old one is still live: the old value is read, and
// the next put or delete settles both entries.
TEST(Dct, PutStoppedBeforeTheOldEntryWasMarkedKeepsTheKey) {
    TempDir dir;
    // Both "menu" entries are live, which is the state between appending the new value and marking
    // the old one.
    const std::string stopped = fresh_header() + text_entry("menu", "old") +
                                block_entry("size", "12") + text_entry("menu", "newer");
    ASSERT_TRUE(write_file("t.dct", stopped));
    Dct *d = dct_open("t.dct");
    ASSERT_NE(d, nullptr);
    char buf[16];
    int length = 0;
    ASSERT_EQ(dct_get(d, "menu", buf, sizeof buf, &length), 1);
    EXPECT_STREQ(buf, "old");
    EXPECT_EQ(dct_put(d, "menu", "third", -1), 1);
    ASSERT_EQ(dct_get(d, "menu", buf, sizeof buf, &length), 1);
    EXPECT_STREQ(buf, "third");
    // A single "menu" is left, so the put retired both earlier entries and not just the one it
    // found first.
    EXPECT_EQ(keys_of(d), "size;menu;");
    dct_close(d);

    // Starts again from the same bytes, because the put above has already settled the first copy.
    ASSERT_TRUE(write_file("t.dct", stopped));
    d = dct_open("t.dct");
    EXPECT_EQ(dct_delete(d, "menu"), 1);
    // If the delete marked just the first entry, "newer" would now come to light.
    EXPECT_EQ(dct_find(d, "menu"), -1);
    EXPECT_EQ(keys_of(d), "size;");
    dct_close(d);
}
