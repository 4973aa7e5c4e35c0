// The transfer screen: its form and the checks of its fields; the
// transfer itself is transferRecords.
#pragma once

#include "exchange/transfer_engine.h"

namespace qv {

// The "Transfer data" function of the Utilities menu.
void TransferData();

}  // namespace qv
