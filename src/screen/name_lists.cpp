#include "screen/name_lists.h"

#include <algorithm>
#include <string>

#include "common/error_traps.h"
#include "common/numbers.h"
#include "common/text.h"
#include "data/data_files.h"
#include "data/name_files.h"
#include "screen/form_engine.h"
#include "screen/toolkit.h"

namespace qv {

namespace {

constexpr int kLocationReadLabel = 2206;
constexpr int kFirstName = 3;
constexpr int kLastListRow = 22;

const std::string kBlankName(kNameLength, ' ');

// The list shown last, and where its next page starts.
struct ListDisplay {
    int shownList = 0;  // list number and top row of the list shown last
    int shownTopRow = 0;
    int nextNameRecord = 3;  // next record of that list to show
};
ListDisplay display;

std::string rightAligned(long number, std::size_t width) {
    std::string text = std::to_string(number);
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string lastCharacters(const std::string& text, std::size_t n) {
    return text.size() > n ? text.substr(text.size() - n) : text;
}


}  // namespace

void resetNameListDisplay() { display = ListDisplay{}; }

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

void showNameList(int topRow, int& listNumber) {
    int list = listNumber;
    int t = topRow;
    if (list == kNextPage) {
        if (toolkit.listShown == 0) return;
        list = display.shownList;
        t = display.shownTopRow;
    } else if (list == kFirstPage) {
        if (display.shownTopRow == 0) return;  // no list was ever shown
        list = display.shownList;
        t = display.shownTopRow;
        display.nextNameRecord = 0;
        listNumber = list;
    } else {
        display.shownList = list;
        display.shownTopRow = t;
        toolkit.listShown = 1;
    }
    if (t < 2 || t > kLastListRow) return;

    if (nameFiles.nameListLoaded == 0 || nameFiles.loadedList != list) {
        std::string title;
        loadNameList(list, title);
    }
    const int count = std::min(nameCount(list), kMaxNameCount);
    const int rowsPerColumn = kLastListRow - t + 1;
    const int slots = 3 * rowsPerColumn;

    for (;;) {
        if (toolkit.pageActive == 0) {
            display.nextNameRecord = kFirstName;
            if (count < 4) {
                PutText("Enter " + nameFiles.listTitle + "prior to entering data", t - 1, 20, 3, 4);
                return;
            }
            PutText(std::string(26, ' ') + nameFiles.listTitle + std::string(20, ' '), t - 1, 2, 0, 1);
            toolkit.pageActive = 1;
        }
        if (display.nextNameRecord >= count) {
            toolkit.pageActive = 0;  // past the last name: the first page again
            continue;
        }
        break;
    }
    if (display.nextNameRecord < kFirstName) display.nextNameRecord = kFirstName;

    int j = 1;
    int r = t;
    for (int i = display.nextNameRecord; i < count; ++i) {
        const int column = (j - 1) / rowsPerColumn * 25 + 2;
        const std::string& name = nameFiles.names[i];
        const bool warning = !name.empty() && name[0] == '^';
        const std::string shown = warning ? lastCharacters(name, 19) : name;
        PutText(std::string(27, ' '), r, column, 0, 1);
        PutText(lastCharacters(numberText(static_cast<long>(i - 2)), 3) + " " + shown, r, column,
                warning ? 3 : 0, warning ? 4 : 1);
        ++display.nextNameRecord;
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

void installDataPopups() {
    formPopups().nameListNextPage = [] {
        int list = kNextPage;
        showNameList(0, list);
    };
    formPopups().showMainAccounts = showMainAccounts;
}

}  // namespace qv
