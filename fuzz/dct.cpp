// Fuzz target: dictionary files of arbitrary bytes through every operation.
//
// Each input is written to a file in a private temporary directory, opened,
// walked and read, updated in place and by appending, deleted from and
// compacted, then walked again. Nothing may read or write out of bounds,
// hang or crash.
#include "support/dct.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

static char work_dir[] = "/tmp/pvnfuzz_dct.XXXXXX";

static void remove_work_dir(void) {
    unlink("f.dct");
    if (chdir("/") == 0) rmdir(work_dir);
}

static bool enter_work_dir(void) {
    static bool ready = false;
    if (ready) return true;
    if (!mkdtemp(work_dir) || chdir(work_dir) != 0) return false;
    atexit(remove_work_dir);
    ready = true;
    return true;
}

static void walk(Dct *d) {
    static unsigned char value[1 << 16];
    char key[128];
    int steps = 0;
    for (long off = dct_first(d); off >= 0 && steps < 10000; off = dct_next(d, off), steps++) {
        if (!dct_key_at(d, off, key, sizeof key)) break;
        int length = 0;
        dct_get(d, key, nullptr, 0, &length);
        dct_get(d, key, value, sizeof value, &length);
        dct_get(d, key, value, 4, &length);
        dct_find(d, key);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!enter_work_dir()) return 0;
    FILE *f = fopen("f.dct", "wb");
    if (!f) return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    Dct *d = dct_open("f.dct");
    if (!d) return 0;
    walk(d);
    char first[128] = "";
    long off = dct_first(d);
    if (off >= 0) dct_key_at(d, off, first, sizeof first);
    int length = 0;
    unsigned char block[300];
    memset(block, 'v', sizeof block);
    if (first[0] && dct_get(d, first, nullptr, 0, &length) && length > 0 && length <= 300)
        dct_put(d, first, block, length); // in place when it is a block
    dct_put(d, "curr menu", block, 2);
    dct_put(d, "version", "fuzz", -1);
    dct_put(d, "fund selection", block, 200);
    dct_put(d, "fund selection", block, 100);
    dct_delete(d, "version");
    dct_delete(d, first);
    walk(d);
    dct_compact(d);
    walk(d);
    dct_put(d, "after", block, 3);
    walk(d);
    dct_close(d);
    unlink("f.dct");
    return 0;
}
