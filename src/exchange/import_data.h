// The import screen: its form, the checks of its fields and the data-error
// dialog; the import itself is importRecords.
#pragma once

#include "exchange/import_engine.h"

namespace qv {

// The "iMport data" function of the Utilities menu.
void ImportData();

}  // namespace qv
