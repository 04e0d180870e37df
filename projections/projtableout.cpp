// projtableout: printing and copying a projection table through the report
// printer: no column header callback, unnumbered pages, no fixed text width.
#include "projections/projtableout.h"

#include "reports/rpt.h"

void proj_table_print(const char *title, StrList *table) {
    if (!rpt_print_begin(title, nullptr, false, -1)) {
        sl_free(table);
        return;
    }
    rpt_print_lines(table);
    rpt_print_end();
}

void proj_table_copy(StrList *table) {
    copy_text_to_clipboard(table);
}
