// The screen device "SCRN:": what is written to it appears at the cursor
// of the screen buffer, line by line.
#include <algorithm>

#include "platform/console.h"
#include "platform/file_kinds.h"

namespace qv::platform {

namespace {

// The cursor stays on column 80 after the last cell of a row is written and
// moves on only when the next character comes, so that an 80-character line
// followed by CR LF does not leave an empty row.
bool screenWrapPending = false;

void scrollScreenUp() {
    auto& cells = screenBuffer().cells;
    std::copy(cells.begin() + kColumns, cells.end(), cells.begin());
    std::fill(cells.end() - kColumns, cells.end(), Cell{' ', 7});
}

void screenNewLine() {
    auto& b = screenBuffer();
    b.cursorColumn = 1;
    if (b.cursorRow >= kRows) {
        b.cursorRow = kRows;
        scrollScreenUp();
    } else {
        ++b.cursorRow;
    }
    screenWrapPending = false;
}

void screenPut(unsigned char ch) {
    auto& b = screenBuffer();
    b.cursorRow = std::clamp(b.cursorRow, 1, kRows);
    b.cursorColumn = std::clamp(b.cursorColumn, 1, kColumns);
    switch (ch) {
        case '\r':
            b.cursorColumn = 1;
            screenWrapPending = false;
            return;
        case '\n':
            screenNewLine();
            return;
        case '\t': {
            int spaces = 8 - (b.cursorColumn - 1) % 8;
            for (int i = 0; i < spaces; ++i) screenPut(' ');
            return;
        }
        default:
            break;
    }
    if (screenWrapPending) screenNewLine();
    b.at(b.cursorRow, b.cursorColumn) = Cell{ch, 7};
    if (b.cursorColumn == kColumns) {
        screenWrapPending = true;
    } else {
        ++b.cursorColumn;
    }
}

}  // namespace

bool isScreenDevice(const std::string& path) {
    return isDeviceName(path, "SCRN:") || isDeviceName(path, "SCRN");
}

int writeToScreen(std::string_view bytes) {
    for (unsigned char c : bytes) screenPut(c);
    return 0;
}

}  // namespace qv::platform
