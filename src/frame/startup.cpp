/*
 * Sets up the program state and then runs one selected function per turn. startUp loads the
 * built-in defaults, looks at the QV7 environment variable, runs the configuration and reads
 * accounts and titles. dispatchLoop then repeats dispatchOnce, which takes a code from
 * g.pendingCode or the menu and passes it to another program, the quit routine, the DOS portal or
 * an entry of kFunctions. The global g carries the state between these steps, so startUp must come
 * before the loop.
 */
#include "frame/startup.h"

#include <string_view>

#include "checks/check_format.h"
#include "checks/check_runs.h"
#include "data/name_files.h"
#include "exchange/export_data.h"
#include "exchange/import_data.h"
#include "exchange/transfer_data.h"
#include "frame/configuration.h"
#include "frame/dos_portal.h"
#include "frame/error_traps.h"
#include "frame/handoff.h"
#include "frame/program_state.h"
#include "frame/quit.h"
#include "graph/graph_setup.h"
#include "platform/glyphs.h"
#include "platform/system.h"
#include "screen/builtin_tables.h"
#include "screen/calculator.h"
#include "screen/dates.h"
#include "screen/form_engine.h"
#include "screen/help_viewer.h"
#include "screen/menu.h"
#include "screen/messages.h"

namespace qv {

namespace {

// Location numbers of the steps that may fail.
constexpr int kLocationQv7 = 1105;

// Functions of this program by selection code, apart from the DOS portal,
// which takes any sub letter. A code that is not listed names no function
// and leads back to the menu bar without a message.
struct FunctionEntry {
    std::string_view code;
    void (*run)();
};

void runNewDataDisk() { newDataDisk(g.activeAccount, g.activeSubAccount); }

// Codes are compared exactly, letter case included, so "Ui" is reached only with a small i.
constexpr FunctionEntry kFunctions[] = {
    {"UN", runNewDataDisk},
    {"UE", ExportData},
    {"Ui", ImportData},
    {"UT", TransferData},
    {"PC", RunCheckingGraph},
    {"PI", RunInvestmentGraph},
    {"WB", BatchCheckPrint},
    {"WS", SelectedCheckPrint},
    {"WT", TestCheckPrint},
    {"WC", EditCheckFormat},
};

void (*functionFor(std::string_view code))() {
    for (const auto& f : kFunctions)
        if (f.code == code) return f.run;
    return nullptr;
}

}  // namespace

// Entries are taken by position, so their order in builtinDefaults matters: entry 3 is the active
// account and entry 16 the active sub-account.
void loadDefaults() {
    auto d = builtinDefaults();
    auto number = [&](int i) { return d[i].number; };
    auto text = [&](int i) { return platform::cp437(d[i].text); };
    g.workRows = number(0);
    g.workColumns = number(1);
    g.unusedDefault = number(2);
    g.activeAccount = number(3);
    g.startField = number(4);
    g.toolkitState = number(5);
    g.nameListLoaded = number(6);
    g.graphIndexAccount = number(7);
    g.errorLevel = number(8);
    g.printerDevice = text(9);
    g.currency = text(10);
    g.configItem6 = text(11);
    g.clockFlag = text(12);
    g.screenTitle = text(13);
    g.dateFormatText = text(14);
    g.dateOrder = number(15);
    g.activeSubAccount = number(16);
    g.insertMode = number(17);
    g.accountNumberText = text(18);
    g.formEngineState = number(19);
    g.pendingCode = text(20);
    g.screenMode = text(21);
    auto colours = builtinColours();
    for (std::size_t i = 0; i < g.colourTable.size(); ++i) g.colourTable[i] = colours[i];
}

// The vectors are empty afterwards, so a function must size them again before it indexes them.
void releaseWorkingArrays() {
    g.workReals.clear();
    g.workDoubles.clear();
    g.workIntegers.clear();
    g.workTexts.clear();
}

namespace {

// One element more than the size makes indices 1 to the size valid: 10 columns give indices 0 to
// 10. The sizes come from loadDefaults, which must run first.
void createWorkingArrays() {
    g.workReals.assign(g.workRows + 1, std::vector<float>(g.workColumns + 1, 0.0f));
    g.workDoubles.assign(g.workRows + 1, 0.0);
    g.workIntegers.assign(g.workColumns + 1, 0);
    g.workTexts.assign(g.workColumns + 1, std::string());
}

// Keeps the low eight bits, so 258 gives the same character as 2. For 0 the text holds one null
// character and is not empty.
std::string subAccountByte() { return std::string(1, static_cast<char>(g.activeSubAccount & 0xFF)); }

}  // namespace

void startUp() {
    installHelpViewer();
    loadDefaults();
    createWorkingArrays();
    g.lineEnd = "\r";
    g.dataPath.clear();
    g.systemPath.clear();

    std::string qv7 = platform::getEnvironment("QV7");
    if (qv7.empty()) {
        trapError(157, kLocationQv7);
    } else if (std::string_view("SDF").find(qv7[0]) != std::string_view::npos) {
        // The value SUE sets the screen mode to S and leaves UE as the pending code, which
        // dispatchOnce takes instead of calling RunMenu. A single letter leaves no pending code.
        g.screenMode = qv7.substr(0, 1);
        g.pendingCode = qv7.size() >= 2 ? qv7.substr(qv7.size() - 2) : std::string();
        RunMenu(g.activeAccount, qv7, 1);
    }

    configure(0, g.printerDevice, g.activeAccount, g.activeSubAccount, g.configItem6);
    g.subAccountCode = subAccountByte();
    readAccounts(g.activeAccount, g.activeSubAccount);
    readTitles(g.activeAccount, g.activeSubAccount);
    installDataPopups();
    installCalculatorPopups();

    int month = 0, day = 0, year = 0;
    GetDateParts(month, day, year, 0);
    g.workDate1 = {month, day, year};
    g.workDate2 = {month, day, year};
}

// The list holds the count, then three numbers per field: field 1 is at 1 to 3, field 2 at 4 to 6.
// A table of n fields therefore needs 3n + 1 numbers.
void loadFieldTable(FieldTable table) {
    auto list = builtinFieldTable(table);
    g.fieldCount = list[0];
    for (int k = 1; k <= g.fieldCount; ++k) {
        g.fieldRow[k] = list[3 * k - 2];
        g.fieldFirst[k] = list[3 * k - 1];
        g.fieldLast[k] = list[3 * k];
    }
}

void runForm(FieldTable table) {
    loadFieldTable(table);
    // When the first field is eight columns wide (10 to 17 differ by 7), entry starts in field 2,
    // unless startField is 999.
    int start = (g.fieldLast[1] - g.fieldFirst[1] == 7 && g.startField != 999) ? 2 : 1;
    std::string message(23, ' ');
    EditForm(message, start);
    g.startField = start;
}

void dispatchOnce() {
    g.workCounter1 = 1;
    g.workCounter2 = 1;
    g.nameListLoaded = 0;
    g.clockEnabled = 1;
    releaseWorkingArrays();
    g.graphIndexAccount = 99;
    g.lineEnd = "\r";
    g.subAccountCode = subAccountByte();
    g.frameShown = 1;

    if (!g.pendingCode.empty()) {
        reply() = g.pendingCode;
    } else {
        RunMenu(g.activeAccount, reply(), 0);
    }
    std::string code = reply();
    // Cleared before anything runs, so that a function that ends with BackToMenu is not started
    // again on the next turn.
    g.pendingCode.clear();
    if (code.empty()) return;

    // Only the first and last characters count; a code of one letter uses it as both.
    const char mainLetter = code.front();
    const char subLetter = code.back();
    g.programLabel = "Utilities Program   ";
    g.contextLabel = mainLetter == 'C' ? g.accountLabel : g.programLabel;

    if (std::string_view("ACIGMNOS").find(mainLetter) != std::string_view::npos) {
        g.pendingCode = code;
        // Returns only when the start failed; the same code is then tried
        // again unless the user gave up with Esc.
        if (!handOff(mainLetter, subLetter)) g.pendingCode.clear();
        return;
    }
    if (mainLetter == 'Q') quitProgram(g.printerDevice, g.activeAccount, g.activeSubAccount, g.configItem6);
    if (mainLetter == 'W') {
        g.nameListLoaded = 0;
        g.checkTotal1 = g.checkTotal2 = 0;
        g.checkCounter = 0;
        g.checkOption1 = g.checkOption2 = "N";
    }
    // The portal takes every sub letter: one it does not know still ends
    // with its key prompt.
    if (mainLetter == 'D') dosPortal(subLetter, g.activeAccount, g.activeSubAccount);
    if (mainLetter == 'P' || mainLetter == 'U' || mainLetter == 'W') {
        std::string selection{mainLetter, subLetter};
        if (auto run = functionFor(selection)) run();
    }
}

void dispatchLoop() {
    for (;;) {
        // The try stands inside the loop, so that BackToMenu ends just the current turn. Other
        // exceptions leave the loop.
        try {
            dispatchOnce();
        } catch (const BackToMenu&) {
            // A serious error abandoned the function; the menu bar follows.
        }
    }
}

}  // namespace qv
