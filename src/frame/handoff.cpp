#include "frame/handoff.h"

#include "common/error_traps.h"
#include "common/settings.h"
#include "platform/console.h"
#include "platform/system.h"
#include "screen/toolkit.h"

namespace qv {

namespace {
constexpr int kLocationSetQv7 = 1202;
constexpr int kLocationStart = 1205;
}  // namespace

std::string programFileFor(char mainLetter, char subLetter) {
    if (mainLetter == 'W' || mainLetter == 'P' || mainLetter == 'U') return "UTILQV7.OVL";
    if (mainLetter == 'S') return subLetter == 'N' ? "QUORVALE" : "SETUPQV7.OVL";
    return "QUORVALE.EXE";
}

bool handOff(char mainLetter, char subLetter) {
    TrapScope trap(Trap::File);
    const std::string value = settings.screenMode + std::string{mainLetter, subLetter};
    // A failure is reported; the start is attempted all the same.
    int error = platform::setEnvironment("QV7", value);
    if (error != 0) trapError(error, kLocationSetQv7);

    DrawBox(12, 16, 28, 59, 9, 10);
    PutText("Loading Module. Please Wait.", 14, 30, 9, 10);
    platform::presentScreen();

    error = platform::startProgram(settings.systemPath + programFileFor(mainLetter, subLetter));
    if (error == 0) platform::console().endProgram(0);  // the loader took over
    trapError(error, kLocationStart);

    PutText("Program wasn't found. Change", 14, 30, 9, 10);
    PutText("System disk and try again.", 15, 30, 9, 10);
    // Esc gives up; any other key tries the start again.
    return WaitKey() != "\x1b";
}

}  // namespace qv
