// Transfer and archive without a screen: selected records of one data file
// appended to another data file of the same kind, optionally moved (deleted
// in the source once they are safely in the destination).
#pragma once

#include <string>

#include "exchange/record_walk.h"

namespace qv {

// The largest destination nextRecord plus source nextRecord a transfer allows.
constexpr long kTransferLimit = 32700;

struct TransferRequest {
    Selection selection;          // the source account and the records it gives
    std::string sourcePath;       // directory of its data file ("" or ending with "/")
    bool sourceOpen = false;      // its data file is open already (for the checks of a screen)
    int destinationAccount = 0;   // of the same kind as the source
    std::string destinationPath;  // directory of the destination's data file
};

// Appends the selected records to the destination data file, created when
// missing, under the locks of both; a move then deletes them in the source.
// A transfer that failed or was stopped takes back what it appended (and a
// destination it created). NotOpened when the destination could not be
// opened. records counts the records appended.
ExchangeResult transferRecords(const TransferRequest& request, const ProgressReport& progress = {});

}  // namespace qv
