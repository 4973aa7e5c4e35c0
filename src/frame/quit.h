// Quitting and the new-data-disk function.
#pragma once

#include <string>

namespace qv {

[[noreturn]] void quitProgram(std::string& printerDevice, int& activeAccount,
                              int& activeSubAccount, std::string& item6);
void newDataDisk(int activeAccount, int activeSubAccount);

// Called by newDataDisk after the disk change to read the account names and
// start record again; installed by the data layer.
void setAccountReader(void (*reader)(int activeAccount, int activeSubAccount));
void readAccountsIfInstalled(int activeAccount, int activeSubAccount);

}  // namespace qv
