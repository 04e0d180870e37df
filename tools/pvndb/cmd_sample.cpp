// pvndb sample: writes a generated sample database.
#include "commands.h"

#include "funds/mfsample.h"

namespace {

struct SampleArgs {
    std::string out;
    MfSampleOptions options;
};

void run(const SampleArgs &a) {
    if (!pvndb_is_dir(a.out)) {
        pvndb_fail("no folder " + a.out);
        return;
    }
    MfbData data;
    if (!mf_sample(a.options, &data)) {
        pvndb_fail("--families must be 1 to 32767 and --funds from the family count to 32767");
        return;
    }
    std::string error;
    if (!mfb_write(data, a.out, &error)) pvndb_fail(a.out + ": " + error);
}

} // namespace

void pvndb_add_sample(CLI::App &app) {
    auto args = std::make_shared<SampleArgs>();
    CLI::App *sub = app.add_subcommand("sample", "Write a deterministic sample database");
    sub->add_option("--out", args->out, "Folder to write PVN.dbd and its data files into")
        ->required();
    sub->add_option("--funds", args->options.funds, "Number of funds")->capture_default_str();
    sub->add_option("--families", args->options.families, "Number of fund families")
        ->capture_default_str();
    sub->add_option("--seed", args->options.seed, "Seed of the generator")->capture_default_str();
    sub->add_option("--year", args->options.year, "Year of the data")->capture_default_str();
    sub->callback([args]() { run(*args); });
}
