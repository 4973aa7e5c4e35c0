// Export without a screen: the selected records of one data file written
// to a text file, delimited (comma-separated, texts in quotes) or in fixed
// columns.
#pragma once

#include <string>

#include "data/record.h"
#include "exchange/record_walk.h"

namespace qv {

// Appends the line of a record, ended by CR LF, in the checking layout or,
// for the investment file, the investment layout (exchange_layout.h).
void appendExportLine(std::string& out, const record& r, bool delimited, bool investment);
std::string exportLine(const record& r, bool delimited, bool investment);

struct ExportRequest {
    Selection selection;      // the source account and the records it gives
    std::string sourcePath;   // directory of its data file ("" or ending with "/")
    bool sourceOpen = false;  // its data file is open already (for the checks of a screen)
    bool delimited = true;
    std::string outputName;   // the export file, path and name, or a device
};

// Writes the selected records (all but memos) to the output, which takes
// its name only when the export is whole; a move then deletes them in the
// source. NotOpened when the output could not be created; an export that
// failed or was stopped leaves an older file of that name as it was.
// records counts the lines written.
ExchangeResult exportRecords(const ExportRequest& request, const ProgressReport& progress = {});

}  // namespace qv
