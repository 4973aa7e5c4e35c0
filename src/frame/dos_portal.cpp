#include "frame/dos_portal.h"

#include "common/error_traps.h"
#include "common/settings.h"
#include "data/data_files.h"
#include "data/name_files.h"
#include "frame/configuration.h"
#include "platform/glyphs.h"
#include "platform/system.h"
#include "screen/form_engine.h"
#include "screen/toolkit.h"

namespace qv {

namespace {

constexpr int kLocationDataListing = 1501;
constexpr int kLocationSystemListing = 1502;
constexpr int kLocationShell = 1503;

constexpr int kPathRow = 16;
constexpr int kPathFirst = 34;
constexpr int kPathLast = 71;
constexpr std::size_t kPathWidth = kPathLast - kPathFirst + 1;

// The current path as the field's initial content: without its final "/",
// and only when it fits in the field, since a longer one could not be read
// back whole and Enter would cut it. A path not shown is kept by a blank
// entry all the same.
std::string initialContent(const std::string& path) {
    std::string shown = path;
    if (!shown.empty() && shown.back() == '/') shown.pop_back();
    return shown.size() <= kPathWidth ? shown : std::string();
}

bool isBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// Replaces the path by the one the user enters; false when none was given.
bool askForPath(const char* prompt, std::string& path) {
    std::string entered = prompt + initialContent(path);
    if (!enterPath(entered)) return false;
    path = entered;
    return true;
}

// Rewrites the configuration after a path change. No printer device name
// or item 6 is handed over: a file that exists supplies its own, which are
// then in force here too, and a file created here gets empty texts for
// them, so that the next start prints to the device "LPT".
void storePathChange(int& activeAccount, int& activeSubAccount) {
    std::string device;
    std::string siblingText;
    configure(ConfigureMode::WriteTemporaryPaths, device, activeAccount, activeSubAccount, siblingText);
    if (device.empty()) return;
    settings.printerDevice = device;
    settings.siblingText = siblingText;
}

}  // namespace

bool enterPath(std::string& prompt) {
    DrawBox(15, 19, 4, 74, 0, 1);
    PutText(prompt, kPathRow, 6, 0, 1);
    PutText(platform::cp437("Ex:  /home/me/quorvale/data  ─ or ─  ."), 18, kPathFirst, 0, 1);
    setSingleField(kPathRow, kPathFirst, kPathLast);
    std::string message(23, ' ');
    int field = 1;
    EditForm(message, field);

    const std::string& typed = reply();
    if (typed == std::string(1, kEscMark) || isBlank(typed)) return false;
    // Linux names are case-sensitive: the path stays as typed.
    std::string path = typed.substr(0, typed.find_last_not_of(' ') + 1);
    if (path.back() != '/') path += '/';
    prompt = path;
    return true;
}

void dosPortal(char subLetter, int& activeAccount, int& activeSubAccount) {
    TrapScope trap(Trap::File);
    toolkit.helpPages = "30";
    switch (subLetter) {
    case 'D':
        if (!askForPath("Enter Data Drive & Path:    ", settings.dataPath)) return;
        storePathChange(activeAccount, activeSubAccount);
        readAccounts(activeAccount, activeSubAccount);
        toolkit.contextLabel = toolkit.programLabel;
        return;
    case 'P':
        if (!askForPath("Enter System Drive & Path:  ", settings.systemPath)) return;
        storePathChange(activeAccount, activeSubAccount);
        return;
    case 'd':
        ClearScreen();
        attempt(kLocationDataListing, [] { return platform::showDirectoryListing(settings.dataPath); });
        break;
    case 'p':
        ClearScreen();
        attempt(kLocationSystemListing, [] { return platform::showDirectoryListing(settings.systemPath); });
        break;
    case 'E':
        ClearScreen();
        closeAllFiles();
        PutText("Type EXIT to return to Quorvale", 1, 1, 3, 4);
        attempt(kLocationShell, [] { return platform::runInteractiveShell(); });
        break;
    default:
        break;
    }
    WaitKeyMessage("Press any key to return to Quorvale", 25);
}

}  // namespace qv
