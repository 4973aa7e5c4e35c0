#include "data/name_files.h"

#include <algorithm>
#include <cmath>

#include "common/error_traps.h"
#include "common/numbers.h"
#include "common/settings.h"
#include "common/text.h"
#include "data/data_files.h"
#include "data/dates.h"
#include "platform/files.h"

namespace qv {

NameFileState nameFiles;

void resetNameFiles() { nameFiles = NameFileState{}; }

namespace {

// Location numbers of the steps that may fail.
constexpr int kLocationOpenAccounts = 2201;
constexpr int kLocationReadAccount = 2202;
constexpr int kLocationOpenNames = 2203;
constexpr int kLocationReadCount = 2204;
constexpr int kLocationReadName = 2205;

constexpr int kFirstName = 3;

const std::string kBlankName(kNameLength, ' ');

platform::File& nameFile() { return dataFiles.files[1]; }

std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

}  // namespace

// Reads one 20-byte record of the open name file; a record beyond the end
// is a blank name. A read that fails leaves the name as it was.
int readName(long recordNumber, std::string& name, int location) {
    std::string bytes;
    const int error = attempt(location, [&] { return platform::readRecord(nameFile(), recordNumber, bytes); });
    if (error == 0) name = padded(bytes, kNameLength);
    return error;
}

int& nameCount(int listNumber) { return listNumber > 16 ? nameFiles.subNameCount : nameFiles.groupNameCount; }

void readAccounts(int activeAccount, int activeSubAccount) {
    TrapScope trap(Trap::File);
    platform::File& file = dataFiles.files[3];
    platform::closeFile(file);
    errors.errorLevel = 3;
    attempt(kLocationOpenAccounts, [&] { return platform::openSmallText(file, settings.dataPath + "ACCOUNT.QV7"); });
    for (int account = 1; account <= 16; ++account) {
        std::string& name = nameFiles.accountNames[account];
        if (errors.errorLevel < 3) {
            name = kBlankName;
        } else {
            // A missing item is silent; that name keeps its value and the
            // later ones take the default names.
            std::string item;
            if (attempt(kLocationReadAccount, [&] { return platform::readItem(file, item); }) == 0) name = item;
        }
        if (name == kBlankName) name = "Checking Account " + std::to_string(account);
    }
    errors.errorLevel = 3;
    platform::closeFile(file);

    // The start record is that of the active main account, whichever file
    // was opened last.
    SetAccountNumberText(activeAccount);
    int month = accessStartRecord(StartAccess::Read, true, activeSubAccount);
    int day = 0, year = 0;
    GetDateParts(month, day, year, 1);
    dataFiles.workDate1 = {month, day, year};
}

void openNameFile(int listNumber) {
    TrapScope trap(Trap::File);
    nameFiles.nameListLoaded = 0;
    errors.errorLevel = 3;
    std::string name;
    if (listNumber == kInvestmentList) {
        name = "7INVCAT";
    } else if (listNumber < 17) {
        SetAccountNumberText(std::abs(listNumber));
        name = "7GROUP" + settings.accountNumberText;
    } else {
        SetAccountNumberText(listNumber - 16);
        name = "7SUBNM" + settings.accountNumberText;
    }
    platform::closeFile(nameFile());
    // A missing file is a silent error (53): the count keeps the value of
    // the file opened before, and file number 1 stays closed, so that
    // reading names from it is reported as a file error.
    attempt(kLocationOpenNames,
            [&] { return platform::openExistingRecords(nameFile(), settings.dataPath + name + ".DAT", kNameLength); });
    if (errors.errorLevel != 3) return;
    std::string field;
    if (readName(1, field, kLocationReadCount) != 0) return;
    const double claimed = std::clamp(static_cast<double>(boundedInteger(numericValue(field))), 3.0,
                                      static_cast<double>(kMaxNameCount));
    nameCount(listNumber) = static_cast<int>(claimed);
}

void loadNameList(int listNumber, std::string& title) {
    openNameFile(listNumber);
    nameFiles.nameListLoaded = 1;
    nameFiles.loadedList = listNumber;
    title = listNumber == kInvestmentList ? "INVESTMENT ACC'TS "
            : listNumber < 17             ? "PURCHASE GROUPS "
                                          : "CHECKING SUB-ACCOUNTS ";
    nameFiles.listTitle = title;
    const int count = nameCount(listNumber);
    TrapScope trap(Trap::File);
    for (int i = kFirstName; i < count; ++i) {
        // One report is enough when the file cannot be read.
        if (readName(i, nameFiles.names[i], kLocationReadName) != 0) break;
    }
}

int readStoredNames(const std::string& path, StoredNames& out) {
    out = StoredNames{};
    platform::File file;
    int error = platform::openExistingRecords(file, path, kNameLength);
    if (error == platform::kFileNotFound) return 0;
    out.present = true;
    long long length = 0;
    std::string bytes;
    if (error == 0) error = platform::lockFile(file, platform::Lock::Shared);
    if (error == 0) error = platform::fileLength(file, length);
    const long count = static_cast<long>(length / kNameLength);
    if (error == 0 && count > 0) error = platform::readRecords(file, 1, count, bytes);
    platform::closeFile(file);
    if (error != 0) return error;
    out = storedNamesOf(bytes);
    out.present = true;
    return 0;
}

StoredNames storedNamesOf(std::string_view bytes) {
    StoredNames out;
    out.present = !bytes.empty();
    auto record = [&](long n) {
        const std::size_t at = static_cast<std::size_t>(n - 1) * kNameLength;
        return at < bytes.size() ? std::string(bytes.substr(at, kNameLength)) : std::string(kNameLength, ' ');
    };
    const double claimed = bytes.empty() ? 0 : std::strtod(record(1).c_str(), nullptr);
    const long names = std::clamp<long>(std::isfinite(claimed) ? std::lround(std::clamp(claimed, 0.0, 1e6)) : 0, 3,
                                        kMaxNameCount);
    out.label = record(2);
    for (long n = 3; n < names; ++n) out.names.push_back(record(n));
    return out;
}

std::string nameFileImage(const std::string& label, const std::vector<std::string>& names) {
    auto field = [](std::string text) {
        text.resize(kNameLength, ' ');
        return text;
    };
    std::string bytes = field(std::to_string(names.size() + 3)) + field(label);
    for (const std::string& n : names) bytes += field(n);
    return bytes;
}

void cleanFileStem(std::string& stem) {
    if (stem.empty() || stem == std::string(8, ' ')) return;
    // Ranges of character codes that file names may not hold.
    static constexpr int kRefused[] = {0, 47, 58, 64, 91, 94, 96, 255};
    std::string clean;
    for (char ch : stem) {
        ch = upperCase(ch);
        const int code = static_cast<unsigned char>(ch);
        bool refused = false;
        for (int i = 0; i < 8; i += 2)
            if (code >= kRefused[i] && code <= kRefused[i + 1]) refused = true;
        if (!refused) clean += ch;
    }
    stem = clean;
}

}  // namespace qv
