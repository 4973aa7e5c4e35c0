// The screen that export, import and transfer share: its drawing, the
// checks of the account, path and selection fields, and where long work is.
#pragma once

#include <string>

#include "exchange/record_walk.h"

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
// ShowProgress as the functions' progress report: true to go on.
bool progressOnScreen(const std::string& what, long number);

// Checks the selection fields from field s (sub-accounts s..s+4, group s+5,
// delete flag s+6, REC range s+7 and s+8, dates s+9..s+14) against the open
// source data file and the name files of selection.account in the data path.
FieldCheck CheckSelection(int s, Selection& selection);

}  // namespace qv
