#include "checks/check_printing.h"

#include "platform/console.h"
#include "screen/messages.h"
#include "screen/toolkit.h"

namespace qv {

namespace {

constexpr int kLocationAlignment = 5306;
constexpr int kAlignmentWarning = 156;

}  // namespace

CheckRunHooks checkScreenHooks() {
    CheckRunHooks hooks;
    hooks.printingShown = [] {
        SaveScreen(2);
        DrawBox(10, 15, 32, 52, 3, 4);
        PutText("Printing Checks", 12, 34, 3, 4);
        PutText("Press Esc to Quit", 13, 34, 3, 4);
    };
    hooks.printingDone = [] { RestoreScreen(2); };
    hooks.alignmentWarning = [] { ReportError(kAlignmentWarning, kLocationAlignment); };
    // One waiting key after each line; a key other than Esc is dropped.
    hooks.stopAsked = [] { return platform::readKey(0) == "\x1b"; };
    hooks.screenSeen = [] { platform::presentScreen(); };
    hooks.passesSilently = [](int error) { return messageFor(error).kind == MessageKind::Silent; };
    hooks.documentWritten = [](const std::string& file) { printedToNote(file); };
    return hooks;
}

bool PrintCheck(CheckRun& run, bool test) {
    run.hooks = checkScreenHooks();
    return sendCheck(run, test);
}

}  // namespace qv
