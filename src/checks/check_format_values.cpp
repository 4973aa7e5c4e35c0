/*
 * Supplies the default check format and turns stored texts into bounded numbers. formLength and
 * formWidth use a stored setting when the file has one, else the default, and force it into range,
 * so page sizes stay within limits whatever a file contains.
 */
#include "checks/check_format_values.h"

#include <algorithm>
#include <cmath>

#include "common/numbers.h"

namespace qv {

// A row of 0 keeps an item off the check, since composeCheckPage counts lines from 1.
const std::array<int, kGridValues> kDefaultGrid = {
    // top part: lengths, rows, columns of items 1-11
    6, 11, 70, 18, 13, 8, 25, 65, 7, 1, 30,
    0, 3, 1, 0, 3, 0, 3, 4, 1, 3, 0,
    0, 66, 9, 0, 49, 35, 9, 9, 73, 65, 0,
    // bottom part
    6, 11, 70, 18, 13, 8, 25, 65, 30, 1, 30,
    18, 18, 0, 0, 0, 18, 18, 19, 0, 18, 0,
    9, 30, 0, 0, 0, 17, 45, 10, 0, 29, 0,
};

// Entry 0 is unused, because settings are numbered from 1.
const std::array<const char*, kSettings + 1> kDefaultSettings = {
    "", "Dollars", "$", "", "", "", "", "", "", "", "", "", "", "", "Y", "33", "80",
};

int storedInteger(const std::string& text) {
    const double value = numericValue(text);
    if (!std::isfinite(value)) return 0;
    // Bounded before the conversion, since a double too large for int has no defined result.
    return static_cast<int>(nearestInteger(std::clamp(value, -1.0e9, 1.0e9)));
}

int formLength(const CheckFormat& format) {
    const int length = storedInteger(format.present[kLengthSetting] ? format.settings[kLengthSetting]
                                                                    : kDefaultSettings[kLengthSetting]);
    // A stored 500 becomes 128, and a negative length becomes 0.
    return std::clamp(length, 0, kMaxFormLength);
}

int formWidth(const CheckFormat& format) {
    const int width = storedInteger(format.present[kWidthSetting] ? format.settings[kWidthSetting]
                                                                  : kDefaultSettings[kWidthSetting]);
    return std::clamp(width, 0, kMaxFormWidth);
}

}  // namespace qv
