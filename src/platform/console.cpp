#include "platform/console.h"

#include "platform/terminal_backend.h"

namespace qv::platform {

namespace {
ScreenBuffer theBuffer;
std::unique_ptr<ConsoleBackend> theBackend;
}  // namespace

ScreenBuffer& screenBuffer() { return theBuffer; }

ConsoleBackend& console() {
    if (!theBackend) theBackend = makeTerminalBackend();
    return *theBackend;
}

void installConsole(std::unique_ptr<ConsoleBackend> backend) { theBackend = std::move(backend); }

void presentScreen() { console().present(theBuffer); }

std::string readKey(int timeoutMs) {
    console().present(theBuffer);
    return console().readKey(timeoutMs);
}

void tone(int frequency, double ticks) {
    console().present(theBuffer);
    console().tone(frequency, ticks);
}

ClockTime now() { return console().now(); }

}  // namespace qv::platform
