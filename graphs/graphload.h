// graphload: turns a graph definition of the string table into a graph object.
//
// A definition is a run of lines named by an index entry ("FIRST LAST"), read
// with the definition reader of forms/formread.h: a first line
//   G 'window title' TYPE POINTS [SERIES]
// and then lines keyed by their first letter (? D E L P S T V X Y; X and Y open
// an axis block of F H R S lines closed by E), up to a line E or the end of
// the range.
#pragma once

#include "graphs/graphrun.h"

// Returns a new graph (free with graph_free), or nullptr with form_status 1
// (out of memory) or 2 (invalid definition or missing resource).
GraphObject *graph_load(int index_id);

// The definition index entries of the program's graphs.
enum {
    GRAPH_DEF_SAVINGS = 5000,
    GRAPH_DEF_ANNUITY = 5002,
    GRAPH_DEF_FUND = 5004,
};

// Numbers of the label table entries the projection graphs use.
enum {
    GRAPH_LABEL_LEGEND0 = 100,
    GRAPH_LABEL_LEGEND1 = 101,
    GRAPH_LABEL_LEGEND2 = 102,
    GRAPH_LABEL_MONTH = 110,
};
