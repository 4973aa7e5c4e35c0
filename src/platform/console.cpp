/*
 * Passes screen, keyboard, sound and clock requests to a single backend, created on first use
 * unless one was installed. Showing the buffer first runs the pending write, so that a deferred
 * text is in place before the backend draws. Work loops go through a throttle, and keys they read
 * but do not use wait in a queue that readKey empties first.
 */
#include "platform/console.h"

#include <chrono>
#include <deque>

#include "platform/terminal_backend.h"

namespace qv::platform {

namespace {
ScreenBuffer theBuffer;
std::unique_ptr<ConsoleBackend> theBackend;
std::deque<std::string> keysSetAside;
std::chrono::steady_clock::time_point lastWorkPresent;
unsigned workCalls = 0;
constexpr unsigned kCallsPerClockLook = 16;
void (*pendingWrite)() = nullptr;

void writePending() {
    if (pendingWrite) {
        auto write = pendingWrite;
        // Cleared before the call, so that a write registered from inside it is kept and a nested
        // show does not run this one again.
        pendingWrite = nullptr;
        write();
    }
}

void show() {
    writePending();
    console().present(theBuffer);
}
}  // namespace

ScreenBuffer& screenBuffer() { return theBuffer; }

ConsoleBackend& console() {
    if (!theBackend) theBackend = makeTerminalBackend();
    return *theBackend;
}

void installConsole(std::unique_ptr<ConsoleBackend> backend) {
    theBackend = std::move(backend);
    keysSetAside.clear();
    pendingWrite = nullptr;
}

void presentScreen() { show(); }

std::string readKey(int timeoutMs) {
    show();
    if (!keysSetAside.empty()) {
        std::string key = std::move(keysSetAside.front());
        keysSetAside.pop_front();
        return key;
    }
    return console().readKey(timeoutMs);
}

void beginWork() {
    lastWorkPresent = {};
    // Zero lets the very next call past the count test; with an interval above 0, calls 1, 17 and
    // 33 read the clock.
    workCalls = 0;
}

void writeBeforeShowing(void (*write)()) { pendingWrite = write; }

void endWork() { writePending(); }

namespace {

// Shows the buffer when the interval since the last time has passed; true
// when it did. Work calls this at every record, so the clock is read only
// at every kCallsPerClockLook-th call.
bool presentWhenDue() {
    const int interval = console().workIntervalMs();
    if (interval > 0 && workCalls++ % kCallsPerClockLook != 0) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastWorkPresent < std::chrono::milliseconds(interval)) return false;
    show();
    lastWorkPresent = now;
    return true;
}

}  // namespace

void presentDuringWork() { presentWhenDue(); }

bool escapeDuringWork() {
    if (!presentWhenDue()) return false;
    std::string key = console().pollKey();
    if (key.empty()) return false;
    if (key == "\x1b") return true;
    // Added at the back, so that readKey returns the keys in the order typed.
    keysSetAside.push_back(std::move(key));
    return false;
}

void tone(int frequency, double ticks) {
    show();
    console().tone(frequency, ticks);
}

ClockTime now() { return console().now(); }

}  // namespace qv::platform
