#include "data/name_files.h"

#include <algorithm>
#include <cmath>

#include "common/settings.h"
#include "data/data_files.h"
#include "common/error_traps.h"
#include "platform/files.h"
#include "data/dates.h"
#include "screen/form_engine.h"
#include "common/numbers.h"
#include "screen/toolkit.h"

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
constexpr int kLocationReadLabel = 2206;

constexpr int kFirstName = 3;
constexpr int kLastListRow = 22;

const std::string kBlankName(kNameLength, ' ');

platform::File& nameFile() { return dataFiles.files[1]; }

std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

std::string rightAligned(long number, std::size_t width) {
    std::string text = std::to_string(number);
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string lastCharacters(const std::string& text, std::size_t n) {
    return text.size() > n ? text.substr(text.size() - n) : text;
}

std::string trimmedUpper(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t");
    std::string s = text.substr(first, last - first + 1);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

long boundedInteger(double value) {
    if (!std::isfinite(value)) return 0;
    return nearestInteger(std::clamp(value, -1.0e9, 1.0e9));
}

// Reads one 20-byte record of the open name file; a record beyond the end
// is a blank name. A read that fails leaves the name as it was.
int readName(long recordNumber, std::string& name, int location) {
    std::string bytes;
    const int error = attempt(location, [&] { return platform::readRecord(nameFile(), recordNumber, bytes); });
    if (error == 0) name = padded(bytes, kNameLength);
    return error;
}

int& countOf(int listNumber) { return listNumber > 16 ? nameFiles.subNameCount : nameFiles.groupNameCount; }

}  // namespace

void readAccounts(int activeAccount, int activeSubAccount) {
    TrapScope trap(Trap::File);
    platform::File& file = dataFiles.files[3];
    platform::closeFile(file);
    errors.errorLevel = 3;
    attempt(kLocationOpenAccounts,
            [&] { return platform::openFile(file, settings.dataPath + "ACCOUNT.QV7", platform::OpenMode::Input); });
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
    int month = 0;
    accessStartRecord(month, 1, activeSubAccount);
    int day = 0, year = 0;
    GetDateParts(month, day, year, 1);
    dataFiles.workDate1 = {month, day, year};
}

void readTitles(int activeAccount, int activeSubAccount) {
    TrapScope trap(Trap::File);
    // A label whose name file is missing is blank: a fresh data disk starts
    // without a message, and no label of another disk stays. The missing
    // file is dealt with here, so the error level is 3 again afterwards.
    openNameFile(groupList(1));
    if (errors.errorLevel == 3)
        readName(2, toolkit.programLabel, kLocationReadLabel);
    else
        toolkit.programLabel = kBlankName;
    openNameFile(subAccountList(activeAccount));
    if (errors.errorLevel != 3)
        toolkit.accountLabel = kBlankName;
    else if (activeSubAccount >= 1)
        readName(activeSubAccount + 2L, toolkit.accountLabel, kLocationReadLabel);
    toolkit.contextLabel = toolkit.programLabel;
    errors.errorLevel = 3;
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
    countOf(listNumber) = static_cast<int>(claimed);
}

void loadNameList(int listNumber, std::string& title) {
    openNameFile(listNumber);
    nameFiles.nameListLoaded = 1;
    nameFiles.loadedList = listNumber;
    title = listNumber == kInvestmentList ? "INVESTMENT ACC'TS "
            : listNumber < 17             ? "PURCHASE GROUPS "
                                          : "CHECKING SUB-ACCOUNTS ";
    nameFiles.listTitle = title;
    const int count = countOf(listNumber);
    TrapScope trap(Trap::File);
    for (int i = kFirstName; i < count; ++i) {
        // One report is enough when the file cannot be read.
        if (readName(i, nameFiles.names[i], kLocationReadName) != 0) break;
    }
}

void showNameList(int topRow, int& listNumber) {
    int list = listNumber;
    int t = topRow;
    if (list == kNextPage) {
        if (toolkit.listShown == 0) return;
        list = nameFiles.shownList;
        t = nameFiles.shownTopRow;
    } else if (list == kFirstPage) {
        if (nameFiles.shownTopRow == 0) return;  // no list was ever shown
        list = nameFiles.shownList;
        t = nameFiles.shownTopRow;
        nameFiles.nextNameRecord = 0;
        listNumber = list;
    } else {
        nameFiles.shownList = list;
        nameFiles.shownTopRow = t;
        toolkit.listShown = 1;
    }
    if (t < 2 || t > kLastListRow) return;

    if (nameFiles.nameListLoaded == 0 || nameFiles.loadedList != list) {
        std::string title;
        loadNameList(list, title);
    }
    const int count = std::min(countOf(list), kMaxNameCount);
    const int rowsPerColumn = kLastListRow - t + 1;
    const int slots = 3 * rowsPerColumn;

    for (;;) {
        if (toolkit.pageActive == 0) {
            nameFiles.nextNameRecord = kFirstName;
            if (count < 4) {
                PutText("Enter " + nameFiles.listTitle + "prior to entering data", t - 1, 20, 3, 4);
                return;
            }
            PutText(std::string(26, ' ') + nameFiles.listTitle + std::string(20, ' '), t - 1, 2, 0, 1);
            toolkit.pageActive = 1;
        }
        if (nameFiles.nextNameRecord >= count) {
            toolkit.pageActive = 0;  // past the last name: the first page again
            continue;
        }
        break;
    }
    if (nameFiles.nextNameRecord < kFirstName) nameFiles.nextNameRecord = kFirstName;

    int j = 1;
    int r = t;
    for (int i = nameFiles.nextNameRecord; i < count; ++i) {
        const int column = (j - 1) / rowsPerColumn * 25 + 2;
        const std::string& name = nameFiles.names[i];
        const bool warning = !name.empty() && name[0] == '^';
        const std::string shown = warning ? lastCharacters(name, 19) : name;
        PutText(std::string(27, ' '), r, column, 0, 1);
        PutText(lastCharacters(numberText(static_cast<long>(i - 2)), 3) + " " + shown, r, column,
                warning ? 3 : 0, warning ? 4 : 1);
        ++nameFiles.nextNameRecord;
        ++j;
        ++r;
        if (j > slots) {
            PutText("Press F3 for more", 23, 3, 2, 1);
            return;
        }
        if (r > kLastListRow) r = t;
    }
    for (; j <= slots; ++j) {
        PutText(std::string(26, ' '), r, (j - 1) / rowsPerColumn * 26 + 2, 0, 1);
        if (++r > kLastListRow) r = t;
    }
}

void showMainAccounts(int topRow) {
    toolkit.pageActive = 0;
    const std::string blankRow(79, ' ');
    PutText(blankRow, topRow, 1, 0, 1);
    for (int i = 0; i < 16; ++i) {
        const int account = i + 1;
        const int row = account <= 8 ? topRow + i + 1 : topRow + i - 7;
        const int column = account <= 8 ? 2 : 40;
        PutText("ACCOUNT #" + rightAligned(account, 2) + ": " + nameFiles.accountNames[account] + std::string(6, ' '),
                row, column, 0, 1);
    }
    for (int row = topRow + 9; row <= 23; ++row) PutText(blankRow, row, 1, 0, 1);
}

void parseSelection(std::string& selection, int first, int last, int& errorField) {
    errorField = 0;
    selection.clear();
    for (int k = std::max(first, 0); k <= last && k <= kMaxFields; ++k) {
        if (trimmedUpper(form.fieldText[k]) == "ALL") {
            selection.assign(1, '\0');
            return;
        }
        const long n = boundedInteger(numericValue(form.fieldText[k]));
        if (n != 1 && (n < 0 || n > nameFiles.subNameCount - 3)) {
            errorField = k;
            EditForm("BAD ACCOUNT #", errorField);
            return;
        }
        const char code = static_cast<char>(n);
        if (n > 0 && selection.find(code) == std::string::npos) selection += code;
    }
    if (selection.empty()) selection.assign(1, '\1');
}

void showSelection(const std::string& selection, int row, int column, int spacing) {
    if (selection.size() == 1 && selection[0] == '\0') {
        if (spacing > 0) column -= 2;
        PutText("ALL", row, column + 1, 0, 1);
        return;
    }
    const int length = static_cast<int>(selection.size());
    for (int i = 1; i <= length; ++i) {
        const std::string text = rightAligned(static_cast<unsigned char>(selection[i - 1]), 3);
        const int at = spacing > 0 ? -3 * (length - i) - (length - i) * spacing - 3 : 3 * i - (i - 1) * spacing - 3;
        if (column + at + 1 >= 1) PutText(text, row, column + at + 1, 0, 1);
    }
}

void cleanFileStem(std::string& stem) {
    if (stem.empty() || stem == std::string(8, ' ')) return;
    // Ranges of character codes that file names may not hold.
    static constexpr int kRefused[] = {0, 47, 58, 64, 91, 94, 96, 255};
    std::string clean;
    for (char ch : stem) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        const int code = static_cast<unsigned char>(ch);
        bool refused = false;
        for (int i = 0; i < 8; i += 2)
            if (code >= kRefused[i] && code <= kRefused[i + 1]) refused = true;
        if (!refused) clean += ch;
    }
    stem = clean;
}

void installDataPopups() {
    formPopups().nameListNextPage = [] {
        int list = kNextPage;
        showNameList(0, list);
    };
    formPopups().showMainAccounts = showMainAccounts;
}

}  // namespace qv
