// Quitting and the new-data-disk function.
#pragma once

#include <string>

namespace qv {

[[noreturn]] void quitProgram(std::string& printerDevice, int& activeAccount,
                              int& activeSubAccount, std::string& siblingText);
void newDataDisk(int activeAccount, int activeSubAccount);

}  // namespace qv
