// Record values typed into form fields: a date from its three fields, and
// kind letters from a column of Y/N fields.
#pragma once

#include <string>
#include <string_view>

namespace qv {

// Record date from the three form fields of a date, in the configured date
// order. errorField 99 on entry checks silently; on return 0 for a good
// date, otherwise the field of the form that ran again with "BAD DATE" (the
// offending field when silent).
void dateFromFields(int& errorField, int first, int second, int third);

// The letters whose form field (first..last) holds "Y".
void selectedLetters(std::string_view letters, std::string& result, int first, int last);

}  // namespace qv
