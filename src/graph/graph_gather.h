// Gathering a graph: the graph index of the open data file, the time frame
// and the value table of the plots.
#pragma once

#include "graph/graph_request.h"

namespace qv {

// Time number of a date: its day number for units D and W, 12 x year +
// month for M and Y (two-digit years).
long timeNumber(char unit, int month, int day, int year);

// Frame start, end and last bucket of a unit over a rolling frame ending
// today, or (rolling 0) over the dates of the request.
GraphFrame graphFrame(char unit, int rolling, const GraphDate& today, const GraphDate& start,
                      const GraphDate& end);

// Reads records 3 .. nextRecord - 1 of the open data file into the graph
// index, with the out-of-order notice at most once.
void readGraphIndex(bool investment);

// Adds every indexed record of the frame (graphWork().frame) into the value
// table, and carries budget levels in from before the frame.
void bucketRecords(const GraphRequest& request);

// The whole gathering of a request: macro save, output channel, status
// window, index, frame and value table. False when the request has no plot
// (after its notice) or the output could not be opened.
bool GatherGraphData(const GraphRequest& request);

}  // namespace qv
