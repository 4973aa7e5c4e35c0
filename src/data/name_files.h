// Names of accounts, sub-accounts, purchase groups and investment accounts:
// ACCOUNT.QV7 and the name files of 20-byte records.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The names of the main accounts (1..16) and the name list last loaded.
struct NameFileState {
    std::array<std::string, 17> accountNames{};
    int subNameCount = 3;                  // name count of the sub-account file last opened
    int groupNameCount = 3;                // of the group or investment-account file
    std::array<std::string, 258> names{};  // the list last loaded, by record number
    int loadedList = -1;                   // list number of those names
    std::string listTitle;
    int nameListLoaded = 0;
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

// Opens the name file of a list number on file number 1 and sets its name
// count; errorLevel 3 when it opened. A missing file is a silent error that
// leaves the count as it was.
void openNameFile(int listNumber);
// Loads the names of a list into nameFiles.names and returns its title.
void loadNameList(int listNumber, std::string& title);

// Reads one 20-byte record of the open name file (a record beyond the end
// is a blank name); a read that fails leaves the name as it was.
int readName(long recordNumber, std::string& name, int location);
// The name count of a list number's kind of list (sub-accounts or groups).
int& nameCount(int listNumber);

// The names of a name file as stored (code page 437, 20 bytes each), and
// its record 2. A missing file has none and is no error.
struct StoredNames {
    bool present = false;
    std::string label;
    std::vector<std::string> names;
};
// Read under a shared lock, without the program's name-file state; the
// system's error number when it cannot be read.
int readStoredNames(const std::string& path, StoredNames& out);
// The names of a name file's bytes.
StoredNames storedNamesOf(std::string_view bytes);

// The bytes of a name file: the count of record 1, the label, the names.
std::string nameFileImage(const std::string& label, const std::vector<std::string>& names);

// Reduces a file-name stem to A-Z, 0-9 and "_" (empty and 8 blanks stay).
void cleanFileStem(std::string& stem);

}  // namespace qv
