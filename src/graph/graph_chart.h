// Drawing a chart from the value table: scale, bars and budget markers,
// time axis, caption and units, on the screen, the printer or a .QVG file.
#pragma once

#include <string>
#include <vector>

#include "graph/graph_request.h"

namespace qv {

// The value axis: values are drawn in units of 10^(exponent - 1); the top
// row is `top` and each row goes down by step / 2.
struct ChartScale {
    int exponent = 1;  // E0
    long step = 1;
    double top = 10;
};
ChartScale chartScale(double minimum, double maximum);

// Columns of the buckets: each plot's cell is cellLength wide, the last
// plot of a bucket is followed by fillWidth blanks; a label every labelStep
// buckets.
struct BarLayout {
    int cellLength = 1;
    int labelStep = 1;
    int fillWidth = 1;
};
BarLayout barLayout(int buckets, int plots);

// The buckets shown and the range of the values drawn, after accumulation,
// the cut of a rolling frame and the polarity (which change the table).
struct ChartValues {
    int buckets = 0;
    double minimum = 0, maximum = 0;
};
ChartValues prepareChartValues(const GraphRequest& request, ValueTable& values, long lastBucket);

// The value-axis label (five characters) of row u (2-22) with rounded row
// value L.
std::string axisLabel(int row, long value);

// The labels under the buckets shown, oldest first, one per label step.
std::vector<int> timeAxisLabels(const GraphRequest& request, int buckets, int labelStep);

// The caption: unit word and time frame.
std::string chartCaption(const GraphRequest& request, int buckets, const GraphDate& today);

// The units line: " └── Dollars" and the axis unit (code page 437).
std::string unitsLine(int exponent);

// Draws the chart of a gathered request and runs its legend; the tables
// are cleared and the output closed afterwards.
void DrawChart(const GraphRequest& request);

}  // namespace qv
