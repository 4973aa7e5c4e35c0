// The pocket calculator (F2), the memory screen (F10) and the Shift-F7
// animation.
#pragma once

#include <string>

namespace qv {

// Runs until X or Esc; returns the result text for the field being edited.
std::string RunCalculator();
void ShowMemoryScreen();
void PlayAnimation(int row, int column);

// A memory-screen figure as shown: a signed number of bytes, or of the
// first of K, M, G ... that keeps it within the box.
std::string memoryFigureText(long long bytes);

// Installs the three pop-ups and the F4 sub-account list in the form engine.
void installCalculatorPopups();

}  // namespace qv
