// pvndb sample: writes a generated sample database.
#include "commands.h"

#include "funds/mfsample.h"

// Generates the data in memory before touching the output folder, so rejected counts change
// nothing there, and releases the folder even after a failed write.
void pvndb_sample(const SampleOptions &a) {
    MfbData data;
    if (!mf_sample(a.options, &data)) {
        pvndb_fail("--families must be 1 to 32767 and --funds from the family count to 32767");
        return;
    }
    if (!pvndb_out_begin(a.out, a.replace)) return;
    std::string error;
    if (!mfb_write(data, a.out, &error)) pvndb_fail(a.out + ": " + error);
    pvndb_out_end();
}
