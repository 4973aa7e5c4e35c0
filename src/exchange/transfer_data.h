// Transfer and archive: selected records of one data file appended to
// another data file of the same kind, optionally moved (deleted in the
// source once they are safely in the destination).
#pragma once

namespace qv {

// The largest destination nextRecord plus source nextRecord a transfer allows.
constexpr long kTransferLimit = 32700;

// The "Transfer data" function of the Utilities menu.
void TransferData();

}  // namespace qv
