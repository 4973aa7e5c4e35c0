// CONFIG.QV7, shared by the three sibling programs.
#pragma once

#include <string>

#include "common/settings.h"

namespace qv {

// Mode 0 read (start-up), 1 read then write with the current paths as
// temporaries (DOS portal), 2 write the current paths as defaults, 3 read
// then write with the temporaries dropped (quit).
void configure(int mode, std::string& printerDevice, int& activeAccount,
               int& activeSubAccount, std::string& item6);

// The working variables of the reader (common/settings.h), kept between
// calls of one run.
ConfigurationDefaults& configurationDefaults();

// Converts a path of the file (DOS form allowed) to the program's form.
std::string configPath(const std::string& stored);

}  // namespace qv
