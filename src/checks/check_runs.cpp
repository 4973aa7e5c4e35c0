#include "checks/check_runs.h"

#include <algorithm>
#include <array>
#include <vector>

#include "checks/check_format.h"
#include "checks/check_printing.h"
#include "common/numbers.h"
#include "common/picture.h"
#include "common/settings.h"
#include "data/data_files.h"
#include "data/dates.h"
#include "data/name_files.h"
#include "platform/console.h"
#include "platform/glyphs.h"
#include "screen/builtin_tables.h"
#include "screen/form_engine.h"
#include "screen/name_lists.h"
#include "screen/toolkit.h"

namespace qv {

namespace {

constexpr long kFirstRecord = kFirstCheckRecord;
constexpr int kLocationLockList = 5401;
constexpr int kFirstListRow = 7;
constexpr int kLastListRow = 21;
constexpr int kListRows = kLastListRow - kFirstListRow + 1;
constexpr int kSelectionColumn = 7;
constexpr int kStatusColumn = 61;

const std::string kRowPicture = " ###### ##/##/## \\" + std::string(23, ' ') + "\\ #######.## !";

bool escaped() { return reply() == std::string(1, kEscMark); }

long lastRecord() { return dataFiles.nextRecord - 1; }

// Checks the account and sub-account fields of a run's form, running the
// form again at a bad one; false when the user left with Esc. A good
// account becomes the current main account.
bool acceptAccountFields(int accountField, int firstSubField, int lastSubField) {
    for (;;) {
        if (escaped()) return false;
        const int account = storedInteger(form.fieldText[accountField]);
        if (account < 1 || account > 16) {
            int field = accountField;
            EditForm("BAD ACCOUNT", field);
            continue;
        }
        settings.activeAccount = account;
        openNameFile(subAccountList(account));
        int errorField = 0;
        parseSelection(settings.subAccountCode, firstSubField, lastSubField, errorField);
        if (errorField == 0) return true;
    }
}

// A run whose format is missing or was only listed goes on in the editor,
// and the function ends there.
void passToEditor(CheckRun& run) {
    finishCheckRun(run);
    EditCheckFormat();
}

// --- the list of the selected run ---

bool listed(const record& r) {
    return r.kind == 'C' && inSubAccountSelection(settings.subAccountCode, r.subAccount) &&
           std::string_view("YyNn").find(r.printMark) != std::string_view::npos;
}

struct ListPage {
    // By list row 1-15 (screen row 6 + k).
    std::array<long, kListRows + 1> record{};
    std::array<char, kListRows + 1> flag{};
    int rows = 0;
    long scanStart = 0;
    long lastRead = 0;
    bool backwards = true;
};

void drawListScreen() {
    DrawBox(5, 22, 1, 62, 0, 1);
    DrawBox(5, 22, 63, 79, 0, 1);
    PutText("REC   CHECK   DATE       PAYEE", 6, 3, 0, 1);
    PutText(platform::cp437("AMOUNT   ▌▐    COMMANDS"), 6, 53, 0, 1);
    const std::pair<int, const char*> help[] = {
        {9, "A= Print All"},    {10, "1= Print One"},   {11, "T= Test Print"},  {13, "Hit SPACE BAR"},
        {14, "to select or"},   {15, "deselect check"}, {17, "Use:"},           {18, "Cursor Up/Down"},
        {19, "     and"},       {20, "Page Up/Down"},   {21, "to move around"},
    };
    for (const auto& [row, text] : help) PutText(text, row, 65, 0, 1);
}

void showRecordNumber(int screenRow, long recordNumber, char flag) {
    const bool selected = flag == 'Y';
    PutText(formatPicture("#####", {recordNumber - 2}), screenRow, 2, selected ? 3 : 0, selected ? 4 : 1);
}

// The check in the working record on a list row.
void showListRow(int screenRow, long recordNumber) {
    const record& r = dataFiles.workRecord;
    showRecordNumber(screenRow, recordNumber, r.printMark);
    int month = 0, day = 0, year = 0, first = 0, second = 0, third = 0;
    OrderDateParts(month, day, year, first, second, third);
    const char* status = (r.printMark == 'Y' || r.printMark == 'N') ? "N" : "P";
    PutText(formatPicture(kRowPicture, {r.checkNumber, first, second, third, r.payee, r.amount, status}), screenRow,
            kSelectionColumn, 0, 1);
}

// Moves the list rows up by `by` rows, with their records and flags; the
// rows freed at the bottom are blank.
void scrollListUp(ListPage& page, int by) {
    auto& screen = platform::screenBuffer();
    for (int row = kFirstListRow; row <= kLastListRow; ++row) {
        const int from = row + by;
        for (int column = 2; column <= 61; ++column)
            screen.at(row, column) =
                from <= kLastListRow ? screen.at(from, column) : platform::Cell{' ', attributeOf(0, 1)};
    }
    for (int k = 1; k <= kListRows; ++k) {
        const int from = k + by;
        page.record[static_cast<std::size_t>(k)] = from <= kListRows ? page.record[static_cast<std::size_t>(from)] : 0;
        page.flag[static_cast<std::size_t>(k)] = from <= kListRows ? page.flag[static_cast<std::size_t>(from)] : 0;
    }
}

// Shows the listed checks met from start towards end, backwards from row 21
// or forwards from row 7, until the scan ends or the page is full. A page
// always starts at row 7 with the oldest check at the top.
void buildPage(ListPage& page, long start, long end, bool backwards) {
    page = ListPage{};
    page.backwards = backwards;
    page.scanStart = start;
    page.lastRead = start;
    const int step = backwards ? -1 : 1;
    int row = backwards ? kLastListRow : kFirstListRow;
    for (long n = start; backwards ? n >= end : n <= end; n += step) {
        if (readWorkRecord(n) != 0) break;
        page.lastRead = n;
        if (!listed(dataFiles.workRecord)) continue;
        showListRow(row, n);
        const auto k = static_cast<std::size_t>(row - kFirstListRow + 1);
        page.record[k] = n;
        page.flag[k] = dataFiles.workRecord.printMark;
        ++page.rows;
        row += step;
        if (row < kFirstListRow || row > kLastListRow) break;
    }
    if (page.rows == kListRows) return;
    if (backwards) {
        scrollListUp(page, kListRows - page.rows);
    } else {
        for (int r = kFirstListRow + page.rows; r <= kLastListRow; ++r) PutText(std::string(60, ' '), r, 2, 0, 1);
    }
}

// The selections of the page go into their records. A row shows "y" only
// once its record is marked printed (every print action ends its printer
// job first), so no mark held for a printer command is written here.
void writePageFlags(const ListPage& page) {
    std::vector<PrintFlag> flags;
    for (int k = 1; k <= page.rows; ++k)
        flags.push_back({page.record[static_cast<std::size_t>(k)], page.flag[static_cast<std::size_t>(k)]});
    setPrintFlags(flags);
}

void endOfFile() {
    Tone(1000, 1);
    WaitKeyMessage("END OF FILE", 23);
}

void toggleRow(ListPage& page, int k) {
    char& flag = page.flag[static_cast<std::size_t>(k)];
    flag = flag == 'Y' ? 'N' : 'Y';
    showRecordNumber(kFirstListRow + k - 1, page.record[static_cast<std::size_t>(k)], flag);
}

// The page again from where it was built, as the file holds it now.
void rebuildPage(ListPage& page) {
    const long start = page.scanStart;
    const bool backwards = page.backwards;
    buildPage(page, start, backwards ? kFirstRecord : lastRecord(), backwards);
}

// The row shows what its record holds after the print: an interrupted
// check keeps its flag. A record that is no longer a check of the list
// (changed by another program since the page was built) is not printed.
void printRow(CheckRun& run, ListPage& page, int k) {
    switch (printOneCheck(run, page.record[static_cast<std::size_t>(k)], listed)) {
    case OneCheck::Marked:
        page.flag[static_cast<std::size_t>(k)] = 'y';
        PutText("P", kFirstListRow + k - 1, kStatusColumn, 0, 1);
        break;
    case OneCheck::Refused:
        Tone(1000, 1);
        WaitKeyMessage("NOT A CHECK OF THE LIST NOW", 23);
        rebuildPage(page);
        break;
    case OneCheck::Unmarked:
        break;
    }
}

void showFirstPage(ListPage& page) {
    drawListScreen();
    buildPage(page, lastRecord(), kFirstRecord, true);
}

void runCheckList(CheckRun& run) {
    // Held while the list is open: what it shows is what the file holds, and
    // another program moves no check away meanwhile (refused with error 55).
    DataFileLock lock;
    if (lock.take(DataUse::Walk, kLocationLockList) != 0) return;
    ListPage page;
    showFirstPage(page);
    int cursor = 1;
    for (;;) {
        form.fieldCount = std::max(page.rows, 1);
        for (int k = 1; k <= form.fieldCount; ++k) {
            form.fieldRow[k] = kFirstListRow + k - 1;
            form.fieldFirst[k] = form.fieldLast[k] = kSelectionColumn;
        }
        cursor = std::clamp(cursor, 1, form.fieldCount);
        EditForm("!", cursor);
        // Single-key mode hands Esc back as the key itself.
        const std::string key = reply();
        if (key == "\x1b" || escaped() || page.rows == 0) return;
        if (key == " ") {
            toggleRow(page, cursor);
        } else if (key == "1") {
            printRow(run, page, cursor);
        } else if (key == "A" || key == "a") {
            writePageFlags(page);
            printSelectedChecks(run);
            showFirstPage(page);
            cursor = 1;
        } else if (key == "T" || key == "t") {
            printTestCheck(run);
        } else if (key == std::string(1, kPgUpMark)) {
            if (page.lastRead < kFirstRecord + 1) {
                endOfFile();
                continue;
            }
            writePageFlags(page);
            buildPage(page, page.backwards ? page.lastRead - 1 : page.scanStart, kFirstRecord, true);
            cursor = 1;
        } else if (key == std::string(1, kPgDnMark)) {
            if (page.lastRead == lastRecord()) {
                endOfFile();
                continue;
            }
            writePageFlags(page);
            buildPage(page, page.backwards ? page.scanStart : page.lastRead + 1, lastRecord(), false);
            cursor = 1;
        }
    }
}

}  // namespace

void BatchCheckPrint() {
    CheckRun run;
    run.hooks = checkScreenHooks();
    for (;;) {
        DrawBox(13, 19, 36, 79, 0, 1);
        PutText("First record number:", 14, 38, 0, 1);
        PutText("Last record number:", 15, 38, 0, 1);
        PutText("Main Account number: " + numberText(settings.activeAccount), 16, 38, 0, 1);
        PutText("Subaccount numbers:", 17, 38, 0, 1);
        PutText("Check format Macro:   CHEKFORM.CFM", 18, 38, 0, 1);
        showSelection(settings.subAccountCode, 17, 59, -1);
        SaveScreen(4);
        runForm(FieldTable::BatchCheckPrint);
        if (!acceptAccountFields(3, 4, 8)) break;
        // Taken before the format is loaded, which reuses the field texts.
        const long first = storedInteger(form.fieldText[1]);
        const long last = storedInteger(form.fieldText[2]);
        if (!LoadCheckFormat(9, run.format)) return passToEditor(run);
        printCheckBatch(run, {settings.activeAccount, settings.activeSubAccount, first, last, settings.subAccountCode});
        RestoreScreen(4);
    }
    finishCheckRun(run);
}

void TestCheckPrint() {
    CheckRun run;
    run.hooks = checkScreenHooks();
    for (;;) {
        DrawBox(16, 18, 36, 79, 0, 1);
        PutText("Check format Macro:   CHEKFORM.CFM", 17, 38, 0, 1);
        SaveScreen(4);
        // Always in the macro field, the only one.
        loadFieldTable(FieldTable::CheckRunMacro);
        int field = 1;
        std::string message(23, ' ');
        EditForm(message, field);
        if (escaped()) break;
        if (!LoadCheckFormat(1, run.format)) return passToEditor(run);
        printTestCheck(run);
        RestoreScreen(4);
    }
    finishCheckRun(run);
}

void SelectedCheckPrint() {
    CheckRun run;
    run.hooks = checkScreenHooks();
    for (;;) {
        DrawBox(14, 18, 39, 79, 0, 1);
        PutText("Account Number:  " + numberText(settings.activeAccount), 15, 41, 0, 1);
        PutText("SubAcc't Numbers:", 16, 41, 0, 1);
        PutText("Macro Name:       CHEKFORM.CFM", 17, 41, 0, 1);
        showSelection(settings.subAccountCode, 16, 58, -1);
        SaveScreen(4);
        toolkit.helpPages = "26";
        runForm(FieldTable::SelectedCheckPrint);
        if (!acceptAccountFields(1, 2, 6)) break;
        if (!openDataFile(settings.activeAccount, settings.activeSubAccount)) {
            RestoreScreen(4);
            continue;
        }
        if (!LoadCheckFormat(7, run.format)) return passToEditor(run);
        runCheckList(run);
        RestoreScreen(4);
    }
    finishCheckRun(run);
}

}  // namespace qv
