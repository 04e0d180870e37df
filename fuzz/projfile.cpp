// Fuzz target: arbitrary projection-file bytes opened into a projection window
// through the headless port, then driven by the rest of the input.
//
// The first 112 bytes (or fewer) are the file; every later byte pair is one
// action: Recalc, Graph, typing into a field, the period choice, the check
// boxes, Print, Copy, Save, a close request. A small fund database is open, so
// fund numbers in the file may name a fund or not. Nothing may crash, hang or
// trip a sanitizer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "forms/form.h"
#include "funds/mfbuild.h"
#include "funds/mfdata.h"
#include "ports/headless/headless.h"
#include "projections/projrec.h"
#include "projections/projwin.h"
#include "support/findfile.h"

namespace {

std::string folder;

void make_database(void) {
    MfbData data;
    MfFamilyRecord fam;
    memset(&fam, 0, sizeof fam);
    snprintf(fam.name, sizeof fam.name, "Family");
    memset(fam.flags, 'Y', MF_FAMILY_FLAGS);
    data.families.push_back(fam);
    for (int i = 0; i < 3; i++) {
        MfbFund f;
        memset(&f, 0, sizeof f);
        snprintf(f.name, sizeof f.name, "Fund %d", i);
        for (int k = 0; k < MF_MEASURES; k++)
            f.measure[k] = i == 2 ? MF_NA : 2.0f + (float)(i * k);
        f.detail.maturity = MF_NA;
        data.funds.push_back(f);
    }
    data.year = 2025;
    mfb_rank(&data);
    std::string error;
    if (mfb_write(data, ".", &error)) mf_open();
}

void close_all(void) {
    StrList *l = tk_window_list();
    for (StrEntry *e = sl_first(l); e; e = sl_next(l, e))
        tk_window_close((TkWindow *)sl_data(e));
    sl_free(l);
    hl_pending();
}

const int rows[] = {3, 4, 5, 6, 7, 12, 13, 14};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool started = false;
    if (!started) {
        static char dir[] = "/tmp/pvn-projfile-XXXXXX";
        if (!mkdtemp(dir) || chdir(dir) != 0) abort();
        folder = dir;
        startup_dir_set(dir);
        make_database();
        started = true;
    }
    if (chdir(folder.c_str()) != 0) abort();
    hl_reset();
    form_reset_for_tests();
    const size_t file_size = size < PROJ_RECORD_SIZE ? size : PROJ_RECORD_SIZE;
    const std::string path = folder + "/in.pvn";
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) abort();
    fwrite(data, 1, file_size, f);
    fclose(f);
    hl_answer_file(path);
    proj_open();
    TkWindow *w = tk_active_window();
    for (size_t i = file_size; w && i + 1 < size && i < file_size + 200; i += 2) {
        const int a = data[i + 1];
        switch (data[i] % 10) {
        case 0:
            hl_click(w, 10, 17); // Recalc
            break;
        case 1:
            hl_click(w, 30, 17); // Graph
            break;
        case 2: {
            hl_click(w, 57, rows[a % 8]);
            char digits[8];
            snprintf(digits, sizeof digits, "%d", a * 37 % 1000);
            hl_type(a & 1 ? digits : " ");
            hl_key(TK_KEY_TAB);
            break;
        }
        case 3:
            hl_click(w, a & 1 ? 45 : 28, 9); // Monthly / Annual
            break;
        case 4:
            hl_click(w, 58, a & 1 ? 13 : 14); // check boxes
            break;
        case 5:
            hl_menu(262);
            break;
        case 6:
            hl_menu(513);
            break;
        case 7:
            hl_answer_file(a & 1 ? folder + "/out.pvn" : "");
            hl_menu(259);
            break;
        case 8:
            hl_answer_ask(1 + a % 3);
            hl_answer_file(a & 4 ? folder + "/out.pvn" : "");
            hl_close_box(w);
            break;
        default:
            hl_key(TK_KEY_ESCAPE);
            break;
        }
        w = tk_active_window();
    }
    close_all();
    return 0;
}
