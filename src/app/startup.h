// Start-up and the dispatch loop.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "screen/builtin_tables.h"

namespace qv {

// The dispatch loop's values: the code to run next, and the working arrays
// of the built-in defaults table, made at start-up.
struct DispatchState {
    std::string pendingCode;
    int workRows = 300;   // working arrays: entries 0..workRows
    int workColumns = 1;  // second dimension 0..workColumns
    int unusedDefault = 1;
    std::vector<std::vector<float>> workReals;
    std::vector<double> workDoubles;
    std::vector<short> workIntegers;
    std::vector<std::string> workTexts;
};

extern DispatchState dispatch;

void resetDispatch();

// Puts every program-wide value back to its state before start-up step 1.
void resetProgramState();

// Steps 1-11 of start-up (everything before the dispatch loop).
void startUp();
[[noreturn]] void dispatchLoop();

// The exit status of a program that ended on a fault of its own
// (sysexits.h's EX_SOFTWARE); an exit status, not an error number.
constexpr int kInternalFaultStatus = 70;

// Runs the program (the terminal, startUp, dispatchLoop). Whatever escapes
// it (an error of the system, a BackToMenu outside the dispatch loop,
// anything else thrown) ends it the one way out: the terminal restored, one
// line in `said` (for standard error), exit status kInternalFaultStatus. A
// string rather than a stream, so that no start pays for making the
// standard streams.
int runToTheEnd(const std::function<void()>& program, std::string& said);

// One turn of the dispatch loop (for tests); returns after the function ran.
void dispatchOnce();

// Loads the built-in defaults and the colour table into their owners.
void loadDefaults();

// Releases the working arrays and the per-function arrays.
void releaseWorkingArrays();


}  // namespace qv
