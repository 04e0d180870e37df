// Damaged outside files through the real tools and the core readers: fund
// databases (truncated files, flipped bits, set chains made into cycles), help
// files, settings files, projection files and CSV imports, each made from a
// good file in the test, the same way on every run. Every case must end in a
// message or a clean result: the tools exit with a status of their own (no
// signal, no hang, no sanitizer report), the readers return an error code, and
// the fund data module either opens the database or stops through its fatal
// path with a message number as the exit status.
#include "db/dbformat.h"
#include "funds/mfbuild.h"
#include "funds/mfdata.h"
#include "funds/mfsample.h"
#include "lists/helpfile.h"
#include "ports/headless/headless.h"
#include "projections/projrecfile.h"
#include "support/dct.h"
#include "support/strlist.h"
#include "tests/common/testdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// ---- Variants of a good file ----

struct Variant {
    std::string what;
    std::string bytes;
};

// Truncations at the interesting lengths, single bit flips at positions drawn
// from a fixed seed, and a run of bytes overwritten with 0xFF.
std::vector<Variant> variants_of(const std::string &good, uint32_t seed, int flips) {
    std::vector<Variant> v;
    const size_t n = good.size();
    for (size_t len : {(size_t)0, (size_t)1, (size_t)7, n / 3, n / 2, n - 1})
        if (len < n) v.push_back({"cut to " + std::to_string(len), good.substr(0, len)});
    std::mt19937 rng(seed);
    for (int i = 0; i < flips && n > 0; i++) {
        size_t at = rng() % n;
        int bit = (int)(rng() % 8);
        std::string b = good;
        b[at] = (char)(b[at] ^ (1 << bit));
        v.push_back({"bit " + std::to_string(bit) + " of byte " + std::to_string(at), b});
    }
    if (n > 16) {
        std::string b = good;
        size_t at = rng() % (n - 16);
        memset(&b[at], 0xFF, 16);
        v.push_back({"16 bytes of FF at " + std::to_string(at), b});
    }
    return v;
}

// ---- Running programs ----

struct Outcome {
    int status = -1; // exit status, or -1 when killed by a signal
    int signal = 0;
    std::string output; // standard output and error
};

// Runs a shell command line with a time limit; output of both streams.
Outcome run(const std::string &command) {
    Outcome o;
    std::string cmd = "timeout -s KILL 60 " + command + " 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    if (!p) return o;
    char buf[4096];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, p)) > 0)
        o.output.append(buf, got);
    int st = pclose(p);
    if (WIFEXITED(st)) o.status = WEXITSTATUS(st);
    if (WIFSIGNALED(st)) o.signal = WTERMSIG(st);
    // timeout gives 137 for a program it had to kill.
    if (o.status == 137) o.signal = SIGKILL, o.status = -1;
    return o;
}

std::string tool(const char *name) {
    return "'" + binary_dir() + "/bin/" + name + "'";
}

bool sanitizer_report(const std::string &out) {
    return out.find("Sanitizer") != std::string::npos ||
           out.find("runtime error") != std::string::npos;
}

// A tool's clean end: its own status from the allowed ones (any status when
// none are given: a fatal stop exits with its message number), a message when
// it failed, no sanitizer report.
void expect_clean(const Outcome &o, std::initializer_list<int> allowed, const std::string &what) {
    EXPECT_EQ(o.signal, 0) << what << ": killed by signal " << o.signal << "\n" << o.output;
    EXPECT_FALSE(sanitizer_report(o.output)) << what << "\n" << o.output;
    bool ok = allowed.size() == 0 && o.status >= 0;
    for (int s : allowed)
        ok = ok || s == o.status;
    EXPECT_TRUE(ok) << what << ": exit status " << o.status << "\n" << o.output;
    if (o.status != 0) {
        EXPECT_FALSE(o.output.empty()) << what << ": failed without a message";
    }
}

// ---- Fund databases ----

const char *const kDbFiles[] = {"PVN.dbd", "PVN.d00", "PVN.d01", "PVN.d02", "PVN.d03", "PVN.d04"};

void write_sample_db(const std::string &dir) {
    mkdir(dir.c_str(), 0755);
    MfSampleOptions o;
    o.funds = 60;
    o.families = 6;
    MfbData data;
    ASSERT_TRUE(mf_sample(o, &data));
    std::string error;
    ASSERT_TRUE(mfb_write(data, dir, &error)) << error;
}

void copy_db(const std::string &from, const std::string &to) {
    mkdir(to.c_str(), 0755);
    for (const char *f : kDbFiles)
        write_file(to + "/" + f, read_file(from + "/" + f));
}

// Opens the database in dir in a child process as the program does, reads
// every fund's summary, detail and note and every family record, then closes
// it. The child's exit status: 0 opened and read, 100 refused with a message
// box, or a fatal stop's message number.
Outcome open_in_child(const std::string &dir) {
    std::string log = dir + "/child.log";
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        alarm(60);
        if (chdir(dir.c_str()) != 0) _exit(99);
        hl_reset();
        if (!mf_open()) _exit(hl_boxes().empty() ? 98 : 100);
        char name[MF_FUND_NAME_SIZE + 1];
        for (int f = 0; f < mf_fund_count(); f++) {
            mf_fund_name(f, name);
            mf_fund_summary(f);
            mf_fund_detail(f);
            sl_free(mf_note_read(f));
        }
        for (int f = 0; f < mf_family_count(); f++)
            mf_family_record(f);
        mf_close();
        _exit(0);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    Outcome o;
    if (WIFEXITED(st)) o.status = WEXITSTATUS(st);
    if (WIFSIGNALED(st)) o.signal = WTERMSIG(st);
    o.output = read_file(log);
    return o;
}

// The slot bytes of slot n of a data file held in bytes.
char *slot_of(std::string &bytes, const DbFileEntry &f, int page_size, int32_t n) {
    long page = (n - 1) / f.slots + 1;
    return &bytes[(size_t)(page * page_size + PAGE_HEADER +
                           (long)((n - 1) % f.slots) * f.slot_size)];
}

// Damages the family -> funds chain of the fund file: the member in slot
// `at` gets `next` as its next member (its own address: a loop; an earlier
// member's: a cycle).
struct Cycle {
    const char *what;
    int32_t at, next;
};

std::string with_cycle(const std::string &dir, const Cycle &c) {
    std::string dict = read_file(dir + "/PVN.dbd");
    DbHeader h;
    memcpy(&h, dict.data(), sizeof h);
    size_t at = sizeof h;
    std::vector<DbFileEntry> files((size_t)h.file_count);
    memcpy(files.data(), dict.data() + at, files.size() * sizeof(DbFileEntry));
    at += files.size() * sizeof(DbFileEntry);
    std::vector<DbRecordEntry> records((size_t)h.record_count);
    memcpy(records.data(), dict.data() + at, records.size() * sizeof(DbRecordEntry));
    at += records.size() * sizeof(DbRecordEntry) + (size_t)h.field_count * sizeof(DbFieldEntry);
    std::vector<DbSetEntry> sets((size_t)h.set_count);
    memcpy(sets.data(), dict.data() + at, sets.size() * sizeof(DbSetEntry));
    at += sets.size() * sizeof(DbSetEntry);
    DbMemberEntry m;
    memcpy(&m, dict.data() + at + (size_t)sets[MF_SET_FAM_FUNDS].members * sizeof m, sizeof m);
    const int file = records[(size_t)m.rectype].file;
    std::string bytes = read_file(dir + "/" + files[(size_t)file].name);
    DbMemPtr p;
    char *s = slot_of(bytes, files[(size_t)file], h.page_size, c.at);
    memcpy(&p, s + m.offset, sizeof p);
    p.next = ((uint32_t)file << 24) | (uint32_t)c.next;
    memcpy(s + m.offset, &p, sizeof p);
    return bytes;
}

TEST(BadInput, DamagedDatabasesThroughTheToolsAndTheFundData) {
    TempDir dir;
    write_sample_db(dir.file("good"));
    ASSERT_EQ(run(tool("pvndb") + " check --quiet good").status, 0);

    struct Case {
        std::string what, file, bytes;
    };
    std::vector<Case> cases;
    uint32_t seed = 1;
    for (const char *f : kDbFiles)
        for (Variant &v : variants_of(read_file(dir.file("good/") + f), seed++, 12))
            cases.push_back({std::string(f) + " " + v.what, f, v.bytes});
    // Cycles in the fund chain: a member naming itself, the next member
    // naming the one before, the last naming the first.
    for (Cycle c : {Cycle{"loop", 3, 3}, Cycle{"cycle of two", 2, 1}, Cycle{"cycle of ten", 10, 1}})
        cases.push_back({std::string("PVN.d01 ") + c.what, "PVN.d01", with_cycle("good", c)});
    // A data file that is missing.
    cases.push_back({"PVN.d02 missing", "PVN.d02", std::string("\0missing", 8)});

    int refused = 0;
    for (size_t i = 0; i < cases.size(); i++) {
        const Case &c = cases[i];
        std::string d = dir.file("case" + std::to_string(i));
        copy_db("good", d);
        if (c.bytes == std::string("\0missing", 8))
            unlink((d + "/" + c.file).c_str());
        else
            ASSERT_TRUE(write_file(d + "/" + c.file, c.bytes));

        Outcome check = run(tool("pvndb") + " check --quiet '" + d + "'");
        expect_clean(check, {0, 1}, c.what + ", pvndb check");
        if (check.status == 1) {
            refused++;
            EXPECT_NE(check.output.find("pvndb: "), std::string::npos) << c.what << check.output;
        }
        Outcome dump = run(tool("pvndb") + " dump --families '" + d + "/f.csv' --funds '" + d +
                           "/u.csv' '" + d + "'");
        expect_clean(dump, {}, c.what + ", pvndb dump");
        // A database the check passes is one the program opens and reads.
        Outcome child = open_in_child(d);
        EXPECT_EQ(child.signal, 0) << c.what << ": killed by signal " << child.signal << "\n"
                                   << child.output;
        EXPECT_FALSE(sanitizer_report(child.output)) << c.what << "\n" << child.output;
        if (check.status == 0) {
            EXPECT_EQ(child.status, 0) << c.what << ": sound, but the program did not read it\n"
                                       << child.output;
        } else {
            // Refused with a message box, or a fatal stop with its message number.
            EXPECT_NE(child.status, 98) << c.what << ": refused without a message";
            EXPECT_NE(child.status, 99) << c.what;
        }
    }
    EXPECT_GT(refused, 0);
}

// ---- Help files ----

TEST(BadInput, DamagedHelpFilesGiveTheReadingMessage) {
    TempDir dir;
    std::string good = read_file(binary_dir() + "/data/PVN.hlp");
    if (good.empty()) GTEST_SKIP() << "the build wrote no PVN.hlp";
    for (const Variant &v : variants_of(good, 77, 40)) {
        ASSERT_TRUE(write_file("PVN.hlp", v.bytes));
        hl_reset();
        HelpFile help = {};
        if (!help_file_open(&help, "PVN.hlp", "PVN.hlp")) {
            ASSERT_EQ(hl_boxes().size(), 1u) << v.what;
            EXPECT_NE(hl_boxes()[0].find("Error reading file 'PVN.hlp.'"), std::string::npos)
                << v.what << ": " << hl_boxes()[0];
            continue;
        }
        for (int i = 0; i < help.count; i++) {
            char title[HELP_TITLE_SIZE];
            help_file_title(&help, i, title);
            int lines = 0;
            HelpStatus st = help_file_read_topic(
                &help, i, title, [](void *n, const char *) { return ++*(int *)n, 1; }, &lines);
            EXPECT_TRUE(st == HELP_OK || st == HELP_READ_ERROR) << v.what;
        }
        help_file_close(&help);
    }
}

// ---- Settings files ----

TEST(BadInput, DamagedSettingsFilesAreReadOrRefused) {
    TempDir dir;
    Dct *d = dct_create("PVN.ini");
    ASSERT_NE(d, nullptr);
    char block[200];
    for (size_t i = 0; i < sizeof block; i++)
        block[i] = (char)i;
    dct_put(d, "version", "PVN 2.0", -1);
    dct_put(d, "curr menu", "\x01\x04", 2);
    dct_put(d, "fund selection", block, sizeof block);
    dct_put(d, "group selection", block, sizeof block);
    dct_put(d, "DBPATH", "/data/funds", -1);
    dct_close(d);
    std::string good = read_file("PVN.ini");

    for (const Variant &v : variants_of(good, 5, 40)) {
        ASSERT_TRUE(write_file("PVN.ini", v.bytes));
        Dct *f = dct_open("PVN.ini");
        if (!f) {
            // Only a file without the whole 256-byte header is refused.
            EXPECT_TRUE(v.bytes.size() < DCT_HEADER_SIZE ||
                        v.bytes.compare(0, 5, std::string(".DCT\0", 5)))
                << v.what;
            continue;
        }
        char key[128], buf[512];
        int length;
        for (long off = dct_first(f); off >= 0; off = dct_next(f, off)) {
            ASSERT_EQ(dct_key_at(f, off, key, sizeof key), 1) << v.what;
            dct_get(f, key, buf, sizeof buf, &length);
        }
        // A put after the damage keeps the file readable and holds the value.
        EXPECT_EQ(dct_put(f, "curr menu", "\x02\x04", 2), 1) << v.what;
        EXPECT_EQ(dct_get(f, "curr menu", buf, sizeof buf, &length), 1) << v.what;
        EXPECT_EQ(dct_compact(f), 1) << v.what;
        EXPECT_EQ(dct_get(f, "curr menu", buf, sizeof buf, &length), 1) << v.what;
        EXPECT_EQ(memcmp(buf, "\x02\x04", 2), 0) << v.what;
        dct_close(f);
    }
}

// ---- Projection files ----

TEST(BadInput, DamagedProjectionFilesThroughTheReaderAndPvnCalc) {
    TempDir dir;
    ProjectionRecord rec;
    proj_record_init(&rec, PROJ_SAVINGS);
    rec.start_balance = 1000;
    rec.periodic_amount = 100;
    rec.rate = 0.05f;
    rec.periods = 10;
    ASSERT_EQ(proj_file_write("good.pvn", &rec), PROJ_FILE_OK);
    std::string good = read_file("good.pvn");
    ASSERT_EQ(good.size(), (size_t)PROJ_RECORD_SIZE);

    std::vector<Variant> cases = variants_of(good, 11, 40);
    for (int16_t kind : {0, 4, -1, 0x7FFF}) {
        std::string b = good;
        memcpy(&b[0], &kind, 2);
        cases.push_back({"kind " + std::to_string(kind), b});
    }
    cases.push_back({"extra bytes", good + std::string(50, 'x')});
    std::string nan_fields = good;
    memset(&nan_fields[72], 0x7F, 40); // every quantity a huge or NaN float
    cases.push_back({"huge quantities", nan_fields});

    for (const Variant &v : cases) {
        ASSERT_TRUE(write_file("bad.pvn", v.bytes));
        ProjectionRecord back;
        int st = proj_file_read("bad.pvn", &back);
        if (v.bytes.size() < (size_t)PROJ_RECORD_SIZE) {
            EXPECT_EQ(st, 104) << v.what; // "Error reading file '%s.'"
        } else {
            EXPECT_TRUE(st == PROJ_FILE_OK || st == PROJ_FILE_INVALID) << v.what;
        }
        if (st == PROJ_FILE_OK) {
            EXPECT_EQ(back.name[PROJ_NAME_SIZE - 1], '\0') << v.what;
        }

        // pvn-calc: solved, a calculation that fails, a record without four
        // of the five quantities, or a file error, each with its status.
        Outcome o = run(tool("pvn-calc") + " --open bad.pvn --no-table");
        expect_clean(o, {0, 1, 2, 3}, v.what + ", pvn-calc");
        if (st != PROJ_FILE_OK) {
            EXPECT_EQ(o.status, 3) << v.what << o.output;
        }
    }
}

// ---- CSV imports ----

TEST(BadInput, DamagedCsvImportsAreRefusedWithAMessage) {
    TempDir dir;
    write_sample_db(dir.file("good"));
    ASSERT_EQ(run(tool("pvndb") + " dump --families fam.csv --funds fund.csv good").status, 0);
    const std::string families = read_file("fam.csv"), funds = read_file("fund.csv");
    ASSERT_FALSE(families.empty());
    ASSERT_FALSE(funds.empty());

    struct Case {
        std::string what, families, funds;
    };
    std::vector<Case> cases;
    for (Variant &v : variants_of(families, 21, 15))
        cases.push_back({"families " + v.what, v.bytes, funds});
    for (Variant &v : variants_of(funds, 22, 15))
        cases.push_back({"funds " + v.what, families, v.bytes});
    const size_t eol = funds.find('\n');
    cases.push_back({"funds header only", families, funds.substr(0, eol + 1)});
    cases.push_back({"funds without the header", families, funds.substr(eol + 1)});
    cases.push_back({"unbalanced quote", families, funds + "\"open quote,1,2\n"});
    cases.push_back({"a NUL byte", families,
                     funds.substr(0, eol + 5) + std::string(1, '\0') + funds.substr(eol + 5)});
    cases.push_back({"a long field", families, funds + std::string(100000, 'x') + "\n"});
    cases.push_back({"an unknown family", families, funds + "Nobody Fund,No Such Family\n"});
    cases.push_back({"CR LF lines", families, [&] {
                         std::string s;
                         for (char ch : funds)
                             s += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
                         return s;
                     }()});

    for (size_t i = 0; i < cases.size(); i++) {
        const Case &c = cases[i];
        ASSERT_TRUE(write_file("f.csv", c.families));
        ASSERT_TRUE(write_file("u.csv", c.funds));
        std::string out = "out" + std::to_string(i);
        mkdir(out.c_str(), 0755);
        Outcome o = run(tool("pvndb") + " import --families f.csv --funds u.csv --out " + out);
        expect_clean(o, {0, 1}, c.what + ", pvndb import");
        // What the import wrote is a sound database; a failed import wrote nothing.
        if (o.status == 0) {
            Outcome check = run(tool("pvndb") + " check --quiet " + out);
            EXPECT_EQ(check.status, 0) << c.what << "\n" << check.output;
        } else {
            EXPECT_NE(access((out + "/PVN.dbd").c_str(), F_OK), 0) << c.what;
        }
    }
}

} // namespace
