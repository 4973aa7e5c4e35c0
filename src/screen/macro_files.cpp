#include "screen/macro_files.h"

#include <algorithm>
#include <vector>

#include "common/error_traps.h"
#include "common/picture.h"
#include "common/settings.h"
#include "data/data_files.h"
#include "data/dates.h"
#include "data/name_files.h"
#include "platform/files.h"
#include "platform/glyphs.h"
#include "platform/system.h"
#include "screen/form_engine.h"
#include "screen/toolkit.h"

namespace qv {

MacroState macros;

void resetMacros() { macros = MacroState{}; }

std::string& macroName() { return macros.macroName; }

std::array<std::string, 17>& secondPageTexts() { return macros.secondPageTexts; }

namespace {

// Location numbers of the steps that may fail.
constexpr int kLocationProbe = 3801;
constexpr int kLocationCreate = 3802;
constexpr int kLocationOpenLoad = 3803;
constexpr int kLocationReadLoad = 3804;
constexpr int kLocationOpenSave = 3805;
constexpr int kLocationReadSave = 3806;
constexpr int kLocationWritable = 3807;
constexpr int kLocationWrite = 3808;
constexpr int kLocationOpenFormat = 3809;
constexpr int kLocationReadFormat = 3810;
constexpr int kLocationListing = 3811;

constexpr int kFormatLines = 67;
constexpr int kSecondPageLines = 16;

const std::string kBlankStem(8, ' ');

platform::File& macroFile() { return dataFiles.files[4]; }

std::string macroPath(const std::string& extension) { return settings.dataPath + macros.macroName + extension; }

std::string stemOfField(int fieldIndex) {
    std::string stem = fieldIndex >= 0 && fieldIndex <= kMaxFields ? form.fieldText[fieldIndex] : std::string();
    cleanFileStem(stem);
    return stem;
}

bool isBlankStem(const std::string& stem) { return stem.empty() || stem == kBlankStem; }

int formFieldCount() { return std::clamp(form.fieldCount, 0, kMaxFields); }

// The value of a stored line: the text inside its double quotes, or the
// line as it stands when it has none.
std::string valueOf(const std::string& line) {
    if (line.empty() || line[0] != '"') return line;
    const std::size_t close = line.find('"', 1);
    return line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
}

// Reads the next value; false at the end of the file or after a read error,
// which the list trap has reported.
bool readValue(int location, std::string& value) {
    std::string line;
    if (attempt(location, [&] { return platform::readLine(macroFile(), line); }) != 0) return false;
    value = valueOf(line);
    return true;
}

void listMacros(const std::string& extension) {
    ClearScreen();
    attempt(kLocationListing, [&] { return platform::showPatternListing(settings.dataPath, extension); });
    WaitKeyMessage("PRESS SOMETHING", 25);
    RestoreScreen(2);
}

// Writes the file's values into the fields on screen; in mode 0 the first
// `offset` lines belong to another page of the form.
void loadIntoForm(int mode, int offset, const std::string& extension) {
    if (attempt(kLocationOpenLoad, [&] {
            return platform::openSmallText(macroFile(), macroPath(extension));
        }) != 0)
        return;
    std::string value;
    if (mode == 0)
        for (int i = 0; i < offset; ++i)
            if (!readValue(kLocationReadLoad, value)) return;
    for (int k = 1; k <= formFieldCount(); ++k) {
        if (!readValue(kLocationReadLoad, value)) return;
        // Padded as well as cut: a short value must not leave the end of
        // the field's previous text behind it.
        const auto width = static_cast<std::size_t>(std::max(form.fieldLast[k] - form.fieldFirst[k] + 1, 0));
        value.resize(width, ' ');
        PutText(value, form.fieldRow[k], form.fieldFirst[k], 0, 1);
    }
}

bool macroExists(const std::string& extension) {
    const int error = attempt(kLocationProbe, [&] {
        return platform::openSmallText(macroFile(), macroPath(extension));
    });
    platform::closeFile(macroFile());
    return error == 0;
}

// Opened for appending, so a file that is there but cannot be read is
// never emptied.
void createEmpty(const std::string& extension) {
    attempt(kLocationCreate,
            [&] { return platform::openFile(macroFile(), macroPath(extension), platform::OpenMode::Append); });
    platform::closeFile(macroFile());
}

// Rewrites lines offset + 1 ... from the fields and keeps all other lines.
// Nothing is written unless every old line was read and the file may be
// written, and the new text replaces the old one whole.
void saveForm(int offset, const std::string& extension) {
    offset = std::max(offset, 0);
    const int fields = formFieldCount();
    const std::string path = macroPath(extension);
    if (attempt(kLocationOpenSave, [&] { return platform::openSmallText(macroFile(), path); }) !=
        0)
        return;
    std::vector<std::string> lines(1, "C");
    int error = 0;
    for (;;) {
        std::string line;
        error = attempt(kLocationReadSave, [&] { return platform::readLine(macroFile(), line); });
        if (error != 0) break;
        lines.push_back(valueOf(line));
    }
    platform::closeFile(macroFile());
    if (error != platform::kInputPastEnd) return;

    if (attempt(kLocationWritable, [&] { return platform::openFile(macroFile(), path, platform::OpenMode::Append); }) !=
        0)
        return;
    platform::closeFile(macroFile());

    const std::size_t count = std::max(lines.size() - 1, static_cast<std::size_t>(offset + fields));
    lines.resize(count + 1);
    for (int k = 1; k <= fields; ++k) {
        std::string text = ReadFieldText(k);
        text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
        lines[static_cast<std::size_t>(offset + k)] = text;
    }
    std::string contents;
    for (std::size_t i = 1; i <= count; ++i) contents += "\"" + lines[i] + "\"\r\n";
    attempt(kLocationWrite, [&] { return platform::replaceFile(path, contents); });
}

void loadCheckFormat(int& mode, const std::string& extension) {
    if (const int error = attempt(kLocationOpenFormat,
                                  [&] { return platform::openSmallText(macroFile(), macroPath(extension)); });
        error != 0) {
        // A file far too large for a format has been shown as the bad file it is.
        if (error != platform::kBadFileData) trapError(platform::kNoMacroFound, kLocationOpenFormat);
        mode = 4;
        return;
    }
    std::string line;
    for (int k = 1; k <= kFormatLines + kSecondPageLines; ++k) {
        const int error = attempt(kLocationReadFormat, [&] { return platform::readLine(macroFile(), line); });
        // Nothing of a file that grew past the bound of a format is printed with.
        if (error == platform::kBadFileData) mode = 4;
        if (error != 0) break;
        const std::string value = valueOf(line);
        if (k <= kFormatLines)
            form.fieldText[k] = value;
        else
            macros.secondPageTexts[k - kFormatLines] = value;
    }
    platform::closeFile(macroFile());
}

}  // namespace

void FormMacroFile(int& mode, int offset, const std::string& extension, int fieldIndex) {
    if (mode < 0 || mode > 3) {
        macros.macroName.clear();
        return;
    }
    TrapScope trap(Trap::List);
    bool macroTaken = false;  // loaded or created in this call
    for (;;) {
        platform::closeFile(macroFile());
        errors.errorLevel = 3;
        if (form.fieldText[1] == std::string(1, kEscMark)) {
            macros.macroName.clear();
            return;
        }
        SaveScreen(2);
        bool runAgain = false;
        switch (mode) {
        case 0:
            loadIntoForm(mode, offset, extension);
            break;
        case 1:
            macros.macroName = stemOfField(fieldIndex);
            if (isBlankStem(macros.macroName)) {
                macros.macroName.clear();
                return;
            }
            runAgain = true;
            if (macros.macroName == "LISTMAC") {
                listMacros(extension);
            } else if (macroExists(extension)) {
                if (macroTaken) return;
                macroTaken = true;
                loadIntoForm(mode, offset, extension);
            } else {
                createEmpty(extension);
                RestoreScreen(2);
                macroTaken = true;
            }
            break;
        case 2:
            if (!macros.macroName.empty()) saveForm(offset, extension);
            platform::closeFile(macroFile());
            return;
        default:
            macros.macroName = stemOfField(fieldIndex);
            if (isBlankStem(macros.macroName)) macros.macroName = "CHEKFORM";
            if (macros.macroName == "LISTMAC") {
                listMacros(extension);
                mode = 4;
            } else {
                loadCheckFormat(mode, extension);
            }
            platform::closeFile(macroFile());
            return;
        }
        platform::closeFile(macroFile());
        if (!runAgain) return;
        int field = 1;
        EditForm("ENTER/CHANGE DATA", field);
    }
}

namespace {

constexpr int kFirstListRow = 7;
constexpr int kEndListRow = 23;  // the first row not used by the list
constexpr int kPageBack = 31;
constexpr int kFirstSubAccountName = 3;

// The values of the active account that each row's start record replaces.
struct ActiveStartValues {
    double balance;
    std::string balanceDate;
    float lastCheckNumber;
    int warningLevel;
    record saveArea;
};

void drawListHeader() {
    PutText("No.    SubAccount Name        Balance     Balance Date  Warning  Last Check", 5, 2, 0, 1);
    static constexpr int kUnderlines[][2] = {{2, 4}, {7, 26}, {29, 40}, {44, 55}, {58, 64}, {67, 76}};
    for (const auto& span : kUnderlines)
        PutText(platform::cp437Run("─", span[1] - span[0] + 1), 6, span[0], 0, 1);
}

void showSubAccountRow(int k, int row) {
    accessStartRecord(StartAccess::Read, true, k);
    int style = 6;
    std::string date;
    FormatDate(date, style);
    const std::string money(1, static_cast<char>(settings.moneyCharacter & 0xFF));
    static const std::string picture =
        "###  \\" + std::string(18, ' ') + "\\  !########.##     \\" + std::string(7, ' ') + "\\   !######    #######";
    PutText(formatPicture(picture, {k, nameFiles.names[static_cast<std::size_t>(k + kFirstSubAccountName - 1)], money,
                                    dataFiles.balance, date, money, dataFiles.warningLevel, dataFiles.lastCheckNumber}),
            row, 2, 0, 1);
}

// Shows sub-accounts from k on; k is left at the first one not shown.
void showListPage(int& k, int count) {
    int row = kFirstListRow;
    for (; row < kEndListRow && k <= count; ++row, ++k) showSubAccountRow(k, row);
    for (; row <= kEndListRow; ++row) PutText(std::string(80, ' '), row, 1, 0, 1);
    PutText("PgUp, PgDn, or Esc to quit", 25, 4, 0, 1);
}

}  // namespace

void ShowSubAccountList() {
    TrapScope trap(Trap::List);
    const ActiveStartValues active{dataFiles.balance, dataFiles.balanceDate, dataFiles.lastCheckNumber,
                                   dataFiles.warningLevel, dataFiles.saveArea};
    SaveScreen(1);
    setSingleField(25, 1, 1);
    ClearScreen();
    DrawScreenFrame();
    drawListHeader();

    std::string title;
    loadNameList(subAccountList(settings.activeAccount), title);
    const int count =
        std::clamp(nameFiles.subNameCount - kFirstSubAccountName, 0, kMaxNameCount - kFirstSubAccountName);
    int k = 1;
    showListPage(k, count);
    for (;;) {
        int field = 1;
        EditForm("$", field);
        const std::string& key = form.fieldText[1];
        if (key == std::string(1, kEscMark)) break;
        if (key == std::string(1, kPgUpMark))
            k -= kPageBack;
        else if (key != std::string(1, kPgDnMark))
            continue;
        if (k < 1 || k > count) k = 1;
        if (k <= count)
            showListPage(k, count);
        else
            PutText("Done.  PgUp or Esc to quit ", 25, 1, 3, 4);
    }
    RestoreScreen(1);
    loadNameList(groupList(settings.activeAccount), title);
    dataFiles.balance = active.balance;
    dataFiles.balanceDate = active.balanceDate;
    dataFiles.lastCheckNumber = active.lastCheckNumber;
    dataFiles.warningLevel = active.warningLevel;
    dataFiles.saveArea = active.saveArea;
}

}  // namespace qv
