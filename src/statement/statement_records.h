// A statement turned into the records of a data file: the kind of each
// transaction, its payee in the record's code page, its purchase group (a
// rule, else the payee's history in the file, else the last group, "not
// yet sorted"), and the transactions the file holds already (by the bank's
// id kept in the record's unused bytes at offset 53, or where a bank gives
// none by date, amount, check number and payee, alike ones counted). Works
// on record images and names only; the callers read and write the files.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "data/record.h"
#include "statement/csv_reader.h"
#include "statement/statement.h"

namespace qv::statement {

// A UTF-8 text as the record's code page 437 in `width` bytes, blank-padded:
// letters the page lacks become their nearest plain letter ("Š" "S", "ł"
// "l"), quotes and dashes their plain form, anything else "?".
std::string codePageText(std::string_view utf8, std::size_t width);

// The 8 bytes at offset 53 that keep a bank's transaction id: a 64-bit
// FNV-1a hash of the statement's account id and the transaction id, little
// endian, never all zero. All zero (as every other record has them) for a
// transaction without an id.
std::array<char, 8> idBytes(std::string_view accountId, std::string_view transactionId);

// What the records are for: the main account's checking file (a
// sub-account) or the investment file, with its names (purchase groups,
// or investment accounts) as stored, numbered from 1.
struct Target {
    bool investment = false;
    int subAccount = 1;
    std::vector<std::string> names;  // code page 437, blank-padded or not
    std::string namesFile;           // for messages: "7GROUP1.DAT"
    const Rules* rules = nullptr;    // "if" lines, or none
};

enum class Fate {
    Add,      // goes in
    Present,  // the file holds it already
    Refused,  // no record can hold it (message says why)
    Left,     // a move of an investment statement that no kind of record keeps
};

struct Entry {
    const Transaction* transaction = nullptr;
    Fate fate = Fate::Add;
    record r;
    bool hasMemo = false;
    record memo;          // a memo record after r
    std::string why;      // how the group was found ("rule 3", "history", "none"),
                          // or why it is present ("bank id", "date, amount, check and payee")
    std::string message;  // a refused one: the system's message ("INVALID DATE")
};

struct Plan {
    std::vector<Entry> entries;
    std::vector<std::string> newNames;  // investment accounts to add to the name file, in order
    long added = 0, present = 0, refused = 0, left = 0;
};

// Plans the records of one account of a statement against the images of the
// records the data file holds (records 3 and up, whole ones). False when a
// rule names a group that the names lack (problem says which line), or an
// investment statement needs more names than a file holds.
bool planStatement(const Account& account, const Target& target, std::string_view existing, Plan& plan,
                   std::string& problem);

// Numbers the records the plan adds from `recordNumber` on: the quantity
// of a checking record holds its record number, as the import stores it
// (an investment record's holds its shares).
void numberRecords(Plan& plan, long recordNumber, bool investment);

// The short text of a record's kind and check for a listing: "C 1042",
// "W", "D", "P" ...
std::string kindText(const record& r);

// A stored text (code page 437) as UTF-8 without the blanks at its end,
// the payee of a record so, and the amount of an entry as a listing shows
// them.
std::string storedText(std::string_view stored);
std::string payeeText(const record& r);
std::string amountText(const Entry& e);

}  // namespace qv::statement
