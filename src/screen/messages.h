// Error and warning messages.
#pragma once

#include <string_view>

namespace qv {

enum class MessageKind { Error = 1, Silent = 2, Retry = 3, Warning = 4 };

struct MessageEntry {
    int number;
    std::string_view line1;  // UTF-8 source text
    std::string_view line2;
    MessageKind kind;
    bool emptiesPaths;
    bool closesFiles;
};

// Entry of an error number (numbers not in the table: empty error).
MessageEntry messageFor(int errorNumber);

// Shows the message of the error number (or nothing) and sets errorLevel:
// 0 error, 1 silent or warning, 2 retry. location is the stable number of
// the failing step, shown after "in line". A detail (UTF-8, for example what
// a failed printer command said) is shown on the row between that line and
// the message; an empty one shows nothing there.
void ReportError(int errorNumber, int location, std::string_view detail = {});

// "RECORDS ARE OUT OF ORDER. SORT!" until a key is pressed.
void outOfOrderNotice();

// The file that a PDF printer destination wrote (UTF-8; its name without
// the directory) as the note of the status area (showStatusNote).
void printedToNote(std::string_view file);

// Makes ReportError the report of every error trap, and the status area
// the place of the data notes.
void installMessages();

}  // namespace qv
