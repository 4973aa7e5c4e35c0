#include "graph/graph_request.h"

#include "common/numbers.h"

namespace qv {

GraphSession graphSession;

void resetGraphSession() { graphSession = GraphSession{}; }

namespace {

constexpr GraphKind kCheckingGraph{
    'C', "MYCDIPRWB", 0, "  CHECKING GRAPH SETUP", ".CGM", 68, FieldTable::CheckingGraph,
    {"Monthly budget levels:", "Yearly  budget levels:", "Checks:", "Deposits:", "Interest:", "cash Purchases:",
     "cRedits:", "Withdrawals:", "Average Balance:"},
};

constexpr GraphKind kInvestmentGraph{
    'I', "PSNIVDFEC", 6, "INVESTMENT GRAPHING SETUP", ".IGM", 62, FieldTable::InvestmentGraph,
    {"Purchases:", "Sales:", "iNterest (paid):", "Interest (rollover):", "diVidend (paid):",
     "Dividend (rollover):", "Fees:", "fEes:", "Current value:"},
};

}  // namespace

const GraphKind& checkingGraph() { return kCheckingGraph; }
const GraphKind& investmentGraph() { return kInvestmentGraph; }

int GraphPlot::colourNumber() const {
    const long n = nearestInteger(numericValue(colour));
    return n >= 0 && n <= 15 ? static_cast<int>(n) : 0;
}

GraphWork& graphWork() {
    static GraphWork work;
    return work;
}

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
    graphSession.graphIndexAccount = 99;
}

}  // namespace qv
