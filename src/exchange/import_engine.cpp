#include "exchange/import_engine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "common/error_traps.h"
#include "common/numbers.h"
#include "common/settings.h"
#include "data/data_files.h"
#include "data/record.h"
#include "data/record_kinds.h"
#include "exchange/exchange_layout.h"
#include "platform/console.h"
#include "platform/files.h"

namespace qv {

namespace {

constexpr int kLocationReadImport = 4201;
constexpr int kLocationLockReceiving = 4202;
constexpr int kLocationStoreImport = 4203;

constexpr char kEndOfFileMark = 26;

const char* const kWrongItems = "WRONG NUMBER OF ITEMS";
const char* const kSplitError = "SPLIT REC ERROR, RECS DELETED";

// What a spreadsheet often puts before the first line of a UTF-8 file.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// What the import counts, made once: the report is told at every line.
const std::string kLines = "LINE";

// The answer about a bad line; skipping the main line of a group leaves its
// parts without a whole, so they go and the question comes once more.
LineAnswer askAboutLine(const ImportCallbacks& callbacks, ImportState& state, bool mainLine, long lineNumber,
                        const std::string& message) {
    if (!callbacks.askAboutLine) return LineAnswer::Abandon;
    LineAnswer answer = callbacks.askAboutLine(lineNumber, message);
    if (answer == LineAnswer::Skip && mainLine && state.splitOpen) {
        deleteSplitParts(state);
        answer = callbacks.askAboutLine(lineNumber, message);
    }
    if (callbacks.doneAsking) callbacks.doneAsking();
    return answer;
}

const double kNotANumber = std::numeric_limits<double>::quiet_NaN();

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A number as the system writes or reads it: blanks anywhere, an optional
// sign, digits with at most one point, an optional exponent ("E" or "D").
bool isNumber(std::string_view text) {
    std::string s;
    for (char c : text)
        if (!isBlank(c)) s += c;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    int digits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        int exponentDigits = 0;
        while (i < s.size() && isDigit(s[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    return i == s.size();
}

// The value of a number item; an empty item is 0, anything else that is not
// a number is NaN.
double numberItem(std::string_view text) {
    if (std::all_of(text.begin(), text.end(), isBlank)) return 0;
    return isNumber(text) ? numericValue(text) : kNotANumber;
}

std::string textItem(std::string_view text, std::size_t width) {
    std::string t(text.substr(0, std::min(text.size(), width)));
    t.resize(width, ' ');
    return t;
}

char characterItem(std::string_view text) { return text.empty() ? ' ' : text[0]; }

// Splits a delimited line into its items, as the system's text files hold
// them: a quoted item as written (an unclosed quote runs to the end of the
// line; what follows the closing quote up to the next comma is dropped), an
// unquoted one without the blanks around it. Returns the number of items;
// only the first items.size() are kept.
template <std::size_t N>
std::size_t splitItems(std::string_view line, std::array<std::string_view, N>& items) {
    std::size_t count = 0, i = 0;
    for (;;) {
        while (i < line.size() && isBlank(line[i])) ++i;
        std::string_view item;
        std::size_t comma = std::string_view::npos;
        if (i < line.size() && line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) {
                item = line.substr(i + 1);
            } else {
                item = line.substr(i + 1, close - i - 1);
                comma = line.find(',', close + 1);
            }
        } else {
            comma = line.find(',', i);
            item = line.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i);
            while (!item.empty() && isBlank(item.back())) item.remove_suffix(1);
        }
        if (count < N) items[count] = item;
        ++count;
        if (comma == std::string_view::npos) return count;
        i = comma + 1;
    }
}

// Columns first..last (from 1) of a line; columns beyond its end are blank.
std::string_view columns(std::string_view line, std::size_t first, std::size_t last) {
    if (first > line.size()) return {};
    return line.substr(first - 1, last - first + 1);
}

// Puts the item of a field into the line's values.
void storeItem(ImportLine& out, ExchangeField field, std::string_view item) {
    switch (field) {
    case ExchangeField::Kind: out.kind = characterItem(item); break;
    case ExchangeField::Month: out.month = numberItem(item); break;
    case ExchangeField::Day: out.day = numberItem(item); break;
    case ExchangeField::Year: out.year = numberItem(item); break;
    case ExchangeField::CheckNumber: out.checkNumber = numberItem(item); break;
    case ExchangeField::MarkA: out.markA = characterItem(item); break;
    case ExchangeField::MarkB: out.markB = characterItem(item); break;
    case ExchangeField::Group: out.group = numberItem(item); break;
    case ExchangeField::SubAccount: out.subAccount = numberItem(item); break;
    case ExchangeField::Payee: out.payee = textItem(item, kPayeeLength); break;
    case ExchangeField::Amount: out.amount = numberItem(item); break;
    case ExchangeField::MainKind: out.mainKind = characterItem(item); break;
    case ExchangeField::Quantity: out.quantity = numberItem(item); break;
    }
}

// Nearest integer of a value that is a number; false for NaN.
bool wholeNumber(double value, long& result) {
    if (std::isnan(value)) return false;
    result = nearestInteger(std::clamp(value, -1.0e9, 1.0e9));
    return true;
}

bool inRange(double value, double low, double high) { return !std::isnan(value) && value >= low && value <= high; }

// Puts a date read from a line into a record; false when it is no good
// date (month 1-12, a day of that month, year 20 to 255 for its byte).
bool takeDate(double month, double day, double year, record& r) {
    long m = 0, d = 0, y = 0;
    if (!wholeNumber(month, m) || !wholeNumber(day, d) || !wholeNumber(year, y) || m < 1 || m > 12 || d < 1 ||
        d > daysInMonth(static_cast<int>(m), static_cast<int>(y)) || y < 20 || y > 255)
        return false;
    r.month = static_cast<std::uint8_t>(m);
    r.day = static_cast<std::uint8_t>(d);
    r.year = static_cast<std::uint8_t>(y);
    return true;
}

// The date and check number of the group's first line, for a later line of
// the group. That first line may have failed and been skipped: values it
// could not have been stored with fail the later line as they would have
// failed it.
std::string takeGroupDate(const ImportState& state) {
    if (!takeDate(state.month, state.day, state.year, dataFiles.workRecord)) return "INVALID DATE";
    if (!inRange(state.checkNumber, 0, kCheckNumberLimit)) return "INVALID CHECK NUMBER";
    dataFiles.workRecord.checkNumber = static_cast<float>(state.checkNumber);
    return "";
}

}  // namespace

ImportLine readDelimitedLine(std::string_view line, bool investment) {
    const ExchangeLayout& layout = exchangeLayout(investment);
    std::array<std::string_view, kMaxExchangeItems> items{};
    const std::size_t count = splitItems(line, items);
    ImportLine out;
    out.complete = count == layout.fields.size();
    for (std::size_t i = 0; i < layout.fields.size(); ++i) storeItem(out, layout.fields[i].field, items[i]);
    return out;
}

ImportLine readUndelimitedLine(std::string_view line, bool investment) {
    const ExchangeLayout& layout = exchangeLayout(investment);
    ImportLine out;
    // A line cut before its last number would read a wrong value there.
    out.complete = line.size() >= layout.lastNumberColumn;
    for (const LayoutField& f : layout.fields) {
        if (f.field == ExchangeField::MainKind) {
            // An editor that drops trailing blanks takes a blank main kind
            // with them; a longer line ends in it.
            out.mainKind = line.size() >= f.last ? line.back() : ' ';
            continue;
        }
        storeItem(out, f.field, columns(line, f.first, f.last));
    }
    return out;
}

bool isEmptyLine(std::string_view line) {
    return std::all_of(line.begin(), line.end(), [](char c) { return isBlank(c) || c == kEndOfFileMark; });
}

std::string checkImportLine(const ImportLine& line, ImportState& state) {
    record& r = dataFiles.workRecord;
    const bool checking = !state.investment;
    r.kind = line.kind;
    r.payee = line.payee;
    if (checking) {
        r.markA = line.markA;
        r.markB = line.markB;
        r.mainKind = line.mainKind;
    }
    if (!line.complete) return kWrongItems;

    // A split part is checked as the kind of its main record.
    const bool readAsPart = checking && line.kind == 'S';
    if (readAsPart) r.kind = line.mainKind;

    const std::string_view allowed = checking ? kCheckingKinds : kInvestmentKinds;
    if (r.kind == '\0' || allowed.find(r.kind) == std::string_view::npos) return "INVALID RECORD TYPE";

    if (!takeDate(line.month, line.day, line.year, r)) return "INVALID DATE";

    if (std::isnan(line.amount) || line.amount > kAmountLimit || (line.amount < 0 && r.kind != 'O'))
        return "INVALID DOLLAR AMOUNT";
    r.amount = line.amount;

    long group = 0;
    if (!wholeNumber(line.group, group) || group < 0 || group > 255)
        return checking ? "INVALID PURCHASE GROUP NUMBER" : "INVALID ACCOUNT NUMBER";
    r.groupNumber = static_cast<std::uint8_t>(group);

    r.markA = markAFor(r.kind, r.markA);
    r.markB = markBFor(r.kind, r.markB);

    if (!checking) {
        if (!inRange(line.quantity, 0, kQuantityLimit)) return "INVALID SHARE VALUE";
        r.quantity = line.quantity;
        return "";
    }
    if (!inRange(line.checkNumber, 0, kCheckNumberLimit)) return "INVALID CHECK NUMBER";
    r.checkNumber = static_cast<float>(line.checkNumber);
    long subAccount = 0;
    if (!wholeNumber(line.subAccount, subAccount) || subAccount < 0 || subAccount > 255)
        return "INVALID SUBACCOUNT NUMBER";
    r.subAccount = static_cast<std::uint8_t>(subAccount);

    r.quantity = static_cast<double>(dataFiles.nextRecord);
    r.printMark = 'N';

    if (readAsPart) {
        r.kind = 'S';
        // A part checked alone, outside the import, keeps its own values.
        if (state.splitOpen) {
            if (std::string message = takeGroupDate(state); !message.empty()) return message;
            r.mainKind = state.splitKind;
        }
        return "";
    }
    if (state.splitOpen) {
        if (r.kind != state.splitKind) {
            deleteSplitParts(state);
            return kSplitError;
        }
        if (std::string message = takeGroupDate(state); !message.empty()) return message;
        r.amount = state.splitSum;
        state.splitSum = 0;
        r.mainKind = 'S';
    }
    return "";
}

void openSplitGroup(const ImportLine& line, ImportState& state) {
    if (state.investment || line.kind != 'S' || state.splitOpen) return;
    state.splitOpen = true;
    state.splitKind = line.mainKind;
    state.month = line.month;
    state.day = line.day;
    state.year = line.year;
    state.checkNumber = line.checkNumber;
    state.firstPart = dataFiles.nextRecord;
    state.splitSum = 0;
}

int storeImportRecord(ImportState& state) {
    if (const int error = appendWorkRecord(); error != 0) return error;
    if (state.investment) return 0;
    const record& r = dataFiles.workRecord;
    if (r.kind != 'S') {
        state.splitOpen = false;
        return 0;
    }
    state.splitSum += r.amount;
    return 0;
}

void deleteTrailingParts(long first) {
    saveWorkRecord();
    for (long n = dataFiles.nextRecord - 1; n >= std::max<long>(kFirstDataRecord, first); --n) {
        if (readWorkRecord(n) != 0 || dataFiles.workRecord.kind != 'S') break;
        dataFiles.workRecord.kind = 'Z';
        writeWorkRecord(n);
    }
    restoreWorkRecord();
}

void deleteSplitParts(ImportState& state) {
    // Only the group's own parts: records the file held before the import
    // are never changed.
    if (state.splitOpen) deleteTrailingParts(state.firstPart);
    state.splitOpen = false;
    state.splitSum = 0;
}

ExchangeResult importRecords(const ImportRequest& request, const ImportCallbacks& callbacks) {
    const int account = request.account;
    DataPathScope dataPath;
    dataPath.use(request.receivingPath);
    if (!request.receivingOpen && !openDataFile(account, settings.activeSubAccount)) return {ExchangeEnd::Failed};

    platform::File& input = dataFiles.files[3];
    if (const int error = platform::openFile(input, request.inputName, platform::OpenMode::Input); error != 0) {
        platform::closeFile(input);
        return {ExchangeEnd::NotOpened, error};
    }

    // Two copies appending to one data file would write over each other's
    // records; the end of the file counts as it is under the lock.
    DataFileLock lock;
    if (const int error = lock.take(DataUse::Append, kLocationLockReceiving); error != 0) {
        platform::closeFile(input);
        return {ExchangeEnd::Failed, error};
    }

    ImportState state;
    state.investment = account == 0;
    // Fields that a layout does not carry start as in a blank record.
    dataFiles.workRecord = record{};
    blankRecord();
    long long originalLength = 0;
    platform::fileLength(dataFiles.files[2], originalLength);
    const long firstNew = dataFiles.nextRecord;

    // An import that stops early keeps what it stored, but no split part
    // without its main record and no record cut short.
    // Split parts that end the file have no main record after them: their
    // group was still open, or a block that failed took its main record.
    // (An investment file has no split groups: its "S" is a sale.)
    auto dropTrailingParts = [&] {
        if (!state.investment) deleteTrailingParts(firstNew);
        state.splitOpen = false;
    };
    auto stopEarly = [&] {
        // A failure while putting things right is shown and the rest still done.
        TrapScope trap(Trap::File);
        dropTrailingParts();
        long long length = 0;
        const long long kept =
            dataFiles.nextRecord > firstNew
                ? std::max(originalLength, static_cast<long long>(dataFiles.nextRecord - 1) * kRecordLength)
                : originalLength;
        if (platform::fileLength(dataFiles.files[2], length) == 0 && length > kept)
            platform::truncateFile(dataFiles.files[2], kept);
        // What was stored is kept: the records still gathered go to the disk.
        if (finishAppends(kLocationStoreImport) != 0) dropTrailingParts();
        dropDataFileIfUnused();
        platform::closeFile(input);
    };

    long lineNumber = 0;
    std::string text;
    bool abandoned = false;
    ExchangeResult result;
    // Why the import stopped early: the user, or an error it reported.
    auto failed = [&](int error) {
        result.end = ExchangeEnd::Failed;
        result.error = error;
        abandoned = true;
    };
    platform::beginWork();
    try {
        while (!abandoned) {
            // Esc while the import reads stops it as Esc in its dialog does.
            if (callbacks.progress && !callbacks.progress(kLines, lineNumber + 1)) {
                abandoned = true;
                break;
            }
            const int error = platform::readLine(input, text, callbacks.keepReading);
            if (error == platform::kInputPastEnd) break;
            if (error == platform::kStopped) {
                abandoned = true;
                break;
            }
            if (error != 0) {
                trapError(error, kLocationReadImport);
                failed(error);
                break;
            }
            ++lineNumber;
            if (lineNumber == 1 && text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
            if (isEmptyLine(text)) continue;
            ImportLine line = request.delimited ? readDelimitedLine(text, state.investment)
                                        : readUndelimitedLine(text, state.investment);
            // The reader keeps only the start of an overlong line.
            if (text.size() >= platform::kMaxLineLength) line.complete = false;
            const bool mainLine = !state.investment && line.kind != 'S';
            openSplitGroup(line, state);
            for (;;) {
                const std::string message = checkImportLine(line, state);
                if (message.empty()) {
                    if (const int error = storeImportRecord(state); error != 0)
                        failed(error);
                    else
                        ++result.records;
                    break;
                }
                const LineAnswer answer = askAboutLine(callbacks, state, mainLine, lineNumber, message);
                if (answer == LineAnswer::Abandon) abandoned = true;
                if (abandoned || answer == LineAnswer::Skip) break;
            }
        }
        if (!abandoned && state.splitOpen) {
            // The file ended inside a split group: its main line is missing.
            // The dialog names the last line read, the one the group ended at.
            deleteSplitParts(state);
            if (askAboutLine(callbacks, state, false, lineNumber, kSplitError) == LineAnswer::Abandon) abandoned = true;
        }
        // The import is done when its last gathered records are on the disk.
        if (!abandoned)
            if (const int error = finishAppends(kLocationStoreImport); error != 0) failed(error);
    } catch (const BackToMenu&) {
        stopEarly();
        throw;
    }
    if (abandoned) {
        stopEarly();
        if (result.end == ExchangeEnd::Done) result.end = ExchangeEnd::Stopped;
        return result;
    }
    platform::closeFile(input);
    dropDataFileIfUnused();

    // The start record is written from the working values with the balance
    // 0. A checking or bills account first reads its own start record again,
    // so that it keeps its other values and never takes those of the account
    // read last; the investment file's start record takes the working values.
    const bool checking = account != 0;
    if (checking) accessStartRecord(StartAccess::Read, checking, settings.activeSubAccount);
    dataFiles.balance = 0;
    accessStartRecord(StartAccess::Write, checking, settings.activeSubAccount);
    return result;
}

}  // namespace qv
