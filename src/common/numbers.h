// The number helpers used everywhere: one implementation each.
#pragma once

#include <string>
#include <string_view>

namespace qv {

// Numeric value of a text: blanks are ignored anywhere; an optional sign,
// digits, a point and an exponent ("E" or "D", with optional sign) are read
// as far as they form a number; 0 when there is no number ("12AB" is 12).
double numericValue(std::string_view text);

// Nearest integer, halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
long nearestInteger(double value);
// Nearest integer of a typed or stored number, bounded so that no text can
// overflow the conversion.
long boundedInteger(double value);

// The plain decimal number text of the system: a sign position (a blank for
// zero and positive values, "-" for negative ones), then the digits with no
// leading zero before the point and no trailing zeros after it, at the
// precision of the value's type: "1234" -> " 1234", 12.5 -> " 12.5",
// 0.05 -> " .05", -50 -> "-50". Large and tiny magnitudes use the exponent
// form (" 1E+16", single; " 1D+17", double).
std::string numberText(double value);        // double-precision value
std::string numberTextSingle(float value);   // single-precision value
std::string numberText(long value);
inline std::string numberText(int value) { return numberText(static_cast<long>(value)); }

// numberText without its sign position for values >= 0 (the digits alone),
// as a text built with the sign blank trimmed.
std::string trimmedNumberText(double value);
std::string trimmedNumberTextSingle(float value);  // same for a single-precision value

}  // namespace qv
