// pvndb import: a database from a families CSV file and a funds CSV file.
#include "commands.h"

#include "funds/mfcsv.h"

#include <fstream>
#include <sstream>

namespace {

struct ImportArgs {
    std::string families, funds, out;
    int year = 2025;
};

bool slurp(const std::string &path, std::string *text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    return !in.bad();
}

void run(const ImportArgs &a) {
    std::string fam, fnd;
    if (!slurp(a.families, &fam)) {
        pvndb_fail("cannot read " + a.families);
        return;
    }
    if (!slurp(a.funds, &fnd)) {
        pvndb_fail("cannot read " + a.funds);
        return;
    }
    if (!pvndb_is_dir(a.out)) {
        pvndb_fail("no folder " + a.out);
        return;
    }
    MfbData data;
    MfCsvResult result;
    bool ok = mfcsv_read(fam, a.families, fnd, a.funds, &data, &result);
    for (const std::string &w : result.warnings)
        fprintf(stderr, "pvndb: warning: %s\n", w.c_str());
    if (!ok) {
        for (const std::string &e : result.errors)
            fprintf(stderr, "pvndb: %s\n", e.c_str());
        pvndb_fail("nothing was written");
        return;
    }
    data.year = (int16_t)a.year;
    data.note = "Imported from CSV";
    std::string error;
    if (!mfb_write(data, a.out, &error)) pvndb_fail(a.out + ": " + error);
}

} // namespace

void pvndb_add_import(CLI::App &app) {
    auto args = std::make_shared<ImportArgs>();
    CLI::App *sub =
        app.add_subcommand("import", "Write a database from CSV files (columns in docs/DATA.md)");
    sub->add_option("--families", args->families, "CSV file with one row per family")->required();
    sub->add_option("--funds", args->funds, "CSV file with one row per fund")->required();
    sub->add_option("--out", args->out, "Folder to write the database into")->required();
    sub->add_option("--year", args->year, "Year of the data")->capture_default_str();
    sub->callback([args]() { run(*args); });
}
