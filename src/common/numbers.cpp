#include "common/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace qv {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Significant digits and decimal exponent of |value| (value = 0.d1d2...dk x 10^exponent),
// rounded correctly to `precision` digits, trailing zeros removed. value != 0.
struct DecimalDigits {
    std::string digits;
    int exponent = 0;
};

DecimalDigits decimalDigits(double magnitude, int precision) {
    char buffer[64];
    // to_chars is locale-independent and rounds the exact binary value correctly.
    // The shortest text that reads back as the same value comes first, so a
    // stored 87.35 is written 87.35, not 87.34999999999999; only a value that
    // needs more digits than the precision is rounded to it.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    const std::string_view shortest(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::string_view mantissa = shortest.substr(0, shortest.find('e'));
    if (std::count_if(mantissa.begin(), mantissa.end(), isDigit) > precision)
        result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific,
                               precision - 1);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = text.find('e');
    DecimalDigits out;
    for (std::size_t i = 0; i < e; ++i)
        if (isDigit(text[i])) out.digits += text[i];
    while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
    int scientific = 0;
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(),
                    scientific);
    out.exponent = scientific + 1;
    return out;
}

// The number text at `precision` significant digits with exponent letter
// `letter`. Fixed notation is kept while it needs no more than `precision`
// digit positions; beyond that the scaled form is shorter and as exact.
std::string formatNumber(double value, int precision, char letter) {
    if (value == 0) return " 0";
    std::string text = value < 0 ? "-" : " ";
    const DecimalDigits d = decimalDigits(std::fabs(value), precision);
    const int k = static_cast<int>(d.digits.size());
    const int e = d.exponent;
    const int fixedPositions = e > 0 ? std::max(e, k) : k - e;
    if (fixedPositions <= precision) {
        if (e <= 0) {
            text += '.';
            text.append(static_cast<std::size_t>(-e), '0');
            text += d.digits;
        } else if (e >= k) {
            text += d.digits;
            text.append(static_cast<std::size_t>(e - k), '0');
        } else {
            text += d.digits.substr(0, static_cast<std::size_t>(e));
            text += '.';
            text += d.digits.substr(static_cast<std::size_t>(e));
        }
        return text;
    }
    text += d.digits[0];
    if (k > 1) {
        text += '.';
        text += d.digits.substr(1);
    }
    const int scientific = e - 1;
    text += letter;
    text += scientific < 0 ? '-' : '+';
    std::string exponent = std::to_string(std::abs(scientific));
    if (exponent.size() < 2) exponent.insert(0, 1, '0');
    return text + exponent;
}

// Arithmetic can overflow to infinity; the text then shows the largest value
// of the type rather than a word the readers of exported files cannot parse.
double finiteOrLimit(double value, double limit) {
    if (std::isnan(value)) return 0;
    if (std::isinf(value)) return value < 0 ? -limit : limit;
    return value;
}

// The common case of a plain decimal number with a sign at most and no
// blanks inside or exponent, short enough to be read exactly as it stands;
// false for anything else, which the general reading below takes.
bool plainNumber(std::string_view text, double& value) {
    std::size_t first = 0, end = text.size();
    while (first < end && isBlank(text[first])) ++first;
    while (end > first && isBlank(text[end - 1])) --end;
    bool negative = false;
    if (first < end && (text[first] == '-' || text[first] == '+')) negative = text[first++] == '-';
    const std::string_view number = text.substr(first, end - first);
    constexpr int kExactDigits = 15;
    int digits = 0;
    bool point = false;
    long long whole = 0;
    for (const char c : number) {
        if (isDigit(c)) {
            // Past the exact digits the general reading takes the number.
            if (++digits > kExactDigits) return false;
            whole = whole * 10 + (c - '0');
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (digits == 0 || digits > kExactDigits) return false;
    if (!point) {
        value = static_cast<double>(whole);
    } else {
        const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
        if (result.ec != std::errc() || result.ptr != number.data() + number.size()) return false;
    }
    if (negative) value = -value;
    if (value == 0) value = 0.0;  // no negative zero
    return true;
}

}  // namespace

double numericValue(std::string_view text) {
    if (double value = 0; plainNumber(text, value)) return value;
    std::string cleaned;
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && isBlank(text[i])) ++i;
    };
    skipBlanks();
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        if (text[i] == '-') cleaned += '-';
        ++i;
    }
    bool anyDigit = false, pointSeen = false;
    for (skipBlanks(); i < text.size(); ++i, skipBlanks()) {
        const char c = text[i];
        if (isDigit(c)) {
            cleaned += c;
            anyDigit = true;
        } else if (c == '.' && !pointSeen) {
            cleaned += '.';
            pointSeen = true;
        } else {
            break;
        }
    }
    if (!anyDigit) return 0;

    long exponent = 0;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        ++i;
        skipBlanks();
        bool negative = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
            negative = text[i] == '-';
            ++i;
        }
        // Far beyond any double's range; stops the count from overflowing.
        constexpr long kExponentLimit = 100000;
        for (skipBlanks(); i < text.size() && isDigit(text[i]); ++i, skipBlanks())
            if (exponent < kExponentLimit) exponent = exponent * 10 + (text[i] - '0');
        if (negative) exponent = -exponent;
    }
    cleaned += 'e';
    cleaned += std::to_string(exponent);

    double value = 0;
    const char* first = cleaned.data();
    if (*first == '-') ++first;  // from_chars takes no sign of its own
    const auto result = std::from_chars(first, cleaned.data() + cleaned.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond the range of a double: too large gives the largest double,
        // too small gives zero. The order of magnitude tells which.
        const std::string_view mantissa(first, cleaned.find('e') - (first - cleaned.data()));
        const std::size_t nonZero = mantissa.find_first_not_of("0.");
        const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
        const long order = nonZero == std::string_view::npos
                               ? 0
                               : static_cast<long>(point) - static_cast<long>(nonZero) +
                                     (nonZero > point ? 1 : 0) + exponent;
        value = order > 0 ? std::numeric_limits<double>::max() : 0;
    }
    if (cleaned[0] == '-') value = -value;
    return value == 0 ? 0.0 : value;  // no negative zero
}

long nearestInteger(double value) {
    if (std::isnan(value)) return 0;
    constexpr double kLow = static_cast<double>(std::numeric_limits<long>::min());
    constexpr double kHigh = static_cast<double>(std::numeric_limits<long>::max());
    if (value <= kLow) return std::numeric_limits<long>::min();
    if (value >= kHigh) return std::numeric_limits<long>::max();
    const double below = std::floor(value);
    const double fraction = value - below;  // exact for every double
    double chosen = below;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0)) chosen = below + 1;
    return static_cast<long>(chosen);
}

long boundedInteger(double value) {
    if (!std::isfinite(value)) return 0;
    return nearestInteger(std::clamp(value, -1.0e9, 1.0e9));
}

std::string numberText(double value) {
    return formatNumber(finiteOrLimit(value, std::numeric_limits<double>::max()), 16, 'D');
}

std::string numberTextSingle(float value) {
    return formatNumber(finiteOrLimit(value, std::numeric_limits<float>::max()), 7, 'E');
}

std::string numberText(long value) {
    const std::string digits = std::to_string(value);
    return value < 0 ? digits : " " + digits;
}

std::string trimmedNumberText(double value) {
    std::string text = numberText(value);
    if (!text.empty() && text[0] == ' ') text.erase(0, 1);
    return text;
}

std::string trimmedNumberTextSingle(float value) {
    std::string text = numberTextSingle(value);
    if (!text.empty() && text[0] == ' ') text.erase(0, 1);
    return text;
}

}  // namespace qv
