// The pocket calculator (F2), the memory screen (F10) and the Shift-F7
// animation.
#pragma once

#include <string>
#include <string_view>

namespace qv {

// The decimals of the calculator, kept for the run once set with D.
struct CalculatorState {
    int calculatorDecimals = 2;
    int calculatorDecimalsSet = 0;
};

extern CalculatorState calculator;

void resetCalculator();

// Runs until X or Esc; returns the result text for the field being edited.
std::string RunCalculator();
void ShowMemoryScreen();
void PlayAnimation(int row, int column);

// A line of the memory screen from column 44: the label, then the figure
// as a signed decimal number of bytes (a blank before a positive one). A
// figure too wide for its place after the label is moved left over the
// label's trailing blanks so that it ends inside the box; one wider still
// is shown as the widest figure that fits, after ">" (or "<-"), a bound.
std::string memoryFigureLine(std::string_view label, long long bytes);

// Installs the three pop-ups and the F4 sub-account list in the form engine.
void installCalculatorPopups();

}  // namespace qv
