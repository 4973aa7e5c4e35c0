#include "screen/picture.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "screen/numbers.h"

namespace qv {

namespace {

constexpr int kMaxDigitPositions = 24;

enum class FieldKind { Number, FirstCharacter, FixedText, WholeText };

struct Field {
    FieldKind kind = FieldKind::Number;
    std::size_t end = 0;       // picture position after the field
    int integerPositions = 0;  // "#" before the point
    int decimals = 0;          // "#" after the point
    bool point = false;
    bool exponent = false;     // followed by "^^^^"
    int textWidth = 0;         // "\...\" fields
};

// Recognises the field that starts at `pos`, if any.
bool fieldAt(std::string_view picture, std::size_t pos, Field& field) {
    const char c = picture[pos];
    field = Field{};
    if (c == '!' || c == '&') {
        field.kind = c == '!' ? FieldKind::FirstCharacter : FieldKind::WholeText;
        field.end = pos + 1;
        return true;
    }
    if (c == '\\') {
        std::size_t j = pos + 1;
        while (j < picture.size() && picture[j] == ' ') ++j;
        if (j >= picture.size() || picture[j] != '\\') return false;  // a lone "\" is literal
        field.kind = FieldKind::FixedText;
        field.textWidth = static_cast<int>(j - pos + 1);
        field.end = j + 1;
        return true;
    }
    if (c != '#') return false;
    // Digit positions beyond the widest field start a field of their own.
    std::size_t j = pos;
    int digits = 0;
    while (j < picture.size() && picture[j] == '#' && digits < kMaxDigitPositions) ++j, ++digits;
    field.integerPositions = digits;
    if (j < picture.size() && picture[j] == '.' && digits < kMaxDigitPositions) {
        field.point = true;
        ++j;
        while (j < picture.size() && picture[j] == '#' && digits < kMaxDigitPositions)
            ++j, ++digits, ++field.decimals;
    }
    if (picture.substr(j, 4) == "^^^^") {
        field.exponent = true;
        j += 4;
    }
    field.end = j;
    return true;
}

int fieldWidth(const Field& f) {
    return f.integerPositions + (f.point ? 1 : 0) + f.decimals + (f.exponent ? 4 : 0);
}

// Right-aligns in the field; a text too wide for it is written whole after a "%".
std::string fitNumber(const std::string& text, int width) {
    const auto w = static_cast<std::size_t>(width);
    if (text.size() > w) return "%" + text;
    return std::string(w - text.size(), ' ') + text;
}

double finiteValue(double value) {
    if (std::isnan(value)) return 0;
    if (std::isinf(value)) return value < 0 ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    return value;
}

// Halves are rounded on the exact binary value: a value exactly half-way
// between two shown decimals (2.5, 0.125) goes to the even digit, and a
// money amount such as 1.005, stored a little below the half, rounds down.
std::string fixedDigits(double magnitude, int decimals) {
    char buffer[400];  // the largest double has 309 integer digits
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                      std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

std::string formatFixed(double value, const Field& f) {
    std::string digits = fixedDigits(std::fabs(value), f.decimals);
    const bool negative = value < 0 && digits.find_first_not_of("0.") != std::string::npos;
    const std::size_t point = digits.find('.');
    std::string integerPart = digits.substr(0, point);
    const std::string decimalPart = point == std::string::npos ? "" : digits.substr(point + 1);
    // The "0" before the point is written only when a position is left for it.
    if (f.point && integerPart == "0" && f.integerPositions - (negative ? 1 : 0) < 1) integerPart.clear();
    std::string text = (negative ? "-" : "") + integerPart;
    if (f.point) text += "." + decimalPart;
    return fitNumber(text, fieldWidth(f));
}

// Mantissa filling the positions around the point, one position left of it
// kept for the sign, then the letter, the exponent's sign and its digits (two,
// or three for the largest doubles).
std::string formatExponent(double value, bool single, const Field& f) {
    int integerDigits = f.integerPositions - 1;
    if (integerDigits + f.decimals == 0) integerDigits = 1;  // "#.^^^^" still shows a digit
    const int significant = integerDigits + f.decimals;
    std::string digits(static_cast<std::size_t>(significant), '0');
    int shownExponent = 0;
    if (value != 0) {
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                          std::chars_format::scientific, significant - 1);
        const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
        const std::size_t e = text.find('e');
        digits.clear();
        for (std::size_t i = 0; i < e; ++i)
            if (text[i] != '.') digits += text[i];
        int scientific = 0;
        std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(),
                        scientific);
        shownExponent = scientific - (integerDigits - 1);
    }
    std::string text = value < 0 ? "-" : " ";
    text += digits.substr(0, static_cast<std::size_t>(integerDigits));
    if (f.point) text += ".";
    text += digits.substr(static_cast<std::size_t>(integerDigits));
    text += single ? 'E' : 'D';
    text += shownExponent < 0 ? '-' : '+';
    std::string exponentDigits = std::to_string(std::abs(shownExponent));
    if (exponentDigits.size() < 2) exponentDigits.insert(0, 1, '0');
    text += exponentDigits;
    return fitNumber(text, fieldWidth(f));
}

std::string formatText(const std::string& text, const Field& f) {
    switch (f.kind) {
        case FieldKind::FirstCharacter: return text.empty() ? " " : text.substr(0, 1);
        case FieldKind::FixedText: {
            std::string fitted = text.substr(0, static_cast<std::size_t>(f.textWidth));
            fitted.resize(static_cast<std::size_t>(f.textWidth), ' ');
            return fitted;
        }
        default: return text;
    }
}

// A value of the wrong kind for its field is converted rather than dropped:
// a text in a numeric field counts by its numeric value, a number in a text
// field is written as its number text.
std::string formatValue(const PictureValue& v, const Field& f) {
    const std::string* text = std::get_if<std::string>(&v.value);
    if (f.kind == FieldKind::Number) {
        const double number = finiteValue(text ? numericValue(*text) : std::get<double>(v.value));
        return f.exponent ? formatExponent(number, v.single, f) : formatFixed(number, f);
    }
    if (text) return formatText(*text, f);
    const double number = std::get<double>(v.value);
    return formatText(v.single ? numberTextSingle(static_cast<float>(number)) : numberText(number), f);
}

}  // namespace

std::string formatPicture(std::string_view picture, const std::vector<PictureValue>& values) {
    std::string out;
    std::size_t next = 0;
    bool hasField = false;
    std::size_t pos = 0;
    Field field;
    for (;;) {
        if (pos >= picture.size()) {
            // A picture without fields is written once, whatever values remain.
            if (!hasField || next >= values.size()) break;
            pos = 0;
            continue;
        }
        if (!fieldAt(picture, pos, field)) {
            out += picture[pos++];
            continue;
        }
        if (next >= values.size()) break;
        hasField = true;
        out += formatValue(values[next++], field);
        pos = field.end;
    }
    return out;
}

}  // namespace qv
