// The three error traps and the errorLevel protocol.
//
// A fallible step is run through attempt(): the step returns the system's
// error number (0 on success); on failure the active trap shows it through
// the installed error report (the screen's ReportError) and then retries the
// step, continues after it, or (main trap, level 0) abandons the function by
// throwing BackToMenu, which the dispatch loop catches.
#pragma once

#include <string_view>

namespace qv {

// The errorLevel protocol: 3 no error; ReportError lowers it (2 warning,
// 1 silent file error, 0 serious).
struct ErrorState {
    int errorLevel = 3;
};

extern ErrorState errors;

void resetErrors();

enum class Trap { Main, File, List };

Trap activeTrap();

// Installs a trap for the rest of a routine (the module error routine).
struct TrapScope {
    explicit TrapScope(Trap trap);
    ~TrapScope();
    TrapScope(const TrapScope&) = delete;
    TrapScope& operator=(const TrapScope&) = delete;
    Trap previous;
};

// Thrown by the main trap after a serious error: back to the dispatch loop.
struct BackToMenu {};

// Reports the error under the active trap, with a detail line in its box
// when one is given; true when the step is to be tried again (errorLevel is
// then 3 again, as before a fresh attempt).
bool trapError(int errorNumber, int location, std::string_view detail = {});

// Runs a fallible step until it succeeds or its trap says to go on.
// Returns the last error number (0 on success).
template <class Step>
int attempt(int location, Step step) {
    for (;;) {
        int error = step();
        if (error == 0) return 0;
        if (!trapError(error, location)) return error;
    }
}

// How an error reaches the user and sets errorLevel. The screen installs
// its ReportError; a program without a screen keeps the default, which
// shows nothing and counts every error as a silent one (errorLevel 1), so
// that the failing step's error number is what its caller sees.
using ErrorReport = void (*)(int errorNumber, int location, std::string_view detail);
void installErrorReport(ErrorReport report);

}  // namespace qv
