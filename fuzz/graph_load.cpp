// Fuzz target: the graph definition loader over arbitrary lines.
//
// The input is split at line feeds; the lines become one definition served
// through the reader's source hook. A graph that loads is also prepared and
// drawn on a character-cell canvas, so axis scaling, layout and drawing meet
// whatever values, ranges, formats and legends it holds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "forms/formread.h"
#include "fuzz/def_source.h"
#include "graphs/graphload.h"
#include "graphs/vgraph.h"
#include "ports/cell/cell.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    def_source::serve(data, size);
    GraphObject *g = graph_load(1);
    def_set_source(nullptr);
    if (g && graph_prepare(g)) {
        static TkCanvas canvas;
        cell_canvas_init(&canvas, 60, 20, nullptr);
        TkRect r = {0, 0, 60 * CELL_W, 20 * CELL_H};
        g->canvas = &canvas;
        g->page = vg_page_map(&r);
        g->legend_used = g->legend_allocated;
        GraphObject *prev = graph_make_current(g);
        graph_paint(g);
        graph_make_current(prev);
    }
    graph_free(g);
    return 0;
}
