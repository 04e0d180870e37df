// Engine failures: fatal stops and their exit status, the dump file ring,
// injected I/O faults, corrupt dictionaries and data files.
#include "db/dbfile.h"
#include "ports/headless/headless.h"
#include "support/memory.h"
#include "tests/common/testdir.h"
#include "tests/db/dbtest.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Drives the engine into fatal stops and checks the status, the message and the dump file each
// leaves. Faults come from three sides: a DbFileOps table whose open, pread and pwrite consult the
// shared faults state, an allocation countdown set by mem_fail_after, and bytes patched into the
// dictionary or data file on disk. Tests that need the real exit status run the stop in a child
// process; the others catch it with a trap and go on in the same process. Files are patched while
// the database is closed, so the next open reads the damage.
bool exists(const char *path) {
    return access(path, F_OK) == 0;
}

// Number 1 gives "dberr_01.$$$" and 10 gives "dberr_10.$$$".
std::string dump_name(int n) {
    char name[32];
    snprintf(name, sizeof name, "dberr_%02d.$$$", n);
    return name;
}

// ---- Injected file-system faults ----

struct Faults {
    int data_writes_left = -1; // data-file writes still allowed (-1: all)
    int short_reads_from = -1; // data-file reads from this many on return half
    // Counts only while short_reads_from is 0 or more, because the test before the increment
    // short-circuits.
    int reads = 0;
    bool fail_all = false; // with no writes left, every data-file write is short
    // Indexed by descriptor and set in f_open, so reads and writes of the dictionary and other
    // files pass through unharmed.
    bool data_fd[1024] = {};
} faults;

// The flag is written at each open, not just set, so a descriptor number reused for another file
// loses its old mark.
int f_open(const char *path, int mode) {
    int fd = dbf_default_ops()->open(path, mode);
    size_t n = strlen(path);
    if (fd >= 0 && fd < 1024) faults.data_fd[fd] = n > 4 && strcmp(path + n - 4, ".d01") == 0;
    return fd;
}
// A faulted read may fill the first half of buf but reports 0 bytes. With short_reads_from 1, the
// first data-file read sees reads 0 and passes; the second sees 1 and fails, as does each one
// after it.
long f_pread(int fd, void *buf, size_t n, int64_t off) {
    if (faults.data_fd[fd] && faults.short_reads_from >= 0 &&
        faults.reads++ >= faults.short_reads_from)
        return dbf_default_ops()->pread(fd, buf, n / 2, off) > 0 ? 0 : 0;
    return dbf_default_ops()->pread(fd, buf, n, off);
}
// A failed write stores nothing and reports n / 2. With no writes left and a file of 2048 bytes, a
// page written at 1024 ends at 2048 and goes through, while one at 2048 would end at 3072 and
// fails. fail_all is tested first, so it also stops overwriting.
long f_pwrite(int fd, const void *buf, size_t n, int64_t off) {
    if (faults.data_fd[fd] && faults.data_writes_left >= 0) {
        // The disk is full: what would grow the file fails, overwriting still works.
        if (faults.data_writes_left == 0 && faults.fail_all) return (long)(n / 2);
        if (faults.data_writes_left == 0 && off + (int64_t)n > dbf_default_ops()->size(fd))
            return (long)(n / 2);
        if (faults.data_writes_left == 0) return dbf_default_ops()->pwrite(fd, buf, n, off);
        faults.data_writes_left--;
    }
    return dbf_default_ops()->pwrite(fd, buf, n, off);
}

// Starts from the default table, so the operations not replaced here keep working.
DbFileOps fault_ops(void) {
    DbFileOps ops = *dbf_default_ops();
    ops.open = f_open;
    ops.pread = f_pread;
    ops.pwrite = f_pwrite;
    return ops;
}
// Kept at file scope because dbf_set_ops is given its address, which must outlive install_faults.
DbFileOps installed_ops;
// Call this before d_open: it clears data_fd, and only an open through f_open marks the data file.
// Faults are then armed by setting fields of faults.
void install_faults(void) {
    faults = Faults{};
    installed_ops = fault_ops();
    dbf_set_ops(&installed_ops);
}

// ---- Fatal stops exit with the message number ----

TEST(DbFatalDeath, ExitStatusIsTheMessageNumber) {
    // The test port started, as a port is in the program: the stops show in its
    // fatal box.
    ASSERT_TRUE(hl_reset());
    TempDir dir;
    write_schema_t();
    // EXPECT_EXIT runs its block in a child process, so the open database and armed faults die
    // with it, while changes to files in the directory remain. Set 42 does not exist in schema t,
    // which has sets 0 to 3.
    EXPECT_EXIT(
        {
            d_open("t", "x");
            d_findfm(42);
        },
        testing::ExitedWithCode(MSG_DB_ERROR), "Fatal error: Database error -2.");
    // The family lands in slot 2 on page 1, which the file already has, so without fail_all the
    // flush could overwrite it successfully.
    EXPECT_EXIT(
        {
            install_faults();
            d_open("t", "x");
            char fam[32] = "F";
            d_fillnew(T_FAM, fam);
            faults.data_writes_left = 0;
            faults.fail_all = true;
            d_flush();
        },
        testing::ExitedWithCode(MSG_WRITE_FILE), "Fatal error: Error writing file 't.d01.'");
    EXPECT_EXIT(
        {
            mem_fail_after(0);
            d_open("t", "x");
        },
        testing::ExitedWithCode(MSG_DB_NOMEM), "Fatal error: Out of memory.");
    // The children above worked on the same files, so the next case starts from a new database.
    write_schema_t();
    EXPECT_EXIT(
        {
            truncate("t.d01", 1024 + 100); // page 1 cut short
            d_open("t", "x");
            int16_t t;
            d_crtype(&t);
        },
        testing::ExitedWithCode(MSG_READ_FILE), "Fatal error: Error reading file 't.d01.'");
}

TEST(DbFatalDeath, FullDiskWhileExtending) {
    // The test port started, as a port is in the program: the stops show in its
    // fatal box.
    ASSERT_TRUE(hl_reset());
    TempDir dir;
    // Two slots a page put slots 1 and 2 on page 1, so the third record is the first that has to
    // grow the file.
    write_schema_t(".", 1024, 2);
    EXPECT_EXIT(
        {
            install_faults();
            d_open("t", "x");
            char fam[32] = "F";
            d_fillnew(T_FAM, fam); // slot 2, page 1
            faults.data_writes_left = 0;
            d_fillnew(T_FAM, fam); // slot 3 needs page 2
        },
        testing::ExitedWithCode(MSG_NO_SPACE), "Fatal error: No space on disk.");
    // Nothing of the failed transaction survives: the journal rolls it back.
    ASSERT_EQ(d_open("t", "x"), S_OKAY);
    // Next slot 2 means that only the system record in slot 1 is left: the first family is gone
    // too, though its own page could have been written.
    EXPECT_EQ(db.pz[0].next, 2);
    EXPECT_EQ(db_check(), "");
    d_close();
    struct stat st;
    stat("t.d01", &st);
    // Page zero and page 1 only; the page for slot 3 left no trace in the size.
    EXPECT_EQ(st.st_size, 2 * 1024);
}

TEST(DbFatal, ShortReadOfPageAndDictionary) {
    TempDir dir;
    write_schema_t();
    install_faults();
    // d_open uses up the one good read, so the failure falls on d_crtype, which needs the system
    // record's page.
    faults.short_reads_from = 1; // page zero reads whole, the next read comes back short
    ASSERT_EQ(d_open("t", "x"), S_OKAY);
    int16_t t;
    EXPECT_EQ(DB_TRAPPED(d_crtype(&t)), MSG_READ_FILE);
    dbf_set_ops(nullptr);
    // A page past the end of the file with no slot just taken is a read error.
    write_schema_t();
    int fd = open("t.d01", O_RDWR);
    // The next slot number sits at byte 4 of page zero. Raising it to 50 makes slot 40 a valid
    // address, so the stop comes from reading the absent page and not from the address check.
    int32_t next = 50;
    ASSERT_EQ(pwrite(fd, &next, 4, 4), 4);
    close(fd);
    ASSERT_EQ(d_open("t", "x"), S_OKAY);
    DB_ADDR far = db_addr(0, 40);
    EXPECT_EQ(DB_TRAPPED(d_crset(&far)), MSG_READ_FILE);
    EXPECT_EQ(db_test_text, "Fatal error: Error reading file 't.d01.'");
    std::string dict = read_file("t.dbd");
    write_file("t.dbd", dict.substr(0, dict.size() - 3));
    EXPECT_EQ(DB_TRAPPED(d_open("t", "x")), MSG_READ_FILE);
    EXPECT_EQ(db_test_text, "Fatal error: Error reading file 't.dbd.'");
}

// Lets one more allocation succeed each round until the whole sequence gets through. opened is set
// after d_flush, so a failure in any of the steps counts as a failed round.
TEST(DbFatal, OutOfMemoryAtEveryAllocation) {
    TempDir dir;
    write_schema_t();
    bool opened = false;
    for (long n = 0; n < 100 && !opened; n++) {
        mem_fail_after(n);
        int status = DB_TRAPPED({
            if (d_open("t", "x") == S_OKAY) {
                char fam[32] = "F";
                d_fillnew(T_FAM, fam);
                d_connect(S_FAMS);
                d_flush();
                opened = true;
            }
        });
        // Ends the countdown before anything else allocates, so the checks and d_reset run
        // normally.
        mem_fail_reset();
        if (!opened) {
            // A round that fails must stop fatally; if d_open merely returned an error, the status
            // would be -1 and fail here.
            EXPECT_EQ(status, MSG_DB_NOMEM) << n;
        }
        d_reset();
    }
    EXPECT_TRUE(opened);
    // The database has been through every failed round and must still open and check out.
    ASSERT_EQ(d_open("t", "x"), S_OKAY);
    EXPECT_EQ(db_check(), "");
}

// ---- Dump files ----

TEST(DbDump, RingKeepsOneGap) {
    TempDir dir;
    write_schema_t();
    // With all ten present, the new dump replaces 01 and 02 is removed, so the gap after the
    // newest file marks where the next one goes.
    for (int n = 1; n <= 10; n++)
        write_file(dump_name(n), "old");
    ASSERT_EQ(d_open("t", "x"), S_OKAY);
    EXPECT_EQ(DB_TRAPPED(d_findfm(42)), MSG_DB_ERROR);
    EXPECT_NE(read_file(dump_name(1)), "old");
    EXPECT_FALSE(exists(dump_name(2).c_str()));
    // Only 01 to 09 present: the next is 10 and 01 goes.
    for (int n = 1; n <= 9; n++)
        write_file(dump_name(n), "old");
    remove(dump_name(10).c_str());
    ASSERT_EQ(d_open("t", "x"), S_OKAY);
    EXPECT_EQ(DB_TRAPPED(d_findfm(42)), MSG_DB_ERROR);
    EXPECT_NE(read_file(dump_name(10)), "old");
    EXPECT_FALSE(exists(dump_name(1).c_str()));
}

// A failure deep in a read names every operation it passed through, also
// where the same read on a resident page skips the traceback.
TEST(DbDump, TracebackNamesTheFailingInnerOperation) {
    struct Case {
        const char *what;
        int (*run)(void);
        const char *trace;
    };
    const Case cases[] = {
        {"field of another record type", [] { return (int)DB_TRAPPED(d_crread(F_KEY, nullptr)); },
         "    d_crread\n    r_gfld\n\n"},
        {"slot past the next slot",
         [] {
             // A new file has next slot 2, so this address is already refused by check_dba, before
             // any page is read.
             DB_ADDR a = 0x000000FF;
             return (int)DB_TRAPPED(d_crset(&a));
         },
         "    d_crset\n    check_dba\n\n"},
        {"freed slot",
         [] {
             // The address is kept before the delete. The slot still lies below the next slot, so
             // check_dba accepts it and the stop comes one step later, in r_readrec.
             char fam[32] = "A";
             d_fillnew(T_FAM, fam);
             DB_ADDR a;
             d_crget(&a);
             d_delete();
             return (int)DB_TRAPPED(d_crset(&a));
         },
         "    d_crset\n    r_readrec\n\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory for each case makes its dump number 1.
        TempDir dir;
        write_schema_t();
        ASSERT_EQ(d_open("t", "x"), S_OKAY);
        EXPECT_EQ(c.run(), MSG_DB_ERROR);
        std::string d = read_file(dump_name(1));
        // The heading in front and the empty line at the end of each trace pin the whole list, so
        // an extra operation before, between or after the names fails.
        EXPECT_NE(d.find(std::string("FUNCTION TRACEBACK:\n\n") + c.trace), std::string::npos) << d;
    }
}

TEST(DbDump, SectionsInOrder) {
    TempDir dir;
    write_schema_t();
    ASSERT_EQ(d_open("t", "x"), S_OKAY);
    EXPECT_EQ(DB_TRAPPED(d_findfm(42)), MSG_DB_ERROR);
    std::string d = read_file(dump_name(1));
    ASSERT_GT(d.size(), 30u);
    EXPECT_EQ(d[0], '\n');
    EXPECT_EQ(d.substr(25, 3), "\n\nd"); // 24-character time, line feed, empty line
    std::string rule = "\n" + std::string(65, '-');
    // Each search starts after the previous match, which enforces the order. A piece that is not
    // found leaves at where it was, so the later ones are still checked.
    size_t at = 0;
    std::vector<std::string> expect = {
        "db_status = -2\n",
        rule + "\nFUNCTION TRACEBACK:\n\n    d_findfm\n",
        rule +
            "\nCURRENCY TABLES:\n\nCURRENT RECORD:   [0,1]\n  OWNER OF SET 0\n  OWNER OF SET 2\n",
        rule + "\nDICTIONARY TABLES:\n\nDATABASE PAGE SIZE = 1024\nDBDPATH: t.dbd\n",
        "FILE#  NAME                     DESC STATUS TYPE SLOTS SLOT SIZE\n",
        "   0   t.d01                    ",
        rule +
            "\nPAGE TABLE:\n\nMAX OPEN FILES   = 5\nNO. MOD/HELD PGS = 0\nNUMBER OF PAGES  = 20\n",
        "LRU   MOD   HELD  FILE   PAGE #    &BUFF\n",
        "\nPAGE ZERO TABLE:\nFILE #    DCHAIN     NEXT   MOD\n   0           0        2    0\n",
    };
    for (const std::string &e : expect) {
        size_t found = d.find(e, at);
        EXPECT_NE(found, std::string::npos) << e;
        if (found != std::string::npos) at = found + e.size();
    }
}

int nested_status = 0;
// Ends in db_test_trap, so the test's setjmp gets control back as with a plain trap.
void nested_trap(int status, const char *text) {
    // A second error while the first is being reported: returned, no new dump.
    nested_status = d_findfm(43);
    db_test_trap(status, text);
}

TEST(DbDump, SecondErrorIsReturnedWithoutDump) {
    TempDir dir;
    write_schema_t();
    ASSERT_EQ(d_open("t", "x"), S_OKAY);
    // DB_TRAPPED would install its own trap, so the test does the setjmp, the clearing of the trap
    // and the d_reset by hand.
    fatal_set_trap(nested_trap);
    if (setjmp(db_test_jump) == 0) d_findfm(42);
    fatal_set_trap(nullptr);
    EXPECT_EQ(nested_status, S_INVSET);
    EXPECT_TRUE(exists(dump_name(1).c_str()));
    EXPECT_FALSE(exists(dump_name(2).c_str()));
    d_reset();
}

// ---- Corrupt dictionaries ----

// Byte offsets in the dictionary of schema t.
constexpr int HDR = 14, FILE0 = HDR, REC0 = FILE0 + 104, FIELD0 = REC0 + 4 * 14,
              SET0 = FIELD0 + 5 * 14, MEM0 = SET0 + 4 * 10, SORT0 = MEM0 + 4 * 8;

TEST(DbCorrupt, DictionaryValuesOutsideTheTables) {
    struct Patch {
        const char *what;
        // Counted from the start of t.dbd. Offsets below 14 lie in the header; the others are a
        // table's start plus whole entries plus a field, so MEM0 + 2 * 8 + 6 is byte 6 of member
        // entry 2.
        int offset;
        int16_t value;
    } patches[] = {
        {"negative file count", 2, -1},
        {"huge record count", 4, 30000},
        {"page size smaller than its slots", 0, 64},
        {"page size 0", 0, 0},
        {"slot size 0", FILE0 + 102, 0},
        {"record file out of range", REC0 + 14 + 0, 7},
        {"record length beyond slot", REC0 + 14 + 2, 2000},
        {"data offset beyond record", REC0 + 14 + 8, 500},
        {"field offset beyond record", FIELD0 + 8, 400},
        {"field record type out of range", FIELD0 + 10, 99},
        {"field length negative", FIELD0 + 2, -5},
        {"set owner out of range", SET0 + 2, 50},
        {"set pointer beyond owner", SET0 + 4, 1000},
        {"member entries beyond table", SET0 + 6, 4},
        {"member type out of range", MEM0 + 0, -3},
        {"member pointer beyond record", MEM0 + 2, 990},
        {"sort entries beyond table", MEM0 + 2 * 8 + 6, 5},
        {"sort field out of range", SORT0, 77},
        {"sort field of another type", SORT0, 0},
        {"sort set out of range", SORT0 + 2, 9},
    };
    for (const Patch &p : patches) {
        TempDir dir;
        write_schema_t();
        std::string dict = read_file("t.dbd");
        // Guards the offsets above: the tables add up to 14 + 104 + 56 + 70 + 40 + 32 + 4 = 320
        // bytes. If the schema or the layout changes, this fails before a patch lands in the wrong
        // field.
        ASSERT_EQ(dict.size(), (size_t)SORT0 + 4);
        memcpy(&dict[(size_t)p.offset], &p.value, 2);
        write_file("t.dbd", dict);
        int status = DB_TRAPPED(d_open("t", "x"));
        // Either status will do: a record count of 30000, for example, may be refused as a value
        // or run past the end of the file.
        EXPECT_TRUE(status == MSG_DB_ERROR || status == MSG_READ_FILE) << p.what;
    }
    TempDir dir;
    write_schema_t();
    std::string dict = read_file("t.dbd");
    write_file("t.dbd", dict + "extra");
    EXPECT_EQ(d_open("t", "x"), S_OKAY); // trailing bytes are not read
}

// ---- Corrupt data files ----

int slot_size_t = 0, slots_t = 0;

// Overwrites 4 bytes of a slot in the closed file. Page zero is skipped, and slots start 4 bytes
// into a page of 1024. With 10 slots of 100 bytes, slot 12 is the second on page 2: 2 * 1024 + 4 +
// 1 * 100 = 2152, plus offset.
void corrupt_slot_field(int32_t slot, int offset, uint32_t value) {
    int fd = open("t.d01", O_RDWR);
    int z = slot_size_t;
    int s = slots_t;
    off_t at = (off_t)((slot - 1) / s + 1) * 1024 + 4 + ((slot - 1) % s) * z + offset;
    ASSERT_EQ(pwrite(fd, &value, 4, at), 4);
    close(fd);
}

TEST(DbCorrupt, ChainsThatLoopOrDisagree) {
    struct Case {
        const char *what;
        // Members 1, 2 and 3 are the funds in slots 3, 4 and 5, hence 2 + which below.
        int which; // 0 the family's set pointer, 1.. a member's member pointer
        // In a member pointer the 4 bytes at 0 are the owner, not a count; the last case uses
        // this.
        int field; // 0 count, 4 first/prev, 8 last/next
        uint32_t value;
    };
    const Case cases[] = {
        {"next points back at the first", 3, 8, db_addr(0, 3)},
        {"next points at itself", 2, 8, db_addr(0, 4)},
        {"count smaller than the chain", 0, 0, 2},
        {"first member beyond the file", 0, 4, db_addr(0, 999)},
        {"next at the system record", 1, 8, db_addr(0, 1)},
        {"next in a file that does not exist", 1, 8, db_addr(7, 3)},
        {"member under another owner", 2, 0, db_addr(0, 1)},
    };
    for (const Case &c : cases) {
        TempDir dir;
        write_schema_t();
        ASSERT_EQ(d_open("t", "x"), S_OKAY);
        char fam[32] = "F";
        d_fillnew(T_FAM, fam); // slot 2
        d_connect(S_FAMS);
        d_setor(S_FUNDS);
        for (int k = 0; k < 3; k++) {
            add_fund((int16_t)k); // slots 3, 4, 5
            d_connect(S_FUNDS);
        }
        // The offsets and slot sizes come from the dictionary in memory, so they are read before
        // d_close.
        int set_off = db.sets[S_FUNDS].offset;
        int mem_off = db.members[db_member_index(S_FUNDS, T_FUND)].offset;
        slot_size_t = db.files[0].slot_size;
        slots_t = db.files[0].slots;
        d_close();
        if (c.which == 0)
            corrupt_slot_field(2, set_off + c.field, c.value);
        else
            corrupt_slot_field(2 + c.which, mem_off + c.field, c.value);
        // Walked step by step, and read whole in one operation.
        ASSERT_EQ(d_open("t", "x"), S_OKAY);
        // The trap covers the whole walk, since the damage shows at different steps: a bad first
        // member at once, a loop only after good members have been returned.
        int status = DB_TRAPPED({
            d_findfm(S_FAMS);
            d_setor(S_FUNDS);
            for (int st = d_findfm(S_FUNDS); st == S_OKAY; st = d_findnm(S_FUNDS)) {
                int16_t key;
                d_crread(F_KEY, &key);
            }
        });
        EXPECT_EQ(status, MSG_DB_ERROR) << c.what;
        // The trapped stop reset the engine, so the same damaged file is opened afresh for
        // d_findallv.
        ASSERT_EQ(d_open("t", "x"), S_OKAY);
        int16_t keys[8];
        DbMemberRead read = {F_KEY, keys, 2, 2};
        int32_t found = 0;
        status = DB_TRAPPED({
            d_findfm(S_FAMS);
            d_setor(S_FUNDS);
            d_findallv(S_FUNDS, 8, 1, &read, &found);
        });
        EXPECT_EQ(status, MSG_DB_ERROR) << c.what << " (in one read)";
    }
}

TEST(DbCorrupt, PageZeroAndDeleteChain) {
    struct Case {
        const char *what;
        // Page zero starts with the head of the delete chain at 0 and the next slot at 4. In the
        // new file these are 0 and 2, so slot 50 is out of range and slot 1 is the system record.
        int offset;
        int32_t value;
    } cases[] = {
        {"next slot 0", 4, 0},
        {"next slot past the limit", 4, 0x7FFFFFFF},
        {"delete chain past next slot", 0, 50},
        {"delete chain at a slot in use", 0, 1},
    };
    for (const Case &c : cases) {
        TempDir dir;
        write_schema_t();
        int fd = open("t.d01", O_RDWR);
        ASSERT_EQ(pwrite(fd, &c.value, 4, c.offset), 4);
        close(fd);
        // Opening and adding share one trap, because a bad value may be caught at the open or only
        // when the new fund needs a slot.
        int status = DB_TRAPPED({
            if (d_open("t", "x") == S_OKAY) add_fund(1);
        });
        EXPECT_EQ(status, MSG_DB_ERROR) << c.what;
    }
}

} // namespace
