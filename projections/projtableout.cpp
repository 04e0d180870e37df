// projtableout: printing and copying a projection table.
//
// Printing: the page header is the title and an empty line, then as many table
// lines as fit above a five-line bottom margin; pages are not numbered and the
// font is the one that fits 44 lines of 76 characters on the page. Copying puts
// the lines on the clipboard, each ending in "\r\n".
#include "projections/projtableout.h"

#include "app/toolkit.h"
#include "forms/form.h"

#include <string>

void proj_table_print(const char *title, StrList *table) {
    int size = 0;
    void *setup = printer_setup_get(&size);
    if (!setup) {
        sl_free(table);
        return;
    }
    TkPrintJob *job = tk_print_start(setup, size, title);
    mem_free(setup);
    if (!job) {
        sl_free(table);
        return;
    }
    TkCanvas *c = tk_print_canvas(job);
    int page_w = 0, page_h = 0;
    tk_print_page_size(job, &page_w, &page_h);
    TkFont font = {0, 12};
    form_fit_font(c, &font, page_w, page_h, 44, 76);
    TkFontMetrics m;
    tk_font_metrics(c, &m);
    // Rows as form_fit_font measures them: the font's height and two pixels.
    const int line = m.ascent + m.descent + m.leading + 2;
    int rows = page_h / line - 5 - 2;
    if (rows < 1) rows = 1;
    StrEntry *next = sl_first(table);
    bool ok = true;
    do {
        if (!(ok = tk_print_start_page(job))) break;
        StrEntry *first = next;
        bool drawn = false;
        TkRect band;
        while (tk_print_next_band(job, &band)) {
            int y = line + m.ascent;
            tk_draw_text(c, 0, y, title, -1);
            y += 2 * line;
            StrEntry *e = first;
            for (int i = 0; e && i < rows; i++, e = sl_next(table, e), y += line)
                tk_draw_text(c, 0, y, sl_text(e), -1);
            next = e;
            drawn = true;
        }
        if (!(ok = tk_print_end_page(job)) || !drawn) break;
    } while (next);
    tk_print_end(job);
    sl_free(table);
}

void proj_table_copy(StrList *table) {
    std::string text;
    for (StrEntry *e = sl_first(table); e; e = sl_next(table, e)) {
        text += sl_text(e);
        text += "\r\n";
    }
    sl_free(table);
    tk_clipboard_put_text(text.c_str());
}
