/*
 * Gives a test its own working directory for the life of a TempDir object, and adds helpers that
 * find the source and build folders and read or write whole files.
 */
#include "tests/common/testdir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

TempDir::TempDir() {
    const char *base = getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/pvntest.XXXXXX";
    char *made = mkdtemp(tmpl.data());
    path_ = made ? made : "/tmp";
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) old_cwd_ = cwd;
    if (chdir(path_.c_str()) != 0) abort();
}

TempDir::~TempDir() {
    // The directory is left before it is removed, so the process does not sit in a deleted one.
    if (!old_cwd_.empty() && chdir(old_cwd_.c_str()) != 0) abort();
    std::error_code ec;
    // The error-code form does not throw on a file system error, which in a destructor would end
    // the program.
    std::filesystem::remove_all(path_, ec);
}

std::string source_dir(void) {
    const char *s = getenv("PVN_SOURCE_DIR");
    return s && *s ? s : PVN_SOURCE_DIR_DEFAULT;
}

std::string binary_dir(void) {
    const char *s = getenv("PVN_BINARY_DIR");
    return s && *s ? s : PVN_BINARY_DIR_DEFAULT;
}

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool write_file(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return (bool)out;
}
