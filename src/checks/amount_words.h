// Amounts of a check: in words ("ONE HUNDRED  & 00/100") and in figures
// ("1234.50"), both rounded to the cent through the same half-cent addition.
#pragma once

#include <string>

namespace qv {

// The amount of the working record in words.
std::string AmountInWords();
std::string amountInWords(double amount);

// The amount in figures: the digits before the point (none below one
// dollar), the point and two decimals, no sign.
std::string amountFigures(double amount);

}  // namespace qv
