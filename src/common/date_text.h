// Dates as text: today's date, month names, the century of a two-digit year.
#pragma once

#include <string>

namespace qv {

// The system date text "MM-DD-YYYY" of today.
std::string systemDateText();

// Month names and their abbreviations ("Jan.", "May"); none outside 1-12.
std::string monthName(int month);
std::string monthAbbreviation(int month);

// Four-digit year for a two-digit one: 50-99 -> 1950-1999, 0-49 -> 2000-2049.
int fourDigitYear(int twoDigitYear);

}  // namespace qv
