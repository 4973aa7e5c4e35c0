/*
 * Holds the fixed descriptions of the two graph kinds, which the set-up, the gathering and the
 * legend share.
 */
#include "graph/graph_request.h"

namespace qv {

namespace {

constexpr GraphKind kCheckingGraph{
    'C', "MYCDIPRWB", 0, "  CHECKING GRAPH SETUP", ".CGM", 68, FieldTable::CheckingGraph,
    {"Monthly budget levels:", "Yearly  budget levels:", "Checks:", "Deposits:", "Interest:", "cash Purchases:",
     "cRedits:", "Withdrawals:", "Average Balance:"},
};

// Letters and labels run in parallel, row by row. C must stay last, since accumulateInvestment
// looks for it at the end of a plot's kinds.
constexpr GraphKind kInvestmentGraph{
    'I', "PSNIVDFEC", 6, "INVESTMENT GRAPHING SETUP", ".IGM", 62, FieldTable::InvestmentGraph,
    {"Purchases:", "Sales:", "iNterest (paid):", "Interest (rollover):", "diVidend (paid):",
     "Dividend (rollover):", "Fees:", "fEes:", "Current value:"},
};

}  // namespace

const GraphKind& checkingGraph() { return kCheckingGraph; }
const GraphKind& investmentGraph() { return kInvestmentGraph; }

}  // namespace qv
