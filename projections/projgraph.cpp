// projgraph: feeding the projection graphs.
#include "projections/projgraph.h"

TkWindow *proj_graph_open(const ProjectionRecord *rec) {
    (void)rec;
    return nullptr;
}
