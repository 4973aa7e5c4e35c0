/*
 * Turns error numbers into messages on screen and shows short notes about printing and record
 * order. ReportError looks up the number, carries out the side effects its table entry asks for,
 * sets errors.errorLevel and, unless the entry is silent, shows a box until a key is pressed.
 * installMessages registers it and showStatusNote as handlers for other layers. The boxes are
 * drawn over a saved screen that is put back afterwards.
 */
#include "screen/messages.h"

#include <algorithm>
#include <string>

#include "common/error_traps.h"
#include "common/numbers.h"
#include "common/settings.h"
#include "data/data_files.h"
#include "platform/console.h"
#include "platform/glyphs.h"
#include "screen/builtin_tables.h"
#include "screen/form_engine.h"
#include "screen/toolkit.h"

namespace qv {

// The first entry with the number wins. An unknown number still gives an error box, with number
// and location but no text, and it neither empties paths nor closes files.
MessageEntry messageFor(int errorNumber) {
    for (const auto& entry : messageTable())
        if (entry.number == errorNumber) return entry;
    return MessageEntry{errorNumber, "", "", MessageKind::Error, false, false};
}

namespace {

// From column 28 this reaches column 59, just inside the right edge of the box at column 60.
constexpr std::size_t kMessageColumns = 32;

// A C1 control character (U+0080 to U+009F) in UTF-8.
bool c1Control(std::string_view text, std::size_t at) {
    // Must be tested before the general case in detailLine, which would keep both bytes because
    // they are above 32.
    return at + 1 < text.size() && static_cast<unsigned char>(text[at]) == 0xC2 &&
           static_cast<unsigned char>(text[at + 1]) >= 0x80 && static_cast<unsigned char>(text[at + 1]) <= 0x9F;
}

// The detail as the box shows it: CP437, control characters dropped (a tab
// still parts two words, a terminal colour sequence goes whole), surrounding
// blanks cut, at most the columns of a message line.
std::string detailLine(std::string_view utf8Detail) {
    std::string text;
    for (std::size_t i = 0; i < utf8Detail.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8Detail[i]);
        if (c == 0x1B && i + 1 < utf8Detail.size() && utf8Detail[i + 1] == '[') {
            // Skips to the closing byte, which the outer loop then steps over: ESC [31mBAD leaves
            // "BAD". A sequence that never closes takes the rest of the text with it.
            i += 2;
            while (i < utf8Detail.size() && (utf8Detail[i] < 0x40 || utf8Detail[i] > 0x7E)) ++i;
        } else if (c == '\t') {
            text += ' ';
        } else if (c1Control(utf8Detail, i)) {
            ++i;
        } else if (c >= 32 && c != 127) {
            // Bytes from 128 up are kept, so UTF-8 characters reach the conversion whole.
            text += static_cast<char>(c);
        }
    }
    // Converted before the cut, so that 32 counts columns and no character is split.
    std::string line = platform::cp437(text);
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    line.erase(0, first);
    line.resize(std::min(line.size(), kMessageColumns));
    // Trimmed after the cut, which may itself end on a blank. The line holds at least one
    // non-blank here.
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

}  // namespace

void installMessages() {
    installErrorReport(ReportError);
    installDataNote(showStatusNote);
}

void ReportError(int errorNumber, int location, std::string_view detail) {
    const MessageEntry entry = messageFor(errorNumber);
    // Emptying paths and closing files come before the silent return, so entries without a box
    // have these effects too.
    if (entry.emptiesPaths) {
        settings.dataPath.clear();
        settings.systemPath.clear();
    }
    if (entry.closesFiles) closeAllFiles();

    // Follows the order of the values in MessageKind; warnings are set to 1 explicitly further
    // down.
    errors.errorLevel = static_cast<int>(entry.kind) - 1;
    if (entry.kind == MessageKind::Silent) return;

    // Slot 0 belongs to this box, so an error inside a screen that uses slot 1 leaves that picture
    // alone.
    SaveScreen(0);
    Tone(2000, 1);
    Tone(1000, 1);
    DrawBox(6, 13, 26, 60, 3, 4);
    if (entry.kind == MessageKind::Warning) {
        PutText(platform::cp437("■ ■ ■  Warning Message  ■ ■ ■"), 7, 29, 3, 4);
        errors.errorLevel = 1;
    } else {
        PutText(platform::cp437("■ ■ ■ ■ ERROR MESSAGE ■ ■ ■ ■"), 7, 28, 3, 4);
        PutText("Error" + numberText(errorNumber) + " in line" + numberText(location), 9, 28, 3, 4);
    }
    if (!detail.empty()) PutText(detailLine(detail), 10, 28, 3, 4);
    PutText(platform::cp437(entry.line1), 11, 28, 3, 4);
    PutText(platform::cp437(entry.line2), 12, 28, 3, 4);
    WaitKeyMessage("PRESS ANY KEY TO CONTINUE", 25);
    RestoreScreen(0);
}

void printedToNote(std::string_view file) {
    const std::size_t slash = file.find_last_of('/');
    if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
    const std::string name = platform::cp437(file);
    const std::string note = "PRINTED TO " + name;
    constexpr std::size_t kWidth = 23;  // the status area
    // "PRINTED TO " takes 11 columns, so names of up to 12 get the full note. Names of 13 to 23
    // stand alone, and longer ones keep their last 23 characters.
    if (note.size() <= kWidth) {
        showStatusNote(note);
    } else {
        // The end of a long name, where -2, -3 ... stand.
        showStatusNote(name.size() <= kWidth ? name : name.substr(name.size() - kWidth));
    }
}

void outOfOrderNotice() {
    SaveScreen(1);
    DrawBox(7, 11, 15, 50, 3, 4);
    // 31 characters from column 17 end at column 47, inside the box that spans columns 15 to 50.
    PutText("RECORDS ARE OUT OF ORDER. SORT!", 9, 17, 3, 4);
    WaitKey();
    RestoreScreen(1);
}

}  // namespace qv
