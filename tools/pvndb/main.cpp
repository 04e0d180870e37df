// pvndb: the data tool for Polvane fund databases.
#include "commands.h"

#include "funds/mfcsv.h"
#include "funds/mfdata.h"

#include <CLI/CLI.hpp>
#include "ports/headless/headless.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

// Turns the command line into one options struct and runs the matching subcommand from inside the
// parse. It also holds the helpers the subcommands share for errors, paths and opening a database.
// Opening moves the process into the database folder, so user paths are resolved against the start
// folder that main records before parsing. Failures do not end the process: they set this status,
// which main returns once the parse has finished.
int pvndb_status = 0;

namespace {
std::string g_start_dir;
}

// Only reports and records: the caller must still stop by itself. Nothing sets the status back to
// 0, so one failure decides the exit status even if later steps succeed. The constant result lets
// a bool function write "return pvndb_fail(...) == 0" to report and return false at once.
int pvndb_fail(const std::string &message) {
    fprintf(stderr, "pvndb: %s\n", message.c_str());
    pvndb_status = 1;
    return 1;
}

// Joins without tidying: started in /home/u, "../x" gives "/home/u/../x". An empty path yields the
// start folder itself, which is why callers test optional paths for emptiness first.
std::string pvndb_absolute(const std::string &path) {
    if (!path.empty() && path[0] == '/') return path;
    return g_start_dir + "/" + path;
}

// stat follows symbolic links, so a link to a folder counts; a path that cannot be examined does
// not.
bool pvndb_is_dir(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// After true the caller must call pvndb_close; after false it must not, as the folder change has
// already been undone here where needed.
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
    // Emptied first so that the last box found after a failed open comes from this attempt and can
    // serve as the reason.
    hl_clear_boxes();
    // Must come before mf_open so that the open itself happens in read-only mode.
    mf_set_read_only(true);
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

namespace {

// The options of every subcommand; parsing fills the struct of the one given,
// whose callback then runs it.
SampleOptions g_sample;
ImportOptions g_import;
DumpOptions g_dump;
ExportOptions g_export;
CheckOptions g_check;
HelpOptions g_help;

void add_sample(CLI::App &app) {
    // CLI11 keeps references to these fields and writes them during the parse, after this function
    // has returned, so the struct must outlive it.
    SampleOptions &o = g_sample;
    CLI::App *sub = app.add_subcommand("sample", "Write a deterministic sample database");
    sub->add_option("--out", o.out,
                    "Folder to write PVN.dbd and its data files into (made when missing)")
        ->required();
    sub->add_flag("--replace", o.replace, "Replace a database already in that folder");
    sub->add_option("--funds", o.options.funds, "Number of funds")->capture_default_str();
    sub->add_option("--families", o.options.families, "Number of fund families")
        ->capture_default_str();
    sub->add_option("--seed", o.options.seed, "Seed of the generator")->capture_default_str();
    // A year outside the range is a parse error, so the callback does not run.
    sub->add_option("--year", o.options.year, "Year of the data")
        ->check(CLI::Range((int)MFCSV_YEAR_MIN, (int)MFCSV_YEAR_MAX))
        ->capture_default_str();
    sub->callback([]() { pvndb_sample(g_sample); });
}

void add_import(CLI::App &app) {
    ImportOptions &o = g_import;
    CLI::App *sub =
        app.add_subcommand("import", "Write a database from CSV files (columns in docs/DATA.md)");
    sub->add_option("--families", o.families, "CSV file with one row per family")->required();
    sub->add_option("--funds", o.funds, "CSV file with one row per fund")->required();
    sub->add_option("--out", o.out, "Folder to write the database into (made when missing)")
        ->required();
    sub->add_flag("--replace", o.replace, "Replace a database already in that folder");
    CLI::Option *year = sub->add_option("--year", o.year,
                                        "Year of the data (default: the families file's year "
                                        "column, else 2025)")
                            ->check(CLI::Range((int)MFCSV_YEAR_MIN, (int)MFCSV_YEAR_MAX));
    // The option pointer is captured by value; the option belongs to the subcommand and lives as
    // long as app in main.
    sub->callback([year]() {
        // The value alone cannot tell "--year 2025" from the default 2025, so the occurrences are
        // counted. If the families file says 1996, leaving the option out keeps 1996, while
        // "--year 2025" replaces it.
        g_import.year_given = year->count() > 0;
        pvndb_import(g_import);
    });
}

void add_dump(CLI::App &app) {
    DumpOptions &o = g_dump;
    CLI::App *sub = app.add_subcommand(
        "dump", "Write the families and funds as CSV (to standard output unless files are given)");
    // A name without dashes makes this a positional argument, as in "pvndb dump DIR".
    sub->add_option("dir", o.dir, "Folder holding PVN.dbd")->required();
    sub->add_option("--families", o.families, "Write the families CSV to this file");
    sub->add_option("--funds", o.funds, "Write the funds CSV to this file");
    sub->callback([]() { pvndb_dump(g_dump); });
}

void add_export(CLI::App &app) {
    ExportOptions &o = g_export;
    CLI::App *sub = app.add_subcommand("export", "Write the data as SQLite tables");
    sub->add_option("--sqlite", o.sqlite, "SQLite file to write (replaced when complete)")
        ->required();
    sub->add_option("dir", o.dir, "Folder holding PVN.dbd")->required();
    sub->callback([]() { pvndb_export(g_export); });
}

void add_check(CLI::App &app) {
    CheckOptions &o = g_check;
    CLI::App *sub = app.add_subcommand("check", "Check the structure of a database");
    sub->add_option("dir", o.dir, "Folder holding PVN.dbd")->required();
    sub->add_flag("--quiet", o.quiet, "Print nothing when the database is sound");
    sub->callback([]() { pvndb_check(g_check); });
}

void add_help(CLI::App &app) {
    HelpOptions &o = g_help;
    CLI::App *sub =
        app.add_subcommand("help", "Compile the help source into the help file PVN.hlp");
    sub->add_option("--source", o.source, "Help source text ('@' heading lines)")->required();
    sub->add_option("--db", o.db, "Folder of a database: add its family descriptions");
    sub->add_option("--descriptions", o.descriptions,
                    "CSV file with the columns name and description of the families");
    sub->add_option("--out", o.out, "The help file to write")->required();
    sub->add_flag("--check-topics", o.check_topics,
                  "Fail unless the source has every help topic the program's definitions name");
    sub->callback([]() { pvndb_help(g_help); });
}

} // namespace

int main(int argc, char **argv) {
    char cwd[4096];
    // Must be set before the parse, whose callbacks already resolve paths. If the folder cannot be
    // read, "." is used and paths stay relative to whatever folder is current.
    g_start_dir = getcwd(cwd, sizeof cwd) ? cwd : ".";

    CLI::App app{"pvndb: makes, imports, dumps, exports and checks Polvane fund databases"};
    app.require_subcommand(1);
    // The subcommands, in the order --help lists them.
    add_sample(app);
    add_import(app);
    add_dump(app);
    add_export(app);
    add_check(app);
    // A weak function that was not linked in has a null address, so the subcommand is then not
    // offered and its callback cannot be reached.
    if (pvndb_help) add_help(app);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        // Requests for help arrive here as well as real errors; exit prints the fitting text and
        // returns the matching code, 0 for help.
        return app.exit(e);
    }
    return pvndb_status;
}
