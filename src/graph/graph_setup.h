// The graph function: the set-up form of a checking or investment graph,
// its checks, and the loop of set-up, gathering, chart and legend.
#pragma once

#include "graph/graph_request.h"

namespace qv {

// Entry points of the selection codes "PC" and "PI".
void RunCheckingGraph();
void RunInvestmentGraph();

// The set-up screen of a graph kind with its defaults (after the frame).
void paintGraphSetup(const GraphKind& kind);

enum class SetupCheck { Passed, Again, Leave };

// One round of the checks on the field texts of the ended form. Again: a
// check failed and the form ran once more (its message at its field);
// Leave: the form ended with Esc; Passed: the request is filled in.
SetupCheck checkGraphSetup(const GraphKind& kind, GraphRequest& request);

// A whole set-up pass: frame, screen, form, macro load, checks until they
// pass. False when the user left with Esc.
bool graphSetupPass(const GraphKind& kind, GraphRequest& request);

// Set-up, gathering, chart and legend, graph after graph, until Esc.
void runGraphFunction(const GraphKind& kind);

}  // namespace qv
