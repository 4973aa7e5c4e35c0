// CONFIG.QV7, shared by the three sibling programs.
#pragma once

#include <string>

namespace qv {

// Mode 0 read (start-up), 1 read then write with the current paths as
// temporaries (DOS portal), 2 write the current paths as defaults, 3 read
// then write with the temporaries dropped (quit).
void configure(int mode, std::string& printerDevice, int& activeAccount,
               int& activeSubAccount, std::string& item6);

// The working variables of the reader, kept between calls of one run.
struct ConfigurationDefaults {
    std::string defaultDataPath, defaultSystemPath, printerPort;
    int defaultAccount = 0;
    std::string temporaryDataPath, temporarySystemPath;
    int temporaryAccount = 0;
};
ConfigurationDefaults& configurationDefaults();

// Converts a path of the file (DOS form allowed) to the program's form.
std::string configPath(const std::string& stored);

}  // namespace qv
