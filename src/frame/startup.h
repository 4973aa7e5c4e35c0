// Start-up and the dispatch loop.
#pragma once

#include <string>

#include "screen/builtin_tables.h"

namespace qv {

// Steps 1-11 of start-up (everything before the dispatch loop).
void startUp();
[[noreturn]] void dispatchLoop();

// One turn of the dispatch loop (for tests); returns after the function ran.
void dispatchOnce();

// Loads the built-in defaults and the colour table into the program state.
void loadDefaults();

// Releases the working arrays and the per-function arrays.
void releaseWorkingArrays();

// Loads a built-in field table into the field table of the form engine.
void loadFieldTable(FieldTable table);
// Loads a built-in field table and runs EditForm on it.
void runForm(FieldTable table);

}  // namespace qv
