#include "common/picture.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "common/numbers.h"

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
void appendFitted(std::string& out, std::string_view text, int width) {
    const auto w = static_cast<std::size_t>(width);
    if (text.size() > w) {
        out += '%';
    } else {
        out.append(w - text.size(), ' ');
    }
    out += text;
}

std::string fitNumber(const std::string& text, int width) {
    std::string out;
    appendFitted(out, text, width);
    return out;
}

double finiteValue(double value) {
    if (std::isnan(value)) return 0;
    if (std::isinf(value)) return value < 0 ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    return value;
}

// Halves are rounded on the exact binary value: a value exactly half-way
// between two shown decimals (2.5, 0.125) goes to the even digit, and a
// money amount such as 1.005, stored a little below the half, rounds down.
void appendFixed(std::string& out, double value, const Field& f) {
    char digits[400];  // the largest double has 309 integer digits
    const auto result = std::to_chars(digits, digits + sizeof digits, std::fabs(value), std::chars_format::fixed,
                                      f.decimals);
    const std::string_view text(digits, static_cast<std::size_t>(result.ptr - digits));
    const bool negative = value < 0 && text.find_first_not_of("0.") != std::string_view::npos;
    const std::size_t point = std::min(text.find('.'), text.size());
    std::string_view integerPart = text.substr(0, point);
    // The "0" before the point is written only when a position is left for it.
    if (f.point && integerPart == "0" && f.integerPositions - (negative ? 1 : 0) < 1) integerPart = {};
    char number[404];
    std::size_t n = 0;
    if (negative) number[n++] = '-';
    integerPart.copy(number + n, integerPart.size());
    n += integerPart.size();
    if (f.point) {
        number[n++] = '.';
        const std::string_view decimals = point < text.size() ? text.substr(point + 1) : std::string_view();
        decimals.copy(number + n, decimals.size());
        n += decimals.size();
    }
    appendFitted(out, std::string_view(number, n), fieldWidth(f));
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

void appendText(std::string& out, std::string_view text, const Field& f) {
    switch (f.kind) {
        case FieldKind::FirstCharacter:
            out += text.empty() ? ' ' : text[0];
            return;
        case FieldKind::FixedText: {
            const std::size_t width = static_cast<std::size_t>(f.textWidth);
            const std::string_view fitted = text.substr(0, std::min(text.size(), width));
            out += fitted;
            out.append(width - fitted.size(), ' ');
            return;
        }
        default:
            out += text;
    }
}

// A value of the wrong kind for its field is converted rather than dropped:
// a text in a numeric field counts by its numeric value, a number in a text
// field is written as its number text.
void appendValue(std::string& out, const PictureValue& v, const Field& f) {
    const std::string* text = std::get_if<std::string>(&v.value);
    if (f.kind == FieldKind::Number) {
        const double number = finiteValue(text ? numericValue(*text) : std::get<double>(v.value));
        if (f.exponent) {
            out += formatExponent(number, v.single, f);
        } else {
            appendFixed(out, number, f);
        }
        return;
    }
    if (text) return appendText(out, *text, f);
    const double number = std::get<double>(v.value);
    appendText(out, v.single ? numberTextSingle(static_cast<float>(number)) : numberText(number), f);
}

}  // namespace

std::string formatPicture(std::string_view picture, const std::vector<PictureValue>& values) {
    std::string out;
    appendPicture(out, picture, values);
    return out;
}

void appendPicture(std::string& out, std::string_view picture, std::span<const PictureValue> values) {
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
        appendValue(out, values[next++], field);
        pos = field.end;
    }
}

}  // namespace qv
