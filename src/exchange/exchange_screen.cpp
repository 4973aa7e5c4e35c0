#include "exchange/exchange_screen.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "common/numbers.h"
#include "common/settings.h"
#include "common/text.h"
#include "data/data_files.h"
#include "data/name_files.h"
#include "data/record.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/glyphs.h"
#include "screen/form_engine.h"
#include "screen/form_values.h"
#include "screen/name_lists.h"
#include "screen/toolkit.h"

namespace qv {

namespace {

constexpr int kPathColumn = 38;
constexpr std::size_t kPathWidth = 42;  // columns 38-79
constexpr int kGroupListTop = 13;       // the list fills rows 12-23 inside the box
constexpr char kExtendedKey = 0;
constexpr char kF3Scan = 61;
// The status message area of row 25.
constexpr int kStatusRow = 25;
constexpr int kStatusColumn = 33;
constexpr int kStatusWidth = 23;

// The data path the screen was drawn with and what its path fields showed.
std::string drawnDataPath;
std::string shownPath;

// Nearest integer of a field's numeric value, bounded so that no typed text
// can overflow the conversion.
long fieldNumber(int k) {
    const double value = numericValue(form.fieldText[k]);
    return nearestInteger(std::clamp(value, -1.0e9, 1.0e9));
}

platform::File& outputFile() { return dataFiles.files[3]; }

// The list of purchase groups (investment accounts for account 0) over the
// lower half of the form, until a key other than F3 (next page).
void showGroupList(int account) {
    SaveScreen(1);
    DrawBox(11, 24, 1, 79, 0, 1);
    nameFiles.nameListLoaded = 0;
    toolkit.pageActive = 0;
    int list = account;  // 0 investment accounts, +-n the groups of main account n
    showNameList(kGroupListTop, list);
    PutText("PRESS Esc TO RETURN", 25, 4, 0, 1);
    for (;;) {
        const std::string key = WaitKey();
        if (key.size() == 2 && key[0] == kExtendedKey && key[1] == kF3Scan) {
            int next = kNextPage;
            showNameList(kGroupListTop, next);
            continue;
        }
        break;
    }
    RestoreScreen(1);
}

}  // namespace

void DrawExchangeScreen() {
    DrawScreenFrame();
    drawnDataPath = settings.dataPath;
    shownPath = settings.dataPath;
    // The root keeps its "/" so that the field does not look blank, which
    // would mean the current directory.
    if (shownPath.size() > 1 && shownPath.back() == '/') shownPath.pop_back();
    if (shownPath.size() > kPathWidth) shownPath.resize(kPathWidth);
    PutText("DRIVE\\PATH:", 5, 25, 0, 1);
    PutText(platform::cp437("└────(0 -> Investment, 1-16 -> Checking, Negative for bills)"), 6, 20, 0, 1);
    PutText("DRIVE\\PATH:", 8, 25, 0, 1);
    PutText("(Example:  .   -or-  /home/me/quorvale/archive)", 9, 25, 0, 1);
    PutText(shownPath, 5, kPathColumn, 0, 1);
    PutText(shownPath, 8, kPathColumn, 0, 1);
}

void DrawFormatBlock(const std::string& label) {
    std::string row = label;
    row.resize(19, ' ');  // the default format sits at column 20, its field
    PutText(row + "1", 8, 1, 0, 1);
    PutText("  1 \"Delimited\",", 9, 1, 0, 1);
    PutText("  0  Undelimited        File name: ", 10, 1, 0, 1);
}

void DrawSelectionBlock() {
    PutText("Select SubAccounts (ignored for non-checking files):", 12, 3, 0, 1);
    showSelection(settings.subAccountCode, 12, 58, -1);
    PutText("Select one or all Purchase Groups/Investment Accounts:  ALL", 14, 3, 0, 1);
    PutText("[enter group/account 999 to display groups/accounts]", 15, 3, 0, 1);
    PutText("Delete records as they are transferred (Y or N)?          N", 17, 3, 0, 1);
    PutText("Transfer Data (Choose either record numbers or dates.):", 19, 3, 0, 1);
    PutText("Starting with record number:        and Ending with record  number:", 21, 3, 0, 1);
    PutText("Starting on " + settings.dateFormatText + ":      /  /   and Ending on " + settings.dateFormatText +
                "       /  /",
            22, 3, 0, 1);
}

std::string activeAccountText() {
    std::string text(1, ' ');
    text += std::to_string(settings.activeAccount);
    text += ' ';
    return text;
}

bool formLeft() { return reply() == std::string(1, kEscMark); }

FieldCheck reportAtField(const char* message, int k) {
    int field = k;
    EditForm(message, field);
    return formLeft() ? FieldCheck::Left : FieldCheck::Again;
}

FieldCheck CheckAccountField(int k, int& account) {
    const long value = fieldNumber(k);
    if (value < -16 || value > 16) return reportAtField("-16 TO 16", k);
    account = static_cast<int>(value);
    return FieldCheck::Good;
}

FieldCheck CheckPathField(int k, std::string& path) {
    const std::string typed = trimmedRight(form.fieldText[k]);
    if (typed == shownPath) {
        path = drawnDataPath;
    } else {
        // Linux names are case-sensitive: the path stays as typed.
        path = typed;
        if (!path.empty() && path.back() != '/') path += '/';
    }
    // The probe is the check: its failure is told at the field, not as an
    // error of the program.
    platform::File& probe = outputFile();
    const std::string name = path + "ERASE.ME";
    if (platform::openFile(probe, name, platform::OpenMode::Output) != 0) {
        platform::closeFile(probe);
        return reportAtField("BAD PATH", k);
    }
    platform::closeFile(probe);
    platform::deleteFile(name);
    return FieldCheck::Good;
}

FieldCheck OpenAccountFile(int account, int k) {
    return openDataFile(account, settings.activeSubAccount) ? FieldCheck::Good : reportAtField("CAN'T READ FILE", k);
}

FieldCheck CheckWritable(bool writable, int k) {
    return writable ? FieldCheck::Good : reportAtField("READ-ONLY FILE", k);
}

namespace {

// The status text of the record or line that work reached, written only
// when the screen is shown next.
struct PendingStatus {
    std::array<char, kStatusWidth> what;
    std::size_t named = 0;
    long number = 0;
};
PendingStatus pendingStatus;

void writeStatus() {
    // CentreText(kStatusWidth, what + numberText(number)), without a string
    // on the heap.
    const PendingStatus& p = pendingStatus;
    std::array<char, 2 * kStatusWidth> line;
    line.fill(' ');
    std::array<char, kStatusWidth + 24> text;
    std::copy_n(p.what.begin(), p.named, text.begin());
    std::size_t length = p.named;
    if (p.number >= 0) text[length++] = ' ';
    length = static_cast<std::size_t>(std::to_chars(text.data() + length, text.data() + text.size(), p.number).ptr -
                                      text.data());
    const std::size_t shown = std::min(length, static_cast<std::size_t>(kStatusWidth));
    const std::size_t pad = (kStatusWidth - shown) / 2;
    std::copy_n(text.begin(), shown, line.begin() + static_cast<std::ptrdiff_t>(pad));
    PutText(std::string_view(line.data(), shown + 2 * pad), kStatusRow, kStatusColumn, 2, 1);
}

}  // namespace

bool ShowProgress(const std::string& what, long number) {
    // Told at every record of a long walk: the text is kept, and written
    // whenever the screen is shown (at most every 100 ms, and whenever the
    // program stops for the user meanwhile).
    pendingStatus.named = std::min(what.size(), static_cast<std::size_t>(kStatusWidth));
    std::copy_n(what.begin(), pendingStatus.named, pendingStatus.what.begin());
    pendingStatus.number = number;
    platform::writeBeforeShowing(writeStatus);
    return platform::escapeDuringWork();
}

bool progressOnScreen(const std::string& what, long number) { return !ShowProgress(what, number); }

FieldCheck CheckSelection(int s, Selection& selection) {
    if (selection.account != 0) {
        int errorField = 0;
        parseSelection(selection.subAccounts, s, s + 4, errorField);
        if (errorField != 0) return formLeft() ? FieldCheck::Left : FieldCheck::Again;
    } else {
        selection.subAccounts.assign(1, '\0');
    }

    const long group = fieldNumber(s + 5);
    if (group < 0 || group > 255) {
        showGroupList(selection.account);
        return reportAtField("MUST BE 1 TO 255", s + 5);
    }
    selection.group = static_cast<int>(group);

    selection.deleteRecords = upperCase(trimmedRight(form.fieldText[s + 6])) == "Y";

    const long next = dataFiles.nextRecord;
    auto bounded = [next](double value) {
        return nearestInteger(std::clamp(value, 0.0, static_cast<double>(next)));
    };
    const long a = bounded(numericValue(form.fieldText[s + 7]));
    const long b = bounded(numericValue(form.fieldText[s + 8]));
    if (b >= 1) {
        if (a >= 1 && b <= a) return reportAtField("SILLY RANGE", s + 7);
        selection.byRecordNumber = true;
        selection.firstRecord = a == 0 ? kFirstDataRecord : a + 2;
        selection.lastRecord = std::min(b + 2, next - 1);
        return FieldCheck::Good;
    }

    selection.byRecordNumber = false;
    int errorField = 0;
    dateFromFields(errorField, s + 9, s + 10, s + 11);
    if (errorField != 0) return formLeft() ? FieldCheck::Left : FieldCheck::Again;
    selection.firstDay = workRecordDay();
    dateFromFields(errorField, s + 12, s + 13, s + 14);
    if (errorField != 0) return formLeft() ? FieldCheck::Left : FieldCheck::Again;
    selection.lastDay = workRecordDay();
    if (selection.lastDay < selection.firstDay) return reportAtField("SILLY RANGE", s + 9);
    return FieldCheck::Good;
}

}  // namespace qv
