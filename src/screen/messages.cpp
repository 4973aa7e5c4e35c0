#include "screen/messages.h"

#include <string>

#include "frame/error_traps.h"
#include "frame/program_state.h"
#include "platform/glyphs.h"
#include "screen/builtin_tables.h"
#include "screen/numbers.h"
#include "screen/toolkit.h"

namespace qv {

MessageEntry messageFor(int errorNumber) {
    for (const auto& entry : messageTable())
        if (entry.number == errorNumber) return entry;
    return MessageEntry{errorNumber, "", "", MessageKind::Error, false, false};
}

void ReportError(int errorNumber, int location) {
    const MessageEntry entry = messageFor(errorNumber);
    if (entry.emptiesPaths) {
        g.dataPath.clear();
        g.systemPath.clear();
    }
    if (entry.closesFiles) closeAllFiles();

    g.errorLevel = static_cast<int>(entry.kind) - 1;
    if (entry.kind == MessageKind::Silent) return;

    SaveScreen(0);
    Tone(2000, 1);
    Tone(1000, 1);
    DrawBox(6, 13, 26, 60, 3, 4);
    if (entry.kind == MessageKind::Warning) {
        PutText(platform::cp437("■ ■ ■  Warning Message  ■ ■ ■"), 7, 29, 3, 4);
        g.errorLevel = 1;
    } else {
        PutText(platform::cp437("■ ■ ■ ■ ERROR MESSAGE ■ ■ ■ ■"), 7, 28, 3, 4);
        PutText("Error" + numberText(errorNumber) + " in line" + numberText(location), 9, 28, 3, 4);
    }
    PutText(platform::cp437(entry.line1), 11, 28, 3, 4);
    PutText(platform::cp437(entry.line2), 12, 28, 3, 4);
    WaitKeyMessage("PRESS ANY KEY TO CONTINUE", 25);
    RestoreScreen(0);
}

}  // namespace qv
