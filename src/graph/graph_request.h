// What the graph set-up hands to the gathering and the chart: the two graph
// kinds and the field numbers of their forms.
#pragma once

#include "graph/graph_work.h"
#include "screen/builtin_tables.h"

namespace qv {

const GraphKind& checkingGraph();
const GraphKind& investmentGraph();

// Field numbers of a graph kind's form.
inline int groupField(const GraphKind& kind, int plot) { return 21 + (plot - 1) - kind.fieldShift; }
inline int plotFirstField(const GraphKind& kind, int plot) { return 25 + 11 * (plot - 1) - kind.fieldShift; }
inline int colourField(const GraphKind& kind, int plot) { return plotFirstField(kind, plot) + 9; }
inline int styleField(const GraphKind& kind, int plot) { return plotFirstField(kind, plot) + 10; }

}  // namespace qv
