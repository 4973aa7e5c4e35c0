#include "screen/toolkit.h"

#include <array>
#include <memory>

#include "common/error_traps.h"
#include "common/settings.h"
#include "common/text.h"
#include "data/dates.h"
#include "platform/console.h"
#include "platform/error_numbers.h"
#include "platform/glyphs.h"

namespace qv {

ToolkitState toolkit;

void resetToolkit() { toolkit = ToolkitState{}; }

namespace {
constexpr int kLocationRestoreScreen = 3101;
}  // namespace

using platform::Cell;
using platform::kCells;
using platform::kColumns;
using platform::screenBuffer;

unsigned char rawAttribute(int foreground, int background) {
    return static_cast<unsigned char>(((foreground & 16) * 8) | (background * 16) | (foreground & 15));
}

unsigned char attributeOf(int fgIndex, int bgIndex) {
    return rawAttribute(settings.colourTable.at(fgIndex), settings.colourTable.at(bgIndex));
}

void PutTextRaw(std::string_view text, int row, int column, unsigned char attribute) {
    int cell = (row - 1) * kColumns + (column - 1);
    for (unsigned char ch : text) {
        // The text runs on over following rows; the screen's end stops it.
        if (cell >= 0 && cell < kCells) screenBuffer().cells[cell] = Cell{ch, attribute};
        ++cell;
    }
}

void PutText(std::string_view text, int row, int column, int fgIndex, int bgIndex) {
    PutTextRaw(text, row, column, attributeOf(fgIndex, bgIndex));
}

void DrawBox(int top, int bottom, int left, int right, int borderIndex, int fillIndex) {
    const int w = right - left;
    const std::string inner = w > 1 ? std::string(w - 1, ' ') : std::string();
    const std::string rightHalf = platform::cp437("▐"), leftHalf = platform::cp437("▌"),
                      block = platform::cp437("█");

    PutText(rightHalf, top, left, borderIndex, 1);
    PutText(platform::cp437Run("▀", w - 1), top, left + 1, borderIndex, fillIndex);
    PutText(leftHalf, top, right, borderIndex, 1);
    for (int r = top + 1; r <= bottom - 1; ++r) {
        PutText(block, r, right + 1, 11, fillIndex);
        PutText(rightHalf, r, left, borderIndex, 1);
        PutText(inner, r, left + 1, borderIndex, fillIndex);
        PutText(leftHalf, r, right, borderIndex, 11);
    }
    PutText(block, bottom, right + 1, 11, fillIndex);
    PutText(platform::cp437Run("█", w), bottom + 1, left + 2, 11, fillIndex);
    PutText(rightHalf, bottom, left, borderIndex, 1);
    PutText(platform::cp437Run("▄", w - 1), bottom, left + 1, borderIndex, fillIndex);
    PutText(leftHalf, bottom, right, borderIndex, 11);
}

std::string productBanner() {
    return platform::cp437("■■■■■■■■ Quorvale  7 ■■■■■■■■");
}

namespace {

std::string leftAligned(std::string_view text, std::size_t width) {
    std::string s(text.substr(0, std::min(text.size(), width)));
    s.resize(width, ' ');
    return s;
}

}  // namespace

void ClearScreenRaw(unsigned char attribute) {
    screenBuffer().cells.fill(Cell{' ', attribute});
}

void ClearScreen() { ClearScreenRaw(attributeOf(0, 1)); }

void DrawScreenFrame() {
    toolkit.listShown = 0;
    toolkit.pageActive = 0;
    ClearScreen();

    std::string top = platform::cp437("╔") + platform::cp437Run("═", 78) + platform::cp437("╗║") +
                      std::string(78, ' ') + platform::cp437("║╚") + platform::cp437Run("═", 78) +
                      platform::cp437("╝");
    PutText(top, 1, 1, 0, 1);

    std::string status = platform::cp437Run("═", 80);
    status[0] = platform::cp437Char("╒");
    for (int c : {3, 32, 56, 68}) status[c - 1] = platform::cp437Char("╤");
    status[79] = platform::cp437Char("╕");
    PutText(status, 24, 1, 0, 1);

    std::string path =
        settings.dataPath.empty() ? std::string(" ") : settings.dataPath.substr(0, settings.dataPath.size() - 1);
    std::string bottom = platform::cp437("│ │") + leftAligned(path, 28) + platform::cp437("│") +
                         std::string(23, ' ') + platform::cp437("│Esc to Quit│F1 FOR HELP│");
    PutText(bottom, 25, 1, 0, 1);
    ShowInsertMode();

    HideCursor(1, 1);
    std::string row2 = leftAligned(toolkit.contextLabel, 21) + std::string(4, ' ') +
                       leftAligned(toolkit.screenTitle, 39) + std::string(4, ' ') + leftAligned(FormatDate(4), 8);
    PutText(row2, 2, 3, 0, 1);
    toolkit.screenTitle = productBanner();
}

void ShowInsertMode() {
    std::string indicator;
    if (settings.insertMode != 0) {
        indicator = "I";
        toolkit.cursorStartLine = 1;
    } else {
        indicator = "O";
        toolkit.cursorStartLine = 6;
    }
    if (toolkit.frameShown == 1) PutText(indicator, 25, 2, 0, 1);
}

std::string WaitKey() {
    for (;;) {
        std::string key = platform::readKey(1000);
        if (!key.empty()) return key;
    }
}

void WaitKeyMessage(std::string_view text, int row) {
    PutText(text, row, 1, 3, 4);
    WaitKey();
    PutText(std::string(text.size(), ' '), row, 1, 0, 1);
}

std::string CentreText(int width, std::string_view text) {
    const std::string shown = trimmedRight(text);
    int p = (width - static_cast<int>(shown.size())) / 2;
    std::string pad = p > 0 ? std::string(p, ' ') : std::string();
    return pad + shown + pad;
}

namespace {
std::array<std::unique_ptr<std::array<Cell, kCells>>, 5> saveSlots;
}  // namespace

void SaveScreen(int slot) {
    saveSlots.at(slot) = std::make_unique<std::array<Cell, kCells>>(screenBuffer().cells);
}

void RestoreScreen(int slot) {
    auto& saved = saveSlots.at(slot);
    // Every caller pairs the two calls; an empty slot is an invalid index.
    if (!saved) {
        trapError(platform::kSubscriptOutOfRange, kLocationRestoreScreen);
        return;
    }
    screenBuffer().cells = *saved;
    saved.reset();
}

void PaintArea(int top, int left, int bottom, int right, int fgIndex, int bgIndex) {
    unsigned char attribute = attributeOf(fgIndex, bgIndex);
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c)
            if (r >= 1 && r <= platform::kRows && c >= 1 && c <= kColumns) screenBuffer().at(r, c).attr = attribute;
}

void Tone(int frequency, double ticks) { platform::tone(frequency, ticks); }

void ShowCursor(int row, int column) {
    auto& b = screenBuffer();
    b.cursorRow = row;
    b.cursorColumn = column;
    b.cursor = toolkit.cursorStartLine <= 1 ? platform::CursorShape::Block : platform::CursorShape::Underline;
}

void HideCursor(int row, int column) {
    auto& b = screenBuffer();
    b.cursorRow = row;
    b.cursorColumn = column;
    b.cursor = platform::CursorShape::Hidden;
}

unsigned char ScreenCharacter(int row, int column) { return screenBuffer().at(row, column).ch; }

}  // namespace qv
