// Graph test helpers.
#include "tests/graphs/graphtest.h"

#include "forms/formread.h"
#include "graphs/graphload.h"
#include "support/resources.h"

namespace {

// The reader gets pointers into these strings, so they must outlive the load.
std::vector<std::string> def_lines;
std::string def_index;

const char *source(int id) {
    if (id == 1) return def_index.c_str();
    if (id >= 2 && id - 2 < (int)def_lines.size()) return def_lines[(size_t)(id - 2)].c_str();
    return res_string(id);
}

} // namespace

void graph_test_define(const std::vector<std::string> &lines) {
    def_lines = lines;
    // First and last line id: three lines give "2 4", and no lines give "2 1", an empty span.
    def_index = "2 " + std::to_string(lines.size() + 1);
    def_set_source(source);
}

GraphObject *graph_test_load(const std::vector<std::string> &lines) {
    graph_test_define(lines);
    GraphObject *g = graph_load(1);
    // Later loads read the string table again.
    def_set_source(nullptr);
    return g;
}

GraphObject *graph_of(TkWindow *w) {
    return (GraphObject *)tk_window_data(w);
}
