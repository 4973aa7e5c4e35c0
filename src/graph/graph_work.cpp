/*
 * Holds one session record and one set of graph tables, which callers change in place through
 * references.
 */
#include "graph/graph_work.h"

#include "common/numbers.h"

namespace qv {

GraphSession graphSession;

namespace {

GraphWork work;

}  // namespace

void resetGraphSession() {
    graphSession = GraphSession{};
    work = GraphWork{};
}

int GraphPlot::colourNumber() const {
    // Rounded before the range test: 15 stays 15, while 16 or -1 gives 0.
    const long n = nearestInteger(numericValue(colour));
    return n >= 0 && n <= 15 ? static_cast<int>(n) : 0;
}

GraphWork& graphWork() { return work; }

void clearGraphTables() {
    GraphWork& w = graphWork();
    for (auto& series : w.values) series.fill(0.0f);
    w.positions.fill(Position{});
}

void releaseGraphIndex() {
    GraphWork& w = graphWork();
    w.index = GraphIndex{};
    w.frame = GraphFrame{};
    clearGraphTables();
    // Otherwise the session could still name an account whose index is now empty.
    graphSession.graphIndexAccount = 99;
}

}  // namespace qv
