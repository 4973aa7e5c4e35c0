// Import without a screen: the lines of a delimited or fixed-column text
// file checked one by one and appended as records to a data file, split
// transactions rebuilt.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "data/record.h"
#include "exchange/record_walk.h"

namespace qv {

// One line of an import file as read. A number item that is not a number
// reads as NaN, which fails the check of its field.
struct ImportLine {
    bool complete = true;  // the line holds exactly the items of its layout
    char kind = ' ';
    double month = 0, day = 0, year = 0;
    double checkNumber = 0;  // checking layout only
    char markA = ' ', markB = ' ';
    double group = 0;
    double subAccount = 0;   // checking layout only
    std::string payee = std::string(kPayeeLength, ' ');
    double amount = 0;
    char mainKind = ' ';     // checking layout only
    double quantity = 0;     // investment layout only
};

ImportLine readDelimitedLine(std::string_view line, bool investment);
ImportLine readUndelimitedLine(std::string_view line, bool investment);
// A line that holds nothing (blanks, or the end-of-file mark of DOS editors).
bool isEmptyLine(std::string_view line);

// What the import keeps from line to line.
struct ImportState {
    bool investment = false;     // the receiving file is the investment file
    bool splitOpen = false;      // a split group is open
    char splitKind = 0;          // its main kind
    double month = 0, day = 0, year = 0;  // date of its first line, as read
    double checkNumber = 0;      // check number of its first line, as read
    double splitSum = 0;         // sum of its stored parts
    long firstPart = 0;          // record number its first part was to get
};

// A line read as a split part of a checking or bills file opens a split
// group when none is open, before the line is checked: the group takes the
// line's date, check number and main kind as read, even when the line then
// fails and is skipped.
void openSplitGroup(const ImportLine& line, ImportState& state);
// Checks a line and builds its record in the working record, for the record
// number nextRecord; empty when it passes, otherwise the message. Inside an
// open split group the line takes the group's date and check number, which
// must be good ones; the main line of a group of another kind deletes the
// group's stored parts.
std::string checkImportLine(const ImportLine& line, ImportState& state);
// Appends the working record to the receiving file and keeps the split
// state; the system's error number when it could not be written.
int storeImportRecord(ImportState& state);
// The split parts that end the receiving file, from record `first` on,
// become deleted records ("Z").
void deleteTrailingParts(long first);
// The stored parts of the open split group become deleted records; the
// group is closed.
void deleteSplitParts(ImportState& state);

struct ImportRequest {
    int account = 0;              // receiving account; 0 the investment file
    std::string receivingPath;    // directory of its data file ("" or ending with "/")
    bool receivingOpen = false;   // its data file is open already (for the checks of a screen)
    bool delimited = true;
    std::string inputName;        // the file read, path and name
};

// What becomes of a line that failed its check.
enum class LineAnswer {
    Skip,     // go on with the next line
    Abandon,  // stop the import
    Recheck,  // check the line again (a split error has closed the group meanwhile)
};

// Whoever runs the import: where it is, and what to do with a bad line.
struct ImportCallbacks {
    ProgressReport progress;            // the line reached ("LINE"); false stops the import
    std::function<bool()> keepReading;  // asked inside long input; false stops the import
    // A line that failed its check, by its number in the file, with the
    // message; without it a bad line abandons the import.
    std::function<LineAnswer(long lineNumber, const std::string& message)> askAboutLine;
    // The answer about a line is final (asked once more after a skipped
    // main line of a split group, whose parts go first).
    std::function<void()> doneAsking;
};

// Appends the records of the input's good lines to the receiving data file
// under its lock, then writes its start record with the balance 0. One that
// stops early keeps what it stored, but no split part without its main
// record; its start record stays as it was. NotOpened when the input could
// not be opened (error 64: no ordinary file). records counts the records
// stored.
ExchangeResult importRecords(const ImportRequest& request, const ImportCallbacks& callbacks = {});

}  // namespace qv
