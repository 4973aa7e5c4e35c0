// The name lists on the screen: the labels of the frame, pages of a list,
// the main accounts, and the account selection list of the forms.
#pragma once

#include <string>

namespace qv {

// programLabel and accountLabel (the name of the active sub-account).
void readTitles(int activeAccount, int activeSubAccount);

// Shows a page of a name list from row topRow to row 22 in three columns.
// kNextPage shows the next page of the list shown last, kFirstPage that list
// again from its first name (its list number is returned in listNumber).
void showNameList(int topRow, int& listNumber);

// The 16 main-account names from row topRow.
void showMainAccounts(int topRow);

// Account selection list (one byte per sub-account, "\0" for all) from the
// form fields first..last; a bad number runs the form again with
// "BAD ACCOUNT #" and returns in errorField the field where it ended.
void parseSelection(std::string& selection, int first, int last, int& errorField);

// Writes a selection list back into a form: spacing above 0 ends the list at
// the column, otherwise it starts there.
void showSelection(const std::string& selection, int row, int column, int spacing);

// Installs the F3 (next page of the name list) and F5 (main account names)
// pop-ups of the form engine.
void installDataPopups();

// Forgets the list shown last.
void resetNameListDisplay();

}  // namespace qv
