// Printing checks on the screen: the "Printing Checks" box while a check is
// sent, Esc between its lines, the one-time alignment warning; the work
// itself is the print engine's.
#pragma once

#include "checks/check_print_engine.h"

namespace qv {

// The hooks that show a run's printing on the screen.
CheckRunHooks checkScreenHooks();

// Prints the check in the working record (record run.recordNumber) with
// the screen's hooks, as sendCheck does. False when the user pressed Esc or
// the printer failed: the run is to stop.
bool PrintCheck(CheckRun& run, bool test);

}  // namespace qv
