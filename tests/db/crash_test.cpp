// Durability: a flush interrupted at any point leaves, at the next open, a
// consistent database holding either the old or the new state.
#include "db/dbfile.h"
#include "tests/common/testdir.h"
#include "tests/db/dbtest.h"

#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Members per generation; more than a small cache holds forces pages out
// between commits.
int members = 6;

// Opens schema t with one family and members funds of generation 0 (flushed).
void make_database(void) {
    write_schema_t(".", 512);
    ASSERT_EQ(d_open("t", "x"), S_OKAY);
    char fam[32] = "Only";
    d_fillnew(T_FAM, fam);
    d_connect(S_FAMS);
    d_setor(S_FUNDS);
    for (int i = 0; i < members; i++) {
        add_fund((int16_t)i, 0);
        d_connect(S_FUNDS);
        d_setor(S_LINES);
        char text[20] = "note";
        d_fillnew(T_LINE, text);
        d_connect(S_LINES);
        d_findfm(S_FAMS);
        d_setor(S_FUNDS);
    }
    ASSERT_EQ(d_flush(), S_OKAY);
    d_close();
}

// Replaces every member of the family by members new ones of generation gen.
void rewrite_members(int32_t gen) {
    DB_ADDR sys = 1;
    d_crset(&sys);
    d_findfm(S_FAMS);
    d_setor(S_FUNDS);
    d_delset(S_FUNDS);
    for (int i = 0; i < members; i++) {
        add_fund((int16_t)i, gen);
        d_connect(S_FUNDS);
        d_setor(S_LINES);
        char text[20] = "note";
        d_fillnew(T_LINE, text);
        d_connect(S_LINES);
        d_crset(&sys);
        d_findfm(S_FAMS);
        d_setor(S_FUNDS);
    }
    d_flush();
}

// Opens the database and returns the generation it holds, or -1 when it is
// inconsistent (with the reason in *why).
int32_t check_generation(std::string *why) {
    if (d_open("t", "x") != S_OKAY) {
        *why = "open failed";
        return -1;
    }
    *why = db_check();
    if (!why->empty()) return -1;
    d_findfm(S_FAMS);
    d_setor(S_FUNDS);
    std::vector<int32_t> gens;
    for (int st = d_findfm(S_FUNDS); st == S_OKAY; st = d_findnm(S_FUNDS)) {
        int32_t g;
        d_crread(F_VALUE, &g);
        gens.push_back(g);
    }
    d_close();
    if ((int)gens.size() != members) {
        *why = "member count " + std::to_string(gens.size());
        return -1;
    }
    for (int32_t g : gens) {
        if (g != gens[0]) {
            *why = "mixed generations";
            return -1;
        }
    }
    return gens[0];
}

// ---- A power cut at every write and sync ----

struct Cut {
    int calls_left; // write or sync calls before the cut
    bool torn;      // the cut write reaches the disk half done
    jmp_buf jump;
} cut;

long cut_pwrite(int fd, const void *buf, size_t n, int64_t off) {
    if (cut.calls_left-- == 0) {
        if (cut.torn) dbf_default_ops()->pwrite(fd, buf, n / 2, off);
        longjmp(cut.jump, 1);
    }
    return dbf_default_ops()->pwrite(fd, buf, n, off);
}
int cut_fsync(int fd) {
    if (cut.calls_left-- == 0) longjmp(cut.jump, 1);
    return dbf_default_ops()->fsync(fd);
}
int cut_truncate(int fd, int64_t size) {
    if (cut.calls_left-- == 0) longjmp(cut.jump, 1);
    return dbf_default_ops()->truncate(fd, size);
}
int cut_unlink(const char *path) {
    if (cut.calls_left-- == 0) longjmp(cut.jump, 1);
    return dbf_default_ops()->unlink(path);
}

// Rewrites the members and closes; false when a cut write jumped out first.
// Kept apart from the test's loop so no local of the loop lives across the jump.
static __attribute__((noinline)) bool rewrite_until_cut(int32_t gen) {
    if (setjmp(cut.jump) != 0) return false;
    rewrite_members(gen);
    d_close();
    return true;
}

void power_cut_at_every_write(void) {
    make_database();
    DbFileOps ops = *dbf_default_ops();
    ops.pwrite = cut_pwrite;
    ops.fsync = cut_fsync;
    ops.truncate = cut_truncate;
    ops.unlink = cut_unlink;
    int32_t expected = 0;
    bool finished = false;
    for (int k = 0; !finished && k < 1000; k++) {
        for (bool torn : {false, true}) {
            int32_t gen = expected + 1;
            ASSERT_EQ(d_open("t", "x"), S_OKAY);
            cut.calls_left = k;
            cut.torn = torn;
            dbf_set_ops(&ops);
            if (rewrite_until_cut(gen)) finished = true;
            dbf_set_ops(nullptr);
            d_reset(); // the process is gone: nothing more is written
            std::string why;
            int32_t got = check_generation(&why);
            ASSERT_TRUE(got == expected || got == gen)
                << "cut after " << k << " calls" << (torn ? " (torn)" : "") << ": " << why;
            expected = got;
            if (finished) break;
        }
    }
    EXPECT_TRUE(finished);
}

TEST(DbCrash, PowerCutAtEveryWriteKeepsOldOrNew) {
    TempDir dir;
    power_cut_at_every_write();
}

TEST(DbCrash, PowerCutWithPagesEvictedBeforeTheFlush) {
    TempDir dir;
    members = 40;
    d_setpages(5);
    power_cut_at_every_write();
    members = 6;
}

TEST(DbCrash, CutDuringRecoveryIsRecoveredAgain) {
    TempDir dir;
    make_database();
    DbFileOps ops = *dbf_default_ops();
    ops.pwrite = cut_pwrite;
    ops.fsync = cut_fsync;
    ops.truncate = cut_truncate;
    ops.unlink = cut_unlink;
    for (int k = 0; k < 40; k++) {
        // Leave a journal: cut late in the flush, after some data pages went out.
        ASSERT_EQ(d_open("t", "x"), S_OKAY);
        cut.calls_left = 12;
        cut.torn = false;
        dbf_set_ops(&ops);
        if (setjmp(cut.jump) == 0) rewrite_members(100 + k);
        dbf_set_ops(nullptr);
        d_reset();
        // Then cut the recovery after k calls.
        cut.calls_left = k;
        dbf_set_ops(&ops);
        if (setjmp(cut.jump) == 0) {
            d_open("t", "x");
        }
        dbf_set_ops(nullptr);
        d_reset();
        std::string why;
        int32_t got = check_generation(&why);
        ASSERT_TRUE(got == 0 || got == 100 + k) << k << ": " << why;
        if (got != 0) break;
    }
}

// ---- A process killed at random points ----

TEST(DbCrash, KilledWriterLeavesConsistentDatabase) {
    TempDir dir;
    make_database();
    std::mt19937 rng(12345);
    int32_t last = 0;
    int changed = 0;
    for (int round = 0; round < 60; round++) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (d_open("t", "x") != S_OKAY) _exit(3);
            for (int32_t gen = last + 1;; gen++)
                rewrite_members(gen);
        }
        usleep((useconds_t)(rng() % 8000));
        kill(pid, SIGKILL);
        int status;
        waitpid(pid, &status, 0);
        std::string why;
        int32_t got = check_generation(&why);
        ASSERT_GE(got, last) << "round " << round << ": " << why;
        if (got != last) changed++;
        last = got;
    }
    EXPECT_GT(changed, 0); // some rounds got as far as a commit
}

} // namespace
