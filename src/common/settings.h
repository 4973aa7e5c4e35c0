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
    // Line-13 items 6, 12 and 13 of CONFIG.QV7 belong to the sibling
    // programs: this program reads them and writes them back as they were
    // (items 12 and 13 with 0 read as 66 and 55).
    std::string siblingText = "N";  // item 6
    std::string clockFlag = "Y";
    std::string dateFormatText = "[MM/DD/YY]";
    int dateOrder = 0;             // 0 M/D/Y, 1 D/M/Y, 2 Y/M/D
    int insertMode = 1;            // 1 insert, 0 overwrite
    std::string screenMode = "F";  // "S", "D" or "F"
    std::array<int, 12> colourTable{15, 1, 14, 4, 7, 5, 9, 7, 15, 0, 4, 0};
    int moneyCharacter = 0;  // line-13 item 11
    int siblingFirstNumber = 66;   // item 12
    int siblingSecondNumber = 55;  // item 13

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
                              int activeSubAccount, const std::string& siblingText);

void resetSettings();

}  // namespace qv
