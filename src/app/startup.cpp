/*
 * Brings the utilities program up and then turns selection codes into function calls. startUp
 * loads the built-in defaults, takes mode and code from QV7 and reads configuration, accounts and
 * titles; dispatchLoop then repeats dispatchOnce, which gets its code from dispatch.pendingCode
 * or, when that is empty, from the menu. The first letter of a code picks hand-off, quit, portal
 * or the function table, and the last letter the function within it. runToTheEnd wraps a whole run
 * and turns an escaping exception into a message and an exit status.
 */
#include "app/startup.h"

#include <exception>
#include <string_view>

#include "checks/check_format.h"
#include "checks/check_print_engine.h"
#include "checks/check_runs.h"
#include "common/error_traps.h"
#include "common/settings.h"
#include "data/data_files.h"
#include "data/dates.h"
#include "data/name_files.h"
#include "exchange/export_data.h"
#include "exchange/import_data.h"
#include "exchange/transfer_data.h"
#include "frame/configuration.h"
#include "frame/dos_portal.h"
#include "frame/handoff.h"
#include "frame/quit.h"
#include "graph/chart_output.h"
#include "graph/graph_request.h"
#include "graph/graph_setup.h"
#include "platform/console.h"
#include "platform/error_numbers.h"
#include "platform/glyphs.h"
#include "platform/system.h"
#include "screen/builtin_tables.h"
#include "screen/calculator.h"
#include "screen/form_engine.h"
#include "screen/help_viewer.h"
#include "screen/macro_files.h"
#include "screen/menu.h"
#include "screen/messages.h"
#include "screen/name_lists.h"
#include "screen/toolkit.h"

namespace qv {

DispatchState dispatch;

void resetDispatch() { dispatch = DispatchState{}; }

void resetProgramState() {
    resetErrors();
    resetSettings();
    resetToolkit();
    resetForm();
    resetCalculator();
    resetMacros();
    resetDataFiles();
    resetNameFiles();
    resetNameListDisplay();
    resetCheckWriter();
    resetGraphSession();
    resetChartChannel();
    resetDispatch();
    // Errors are shown on the screen from the start.
    installMessages();
}

namespace {

// Location numbers of the steps that may fail.
constexpr int kLocationQv7 = 1105;

// Functions of this program by selection code, apart from the DOS portal,
// which takes any sub letter. A code that is not listed names no function
// and leads back to the menu bar without a message.
struct FunctionEntry {
    // Main letter and sub letter, compared exactly and with regard to case, so the small i of "Ui"
    // matters.
    std::string_view code;
    void (*run)();
};

// Gives newDataDisk, which takes arguments, the plain signature the table needs. The accounts are
// read at the moment of the call, so the current ones are used.
void runNewDataDisk() { newDataDisk(settings.activeAccount, settings.activeSubAccount); }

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

// Returns null for a code the table does not hold, so the result must be tested before it is
// called.
void (*functionFor(std::string_view code))() {
    for (const auto& f : kFunctions)
        if (f.code == code) return f.run;
    return nullptr;
}

}  // namespace

// Entries are taken by position, so the order of the built-in table and the indices here must
// change together. Texts are converted to code page 437 on the way in.
void loadDefaults() {
    auto d = builtinDefaults();
    auto number = [&](int i) { return d[i].number; };
    auto text = [&](int i) { return platform::cp437(d[i].text); };
    dispatch.workRows = number(0);
    dispatch.workColumns = number(1);
    dispatch.unusedDefault = number(2);
    settings.activeAccount = number(3);
    form.startField = number(4);
    toolkit.toolkitState = number(5);
    nameFiles.nameListLoaded = number(6);
    graphSession.graphIndexAccount = number(7);
    errors.errorLevel = number(8);
    settings.printerDevice = text(9);
    settings.currency = text(10);
    settings.siblingText = text(11);
    settings.clockFlag = text(12);
    toolkit.screenTitle = text(13);
    settings.dateFormatText = text(14);
    settings.dateOrder = number(15);
    settings.activeSubAccount = number(16);
    settings.insertMode = number(17);
    settings.accountNumberText = text(18);
    form.formEngineState = number(19);
    dispatch.pendingCode = text(20);
    settings.screenMode = text(21);
    auto colours = builtinColours();
    // The size of colourTable sets the count, so builtinColours must supply at least that many
    // entries.
    for (std::size_t i = 0; i < settings.colourTable.size(); ++i) settings.colourTable[i] = colours[i];
}

void releaseWorkingArrays() {
    dispatch.workReals.clear();
    dispatch.workDoubles.clear();
    dispatch.workIntegers.clear();
    dispatch.workTexts.clear();
}

namespace {

// Each dimension gets one entry more than its size, so that the indices 0 to workRows and 0 to
// workColumns are valid: 300 rows make 301 entries. loadDefaults must have run, since it sets both
// sizes.
void createWorkingArrays() {
    dispatch.workReals.assign(dispatch.workRows + 1, std::vector<float>(dispatch.workColumns + 1, 0.0f));
    dispatch.workDoubles.assign(dispatch.workRows + 1, 0.0);
    dispatch.workIntegers.assign(dispatch.workColumns + 1, 0);
    dispatch.workTexts.assign(dispatch.workColumns + 1, std::string());
}

// The low byte of the sub-account as a one-character string: 65 gives "A", and 0 gives a string
// holding one zero byte, not an empty one.
std::string subAccountByte() { return std::string(1, static_cast<char>(settings.activeSubAccount & 0xFF)); }

}  // namespace

void startUp() {
    installMessages();
    installHelpViewer();
    loadDefaults();
    createWorkingArrays();
    graphSession.lineEnd = "\r";
    settings.dataPath.clear();
    settings.systemPath.clear();

    std::string qv7 = platform::getEnvironment("QV7");
    if (qv7.empty()) {
        trapError(platform::kImproperInstallation, kLocationQv7);
    } else if (std::string_view("SDF").find(qv7[0]) != std::string_view::npos) {
        // The first character is the screen mode and the last two are the function to run: "SUE"
        // sets mode "S" and pending code "UE". A lone mode letter leaves the code empty, so the
        // first turn of the loop opens the menu.
        settings.screenMode = qv7.substr(0, 1);
        dispatch.pendingCode = qv7.size() >= 2 ? qv7.substr(qv7.size() - 2) : std::string();
        RunMenu(settings.activeAccount, qv7, 1);
    }

    configure(ConfigureMode::Read, settings.printerDevice, settings.activeAccount, settings.activeSubAccount, settings.siblingText);
    // Derived only after configure has run, from the sub-account as it then stands; dispatchOnce
    // derives it again on every turn.
    settings.subAccountCode = subAccountByte();
    readAccounts(settings.activeAccount, settings.activeSubAccount);
    readTitles(settings.activeAccount, settings.activeSubAccount);
    installDataPopups();
    installCalculatorPopups();

    int month = 0, day = 0, year = 0;
    GetDateParts(month, day, year, 0);
    dataFiles.workDate1 = {month, day, year};
    dataFiles.workDate2 = {month, day, year};
}

void dispatchOnce() {
    nameFiles.nameListLoaded = 0;
    form.clockEnabled = 1;
    releaseWorkingArrays();
    graphSession.graphIndexAccount = 99;
    graphSession.lineEnd = "\r";
    settings.subAccountCode = subAccountByte();
    toolkit.frameShown = 1;

    // A waiting code goes in front of the menu. Either way the code ends up in reply(), so the
    // steps below need not know where it came from.
    if (!dispatch.pendingCode.empty()) {
        reply() = dispatch.pendingCode;
    } else {
        RunMenu(settings.activeAccount, reply(), 0);
    }
    std::string code = reply();
    // Cleared before anything runs, so that a code is used once and the next turn goes to the
    // menu; the hand-off below puts it back on purpose.
    dispatch.pendingCode.clear();
    // front() and back() below need at least one character.
    if (code.empty()) return;

    const char mainLetter = code.front();
    // For "UE" the letters are U and E; a code of one letter, such as "Q", gives the same letter
    // for both.
    const char subLetter = code.back();
    toolkit.programLabel = "Utilities Program   ";
    toolkit.contextLabel = mainLetter == 'C' ? toolkit.accountLabel : toolkit.programLabel;

    if (std::string_view("ACIGMNOS").find(mainLetter) != std::string_view::npos) {
        dispatch.pendingCode = code;
        // Returns only when the start failed; the same code is then tried
        // again unless the user gave up with Esc.
        if (!handOff(mainLetter, subLetter)) dispatch.pendingCode.clear();
        return;
    }
    // Q matches none of the tests that follow, so if quitProgram returns, this turn simply ends
    // and the loop goes on.
    if (mainLetter == 'Q')
        quitProgram(settings.printerDevice, settings.activeAccount, settings.activeSubAccount, settings.siblingText);
    if (mainLetter == 'W') {
        // Each check function starts a run of its own. With printerPrepared false, sendCheck opens
        // the printer and sends the setup codes before the first check, and with
        // alignmentPromptShown false it gives the alignment warning again.
        nameFiles.nameListLoaded = 0;
        checkWriter.checkTotal1 = checkWriter.checkTotal2 = 0;
        checkWriter.checkCounter = 0;
        checkWriter.printerPrepared = checkWriter.alignmentPromptShown = false;
    }
    // The portal takes every sub letter: one it does not know still ends
    // with its key prompt.
    if (mainLetter == 'D') dosPortal(subLetter, settings.activeAccount, settings.activeSubAccount);
    if (mainLetter == 'P' || mainLetter == 'U' || mainLetter == 'W') {
        std::string selection{mainLetter, subLetter};
        // An unlisted pair such as "PX" yields null and is passed over, which leads to the next
        // turn.
        if (auto run = functionFor(selection)) run();
    }
}

void dispatchLoop() {
    for (;;) {
        // The try block stands inside the loop, so an abandoned function costs one turn and not
        // the program. Anything other than BackToMenu passes through to runToTheEnd.
        try {
            dispatchOnce();
        } catch (const BackToMenu&) {
            // A serious error abandoned the function; the menu bar follows.
        }
    }
}

int runToTheEnd(const std::function<void()>& program, std::string& said) {
    std::string why;
    try {
        program();
        return 0;
    } catch (const std::exception& e) {
        why = e.what();
    } catch (const BackToMenu&) {
        why = "an error with no menu to go back to";
    } catch (...) {
        why = "an unexpected error";
    }
    // The console is suspended before the message is handed back, because the caller writes it to
    // standard error, where the full screen would be in its way.
    platform::console().suspend();
    said = "UTILQV7.OVL: " + why + "\n";
    return kInternalFaultStatus;
}

}  // namespace qv
