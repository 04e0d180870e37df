// pvndb: the data tool for Polvane fund databases.
#include "commands.h"

#include "funds/mfdata.h"
#include "ports/headless/headless.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

int pvndb_status = 0;

namespace {
std::string g_start_dir;
}

int pvndb_fail(const std::string &message) {
    fprintf(stderr, "pvndb: %s\n", message.c_str());
    pvndb_status = 1;
    return 1;
}

std::string pvndb_absolute(const std::string &path) {
    if (!path.empty() && path[0] == '/') return path;
    return g_start_dir + "/" + path;
}

bool pvndb_is_dir(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool pvndb_open(const std::string &dir) {
    std::string abs = pvndb_absolute(dir);
    if (!pvndb_is_dir(abs)) {
        pvndb_fail("no folder " + dir);
        return false;
    }
    if (chdir(abs.c_str()) != 0) {
        pvndb_fail("cannot enter " + dir);
        return false;
    }
    // Only the folder given counts: no search along DBDPATH or DBFPATH.
    unsetenv("DBDPATH");
    unsetenv("DBFPATH");
    hl_clear_boxes();
    if (!mf_open()) {
        std::string why = hl_boxes().empty() ? "cannot open the database" : hl_boxes().back();
        pvndb_fail(dir + ": " + why);
        if (chdir(g_start_dir.c_str()) != 0) {
        }
        return false;
    }
    return true;
}

void pvndb_close(void) {
    mf_close();
    if (chdir(g_start_dir.c_str()) != 0) pvndb_fail("cannot return to " + g_start_dir);
}

int main(int argc, char **argv) {
    char cwd[4096];
    g_start_dir = getcwd(cwd, sizeof cwd) ? cwd : ".";

    CLI::App app{"pvndb: makes, imports, dumps, exports and checks Polvane fund databases"};
    app.require_subcommand(1);
    // The subcommands, in the order --help lists them.
    pvndb_add_sample(app);
    pvndb_add_import(app);
    pvndb_add_dump(app);
    pvndb_add_export(app);
    pvndb_add_check(app);
    if (pvndb_add_help) pvndb_add_help(app);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        return app.exit(e);
    }
    return pvndb_status;
}
