#include "data/dates.h"

#include <string_view>

#include "common/numbers.h"
#include "common/settings.h"
#include "data/data_files.h"

namespace qv {

namespace {

// Characters first..first+count-1 (1-based) of a text, as far as it has them.
std::string part(std::string_view text, std::size_t first, std::size_t count) {
    if (first > text.size()) return {};
    return std::string(text.substr(first - 1, count));
}

std::string lastCharacters(std::string_view text, std::size_t count) {
    return std::string(text.size() <= count ? text : text.substr(text.size() - count));
}

std::string twoCharacterNumber(int value) { return lastCharacters(numberText(value), 2); }

void readDateText(std::string_view text, int& month, int& day, int& year) {
    month = static_cast<int>(numericValue(part(text, 1, 2)));
    day = static_cast<int>(numericValue(part(text, 4, 2)));
    year = static_cast<int>(numericValue(lastCharacters(text, 2)));
}

}  // namespace

RecordDate currentRecordDate() {
    return {dataFiles.workRecord.month, dataFiles.workRecord.day, dataFiles.workRecord.year};
}

void setWorkRecordDate(int month, int day, int year) {
    dataFiles.workRecord.month = static_cast<std::uint8_t>(month);
    dataFiles.workRecord.day = static_cast<std::uint8_t>(day);
    dataFiles.workRecord.year = static_cast<std::uint8_t>(year);
}

void GetDateParts(int& month, int& day, int& year, int useStored) {
    if (useStored == 0) {
        readDateText(systemDateText(), month, day, year);
        return;
    }
    const std::string& stored = dataFiles.balanceDate;
    readDateText(numericValue(stored) == 0 ? std::string_view(" 1/ 1/20") : std::string_view(stored),
                 month, day, year);
}

void OrderDateParts(int& month, int& day, int& year, int& first, int& second, int& third) {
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
        if (style == 6) style = 4;
        monthPart = twoCharacterNumber(month);
        dayPart = part(dateText, 4, 2);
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
    switch (settings.dateOrder) {
        case 1: text = dayPart + separator1 + monthPart + separator2 + yearPart; break;
        case 2: text = yearPart + separator2 + monthPart + separator1 + dayPart; break;
        default: text = monthPart + separator1 + dayPart + separator2 + yearPart; break;
    }
}

std::string FormatDate(int style) {
    std::string text;
    FormatDate(text, style);
    return text;
}

}  // namespace qv
