// Dates: taking today's or a stored date apart, ordering the three parts by
// the configured date order, and writing dates in the system's styles.
#pragma once

#include <string>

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

}  // namespace qv
