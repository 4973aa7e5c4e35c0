/*
 * Reads the name files, start records and record files of a data directory and hands them on as
 * transactions, rows, faults and summaries through callbacks. Small files are read whole; data
 * files go through RecordFile in blocks, which decodes each record and attaches the fault found in
 * its bytes, and GroupWalk joins split parts to their main record. openDirectory has to run first,
 * because the other entry points take the path prefix and the account names from the DataDirectory
 * it fills. Statuses are 0 or 1 and are joined with |, so that an unreadable file is told on err
 * while the rest is still read; openDirectory alone can also answer -1.
 */
#include "companion/data_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/text.h"
#include "companion/text_output.h"
#include "data/data_files.h"
#include "data/dates.h"
#include "data/move_journal.h"
#include "data/name_files.h"
#include "data/record.h"
#include "data/record_kinds.h"
#include "platform/files.h"
#include "platform/glyphs.h"

namespace qv::companion {

// Answers 0 or 1 so that calls can be joined with |. Unlike ||, that evaluates both sides, so two
// failing files are both told.
int tellError(const std::string& name, int error, std::ostream& err) {
    if (error == 0) return 0;
    err << "quorvale-data: " << name << ": " << platform::errorText(error) << "\n";
    return 1;
}

// The number offered is the next free index of accounts, and the name is appended only when it was
// new, so numbers and accounts stay in step: the first name gets 0, the second 1, and the first
// again 0.
int Chart::account(const std::string& name) {
    const auto [it, added] = numbers.try_emplace(name, static_cast<int>(accounts.size()));
    if (added) accounts.push_back(name);
    return it->second;
}

// One object is filled again and again by the readers, so a field added to Transaction has to be
// reset here too, or it leaks into the next transaction.
void Transaction::clear() {
    date = 0;
    status = 0;
    code.clear();
    payee.clear();
    comments.clear();
    postings.clear();
}

namespace {

// A data file is read in blocks of this many records (64 KiB).
constexpr long kBlockRecords = 1024;
// Keeps the index of a start record, sub-account less one, inside the 256-element arrays that are
// indexed by it.
constexpr int kMaxStartRecords = 255;

// A text of the files as UTF-8: control bytes become blanks (their display
// glyphs are no part of a name), runs of blanks one blank, none at either
// end.
void appendNameText(std::string& out, std::string_view cp437) {
    // Starting as if a blank had gone before drops the leading blanks: "  A  B " becomes "A B".
    bool blank = true;
    // out may already hold text; the trimming at the end must not reach into it.
    const std::size_t start = out.size();
    // ASCII is most of every text: it is gathered here, a glyph goes through
    // the string.
    char ascii[64];
    std::size_t n = 0;
    for (unsigned char c : cp437) {
        // Each turn adds at most one byte to the buffer, so it is emptied once 63 of its 64 are
        // used.
        if (n + 1 >= sizeof ascii) out.append(ascii, n), n = 0;
        if (c <= ' ' || c == 127) {
            if (!blank) ascii[n++] = ' ';
            blank = true;
        } else if (c < 128) {
            ascii[n++] = static_cast<char>(c);
            blank = false;
        } else {
            // The gathered ASCII has to go out before the glyph, or the characters would change
            // places.
            out.append(ascii, n);
            n = 0;
            platform::appendUtf8(out, platform::glyphOf(c));
            blank = false;
        }
    }
    out.append(ascii, n);
    // Runs were already brought down to one blank, so a single one is left to remove. A text of
    // nothing but blanks added nothing and leaves out as it was.
    if (blank && out.size() > start) out.pop_back();
}

// The mark is looked for after trimming, so " ^Rent" gives "Rent" as well.
std::string nameText(std::string_view cp437) {
    std::string out;
    appendNameText(out, cp437);
    // The warning mark "^" before a name is no part of it.
    if (!out.empty() && out[0] == '^') out.erase(0, 1);
    return out;
}

// Going through nameText turns a byte above 127 into UTF-8, and a control byte into an empty text.
std::string letter(char c) { return c == 0 || c == ' ' ? std::string() : nameText(std::string(1, c)); }

// Prints the stored values unchecked, because it also serves to show impossible dates: month 13,
// day 5, year 1997 gives "13/05/97".
std::string shortDate(const record& r) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", r.month, r.day, r.year % 100);
    return text;
}

// The date as yyyymmdd, so that comparing numbers compares days (19970305 is below 19970412); 0
// when the bytes are no date.
long dateOf(const record& r) { return isRecordDate(r.month, r.day, r.year) ? dateNumber(r.month, r.day, r.year) : 0; }

// Rounds instead of cutting off: 0.29 * 100 is a little under 29 in a double and would lose a
// cent. Sums are made from these whole cents, so they compare exactly.
long long centsOf(double amount) { return std::llround(amount * 100); }

// A figure of a fault: cents where it has them, the exponent form where it
// is too large for them.
std::string valueText(double v) {
    char text[48];
    // nan and the infinities are spelled out here, so the texts do not depend on the C library. Of
    // the rest, 1234.5 gives "1234.50" and 1e15 gives "1e+15".
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    std::snprintf(text, sizeof text, std::fabs(v) < 1e12 ? "%.2f" : "%g", v);
    return text;
}

// Both ends belong to the range. A missing date, 0, passes an open start but lies before any start
// that is given.
bool inRange(const Selection& sel, long date) {
    return (sel.from == 0 || date >= sel.from) && (sel.to == 0 || date <= sel.to);
}

std::string recName(const std::string& file, long rec) { return file + " REC " + std::to_string(rec); }

// The sign chooses the file: 1 to 16 for a checking file, the same number negative for its unpaid
// bills, 0 for the investments.
std::string fileOf(int account) { return dataFileName(account) + ".DAT"; }

// ---- small files, read whole -----------------------------------------------

struct FileBytes {
    std::string name;
    // Stays true when the file is there but cannot be opened or read, so error has to be looked at
    // as well.
    bool present = false;
    int error = 0;
    long long length = 0;
    std::string bytes;  // the whole records of the file
};

// A missing file is not present and no error.
FileBytes readSmallFile(const std::string& dir, const std::string& name, int recordLength) {
    // Each step runs only while no earlier one failed, and the first error is the one kept. The
    // shared lock comes before the length, so that the length and the bytes belong to the same
    // state of the file.
    FileBytes f;
    f.name = name;
    platform::File file;
    int error = platform::openExistingRecords(file, dir + name, recordLength);
    if (error == platform::kFileNotFound) return f;
    f.present = true;
    if (error == 0) error = platform::lockFile(file, platform::Lock::Shared);
    if (error == 0) error = platform::fileLength(file, f.length);
    // The division drops a cut-off last record from the bytes, while length keeps the full size,
    // from which check tells the bytes left over. An empty file reads nothing and is no error.
    const long count = static_cast<long>(f.length / recordLength);
    if (error == 0 && count > 0) error = platform::readRecords(file, 1, count, f.bytes);
    platform::closeFile(file);
    f.error = error;
    return f;
}

// The names of a name file, numbered from 1 (index 0 is name 1).
struct NameList {
    FileBytes file;
    std::vector<std::string> names;
    long claimed = 0;  // the count field of record 1
    bool counted = false;
    // A number without a name gives an empty text, not a failure; callers that need a name put one
    // such as "group 7" in its place.
    std::string of(int number) const {
        return number >= 1 && number <= static_cast<int>(names.size()) ? names[number - 1] : std::string();
    }
};

NameList readNames(const std::string& dir, const std::string& name) {
    NameList list;
    list.file = readSmallFile(dir, name, kNameLength);
    const std::string& b = list.file.bytes;
    // Without a whole first record there is no count and no name: counted stays false and the list
    // empty.
    if (b.size() < static_cast<std::size_t>(kNameLength)) return list;
    // The copy ends the count field with a zero byte. strtod on the file's bytes could run on into
    // the next record.
    const std::string field = b.substr(0, kNameLength);
    char* end = nullptr;
    const double claimed = std::strtod(field.c_str(), &end);
    // strtod leaves end at the beginning when it finds no number, which tells a missing count from
    // a count of 0.
    list.counted = end != field.c_str();
    // The value is brought into range before rounding, since lround has no defined result for one
    // that a long cannot hold: 1e30 becomes 1000000, nan and infinity 0.
    list.claimed = std::isfinite(claimed) ? std::lround(std::clamp(claimed, -1e6, 1e6)) : 0;
    for (const std::string& stored : storedNamesOf(b).names) list.names.push_back(nameText(stored));
    return list;
}

// ---- data files, read in blocks ------------------------------------------

struct Item {
    long rec = 0;  // the REC number (record number - 2)
    record r;
    std::string fault;  // a value no record can hold, or empty
};

// What a record holds that no record can hold: an unknown kind, a date
// that is none, an amount, check number or share quantity out of range.
// Deleted records keep no date.
void findFault(std::string_view image, const record& r, bool investment, std::string& fault) {
    // Sets at most one fault, the first found in the order kind, date, amount, then shares or
    // check number. The numbers are tested as stored in the image and not as decoded into r. An
    // empty fault means that the record may be used.
    fault.clear();
    const std::string_view kinds = investment ? kInvestmentKinds : kCheckingKinds;
    // The byte value is always told, and the character beside it only when it can be printed: an
    // unknown byte 7 shows just its number.
    if (r.kind == 0 || kinds.find(r.kind) == std::string_view::npos) {
        const unsigned char k = static_cast<unsigned char>(r.kind);
        fault = "unknown kind " + std::to_string(k) + (k > 32 && k < 127 ? std::string(" \"") + r.kind + "\"" : "");
        return;
    }
    // A deleted record skips this test alone; its amount and numbers are still looked at.
    if (r.kind != 'Z' && !isRecordDate(r.month, r.day, r.year)) {
        fault = "impossible date " + shortDate(r);
        return;
    }
    const double amount = storedDouble(image, offset::amount);
    // A split part is judged by the kind of its main record. In the investment file "S" is a sale,
    // so there the kind stands for itself.
    const char effective = r.kind == 'S' && !investment ? r.mainKind : r.kind;
    // This has to come before the limits: each comparison with nan is false, so nan would pass
    // them.
    if (std::isnan(amount)) {
        fault = "amount nan, not a number";
        return;
    }
    if (std::fabs(amount) > kAmountLimit) {
        fault = "amount " + valueText(amount) + " beyond " + valueText(kAmountLimit);
        return;
    }
    if (amount < 0 && (investment || effective != 'O')) {
        fault = "amount " + valueText(amount) + " below 0 (only an opening balance, kind \"O\", may be)";
        return;
    }
    if (investment) {
        const double shares = storedDouble(image, offset::quantity);
        // The finite test catches nan and infinity, which the comparisons after it would not both
        // do.
        if (!std::isfinite(shares) || shares < 0 || shares > kQuantityLimit) {
            char text[64];
            std::snprintf(text, sizeof text, "%.3f", kQuantityLimit);
            fault = "shares " + valueText(shares) + " outside 0-" + text;
        }
        return;
    }
    const float check = storedSingle(image, offset::checkNumber);
    if (!std::isfinite(check) || check < 0 || check > kCheckNumberLimit)
        fault = "check number " + valueText(check) + " outside 0-999999";
}

// A data file read under a shared lock, record by record.
struct RecordFile {
    std::string name;
    bool present = false;
    int error = 0;
    long long length = 0;
    bool investment = false;
    platform::File file;
    long count = 0;       // whole records in the file
    long nextNumber = 0;  // the record number read next
    std::string block;
    std::size_t at = 0;

    RecordFile() = default;
    // The destructor closes the file, so a copy would close the same one twice.
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    ~RecordFile() { platform::closeFile(file); }

    // A move out of the file that was cut short is finished first, and said.
    void open(const std::string& dir, const std::string& fileName, bool isInvestment, std::ostream& err) {
        // Finished before the file is opened, so that the length and count taken below are those
        // after the move.
        const std::string said = finishInterruptedMove(dir + fileName).said;
        if (!said.empty()) err << "quorvale-data: " << said << "\n";
        name = fileName;
        investment = isInvestment;
        error = platform::openExistingRecords(file, dir + fileName, kRecordLength);
        // A missing file is turned into "not present, no error": usable() is then false and
        // nothing is told.
        if (error == platform::kFileNotFound) {
            error = 0;
            return;
        }
        present = true;
        if (error == 0) error = platform::lockFile(file, platform::Lock::Shared);
        if (error == 0) error = platform::fileLength(file, length);
        // Counts whole records from the file's first, those before the data records included, as
        // nextNumber does; a cut-off last record is left out.
        count = static_cast<long>(length / kRecordLength);
        rewind();
    }
    bool usable() const { return present && error == 0; }
    // Dropping the block makes the next call read again from the first data record. A second pass
    // over the file depends on it.
    void rewind() {
        nextNumber = kFirstDataRecord;
        block.clear();
        at = 0;
    }
    // The next record, its image and its fault; false at the end or on an
    // error (then error is set).
    bool next(Item& item, std::string_view& image) {
        if (!usable() || nextNumber > count) return false;
        // Refills only when the block is used up, and asks for no more than is left: at record
        // 1001 of 1010 that is 10 records, not 1024. A read that gives less than one record ends
        // the walk.
        if (at >= block.size()) {
            const long n = std::min(kBlockRecords, count - nextNumber + 1);
            error = platform::readRecords(file, nextNumber, n, block);
            at = 0;
            if (error != 0 || block.size() < static_cast<std::size_t>(kRecordLength)) return false;
        }
        // The image points into the block, so it holds only until the next call, which may refill
        // the block.
        image = std::string_view(block).substr(at, kRecordLength);
        at += kRecordLength;
        item.rec = nextNumber - 2;
        ++nextNumber;
        decodeRecord(image, item.r);
        // A faulty record is still returned, with its fault; whether to leave it out, print it or
        // count it is the caller's choice.
        findFault(image, item.r, investment, item.fault);
        return true;
    }
    bool next(Item& item) {
        std::string_view image;
        return next(item, image);
    }
};

// The records of a checking file as groups: a record alone, split parts
// (kind "S") with the main record after them whose main kind is "S" and
// whose kind is the parts' main kind, or parts that no such record follows.
struct Group {
    enum Shape { Single, Split, Orphans } shape = Single;
    std::vector<Item> items;  // the parts, then the main record (not for Orphans)
    // How many items belong to the group. The vector may be longer, since slots of earlier groups
    // are kept for reuse, so loops must stop at count and not at items.size().
    std::size_t count = 0;
    // For Orphans this is the last part, not a main record; test the shape before relying on it.
    const Item& main() const { return items[count - 1]; }
    std::size_t parts() const { return shape == Single ? 0 : shape == Split ? count - 1 : count; }
};

// Reads one record too far to see where a run of parts ends, and keeps that record in ahead for
// the next group. It needs a file that is open and rewound, and its groups come in file order.
struct GroupWalk {
    RecordFile& file;
    Item ahead;
    bool haveAhead = false;

    explicit GroupWalk(RecordFile& f) : file(f) {}

    // Growing the vector may move the items, so a reference from an earlier call does not outlive
    // the next one. next() therefore goes back to g.items[0] by index.
    Item& slot(Group& g) {
        if (g.items.size() <= g.count) g.items.emplace_back();
        return g.items[g.count++];
    }
    bool take(Item& into) {
        // Swapped rather than copied, so that both items keep their storage for later records.
        if (haveAhead) {
            std::swap(into, ahead);
            haveAhead = false;
            return true;
        }
        return file.next(into);
    }
    // Two parts of main kind k and then a record of kind k with main kind "S" make a Split of
    // count 3. Any other record after them, or the end of the file, makes Orphans of count 2.
    bool next(Group& g) {
        g.count = 0;
        g.shape = Group::Single;
        if (!take(slot(g))) return false;
        if (g.items[0].r.kind != 'S') return true;
        while (true) {
            Item& y = slot(g);
            if (!take(y)) {
                // The slot was taken before the end was known, so it is given back.
                --g.count;
                g.shape = Group::Orphans;
                return true;
            }
            // Parts are gathered whatever their own main kind; the main record is compared with
            // the first part's.
            if (y.r.kind == 'S') continue;
            if (y.r.mainKind == 'S' && y.r.kind == g.items[0].r.mainKind) {
                g.shape = Group::Split;
                return true;
            }
            // The record that ended the run belongs to the next group, so it moves to ahead and
            // out of the count.
            std::swap(ahead, y);
            haveAhead = true;
            --g.count;
            g.shape = Group::Orphans;
            return true;
        }
    }
};

std::string partsText(const Group& g) {
    // A first and a last number are enough, because the parts of a group are neighbours in the
    // file.
    const long first = g.items[0].rec, last = g.items[g.parts() - 1].rec;
    return g.parts() == 1 ? "split part REC " + std::to_string(first)
                          : "split parts REC " + std::to_string(first) + "-" + std::to_string(last);
}

std::string orphansText(const Group& g) {
    return partsText(g) + " cut off: no main record of kind \"" + letter(g.items[0].r.mainKind) + "\" after " +
           (g.parts() == 1 ? "it" : "them");
}

// ---- start records --------------------------------------------------------

struct StartRecord {
    bool present = false;
    std::string fault;  // a value no start record can hold
    long long cents = 0;
    long date = 0;      // 0: blank or impossible
    bool blankDate = true;
};

// Entry i is always record i + 1, which is the sub-account's number. A record of zero bytes
// therefore still gets an entry, with present false, or the later ones would move to the wrong
// sub-account.
std::vector<StartRecord> readStartRecords(const FileBytes& f) {
    std::vector<StartRecord> starts;
    const long count = std::min<long>(static_cast<long>(f.bytes.size() / kRecordLength), kMaxStartRecords);
    for (long n = 1; n <= count; ++n) {
        const std::string_view image = std::string_view(f.bytes).substr((n - 1) * kRecordLength, kRecordLength);
        StartRecord s;
        if (image.find_first_not_of('\0') == std::string_view::npos) {
            starts.push_back(s);
            continue;
        }
        s.present = true;
        int month = 0;
        const StartValues v = startValuesOf(image, month);
        const double balance = storedDouble(image, offset::amount);
        const float check = storedSingle(image, offset::checkNumber);
        // The balance date stands as text in the first 8 bytes of the payee field. Blank is
        // allowed and leaves date at 0; text that is no date leaves it at 0 too, but becomes a
        // fault below.
        const std::string dateText(image.substr(offset::payee, 8));
        int m = 0, d = 0, y = 0;
        storedDateParts(dateText, m, d, y);
        s.blankDate = dateText.find_first_not_of(' ') == std::string::npos;
        if (!s.blankDate && isRecordDate(m, d, y)) s.date = dateNumber(m, d, y);
        // One fault at most is kept. The first byte is tested first, because the other fields mean
        // little in a record that is no start record.
        if (image[0] != kStartRecordMark)
            s.fault = "not a start record (first byte " + std::to_string(static_cast<unsigned char>(image[0])) + ")";
        else if (!s.blankDate && s.date == 0)
            s.fault = "impossible balance date \"" + nameText(dateText) + "\"";
        else if (!std::isfinite(balance) || std::fabs(balance) > kBalanceLimit)
            s.fault = "balance " + valueText(balance) + " beyond " + valueText(kBalanceLimit);
        else if (!std::isfinite(check) || check < 0 || check > kCheckNumberLimit)
            s.fault = "last check number " + valueText(check) + " outside 0-999999";
        s.cents = centsOf(v.balance);
        starts.push_back(s);
    }
    return starts;
}

std::string startName(const std::string& file, int number) { return file + " record " + std::to_string(number); }

// ---- checking transactions --------------------------------------------------

// An account name segment: no ":" (it would open a level).
std::string segment(std::string name) {
    std::replace(name.begin(), name.end(), ':', '-');
    return name;
}

// The status of a checking record: "*" cleared (mark A "Y"), "!" a check
// that was printed but is not cleared (print mark "y" or "n").
char statusOf(const record& r) {
    // Cleared is tested first, so a check that is both printed and cleared gets "*".
    if (r.markA == 'Y') return '*';
    if (r.printMark == 'y' || r.printMark == 'n') return '!';
    return 0;
}

// Where a checking account's names come from, and its accounts in a chart,
// each named once.
struct CheckingNames {
    std::string account;
    NameList subs, groups;
    Chart& chart;
    // The chart number of each name once it was asked for, -1 before. An account enters the chart
    // only when a posting needs it, so unused names do not show up there.
    std::array<int, 256> banks, expenses, incomes;
    int opening = -1;

    CheckingNames(const DataDirectory& d, int a, Chart& c)
        : account(d.accounts[a]), subs(readNames(d.dir, "7SUBNM" + std::to_string(a) + ".DAT")),
          groups(readNames(d.dir, "7GROUP" + std::to_string(a) + ".DAT")), chart(c) {
        banks.fill(-1);
        expenses.fill(-1);
        incomes.fill(-1);
    }
    int bank(int sub) {
        // The mask keeps the index inside the array. A sub-account without a name is called by its
        // number, as "sub-account 3".
        int& n = banks[static_cast<std::size_t>(sub & 255)];
        if (n < 0) {
            std::string name = subs.of(sub);
            if (name.empty()) name = "sub-account " + std::to_string(sub);
            n = chart.account("assets:checking:" + segment(account) + ":" + segment(name));
        }
        return n;
    }
    // One group can stand for two accounts, by the direction of the money: group 7 without a name
    // is "expenses:group 7" when money goes out and "income:group 7" when it comes in.
    int group(int number, int direction) {
        int& n = (direction < 0 ? expenses : incomes)[static_cast<std::size_t>(number & 255)];
        if (n < 0) {
            std::string name = groups.of(number);
            if (name.empty()) name = number == 0 ? "unassigned" : "group " + std::to_string(number);
            n = chart.account(std::string(direction < 0 ? "expenses:" : "income:") + segment(name));
        }
        return n;
    }
    int openingBalances() {
        if (opening < 0) opening = chart.account("equity:opening balances");
        return opening;
    }
};

// Uses appendNameText and not nameText, so a "^" at the start of a payee is kept.
void setPayee(std::string& out, const record& r) {
    out.clear();
    appendNameText(out, r.payee);
}

// The reference holds until the next posting is added, which may move the vector; finish with one
// posting before adding another.
Posting& addPosting(Transaction& t, int account, long long cents) {
    t.postings.emplace_back();
    Posting& p = t.postings.back();
    p.account = account;
    p.cents = cents;
    return p;
}

// The record of a group that no transaction may take (a group with one is
// left out whole); budget levels, unpaid bills and deleted records are in
// no transaction, so theirs leave nothing out.
const Item* faultyItem(const Group& g) {
    // The pointer leads into the group, so it must be used before the walk goes on to the next
    // one.
    for (std::size_t p = 0; p < g.count; ++p) {
        const Item& item = g.items[p];
        const char k = item.r.kind;
        if (!item.fault.empty() && k != 'Z' && k != 'B' && k != 'U') return &item;
    }
    return nullptr;
}

// What a group of good records moves its sub-account by (0 for none), and
// on which date.
long long movedBy(const Group& g, long& date) {
    // date is set even when the answer is 0. A split counts by its main record's amount, not by
    // its parts, and a group cut off from its main record moves nothing.
    const record& m = g.main().r;
    date = dateOf(m);
    if (g.shape == Group::Orphans || m.kind == 'M') return 0;
    return checkingMovement(m) * centsOf(m.amount);
}

// One checking file's records as transactions, with the start records of its
// sub-accounts in date order among them.
struct CheckingReader {
    const Selection& sel;
    CheckingNames& names;
    const ModelSink& sink;
    RecordFile& file;
    std::vector<StartRecord> starts;  // index: sub-account - 1
    std::string startFile;
    // The amount each sub-account's records move up to its start record's
    // balance date.
    std::array<long long, 256> reached{};
    // Marks the start records already written, so that each is written once although startsBefore
    // runs before each transaction.
    std::array<bool, 256> startDone{};
    bool texts = true;  // false: only the amounts (reached) are wanted
    int status = 0;

    // The last transaction is held back, because memos that follow it become its comments.
    // Whatever else goes to the sink has to call flush first, or it would come out ahead of this
    // transaction.
    Transaction pending;
    bool holding = false;

    CheckingReader(const Selection& s, CheckingNames& n, const ModelSink& k, RecordFile& f, std::string start)
        : sel(s), names(n), sink(k), file(f), startFile(std::move(start)) {}

    // A start record that holds a balance to assert on a date of the
    // selection.
    bool asserts(std::size_t i) const {
        // A start date in the selection rules assertions out: earlier records would be missing
        // from the report, so the balance could not come out. A balance of 0 counts as not known.
        const StartRecord& s = starts[i];
        return s.present && s.fault.empty() && s.cents != 0 && s.date != 0 && sel.from == 0 && inRange(sel, s.date);
    }
    bool anyAssertion() const {
        for (std::size_t i = 0; i < starts.size(); ++i)
            if (asserts(i)) return true;
        return false;
    }

    void flush() {
        if (holding && texts) sink.transaction(pending);
        holding = false;
    }
    void leaveOut(const std::string& where, std::string what) {
        // The status is set in both passes but the fault is told in the second alone;
        // readCheckingAccount clears the status in between.
        status = 1;
        flush();
        if (texts) sink.fault({where, std::move(what), true, false});
    }
    void note(const std::string& text) {
        flush();
        if (texts) sink.note(text);
    }

    // The balances of the start records dated before `date`, in date order.
    void startsBefore(long date) {
        // Picks the earliest balance not yet written, again and again, until none lies before
        // date. On equal dates the lower sub-account goes first. A balance dated on the very day
        // of a transaction waits, since it holds at the end of that day.
        while (true) {
            std::size_t best = starts.size();
            for (std::size_t i = 0; i < starts.size(); ++i)
                if (!startDone[i] && asserts(i) && starts[i].date < date &&
                    (best == starts.size() || starts[i].date < starts[best].date))
                    best = i;
            if (best == starts.size()) return;
            startDone[best] = true;
            writeStart(best);
        }
    }
    void writeStart(std::size_t i) {
        const StartRecord& s = starts[i];
        const int sub = static_cast<int>(i) + 1;
        const std::string where = startName(startFile, sub);
        // What the records fall short of the balance. With a balance of 500.00 and records that
        // give 450.00, 50.00 is posted from the opening balances and the bank posting asserts
        // 500.00. When they agree, a balance check without any posting is enough.
        const long long missing = s.cents - reached[i];
        if (missing == 0) {
            sink.balance({s.date, names.bank(sub), s.cents, where});
            return;
        }
        Transaction t;
        t.date = s.date;
        t.payee = "Start record balance";
        t.comments.push_back(where + ": balance " + moneyText(s.cents) + " on " + isoText(s.date) +
                             ", the records up to that date give " + moneyText(reached[i]));
        // The assertion is filled in before the second posting is added, which would make this
        // reference stale.
        Posting& bank = addPosting(t, names.bank(sub), missing);
        bank.asserts = true;
        bank.balance = s.cents;
        addPosting(t, names.openingBalances(), -missing);
        sink.transaction(t);
    }
    // Start records that assert nothing, after the records; one that holds
    // a value no start record can hold is left out.
    void startNotes() {
        for (std::size_t i = 0; i < starts.size(); ++i) {
            const StartRecord& s = starts[i];
            if (!s.fault.empty()) {
                status = 1;
                sink.fault({startName(startFile, static_cast<int>(i) + 1), s.fault, true, false});
                continue;
            }
            // The asserting ones were already written, during the walk or by the last
            // startsBefore. For the rest the reason is found by elimination: no balance, then no
            // date, and what is left can only be the selection.
            if (!s.present || asserts(i)) continue;
            std::string text = startName(startFile, static_cast<int>(i) + 1) + ": balance " + moneyText(s.cents);
            if (s.date) text += " on " + isoText(s.date);
            if (s.cents == 0) text += ", not known (as an import leaves it): the records give the balance";
            else if (!s.date) text += ", no balance date, not used";
            else text += ", outside the dates asked for, not used";
            sink.note(text);
        }
    }

    // The order of the tests matters: orphans have no main record to look at, and a faulty group
    // must be left out before its amounts or dates are used. Both passes take the same way up to
    // there, so they leave out the same groups.
    void take(const Group& g) {
        const Item& main = g.main();
        const record& m = main.r;
        if (g.shape == Group::Orphans) {
            leaveOut(recName(file.name, g.items[0].rec), orphansText(g));
            return;
        }
        if (const Item* bad = faultyItem(g)) {
            std::string what = bad->fault;
            if (g.shape == Group::Split)
                what += " (split group REC " + std::to_string(g.items[0].rec) + "-" + std::to_string(main.rec) + ")";
            leaveOut(recName(file.name, bad->rec), what);
            return;
        }
        if (!texts) {
            // The pass of the amounts: what each sub-account's records move
            // up to its start record's balance date.
            long date = 0;
            const long long cents = movedBy(g, date);
            // Sub-account 0 wraps round to a huge index, which the test against starts.size() then
            // refuses.
            const std::size_t i = static_cast<std::size_t>(m.subAccount - 1);
            if (cents && inRange(sel, date) && i < starts.size() && starts[i].date && date <= starts[i].date)
                reached[i] += cents;
            return;
        }
        if (m.kind == 'M') {
            const long date = dateOf(m);
            // A memo right after a transaction joins it whatever the memo's own date. Without one
            // it becomes a note, if its date is asked for.
            if (holding) {
                pending.comments.emplace_back();
                setPayee(pending.comments.back(), m);
            } else if (inRange(sel, date)) {
                std::string text;
                setPayee(text, m);
                note(isoText(date) + " memo: " + text);
            }
            return;
        }
        const int dir = checkingMovement(m);
        const long date = dateOf(m);
        // Ends the held transaction as well, or a memo that follows this unused record would be
        // added to the wrong one.
        if (dir == 0 || !inRange(sel, date)) {
            flush();
            return;
        }
        const long long total = dir * centsOf(m.amount);
        // The transaction before goes out first, then the balances dated before this one. pending
        // is overwritten only after that.
        flush();
        startsBefore(date);
        Transaction& t = pending;
        t.clear();
        holding = true;
        t.date = date;
        t.status = statusOf(m);
        // A check number of 0 means none, so the code stays empty.
        if (m.checkNumber >= 1) t.code = std::to_string(std::lround(m.checkNumber));
        setPayee(t.payee, m);
        if (m.kind == 'O') {
            addPosting(t, names.bank(m.subAccount), total);
            addPosting(t, names.openingBalances(), -total);
        } else if (g.shape == Group::Split) {
            // The postings must come to 0, so a difference between parts and main record gets a
            // posting of its own. For 100.00 paid out with parts of 60.00 and 30.00, total is
            // -10000 and parts -9000; the groups get 6000 and 3000, "not split" gets 1000 and the
            // bank -10000.
            long long parts = 0;
            // Stops before the last item, which is the main record.
            for (std::size_t p = 0; p + 1 < g.count; ++p) {
                const long long c = dir * centsOf(g.items[p].r.amount);
                parts += c;
                setPayee(addPosting(t, names.group(g.items[p].r.groupNumber, dir), -c).comment, g.items[p].r);
            }
            if (parts != total) addPosting(t, names.group(m.groupNumber, dir), parts - total).comment = "not split";
            addPosting(t, names.bank(m.subAccount), total);
        } else {
            addPosting(t, names.group(m.groupNumber, dir), -total);
            addPosting(t, names.bank(m.subAccount), total);
        }
    }

    void walk() {
        // Starts at the first record each time, since the file may already have been walked for
        // the amounts. The flush at the end lets out the last held transaction.
        file.rewind();
        GroupWalk groups(file);
        Group g;
        while (groups.next(g)) take(g);
        flush();
    }
};

// ---- investments --------------------------------------------------------------

// A commodity symbol for an investment account's shares from its name: its
// letters and digits in upper case, beginning with a letter, never the
// money's symbol nor another account's, and within the 24 characters that
// beancount takes.
std::string symbolOf(const std::string& name, int number, const std::vector<std::string>& taken) {
    std::string s;
    for (char c : name)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) s += upperCase(c);
    // Cutting to 16 leaves room within the 24 for what may be added: "INV" in front and a number
    // behind.
    if (s.size() > 16) s.resize(16);
    // "500 Fund" becomes "INV500FUND"; a name without any letter or digit becomes "INV" and the
    // number.
    if (s.empty() || (s[0] >= '0' && s[0] <= '9')) s = "INV" + (s.empty() ? std::to_string(number) : s);
    auto used = [&](const std::string& x) { return std::find(taken.begin(), taken.end(), x) != taken.end(); };
    // The money's symbol is in taken from the start, so an account 2 named "USD" becomes "USD2".
    // The loop after this covers a name that already looks like that.
    if (used(s)) s += std::to_string(number);
    while (used(s)) s += "X";
    return s;
}

struct InvestmentNames {
    NameList names;
    Chart& chart;
    std::array<int, 256> holdings, commodities;
    // Holds each label once made, so that label() can return a reference that stays good as long
    // as this object.
    std::array<std::string, 256> labels;

    InvestmentNames(const DataDirectory& d, Chart& c) : names(readNames(d.dir, "7INVCAT.DAT")), chart(c) {
        holdings.fill(-1);
        commodities.fill(-1);
        // The named accounts take their symbols first, in the order of the
        // names, so that a symbol does not depend on which records come first.
        for (int g = 1; g <= static_cast<int>(names.names.size()); ++g) commodity(g);
    }
    const std::string& label(int g) {
        std::string& l = labels[static_cast<std::size_t>(g)];
        if (l.empty()) {
            l = names.of(g);
            if (l.empty()) l = "account " + std::to_string(g);
        }
        return l;
    }
    int holding(int g) {
        int& n = holdings[static_cast<std::size_t>(g)];
        if (n < 0) n = chart.account("assets:investments:" + segment(label(g)));
        return n;
    }
    int commodity(int g) {
        int& n = commodities[static_cast<std::size_t>(g)];
        if (n < 0) {
            // The new number is the position the symbol is about to take, so it must be read
            // before the push_back.
            n = static_cast<int>(chart.commodities.size());
            chart.commodities.push_back(symbolOf(label(g), g, chart.commodities));
        }
        return n;
    }
    int other(const std::string& name) { return chart.account(name); }
};

// The running state of one investment account, carried by valueStep from record to record.
struct Position {
    double value = 0, price = 0, shares = 0;
};

}  // namespace

// ---- the reports' readers -------------------------------------------------------

int openDirectory(const std::string& path, DataDirectory& d, std::ostream& err) {
    // The prefix ends in "/" so that file names can simply be appended. An empty path stays empty
    // and means the current directory; a "/" here would make it the root.
    d.dir = path.empty() || path.back() == '/' ? path : path + "/";
    // The directory itself, opened as a file, answers "is a directory".
    platform::File probe;
    const int error = platform::openExistingRecords(probe, d.dir.empty() ? "." : d.dir, kRecordLength);
    platform::closeFile(probe);
    // For once this error is the good answer, as it is what opening a directory gives. Success
    // means that the path is a plain file, and any other error is told as it is.
    if (error != platform::kPathFileAccess) {
        err << "quorvale-data: " << (d.dir.empty() ? std::string(".") : path) << ": "
            << (error == 0 ? "not a directory" : platform::errorText(error)) << "\n";
        return -1;
    }
    platform::File file;
    int status = 0;
    int open = platform::openSmallText(file, d.dir + "ACCOUNT.QV7");
    if (open == 0) open = platform::lockFile(file, platform::Lock::Shared);
    // Runs through even when the file did not open, because each account needs a name: an empty or
    // unreadable item gives "Checking Account 3" for the third. A missing file is no error.
    for (int n = 1; n <= 16; ++n) {
        std::string item;
        if (open == 0 && platform::readItem(file, item) == 0) d.accounts[n] = nameText(item);
        if (d.accounts[n].empty()) d.accounts[n] = "Checking Account " + std::to_string(n);
    }
    if (open != 0 && open != platform::kFileNotFound) status = tellError("ACCOUNT.QV7", open, err);
    platform::closeFile(file);
    return status;
}

int readCheckingAccount(const DataDirectory& d, int a, const Selection& sel, Chart& chart, const ModelSink& sink,
                        std::ostream& err) {
    CheckingNames names(d, a, chart);
    RecordFile file;
    file.open(d.dir, fileOf(a), false, err);
    const FileBytes start = readSmallFile(d.dir, "7INITC" + std::to_string(a) + ".DAT", kRecordLength);
    // Told before the data file is found usable or not, so a bad name file is reported even when
    // the account has no records.
    int status = tellError(file.name, file.error, err) | tellError(start.name, start.error, err) |
                 tellError(names.subs.file.name, names.subs.file.error, err) |
                 tellError(names.groups.file.name, names.groups.file.error, err);
    if (!file.usable()) return status;
    CheckingReader reader(sel, names, sink, file, start.name);
    if (start.present && !start.error) reader.starts = readStartRecords(start);
    if (reader.anyAssertion()) {
        // What the records reach by each balance date, in a pass of their
        // amounts alone, so that a file out of date order gives it right too.
        reader.texts = false;
        reader.walk();
        reader.texts = true;
        // The second pass meets the same faults and sets the status again.
        reader.status = 0;
    }
    sink.note(file.name + ": " + d.accounts[a]);
    reader.walk();
    // Later than any date as yyyymmdd, so the balances after the last transaction come out here.
    reader.startsBefore(99999999);
    reader.startNotes();
    // A read error in mid-file ends the walk just as the end of the file does, so it has to be
    // asked for afterwards.
    return status | reader.status | tellError(file.name, file.error, err);
}

int readInvestments(const DataDirectory& d, const Selection& sel, Chart& chart, const ModelSink& sink,
                    std::ostream& err) {
    InvestmentNames names(d, chart);
    RecordFile file;
    file.open(d.dir, fileOf(0), true, err);
    int status = tellError(file.name, file.error, err) | tellError(names.names.file.name, names.names.file.error, err);
    if (!file.usable()) return status;
    sink.note(file.name + ": investments, shares at their prices");
    std::array<Position, 256> positions{};
    Transaction t;
    Item item;
    while (file.next(item)) {
        const record& r = item.r;
        if (r.kind == 'Z') continue;
        if (!item.fault.empty()) {
            status = 1;
            sink.fault({recName(file.name, item.rec), item.fault, true, false});
            continue;
        }
        const int g = r.groupNumber;
        Position& position = positions[static_cast<std::size_t>(g)];
        // Runs before the date test: the price and shares after a record depend on the ones before
        // it, also on those outside the dates asked for. Deleted and faulty records do not count.
        valueStep(r.kind, r.amount, r.quantity, position.value, position.price, position.shares);
        const long date = dateOf(r);
        if (!inRange(sel, date)) continue;
        const bool shares = r.quantity != 0;
        const long long a = centsOf(r.amount);
        t.clear();
        t.date = date;
        setPayee(t.payee, r);
        auto money = [&](int account, long long cents) { addPosting(t, account, cents); };
        // Posts n shares, negative for a sale, at the record's amount each, and returns the cents
        // for the opposite posting. 10 shares at 12.50 put 12500 cents into the holding and -12500
        // on the other account.
        auto traded = [&](double n) {
            Posting& p = addPosting(t, names.holding(g), centsOf(r.amount * n));
            p.commodity = names.commodity(g);
            p.shares = n;
            p.price = r.amount;
            return p.cents;
        };
        const int holding = names.holding(g);
        switch (r.kind) {
        case 'P':  // a purchase: shares at the amount per share, or money in
            // traded is called as an argument, so its posting stands before the money's. The sale
            // below gives it a negative count, and the two signs change places.
            if (shares) money(names.other("equity:transfers"), -traded(r.quantity));
            else money(holding, a), money(names.other("equity:transfers"), -a);
            break;
        case 'D':  // a dividend rolled over: as a purchase
            if (shares) money(names.other("income:dividends"), -traded(r.quantity));
            else money(holding, a), money(names.other("income:dividends"), -a);
            break;
        case 'S':  // a sale: shares at the amount per share, or money out
            if (shares) money(names.other("equity:transfers"), -traded(-r.quantity));
            else money(holding, -a), money(names.other("equity:transfers"), a);
            break;
        case 'I':  // interest rolled over
            money(holding, a), money(names.other("income:interest"), -a);
            break;
        case 'E':  // a brokerage fee from the account
            money(holding, -a), money(names.other("expenses:fees"), a);
            break;
        case 'C':  // a new price per share, or a loss of value by the amount
            // A new price moves no money: the transaction stays empty and is not sent, and the
            // price goes out after the switch.
            if (shares) break;
            money(holding, -a), money(names.other("income:value changes"), a);
            break;
        case 'N':  // interest paid out
            money(names.other("equity:transfers"), a), money(names.other("income:interest"), -a);
            break;
        case 'V':  // a dividend paid out
            money(names.other("equity:transfers"), a), money(names.other("income:dividends"), -a);
            break;
        case 'F':  // a brokerage fee paid from outside the account
            money(names.other("expenses:fees"), a), money(names.other("equity:transfers"), -a);
            break;
        default: break;
        }
        if (!t.postings.empty()) sink.transaction(t);
        // The price per share after a record that changes it or trades at
        // another one.
        if (shares && (r.kind == 'P' || r.kind == 'D' || r.kind == 'S' || r.kind == 'C'))
            sink.price({date, names.commodity(g), position.price});
    }
    return status | tellError(file.name, file.error, err);
}

int readRecordRows(const DataDirectory& d, const Selection& sel, const std::function<void(const RecordRow&)>& row,
                   const std::function<void(const Fault&)>& fault, std::ostream& err) {
    int status = 0;
    // One row is filled again for each record, so a callback that wants to keep it has to copy it.
    RecordRow out;
    // a: the checking file of a main account, its unpaid bills below 0, 0
    // the investment file.
    // The name files of a main account serve its checking file and its
    // unpaid bills alike: read once, their errors told once.
    auto rows = [&](int a, const NameList& subs, const NameList& groups) {
        const bool investment = a == 0;
        const int main = a < 0 ? -a : a;
        RecordFile file;
        file.open(d.dir, fileOf(a), investment, err);
        status |= tellError(file.name, file.error, err);
        if (!file.usable()) return;
        out.file = file.name;
        out.investment = investment;
        out.account = investment ? "Investments" : d.accounts[main];
        auto emit = [&](const Item& item, long check) {
            const record& r = item.r;
            if (!item.fault.empty()) {
                status = 1;
                fault({recName(file.name, item.rec), item.fault, true, false});
                return;
            }
            out.date = dateOf(r);
            // A record without a date passes any range. Deleted records are rows here, although
            // they are in no transaction.
            if (out.date && !inRange(sel, out.date)) return;
            out.rec = item.rec;
            out.r = r;
            out.check = check;
            out.subAccount = investment ? std::string() : subs.of(r.subAccount);
            out.group = groups.of(r.groupNumber);
            setPayee(out.payee, r);
            out.cents = centsOf(r.amount);
            // Amounts are stored without a sign for the direction, so it is added here: sales and
            // fees in the investment file, and checking records that move money out, become
            // negative.
            if (investment ? (r.kind == 'S' || r.kind == 'F' || r.kind == 'E') : checkingMovement(r) < 0) out.cents = -out.cents;
            row(out);
        };
        auto checkOf = [](const record& r) { return r.checkNumber >= 1 ? std::lround(r.checkNumber) : 0L; };
        if (investment) {
            Item item;
            while (file.next(item)) emit(item, 0);
        } else {
            GroupWalk walk(file);
            Group g;
            while (walk.next(g)) {
                // Split parts carry the check number of their main record.
                const long mainCheck = g.shape == Group::Split ? checkOf(g.main().r) : -1;
                // Parts cut off from their main record are given as rows too, and a faulty record
                // leaves out itself alone, not its group.
                for (std::size_t p = 0; p < g.count; ++p) {
                    const record& r = g.items[p].r;
                    emit(g.items[p], r.kind == 'S' && mainCheck >= 0 ? mainCheck : checkOf(r));
                }
            }
        }
        status |= tellError(file.name, file.error, err);
    };
    auto namesOf = [&](const std::string& name) {
        NameList list = readNames(d.dir, name);
        status |= tellError(list.file.name, list.file.error, err);
        return list;
    };
    if (sel.investments) {
        rows(0, NameList{}, namesOf("7INVCAT.DAT"));
    } else {
        // The unpaid bills of an account follow its checking file, so the rows stay together by
        // account.
        for (int a = 1; a <= 16; ++a)
            if (sel.account == 0 || sel.account == a) {
                const NameList subs = namesOf("7SUBNM" + std::to_string(a) + ".DAT");
                const NameList groups = namesOf("7GROUP" + std::to_string(a) + ".DAT");
                rows(a, subs, groups);
                rows(-a, subs, groups);
            }
    }
    return status;
}

// ---- check ----------------------------------------------------------------------

namespace {

// Collects what check finds, one file after another. It holds references to the directory, the
// callback and err, so it must not outlive the call that made it. Faults go to the callback;
// status tells only of files that could not be read.
struct Checker {
    const DataDirectory& d;
    const std::function<void(const Fault&)>& fault;
    std::ostream& err;
    int status = 0;

    void file(const std::string& name, const std::string& what, bool warning = false) {
        fault({name, what, false, warning});
    }
    void size(const std::string& name, long long length, int recordLength) {
        // With records of 64 bytes, a file of 1000 bytes is 40 over.
        if (length % recordLength)
            file(name, std::to_string(length) + " bytes, not a whole number of " + std::to_string(recordLength) +
                           "-byte records (" + std::to_string(length % recordLength) + " bytes over)");
    }

    void names(const std::string& name) {
        const NameList list = readNames(d.dir, name);
        status |= tellError(name, list.file.error, err);
        if (!list.file.present || list.file.error) return;
        size(name, list.file.length, kNameLength);
        // Counts the records before the names too, hence the 3 and the 2 taken off in the message.
        // A count field of 10 with 8 records held is told as 7 names counted and 6 held; a field
        // of 9 agrees with the file.
        const long held = static_cast<long>(list.file.bytes.size() / kNameLength);
        if (list.file.bytes.empty()) return;
        if (!list.counted)
            file(name, "record 1 holds no name count");
        else if (list.claimed - 1 > held && list.claimed <= kMaxNameCount)
            file(name, "record 1 counts " + std::to_string(list.claimed - 3) + " names, the file holds " +
                           std::to_string(std::max(0L, held - 2)));
    }

    // Each record, in file order: its faults, and its date against the one
    // before it.
    struct Order {
        // Zero lies before any date, so the first record cannot be out of order.
        long previous = 0, previousRec = 0;
    };
    void record(const std::string& name, const Item& item, Order& order) {
        // The type needs its namespace here, because this method has the same name and hides it.
        const qv::record& r = item.r;
        if (!item.fault.empty()) {
            file(recName(name, item.rec), item.fault);
            return;
        }
        if (r.kind == 'Z') return;
        const long date = dateOf(r);
        // Compared with the record just before, not with the latest so far: of three records dated
        // the 5th, 3rd and 4th, the second alone is told. Faulty and deleted records are passed
        // over and do not become the one before.
        if (date < order.previous)
            file(recName(name, item.rec), "dated " + shortDate(r) + ", before REC " +
                                              std::to_string(order.previousRec) + " (out of date order)");
        order.previous = date;
        order.previousRec = item.rec;
    }

    // A checking or bills file; reached (when given) gets what each
    // sub-account's records move up to the balance dates of starts.
    void checking(const std::string& name, const std::vector<StartRecord>* starts,
                  std::array<long long, 256>* reached, std::array<bool, 256>* anyRecord) {
        RecordFile f;
        f.open(d.dir, name, false, err);
        status |= tellError(name, f.error, err);
        if (!f.usable()) return;
        size(name, f.length, kRecordLength);
        GroupWalk walk(f);
        Group g;
        Order order;
        while (walk.next(g)) {
            // The records' own faults come first, then what is wrong with the group as a whole.
            for (std::size_t p = 0; p < g.count; ++p) record(name, g.items[p], order);
            const Item& main = g.main();
            if (g.shape == Group::Orphans) {
                file(recName(name, g.items[0].rec), orphansText(g));
                continue;
            }
            if (g.shape == Group::Split) {
                // With a fault in any of its records the sum would say nothing, so it is not
                // compared, and the group adds nothing to the balances.
                bool faulty = false;
                long long sum = 0;
                for (std::size_t p = 0; p < g.count; ++p) faulty |= !g.items[p].fault.empty();
                for (std::size_t p = 0; p + 1 < g.count && !faulty; ++p) sum += centsOf(g.items[p].r.amount);
                if (!faulty && sum != centsOf(main.r.amount))
                    file(recName(name, main.rec), partsText(g) + (g.parts() == 1 ? " comes to " : " add up to ") +
                                                      moneyText(sum) + ", the main record holds " +
                                                      moneyText(centsOf(main.r.amount)));
                if (faulty) continue;
            } else if (main.r.mainKind == 'S' && main.fault.empty()) {
                file(recName(name, main.rec), "main record of a split without its parts before it");
            }
            // Bills come without start records and stop here. Faulty groups are kept out of the
            // balances, as the transactions keep them out.
            if (!starts || faultyItem(g)) continue;
            long date = 0;
            const long long cents = movedBy(g, date);
            const std::size_t i = static_cast<std::size_t>(main.r.subAccount - 1);
            // Sub-account 0 wraps to a huge index and is refused along with those that have no
            // start record.
            if (checkingMovement(main.r) == 0 || i >= starts->size()) continue;
            (*anyRecord)[i] = true;
            // Without a balance date, the whole file counts towards the balance; with one, records
            // of that very day still do.
            if (!(*starts)[i].date || date <= (*starts)[i].date) (*reached)[i] += cents;
        }
        status |= tellError(name, f.error, err);
    }

    void investment(const std::string& name) {
        RecordFile f;
        f.open(d.dir, name, true, err);
        status |= tellError(name, f.error, err);
        if (!f.usable()) return;
        size(name, f.length, kRecordLength);
        Item item;
        Order order;
        while (f.next(item)) record(name, item, order);
        status |= tellError(name, f.error, err);
    }

    // A start file; for a checking account's, the balances against what the
    // records reach at each balance date.
    void start(const std::string& name, const std::vector<StartRecord>& starts, const FileBytes& bytes,
               const std::array<long long, 256>* reached, const std::array<bool, 256>* anyRecord) {
        if (!bytes.present || bytes.error) return;
        size(name, bytes.length, kRecordLength);
        for (std::size_t i = 0; i < starts.size(); ++i) {
            const StartRecord& s = starts[i];
            const std::string where = startName(name, static_cast<int>(i) + 1);
            if (!s.present) continue;
            if (!s.fault.empty()) {
                file(where, s.fault);
                continue;
            }
            // The investment start file is given no sums, so its records are checked for faults
            // alone.
            if (!reached) continue;
            // Differences are warnings, not faults, since a balance may differ for good reason. A
            // balance of 500.00 against records of 450.00 is told; equal ones, and a balance
            // without a date, are passed over.
            const long long r = (*reached)[i];
            const std::string when = s.date ? " on " + isoText(s.date) : "";
            if (s.cents == 0 && (*anyRecord)[i] && r != 0)
                file(where, "balance 0.00, not known (as an import leaves it); the records give " + moneyText(r) + when,
                     true);
            else if (s.cents != 0 && s.date && r != s.cents)
                file(where, "balance " + moneyText(s.cents) + when + ", the records give " + moneyText(r) +
                                " (records moved away, or a balance of its own)",
                     true);
        }
    }
};

}  // namespace

int checkDirectory(const DataDirectory& d, const std::function<void(const Fault&)>& fault, std::ostream& err) {
    Checker c{d, fault, err};
    for (int a = 1; a <= 16; ++a) {
        const std::string n = std::to_string(a);
        c.names("7SUBNM" + n + ".DAT");
        c.names("7GROUP" + n + ".DAT");
        const std::string startName = "7INITC" + n + ".DAT";
        const FileBytes start = readSmallFile(d.dir, startName, kRecordLength);
        c.status |= tellError(startName, start.error, err);
        const std::vector<StartRecord> starts = readStartRecords(start);
        // Fresh for each account, since checking adds to them.
        std::array<long long, 256> reached{};
        std::array<bool, 256> anyRecord{};
        // Has to run before the start file is checked, because it fills the sums that start
        // compares.
        c.checking(fileOf(a), &starts, &reached, &anyRecord);
        c.checking(fileOf(-a), nullptr, nullptr, nullptr);
        c.start(startName, starts, start, &reached, &anyRecord);
    }
    c.names("7INVCAT.DAT");
    c.investment(fileOf(0));
    const FileBytes start = readSmallFile(d.dir, "7INITI.DAT", kRecordLength);
    c.status |= tellError(start.name, start.error, err);
    c.start(start.name, readStartRecords(start), start, nullptr, nullptr);
    return c.status;
}

// ---- list -------------------------------------------------------------------------

namespace {

NameSummary nameSummary(const NameList& list) { return {list.file.name, list.file.present, list.names}; }

FileSummary fileSummary(const DataDirectory& d, const std::string& name, bool investment, int& status,
                        std::ostream& err) {
    FileSummary s;
    s.file = name;
    RecordFile f;
    f.open(d.dir, name, investment, err);
    status |= tellError(name, f.error, err);
    // An unreadable file is listed as not present, and the status and the message on err tell the
    // difference.
    s.present = f.usable();
    if (!s.present) return s;
    Item item;
    while (f.next(item)) {
        // Deleted and faulty records count too, but a deleted one gives no date.
        ++s.records;
        if (item.r.kind == 'Z') continue;
        const long date = dateOf(item.r);
        if (!date) continue;
        // The file may be out of date order, so the smallest and largest dates are looked for; 0
        // means none so far.
        if (s.first == 0 || date < s.first) s.first = date;
        s.last = std::max(s.last, date);
    }
    status |= tellError(name, f.error, err);
    return s;
}

std::vector<StartSummary> startSummaries(const FileBytes& f, const NameList* subs) {
    std::vector<StartSummary> out;
    if (!f.present || f.error) return out;
    const std::vector<StartRecord> starts = readStartRecords(f);
    for (std::size_t i = 0; i < starts.size(); ++i) {
        // Unused records are skipped, but the number still comes from the place in the file, so it
        // stays the sub-account's.
        if (!starts[i].present) continue;
        const int n = static_cast<int>(i) + 1;
        std::string label = subs ? subs->of(n) : f.name;
        if (label.empty()) label = "sub-account " + std::to_string(n);
        out.push_back({n, label, starts[i].cents, starts[i].date});
    }
    return out;
}

}  // namespace

int summarizeDirectory(const DataDirectory& d, const std::function<void(const AccountSummary&)>& account,
                       std::ostream& err) {
    int status = 0;
    for (int a = 1; a <= 16; ++a) {
        AccountSummary s;
        s.number = a;
        s.name = d.accounts[a];
        const NameList subs = readNames(d.dir, "7SUBNM" + std::to_string(a) + ".DAT");
        const NameList groups = readNames(d.dir, "7GROUP" + std::to_string(a) + ".DAT");
        status |= tellError(subs.file.name, subs.file.error, err) | tellError(groups.file.name, groups.file.error, err);
        s.subAccounts = nameSummary(subs);
        s.groups = nameSummary(groups);
        s.data = fileSummary(d, fileOf(a), false, status, err);
        s.bills = fileSummary(d, fileOf(-a), false, status, err);
        const FileBytes start = readSmallFile(d.dir, "7INITC" + std::to_string(a) + ".DAT", kRecordLength);
        status |= tellError(start.name, start.error, err);
        s.starts = startSummaries(start, &subs);
        // Given out account by account, before the next one is read.
        account(s);
    }
    // The number stays 0, which marks the investments. Sub-accounts and bills keep their empty
    // defaults, as the investments are given neither here.
    AccountSummary s;
    s.name = "Investments";
    const NameList names = readNames(d.dir, "7INVCAT.DAT");
    status |= tellError(names.file.name, names.file.error, err);
    s.groups = nameSummary(names);
    s.data = fileSummary(d, fileOf(0), true, status, err);
    const FileBytes start = readSmallFile(d.dir, "7INITI.DAT", kRecordLength);
    status |= tellError(start.name, start.error, err);
    s.starts = startSummaries(start, nullptr);
    account(s);
    return status;
}

}  // namespace qv::companion
