#include "frame/configuration.h"

#include <cmath>
#include <string_view>

#include "common/error_traps.h"
#include "common/numbers.h"
#include "common/settings.h"
#include "data/data_files.h"
#include "platform/files.h"
#include "screen/messages.h"

namespace qv {

namespace {

constexpr int kLocationOpen = 1301;
constexpr int kLocationRead = 1302;
constexpr const char* kConfigName = "CONFIG.QV7";

// Text items longer than this are cut: a damaged file must not hand a
// megabyte "path" or currency text to the rest of the program.
constexpr std::size_t kMaxTextItem = 255;

// The working variables of the reader (common/settings.h), kept between
// calls of one run.
ConfigurationDefaults working;

// Whole numbers are 16-bit in the shared file; anything beyond is pinned to
// the nearest end so that no conversion overflows.
int integerOf(const std::string& item) {
    const double value = numericValue(item);
    if (std::isnan(value)) return 0;
    if (value >= 32767.0) return 32767;
    if (value <= -32768.0) return -32768;
    return static_cast<int>(nearestInteger(value));
}

// Items in file order; after the first item that cannot be read the rest of
// the file is left alone, and what it would have set keeps its value.
struct ItemReader {
    platform::File& file;
    bool reading = true;

    bool next(std::string& item) {
        if (!reading) return false;
        if (attempt(kLocationRead, [&] { return platform::readItem(file, item); }) != 0) {
            reading = false;
            return false;
        }
        return true;
    }
    void text(std::string& target) {
        std::string item;
        if (next(item)) target = item.substr(0, kMaxTextItem);
    }
    bool number(int& target) {
        std::string item;
        if (!next(item)) return false;
        target = integerOf(item);
        return true;
    }
    // A value outside lo..hi keeps the one in force.
    void numberWithin(int& target, int lo, int hi) {
        int value = 0;
        if (number(value) && value >= lo && value <= hi) target = value;
    }
};

void readConfiguration(std::string& printerDevice, int& activeSubAccount, std::string& siblingText) {
    working = ConfigurationDefaults{};
    platform::File& file = dataFiles.files[1];
    platform::closeFile(file);
    errors.errorLevel = 3;
    // A file that cannot be opened for reading (a directory of that name, no
    // permission) counts as missing and is passed over silently; only an
    // error that asks for a retry is shown, and one far too large to be a
    // configuration, whose bytes are not taken.
    attempt(kLocationOpen, [&] {
        const int error = platform::openSmallText(file, kConfigName);
        return error != 0 && error != platform::kBadFileData && messageFor(error).kind != MessageKind::Retry
                   ? platform::kFileNotFound
                   : error;
    });
    if (errors.errorLevel >= 3) {
        ItemReader in{file};
        in.text(working.defaultDataPath);
        in.text(working.defaultSystemPath);
        bool portRead = false;
        {
            std::string port;
            if (in.next(port)) {
                working.printerPort = port.substr(0, kMaxTextItem);
                portRead = true;
            }
        }
        in.number(working.defaultAccount);
        int sub = 0;
        if (in.number(sub)) activeSubAccount = (sub >= 1 && sub <= 255) ? sub : 1;

        for (int entry = 0; entry <= 10; ++entry) in.numberWithin(settings.colourTable[entry], 0, 31);

        std::string mode = settings.screenMode;
        in.text(mode);
        if (mode == "S" || mode == "D" || mode == "F") settings.screenMode = mode;
        in.text(settings.dateFormatText);
        in.numberWithin(settings.dateOrder, 0, 2);
        in.text(settings.currency);
        in.text(settings.clockFlag);
        in.text(siblingText);
        in.numberWithin(settings.insertMode, 0, 1);
        in.text(working.temporaryDataPath);
        in.text(working.temporarySystemPath);
        in.number(working.temporaryAccount);
        in.numberWithin(settings.moneyCharacter, 0, 255);
        in.number(settings.siblingFirstNumber);
        in.number(settings.siblingSecondNumber);

        // "LPT" followed by any other port text, even an empty one; the
        // printer layer writes a name that is no known device to a file.
        if (portRead) {
            const std::string& port = working.printerPort;
            printerDevice = port == "1:" ? "PRN" : "LPT" + port;
        }
        platform::closeFile(file);
    }

    if (settings.dateFormatText.empty()) {
        settings.dateFormatText = "[MM/DD/YY]";
        settings.dateOrder = 0;
    }
    if (settings.siblingFirstNumber == 0) settings.siblingFirstNumber = 66;
    if (settings.siblingSecondNumber == 0) settings.siblingSecondNumber = 55;
}

// The whole file goes through a temporary file and a rename, so a failure
// leaves the previous configuration as it was. Failures are not shown.
void writeConfiguration(const std::string& printerDevice, int activeSubAccount, const std::string& siblingText) {
    platform::closeFile(dataFiles.files[1]);
    errors.errorLevel = 3;

    const std::string out = configurationText(working, settings, printerDevice, activeSubAccount, siblingText);
    if (platform::replaceFile(kConfigName, out) != 0) errors.errorLevel = 1;
}

}  // namespace

std::string configPath(const std::string& stored) {
    if (stored.empty()) return stored;
    if (stored.back() == '\\') return stored.substr(0, stored.size() - 1) + "/";
    if (stored.back() != '/') return stored + "/";
    return stored;
}

void configure(ConfigureMode mode, std::string& printerDevice, int& activeAccount, int& activeSubAccount,
               std::string& siblingText) {
    TrapScope trap(Trap::File);
    switch (mode) {
    case ConfigureMode::Read: {
        readConfiguration(printerDevice, activeSubAccount, siblingText);
        settings.dataPath =
            configPath(working.temporaryDataPath.empty() ? working.defaultDataPath : working.temporaryDataPath);
        settings.systemPath =
            configPath(working.temporarySystemPath.empty() ? working.defaultSystemPath : working.temporarySystemPath);
        const int account = working.temporaryAccount != 0 ? working.temporaryAccount : working.defaultAccount;
        activeAccount = (account >= 1 && account <= 16) ? account : 1;
        break;
    }
    case ConfigureMode::WriteTemporaryPaths:
        readConfiguration(printerDevice, activeSubAccount, siblingText);
        working.temporaryDataPath = settings.dataPath;
        working.temporarySystemPath = settings.systemPath;
        working.temporaryAccount = activeAccount;
        writeConfiguration(printerDevice, activeSubAccount, siblingText);
        break;
    case ConfigureMode::WriteDefaultPaths:
        working = ConfigurationDefaults{};
        working.defaultDataPath = settings.dataPath;
        working.defaultSystemPath = settings.systemPath;
        working.defaultAccount = activeAccount;
        writeConfiguration(printerDevice, activeSubAccount, siblingText);
        break;
    case ConfigureMode::DropTemporaryPaths:
        readConfiguration(printerDevice, activeSubAccount, siblingText);
        working.temporaryDataPath.clear();
        working.temporarySystemPath.clear();
        working.temporaryAccount = 0;
        writeConfiguration(printerDevice, activeSubAccount, siblingText);
        break;
    }
}

}  // namespace qv
