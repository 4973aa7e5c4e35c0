// The screen that export, import and transfer share: its drawing, the
// checks of the account, path and selection fields, and the walk over the
// selected records of the open source data file.
#pragma once

#include <functional>
#include <string>

namespace qv {

// The common part of the three screens, under the function's screenTitle;
// both path fields show the current data path.
void DrawExchangeScreen();
// The selection fields of export and transfer (rows 12-22).
void DrawSelectionBlock();

// Outcome of a field check. A check that finds an error runs the form again
// with its message at the offending field: the caller then checks every
// field again from the first (Again), or goes back to the menu bar when the
// user left the form with Esc (Left).
enum class FieldCheck { Good, Again, Left };

// The active main account as the screens show it beside their account
// field: with a blank before and after.
std::string activeAccountText();

// The format choice of the export and import screens: the label of row 8
// ("  Output format:" or "  Data format:") with the default 1 in column 20, the two
// formats and the file-name label.
void DrawFormatBlock(const std::string& label);

// True when the form last ended with Esc.
bool formLeft();
// Runs the form again with the message at field k.
FieldCheck reportAtField(const char* message, int k);

// Account number of field k, -16 to 16 ("-16 TO 16").
FieldCheck CheckAccountField(int k, int& account);
// Directory of path field k ("" or ending with "/"), after a test that it can
// take a new file ("BAD PATH"). A field left as the screen showed it names
// the data path the screen was drawn with, even one too long for the field.
FieldCheck CheckPathField(int k, std::string& path);

// Opens the data file of an account in the current data path; one that
// cannot be opened (it may not be read, it is no ordinary file) is told at
// the account field k.
FieldCheck OpenAccountFile(int account, int k);
// A file that the function would change but may only read is told at the
// account field k, before anything is copied.
FieldCheck CheckWritable(bool writable, int k);

// The record or line a long function is at, in the status area of row 25;
// the terminal shows it at most every 100 ms. True when the user pressed
// Esc meanwhile.
bool ShowProgress(const std::string& what, long number);
// How often long work shows where it is and looks for Esc.
constexpr long kProgressBlock = 256;

// The records that export and transfer take from their source.
struct Selection {
    int account = 0;                 // source account; 0 the investment file
    std::string subAccounts{'\0'};   // account selection list; "\0" for all
    int group = 0;                   // purchase group or investment account, 0 all
    bool deleteRecords = false;
    bool byRecordNumber = false;     // a record range, otherwise a date range
    long firstRecord = 3;            // record range, both ends included
    long lastRecord = 2;
    float firstDay = 0;              // date range (day numbers), both ends included
    float lastDay = 0;
};

// Checks the selection fields from field s (sub-accounts s..s+4, group s+5,
// delete flag s+6, REC range s+7 and s+8, dates s+9..s+14) against the open
// source data file and the name files of selection.account in the data path.
FieldCheck CheckSelection(int s, Selection& selection);

// How a walk ended: every record visited, the action said stop, or the
// user pressed Esc (only a walk that may stop there looks for it).
enum class WalkEnd { Done, Stopped, Escaped };
enum class EscDuringWalk { Stops, Ignored };

// Visits the selected records of the open data file (number 2) in record
// order; the working record holds each one as read when the action runs.
// The action returns false to stop the walk. The record reached shows in
// the status area as the walk goes on.
WalkEnd WalkRecords(const Selection& selection, const std::function<bool(long recordNumber)>& action,
                    EscDuringWalk esc = EscDuringWalk::Stops);

// Leaves every selected record that `taken` accepts as a deleted record
// (kind "Z", date, amount, marks, group, check number and payee cleared).
// Runs only after the records have safely reached their destination, and
// to its end: a move stopped half-way would leave copies that a second
// move copies again.
void deleteSelectedRecords(const Selection& selection, bool (*taken)(char kind));

// Puts the data path back when the function ends, however it ends; a path
// that an error display emptied meanwhile stays empty.
struct DataPathScope {
    DataPathScope();
    ~DataPathScope();
    DataPathScope(const DataPathScope&) = delete;
    DataPathScope& operator=(const DataPathScope&) = delete;
    // Makes path the current data path until the scope ends or reset().
    void use(const std::string& path);
    void reset();
    std::string saved;
    std::string current;
    bool active = false;
};

}  // namespace qv
