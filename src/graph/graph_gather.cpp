/*
 * Puts the gathering of a graph on the screen. GatherGraphData turns away a request without plots,
 * saves the macro, opens the chart output and draws the status box, then hands gatherGraphValues a
 * set of callbacks that write each step into that box.
 */
#include "graph/graph_gather.h"

#include <string>

#include "common/numbers.h"
#include "data/data_files.h"
#include "graph/chart_output.h"
#include "graph/graph_engine.h"
#include "graph/graph_request.h"
#include "platform/console.h"
#include "platform/glyphs.h"
#include "platform/memory_figures.h"
#include "screen/macro_files.h"
#include "screen/messages.h"
#include "screen/toolkit.h"

namespace qv {

namespace {

constexpr long kRecordLimit = 32700;
constexpr int kStatusColumn = 29;
constexpr int kCountRow = 19;
// The count goes right behind the label: column 29 plus the 22 characters of "Records in time
// frame:" is 51.
constexpr int kCountColumn = 51;

void status(const std::string& text, int row) { PutText(text, row, kStatusColumn, 6, 7); }

// The status window's texts at each step of the work.
GatherShow statusWindow() {
    GatherShow show;
    show.indexKept = [] { status("Index still in memory", 12); };
    show.readingFile = [] { status("Reading entire file", 12); };
    show.fileLocked = [] {
        status("Graph Space Remaining:", 14);
        status(platform::cp437Run("─", 20), 15);
        // The figure is the distance to the record limit: with nextRecord at 1200 it shows 31500.
        status("Records Free:" + numberText(kRecordLimit - dataFiles.nextRecord), 16);
        status("Memory Free:" + numberText(static_cast<long>(platform::memoryFigures().freeMain)), 17);
        // The status window shows while the whole file is read.
        platform::presentScreen();
    };
    show.outOfOrder = [] { outOfOrderNotice(); };
    show.countingStarts = [] {
        status("Records in time frame: 0", kCountRow);
        // The window shows while the records are counted, also when the
        // index was already in memory.
        platform::presentScreen();
        platform::beginWork();
    };
    show.recordCount = [](long count) {
        PutText(numberText(count), kCountRow, kCountColumn, 6, 7);
        platform::presentDuringWork();
    };
    return show;
}

}  // namespace

bool GatherGraphData(const GraphRequest& request) {
    if (request.plotCount == 0) {
        Tone(1000, 1);
        Tone(3000, 1);
        WaitKeyMessage("No graphable data was selected", 23);
        clearGraphTables();
        return false;
    }
    int mode = 2;
    FormMacroFile(mode, 0, std::string(request.kind->extension), 1);
    // The output is opened before the data file is read, so that an output that cannot be opened
    // ends the work before the long part starts.
    if (!openChartChannel(request)) return false;

    toolkit.frameShown = 0;
    DrawBox(11, 20, 27, 59, 6, 7);
    return gatherGraphValues(request, statusWindow()) == 0;
}

}  // namespace qv
