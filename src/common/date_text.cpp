#include "common/date_text.h"

#include <cstdio>
#include <string_view>

#include "platform/console.h"

namespace qv {

namespace {

constexpr std::string_view kMonthNames =
    "January  February March    April    May      June     July     August   SeptemberOctober  November December ";

}  // namespace

// Months outside 1-12 (a blank record holds 0) have no name.
std::string monthName(int month) {
    if (month < 1 || month > 12) return {};
    std::string name(kMonthNames.substr(static_cast<std::size_t>(9 * month - 9), 9));
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

std::string monthAbbreviation(int month) {
    const std::string name = monthName(month);
    if (name.empty() || name == "May") return name;
    return name.substr(0, 3) + ".";
}

std::string systemDateText() {
    const platform::ClockTime t = platform::now();
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", t.month, t.day, t.year);
    return text;
}

int fourDigitYear(int twoDigitYear) {
    // A year byte beyond 99 counts by its last two digits, as the two-digit
    // forms show it.
    const int year = (twoDigitYear % 100 + 100) % 100;
    return year < 50 ? 2000 + year : 1900 + year;
}

}  // namespace qv
