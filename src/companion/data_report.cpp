/*
 * Writes four reports on a data directory: a list of its contents, a journal for hledger, a CSV
 * table and a check for faults. A report opens the directory with openSet, reads a file whole into
 * FileBytes, turns the bytes into records, names or start records, and formats these on out. Read
 * errors go to err and are gathered into the returned status, so a file that cannot be read does
 * not stop the rest. The journal, the CSV table and the check share splitAt to find split groups.
 * Amounts are summed as whole cents, and dates are compared as numbers built from year, month and
 * day.
 */
#include "companion/data_report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "common/date_text.h"
#include "data/data_files.h"
#include "data/move_journal.h"
#include "data/name_files.h"
#include "data/record.h"
#include "data/record_kinds.h"
#include "platform/files.h"
#include "platform/glyphs.h"

namespace qv::companion {
namespace {

// ---- reading the files ---------------------------------------------------

struct FileBytes {
    std::string name;
    // Stays true when the file is there but could not be read, so a caller has to look at error as
    // well before it uses bytes.
    bool present = false;
    int error = 0;
    // The size on disk; it is larger than bytes.size() when the file ends in a broken record, and
    // checkSize lives on that difference.
    long long length = 0;
    std::string bytes;  // the whole records of the file
    std::string note;   // what finishing an interrupted move out of it said
};

// openSet also relies on these numbers: 75 is the answer it wants for a directory. A file whose
// open answers 53 is not told through here by readRecordsFile or readAccountNames, which take it
// as missing and go on.
std::string errorText(int error) {
    switch (error) {
    case 53: return "file not found";
    case 55: return "in use by another program";
    case 57: return "input/output error";
    case 63: return "not a file of its kind (too large)";
    case 64: return "not an ordinary file";
    case 70: return "permission denied";
    case 75: return "is a directory";
    case 76: return "path not found";
    default: return "error " + std::to_string(error);
    }
}

// Reads a file of fixed records whole under a shared lock; a missing file
// is not present and no error.
FileBytes readRecordsFile(const std::string& dir, const std::string& name, int recordLength) {
    FileBytes f;
    f.name = name;
    // An interrupted move is finished before the file is opened, so that the records read below
    // are those after the move.
    f.note = finishInterruptedMove(dir + name).said;
    platform::File file;
    int error = platform::openExistingRecords(file, dir + name, recordLength);
    // Error 0 and present false: reportReadError then returns 0, though it still prints a note.
    if (error == 53) return f;
    f.present = true;
    // Each step runs only while no step before it has failed, so the first error is the one kept,
    // and closeFile is reached in either case.
    if (error == 0) error = platform::lockFile(file, platform::Lock::Shared);
    if (error == 0) error = platform::fileLength(file, f.length);
    // The division drops a broken record at the end: 3 and a half records on disk give count 3.
    // After a failure before this point the length is still 0 and nothing is read.
    const long count = static_cast<long>(f.length / recordLength);
    if (error == 0 && count > 0) error = platform::readRecords(file, 1, count, f.bytes);
    platform::closeFile(file);
    f.error = error;
    return f;
}

int reportReadError(const FileBytes& f, std::ostream& err) {
    // The note is printed even without an error and does not change the result.
    if (!f.note.empty()) err << "quorvale-data: " << f.note << "\n";
    if (f.error == 0) return 0;
    err << "quorvale-data: " << f.name << ": " << errorText(f.error) << "\n";
    return 1;
}

// A name of the files as UTF-8: control bytes become blanks (their display
// glyphs are no part of a name), runs of blanks one blank, and the warning
// mark "^" before a name goes.
std::string nameText(std::string_view cp437) {
    std::string out;
    // Starts as true so that blanks at the front are dropped like the second blank of a run. "
    // ^Food   Shop " becomes "^Food Shop" in the loop and "Food Shop" after the mark is taken off.
    bool blank = true;
    for (unsigned char c : cp437) {
        if (c < 32 || c == 127 || c == ' ') {
            if (!blank) out += ' ';
            blank = true;
            continue;
        }
        platform::appendUtf8(out, platform::glyphOf(c));
        blank = false;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    // Done last, when the blanks in front are gone and the mark, if there is one, is the first
    // character.
    if (!out.empty() && out[0] == '^') out.erase(0, 1);
    return out;
}

// The names of a name file, numbered from 1 (index 0 is name 1).
struct NameList {
    FileBytes file;
    std::vector<std::string> names;
    // One more than the record number of the last name: names start at record 3, so a claimed 8
    // means records 3 to 7, five names. It stays 0 when the file is shorter than one record.
    long claimed = 0;  // the count field of record 1
};

NameList readNames(const std::string& dir, const std::string& name) {
    NameList list;
    list.file = readRecordsFile(dir, name, kNameLength);
    const std::string& b = list.file.bytes;
    if (b.size() < static_cast<std::size_t>(kNameLength)) return list;
    // Text that does not begin with a number gives 0. The clamp below then raises it to 3, which
    // makes the loop run zero times, and its upper end keeps a damaged count from building a huge
    // list.
    list.claimed = std::lround(std::strtod(b.substr(0, kNameLength).c_str(), nullptr));
    const long count = std::clamp<long>(list.claimed, 3, kMaxNameCount);
    for (long record = 3; record < count; ++record) {
        const std::size_t at = static_cast<std::size_t>(record - 1) * kNameLength;
        // A record past the end of the file still gets an empty name, so that the list has as many
        // entries as the count says.
        list.names.push_back(at < b.size() ? nameText(std::string_view(b).substr(at, kNameLength)) : "");
    }
    return list;
}

std::string nameOf(const NameList& list, int number) {
    // Numbers are from 1; 0, negative numbers and those past the list give "". Callers put a text
    // of their own in place of an empty name, so a record with an unknown number still shows which
    // number it holds.
    if (number >= 1 && number <= static_cast<int>(list.names.size())) return list.names[number - 1];
    return "";
}

// The 16 names are read in order, one item each. An item that cannot be read or is blank leaves
// the default name for its number, so names 1 to 16 are never empty; index 0 is not used. status
// is only ever set to 1 here, and not for a missing file.
std::array<std::string, 17> readAccountNames(const std::string& dir, std::ostream& err, int& status) {
    std::array<std::string, 17> names{};
    platform::File file;
    int error = platform::openSmallText(file, dir + "ACCOUNT.QV7");
    if (error == 0) error = platform::lockFile(file, platform::Lock::Shared);
    for (int n = 1; n <= 16; ++n) {
        std::string item;
        if (error == 0 && platform::readItem(file, item) == 0) names[n] = nameText(item);
        if (names[n].empty()) names[n] = "Checking Account " + std::to_string(n);
    }
    // A missing file is normal and gives the default names without a message.
    if (error != 0 && error != 53) {
        err << "quorvale-data: ACCOUNT.QV7: " << errorText(error) << "\n";
        status = 1;
    }
    platform::closeFile(file);
    return names;
}

std::vector<record> recordsOf(const FileBytes& f) {
    std::vector<record> records;
    // The first two records of a data file are not transactions and are skipped. The result
    // therefore counts from the third record of the file, and the REC numbers in the reports are
    // the index here plus 1: REC 1 is the file's third record.
    for (std::size_t at = 2 * kRecordLength; at + kRecordLength <= f.bytes.size(); at += kRecordLength)
        records.push_back(decodeRecord(std::string_view(f.bytes).substr(at, kRecordLength)));
    return records;
}

// The sign picks the file: above 0 the checking file of that account, below 0 its unpaid bills, 0
// the investment file.
std::string fileOf(int account) { return dataFileName(account) + ".DAT"; }

// The start record of a start file: balance and balance date as read.
struct StartRecord {
    // False for a number past the end of the file and for a record of zero bytes only, which
    // callers pass over without a message.
    bool present = false;
    double balance = 0;
    std::string date;  // "MM/DD/YY" or blanks
};

StartRecord startRecordOf(const FileBytes& f, int number) {
    StartRecord s;
    // Unlike data files, start files have no records to skip: record 1 belongs to sub-account 1
    // and starts at byte 0.
    const std::size_t at = static_cast<std::size_t>(number - 1) * kRecordLength;
    if (number < 1 || at + kRecordLength > f.bytes.size()) return s;
    const std::string_view image = std::string_view(f.bytes).substr(at, kRecordLength);
    // A record that is all zero bytes was not filled in; without this test it would show up as a
    // balance of 0.00 with no date.
    if (image.find_first_not_of('\0') == std::string_view::npos) return s;
    s.present = true;
    s.balance = getDouble(image, 11);
    if (std::fabs(s.balance) > 100000000) s.balance = 99999999.99;
    // Less than a cent counts as nothing. A stored 0.009 would otherwise be rounded to 0.01 by
    // centsOf.
    if (std::fabs(s.balance) < 0.01) s.balance = 0;
    s.date = std::string(image.substr(19, 8));
    return s;
}

// ---- dates and amounts -------------------------------------------------

bool goodDate(int month, int day, int year) {
    // The order matters: the month is known to be 1 to 12 before daysInMonth is asked about it.
    // Years are the two digits the records hold, hence the limit of 99.
    return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(month, year) && year <= 99;
}
bool goodDate(const record& r) { return goodDate(r.month, r.day, r.year); }

// A YYYYMMDD number, so that plain comparison gives date order: 5 April 2003 is 20030405. Nothing
// is checked here; callers ask goodDate first.
long dateNumber(const record& r) { return fourDigitYear(r.year) * 10000L + r.month * 100L + r.day; }

std::string isoDate(long number) {
    char text[48];
    // Takes the number apart again: 20030405 / 10000 is 2003, 20030405 / 100 % 100 is 4, and
    // 20030405 % 100 is 5.
    std::snprintf(text, sizeof text, "%04ld-%02ld-%02ld", number / 10000, number / 100 % 100, number % 100);
    return text;
}

// Takes impossible dates too, so that messages and the CSV table can show what the record holds.
std::string shortDate(const record& r) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", r.month, r.day, r.year % 100);
    return text;
}

// A "MM/DD/YY" text as a date number, 0 when it is none.
long dateNumberOf(const std::string& text) {
    int m = 0, d = 0, y = 0;
    char s1 = 0, s2 = 0;
    // All five parts have to be read, both separators must be slashes and the date must exist:
    // "02/30/99" and eight blanks both give 0. A blank before a single digit, as in " 1/02/99", is
    // accepted because %2d skips it. 0 can stand for "no date" because a real date number is never
    // 0.
    if (text.size() != 8 || std::sscanf(text.c_str(), "%2d%c%2d%c%2d", &m, &s1, &d, &s2, &y) != 5 || s1 != '/' ||
        s2 != '/' || !goodDate(m, d, y))
        return 0;
    return fourDigitYear(y) * 10000L + m * 100L + d;
}

// Rounds to the nearest cent, halves away from zero. Sums and comparisons are made on these whole
// numbers, where adding many amounts leaves no binary fractions behind.
long long centsOf(double amount) { return std::llround(amount * 100); }

std::string money(long long cents) {
    char text[32];
    // The sign is written apart from the digits, because -5 / 100 is 0 and would lose it: -5 cents
    // must come out as "-0.05".
    const long long a = cents < 0 ? -cents : cents;
    std::snprintf(text, sizeof text, "%s%lld.%02lld", cents < 0 ? "-" : "", a / 100, a % 100);
    return text;
}

// How a checking record moves its sub-account: -1 money out (checks,
// withdrawals, cash purchases), +1 money in (deposits, interest, credits,
// opening balances, whose amount carries its sign), 0 none (budget levels,
// memos, deleted records, unpaid bills). A split part moves as its main kind.
int movement(const record& r) {
    // The main kind of a part is what splitAt matches with the kind of the main record, so the
    // parts of a group found there move the same way as their main record.
    const char k = r.kind == 'S' ? r.mainKind : r.kind;
    if (k == 'C' || k == 'W' || k == 'P') return -1;
    if (k == 'D' || k == 'I' || k == 'R' || k == 'O') return 1;
    return 0;
}

std::string trimmedPayee(const record& r) { return nameText(r.payee); }

bool inRange(const Selection& sel, long date) {
    // Both ends belong to the range, and 0 leaves an end open. The date has to be a real date
    // number; records with impossible dates are sorted out by the callers.
    return (sel.from == 0 || date >= sel.from) && (sel.to == 0 || date <= sel.to);
}

// An account name segment for hledger: no ":" (it would open a level).
std::string segment(std::string name) {
    // hledger also ends an account name at two blanks in a row; such runs cannot come from the
    // files, as nameText has already made them one blank.
    std::replace(name.begin(), name.end(), ':', '-');
    return name;
}

// A split group: the parts of kind "S" before a main record whose main kind is "S".
struct Split {
    std::size_t first = 0, main = 0;  // indices; main is the main record
};

// Finds the end of a run of parts starting at i; the main record when it
// follows them as the program stores it.
std::optional<Split> splitAt(const std::vector<record>& rs, std::size_t i, std::size_t& end) {
    // Record i must be of kind "S". On return end is the index just past the run, with or without
    // a main record, so a caller can always step over the parts.
    end = i;
    while (end < rs.size() && rs[end].kind == 'S') ++end;
    // The record after the run is the main record if its main kind is "S" and its own kind is the
    // main kind of part i. Parts of main kind "C" at indices 4 and 5, followed at 6 by a record of
    // kind "C" and main kind "S", give Split{4, 6} with end 6.
    if (end < rs.size() && rs[end].mainKind == 'S' && rs[end].kind == rs[i].mainKind) return Split{i, end};
    return std::nullopt;
}

// ---- the data set --------------------------------------------------------

struct DataSet {
    // Empty or ending in "/", so that a file name can be put straight after it.
    std::string dir;
    std::array<std::string, 17> accounts{};
    // Not 0 when the directory or ACCOUNT.QV7 could not be read; the four reports then return it
    // at once.
    int status = 0;
};

DataSet openSet(const std::string& dir, std::ostream& err) {
    DataSet d;
    d.dir = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    // The directory itself, opened as a file, answers "is a directory".
    platform::File probe;
    const std::string shown = d.dir.empty() ? std::string(".") : dir;
    const int error = platform::openExistingRecords(probe, d.dir.empty() ? "." : d.dir, kRecordLength);
    platform::closeFile(probe);
    // 75 is the one good answer. 0 means that the path opened as an ordinary file, and is told as
    // such since there is no error text for it.
    if (error != 75) {
        err << "quorvale-data: " << shown << ": " << (error == 0 ? "not a directory" : errorText(error)) << "\n";
        d.status = 1;
        return d;
    }
    d.accounts = readAccountNames(d.dir, err, d.status);
    return d;
}

// ---- list -----------------------------------------------------------------

void listNames(std::ostream& out, const char* what, const NameList& list) {
    // A missing name file prints nothing, while one without names prints "none". The numbers
    // printed are those by which the records refer to the names.
    if (!list.file.present) return;
    out << "  " << what << " (" << list.file.name << "):";
    if (list.names.empty()) out << " none";
    out << "\n";
    for (std::size_t i = 0; i < list.names.size(); ++i) out << "    " << i + 1 << " " << list.names[i] << "\n";
}

void listDataFile(std::ostream& out, const FileBytes& f) {
    if (!f.present || f.error) return;
    const auto rs = recordsOf(f);
    long first = 0, last = 0;
    for (const record& r : rs) {
        // Deleted records and impossible dates do not count for the span of dates, but they are
        // part of the record count printed below.
        if (r.kind == 'Z' || !goodDate(r)) continue;
        const long n = dateNumber(r);
        // 0 means that no date was found yet. Smallest and largest are searched for rather than
        // taken from the two ends, as a file may be out of date order.
        if (first == 0 || n < first) first = n;
        if (n > last) last = n;
    }
    out << "  " << f.name << ": " << rs.size() << (rs.size() == 1 ? " record" : " records");
    if (first) out << ", " << isoDate(first) << " to " << isoDate(last);
    out << "\n";
}

void listStart(std::ostream& out, const FileBytes& f, int number, const std::string& label) {
    const StartRecord s = startRecordOf(f, number);
    if (!s.present) return;
    const long date = dateNumberOf(s.date);
    out << "    start record " << number << " (" << label << "): balance " << money(centsOf(s.balance));
    // A date that is blank or does not exist gives 0 and is told as no balance date.
    out << (date ? " on " + isoDate(date) : std::string(", no balance date")) << "\n";
}

}  // namespace

// Lists the 16 accounts and then the investments. An account's heading is printed even if it has
// no files, and after a read error the list goes on with what could be read; the error shows in
// the result.
int listData(const std::string& dirIn, std::ostream& out, std::ostream& err) {
    DataSet d = openSet(dirIn, err);
    if (d.status) return d.status;
    // ORed with the result of each read, so that one failure is kept to the end.
    int status = d.status;
    for (int a = 1; a <= 16; ++a) {
        SetAccountNumberText(a);
        const NameList subs = readNames(d.dir, "7SUBNM" + std::to_string(a) + ".DAT");
        const NameList groups = readNames(d.dir, "7GROUP" + std::to_string(a) + ".DAT");
        const FileBytes checking = readRecordsFile(d.dir, fileOf(a), kRecordLength);
        const FileBytes bills = readRecordsFile(d.dir, fileOf(-a), kRecordLength);
        const FileBytes start = readRecordsFile(d.dir, "7INITC" + std::to_string(a) + ".DAT", kRecordLength);
        for (const FileBytes* f : {&subs.file, &groups.file, &checking, &bills, &start})
            status |= reportReadError(*f, err);
        out << "Account " << a << ": " << d.accounts[a] << "\n";
        listNames(out, "sub-accounts", subs);
        listNames(out, "purchase groups", groups);
        listDataFile(out, checking);
        if (start.present && !start.error) {
            const long count = static_cast<long>(start.bytes.size() / kRecordLength);
            // The file alone sets how many start records are tried, up to 255, not the list of
            // names: a balance for a sub-account without a name is still listed, under its number.
            for (int n = 1; n <= count && n <= 255; ++n) {
                const std::string name = nameOf(subs, n);
                listStart(out, start, n, name.empty() ? "sub-account " + std::to_string(n) : name);
            }
        }
        listDataFile(out, bills);
    }
    const NameList investments = readNames(d.dir, "7INVCAT.DAT");
    const FileBytes invest = readRecordsFile(d.dir, fileOf(0), kRecordLength);
    const FileBytes start = readRecordsFile(d.dir, "7INITI.DAT", kRecordLength);
    for (const FileBytes* f : {&investments.file, &invest, &start}) status |= reportReadError(*f, err);
    out << "Investments\n";
    listNames(out, "investment accounts", investments);
    listDataFile(out, invest);
    if (start.present && !start.error) {
        const long count = static_cast<long>(start.bytes.size() / kRecordLength);
        for (int n = 1; n <= count && n <= 255; ++n) listStart(out, start, n, "7INITI.DAT");
    }
    return status;
}

// ---- journal ------------------------------------------------------------------

namespace {

struct Posting {
    std::string account;
    // Signed, as seen from the account it is posted to. The postings of one transaction add up to
    // 0, as hledger demands.
    long long cents = 0;
    std::string comment;
    std::string assertion;  // a balance assertion after the amount
};

struct Transaction {
    // When this is set writeTransaction prints it alone and the other fields are not looked at. It
    // lets notes keep their place among the transactions.
    std::string note;  // a comment line in place of a transaction
    long date = 0;
    std::string status, code, description;
    std::vector<std::string> comments;
    std::vector<Posting> postings;
};

std::string descriptionText(std::string text) {
    // ";" would begin a comment on the transaction line.
    std::replace(text.begin(), text.end(), ';', ',');
    return text;
}

void writeTransaction(std::ostream& out, const Transaction& t) {
    if (!t.note.empty()) {
        out << "; " << t.note << "\n\n";
        return;
    }
    out << isoDate(t.date);
    if (!t.status.empty()) out << " " << t.status;
    // Without the empty code, a payee such as "(void)" would be read by hledger as the code, and
    // "* Star" as a cleared mark.
    if (!t.code.empty()) out << " (" << t.code << ")";
    // A description that begins like a status or a code follows an empty code.
    else if (!t.description.empty() && std::string_view("*!(").find(t.description[0]) != std::string_view::npos)
        out << " ()";
    if (!t.description.empty()) out << " " << t.description;
    out << "\n";
    for (const auto& c : t.comments) out << "    ; " << c << "\n";
    for (const auto& p : t.postings) {
        std::string line = "    " + p.account;
        const std::string amount = money(p.cents);
        const std::size_t width = 60;
        // Amounts end at column 60 where there is room: a line of 30 and the amount "12.50" get 60
        // - 30 - 5 = 25 blanks. Longer lines get two blanks, the least hledger needs to tell the
        // amount from the account name. Lengths are in bytes, so names with other than ASCII
        // letters shift the column a little.
        line += std::string(line.size() + 2 + amount.size() < width ? width - line.size() - amount.size() : 2, ' ');
        line += amount;
        if (!p.assertion.empty()) line += " = " + p.assertion;
        if (!p.comment.empty()) line += "  ; " + descriptionText(p.comment);
        out << line << "\n";
    }
    // The empty line ends the transaction.
    out << "\n";
}

// The status of a checking record: "*" cleared (mark A "Y"), "!" a check
// that was printed but is not cleared (print mark "y" or "n").
std::string statusOf(const record& r) {
    // Cleared is tested first, so a printed check that has cleared gets "*".
    if (r.markA == 'Y') return "*";
    if (r.printMark == 'y' || r.printMark == 'n') return "!";
    return "";
}

std::string checkCode(const record& r) {
    // A number below 1 means that the record has no check number, and the transaction gets no
    // code.
    if (r.checkNumber < 1) return "";
    return std::to_string(std::lround(r.checkNumber));
}

std::string groupAccount(const NameList& groups, int number, int direction) {
    std::string name = nameOf(groups, number);
    // Keeps the posting in an account of its own when there is no name: group 0 gives
    // "expenses:unassigned", a nameless group 7 "expenses:group 7".
    if (name.empty()) name = number == 0 ? "unassigned" : "group " + std::to_string(number);
    // The direction is that of movement: money that leaves the bank is an expense, any other an
    // income.
    return std::string(direction < 0 ? "expenses:" : "income:") + segment(name);
}

struct CheckingNames {
    std::string account;
    NameList subs, groups;
    // The bank side of each posting, for example "assets:checking:Checking Account 2:sub-account
    // 3" when the third sub-account has no name. Records and start records must both get their
    // account here, or the balance assertions would look at another account.
    std::string bank(int sub) const {
        std::string name = nameOf(subs, sub);
        if (name.empty()) name = "sub-account " + std::to_string(sub);
        return "assets:checking:" + segment(account) + ":" + segment(name);
    }
};

// One checking account's records as transactions; the movement of each
// sub-account up to each date goes into moved (for the start records).
int journalChecking(const DataSet& d, int a, const Selection& sel, std::ostream& out, std::ostream& err) {
    SetAccountNumberText(a);
    CheckingNames names{d.accounts[a], readNames(d.dir, "7SUBNM" + std::to_string(a) + ".DAT"),
                        readNames(d.dir, "7GROUP" + std::to_string(a) + ".DAT")};
    const FileBytes data = readRecordsFile(d.dir, fileOf(a), kRecordLength);
    const FileBytes start = readRecordsFile(d.dir, "7INITC" + std::to_string(a) + ".DAT", kRecordLength);
    // Joined with "|" and not "||", so that each file gets its message even when one before it has
    // failed.
    int status = reportReadError(data, err) | reportReadError(start, err) | reportReadError(names.subs.file, err) |
                 reportReadError(names.groups.file, err);
    // Without records nothing more is written for the account, its start records included.
    if (!data.present || data.error) return status;
    const auto rs = recordsOf(data);
    out << "; " << data.name << ": " << d.accounts[a] << "\n\n";

    // Held back until all records are read, because a memo record can still add a comment to the
    // transaction before it.
    std::vector<Transaction> txns;
    // Holds the records that became transactions, with the amounts posted to the bank side; the
    // start records are worked out from it further down.
    std::map<int, std::vector<std::pair<long, long long>>> moves;  // sub-account: (date, cents)
    // True while txns.back() is the transaction of the record just before. Memos leave it as it
    // is, so several in a row go to the same transaction; any other record sets it anew, which
    // keeps a memo from going to an unrelated transaction.
    bool lastTaken = false;
    for (std::size_t i = 0; i < rs.size();) {
        const record& r = rs[i];
        const long rec = static_cast<long>(i) + 1;
        std::size_t end = i + 1;
        std::optional<Split> split;
        if (r.kind == 'S') {
            split = splitAt(rs, i, end);
            if (!split) {
                Transaction note;
                // end is the index after the last part and so also that part's REC number: parts
                // at indices 4 and 5 give "REC 5-6".
                note.note = "REC " + std::to_string(rec) + (end > i + 1 ? "-" + std::to_string(end) : "") +
                            ": split parts without their main record, left out";
                txns.push_back(std::move(note));
                i = end;
                lastTaken = false;
                continue;
            }
            // Steps over the parts and the main record together; the main record would otherwise
            // be taken a second time as a transaction of its own.
            end = split->main + 1;
        }
        // Date, status, check number, payee and total come from the main record; the parts give
        // only their group, amount and payee.
        const record& main = split ? rs[split->main] : r;
        if (main.kind == 'M') {
            // A memo that follows a transaction needs no date of its own. One that stands alone
            // becomes a note, and only if its date is good and in the range.
            if (lastTaken) {
                txns.back().comments.push_back(trimmedPayee(main));
            } else if (goodDate(main) && inRange(sel, dateNumber(main))) {
                Transaction note;
                note.note = isoDate(dateNumber(main)) + " memo: " + trimmedPayee(main);
                txns.push_back(std::move(note));
            }
            i = end;
            continue;
        }
        const int dir = movement(main);
        lastTaken = false;
        if (dir == 0 || !goodDate(main) || !inRange(sel, dateNumber(main))) {
            // Only a record that would have moved money gets a note; the others are left out by
            // their kind whatever their date.
            if (dir != 0 && !goodDate(main)) {
                Transaction note;
                note.note = "REC " + std::to_string(rec) + ": impossible date, left out";
                txns.push_back(std::move(note));
            }
            i = end;
            continue;
        }
        Transaction t;
        t.date = dateNumber(main);
        t.status = statusOf(main);
        t.code = checkCode(main);
        t.description = descriptionText(trimmedPayee(main));
        // The change on the bank side: a check of 45.00 gives -4500, posted to the sub-account,
        // and +4500 goes to its group.
        const long long total = dir * centsOf(main.amount);
        // An opening balance is no income, so its other side is equity. A negative amount keeps
        // its sign, as the movement of kind "O" is +1.
        if (main.kind == 'O') {
            t.postings.push_back({names.bank(main.subAccount), total, "", ""});
            t.postings.push_back({"equity:opening balances", -total, "", ""});
        } else if (split) {
            long long parts = 0;
            for (std::size_t p = split->first; p < split->main; ++p) {
                const long long c = dir * centsOf(rs[p].amount);
                parts += c;
                t.postings.push_back({groupAccount(names.groups, rs[p].groupNumber, dir), -c, trimmedPayee(rs[p]), ""});
            }
            // What the parts leave over goes to the main record's own group. For a check of 100.00
            // with parts of 60.00 and 30.00, parts is -9000 and total -10000: the postings are
            // 6000, 3000, 1000 for the rest and -10000 for the bank, together 0.
            if (parts != total)
                t.postings.push_back({groupAccount(names.groups, main.groupNumber, dir), parts - total,
                                      "not split", ""});
            t.postings.push_back({names.bank(main.subAccount), total, "", ""});
        } else {
            t.postings.push_back({groupAccount(names.groups, main.groupNumber, dir), -total, "", ""});
            t.postings.push_back({names.bank(main.subAccount), total, "", ""});
        }
        // Uses the same total as the bank posting; the assertion of a start record would fail in
        // hledger if the two differed.
        moves[main.subAccount].push_back({t.date, total});
        txns.push_back(std::move(t));
        lastTaken = true;
        i = end;
    }
    for (const auto& t : txns) writeTransaction(out, t);

    // The start records: the balance of a sub-account on its balance date.
    // What the records up to that date do not explain is an opening balance,
    // asserted so that hledger holds the balance to the start record.
    if (start.present && !start.error) {
        const long count = static_cast<long>(start.bytes.size() / kRecordLength);
        for (int n = 1; n <= count && n <= 255; ++n) {
            const StartRecord s = startRecordOf(start, n);
            if (!s.present) continue;
            const long date = dateNumberOf(s.date);
            // With a first date asked for, the records before it are not in moves, so the balance
            // could not be worked out; start records are then only told in a comment. A last date
            // does no harm so long as the balance date is not after it.
            if (!date || !inRange(sel, date) || sel.from) {
                out << "; " << start.name << " record " << n << ": balance " << money(centsOf(s.balance))
                    << (date ? " on " + isoDate(date) + ", outside the dates asked for" : ", no balance date")
                    << ", not used\n\n";
                continue;
            }
            // Records dated on the balance date itself count too. With a balance of 500.00 and
            // records up to then of 120.00, the posting is 380.00 with the assertion "= 500.00",
            // and equity gets -380.00.
            long long before = 0;
            for (const auto& [when, cents] : moves[n])
                if (when <= date) before += cents;
            Transaction t;
            t.date = date;
            t.description = "Start record balance";
            t.comments.push_back(start.name + " record " + std::to_string(n));
            t.postings.push_back({names.bank(n), centsOf(s.balance) - before, "", money(centsOf(s.balance))});
            t.postings.push_back({"equity:opening balances", before - centsOf(s.balance), "", ""});
            // Written after the account's other transactions, since hledger takes those of one day
            // in file order and has to count them all before the assertion.
            writeTransaction(out, t);
        }
    }
    return status;
}

// Writes each investment record as two postings of opposite sign. There are no split groups here:
// kind "S" is a sale. Deleted records, impossible dates and dates outside the range are passed
// over without a note.
int journalInvestments(const DataSet& d, const Selection& sel, std::ostream& out, std::ostream& err) {
    const NameList names = readNames(d.dir, "7INVCAT.DAT");
    const FileBytes data = readRecordsFile(d.dir, fileOf(0), kRecordLength);
    int status = reportReadError(data, err) | reportReadError(names.file, err);
    if (!data.present || data.error) return status;
    out << "; " << data.name << ": investments at cost (purchases and sales at amount x shares)\n\n";
    const auto rs = recordsOf(data);
    for (std::size_t i = 0; i < rs.size(); ++i) {
        const record& r = rs[i];
        if (r.kind == 'Z' || !goodDate(r) || !inRange(sel, dateNumber(r))) continue;
        // In investment records the group number is the number of the investment account in
        // 7INVCAT.DAT.
        std::string name = nameOf(names, r.groupNumber);
        if (name.empty()) name = "account " + std::to_string(r.groupNumber);
        const std::string holding = "assets:investments:" + segment(name);
        const long long a = centsOf(r.amount);
        // With shares, amount is the price of one: 12.50 and 10 shares give 125.00. The product is
        // rounded once, after multiplying, so a price with fractions of a cent is not cut first.
        // With a quantity of 0 the amount is the whole value.
        const long long v = r.quantity != 0 ? centsOf(r.amount * r.quantity) : a;
        std::string account, other;
        long long cents = 0;
        // account gets cents and other gets the opposite. Purchases, sales and kind "D" use the
        // value v, the rest the plain amount a. Kinds "N", "V" and "F" do not touch the holding;
        // they run between transfers and income or fees.
        switch (r.kind) {
        case 'P': account = holding, other = "equity:transfers", cents = v; break;
        case 'S': account = holding, other = "equity:transfers", cents = -v; break;
        case 'D': account = holding, other = "income:dividends", cents = v; break;
        case 'I': account = holding, other = "income:interest", cents = a; break;
        case 'E': account = holding, other = "expenses:fees", cents = -a; break;
        case 'N': account = "equity:transfers", other = "income:interest", cents = a; break;
        case 'V': account = "equity:transfers", other = "income:dividends", cents = a; break;
        case 'F': account = "expenses:fees", other = "equity:transfers", cents = a; break;
        // A price or an unknown kind posts no money, so it is only told in a comment line and the
        // loop goes on to the next record.
        default:
            out << "; " << isoDate(dateNumber(r)) << " REC " << i + 1 << " " << name << ": "
                << (r.kind == 'C' ? "price " + money(a) : std::string("kind ") + r.kind + ", left out") << "\n\n";
            continue;
        }
        Transaction t;
        t.date = dateNumber(r);
        t.description = descriptionText(trimmedPayee(r));
        // The holding is kept in money, so the number of shares is told in a comment alone.
        if (r.quantity != 0) {
            char shares[48];
            std::snprintf(shares, sizeof shares, "shares: %.3f", r.quantity);
            t.comments.push_back(shares);
        }
        t.postings.push_back({account, cents, "", ""});
        t.postings.push_back({other, -cents, "", ""});
        writeTransaction(out, t);
    }
    return status;
}

}  // namespace

// Writes the heading comments first and then either the investments or the checking accounts,
// never both: investments in the selection goes before its account number, and account 0 takes all
// 16.
int writeJournal(const std::string& dirIn, const Selection& sel, std::ostream& out, std::ostream& err) {
    DataSet d = openSet(dirIn, err);
    if (d.status) return d.status;
    int status = d.status;
    out << "; Written by quorvale-data from the data files of the manager.\n"
        << "; One transaction per record; a split check is one transaction with a posting per part.\n"
        << "; Left out: unpaid bills, budget levels (kind B) and deleted records (kind Z).\n"
        << "; Status: * cleared (mark A \"Y\"), ! printed check not yet cleared (print mark \"y\" or \"n\").\n"
        << "; A start record (7INITCn.DAT) asserts the balance of its sub-account on its balance date;\n"
        << "; what the records up to that date do not explain goes to equity:opening balances.\n\n";
    if (sel.investments) return status | journalInvestments(d, sel, out, err);
    for (int a = 1; a <= 16; ++a)
        if (sel.account == 0 || sel.account == a) status |= journalChecking(d, a, sel, out, err);
    return status;
}

// ---- CSV ----------------------------------------------------------------------

namespace {

std::string csvField(const std::string& text) {
    // Quotes are needed around a comma, a quote or a line end, and are also put around a blank at
    // either end, which some readers would cut off. Quotes inside are doubled: 5" pipe becomes
    // "5"" pipe".
    if (text.find_first_of(",\"\r\n") == std::string::npos && (text.empty() || (text.front() != ' ' && text.back() != ' ')))
        return text;
    std::string q = "\"";
    for (char c : text) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

void csvRow(std::ostream& out, const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) out << (i ? "," : "") << csvField(fields[i]);
    // Lines end in CR LF, the usual form for CSV.
    out << "\r\n";
}

// A field that is empty in the record gives an empty column and not a quoted blank.
std::string letter(char c) { return c == 0 || c == ' ' ? std::string() : nameText(std::string(1, c)); }

std::string dateField(const record& r) {
    if (goodDate(r)) return isoDate(dateNumber(r));
    return shortDate(r);  // an impossible date as it stands
}

std::string quantityText(double q) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", q);
    return text;
}

}  // namespace

int writeCsv(const std::string& dirIn, const Selection& sel, std::ostream& out, std::ostream& err) {
    DataSet d = openSet(dirIn, err);
    if (d.status) return d.status;
    int status = d.status;
    // The 15 names stand in the same order as the fields of the row written below; a new column
    // has to go into both.
    csvRow(out, {"file", "rec", "date", "kind", "main_kind", "check", "account", "sub_account", "group", "payee",
                 "amount", "quantity", "mark_a", "mark_b", "print_mark"});
    auto rows = [&](int a) {
        // a: the checking file of a main account, its unpaid bills below 0, 0 the investment file.
        const bool investment = a == 0;
        const int main = a < 0 ? -a : a;
        SetAccountNumberText(investment ? 1 : main);
        // Investments have no sub-accounts. The empty list has no error, so it adds nothing to the
        // status.
        const NameList subs = investment ? NameList{} : readNames(d.dir, "7SUBNM" + std::to_string(main) + ".DAT");
        const NameList groups =
            readNames(d.dir, investment ? std::string("7INVCAT.DAT") : "7GROUP" + std::to_string(main) + ".DAT");
        const FileBytes data = readRecordsFile(d.dir, fileOf(a), kRecordLength);
        status |= reportReadError(data, err);
        // The unpaid bills use the name files of their checking account, which is read first; its
        // errors have been told by then and are not told again.
        if (a >= 0) status |= reportReadError(subs.file, err) | reportReadError(groups.file, err);
        if (!data.present || data.error) return;
        const auto rs = recordsOf(data);
        for (std::size_t i = 0; i < rs.size(); ++i) {
            const record& r = rs[i];
            // A record with an impossible date is kept whatever range was asked for, as it cannot
            // be shown to lie outside it.
            if (goodDate(r) && !inRange(sel, dateNumber(r))) continue;
            // A split part carries the check number of its main record.
            float check = r.checkNumber;
            if (!investment && r.kind == 'S') {
                std::size_t end = i;
                // The second test is for a run that splitAt does not accept because the kinds
                // differ: end is set all the same, and the record there still gives its number if
                // it is the main record of a split.
                if (auto split = splitAt(rs, i, end)) check = rs[split->main].checkNumber;
                else if (end < rs.size() && rs[end].mainKind == 'S') check = rs[end].checkNumber;
            }
            // Amounts get the sign of their effect: sales, fees and kind "E" are negative for
            // investments, and what movement calls money out is negative for checking. Kinds that
            // move nothing keep the sign they are stored with. For investments this is the amount
            // of the record, not multiplied by the shares.
            long long cents = centsOf(r.amount);
            if (investment) {
                if (r.kind == 'S' || r.kind == 'F' || r.kind == 'E') cents = -cents;
            } else if (movement(r) < 0) {
                cents = -cents;
            }
            csvRow(out, {data.name, std::to_string(i + 1), dateField(r), letter(r.kind),
                         investment ? "" : letter(r.mainKind), check >= 1 ? std::to_string(std::lround(check)) : "",
                         investment ? "Investments" : d.accounts[main],
                         investment ? "" : nameOf(subs, r.subAccount), nameOf(groups, r.groupNumber),
                         trimmedPayee(r), money(cents), investment ? quantityText(r.quantity) : "",
                         letter(r.markA), letter(r.markB), investment ? "" : letter(r.printMark)});
        }
    };
    if (sel.investments) rows(0);
    else
        for (int a = 1; a <= 16; ++a)
            if (sel.account == 0 || sel.account == a) {
                // The checking file goes before the bills, since this call is the one that tells
                // the errors of the name files they share.
                rows(a);
                rows(-a);
            }
    return status;
}

// ---- check --------------------------------------------------------------------

namespace {

struct Findings {
    std::ostream& out;
    // Each finding adds one; checkData returns 1 as soon as this is not 0.
    int count = 0;
    void file(const std::string& name, const std::string& what) {
        out << name << ": " << what << "\n";
        ++count;
    }
    // The record number is the one recordsOf leads to, counted from the third record of the file.
    void rec(const std::string& name, long rec, const std::string& what) {
        out << name << " REC " << rec << ": " << what << "\n";
        ++count;
    }
};

void checkSize(Findings& f, const FileBytes& b, int recordLength) {
    // Looks at the length on disk, as bytes holds whole records only. With records of 100 bytes, a
    // file of 250 would be told as 50 bytes over.
    if (b.length % recordLength)
        f.file(b.name, std::to_string(b.length) + " bytes, not a whole number of " + std::to_string(recordLength) +
                           "-byte records (" + std::to_string(b.length % recordLength) + " bytes over)");
}

// Goes through the records twice: first one by one for kind and date, then, for checking files, by
// split groups, which need the records that follow.
void checkDataFile(Findings& f, const FileBytes& b, bool investment) {
    checkSize(f, b, kRecordLength);
    const auto rs = recordsOf(b);
    const std::string_view kinds = investment ? kInvestmentKinds : kCheckingKinds;
    long previous = 0, previousRec = 0;
    for (std::size_t i = 0; i < rs.size(); ++i) {
        const record& r = rs[i];
        const long rec = static_cast<long>(i) + 1;
        // A kind of zero is told as unknown whatever the table of kinds holds.
        if (kinds.find(r.kind) == std::string_view::npos || r.kind == 0) {
            f.rec(b.name, rec, "unknown kind " + std::to_string(static_cast<unsigned char>(r.kind)) +
                                   (r.kind > 32 && r.kind < 127 ? std::string(" \"") + r.kind + "\"" : ""));
            // A record of unknown kind or impossible date has no part in the date order, so one
            // bad record does not make the next good one look misplaced.
            continue;
        }
        if (r.kind == 'Z') continue;
        if (!goodDate(r)) {
            f.rec(b.name, rec, "impossible date " + shortDate(r));
            continue;
        }
        const long key = r.year * 10000L + r.month * 100L + r.day;
        if (key < previous)
            f.rec(b.name, rec, "dated " + shortDate(r) + ", before REC " + std::to_string(previousRec) +
                                   " (out of date order)");
        // Moved on even after a finding, so that one step back is told once: of 03/05, 03/02 and
        // 03/03 only the second is out of order.
        previous = key;
        previousRec = rec;
    }
    if (investment) return;
    for (std::size_t i = 0; i < rs.size();) {
        const long rec = static_cast<long>(i) + 1;
        if (rs[i].kind == 'S') {
            std::size_t end = i;
            const auto split = splitAt(rs, i, end);
            // end is the index after the last part, so a single part leaves it at i + 1.
            const bool one = end == i + 1;
            const std::string parts = one ? "split part REC " + std::to_string(rec)
                                          : "split parts REC " + std::to_string(rec) + "-" + std::to_string(end);
            if (!split) {
                f.rec(b.name, rec, parts + " cut off: no main record of kind \"" + letter(rs[i].mainKind) +
                                       "\" after " + (one ? "it" : "them"));
                // Goes on with the record after the parts, which is then looked at by itself: if
                // it is a main record whose kind did not match, it is told as one without its
                // parts.
                i = end;
                continue;
            }
            // The amounts are added as stored, without the sign of movement: parts and main record
            // move the same way, so it would change both sides alike.
            long long sum = 0;
            for (std::size_t p = i; p < end; ++p) sum += centsOf(rs[p].amount);
            if (sum != centsOf(rs[end].amount))
                f.rec(b.name, static_cast<long>(end) + 1,
                      parts + (one ? " comes to " : " add up to ") + money(sum) + ", the main record holds " + money(centsOf(rs[end].amount)));
            // Steps over the main record too; the test below would otherwise tell it as one
            // without parts.
            i = end + 1;
            continue;
        }
        if (rs[i].mainKind == 'S') f.rec(b.name, rec, "main record of a split without its parts before it");
        ++i;
    }
}

// Checks the size, the first byte and the date of each start record that has been filled in;
// balances are not looked at.
void checkStartFile(Findings& f, const FileBytes& b) {
    checkSize(f, b, kRecordLength);
    const long count = static_cast<long>(b.bytes.size() / kRecordLength);
    for (long n = 1; n <= count; ++n) {
        const std::string_view image = std::string_view(b.bytes).substr((n - 1) * kRecordLength, kRecordLength);
        if (image.find_first_not_of('\0') == std::string_view::npos) continue;
        // Start records are numbered by sub-account, from 1.
        const std::string where = b.name + " record " + std::to_string(n);
        // The date is checked even when the first byte is wrong, so one record can give two
        // findings.
        if (image[0] != 26) {
            f.file(where, "not a start record (first byte " + std::to_string(static_cast<unsigned char>(image[0])) + ")");
        }
        const std::string date(image.substr(19, 8));
        // Eight blanks mean that no balance date was set, which is no fault.
        if (date != "        " && dateNumberOf(date) == 0) f.file(where, "impossible balance date \"" + nameText(date) + "\"");
    }
}

void checkNameFile(Findings& f, const NameList& list) {
    checkSize(f, list.file, kNameLength);
    const long held = static_cast<long>(list.file.bytes.size() / kNameLength);
    // A file with less than one whole record has no count to check; if it has bytes at all,
    // checkSize has told it already.
    if (list.file.bytes.empty()) return;
    const std::string field = list.file.bytes.substr(0, kNameLength);
    char* end = nullptr;
    std::strtod(field.c_str(), &end);
    // strtod leaves end at the start when it finds no number. Otherwise the count is held against
    // the file: a count of 10 means names in records 3 to 9, so a file of 6 records is told as
    // counting 7 names and holding 4.
    if (end == field.c_str())
        f.file(list.file.name, "record 1 holds no name count");
    else if (list.claimed - 1 > held && list.claimed <= kMaxNameCount)
        f.file(list.file.name, "record 1 counts " + std::to_string(list.claimed - 3) + " names, the file holds " +
                                   std::to_string(std::max(0L, held - 2)));
}

}  // namespace

// Reads and checks the files one after the other, account by account and then the investments. A
// missing file is no finding, and one that cannot be read is told on err and not checked further.
int checkData(const std::string& dirIn, std::ostream& out, std::ostream& err) {
    DataSet d = openSet(dirIn, err);
    if (d.status) return d.status;
    int status = d.status;
    Findings f{out};
    auto data = [&](const std::string& name, bool investment) {
        const FileBytes b = readRecordsFile(d.dir, name, kRecordLength);
        status |= reportReadError(b, err);
        if (b.present && !b.error) checkDataFile(f, b, investment);
    };
    auto start = [&](const std::string& name) {
        const FileBytes b = readRecordsFile(d.dir, name, kRecordLength);
        status |= reportReadError(b, err);
        if (b.present && !b.error) checkStartFile(f, b);
    };
    auto names = [&](const std::string& name) {
        const NameList l = readNames(d.dir, name);
        status |= reportReadError(l.file, err);
        if (l.file.present && !l.file.error) checkNameFile(f, l);
    };
    for (int a = 1; a <= 16; ++a) {
        SetAccountNumberText(a);
        const std::string n = std::to_string(a);
        names("7SUBNM" + n + ".DAT");
        names("7GROUP" + n + ".DAT");
        data(fileOf(a), false);
        data(fileOf(-a), false);
        start("7INITC" + n + ".DAT");
    }
    names("7INVCAT.DAT");
    data(fileOf(0), true);
    start("7INITI.DAT");
    // 1 for a file that could not be read as well as for any finding; 0 means that all files there
    // were read and nothing was found.
    return status || f.count ? 1 : 0;
}

}  // namespace qv::companion
