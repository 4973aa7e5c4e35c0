#include "common/error_traps.h"

namespace qv {

ErrorState errors;

void resetErrors() { errors = ErrorState{}; }

namespace {
Trap currentTrap = Trap::Main;

void reportSilently(int, int, std::string_view) { errors.errorLevel = 1; }
ErrorReport currentReport = reportSilently;
}  // namespace

void installErrorReport(ErrorReport report) { currentReport = report ? report : reportSilently; }

Trap activeTrap() { return currentTrap; }

TrapScope::TrapScope(Trap trap) : previous(currentTrap) { currentTrap = trap; }

TrapScope::~TrapScope() { currentTrap = previous; }

bool trapError(int errorNumber, int location, std::string_view detail) {
    currentReport(errorNumber, location, detail);
    if (currentTrap == Trap::Main) {
        if (errors.errorLevel == 0) throw BackToMenu{};
        return false;
    }
    if (errors.errorLevel < 2) return false;
    // The step is tried afresh: if it now succeeds, the caller's test of
    // errorLevel must see success, not the error that was retried.
    errors.errorLevel = 3;
    return true;
}

}  // namespace qv
