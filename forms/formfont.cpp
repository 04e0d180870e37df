// formfont: the form font choice, printing a form, and the printer setup kept in the profile.
#include "forms/formint.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "support/memory.h"
#include "support/profile.h"

namespace {

// Tried in this order, largest first. The initializer of choice repeats these values, and
// form_reset_for_tests copies them over sizes, so both lists must agree and fit its six slots.
const int default_sizes[] = {16, 14, 12, 11, 10, 9};

// Only the first count entries of sizes are candidates; read stays 0 until the profile has been
// consulted.
struct FontChoice {
    int sizes[6];
    int count;
    int bold;
    int read;
};

FontChoice choice = {{16, 14, 12, 11, 10, 9}, 6, 0, 0};

// Reads the "font" value: "size N" sets the only size, "bold" makes it bold.
void read_font_profile(void) {
    // Set before the open, so a profile that fails to open is not tried again at every fit and the
    // defaults stay.
    choice.read = 1;
    if (!profile_open("PVN")) return;
    char value[256];
    int length = 0;
    // A value longer than the buffer is ignored whole, not cut.
    if (profile_get_size("font", &length) && length > 0 && length <= (int)sizeof value &&
        profile_get("font", value, (int)sizeof value)) {
        value[sizeof value - 1] = '\0';
        char up[256];
        size_t n = strnlen(value, sizeof value - 1);
        for (size_t i = 0; i < n; i++)
            up[i] = (char)toupper((unsigned char)value[i]);
        up[n] = '\0';
        if (const char *p = strstr(up, "SIZE")) {
            p += 4;
            while (*p == ' ')
                p++;
            long size = 0;
            // The bound stops after at most five significant digits, so a long number cannot
            // overflow: "123456" gives 12345.
            while (isdigit((unsigned char)*p) && size < 10000)
                size = size * 10 + (*p++ - '0');
            // With no digits, or zero, the default list stays. "size 12 bold" leaves 12 as the
            // only candidate and sets bold.
            if (size > 0) {
                choice.sizes[0] = (int)size;
                choice.count = 1;
            }
        }
        if (strstr(up, "BOLD")) choice.bold = 1;
    }
    profile_close();
}

} // namespace

// Returns at the first size whose rows and columns both fit. A single size from the profile is
// therefore used whether it fits or not.
void form_fit_font_measured(TkFont *font, int width, int height, int rows, int columns,
                            FormFontMeasure measure, void *context) {
    if (!choice.read) read_font_profile();
    if (choice.bold)
        font->style |= TK_FONT_BOLD;
    else
        font->style &= ~TK_FONT_BOLD;
    for (int k = 0; k < choice.count; k++) {
        font->points = choice.sizes[k];
        TkFontMetrics m;
        measure(context, font, &m);
        // Two pixels are added to each row: 10 + 3 + 1 + 2 makes 16, so 25 rows need a height of
        // 400.
        int rh = m.ascent + m.descent + m.leading + 2;
        if (rows * rh <= height && columns * m.zero_width <= width) return;
    }
}

static void measure_on_canvas(void *context, const TkFont *font, TkFontMetrics *m) {
    TkCanvas *canvas = (TkCanvas *)context;
    tk_select_font(canvas, font);
    tk_font_metrics(canvas, m);
}

// The last font measured is still selected on the canvas on return.
void form_fit_font(TkCanvas *canvas, TkFont *font, int width, int height, int rows, int columns) {
    form_fit_font_measured(font, width, height, rows, columns, measure_on_canvas, canvas);
}

// The caller owns the returned block and releases it with mem_free; null means there is no default
// setup.
void *printer_setup_get(int *size) {
    int sz = 0;
    void *setup = tk_print_setup_default(&sz);
    if (!setup) return nullptr;
    if (profile_open("PVN")) {
        int stored = 0;
        // The block is stored as raw bytes, so one of another size cannot be copied over the
        // default. Loading into a separate buffer keeps the default intact when the read fails.
        if (profile_get_size("printer", &stored) && stored == sz) {
            void *loaded = mem_alloc((size_t)sz);
            if (loaded && profile_get("printer", loaded, sz)) {
                memcpy(setup, loaded, (size_t)sz);
                if (tk_print_setup_check(setup, sz)) profile_put("printer", setup, sz);
            }
            mem_free(loaded);
        }
        profile_close();
    }
    if (size) *size = sz;
    return setup;
}

void printer_setup_dialog(void) {
    int sz = 0;
    void *setup = printer_setup_get(&sz);
    if (!setup) return;
    if (tk_print_setup_dialog(setup, sz) && profile_open("PVN")) {
        profile_put("printer", setup, sz);
        profile_close();
    }
    mem_free(setup);
}

void form_print(FormLineSupplier supplier) {
    Form *f = form_current();
    if (!f) return;
    int sz = 0;
    void *setup = printer_setup_get(&sz);
    if (!setup) return;
    TkPrintJob *job = tk_print_start(setup, sz, f->title ? f->title : "");
    if (!job) {
        mem_free(setup);
        return;
    }
    // Keep the screen's binding; the page stands in for the window meanwhile.
    TkCanvas *screen_canvas = f->canvas;
    // form_measure overwrites these with the printer's metrics, so they are saved for the way
    // back.
    int16_t rh = f->row_height, cw = f->col_width, lh = f->line_height;
    int16_t ascent = f->ascent, descent = f->descent, leading = f->leading;
    f->flags |= FORM_PRINTING;
    f->canvas = tk_print_canvas(job);
    int page_w = 0, page_h = 0;
    tk_print_page_size(job, &page_w, &page_h);
    TkFont font = {0, 12};
    tk_select_font(f->canvas, &font);
    // Must follow the font selection, and come before the offsets, which are computed from the new
    // cell size.
    form_measure(f, 0);
    form_set_canvas_defaults(f);
    // A left of -1 centres the form: 80 columns of 20 on a page 2400 wide start at 400.
    f->off_x = f->left == -1 ? (page_w - f->columns * f->col_width) / 2 : f->left * f->col_width;
    f->off_y = 0;
    StrList *lines = nullptr;
    if (tk_print_start_page(job)) {
        if (supplier) {
            // The supplier gets the width in characters, less four cells for each side; the lines
            // are drawn from the fourth cell. The form then moves down by one row per line.
            lines = supplier(page_w / f->col_width - 8);
            f->off_y = sl_count(lines) * f->row_height;
        }
        form_layout(f);
        TkRect band;
        // Everything is drawn again for each band, so the callback gets FE_REDRAWN once per band,
        // not once per page.
        while (tk_print_next_band(job, &band)) {
            form_draw(f, nullptr);
            int y = f->row_height;
            for (StrEntry *e = sl_first(lines); e; e = sl_next(lines, e), y += f->row_height)
                tk_draw_text(f->canvas, 4 * f->col_width, y, sl_text(e), -1);
            f->event.value = 0;
            form_notify(f, FE_REDRAWN, 0);
        }
        tk_print_end_page(job);
    }
    sl_free(lines);
    tk_print_end(job);
    f->flags &= (uint8_t)~FORM_PRINTING;
    mem_free(setup);
    f->canvas = screen_canvas;
    f->row_height = rh;
    f->col_width = cw;
    f->line_height = lh;
    f->ascent = ascent;
    f->descent = descent;
    f->leading = leading;
    f->off_x = f->off_y = 0;
    // The item rectangles still hold page positions; they are recomputed once the screen metrics
    // and zero offsets are back.
    form_layout(f);
    if (f->canvas) tk_select_font(f->canvas, &f->font);
}

void form_reset_for_tests(void) {
    form_run_reset();
    memcpy(choice.sizes, default_sizes, sizeof default_sizes);
    choice.count = 6;
    choice.bold = 0;
    // Makes the next fit read the profile again.
    choice.read = 0;
}
