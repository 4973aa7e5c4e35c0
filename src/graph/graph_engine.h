// The work of gathering a graph, without a screen: the graph index of the
// open data file, the time frame and the value table of the plots.
#pragma once

#include <functional>

#include "graph/graph_work.h"

namespace qv {

// What the gathering tells while it works, for a window to show; a member
// left empty is not called.
struct GatherShow {
    std::function<void()> indexKept;        // the account's index is in memory
    std::function<void()> readingFile;      // the whole file is to be read
    std::function<void()> fileLocked;       // its lock is held; the reading starts
    std::function<void()> outOfOrder;       // a date before the one before it, once per reading
    std::function<void()> countingStarts;   // the frame is fixed; its records are taken
    std::function<void(long)> recordCount;  // every 256 records of the frame and after the last
};

// Time number of a date: its day number for units D and W, 12 x year +
// month for M and Y (two-digit years).
long timeNumber(char unit, int month, int day, int year);

// Frame start, end and last bucket of a unit over a rolling frame ending
// today, or (rolling 0) over the dates of the request.
GraphFrame graphFrame(char unit, int rolling, const GraphDate& today, const GraphDate& start,
                      const GraphDate& end);

// Reads records 3 .. nextRecord - 1 of the open data file into the graph
// index, telling of records out of order at most once.
void readGraphIndex(bool investment, const GatherShow& show = {});

// Adds every indexed record of the frame (graphWork().frame) into the value
// table, and carries budget levels in from before the frame.
void bucketRecords(const GraphRequest& request, const GatherShow& show = {});

// The gathering of a request into graphWork(): the index of the open data
// file (read under its walk lock unless graphSession.graphIndexAccount
// holds it already), the frame ending today and the value table. Returns 0,
// or the error number of the lock (reported under the caller's trap).
int gatherGraphValues(const GraphRequest& request, const GatherShow& show = {});

}  // namespace qv
