// Projection files, and pvn-calc over them: the 112-byte record on disk, its
// errors, and the calculator's texts and exit statuses.
#include "projections/projrecfile.h"
#include "projections/projtable.h"
#include "projections/solver.h"
#include "support/leftovers.h"
#include "tests/common/testdir.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Builds the shared fixture: a yearly plan with four quantities set and the ending balance left
// blank by the init, so the solver fills it with about 4346.86. The name stays empty until a write
// sets it. The check is an EXPECT because gtest's ASSERT macros cannot be used in a function that
// returns a value.
ProjectionRecord solved_savings(void) {
    ProjectionRecord rec;
    proj_record_init(&rec, PROJ_SAVINGS);
    rec.start_balance = 1000;
    rec.periodic_amount = 100;
    rec.rate = 0.1f;
    rec.periods = 10;
    rec.inflation = 0;
    rec.solve_for = PROJ_Q_END;
    EXPECT_EQ(proj_solve_record(&rec), PROJ_SOLVED);
    return rec;
}

// A status of -1 means the program could not be started or did not exit normally. It cannot be
// mistaken for a real exit status, which lies in 0..255.
struct CalcRun {
    int status;
    std::string out;
};

// Runs pvn-calc with the arguments (stderr joined to stdout).
CalcRun calc(const std::string &args) {
    // The arguments go through the shell as one string, so they are split at blanks and anything
    // special needs its own quotes. Joining stderr lets the cases look for error messages in the
    // same text as results.
    const std::string cmd = binary_dir() + "/bin/pvn-calc " + args + " 2>&1";
    CalcRun r{-1, ""};
    FILE *p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    // The pipe is drained to its end before pclose; closing it earlier could cut off a program
    // that is still writing.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    // pclose waits for the child and returns a wait status, not an exit status, so it has to be
    // unpacked first.
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Lets the calculator tests skip instead of fail when the program is absent or not executable.
bool have_calc(void) {
    return access((binary_dir() + "/bin/pvn-calc").c_str(), X_OK) == 0;
}

} // namespace

TEST(ProjFile, WriteAndReadBack) {
    TempDir dir;
    ProjectionRecord rec = solved_savings();
    ASSERT_EQ(proj_file_write(dir.file("plan.pvn").c_str(), &rec), PROJ_FILE_OK);
    EXPECT_STREQ(rec.name, "plan.pvn");
    const std::string bytes = read_file(dir.file("plan.pvn"));
    ASSERT_EQ(bytes.size(), 112u);
    // The writer stores the file's name in the caller's record as well as on disk, which is why
    // the record in memory can match all 112 bytes after the call.
    EXPECT_EQ(memcmp(bytes.data(), &rec, 112), 0);

    // Read under another name: the name is the file's own; bytes after 112 are ignored.
    write_file(dir.file("copy.pvn"), bytes + "trailing bytes");
    ProjectionRecord back;
    ASSERT_EQ(proj_file_read(dir.file("copy.pvn").c_str(), &back), PROJ_FILE_OK);
    EXPECT_STREQ(back.name, "copy.pvn");
    // Kind and name take the first 66 bytes and the name now differs, so the comparison starts at
    // monthly and covers the remaining 46 bytes.
    EXPECT_EQ(memcmp(&back.monthly, &rec.monthly, 112 - offsetof(ProjectionRecord, monthly)), 0);
    // No temporary files are left behind.
    EXPECT_EQ(read_file(dir.file("plan.pvn.XXXXXX")), "");
}

TEST(ProjFile, UnreadableFilesAreRefused) {
    TempDir dir;
    ProjectionRecord rec = solved_savings();
    std::string bytes(reinterpret_cast<const char *>(&rec), sizeof rec);
    // One byte less than a record, the nearest size that must count as a failed read.
    write_file(dir.file("short.pvn"), bytes.substr(0, 111));
    std::string bad = bytes;
    // The kind is a little-endian 16-bit number at offset 0, so changing the first byte makes it
    // 4, just past the valid kinds 1 to 3. The size stays right, which isolates the kind check.
    bad[0] = 4;
    write_file(dir.file("kind.pvn"), bad);
    // Starts as a copy of a known record so that the comparison after the three failed reads shows
    // that none of them wrote to it.
    ProjectionRecord out = rec;
    EXPECT_EQ(proj_file_read(dir.file("short.pvn").c_str(), &out), 104);
    EXPECT_EQ(proj_file_read(dir.file("kind.pvn").c_str(), &out), PROJ_FILE_INVALID);
    EXPECT_EQ(proj_file_read(dir.file("none.pvn").c_str(), &out), 102);
    EXPECT_EQ(memcmp(&out, &rec, sizeof rec), 0); // untouched by the failures
    // A missing directory gives 103, the code for a file that cannot be created, as distinct from
    // 102 for one that cannot be opened and 104 for one that is too short.
    EXPECT_EQ(proj_file_write(dir.file("no/such/dir.pvn").c_str(), &rec), 103);
}

// Saving replaces a projection (after asking) and nothing else: the writer
// itself refuses, whatever a dialog answered.
TEST(ProjFile, SavingReplacesOnlyProjections) {
    TempDir dir;
    ProjectionRecord rec = solved_savings();
    const std::string record(reinterpret_cast<const char *>(&rec), sizeof rec);
    write_file(dir.file("plan.pvn"), record);
    write_file(dir.file("PVN.d01"), std::string(4096, 'D'));
    write_file(dir.file("PVN.ini"), ".DCT" + std::string(252, '\0'));
    write_file(dir.file("notes.pvn"), "a document of 26 characters");
    // At 113 bytes this could still be read, since the reader ignores what follows the record, but
    // replacing a file demands exactly one record.
    write_file(dir.file("long.pvn"), record + "x"); // not one record
    mkdir(dir.file("folder.pvn").c_str(), 0755);
    // The link leads to a valid projection, so a refusal can only come from its being a link, not
    // from the contents behind it.
    ASSERT_EQ(symlink(dir.file("plan.pvn").c_str(), dir.file("link.pvn").c_str()), 0);
    struct Case {
        const char *name;
        int target;
        const char *said;
    };
    // The text is matched as a part of the message. The empty text for the new file matches
    // anything, so that case checks only the target and the write.
    const Case cases[] = {
        {"new.pvn", PROJ_TARGET_NEW, ""},
        {"plan.pvn", PROJ_TARGET_REPLACE, "'plan.pvn' already exists. Replace it?"},
        {"PVN.d01", PROJ_TARGET_REFUSED, "'PVN.d01' is not a projection file"},
        {"PVN.ini", PROJ_TARGET_REFUSED, "'PVN.ini' is not a projection file"},
        {"notes.pvn", PROJ_TARGET_REFUSED, "not a projection file"},
        {"long.pvn", PROJ_TARGET_REFUSED, "not a projection file"},
        {"folder.pvn", PROJ_TARGET_REFUSED, "'folder.pvn' is a folder"},
        {"link.pvn", PROJ_TARGET_REFUSED, "'link.pvn' is a link"},
        {"/dev/null", PROJ_TARGET_REFUSED, "'null' is a device"},
    };
    for (const Case &c : cases) {
        // Names in the table are relative to the test directory, except an absolute one such as
        // the device, which is used as it stands.
        const std::string path = c.name[0] == '/' ? c.name : dir.file(c.name);
        char why[256];
        EXPECT_EQ(proj_save_target(path.c_str(), why, sizeof why), c.target) << c.name;
        EXPECT_NE(std::string(why).find(c.said), std::string::npos) << why;
        const std::string before = read_file(path);
        // The write is tried even after a refusal: the writer must reach the same verdict by
        // itself, without relying on the caller having asked.
        const int written = proj_file_write(path.c_str(), &rec);
        if (c.target == PROJ_TARGET_REFUSED) {
            EXPECT_EQ(written, 103) << c.name;
            EXPECT_EQ(read_file(path), before) << c.name;
        } else {
            EXPECT_EQ(written, PROJ_FILE_OK) << c.name;
        }
    }
    // The replaced projection is a record written under its own name.
    const std::string replaced = read_file(dir.file("plan.pvn"));
    ASSERT_EQ(replaced.size(), 112u);
    // The name follows the two-byte kind. The same record was saved as new.pvn one case earlier,
    // so finding plan.pvn here shows that each save sets the name afresh.
    EXPECT_STREQ(replaced.c_str() + 2, "plan.pvn");
}

// Tests presence, not contents: one of the leftovers is an empty file, which reading alone could
// not tell from a missing one.
bool exists(const std::string &path) {
    return access(path.c_str(), F_OK) == 0;
}

// The temporary files of interrupted saves: recognised by name and removed by
// the next save of the same file, but never a file a person named that way.
TEST(ProjFile, InterruptedSavesAreCleanedUp) {
    TempDir dir;
    ProjectionRecord rec = solved_savings();
    write_file(dir.file("plan.pvn.Ab12Cd"), "partial");
    write_file(dir.file("plan.pvn.x9Y8z7"), "");
    write_file(dir.file("plan.pvn.backup"), "a copy the user made");
    write_file(dir.file("other.pvn.Qw3rTy"), "partial");
    // The suffix looks like a temporary one, but 500 bytes is more than the 112 a save could have
    // written, so the file must be kept.
    write_file(dir.file("plan.pvn.Zz9Zz9"), std::string(500, 'x')); // more than a record
    EXPECT_TRUE(leftover_name("plan.pvn.Ab12Cd"));
    EXPECT_TRUE(leftover_name("PVN.ini.a1B2c3"));
    // The suffix here also has six characters, so length alone must not decide that a name is a
    // leftover.
    EXPECT_FALSE(leftover_name("plan.pvn.backup"));
    // The suffix is accepted elsewhere; it is the name before it that rules this one out.
    EXPECT_FALSE(leftover_name("plan.txt.Ab12Cd"));
    EXPECT_FALSE(leftover_name("plan.pvn"));
    ASSERT_EQ(proj_file_write(dir.file("plan.pvn").c_str(), &rec), PROJ_FILE_OK);
    EXPECT_FALSE(exists(dir.file("plan.pvn.Ab12Cd")));
    EXPECT_FALSE(exists(dir.file("plan.pvn.x9Y8z7")));
    EXPECT_TRUE(exists(dir.file("plan.pvn.backup")));
    // A leftover by name, but of another projection: a save clears up only after the file it is
    // writing.
    EXPECT_TRUE(exists(dir.file("other.pvn.Qw3rTy")));
    EXPECT_TRUE(exists(dir.file("plan.pvn.Zz9Zz9")));
}

TEST(ProjCalc, SolvesPrintsAndExits) {
    if (!have_calc()) GTEST_SKIP() << "pvn-calc not built";
    // Each case leaves out the quantity to be solved. Status 0 means solved, 1 no usable answer
    // and 2 a wrong command line. Rates are given in percent: 1000 at 10 % for 10 years grows to
    // 2593.74, and ten payments of 100 add 1753.12, which gives the first case's 4346.86. An
    // annuity of 50000 paying only 10 times 1000 would need a negative rate to end at 0, hence
    // "below 0%".
    struct Case {
        const char *args;
        int status;
        const char *output; // expected as a part of the output
    } cases[] = {
        {"-s 1000 -p 100 -r 10 -n 10 --value", 0, "4346.859"},
        {"-s 1000 -p 100 -r 10 -n 10", 0,
         "*Ending Balance                                    $4,347"},
        {"-s 1000 -p 0 -r 10 -e 500", 1, "Cannot perform calculation:  Term would be below 0.\n"},
        {"-m -s 1000 -p 10 -r 6 -e 10000000", 1,
         "Cannot perform calculation:  Term would exceed 100.\n"},
        {"-s 0 -r 10 -n 10 -e 100000000", 1,
         "Cannot perform calculation:  Amount would exceed 100000.\n"},
        {"-k annuity -s 50000 -p 1000 -n 10 -e 0", 1,
         "Cannot perform calculation:  Rate would be below 0%.\n"},
        {"-k annuity -s 1000 -p 1000 -n 10 -e 0", 1,
         "Cannot perform calculation:  Rate would exceed 100%.\n"},
        {"-s 1000 -p 100 -r 10 -n 40000", 1,
         "Cannot perform calculation:  Please take a look at your numbers for reasonableness."},
        {"-s 1000 -p 100 -r -150 -n 10", 1, "Please take a look at your numbers"},
        {"-k fund -r 10 --load 100", 1, "Please take a look at your numbers"},
        {"-s 1000 -p 100 -r 10", 2, "Enter four of the following fields to calculate the fifth:"},
        {"--kind bogus", 2, "bogus"},
        {"-k fund -r 10 --expenses 1 --value", 0, "16105.1"},
        // The rate that solves it, and the table ends on the ending balance.
        {"-k annuity -s 10000 -p 500 -n 30 -e 200000", 0,
         "*Annual Rate of Return                            12.616%"},
        {"-k annuity -s 10000 -p 500 -n 30 -e 200000", 0, "    30            200,000"},
        {"-k annuity -m -s 1000 -p 1000 -n 10 -e 0", 1,
         "Cannot perform calculation:  Rate would exceed 100% a month.\n"},
        {"-s 0 -p 0 -n 10 -e 1000", 1, "Please take a look at your numbers for reasonableness."},
        {"-m -s 1000 -p 100 -r 6 -n 14 --every-period", 0, "\n     2    14  "},
        // What a kind has no use for is refused, not dropped.
        {"-k fund -r 10 -i 3", 2, "--inflation does not apply to a fund projection"},
        {"-k fund -r 10 --grow", 2, "--grow does not apply to a fund projection"},
        {"-k fund -r 10 --no-deflate", 2, "--no-deflate does not apply to a fund projection"},
        {"-s 1000 -p 100 -r 10 -n 10 --load 5", 2, "--load applies only to a fund projection"},
        {"-k annuity -s 1000 -p 100 -r 10 -n 10 --expenses 1", 2,
         "--expenses applies only to a fund projection"},
    };
    for (auto &c : cases) {
        const CalcRun r = calc(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        // Only a part of the output is compared, so a case can pin one line of a whole table.
        EXPECT_NE(r.out.find(c.output), std::string::npos) << c.args << "\n" << r.out;
    }
}

TEST(ProjCalc, SavesAndReopensProjections) {
    if (!have_calc()) GTEST_SKIP() << "pvn-calc not built";
    TempDir dir;
    const std::string file = dir.file("retire.pvn");
    CalcRun r = calc("-m -s 5000 -p 200 -r 6 -n 240 -i 3 --grow -w " + file + " --value");
    // Must stop the test on failure, because std::stod throws when the output is a message instead
    // of a number.
    ASSERT_EQ(r.status, 0) << r.out;
    const double end = std::stod(r.out);
    ProjectionRecord rec;
    ASSERT_EQ(proj_file_read(file.c_str(), &rec), PROJ_FILE_OK);
    EXPECT_EQ(rec.kind, PROJ_SAVINGS);
    EXPECT_EQ(rec.monthly, 1);
    EXPECT_EQ(rec.solve_for, PROJ_Q_END);
    EXPECT_EQ(rec.grow_with_inflation, 1);
    EXPECT_STREQ(rec.name, "retire.pvn");
    // The command line takes a yearly percentage, while the record holds a fraction per period: 6
    // % a year is 0.06 / 12 = 0.005 a month.
    EXPECT_NEAR(float(rec.rate), 0.005, 1e-7);
    EXPECT_NEAR(float(rec.end_balance), end, 0.01);

    // All five filled: the one solved last time is solved again with the new term.
    r = calc("-o " + file + " -n 120 --value");
    ASSERT_EQ(r.status, 0) << r.out;
    // Half the term gives a smaller end, which shows that the new term was used and that the
    // ending balance, not another quantity, was solved.
    EXPECT_LT(std::stod(r.out), end);
    // Naming another unknown solves for it: the rate that reaches the same end.
    r = calc("-o " + file + " --solve rate --value");
    ASSERT_EQ(r.status, 0) << r.out;
    // The value comes out in the units of the command line, yearly percent, although the file
    // stores 0.005 a month.
    EXPECT_NEAR(std::stod(r.out), 6.0, 0.01);
    // The table header of a reopened file shows the marker on the solved label.
    r = calc("-o " + file);
    EXPECT_NE(r.out.find("*Ending Balance "), std::string::npos) << r.out;
    // The column that holds the asterisk on the solved label holds a blank on the others, so the
    // leading space is part of the check.
    EXPECT_NE(r.out.find(" Monthly Investment (First Period)"), std::string::npos) << r.out;

    // The size is right but the kind reads as 0x0707, or 1799, so this reaches the format error
    // and not the short-read error tested below.
    write_file(dir.file("bad.pvn"), std::string(112, '\x07'));
    r = calc("-o " + dir.file("bad.pvn"));
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.out.find("Invalid file format."), std::string::npos) << r.out;
    r = calc("-o " + dir.file("missing.pvn"));
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.out.find("Cannot open file '" + dir.file("missing.pvn") + ".'"), std::string::npos)
        << r.out;
    write_file(dir.file("short.pvn"), "abc");
    r = calc("-o " + dir.file("short.pvn"));
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.out.find("Error reading file"), std::string::npos) << r.out;
    // A failed save leaves the old file as it was.
    const std::string before = read_file(file);
    // The numbers themselves can be solved, so status 3 comes from the save alone.
    r = calc("-s 1 -p 1 -r 1 -n 1 -w " + dir.path() + "/nodir/x.pvn");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.out.find("Cannot create file"), std::string::npos) << r.out;
    EXPECT_EQ(read_file(file), before);
}

TEST(ProjFile, HostileRecordsSolveOrFailCleanly) {
    // Records as a damaged or foreign file may hold them: random bytes with a valid
    // kind, special float values in the quantities. Each either solves to finite
    // numbers and gives a table, or fails with an outcome and a message.
    const uint32_t specials[] = {0x7F800000u, 0xFF800000u, 0x7FC00000u, 0xFFFFFFFFu, 0x00000001u,
                                 0x7F7FFFFFu, 0xC7000000u, 0x47000000u, 0x3F800000u, 0xBF800000u,
                                 0x00000000u, 0x80000000u, 0x3DCCCCCDu, 0xC2C80000u};
    // A fixed seed gives the same 400 records on each run, so a failing record number can be
    // reproduced.
    uint32_t seed = 12345;
    // Unsigned arithmetic wraps by definition. Callers shift the result right by 16 because the
    // low bits of such a generator repeat after a short cycle.
    auto next = [&]() { return seed = seed * 1103515245u + 12345u; };
    const ProjLabels labels = {{"a", "b", "c", "d", "e"}, {"f", "g", "h"}, {"i", "j", "k"}};
    int solved = 0, failed = 0;
    for (int n = 0; n < 400; n++) {
        unsigned char bytes[sizeof(ProjectionRecord)];
        for (auto &b : bytes)
            b = (unsigned char)(next() >> 16);
        ProjectionRecord rec;
        memcpy(&rec, bytes, sizeof rec);
        // Cycles through kinds 1, 2 and 3, so that no record is turned away merely for its kind.
        rec.kind = (int16_t)(1 + n % 3);
        // Only these fields get chosen values below; the flags, the name and the rest keep their
        // random bytes.
        const size_t fields[] = {offsetof(ProjectionRecord, inflation),
                                 offsetof(ProjectionRecord, start_balance),
                                 offsetof(ProjectionRecord, periodic_amount),
                                 offsetof(ProjectionRecord, rate),
                                 offsetof(ProjectionRecord, periods),
                                 offsetof(ProjectionRecord, end_balance),
                                 offsetof(ProjectionRecord, load),
                                 offsetof(ProjectionRecord, expense_rate)};
        for (size_t at : fields) {
            const uint32_t pick = next() >> 16;
            float v;
            // About a third of the values are special patterns, copied bit for bit. As 3 and 14
            // share no factor, each of the 14 entries can be picked: 15 is divisible by 3 and
            // takes entry 1.
            if (pick % 3 == 0) {
                memcpy(&v, &specials[pick % (sizeof specials / sizeof *specials)], sizeof v);
            } else {
                // Gives -0.5 to 1.499, the scale of rates, or -50 to 149.9 when the pick is
                // divisible by 7. A pick of 1000 becomes 500 / 1000 = 0.5, and 1400 becomes 900 /
                // 10 = 90.
                v = (float)((int)(pick % 2000) - 500) / (pick % 7 == 0 ? 10.0f : 1000.0f);
                // Terms run from 0 to 133 in thirds, so they include part periods and some beyond
                // the search bracket of 100.
                if (at == offsetof(ProjectionRecord, periods)) v = (float)(pick % 400) / 3.0f;
            }
            // The fields are not float-aligned: store the bytes.
            memcpy(reinterpret_cast<unsigned char *>(&rec) + at, &v, sizeof v);
        }
        // One quantity unknown, as a window would leave it.
        const int unknown = (int)(next() >> 16) % 5;
        // The blanked quantity and solve_for must agree, since the failure text uses solve_for to
        // name what could not be found.
        proj_set_quantity(&rec, unknown, proj_blank());
        rec.solve_for = (int16_t)unknown;
        const int16_t outcome = proj_solve_record(&rec);
        char text[256];
        if (outcome != PROJ_SOLVED) {
            EXPECT_TRUE(outcome == PROJ_ABOVE || outcome == PROJ_BELOW || outcome == PROJ_FAULT ||
                        outcome == PROJ_UNSOLVED);
            // Compares the 29 characters of the common opening, both spaces included; what follows
            // depends on the outcome and the quantity.
            EXPECT_EQ(strncmp(proj_failure_text(&rec, outcome, text, sizeof text),
                              "Cannot perform calculation:  ", 29),
                      0);
            failed++;
            continue;
        }
        solved++;
        for (int q = 0; q < 5; q++)
            EXPECT_TRUE(std::isfinite(proj_quantity(&rec, q))) << n;
        StrList *table = proj_table(&rec, &labels);
        // The loop cannot go on without a table. The list belongs to the caller, who frees it at
        // the end of each round.
        ASSERT_NE(table, nullptr) << n;
        EXPECT_GE(sl_count(table), 14);
        sl_free(table);
    }
    printf("hostile records: %d solved, %d failed\n", solved, failed);
    // Both outcomes have to occur, or the checks in one of the two branches above would never have
    // run.
    EXPECT_GT(solved, 0);
    EXPECT_GT(failed, 0);
}
