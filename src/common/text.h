// The text helpers every floor shares: blanks trimmed, letters upper-cased.
// Only the blank (character 32) is trimmed: field and file texts are padded
// with it, and a field never holds another white-space character. Only the
// letters a-z are upper-cased; every other byte, code page 437 above 127
// included, stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace qv {

char upperCase(char c);
std::string upperCase(std::string_view text);

// Without the blanks at its end.
std::string trimmedRight(std::string_view text);
// Without the blanks at either end.
std::string trimmed(std::string_view text);
// Without the blanks at either end, upper-cased: a typed answer (" y", "all ").
std::string trimmedUpper(std::string_view text);

}  // namespace qv
