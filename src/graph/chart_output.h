// The output channel of a chart: the screen, the printer device or a .QVG
// file. Texts are code-page-437; what goes to the printer or a file is
// written as UTF-8 and reaches it complete when the channel is closed.
#pragma once

#include <string>
#include <string_view>

#include "graph/graph_request.h"
#include "platform/files.h"

namespace qv {

struct ChartChannel {
    bool open = false;
    bool screen = false;
    std::string name;         // device or file path
    platform::File file;
    std::string pending;      // UTF-8 output not yet written
    int row = 1, column = 1;  // next cell on the screen; column also on paper

    // Text in the normal colours, or (screen only) in a raw attribute.
    void write(std::string_view text);
    void write(std::string_view text, unsigned char attribute);
    // The ordinary end of a line.
    void endLine();
    // The line-end text graphSession.lineEnd; on the screen its carriage return starts
    // the next row, as the screen device of the system did.
    void lineEndText();
    // Blanks up to the column (nothing when already there or beyond).
    void tab(int toColumn);
    // Screen only: the next text starts at the cell.
    void locate(int toRow, int toColumn);
};

ChartChannel& chartChannel();
// Closes the channel's file, if it is open, and forgets the channel.
void resetChartChannel();

// Path of the chart output of a request: data path + field 11 + ".QVG" when
// field 11 is used, otherwise "SCRN:" or the printer device.
std::string chartOutputName(const GraphRequest& request);

// Closes an earlier channel, opens the request's output and sets the
// line-end text. False when the output could not be opened (the trap has
// reported it).
bool openChartChannel(const GraphRequest& request);

// Writes what is pending and closes the channel; the line-end text goes back
// to a carriage return.
void closeChartChannel();

}  // namespace qv
