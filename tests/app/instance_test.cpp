// The single-instance guard: a second copy is refused while the first runs,
// and a copy killed with SIGKILL leaves nothing that blocks the next start.
// Each test has its own runtime directory, so parallel runs never meet.
#include "toolkit/toolkit.h"
#include "ports/headless/headless.h"
#include "tests/common/testdir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Starts a copy that takes the lock, tells the parent, then waits to be killed.
pid_t holder(void) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        char ok = tk_single_instance(TK_PROGRAM_NAME) ? 'y' : 'n';
        if (write(fds[1], &ok, 1) != 1) _exit(2);
        for (;;)
            pause();
    }
    close(fds[1]);
    char ok = 0;
    if (read(fds[0], &ok, 1) != 1 || ok != 'y') pid = -1;
    close(fds[0]);
    return pid;
}

void kill_holder(pid_t pid) {
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

struct Instance : ::testing::Test {
    TempDir dir;
    std::string old_runtime, old_tmp;
    void SetUp() override {
        ASSERT_TRUE(hl_reset());
        tk_single_instance_release();
        const char *r = getenv("XDG_RUNTIME_DIR"), *t = getenv("TMPDIR");
        old_runtime = r ? r : "";
        old_tmp = t ? t : "";
        chmod(dir.path().c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    }
    void TearDown() override {
        tk_single_instance_release();
        if (old_runtime.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", old_runtime.c_str(), 1);
        if (old_tmp.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", old_tmp.c_str(), 1);
    }
};

TEST_F(Instance, SecondCopyIsRefusedAndAKilledCopyDoesNotBlock) {
    pid_t first = holder();
    ASSERT_GT(first, 0);
    EXPECT_EQ(tk_single_instance(TK_PROGRAM_NAME), 0);
    EXPECT_EQ(hl_boxes(), (std::vector<std::string>{"error: 'PVN' is already running."}));
    kill_holder(first);
    EXPECT_EQ(tk_single_instance(TK_PROGRAM_NAME), 1);
    EXPECT_EQ(access((dir.path() + "/PVN.lock").c_str(), F_OK), 0);
}

TEST_F(Instance, WithoutARuntimeDirectoryAPrivateFolderIsUsed) {
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", dir.path().c_str(), 1);
    pid_t first = holder();
    ASSERT_GT(first, 0);
    EXPECT_EQ(tk_single_instance(TK_PROGRAM_NAME), 0);
    kill_holder(first);
    EXPECT_EQ(tk_single_instance(TK_PROGRAM_NAME), 1);
    struct stat st;
    std::string folder = dir.path() + "/PVN-" + std::to_string(getuid());
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(Instance, AForeignOrOpenRuntimeDirectoryIsNotTrusted) {
    // A runtime directory others may write into is passed over for the
    // private folder under TMPDIR.
    std::string open_dir = dir.path() + "/open";
    mkdir(open_dir.c_str(), 0777);
    chmod(open_dir.c_str(), 0777);
    setenv("XDG_RUNTIME_DIR", open_dir.c_str(), 1);
    setenv("TMPDIR", dir.path().c_str(), 1);
    EXPECT_EQ(tk_single_instance(TK_PROGRAM_NAME), 1);
    EXPECT_NE(access((open_dir + "/PVN.lock").c_str(), F_OK), 0);
    std::string lock = dir.path() + "/PVN-" + std::to_string(getuid()) + "/PVN.lock";
    EXPECT_EQ(access(lock.c_str(), F_OK), 0);
}

TEST_F(Instance, AFolderOrLockNotOursGivesAPrivateOneNeverNone) {
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", dir.path().c_str(), 1);
    std::string uid = std::to_string(getuid());
    std::string shared = dir.path() + "/PVN-" + uid;
    // The usual name is taken: a folder open to all, then a link to one.
    mkdir(shared.c_str(), 0777);
    chmod(shared.c_str(), 0777);
    pid_t first = holder();
    ASSERT_GT(first, 0);
    EXPECT_NE(access((shared + "/PVN.lock").c_str(), F_OK), 0);
    EXPECT_EQ(access((shared + ".1/PVN.lock").c_str(), F_OK), 0);
    EXPECT_EQ(tk_single_instance(TK_PROGRAM_NAME), 0) << "both copies meet in the private folder";
    kill_holder(first);
    hl_clear_boxes();
    // A lock file that is a symbolic link is not used either.
    unlink((shared + ".1/PVN.lock").c_str());
    ASSERT_EQ(symlink((dir.path() + "/elsewhere").c_str(), (shared + ".1/PVN.lock").c_str()), 0);
    EXPECT_EQ(tk_single_instance(TK_PROGRAM_NAME), 1);
    EXPECT_NE(access((dir.path() + "/elsewhere").c_str(), F_OK), 0);
    EXPECT_EQ(access((shared + ".2/PVN.lock").c_str(), F_OK), 0);
    tk_single_instance_release();
    // Every place taken: the program does not start unguarded.
    for (int n = 2; n < 10; n++) {
        std::string d = shared + "." + std::to_string(n);
        rename(d.c_str(), (d + ".gone").c_str());
        mkdir(d.c_str(), 0777);
        chmod(d.c_str(), 0777);
    }
    EXPECT_EQ(tk_single_instance(TK_PROGRAM_NAME), 0);
    EXPECT_EQ(hl_boxes(), (std::vector<std::string>{
                              "error: 'PVN' cannot make its lock in a folder of its own."}));
}

} // namespace
