// Dates: taking today's or a stored date apart, ordering the three parts by
// the configured date order, and writing dates in the system's styles.
#pragma once

#include <string>
#include <string_view>

#include "common/date_text.h"

namespace qv {

// useStored 0: from the system date; 1: from the stored balance date
// (dataFiles.balanceDate; " 1/ 1/20" when it has no numeric value).
void GetDateParts(int& month, int& day, int& year, int useStored);

// When month and year are both 0 they and day come from the working record's
// date first; then the parts are put in the date order of the configuration.
void OrderDateParts(int& month, int& day, int& year, int& first, int& second, int& third);

// Styles 2 (abbreviated month), 3 (month name), 4 (today, figures),
// 5 (record date, figures), 6 (stored date as style 4; style becomes 4).
void FormatDate(std::string& text, int& style);
std::string FormatDate(int style);

// The date of the working record (its month, day and year bytes), which the
// record styles and OrderDateParts read.
struct RecordDate {
    int month = 0, day = 0, year = 0;
};
RecordDate currentRecordDate();
void setWorkRecordDate(int month, int day, int year);

// Date bytes that name a day: month 1-12, a day of that month
// (daysInMonth), a two-digit year 0-99.
bool isRecordDate(int month, int day, int year);
// A record date as the number yyyymmdd of its year in four digits
// (fourDigitYear): it orders dates and gives their ISO text.
long dateNumber(int month, int day, int year);
// The month, day and year of a stored date text such as a start record's
// balance date "MM/DD/YY": the values of characters 1-2, 4-5 and the last
// two, as GetDateParts reads them.
void storedDateParts(std::string_view text, int& month, int& day, int& year);
// A date typed as MM/DD/YY (one or two digits each) or as YYYY-MM-DD in the
// years that two digits hold (1950-2049), as record date bytes; false when
// the text is no date.
bool readTypedDate(std::string_view text, int& month, int& day, int& year);

}  // namespace qv
