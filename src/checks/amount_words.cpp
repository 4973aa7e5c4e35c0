/*
 * Turns the amount of a check into words or figures. Both forms get their digits from
 * roundedParts, which adds just under half a cent and cuts the result after two decimals, so the
 * two amounts on one check agree to the cent. amountInWords then walks the dollar digits from the
 * left and picks words out of fixed-width tables.
 */
#include "checks/amount_words.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "data/data_files.h"

namespace qv {

namespace {

// Words stand in slots of equal width, padded with blanks: 5 characters here, 9 for the teens and
// 7 for the tens. slot finds a word by multiplication, so a changed blank would shift every later
// word.
constexpr std::string_view kUnits = "ONE  TWO  THREEFOUR FIVE SIX  SEVENEIGHTNINE ";
constexpr std::string_view kTeens =
    "TEN      ELEVEN   TWELVE   THIRTEEN FOURTEEN FIFTEEN  SIXTEEN  SEVENTEENEIGHTEEN NINETEEN ";
constexpr std::string_view kTens = "TWENTY THIRTY FORTY  FIFTY  SIXTY  SEVENTYEIGHTY NINETY ";

constexpr double kLargest = 9999999.99;
// Half a cent as a single-precision constant: just under 0.005, so an
// amount exactly half-way between two cents rounds down.
constexpr double kHalfCent = static_cast<double>(0.005f);

std::string slot(std::string_view table, std::size_t width, std::size_t index) {
    std::string word(table.substr(index * width, width));
    word.erase(word.find_last_not_of(' ') + 1);
    return word;
}

std::string unitsWord(int n) { return slot(kUnits, 5, static_cast<std::size_t>(n - 1)); }

// Words for 1-99, without trailing blanks.
std::string wordsBelowHundred(int w) {
    if (w < 10) return unitsWord(w);
    if (w < 20) return slot(kTeens, 9, static_cast<std::size_t>(w - 10));
    // The tens table starts at TWENTY, hence the minus 2: 34 takes slot 1, THIRTY, and adds FOUR.
    std::string words = slot(kTens, 7, static_cast<std::size_t>(w / 10 - 2));
    if (w % 10 != 0) words += " " + unitsWord(w % 10);
    return words;
}

// The digits of a non-negative value below 10^8 written plainly with 16
// significant digits, trailing zeros of the fraction removed; no leading
// zero before the point. Splits it into the integer digits and the
// fraction digits.
void plainDecimal(double value, std::string& integerDigits, std::string& fractionDigits) {
    // The text is taken apart as digits and exponent: 1234.5 prints as 1.234500000000000e+03, so
    // the point belongs after 4 digits, giving "1234" and, once trailing zeros are gone, "5".
    char mantissa[40];
    std::snprintf(mantissa, sizeof mantissa, "%.15e", value);
    // mantissa: d.ddddddddddddddde±XX
    std::string digits;
    for (const char* p = mantissa; *p && *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    const int exponent = std::atoi(std::strchr(mantissa, 'e') + 1);
    const int pointAfter = exponent + 1;  // digits before the point
    if (pointAfter <= 0) {
        integerDigits.clear();
        // Zeros between the point and the first digit are not in the mantissa and must be put
        // back: 0.05 has exponent -2, so one zero goes in front of the 5.
        fractionDigits = std::string(static_cast<std::size_t>(-pointAfter), '0') + digits;
    } else if (pointAfter >= static_cast<int>(digits.size())) {
        integerDigits = digits + std::string(static_cast<std::size_t>(pointAfter) - digits.size(), '0');
        fractionDigits.clear();
    } else {
        integerDigits = digits.substr(0, static_cast<std::size_t>(pointAfter));
        fractionDigits = digits.substr(static_cast<std::size_t>(pointAfter));
    }
    fractionDigits.erase(fractionDigits.find_last_not_of('0') + 1);
    const std::size_t first = integerDigits.find_first_not_of('0');
    integerDigits.erase(0, first == std::string::npos ? integerDigits.size() : first);
}

// Dollars and cents after the half-cent addition. A negative amount counts
// as its magnitude: rounding -5 as -4.995 would print 4.99.
void roundedParts(double amount, std::string& dollars, std::string& cents) {
    // An infinite or undefined amount counts as zero, which amountFigures shows as ".00".
    const double magnitude = std::isfinite(amount) ? std::fabs(amount) : 0.0;
    std::string fraction;
    plainDecimal(magnitude + kHalfCent, dollars, fraction);
    cents = fraction.substr(0, 2);
    // plainDecimal may have removed trailing zeros, so a short fraction is filled up again to two
    // digits.
    cents.resize(2, '0');
}

}  // namespace

std::string amountInWords(double amount) {
    // The limit keeps the dollars to seven digits, the highest place the switch below knows.
    if (!std::isfinite(amount) || std::fabs(amount) > kLargest) return "TOO BIG";
    std::string digits, cents;
    roundedParts(amount, digits, cents);

    const int n = static_cast<int>(digits.size());
    // Positions count from 1 at the left; one past either end reads as 0, so looking ahead near
    // the last digit needs no test.
    auto digitAt = [&](int t) { return t >= 1 && t <= n ? digits[static_cast<std::size_t>(t - 1)] - '0' : 0; };
    std::string words;
    for (int t = 1; t <= n; ++t) {
        // The place counts from the right, 1 being the single dollars. For 1234 the places run 4,
        // 3, 2, 1 and give ONE THOUSAND, TWO HUNDRED and THIRTY FOUR.
        const int place = n - t + 1;
        const int s = digitAt(t);
        const int w = 10 * s + digitAt(t + 1);
        switch (place) {
            case 7:
                if (s != 0) words += unitsWord(s) + " MILLION ";
                break;
            case 6:
                if (s != 0) {
                    words += unitsWord(s) + " HUNDRED ";
                    // With both following digits zero, place 5 adds nothing, so THOUSAND must come
                    // from here: 100000 needs it, while 105000 gets FIVE THOUSAND from place 5.
                    if (digitAt(t + 1) == 0 && digitAt(t + 2) == 0) words += "THOUSAND ";
                }
                break;
            case 5:
                if (w != 0) words += wordsBelowHundred(w) + " THOUSAND ";
                break;
            case 4:
                // Only a four-digit amount names its thousands here; in a longer one place 5 has
                // already taken this digit as part of its pair.
                if (n == 4 && s != 0) words += unitsWord(s) + " THOUSAND ";
                break;
            case 3:
                if (s != 0) words += unitsWord(s) + " HUNDRED ";
                break;
            case 2:
                if (w != 0) words += wordsBelowHundred(w);
                break;
            case 1:
                // As with the thousands, place 2 has covered the last digit unless it is the only
                // one.
                if (n == 1 && s != 0) words += unitsWord(s);
                break;
            default:
                break;
        }
    }
    return words + " & " + cents + "/100";
}

std::string AmountInWords() { return amountInWords(dataFiles.workRecord.amount); }

// Unlike the words, the figures have no upper limit; placeAmountFigures leaves the field blank
// when they are too long for it.
std::string amountFigures(double amount) {
    std::string dollars, cents;
    roundedParts(amount, dollars, cents);
    return dollars + "." + cents;
}

}  // namespace qv
