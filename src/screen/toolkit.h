// Screen primitives: coloured text, boxes, the standard frame, save slots,
// recolouring, tones. Rows 1-25, columns 1-80.
#pragma once

#include <string>
#include <string_view>

namespace qv {

// What the screen toolkit keeps from screen to screen.
struct ToolkitState {
    int frameShown = 0;
    std::string contextLabel;
    std::string programLabel;
    std::string accountLabel;
    int cursorStartLine = 1;  // set by ShowInsertMode
    std::string helpPages;
    std::string menuLetter = "C";
    std::string screenTitle;
    int toolkitState = 0;
    int listShown = 0;   // a name list has been shown on this screen
    int pageActive = 0;  // a page of it is active
};

extern ToolkitState toolkit;

void resetToolkit();

// Attribute byte of the colour-table pair (fgIndex, bgIndex).
unsigned char attributeOf(int fgIndex, int bgIndex);
// Attribute byte of raw colour numbers.
unsigned char rawAttribute(int foreground, int background);

// Writes CP437 text from (row, column); a longer text runs on to the next rows.
void PutText(std::string_view text, int row, int column, int fgIndex, int bgIndex);
// As PutText with a raw attribute byte.
void PutTextRaw(std::string_view text, int row, int column, unsigned char attribute);

void DrawBox(int top, int bottom, int left, int right, int borderIndex, int fillIndex);
void DrawScreenFrame();
void ShowInsertMode();
void WaitKeyMessage(std::string_view text, int row);
std::string CentreText(int width, std::string_view text);
void SaveScreen(int slot);
void RestoreScreen(int slot);
void PaintArea(int top, int left, int bottom, int right, int fgIndex, int bgIndex);

// Clears the screen in the normal colours (entries 0 and 1).
void ClearScreen();
// Clears the screen in a raw attribute (quit: 7 on 0).
void ClearScreenRaw(unsigned char attribute);

// Waits for one key (blocking, in steps of at most a second) and returns it.
std::string WaitKey();
// Sounds a tone (ticks of 1/18.2 s); 20000 Hz is a pause.
void Tone(int frequency, double ticks);

// Cursor: shown at (row, column) with the shape of the insert flag, or hidden.
void ShowCursor(int row, int column);
void HideCursor(int row, int column);

// Character byte at a cell (read-back).
unsigned char ScreenCharacter(int row, int column);

// The product banner that screenTitle returns to after every frame.
std::string productBanner();

}  // namespace qv
