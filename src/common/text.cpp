/*
 * Each function builds a new value and leaves its argument as it was; a text of blanks alone trims
 * to an empty one.
 */
#include "common/text.h"

namespace qv {

char upperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = upperCase(c);
    return upper;
}

std::string trimmedRight(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    // substr takes a count, hence the + 1: "  ab " gives 3 - 2 + 1 = 2 characters.
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string trimmedUpper(std::string_view text) { return upperCase(trimmed(text)); }

}  // namespace qv
