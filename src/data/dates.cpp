/*
 * Takes dates apart into month, day and two-digit year, checks them, and writes them in the
 * configured order. Texts come in from the system clock, the stored balance date or typing, while
 * record dates are the three bytes of the shared working record. The record styles of FormatDate
 * and the fallback of OrderDateParts read that record, so it must hold the wanted date before
 * either is called. The order itself comes from settings.dateOrder at each call.
 */
#include "data/dates.h"

#include <string_view>

#include "common/numbers.h"
#include "common/settings.h"
#include "data/data_files.h"

namespace qv {

namespace {

// Characters first..first+count-1 (1-based) of a text, as far as it has them.
std::string part(std::string_view text, std::size_t first, std::size_t count) {
    // substr throws when its start lies beyond the text, so a short or empty date text is answered
    // here with an empty part.
    if (first > text.size()) return {};
    return std::string(text.substr(first - 1, count));
}

std::string lastCharacters(std::string_view text, std::size_t count) {
    return std::string(text.size() <= count ? text : text.substr(text.size() - count));
}

std::string twoCharacterNumber(int value) { return lastCharacters(numberText(value), 2); }

// The digits of text[at, at + count) as a number, when all of them are
// digits and there are count of them.
bool digitsAt(std::string_view text, std::size_t at, std::size_t count, int& value) {
    // With a count of 0 the loop never runs and the result is true with value 0, so callers must
    // rule out empty parts themselves. After a failure value may hold the digits read so far: "1x"
    // leaves 1.
    if (at + count > text.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

void storedDateParts(std::string_view text, int& month, int& day, int& year) {
    // Only positions count: "12/05/24" gives 12, 5 and 24, and the separators are not looked at.
    month = static_cast<int>(numericValue(part(text, 1, 2)));
    day = static_cast<int>(numericValue(part(text, 4, 2)));
    year = static_cast<int>(numericValue(lastCharacters(text, 2)));
}

bool isRecordDate(int month, int day, int year) {
    // The month is tested first, so daysInMonth is asked only about months 1-12.
    return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(month, year) && year >= 0 && year <= 99;
}

// 3/5/24 gives 2024 * 10000 + 3 * 100 + 5 = 20240305.
long dateNumber(int month, int day, int year) { return fourDigitYear(year) * 10000L + month * 100L + day; }

bool readTypedDate(std::string_view text, int& month, int& day, int& year) {
    int y = 0;
    if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
        if (!digitsAt(text, 0, 4, y) || !digitsAt(text, 5, 2, month) || !digitsAt(text, 8, 2, day)) return false;
        // The year must survive the trip through two digits: 2024 becomes 24 and 2024 again, but
        // 1949 becomes 49, which means 2049, and is refused.
        if (fourDigitYear(y % 100) != y) return false;
        year = y % 100;
        return isRecordDate(month, day, year);
    }
    // MM/DD/YY, each part of one or two digits but the year of two.
    const std::size_t slash1 = text.find('/');
    // Without a first slash, slash1 + 1 would wrap round to 0, so the missing position is passed
    // on instead.
    const std::size_t slash2 = slash1 == std::string_view::npos ? slash1 : text.find('/', slash1 + 1);
    // For "3/5/24" the slashes are at 1 and 3 and the size must be 3 + 3 = 6, which fixes the year
    // at two characters.
    if (slash2 == std::string_view::npos || slash1 < 1 || slash1 > 2 || slash2 - slash1 - 1 < 1 ||
        slash2 - slash1 - 1 > 2 || text.size() != slash2 + 3)
        return false;
    if (!digitsAt(text, 0, slash1, month) || !digitsAt(text, slash1 + 1, slash2 - slash1 - 1, day) ||
        !digitsAt(text, slash2 + 1, 2, year))
        return false;
    return isRecordDate(month, day, year);
}

RecordDate currentRecordDate() {
    return {dataFiles.workRecord.month, dataFiles.workRecord.day, dataFiles.workRecord.year};
}

void setWorkRecordDate(int month, int day, int year) {
    // The casts keep only the low byte and nothing is checked: a year of 2024 would be stored as
    // 232, so pass the two-digit year.
    dataFiles.workRecord.month = static_cast<std::uint8_t>(month);
    dataFiles.workRecord.day = static_cast<std::uint8_t>(day);
    dataFiles.workRecord.year = static_cast<std::uint8_t>(year);
}

void GetDateParts(int& month, int& day, int& year, int useStored) {
    if (useStored == 0) {
        storedDateParts(systemDateText(), month, day, year);
        return;
    }
    const std::string& stored = dataFiles.balanceDate;
    storedDateParts(numericValue(stored) == 0 ? std::string_view(" 1/ 1/20") : std::string_view(stored),
                 month, day, year);
}

void OrderDateParts(int& month, int& day, int& year, int& first, int& second, int& third) {
    // The day is not tested, only replaced. The record's date also goes back into the caller's
    // month, day and year.
    if (month == 0 && year == 0) {
        const RecordDate record = currentRecordDate();
        month = record.month;
        day = record.day;
        year = record.year;
    }
    switch (settings.dateOrder) {
        case 1: first = day, second = month, third = year; break;
        case 2: first = year, second = month, third = day; break;
        default: first = month, second = day, third = year; break;
    }
}

void FormatDate(std::string& text, int& style) {
    std::string monthPart, dayPart, yearPart, separator1 = "/", separator2 = "/";
    if (style == 4 || style == 6) {
        int month = 0, day = 0, year = 0;
        GetDateParts(month, day, year, style == 6 ? 1 : 0);
        // The raw stored date, not the fallback: a blank one leaves day and year blank.
        const std::string dateText = style == 6 ? dataFiles.balanceDate : systemDateText();
        // This changes the caller's variable, and has to follow the two tests for style 6 above.
        if (style == 6) style = 4;
        monthPart = twoCharacterNumber(month);
        dayPart = part(dateText, 4, 2);
        // "12/05/24" gives "5/24", then "195/24", then "24"; the "19" shows through only when the
        // text has fewer than two characters.
        yearPart = lastCharacters("19" + lastCharacters(dateText, 4), 2);
    } else {
        const RecordDate record = currentRecordDate();
        dayPart = twoCharacterNumber(record.day);
        if (style == 2 || style == 3) {
            monthPart = style == 2 ? monthAbbreviation(record.month) : monthName(record.month);
            // Long dates carry the century: 1950-2049 from the two-digit year.
            yearPart = std::to_string(fourDigitYear(record.year));
            separator1 = " ";
            separator2 = ", ";
        } else {  // style 5, and any style not named above: the record date in figures
            monthPart = twoCharacterNumber(record.month);
            yearPart = twoCharacterNumber(record.year);
        }
    }
    // separator1 stays between day and month and separator2 beside the year in each order, so a
    // long date with the year first reads year, comma, month, day.
    switch (settings.dateOrder) {
        case 1: text = dayPart + separator1 + monthPart + separator2 + yearPart; break;
        case 2: text = yearPart + separator2 + monthPart + separator1 + dayPart; break;
        default: text = monthPart + separator1 + dayPart + separator2 + yearPart; break;
    }
}

// style is a copy here, so the change from 6 to 4 does not reach the caller.
std::string FormatDate(int style) {
    std::string text;
    FormatDate(text, style);
    return text;
}

}  // namespace qv
