#include "frame/error_traps.h"

#include "data/data_files.h"
#include "platform/files.h"
#include "screen/messages.h"

namespace qv {

ErrorState errors;

void resetErrors() { errors = ErrorState{}; }

namespace {
Trap currentTrap = Trap::Main;
}  // namespace

Trap activeTrap() { return currentTrap; }

TrapScope::TrapScope(Trap trap) : previous(currentTrap) { currentTrap = trap; }

TrapScope::~TrapScope() { currentTrap = previous; }

bool trapError(int errorNumber, int location, std::string_view detail) {
    ReportError(errorNumber, location, detail);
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

void closeAllFiles() {
    for (int n = 1; n <= 4; ++n) platform::closeFile(dataFiles.files[n]);
}

}  // namespace qv
