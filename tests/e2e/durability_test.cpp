// Durability of the three things the program saves: a fund note, a projection
// file and the settings file. A child process saves in a loop and is killed
// with SIGKILL at a random moment, many times; after each kill the saved data
// must be whole: the database passes the data tool's check (right after the
// kill and after the next open) and holds the last note the child finished
// or the one it was writing, the
// projection file is one whole record of one of those two saves (or absent
// before the first), and PVN.ini opens with every value from one of them.
//
// The child reports each finished save on a pipe, so the parent knows which
// generation was last complete when the kill came.
#include "funds/mfbuild.h"
#include "funds/mfdata.h"
#include "funds/mfsample.h"
#include "projections/projrecfile.h"
#include "support/dct.h"
#include "support/findfile.h"
#include "support/profile.h"
#include "support/strlist.h"
#include "tests/common/testdir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs save(gen) for gen = first, first+1, ... in a child until it is killed
// after a random delay; returns the last generation the child reported done
// (first - 1 when none).
int run_and_kill(int first, std::mt19937 &rng, int max_delay_us, const std::function<bool()> &setup,
                 const std::function<void(int)> &save) {
    int fds[2];
    if (pipe(fds) != 0) return -1000;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (!setup()) _exit(3);
        for (int gen = first;; gen++) {
            save(gen);
            if (write(fds[1], &gen, sizeof gen) != (ssize_t)sizeof gen) _exit(4);
        }
    }
    close(fds[1]);
    usleep((useconds_t)(rng() % (unsigned)max_delay_us));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    int last = first - 1, gen;
    while (read(fds[0], &gen, sizeof gen) == (ssize_t)sizeof gen)
        last = gen;
    close(fds[0]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child stopped by itself with status " << status;
    return last;
}

// The data tool's structural check of the database in dir; "" when sound.
std::string pvndb_check(const std::string &dir) {
    std::string cmd =
        "timeout 60 '" + binary_dir() + "/bin/pvndb' check --quiet '" + dir + "' 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    if (!p) return "cannot run pvndb";
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, p))
        out += buf;
    int status = pclose(p);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
    return out.empty() ? "pvndb check failed without a message" : out;
}

// ---- Fund notes ----

// The note of generation gen: 1 to 7 lines, so saves shrink and grow the set.
std::vector<std::string> note_lines(int gen) {
    std::vector<std::string> lines;
    for (int i = 0; i < 1 + gen % 7; i++)
        lines.push_back("generation " + std::to_string(gen) + " line " + std::to_string(i) +
                        std::string((size_t)(gen * 7 + i) % 60, '.'));
    return lines;
}

void save_note(int fund, int gen) {
    StrList *l = sl_create();
    for (const std::string &s : note_lines(gen))
        sl_append(l, s.c_str(), 0);
    mf_note_write(fund, l);
    sl_free(l);
}

// The generation the fund's note holds, -1 for no note, -2 for one that is
// neither empty nor exactly some generation's lines.
int note_generation(int fund) {
    StrList *l = mf_note_read(fund);
    if (!l) return -2;
    int n = sl_count(l);
    int gen = -1;
    if (n > 0 && sscanf(sl_text(sl_at(l, 0)), "generation %d", &gen) != 1) gen = -2;
    if (gen >= 0) {
        std::vector<std::string> want = note_lines(gen);
        if ((int)want.size() != n) gen = -2;
        for (int i = 0; gen >= 0 && i < n; i++)
            if (want[(size_t)i] != sl_text(sl_at(l, i))) gen = -2;
    }
    sl_free(l);
    return gen;
}

TEST(Durability, KilledNoteSavesLeaveTheOldOrTheNewNote) {
    TempDir dir;
    MfSampleOptions o;
    o.funds = 120;
    o.families = 8;
    MfbData data;
    ASSERT_TRUE(mf_sample(o, &data));
    std::string error;
    ASSERT_TRUE(mfb_write(data, ".", &error)) << error;

    std::mt19937 rng(2026);
    const int funds[] = {0, 57, 119}; // first, middle and last fund of the table
    int last = -1;
    for (int round = 0; round < 100; round++) {
        const int fund = funds[round % 3];
        // The fund written in this round is the only one whose note changes.
        int before[3];
        ASSERT_TRUE(mf_open());
        for (int i = 0; i < 3; i++)
            before[i] = note_generation(funds[i]);
        mf_close();

        int first = last + 1;
        last = run_and_kill(
            first, rng, 30000, [] { return mf_open(); }, [fund](int gen) { save_note(fund, gen); });
        if (last < first) last = first - 1;

        // Right after the kill the check calls the database sound (an
        // unfinished save is reported as pending, not as damage) ...
        EXPECT_EQ(pvndb_check(dir.path()), "") << "round " << round << ", before the next open";
        // ... and the program's next start rolls that save back; then the
        // files pass the check again.
        ASSERT_TRUE(mf_open()) << "round " << round;
        int got = note_generation(fund);
        for (int i = 0; i < 3; i++)
            if (funds[i] != fund) {
                EXPECT_EQ(note_generation(funds[i]), before[i]) << "round " << round;
            }
        mf_close();
        EXPECT_EQ(pvndb_check(dir.path()), "") << "round " << round;
        int old_gen = last >= first ? last : before[round % 3];
        EXPECT_TRUE(got == old_gen || got == last + 1)
            << "round " << round << ": note of generation " << got << ", expected " << old_gen
            << " or " << last + 1;
        last = std::max(last, got);
    }
}

// ---- Projection files ----

TEST(Durability, KilledProjectionSavesLeaveAWholeFile) {
    TempDir dir;
    std::mt19937 rng(7);
    int last = -1;
    for (int round = 0; round < 100; round++) {
        int first = last + 1;
        last = run_and_kill(
            first, rng, round == 0 ? 200 : 8000, [] { return true; },
            [](int gen) {
                ProjectionRecord rec;
                proj_record_init(&rec, 1 + gen % 3);
                rec.start_balance = (float)gen;
                rec.periods = 10;
                proj_file_write("plan.pvn", &rec);
            });
        struct stat st;
        if (stat("plan.pvn", &st) != 0) {
            EXPECT_LT(last, 0) << "round " << round << ": a saved projection disappeared";
            continue;
        }
        ASSERT_EQ(st.st_size, PROJ_RECORD_SIZE) << "round " << round;
        ProjectionRecord back;
        ASSERT_EQ(proj_file_read("plan.pvn", &back), PROJ_FILE_OK) << "round " << round;
        int got = (int)back.start_balance;
        EXPECT_EQ(back.kind, 1 + got % 3);
        EXPECT_STREQ(back.name, "plan.pvn");
        EXPECT_TRUE(got == last || got == last + 1)
            << "round " << round << ": generation " << got << " after " << last;
        last = std::max(last, got);
    }
}

// ---- The settings file at exit ----

// The values the program saves at exit, each filled with its generation.
struct SettingValue {
    const char *key;
    int length; // -1: a text
};
const SettingValue kSettings[] = {
    {"version", -1},
    {"curr menu", 2},
    {"fund selection", 200},
    {"group selection", 200},
    {"interview", 24},
    {"fundload", 112},
    {"font", 60},
    {"printer", 512},
    {"window list", -1},
};

std::string setting_bytes(const SettingValue &s, int gen) {
    if (s.length < 0)
        return "generation " + std::to_string(gen) + std::string((size_t)gen % 40, '+');
    std::string b((size_t)s.length, '\0');
    for (size_t i = 0; i < b.size(); i++)
        b[i] = (char)((gen * 31 + (int)i) & 0xFF);
    memcpy(&b[0], &gen, std::min(sizeof gen, b.size()));
    return b;
}

// A save that fails ends the child, so a generation it reports is on file.
void save_settings(int gen) {
    if (!profile_open("PVN")) _exit(5);
    for (const SettingValue &s : kSettings) {
        // Texts change size between saves, blocks are overwritten in place.
        std::string v = setting_bytes(s, gen);
        int ok = s.length < 0 ? profile_put_text(s.key, v.c_str())
                              : profile_put(s.key, v.data(), (int)v.size());
        if (!ok) _exit(6);
    }
    profile_close();
    if (!profile_compact("PVN")) _exit(7);
}

TEST(Durability, KilledSettingsSavesLeaveAReadableFile) {
    TempDir dir;
    startup_dir_set(dir.path().c_str());
    std::mt19937 rng(99);
    // Every value must come from the last finished save or a later one that
    // was begun: done is the newest finished generation, begun the newest
    // one a child may have started.
    int done = -1, begun = -1;
    for (int round = 0; round < 100; round++) {
        int first = begun + 1;
        int reported = run_and_kill(
            first, rng, 20000, [] { return true; }, save_settings);
        if (reported >= first) done = reported;
        begun = std::max(first, reported + 1);
        struct stat st;
        if (stat("PVN.ini", &st) != 0) {
            EXPECT_LT(done, 0) << "round " << round << ": the settings file disappeared";
            continue;
        }
        Dct *d = dct_open("PVN.ini");
        ASSERT_NE(d, nullptr) << "round " << round << ": PVN.ini has no header";
        for (const SettingValue &s : kSettings) {
            char buf[600];
            int length = 0;
            if (!dct_get(d, s.key, buf, sizeof buf, &length)) {
                // Only before the first finished save may a key be missing.
                EXPECT_LT(done, 0) << "round " << round << ": " << s.key << " lost";
                continue;
            }
            std::string v = s.length < 0 ? std::string(buf) : std::string(buf, (size_t)length);
            int gen = -1;
            if (s.length < 0) {
                sscanf(buf, "generation %d", &gen);
            } else if (length == s.length) {
                gen = 0; // the generation's low bytes lead the block
                memcpy(&gen, buf, std::min(sizeof gen, (size_t)length));
            }
            EXPECT_TRUE(gen >= done && gen >= 0 && gen <= begun)
                << "round " << round << ": " << s.key << " of generation " << gen << ", finished "
                << done << ", begun " << begun;
            if (gen >= 0) {
                EXPECT_EQ(v, setting_bytes(s, gen)) << "round " << round << ": " << s.key;
            }
        }
        dct_close(d);
    }
    startup_dir_set(nullptr);
}

} // namespace
