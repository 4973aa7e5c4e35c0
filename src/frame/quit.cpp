/*
 * Ends the program, or pauses it while the user changes the data disk. quitProgram deletes scratch
 * files, calls configure one last time, closes the files and gives up the process. newDataDisk
 * closes the files too, but then waits for a key and reads the accounts again.
 */
#include "frame/quit.h"

#include <cstdlib>

#include "common/error_traps.h"
#include "common/settings.h"
#include "data/data_files.h"
#include "data/name_files.h"
#include "frame/configuration.h"
#include "platform/console.h"
#include "platform/files.h"
#include "screen/toolkit.h"

namespace qv {

namespace {

// Each deletion has its own number, so that the trap can tell which of the three failed.
constexpr int kLocationDeleteSort = 1401;
constexpr int kLocationDeleteDataProbe = 1402;
constexpr int kLocationDeleteSystemProbe = 1403;

}  // namespace

void quitProgram(std::string& printerDevice, int& activeAccount, int& activeSubAccount, std::string& siblingText) {
    TrapScope trap(Trap::File);
    // Scratch files of this program and its siblings; a missing one is silent.
    attempt(kLocationDeleteSort, [] { return platform::deleteFile(settings.dataPath + "SORT.DAT"); });
    attempt(kLocationDeleteDataProbe, [] { return platform::deleteFile(settings.dataPath + "ERASE.ME"); });
    attempt(kLocationDeleteSystemProbe, [] { return platform::deleteFile(settings.systemPath + "ERASE.ME"); });
    configure(ConfigureMode::DropTemporaryPaths, printerDevice, activeAccount, activeSubAccount, siblingText);
    closeAllFiles();
    ClearScreenRaw(rawAttribute(7, 0));
    platform::console().endProgram(0);
    std::abort();  // endProgram does not return; the compiler cannot see it through the virtual call
}

void newDataDisk(int activeAccount, int activeSubAccount) {
    // The files are closed before the prompt, so that none is still open on the disk being taken
    // out.
    closeAllFiles();
    DrawBox(12, 16, 43, 73, 0, 1);
    PutText("CHANGE DATA FLOPPY DISK NOW", 14, 45, 0, 1);
    WaitKeyMessage("CHANGE DATA FLOPPY DISK, THEN PRESS SOMETHING", 25);
    readAccounts(activeAccount, activeSubAccount);
}

}  // namespace qv
