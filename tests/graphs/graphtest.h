// Graph test helpers: definitions given as lines, graph windows through the
// headless port, and reading the drawn cells back.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "toolkit/toolkit.h"
#include "graphs/graphrun.h"

// Serves the definition lines as index entry 1 (lines from id 2 on) through
// the reader's source hook; every other id comes from the string table.
// The hook stays until the next call or def_set_source(nullptr).
void graph_test_define(const std::vector<std::string> &lines);
// Loads the lines as a graph (nullptr on failure, form_status set).
GraphObject *graph_test_load(const std::vector<std::string> &lines);

// The graph of a window opened by graph_open_window.
GraphObject *graph_of(TkWindow *w);
