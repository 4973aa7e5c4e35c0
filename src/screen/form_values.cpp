/*
 * Turns the texts left by an accepted form into values: three fields into the date of the work
 * record, and a row of Y answers into a string of letters. Both functions read form.fieldText, so
 * EditForm must have stored the fields first.
 */
#include "screen/form_values.h"

#include <algorithm>
#include <cstdint>

#include "common/numbers.h"
#include "common/settings.h"
#include "common/text.h"
#include "data/data_files.h"
#include "screen/form_engine.h"

namespace qv {

namespace {

std::string fieldAt(int k) { return (k >= 0 && k <= kMaxFields) ? form.fieldText[k] : std::string(); }


}  // namespace

void dateFromFields(int& errorField, int first, int second, int third) {
    // The argument works both ways: 99 on entry keeps the BAD DATE form from opening, and 0 on
    // return means a good date.
    const int entry = errorField;
    errorField = 0;
    for (int k = first; k <= third; ++k)
        if (k >= 0 && k <= kMaxFields && numericValue(form.fieldText[k]) < 0) form.fieldText[k] = " ";

    int monthField = first, dayField = second, yearField = third;
    if (settings.dateOrder == 1) {
        dayField = first;
        monthField = second;
    } else if (settings.dateOrder == 2) {
        yearField = first;
        monthField = second;
        dayField = third;
    }
    const long month = boundedInteger(numericValue(fieldAt(monthField)));
    const long day = boundedInteger(numericValue(fieldAt(dayField)));
    const long year = boundedInteger(numericValue(fieldAt(yearField)));
    auto toByte = [](long v) { return static_cast<std::uint8_t>(std::clamp(v, 0L, 255L)); };
    // The bytes are stored before the checks, so a bad date also changes the record; 300 is stored
    // as 255.
    dataFiles.workRecord.month = toByte(month);
    dataFiles.workRecord.day = toByte(day);
    dataFiles.workRecord.year = toByte(year);

    // A part of 256 or more does not fit its byte: a bad date at its field.
    if (month > 12 || month == 0)
        errorField = monthField;
    else if (day > daysInMonth(static_cast<int>(month), static_cast<int>(year)) || day == 0)
        errorField = dayField;
    else if (year < 20 || year > 255)
        errorField = yearField;
    if (errorField == 0 || entry == 99) return;
    // The corrected texts are not converted here; a nonzero errorField tells the caller to convert
    // again.
    EditForm("BAD DATE", errorField);
}

void selectedLetters(std::string_view letters, std::string& result, int first, int last) {
    result.clear();
    for (int i = std::max(first, 0); i <= last && i <= kMaxFields; ++i) {
        // With letters "ABC" and fields 4 to 6, Y in 4 and 6 gives "AC".
        const std::size_t p = static_cast<std::size_t>(i - first);
        if (p < letters.size() && trimmedUpper(form.fieldText[i]) == "Y") result += letters[p];
    }
}

}  // namespace qv
