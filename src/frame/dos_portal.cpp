#include "frame/dos_portal.h"

#include "data/name_files.h"
#include "frame/configuration.h"
#include "frame/error_traps.h"
#include "frame/program_state.h"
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

// The path changes hand the printer device and line-13 item 6 in force to
// the configuration, so that a CONFIG.QV7 created here still names a real
// printer port; an existing file supplies its own values.
void dosPortal(char subLetter, int& activeAccount, int& activeSubAccount) {
    TrapScope trap(Trap::File);
    g.helpPages = "30";
    switch (subLetter) {
    case 'D':
        if (!askForPath("Enter Data Drive & Path:    ", g.dataPath)) return;
        configure(1, g.printerDevice, activeAccount, activeSubAccount, g.configItem6);
        readAccounts(activeAccount, activeSubAccount);
        g.contextLabel = g.programLabel;
        return;
    case 'P':
        if (!askForPath("Enter System Drive & Path:  ", g.systemPath)) return;
        configure(1, g.printerDevice, activeAccount, activeSubAccount, g.configItem6);
        return;
    case 'd':
        ClearScreen();
        attempt(kLocationDataListing, [] { return platform::showDirectoryListing(g.dataPath); });
        break;
    case 'p':
        ClearScreen();
        attempt(kLocationSystemListing, [] { return platform::showDirectoryListing(g.systemPath); });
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
