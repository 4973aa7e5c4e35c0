#include "graph/chart_output.h"

#include <algorithm>

#include "common/error_traps.h"
#include "common/settings.h"
#include "common/text.h"
#include "graph/graph_request.h"
#include "platform/console.h"
#include "platform/glyphs.h"
#include "screen/messages.h"
#include "screen/toolkit.h"

namespace qv {

namespace {

constexpr int kLocationOpenOutput = 6301;
constexpr int kLocationWriteOutput = 6302;
constexpr int kLocationCloseOutput = 6303;

void nextScreenRow(ChartChannel& c) {
    c.column = 1;
    // The chart never runs past row 25; a stray line end stays on it.
    if (c.row < platform::kRows) ++c.row;
}

}  // namespace

namespace {

ChartChannel channel;

}  // namespace

ChartChannel& chartChannel() { return channel; }

void resetChartChannel() {
    platform::closeFile(channel.file);
    channel = ChartChannel{};
}

void ChartChannel::write(std::string_view text) { write(text, attributeOf(0, 1)); }

void ChartChannel::write(std::string_view text, unsigned char attribute) {
    if (!screen) {
        pending += platform::utf8(text);
        column += static_cast<int>(text.size());
        return;
    }
    for (char ch : text) {
        if (column > platform::kColumns) nextScreenRow(*this);
        PutTextRaw(std::string_view(&ch, 1), row, column, attribute);
        ++column;
    }
}

void ChartChannel::endLine() {
    if (screen) {
        nextScreenRow(*this);
        return;
    }
    pending += "\r\n";
    column = 1;
}

void ChartChannel::lineEndText() {
    if (screen) {
        for (char ch : graphSession.lineEnd)
            if (ch == '\r') nextScreenRow(*this);
        return;
    }
    pending += graphSession.lineEnd;
    if (graphSession.lineEnd.find_first_of("\r\n") != std::string::npos) column = 1;
}

void ChartChannel::tab(int toColumn) {
    if (toColumn > column) write(std::string(static_cast<std::size_t>(toColumn - column), ' '));
}

void ChartChannel::locate(int toRow, int toColumn) {
    row = std::clamp(toRow, 1, platform::kRows);
    column = std::clamp(toColumn, 1, platform::kColumns);
}

std::string chartOutputName(const GraphRequest& request) {
    if (request.toDisk()) return settings.dataPath + trimmedRight(request.diskFile) + ".QVG";
    return request.output == 'P' ? request.device : std::string("SCRN:");
}

bool openChartChannel(const GraphRequest& request) {
    closeChartChannel();
    ChartChannel& c = chartChannel();
    c.name = chartOutputName(request);
    c.screen = c.name == "SCRN:";
    c.pending.clear();
    c.row = c.column = 1;
    // Paper and files get a line feed after every carriage return, so that
    // no line of the chart is printed over another.
    graphSession.lineEnd = c.screen ? "\r" : "\r\n";
    if (c.screen) {
        c.open = true;
        return true;
    }
    // A chart file starts afresh; the printer's output is appended, so that
    // a device name that is no known device is a file each chart adds to.
    const platform::OpenMode mode = request.toDisk() ? platform::OpenMode::Output : platform::OpenMode::Append;
    // A printer command may take its time to start.
    if (!request.toDisk()) platform::presentScreen();
    errors.errorLevel = 3;
    attempt(kLocationOpenOutput, [&] { return platform::openFile(c.file, c.name, mode); });
    c.open = errors.errorLevel == 3 && c.file.isOpen();
    if (!c.open) platform::closeFile(c.file);
    return c.open;
}

void closeChartChannel() {
    ChartChannel& c = chartChannel();
    graphSession.lineEnd = "\r";
    if (!c.open) return;
    c.open = false;
    if (c.screen) return;
    attempt(kLocationWriteOutput, [&] { return platform::writeText(c.file, c.pending); });
    c.pending.clear();
    // A printer command that failed says why in the error box.
    std::string said, written;
    if (const int error = platform::closeFile(c.file, said, written); error != 0) {
        trapError(error, kLocationCloseOutput, said);
    } else if (!written.empty()) {
        printedToNote(written);
    }
}

}  // namespace qv
