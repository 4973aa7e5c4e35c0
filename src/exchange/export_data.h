// The export screen: its form and the checks of its fields; the export
// itself is exportRecords.
#pragma once

#include <string>

#include "exchange/export_engine.h"

namespace qv {

// The format value of a format field: its numeric value rounded, 0 for the
// undelimited format, anything else for the delimited one.
bool delimitedFormat(const std::string& fieldText);

// The "Export data" function of the Utilities menu.
void ExportData();

}  // namespace qv
