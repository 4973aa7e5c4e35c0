// The in-memory console for tests: a scripted key queue, a tone log and a
// settable clock. When the script runs out while the program waits for a
// key, readKey throws KeyScriptEnded so that a test never hangs.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/console.h"

namespace qv::platform {

struct KeyScriptEnded : std::runtime_error {
    KeyScriptEnded() : std::runtime_error("key script ended") {}
};
struct ProgramEnded : std::runtime_error {
    int exitCode;
    explicit ProgramEnded(int code) : std::runtime_error("program ended"), exitCode(code) {}
};

struct MemoryConsole : ConsoleBackend {
    std::deque<std::string> keys;
    // Keys "typed while the program works": pollKey takes them, one a poll.
    std::deque<std::string> keysDuringWork;
    std::vector<std::pair<int, double>> tones;
    ClockTime clock;
    int presents = 0;
    int suspends = 0;
    // Empty polls allowed once the script is empty before KeyScriptEnded.
    int idlePollsLeft = 0;

    void present(const ScreenBuffer&) override { ++presents; }
    std::string readKey(int timeoutMs) override;
    std::string pollKey() override;
    // Every look during work happens, so that a test says which one finds a key.
    // 0: work pushes the buffer at every call; a test of what a terminal
    // sees between pushes sets more.
    int workInterval = 0;
    int workIntervalMs() const override { return workInterval; }
    void tone(int frequency, double ticks) override { tones.emplace_back(frequency, ticks); }
    ClockTime now() override { return clock; }
    void suspend() override { ++suspends; }
    void resume() override {}
    [[noreturn]] void endProgram(int exitCode) override { throw ProgramEnded(exitCode); }

    // Queues keys written in a small notation: plain characters stand for
    // themselves; <Enter> <Esc> <Tab> <BS> <F1>..<F10> <Home> <Up> <PgUp>
    // <Left> <Right> <End> <Down> <PgDn> <Ins> <Del> <S-F7> <C-Left>
    // <C-Right> name the special keys; <<> is a plain "<".
    void type(const std::string& script);
};

// Installs a fresh memory console and returns it (owned by the platform).
MemoryConsole& installMemoryConsole();

// Text of a screen row (characters only), for assertions.
std::string screenRow(int row);
// Text of part of a row.
std::string screenText(int row, int column, int length);

}  // namespace qv::platform
