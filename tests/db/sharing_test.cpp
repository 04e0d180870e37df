// What other programs, a full disk, special files and hostile dictionaries
// can do to an open database: locks, failed writes rolled back, files that
// are not regular files, data-file names outside the dictionary's folders.
#include "db/dbfile.h"
#include "tests/common/testdir.h"
#include "tests/db/dbtest.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets an environment variable for a scope and puts the old value back.
struct EnvGuard {
    std::string name, old;
    bool had;
    EnvGuard(const char *n, const std::string &value) : name(n) {
        const char *v = getenv(n);
        had = v != nullptr;
        old = v ? v : "";
        setenv(n, value.c_str(), 1);
    }
    ~EnvGuard() {
        if (had)
            setenv(name.c_str(), old.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

// A lock of the engine's lock file held by "another program" (another open
// file, which flock treats as another holder even in this process).
struct HeldLock {
    int fd;
    HeldLock(const char *path, int op) : fd(open(path, O_RDWR | O_CREAT, 0644)) {
        EXPECT_EQ(flock(fd, op | LOCK_NB), 0) << path;
    }
    ~HeldLock() { close(fd); }
};

std::vector<std::string> family_names(void) {
    std::vector<std::string> names;
    for (int st = d_findfm(S_FAMS); st == S_OKAY; st = d_findnm(S_FAMS)) {
        char name[32] = "";
        d_crread(F_FAMNAME, name);
        names.push_back(name);
    }
    return names;
}

void add_family(const char *name) {
    char fam[32] = {};
    snprintf(fam, sizeof fam, "%s", name);
    ASSERT_EQ(d_fillnew(T_FAM, fam), S_OKAY);
    ASSERT_EQ(d_connect(S_FAMS), S_OKAY);
}

TEST(DbSharing, OneWriterManyReaders) {
    TempDir dir;
    write_schema_t();
    {
        // Another program that may write has it open: a second one stays out,
        // a reader comes in.
        HeldLock writer("t.d01.lck", LOCK_EX);
        EXPECT_EQ(d_open("t", "x"), S_INUSE);
        EXPECT_FALSE(db.open);
        ASSERT_EQ(d_open("t", "xr"), S_OKAY);
        EXPECT_EQ(d_close(), S_OKAY);
    }
    {
        // Readers have it open: the writer opens and reads, but its save
        // waits for them and then fails, rolled back.
        HeldLock reader("t.d01.lcs", LOCK_SH);
        ASSERT_EQ(d_open("t", "x"), S_OKAY);
        d_write_errors(true);
        add_family("Waits");
        EXPECT_EQ(d_flush(), S_INUSE);
        EXPECT_TRUE(family_names().empty());
        d_write_errors(false);
    }
    // Once they are gone the save goes through.
    add_family("Saved");
    ASSERT_EQ(d_flush(), S_OKAY);
    {
        // A reader of its own cannot write, and a second reader shares.
        ASSERT_EQ(d_close(), S_OKAY);
        ASSERT_EQ(d_open("t", "xr"), S_OKAY);
        HeldLock other_reader("t.d01.lcs", LOCK_SH);
        EXPECT_EQ(family_names(), std::vector<std::string>{"Saved"});
        d_write_errors(true);
        add_family("Refused");
        EXPECT_EQ(d_flush(), S_BADWRITE);
        d_write_errors(false);
        d_close();
    }
    ASSERT_EQ(d_open("t", "x"), S_OKAY);
    EXPECT_EQ(family_names(), std::vector<std::string>{"Saved"});
    EXPECT_EQ(db_check(), "");
}

TEST(DbSharing, AReaderRollsBackAnInterruptedSaveOnlyUnderTheSaveLock) {
    TempDir dir;
    write_schema_t();
    std::string before = read_file("t.d01");
    ASSERT_EQ(d_open("t", "x"), S_OKAY);
    add_family("Lost");
    ASSERT_EQ(dio_commit(), S_OKAY);
    // The state a kill between the writes and the journal's removal leaves.
    add_family("Half");
    std::string jnl;
    {
        DbFileOps ops = *dbf_default_ops();
        ops.unlink = [](const char *) { return -1; }; // the journal is not removed
        dbf_set_ops(&ops);
        EXPECT_EQ(DB_TRAPPED(d_flush()), MSG_WRITE_FILE);
        dbf_set_ops(nullptr);
    }
    ASSERT_TRUE(std::ifstream("t.d01.jnl").good());
    {
        // A save in progress holds the save lock: the reader does not touch it.
        HeldLock saving("t.d01.lcs", LOCK_EX);
        EXPECT_EQ(d_open("t", "xr"), S_INUSE);
        EXPECT_TRUE(std::ifstream("t.d01.jnl").good());
    }
    ASSERT_EQ(d_open("t", "xr"), S_OKAY);
    EXPECT_FALSE(std::ifstream("t.d01.jnl").good());
    EXPECT_EQ(family_names(), std::vector<std::string>{"Lost"});
    d_close();
    (void)before;
}

// ---- A full disk ----

struct Full {
    bool on = false;
    int writes_left = 0; // writes that still succeed once on
} full;

// Once the writes left are used up, a write that would grow a file fails as
// on a full disk; overwriting bytes a file has still works.
long full_pwrite(int fd, const void *buf, size_t n, int64_t off) {
    bool grows = off + (int64_t)n > dbf_default_ops()->size(fd);
    if (full.on && grows && full.writes_left-- <= 0) {
        errno = ENOSPC;
        return -1;
    }
    return dbf_default_ops()->pwrite(fd, buf, n, off);
}

TEST(DbFullDisk, EveryFailedWriteIsRolledBackAndReported) {
    // The n-th write of a save fails, for every n until the save needs no
    // more: the save is refused, nothing of it is kept, and the next one works.
    TempDir dir;
    write_schema_t(".", 1024, 2);
    ASSERT_EQ(d_open("t", "x"), S_OKAY);
    add_family("Kept");
    ASSERT_EQ(d_flush(), S_OKAY);
    DbFileOps ops = *dbf_default_ops();
    ops.pwrite = full_pwrite;
    dbf_set_ops(&ops);
    d_write_errors(true);
    bool saved = false;
    int refused = 0;
    for (int n = 0; n < 50 && !saved; n++) {
        full = Full{true, n};
        // Enough families to need new pages (two slots a page).
        int16_t st = S_OKAY;
        for (int i = 0; i < 5 && st == S_OKAY; i++) {
            char fam[32] = {};
            snprintf(fam, sizeof fam, "New %d", i);
            st = d_fillnew(T_FAM, fam);
            if (st == S_OKAY) st = d_connect(S_FAMS);
        }
        if (st == S_OKAY) st = d_flush();
        if (st == S_OKAY) {
            saved = true;
            break;
        }
        EXPECT_EQ(st, S_NOSPACE) << n;
        refused++;
        full.on = false;
        EXPECT_EQ(family_names(), std::vector<std::string>{"Kept"}) << n;
        EXPECT_FALSE(std::ifstream("t.d01.jnl").good()) << n;
        EXPECT_EQ(db_check(), "") << n;
    }
    EXPECT_TRUE(saved);
    EXPECT_GE(refused, 3); // the journal, the new pages and page zero each failed once
    d_write_errors(false);
    dbf_set_ops(nullptr);
    d_close();
    ASSERT_EQ(d_open("t", "x"), S_OKAY);
    EXPECT_EQ(family_names().size(), 6u);
    EXPECT_EQ(db_check(), "");
}

// ---- Files that are not regular files, names outside the folders ----

TEST(DbFiles, SpecialFilesAreRefusedByName) {
    TempDir dir;
    write_schema_t();
    ASSERT_EQ(rename("t.d01", "real.d01"), 0);
    ASSERT_EQ(mkfifo("fifo", 0644), 0);
    struct Case {
        const char *what;
        const char *target; // what t.d01 is made a symbolic link to; nullptr: a FIFO itself
    } cases[] = {{"a FIFO", nullptr},
                 {"a link to a FIFO", "fifo"},
                 {"/dev/zero", "/dev/zero"},
                 {"a directory", "/"}};
    for (const Case &c : cases) {
        unlink("t.d01");
        if (c.target)
            ASSERT_EQ(symlink(c.target, "t.d01"), 0);
        else
            ASSERT_EQ(mkfifo("t.d01", 0644), 0);
        // Not found as a data file: the open fails quietly without waiting.
        EXPECT_EQ(d_open("t", "x"), S_NOFILE) << c.what;
        EXPECT_FALSE(db.open);
    }
    // A link to a regular file is a data file like any other.
    unlink("t.d01");
    ASSERT_EQ(symlink("real.d01", "t.d01"), 0);
    ASSERT_EQ(d_open("t", "x"), S_OKAY);
    d_close();
    // The dictionary itself.
    ASSERT_EQ(rename("t.dbd", "real.dbd"), 0);
    ASSERT_EQ(mkfifo("t.dbd", 0644), 0);
    EXPECT_EQ(d_open("t", "x"), S_INVDB);
}

TEST(DbFiles, DataFileNamesArePlainNames) {
    for (const char *name : {"/tmp/t.d01", "../t.d01", "sub/t.d01", "..", ".", ""}) {
        TempDir dir;
        write_schema_t();
        std::string dict = read_file("t.dbd");
        memset(&dict[14], 0, 96); // the first file table entry's name
        memcpy(&dict[14], name, strlen(name));
        write_file("t.dbd", dict);
        EXPECT_EQ(DB_TRAPPED(d_open("t", "x")), MSG_DB_ERROR) << name;
        EXPECT_EQ(db_test_text, "Fatal error: Database error -901.") << name;
    }
}

TEST(DbFiles, DataFilesAreFoundBesideTheDictionaryNotAlongPath) {
    TempDir dir;
    mkdir("data", 0755);
    mkdir("bin", 0755);
    write_schema_t("data");
    ASSERT_EQ(rename("data/t.d01", "bin/t.d01"), 0);
    EnvGuard dbd("DBDPATH", dir.path() + "/data");
    {
        EnvGuard path("PATH", dir.path() + "/bin");
        EXPECT_EQ(d_open("t", "x"), S_NOFILE);
    }
    ASSERT_EQ(rename("bin/t.d01", "data/t.d01"), 0);
    ASSERT_EQ(d_open("t", "x"), S_OKAY);
    EXPECT_STREQ(db.files[0].name, (dir.path() + "/data/t.d01").c_str());
    d_close();
}

} // namespace
