// The Import of an OFX or QFX download, found by its content: its
// transactions become records of the receiving account's active
// sub-account (or of the investment file), with their groups from the
// payees' history and the transactions the file holds already held back.
#pragma once

#include <string>

#include "exchange/import_engine.h"

namespace qv {

// True when the file to import is an OFX or QFX download (whatever its name).
bool isStatementFile(const std::string& path);

struct StatementImport {
    ExchangeResult result;  // records: transactions that went in
    long present = 0;       // held back as already in the file
    // A file the import does not take, as the screen tells it at a field:
    // "BAD FILE NAME" (no statement libofx reads, or several accounts in
    // it) at the file name, "MISMATCHED FILES" at the account (a bank
    // statement for the investment file, or the other way round).
    const char* refusal = nullptr;
    bool refusedAtAccount = false;
};

// Appends the download's transactions under the receiving file's lock, all
// or nothing: a transaction that no record can hold goes to the callbacks'
// data-error question (skip it, or abandon the import), and an abandoned
// import, a failure or Esc leave the file as it was. The start record is
// left alone.
StatementImport importStatement(const ImportRequest& request, const ImportCallbacks& callbacks = {});

}  // namespace qv
