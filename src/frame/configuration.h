// CONFIG.QV7, shared by the three sibling programs.
#pragma once

#include <string>

#include "common/settings.h"

namespace qv {

// The four modes of configure (0-3).
enum class ConfigureMode {
    Read = 0,                 // start-up
    WriteTemporaryPaths = 1,  // read, then write with the current paths as temporaries (DOS portal)
    WriteDefaultPaths = 2,    // write the current paths as the defaults
    DropTemporaryPaths = 3,   // read, then write without the temporaries (quit)
};

// siblingText is line-13 item 6 (settings.siblingText), which the file
// holds for the sibling programs.
void configure(ConfigureMode mode, std::string& printerDevice, int& activeAccount,
               int& activeSubAccount, std::string& siblingText);

// Converts a path of the file (DOS form allowed) to the program's form.
std::string configPath(const std::string& stored);

}  // namespace qv
