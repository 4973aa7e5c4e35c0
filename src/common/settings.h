// The configuration's settings: the built-in defaults at start-up, then what
// CONFIG.QV7 and the QV7 variable give (frame/configuration.cpp reads and
// writes them). Every floor reads them; texts are code-page-437 bytes.
#pragma once

#include <array>
#include <string>

namespace qv {

struct Settings {
    std::string printerDevice = "PRN";
    std::string currency = "$";
    std::string configItem6 = "N";  // line-13 item 6, carried for the siblings
    std::string clockFlag = "Y";
    std::string dateFormatText = "[MM/DD/YY]";
    int dateOrder = 0;             // 0 M/D/Y, 1 D/M/Y, 2 Y/M/D
    int insertMode = 1;            // 1 insert, 0 overwrite
    std::string screenMode = "F";  // "S", "D" or "F"
    std::array<int, 12> colourTable{15, 1, 14, 4, 7, 5, 9, 7, 15, 0, 4, 0};
    int moneyCharacter = 0;  // line-13 item 11
    int configItem12 = 66;
    int configItem13 = 55;

    // Empty or ending with "/".
    std::string dataPath;
    std::string systemPath;

    int activeAccount = 1;  // active main account, 1-16
    int activeSubAccount = 1;
    std::string accountNumberText = "1";
    std::string subAccountCode;  // the byte of the active sub-account
};

extern Settings settings;

// The items of CONFIG.QV7 beside the settings: the default and temporary
// paths and accounts, and the printer's port text.
struct ConfigurationDefaults {
    std::string defaultDataPath, defaultSystemPath, printerPort;
    int defaultAccount = 0;
    std::string temporaryDataPath, temporarySystemPath;
    int temporaryAccount = 0;
};

// The text of CONFIG.QV7 (13 lines, CR LF): the items, the settings s, the
// printer device's port ("1:" for any device but LPT2: and LPT3:), the
// active sub-account and the sixth item of the last line.
std::string configurationText(const ConfigurationDefaults& items, const Settings& s, const std::string& printerDevice,
                              int activeSubAccount, const std::string& item6);

void resetSettings();

}  // namespace qv
