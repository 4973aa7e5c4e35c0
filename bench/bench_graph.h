// The graph request of the graph benchmarks: months from 01/01/89 to
// 12/31/91 over the benchmark file, every sub-account; plot 1 the entire
// account's checks, deposits and withdrawals, plot 2 group 3's checks, cash
// purchases and monthly budget (the graph floor's arguments say the same).
#pragma once

#include <cstdlib>
#include <string>

#include "graph/graph_request.h"
#include "graph/graph_work.h"

namespace bench {

inline qv::GraphPlot benchPlot(const char* group, const char* kinds, char style) {
    qv::GraphPlot p;
    p.group = group;
    p.groupNumber = p.group == "E" ? 0 : std::atoi(group);
    p.kinds = kinds;
    p.colour = "15";
    p.style = style;
    return p;
}

// To the screen and the chart file BENCH.QVG.
inline qv::GraphRequest benchGraphRequest() {
    qv::GraphRequest r;
    r.kind = &qv::checkingGraph();
    r.unit = 'M';
    r.rolling = 0;
    r.start = {1, 1, 89};
    r.end = {12, 31, 91};
    r.account = 1;
    r.selection = std::string(1, '\0');
    r.diskFile = "BENCH   ";
    r.device = "SCRN:";
    r.plotCount = 2;
    r.plots[0] = benchPlot("E", "CDW", 'A');
    r.plots[1] = benchPlot("3", "MCP", 'B');
    return r;
}

}  // namespace bench
