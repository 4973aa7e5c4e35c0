// The virtual 80 x 25 text screen and the console backends behind it.
//
// Everything the program draws goes into the shadow buffer `screenBuffer()`;
// the active backend shows it when the program waits for a key, sounds a
// tone or pauses, before work that may take time and, during such work, at
// most every 100 ms; never once per write. Cells hold a code-page-437
// character byte and a text-mode attribute byte (foreground 0-15,
// background 0-7, bit 7 blink).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace qv::platform {

constexpr int kRows = 25;
constexpr int kColumns = 80;
constexpr int kCells = kRows * kColumns;

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 7;
    bool operator==(const Cell&) const = default;
};

enum class CursorShape { Hidden, Block, Underline };

struct ScreenBuffer {
    std::array<Cell, kCells> cells{};
    int cursorRow = 1;  // 1-based
    int cursorColumn = 1;
    CursorShape cursor = CursorShape::Hidden;

    Cell& at(int row, int column) { return cells[(row - 1) * kColumns + (column - 1)]; }
    const Cell& at(int row, int column) const { return cells[(row - 1) * kColumns + (column - 1)]; }
};

ScreenBuffer& screenBuffer();

// Date and time of day as the platform clock gives them.
struct ClockTime {
    int year = 1990, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
};

// What a console backend must provide. Two exist: the ncurses terminal and
// the in-memory one used by the tests.
struct ConsoleBackend {
    virtual ~ConsoleBackend() = default;
    // Makes the terminal show the buffer (only what changed since last time).
    virtual void present(const ScreenBuffer& buffer) = 0;
    // Waits up to timeoutMs for a key: "" none, one character, or
    // character 0 followed by the DOS scan code.
    virtual std::string readKey(int timeoutMs) = 0;
    // A key typed while the program works, without waiting: "" when none.
    virtual std::string pollKey() { return readKey(0); }
    // During long work the buffer is shown, and the keyboard looked at, at
    // most this often.
    virtual int workIntervalMs() const { return 100; }
    // Sounds (or, at 20000 Hz and above, only waits) for ticks / 18.2 s.
    virtual void tone(int frequency, double ticks) = 0;
    virtual ClockTime now() = 0;
    // Hands the terminal to another program (shell, loader) and back.
    virtual void suspend() = 0;
    virtual void resume() = 0;
    // Hands it over cleared and showing the buffer's rows down to the last
    // one that is not blank, in their colours, with the cursor at the start
    // of the next row: a shell starts below what the screen showed.
    virtual void suspendShowing(const ScreenBuffer&) { suspend(); }
    // Restores the terminal and ends the process with the exit code.
    [[noreturn]] virtual void endProgram(int exitCode) = 0;
};

// The backend in use; the terminal one unless a test installed another.
ConsoleBackend& console();
void installConsole(std::unique_ptr<ConsoleBackend> backend);

// Convenience wrappers over the active backend and the buffer.
// Shows the buffer now: before work that may take time (opening a printer
// or a command, waiting for one, reading a whole file), so that what the
// screen says about it is seen meanwhile.
void presentScreen();
// Long work that shows where it is calls this once before it starts: the
// first presentDuringWork or escapeDuringWork after it shows the buffer at
// once, whenever the last one did.
void beginWork();
// Work that tells where it is at every record puts its text on the screen
// through `write`, which is called only before the buffer is shown next
// (a push during work, a key wait, a tone), so that the screen is true
// whenever it is seen at no cost per record. A later call replaces it.
void writeBeforeShowing(void (*write)());
// Work that told where it was through writeBeforeShowing calls this when it
// ends: the last text goes into the buffer now, so that what is drawn after
// the work covers it, as it would have covered a text written at once.
void endWork();
// During long work: shows the buffer at most every 100 ms, so that counts
// and messages move at no cost per record.
void presentDuringWork();
// A key that escapeDuringWork set aside comes first.
std::string readKey(int timeoutMs);
// Long work that the user may stop calls this as often as it likes (at
// each record): as presentDuringWork, and when the buffer was shown a key
// typed meanwhile is looked at. True for Esc; any other key waits for the
// next readKey.
bool escapeDuringWork();
void tone(int frequency, double ticks);
ClockTime now();

}  // namespace qv::platform
