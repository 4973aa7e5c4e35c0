// mkdata: writes data files, account start files, name files and ACCOUNT.QV7
// from a readable description, for the tests and the demo directory.
//
//   mkdata [--month YYYY-MM [--renew]] DESCRIPTION OUTPUT-DIRECTORY
//
// The description is a text of directives, one a line; "#" begins a comment,
// double quotes hold a text with blanks. A file directive (names, start,
// data) makes that file current for the lines after it.
//
//   month MM/YY                   the month the dates are written for (the
//                                 first directive): with --month every date
//                                 moves by whole months so that this month
//                                 becomes the one given, the day kept where
//                                 the month has it (else its last day)
//   account N "name"              name of main account N in ACCOUNT.QV7
//   names FILE ["label"]          a name file; the label is its record 2
//   name "text"                   the next name of the current name file
//   count N                       record 1 claims N instead of the real count
//   start FILE                    an account start file
//   startrec N balance=X date=MM/DD/YY check=N warn=N
//                                 start record N; balance, date and check may
//                                 be "auto": taken from the records of
//                                 sub-account N in the matching checking file
//   data FILE                     a data file (7INVEST.DAT: the investment file)
//   defaults key=value ...        field values of the following records
//   firstcheck N                  number of the first check=next
//   printed MM/DD/YY              checks up to this date get print mark "y"
//   unsorted                      keep the records in the order written
//   rec KIND MM/DD/YY key=value ...
//   repeat monthly|weekly|quarterly|yearly FROM TO KIND key=value ...
//                                 one record per period from FROM to TO
//   split key=value ...           a split (kind S) of the record before it
//   memo "text"                   a memo record after the record before it
//   text FILE                     a text file: the lines up to a line "end",
//                                 as they stand, ended by CR LF
//
// Record keys: check=N|next, group=N, sub=N, amount=X or LOW..HIGH (drawn
// from a fixed sequence, so every run writes the same files), payee=TEXT or
// A|B|C (one of them), markA=C, markB=C, print=C, qty=X, main=C.
// The records of a data file are sorted by date (splits and memos stay after
// their record), then check=next numbers are given in that order.
//
// With --month the directory also gets .mkdata-month, the month written for.
// --renew writes the sample again only when that month is another one and
// every file is still as mkdata wrote it for that month; files changed
// since (by the programs, say) keep the whole sample as it is.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "data/data_files.h"
#include "data/record.h"
#include "data/record_kinds.h"

namespace {

using qv::record;

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

int currentLine = 0;

[[noreturn]] void fail(const std::string& message) {
    throw Failure("line " + std::to_string(currentLine) + ": " + message);
}

// --- words of a line ---

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : line) {
        if (quoted) {
            if (c == '"') quoted = false;
            else word += c;
        } else if (c == '"') {
            quoted = inWord = true;
        } else if (c == '#') {
            break;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) fail("a text has no closing quote");
    if (inWord) words.push_back(word);
    return words;
}

long integerOf(const std::string& text, long low, long high, const std::string& what) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0') fail(what + " is not a whole number: " + text);
    if (v < low || v > high) fail(what + " must be " + std::to_string(low) + " to " + std::to_string(high));
    return v;
}

double numberOf(const std::string& text, const std::string& what) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(v)) fail(what + " is not a number: " + text);
    return v;
}

char letterOf(const std::string& text, const std::string& what) {
    if (text.size() != 1) fail(what + " must be one character: " + text);
    return text[0];
}

// --- dates (two-digit years of the 1900s, leap years as the program counts them) ---

struct Date {
    int month = 0, day = 0, year = 0;
    int key() const { return (year * 12 + month) * 32 + day; }
};

Date dateOf(const std::string& text) {
    int m = 0, d = 0, y = 0;
    char s1 = 0, s2 = 0, extra = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c%d%c", &m, &s1, &d, &s2, &y, &extra) != 5 || s1 != '/' || s2 != '/')
        fail("a date is written MM/DD/YY: " + text);
    if (y < 20 || y > 99) fail("the year must be 20 to 99: " + text);
    if (m < 1 || m > 12) fail("no such month: " + text);
    if (d < 1 || d > qv::daysInMonth(m, y)) fail("no such day: " + text);
    return {m, d, y};
}

std::string dateText(const Date& d) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", d.month, d.day, d.year);
    return text;
}

Date addMonths(Date d, int months, int wantedDay) {
    int index = d.year * 12 + (d.month - 1) + months;
    d.year = index / 12;
    d.month = index % 12 + 1;
    d.day = std::min(wantedDay, qv::daysInMonth(d.month, d.year));
    return d;
}

Date addDays(Date d, int days) {
    d.day += days;
    while (d.day > qv::daysInMonth(d.month, d.year)) {
        d.day -= qv::daysInMonth(d.month, d.year);
        if (++d.month > 12) {
            d.month = 1;
            ++d.year;
        }
    }
    return d;
}

// Months counted from January of year 0 (two-digit years), for the shift.
int monthIndex(int month, int year) { return year * 12 + (month - 1); }

// --- a fixed sequence of draws, so that every run writes the same files ---

constexpr unsigned long long kDrawSeed = 20240601ULL;
unsigned long long drawState = kDrawSeed;
double draw() {
    drawState = drawState * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(drawState >> 11) / 9007199254740992.0;
}

// --- the files being described ---

struct Entry {
    record r;
    bool nextCheck = false;
    bool printGiven = false;
    int line = 0;
};

// A record and the splits and memos that follow it.
struct Group {
    std::vector<Entry> entries;
    Date date;
    std::size_t order = 0;
};

struct DataFile {
    std::string name;
    bool investment = false;
    bool unpaidBills = false;
    std::vector<Group> groups;
    std::map<std::string, std::string> defaults;
    long firstCheck = 1001;
    std::optional<Date> printedUntil;
    bool sorted = true;
};

struct NameFile {
    std::string name, label;
    std::vector<std::string> names;
    std::optional<long> claimedCount;
};

struct StartRecord {
    long number = 1;
    std::string balance = "0", date, check = "0";
    long warning = 0;
    int line = 0;
};

struct StartFile {
    std::string name;
    std::vector<StartRecord> records;
};

struct TextFile {
    std::string name, text;
};

struct Description {
    int monthShift = 0;                  // months every date moves by
    std::optional<int> targetMonth;      // monthIndex of --month
    int directives = 0;                  // read so far
    bool monthGiven = false;             // a month directive was read
    std::map<int, std::string> accounts;
    std::vector<TextFile> textFiles;
    std::vector<NameFile> nameFiles;
    std::vector<StartFile> startFiles;
    std::vector<DataFile> dataFiles;
    enum class Current { None, Names, Start, Data } current = Current::None;
};

std::string fileNameOf(const std::string& word) {
    if (word.empty() || word.find('/') != std::string::npos || word.find("..") != std::string::npos)
        fail("a file name without a path is expected: " + word);
    return word;
}

std::string fittedText(const std::string& text, std::size_t width, const std::string& what) {
    if (text.size() > width) fail(what + " is longer than " + std::to_string(width) + " characters: " + text);
    std::string s = text;
    s.resize(width, ' ');
    return s;
}

std::map<std::string, std::string> keyValues(const std::vector<std::string>& words, std::size_t from) {
    std::map<std::string, std::string> values;
    for (std::size_t i = from; i < words.size(); ++i) {
        const auto eq = words[i].find('=');
        if (eq == std::string::npos || eq == 0) fail("key=value expected: " + words[i]);
        values[words[i].substr(0, eq)] = words[i].substr(eq + 1);
    }
    return values;
}

// A date of the description where the month shift puts it, on the wanted
// day or the last day of its month.
Date moved(const Description& d, const Date& date, int wantedDay) {
    const Date m = addMonths(date, d.monthShift, wantedDay);
    if (m.year < 20 || m.year > 99) fail("moved by the month, " + dateText(date) + " leaves the years 20 to 99");
    return m;
}
Date moved(const Description& d, const Date& date) { return moved(d, date, date.day); }

DataFile& currentData(Description& d) {
    if (d.current != Description::Current::Data) fail("no data file is open (data FILE)");
    return d.dataFiles.back();
}

std::string pick(const std::string& choices) {
    std::vector<std::string> options;
    std::stringstream in(choices);
    for (std::string option; std::getline(in, option, '|');) options.push_back(option);
    if (options.empty()) return "";
    return options[std::min(options.size() - 1, static_cast<std::size_t>(draw() * options.size()))];
}

double amountOf(const std::string& text) {
    const auto range = text.find("..");
    if (range == std::string::npos) return numberOf(text, "amount");
    const double low = numberOf(text.substr(0, range), "amount");
    const double high = numberOf(text.substr(range + 2), "amount");
    if (high < low) fail("an amount range runs from low to high: " + text);
    return std::round((low + (high - low) * draw()) * 100) / 100;
}

// Fills the fields of a record from its key=value pairs over the file's defaults.
Entry makeEntry(const DataFile& file, char kind, const Date& date, std::map<std::string, std::string> values) {
    for (const auto& [k, v] : file.defaults) values.emplace(k, v);
    Entry e;
    e.line = currentLine;
    record& r = e.r;
    const std::string_view allowed = file.investment ? qv::kInvestmentKinds : qv::kCheckingKinds;
    if (allowed.find(kind) == std::string_view::npos)
        fail(std::string("kind ") + kind + " does not belong in " + file.name);
    r.kind = kind;
    r.month = static_cast<std::uint8_t>(date.month);
    r.day = static_cast<std::uint8_t>(date.day);
    r.year = static_cast<std::uint8_t>(date.year);
    r.markA = kind == 'B' && !file.investment ? 'M' : 'N';
    r.markB = file.investment ? 'N' : qv::markBFor(kind, file.unpaidBills ? 'M' : 'N');
    r.printMark = file.investment ? ' ' : 'N';
    r.subAccount = file.investment ? 0 : 1;
    r.mainKind = ' ';
    r.payee.assign(qv::kPayeeLength, ' ');
    for (const auto& [key, value] : values) {
        if (key == "check") {
            if (value == "next") e.nextCheck = true;
            else r.checkNumber = static_cast<float>(integerOf(value, 0, 999999, "check"));
        } else if (key == "group") {
            r.groupNumber = static_cast<std::uint8_t>(integerOf(value, 0, 255, "group"));
        } else if (key == "sub") {
            r.subAccount = static_cast<std::uint8_t>(integerOf(value, 1, 255, "sub"));
        } else if (key == "amount") {
            r.amount = amountOf(value);
        } else if (key == "payee") {
            r.payee = fittedText(pick(value), qv::kPayeeLength, "payee");
        } else if (key == "markA") {
            r.markA = letterOf(value, key);
        } else if (key == "markB") {
            r.markB = letterOf(value, key);
        } else if (key == "print") {
            r.printMark = letterOf(value, key);
            e.printGiven = true;
        } else if (key == "qty") {
            r.quantity = numberOf(value, "qty");
        } else if (key == "main") {
            r.mainKind = letterOf(value, key);
        } else {
            fail("unknown key: " + key);
        }
    }
    const double limit = 9999999.99;
    if (r.amount > limit || (r.amount < 0 && !(kind == 'O' || file.investment)) || r.amount < -limit)
        fail("amount out of range");
    if (r.quantity < 0 || r.quantity > 9999999.999) fail("qty must be 0 to 9999999.999");
    if (!file.investment) {
        const std::string_view marksA = kind == 'B' ? "MY" : "YN";
        const std::string_view marksB = kind == 'U'                               ? "DWBMQSY1234567890N"
                                        : std::string_view("PBRO").find(kind) != std::string_view::npos ? "Y"
                                                                                                        : "YN";
        if (marksA.find(r.markA) == std::string_view::npos)
            fail(std::string("markA ") + r.markA + " does not suit kind " + kind);
        if (marksB.find(r.markB) == std::string_view::npos)
            fail(std::string("markB ") + r.markB + " does not suit kind " + kind);
    }
    return e;
}

void addGroup(DataFile& file, Entry e) {
    Group g;
    g.date = {e.r.month, e.r.day, e.r.year};
    g.order = file.groups.size();
    g.entries.push_back(std::move(e));
    file.groups.push_back(std::move(g));
}

Group& lastGroup(DataFile& file, const std::string& what) {
    if (file.groups.empty()) fail(what + " needs a record before it");
    return file.groups.back();
}

void parseLine(Description& d, const std::vector<std::string>& w) {
    const std::string& verb = w[0];
    auto need = [&](std::size_t n) {
        if (w.size() < n) fail(verb + " needs " + std::to_string(n - 1) + " more words");
    };
    if (verb == "month") {
        need(2);
        if (d.directives > 1) fail("month comes before every other directive");
        int m = 0, y = 0;
        char slash = 0, extra = 0;
        if (std::sscanf(w[1].c_str(), "%d%c%d%c", &m, &slash, &y, &extra) != 3 || slash != '/' || m < 1 || m > 12 ||
            y < 20 || y > 99)
            fail("the month is written MM/YY: " + w[1]);
        d.monthGiven = true;
        if (d.targetMonth) d.monthShift = *d.targetMonth - monthIndex(m, y);
    } else if (verb == "account") {
        need(3);
        const int n = static_cast<int>(integerOf(w[1], 1, 16, "account"));
        d.accounts[n] = w[2];
    } else if (verb == "names") {
        need(2);
        NameFile f;
        f.name = fileNameOf(w[1]);
        if (w.size() > 2) f.label = w[2];
        fittedText(f.label, 20, "label");
        d.nameFiles.push_back(f);
        d.current = Description::Current::Names;
    } else if (verb == "name") {
        need(2);
        if (d.current != Description::Current::Names) fail("no name file is open (names FILE)");
        fittedText(w[1], 20, "name");
        if (d.nameFiles.back().names.size() >= 255) fail("a name file holds at most 255 names");
        d.nameFiles.back().names.push_back(w[1]);
    } else if (verb == "count") {
        need(2);
        if (d.current != Description::Current::Names) fail("no name file is open (names FILE)");
        d.nameFiles.back().claimedCount = integerOf(w[1], -99999, 99999, "count");
    } else if (verb == "start") {
        need(2);
        d.startFiles.push_back({fileNameOf(w[1]), {}});
        d.current = Description::Current::Start;
    } else if (verb == "startrec") {
        need(2);
        if (d.current != Description::Current::Start) fail("no start file is open (start FILE)");
        StartRecord s;
        s.line = currentLine;
        s.number = integerOf(w[1], 1, 255, "start record");
        for (const auto& [key, value] : keyValues(w, 2)) {
            if (key == "balance") s.balance = value;
            else if (key == "date") s.date = value;
            else if (key == "check") s.check = value;
            else if (key == "warn") s.warning = integerOf(value, -32768, 32767, "warn");
            else fail("unknown key: " + key);
        }
        d.startFiles.back().records.push_back(s);
    } else if (verb == "data") {
        need(2);
        DataFile f;
        f.name = fileNameOf(w[1]);
        f.investment = f.name.rfind("7INVEST", 0) == 0;
        f.unpaidBills = f.name.rfind("7UNPDB", 0) == 0;
        d.dataFiles.push_back(f);
        d.current = Description::Current::Data;
    } else if (verb == "defaults") {
        for (const auto& [k, v] : keyValues(w, 1)) currentData(d).defaults[k] = v;
    } else if (verb == "firstcheck") {
        need(2);
        currentData(d).firstCheck = integerOf(w[1], 0, 999999, "firstcheck");
    } else if (verb == "printed") {
        need(2);
        currentData(d).printedUntil = moved(d, dateOf(w[1]));
    } else if (verb == "unsorted") {
        currentData(d).sorted = false;
    } else if (verb == "rec") {
        need(3);
        DataFile& f = currentData(d);
        addGroup(f, makeEntry(f, letterOf(w[1], "kind"), moved(d, dateOf(w[2])), keyValues(w, 3)));
    } else if (verb == "repeat") {
        need(5);
        DataFile& f = currentData(d);
        const Date from = dateOf(w[2]), to = dateOf(w[3]);
        const char kind = letterOf(w[4], "kind");
        const auto values = keyValues(w, 5);
        int months = 0, days = 0;
        if (w[1] == "monthly") months = 1;
        else if (w[1] == "quarterly") months = 3;
        else if (w[1] == "yearly") months = 12;
        else if (w[1] == "weekly") days = 7;
        else fail("repeat is monthly, weekly, quarterly or yearly: " + w[1]);
        // The dates as written, each then moved: the series keeps its
        // records (and so its draws) in every month, and a monthly one its
        // day (a 31st stays the last day of the shorter months).
        Date date = from;
        for (int n = 1; date.key() <= to.key(); ++n) {
            addGroup(f, makeEntry(f, kind, moved(d, date, months ? from.day : date.day), values));
            date = months ? addMonths(from, months * n, from.day) : addDays(date, days);
        }
    } else if (verb == "split") {
        DataFile& f = currentData(d);
        Group& group = lastGroup(f, "split");
        const Entry& main = group.entries.front();
        if (f.investment) fail("the investment file has no splits");
        Entry e = makeEntry(f, 'S', group.date, keyValues(w, 1));
        e.r.mainKind = main.r.kind;
        e.r.subAccount = main.r.subAccount;
        e.r.checkNumber = main.r.checkNumber;
        e.nextCheck = main.nextCheck;
        group.entries.push_back(e);
    } else if (verb == "memo") {
        need(2);
        DataFile& f = currentData(d);
        Group& group = lastGroup(f, "memo");
        const Entry& main = group.entries.front();
        Entry e = makeEntry(f, 'M', group.date, {});
        e.r.payee = fittedText(w[1], qv::kPayeeLength, "memo");
        e.r.subAccount = main.r.subAccount;
        e.r.checkNumber = main.r.checkNumber;
        e.nextCheck = main.nextCheck;
        group.entries.push_back(e);
    } else {
        fail("unknown directive: " + verb);
    }
}

// --- finishing and writing ---

void finishDataFile(DataFile& f) {
    if (f.sorted)
        std::stable_sort(f.groups.begin(), f.groups.end(),
                         [](const Group& a, const Group& b) { return a.date.key() < b.date.key(); });
    long next = f.firstCheck;
    for (Group& g : f.groups) {
        double splitTotal = 0;
        bool hasSplits = false;
        const bool numbered = g.entries.front().nextCheck;
        for (Entry& e : g.entries) {
            if (numbered) e.r.checkNumber = static_cast<float>(next);
            if (e.r.kind == 'S') {
                splitTotal += e.r.amount;
                hasSplits = true;
            }
            if (f.printedUntil && e.r.kind == 'C' && !e.printGiven)
                e.r.printMark = g.date.key() <= f.printedUntil->key() ? 'y' : 'N';
        }
        if (numbered) {
            if (next >= 999999) throw Failure(f.name + ": check numbers run past 999999");
            ++next;
        }
        if (hasSplits && std::fabs(splitTotal - g.entries.front().r.amount) > 0.005) {
            currentLine = g.entries.front().line;
            fail("the splits do not add up to the amount of their record");
        }
        if (hasSplits && g.entries.front().r.kind != 'S') {
            // As the programs store a split transaction: its parts first,
            // then the main record, marked with the main kind "S"; memos
            // stay after it.
            g.entries.front().r.mainKind = 'S';
            std::stable_partition(g.entries.begin(), g.entries.end(),
                                  [](const Entry& e) { return e.r.kind == 'S'; });
        }
    }
}

const DataFile* checkingFileOf(const Description& d, const std::string& startName) {
    // 7INITCn.DAT goes with 7CHECKn.DAT.
    if (startName.rfind("7INITC", 0) != 0) return nullptr;
    const std::string wanted = "7CHECK" + startName.substr(6);
    for (const auto& f : d.dataFiles)
        if (f.name == wanted) return &f;
    return nullptr;
}

std::string startImage(const Description& d, const StartFile& file, const StartRecord& s) {
    currentLine = s.line;
    const DataFile* data = nullptr;
    auto source = [&]() -> const DataFile& {
        if (!data) data = checkingFileOf(d, file.name);
        if (!data) fail("auto needs the checking file that goes with " + file.name);
        return *data;
    };
    double balance = 0;
    float check = 0;
    std::string date = s.date;
    Date last{};
    bool any = false;
    const bool autoBalance = s.balance == "auto", autoCheck = s.check == "auto", autoDate = s.date == "auto";
    if (autoBalance || autoCheck || autoDate) {
        for (const Group& g : source().groups)
            for (const Entry& e : g.entries) {
                if (e.r.subAccount != s.number) continue;
                const char k = e.r.kind;
                if (k == 'O' || k == 'D' || k == 'I' || k == 'R') balance += e.r.amount;
                if (k == 'C' || k == 'W' || k == 'P') balance -= e.r.amount;
                if (k == 'C') check = std::max(check, e.r.checkNumber);
                if (k != 'S' && k != 'M') {
                    last = g.date;
                    any = true;
                }
            }
    }
    if (!autoBalance) balance = numberOf(s.balance, "balance");
    if (!autoCheck) check = static_cast<float>(integerOf(s.check, 0, 999999, "check"));
    if (autoDate) date = any ? dateText(last) : "";
    else if (!date.empty()) date = dateText(moved(d, dateOf(date)));
    balance = std::round(balance * 100) / 100;

    std::string image(qv::kRecordLength, '\0');
    image[0] = 26;
    qv::putInteger16(image, 2, static_cast<int>(s.warning));
    qv::putSingle(image, 6, check);
    qv::putDouble(image, 11, balance);
    std::string text = date;
    text.resize(qv::kPayeeLength, ' ');
    image.replace(19, qv::kPayeeLength, text);
    return image;
}

void writeBinary(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw Failure("cannot write " + path);
}

// The whole file, or nothing when it cannot be read.
std::optional<std::string> readBinary(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

std::string field20(const std::string& text) {
    std::string s = text;
    s.resize(20, ' ');
    return s;
}

// Name and bytes of every file of the description.
using Files = std::vector<std::pair<std::string, std::string>>;

Files filesOf(Description& d) {
    Files files;
    if (!d.accounts.empty()) {
        std::string text;
        for (int n = 1; n <= 16; ++n) {
            const auto it = d.accounts.find(n);
            text += "\"" + (it == d.accounts.end() ? std::string(20, ' ') : it->second) + "\"\r\n";
        }
        files.emplace_back("ACCOUNT.QV7", text);
    }
    for (const auto& f : d.textFiles) files.emplace_back(f.name, f.text);
    for (const auto& f : d.nameFiles) {
        const long count = f.claimedCount.value_or(static_cast<long>(f.names.size()) + 3);
        std::string bytes = field20(std::to_string(count)) + field20(f.label);
        for (const auto& n : f.names) bytes += field20(n);
        files.emplace_back(f.name, bytes);
    }
    for (auto& f : d.dataFiles) finishDataFile(f);
    for (const auto& f : d.dataFiles) {
        std::string bytes(2 * qv::kRecordLength, '\0');  // records 1 and 2 are reserved
        for (const Group& g : f.groups)
            for (const Entry& e : g.entries) bytes += qv::encodeRecord(e.r);
        files.emplace_back(f.name, bytes);
    }
    for (const auto& f : d.startFiles) {
        long last = 0;
        for (const auto& s : f.records) last = std::max(last, s.number);
        std::string bytes(static_cast<std::size_t>(last) * qv::kRecordLength, '\0');
        for (const auto& s : f.records)
            bytes.replace(static_cast<std::size_t>(s.number - 1) * qv::kRecordLength, qv::kRecordLength,
                          startImage(d, f, s));
        files.emplace_back(f.name, bytes);
    }
    return files;
}

// The files the description gives, its dates moved to the month (a
// monthIndex) when one is given.
Files readDescription(const std::string& path, std::optional<int> month) {
    std::ifstream in(path);
    if (!in) throw Failure("cannot read it");
    drawState = kDrawSeed;
    currentLine = 0;
    Description d;
    d.targetMonth = month;
    bool inText = false;
    for (std::string line; std::getline(in, line);) {
        ++currentLine;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (inText) {
            if (line == "end") inText = false;
            else d.textFiles.back().text += line + "\r\n";
            continue;
        }
        const auto words = splitWords(line);
        if (words.empty()) continue;
        ++d.directives;
        if (words.size() == 2 && words[0] == "text") {
            d.textFiles.push_back({fileNameOf(words[1]), {}});
            inText = true;
        } else {
            parseLine(d, words);
        }
    }
    if (inText) throw Failure("the text file " + d.textFiles.back().name + " has no line \"end\"");
    if (month && !d.monthGiven) throw Failure("--month needs a month directive in it");
    return filesOf(d);
}

const char kMonthFile[] = ".mkdata-month";

std::string monthText(int index) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d", 2000 + index / 12, index % 12 + 1);
    return text;
}

// YYYY-MM of the years 2020-2099 (two-digit years 20-99) as a monthIndex.
std::optional<int> monthOf(const std::string& text) {
    int y = 0, m = 0;
    char dash = 0, extra = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &y, &dash, &m, &extra) != 3 || dash != '-' || y < 2020 || y > 2099 ||
        m < 1 || m > 12)
        return std::nullopt;
    return monthIndex(m, y - 2000);
}

void writeFiles(const std::string& dir, const Files& files, std::optional<int> month) {
    for (const auto& [name, bytes] : files) writeBinary(dir + name, bytes);
    if (month) writeBinary(dir + kMonthFile, monthText(*month) + "\n");
}

// --renew: the sample again for the month when the directory holds it, as
// written, for another month; otherwise nothing.
void renew(const std::string& description, const std::string& dir, int month) {
    const auto stamp = readBinary(dir + kMonthFile);
    const auto written = stamp ? monthOf(stamp->substr(0, stamp->find('\n'))) : std::nullopt;
    if (!written || *written == month) return;
    for (const auto& [name, bytes] : readDescription(description, written)) {
        if (readBinary(dir + name) != bytes) {
            std::printf("mkdata: %s%s was changed since the sample was written for %s; the sample stays as it is\n",
                        dir.c_str(), name.c_str(), monthText(*written).c_str());
            return;
        }
    }
    writeFiles(dir, readDescription(description, month), month);
    std::printf("mkdata: the sample in %s moved from %s to %s\n", dir.c_str(), monthText(*written).c_str(),
                monthText(month).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<int> month;
    bool renewing = false;
    if (args.size() >= 2 && args[0] == "--month") {
        month = monthOf(args[1]);
        if (!month) {
            std::fprintf(stderr, "mkdata: --month takes YYYY-MM (2020-01 to 2099-12): %s\n", args[1].c_str());
            return 2;
        }
        args.erase(args.begin(), args.begin() + 2);
        if (!args.empty() && args[0] == "--renew") {
            renewing = true;
            args.erase(args.begin());
        }
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: mkdata [--month YYYY-MM [--renew]] DESCRIPTION OUTPUT-DIRECTORY\n");
        return 2;
    }
    const std::string& description = args[0];
    const std::string dir = args[1].empty() || args[1].back() == '/' ? args[1] : args[1] + "/";
    try {
        if (renewing) renew(description, dir, *month);
        else writeFiles(dir, readDescription(description, month), month);
    } catch (const Failure& e) {
        std::fprintf(stderr, "mkdata: %s: %s\n", description.c_str(), e.what());
        return 1;
    }
    return 0;
}
