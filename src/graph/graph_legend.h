// The legend of a chart: printed below it on paper and in files, shown in a
// box over it on the screen on "L" or Enter.
#pragma once

#include <string>
#include <vector>

#include "graph/graph_request.h"

namespace qv {

// The bar character of a plot's style ("█░▒▓" for A-D), code page 437.
char barCharacter(char style);

// A legend line: the plot's marker (a bar character and a blank, in the
// plot's colour) when it belongs to a plot, then its text (code page 437).
struct LegendLine {
    std::string marker;
    int colour = -1;  // colour number of the marker; -1 for the fixed lines
    std::string text;
};
std::vector<LegendLine> legendLines(const GraphRequest& request);

// Paper and files: the legend lines written to the chart output. Screen:
// the chart keys (L or Enter for the legend box, F1 help, Esc to leave).
void ShowChartLegend(const GraphRequest& request);

}  // namespace qv
