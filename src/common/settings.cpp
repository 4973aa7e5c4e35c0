#include "common/settings.h"

#include <string_view>

namespace qv {

Settings settings;

void resetSettings() { settings = Settings{}; }

namespace {

// Quotes and line ends cannot be stored inside a quoted item; they would
// shift every item after it on the next read.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text)
        if (c != '"' && c != '\r' && c != '\n') out += c;
    return out + "\"";
}

// The last two characters of the device name when they occur in "1:2:3:",
// otherwise "1:". An empty name gives an empty port text, which the next
// start reads as the device "LPT".
std::string portOf(const std::string& printerDevice) {
    const std::string port = printerDevice.size() >= 2 ? printerDevice.substr(printerDevice.size() - 2) : printerDevice;
    return std::string_view("1:2:3:").find(port) != std::string_view::npos ? port : "1:";
}

}  // namespace

std::string configurationText(const ConfigurationDefaults& items, const Settings& s,
                              const std::string& printerDevice, int activeSubAccount, const std::string& siblingText) {
    const std::string n = ",";
    const std::string end = "\r\n";
    std::string out;
    out += quoted(items.defaultDataPath) + n + quoted(items.defaultSystemPath) + n +
           quoted(portOf(printerDevice)) + n + std::to_string(items.defaultAccount) + n +
           std::to_string(activeSubAccount) + end;
    for (int entry = 0; entry <= 10; ++entry) out += std::to_string(s.colourTable[entry]) + end;
    out += quoted(s.screenMode) + n + quoted(s.dateFormatText) + n + std::to_string(s.dateOrder) +
           n + quoted(s.currency) + n + quoted(s.clockFlag) + n + quoted(siblingText) + n +
           std::to_string(s.insertMode) + n + quoted(items.temporaryDataPath) + n +
           quoted(items.temporarySystemPath) + n + std::to_string(items.temporaryAccount) + n +
           std::to_string(s.moneyCharacter) + n + std::to_string(s.siblingFirstNumber) + n +
           std::to_string(s.siblingSecondNumber) + end;
    return out;
}

}  // namespace qv
