// cell_print: printer setup blocks and print jobs of the character-cell ports.
// A page is a canvas of text cells; a finished page goes to the port as text
// lines, one band per page.
#include "ports/cell/cell.h"
#include "support/memory.h"

#include <cstring>

struct TkPrintJob {
    std::string name;
    CellPrintSetup setup;
    TkCanvas page;
    // Once a page fails this is nonzero, and no further page can start, take a band or end.
    int status;
    // in_page is set between start and end of a page; band_given records that the page's only band
    // was handed out.
    int in_page, band_given;
};

// The whole block is cleared first, so the destination is empty and no byte is left undefined.
static void setup_defaults(CellPrintSetup *s) {
    memset(s, 0, sizeof *s);
    memcpy(s->magic, "PVNC", 4);
    s->version = 1;
    s->cols = 80;
    s->rows = 66;
}

// The caller owns the returned block, which comes from mem_alloc; null means there was no memory.
void *tk_print_setup_default(int *size) {
    CellPrintSetup *s = (CellPrintSetup *)mem_alloc(sizeof(CellPrintSetup));
    if (!s) return nullptr;
    setup_defaults(s);
    if (size) *size = (int)sizeof *s;
    return s;
}

// Repairs the block in place and returns 1 if anything changed. The result 0 means either a good
// block or one of the wrong size, which is not touched.
int tk_print_setup_check(void *setup, int size) {
    if (!setup || size != (int)sizeof(CellPrintSetup)) return 0;
    CellPrintSetup *s = (CellPrintSetup *)setup;
    // With a foreign mark or version no field can be relied on, so all are replaced.
    if (memcmp(s->magic, "PVNC", 4) != 0 || s->version != 1) {
        setup_defaults(s);
        return 1;
    }
    int fixed = 0;
    // Limits are inclusive: 250 columns stay, 251 become 80.
    if (s->cols < 40 || s->cols > 250) s->cols = 80, fixed = 1;
    if (s->rows < 20 || s->rows > 250) s->rows = 66, fixed = 1;
    size_t n = strnlen(s->destination, sizeof s->destination);
    if (n == sizeof s->destination) {
        s->destination[0] = 0, fixed = 1;
    } else {
        for (size_t i = 0; i < n; i++)
            if ((unsigned char)s->destination[i] < 32 || s->destination[i] == 127) {
                memset(s->destination, 0, sizeof s->destination);
                fixed = 1;
                break;
            }
    }
    if (!fixed && n + 1 < sizeof s->destination) {
        // Bytes after the terminator carry nothing; keep them zero.
        for (size_t i = n + 1; i < sizeof s->destination; i++)
            if (s->destination[i]) s->destination[i] = 0, fixed = 1;
    }
    return fixed;
}

int tk_print_setup_dialog(void *setup, int size) {
    const CellHooks *h = cell_hooks();
    if (!setup || size != (int)sizeof(CellPrintSetup) || !h->print_dialog) return 0;
    int changed = h->print_dialog(setup, size);
    // The hook may have written any values, so they are brought into range again; the return value
    // is still the hook's own.
    tk_print_setup_check(setup, size);
    return changed;
}

static void report(int status) {
    const char *text = tk_print_status_text(status);
    // A status without a text shows no box. The text goes through "%s" so that a percent sign in
    // it is not read as a format.
    if (text) tk_error_box("%s", text);
}

// Returns null after reporting the failure; otherwise the job must be handed to cell_print_end,
// which frees it. The setup is copied before it is checked, so the caller's block stays unchanged.
TkPrintJob *cell_print_start(const void *setup, int size, const char *name) {
    TkPrintJob *job = new (std::nothrow) TkPrintJob();
    if (!job) {
        report(TK_PRINT_NO_MEMORY);
        return nullptr;
    }
    job->name = name ? name : "";
    if (setup && size == (int)sizeof(CellPrintSetup)) {
        memcpy(&job->setup, setup, sizeof job->setup);
        tk_print_setup_check(&job->setup, size);
    } else {
        setup_defaults(&job->setup);
    }
    const CellHooks *h = cell_hooks();
    int status = h->print_start ? h->print_start(job->name.c_str()) : TK_PRINT_OK;
    if (status != TK_PRINT_OK) {
        delete job;
        report(status);
        return nullptr;
    }
    cell_canvas_init(&job->page, job->setup.cols, job->setup.rows, nullptr);
    return job;
}

TkCanvas *tk_print_canvas(TkPrintJob *job) {
    return job ? &job->page : nullptr;
}

// Sizes are in virtual pixels: the default 80 by 66 cells give 640 by 1056. A null job gives
// zeros.
void tk_print_page_size(TkPrintJob *job, int *width, int *height) {
    *width = job ? job->setup.cols * CELL_W : 0;
    *height = job ? job->setup.rows * CELL_H : 0;
}

int tk_print_start_page(TkPrintJob *job) {
    if (!job || job->status) return 0;
    // The state is carried over the fresh canvas, so what was set before this page still holds on
    // it.
    CellState keep = job->page.st;
    cell_canvas_init(&job->page, job->setup.cols, job->setup.rows, nullptr);
    job->page.st = keep;
    job->in_page = 1;
    job->band_given = 0;
    return 1;
}

// One band covers the whole page, so a loop over bands runs once and gets 0 on the second call.
int tk_print_next_band(TkPrintJob *job, TkRect *band) {
    if (!job || job->status || !job->in_page || job->band_given) return 0;
    job->band_given = 1;
    *band = TkRect{0, 0, job->setup.cols * CELL_W, job->setup.rows * CELL_H};
    return 1;
}

int tk_print_end_page(TkPrintJob *job) {
    if (!job || job->status || !job->in_page) return 0;
    job->in_page = 0;
    std::vector<std::string> lines = cell_render_canvas(&job->page, nullptr);
    // Trailing blanks go first, since only then do blank lines count as empty and drop off the
    // page's end. A blank page is still sent, with no lines.
    for (std::string &l : lines)
        while (!l.empty() && l.back() == ' ')
            l.pop_back();
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    const CellHooks *h = cell_hooks();
    if (h->print_page) job->status = h->print_page(job->name.c_str(), lines);
    return job->status == TK_PRINT_OK;
}

int cell_print_end(TkPrintJob *job) {
    if (!job) return 0;
    // A page left open is finished and sent before the job closes. The status is then copied out,
    // because the job is freed before it is reported.
    if (job->in_page && !job->status) tk_print_end_page(job);
    int status = job->status;
    delete job;
    report(status);
    return status == TK_PRINT_OK;
}
