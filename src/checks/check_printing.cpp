#include "checks/check_printing.h"

#include <string>

#include "platform/console.h"
#include "platform/error_numbers.h"
#include "screen/messages.h"
#include "screen/toolkit.h"

namespace qv {

namespace {

constexpr int kLocationAlignment = 5306;

// The two lines of the "Printing Checks" box, each over the whole width
// the box has for it.
void boxText(std::string line1, std::string line2) {
    constexpr std::size_t kWidth = 17;
    line1.resize(kWidth, ' ');
    line2.resize(kWidth, ' ');
    PutText(line1, 12, 34, 3, 4);
    PutText(line2, 13, 34, 3, 4);
}

// Esc while a printer command still has the job: the box asks whether to
// stop it; Y stops it, N or Esc goes on waiting.
bool stopCommandAsked() {
    boxText("Stop the printer", "command? (Y/N)");
    for (;;) {
        const std::string key = platform::readKey(1000);
        if (key == "Y" || key == "y") return true;
        if (key == "N" || key == "n" || key == "\x1b") break;
    }
    boxText("Printing Checks", "Press Esc to Quit");
    return false;
}

}  // namespace

CheckRunHooks checkScreenHooks() {
    CheckRunHooks hooks;
    hooks.printingShown = [] {
        SaveScreen(2);
        DrawBox(10, 15, 32, 52, 3, 4);
        boxText("Printing Checks", "Press Esc to Quit");
    };
    hooks.printingDone = [] { RestoreScreen(2); };
    hooks.alignmentWarning = [] { ReportError(platform::kAlignCheck, kLocationAlignment); };
    // One waiting key after each check sent; a key other than Esc is dropped.
    hooks.stopAsked = [] { return platform::readKey(0) == "\x1b"; };
    hooks.screenSeen = [] { platform::presentScreen(); };
    hooks.jobWait = [] { return !platform::escapeDuringWork() || !stopCommandAsked(); };
    hooks.passesSilently = [](int error) { return messageFor(error).kind == MessageKind::Silent; };
    hooks.documentWritten = [](const std::string& file) { printedToNote(file); };
    return hooks;
}

bool PrintCheck(CheckRun& run, bool test) {
    run.hooks = checkScreenHooks();
    return sendCheck(run, test);
}

}  // namespace qv
