// Export: the selected records of one data file written to a text file,
// delimited (comma-separated, texts in quotes) or in fixed columns.
#pragma once

#include <string>

#include "data/record.h"

namespace qv {

// The pictures of the fixed-column layouts.
constexpr const char* kCheckingExportPicture =
    "! ##/##/## ###### ! ! ### ### \\                       \\ #######.## !";
constexpr const char* kInvestmentExportPicture =
    "! ##/##/## ### \\                       \\ #######.## #######.###";

// The format value of a format field: its numeric value rounded, 0 for the
// undelimited format, anything else for the delimited one.
bool delimitedFormat(const std::string& fieldText);

// Appends the line of a record, ended by CR LF, in the checking layout or,
// for the investment file, the investment layout.
void appendExportLine(std::string& out, const record& r, bool delimited, bool investment);
std::string exportLine(const record& r, bool delimited, bool investment);

// The "Export data" function of the Utilities menu.
void ExportData();

}  // namespace qv
