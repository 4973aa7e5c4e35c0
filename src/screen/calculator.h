// The pocket calculator (F2), the memory screen (F10) and the Shift-F7
// animation.
#pragma once

#include <string>

namespace qv {

// Runs until X or Esc; returns the result text for the field being edited.
std::string RunCalculator();
void ShowMemoryScreen();
void PlayAnimation(int row, int column);

// Installs the three pop-ups in the form engine.
void installCalculatorPopups();

}  // namespace qv
