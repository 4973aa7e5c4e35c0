// Gathering a graph on the screen: the macro save, the output channel and
// the status window over the work of graph_engine.
#pragma once

#include "graph/graph_work.h"

namespace qv {

// The whole gathering of a request: macro save, output channel, status
// window, index, frame and value table. False when the request has no plot
// (after its notice), the output could not be opened or the data file not
// locked.
bool GatherGraphData(const GraphRequest& request);

}  // namespace qv
