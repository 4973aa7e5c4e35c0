// Names of accounts, sub-accounts, purchase groups and investment accounts:
// ACCOUNT.QV7, the name files of 20-byte records, the on-screen name lists
// and the account selection list of the forms.
#pragma once

#include <array>
#include <string>

namespace qv {

// The names of the main accounts (1..16), the name list last loaded and
// what of it was shown last.
struct NameFileState {
    std::array<std::string, 17> accountNames{};
    int subNameCount = 3;                  // name count of the sub-account file last opened
    int groupNameCount = 3;                // of the group or investment-account file
    std::array<std::string, 258> names{};  // the list last loaded, by record number
    int loadedList = -1;                   // list number of those names
    std::string listTitle;
    int nameListLoaded = 0;
    int shownList = 0;  // list number and top row of the list shown last
    int shownTopRow = 0;
    int nextNameRecord = 3;  // next record of that list to show
};

extern NameFileState nameFiles;

void resetNameFiles();

constexpr int kNameLength = 20;
// Names are numbered 1-255 (a byte of the data record), so a name count (the
// next free record) never exceeds 258 whatever record 1 of a file claims.
constexpr int kMaxNameCount = 258;

// List numbers of the name files.
constexpr int kInvestmentList = 0;                                   // 7INVCAT
inline int groupList(int account) { return account; }                // 7GROUPn
inline int subAccountList(int account) { return 16 + account; }      // 7SUBNMn
constexpr int kNextPage = 99;
constexpr int kFirstPage = -99;

// The 16 main-account names from ACCOUNT.QV7, the start record of the
// active sub-account, and the first working date from its balance date.
void readAccounts(int activeAccount, int activeSubAccount);
// programLabel and accountLabel (the name of the active sub-account).
void readTitles(int activeAccount, int activeSubAccount);

// Opens the name file of a list number on file number 1 and sets its name
// count; errorLevel 3 when it opened. A missing file is a silent error that
// leaves the count as it was.
void openNameFile(int listNumber);
// Loads the names of a list into nameFiles.names and returns its title.
void loadNameList(int listNumber, std::string& title);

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

// Reduces a file-name stem to A-Z, 0-9 and "_" (empty and 8 blanks stay).
void cleanFileStem(std::string& stem);

// Installs the F3 (next page of the name list) and F5 (main account names)
// pop-ups of the form engine.
void installDataPopups();

}  // namespace qv
