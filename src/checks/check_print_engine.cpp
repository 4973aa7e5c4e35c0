#include "checks/check_print_engine.h"

#include <algorithm>
#include <optional>

#include "checks/amount_words.h"
#include "common/error_traps.h"
#include "common/numbers.h"
#include "common/settings.h"
#include "data/data_files.h"
#include "data/dates.h"
#include "data/record.h"
#include "platform/error_numbers.h"
#include "platform/glyphs.h"

namespace qv {

CheckWriterState checkWriter;

void resetCheckWriter() { checkWriter = CheckWriterState{}; }

namespace {

constexpr int kLocationOpenPrinter = 5301;
constexpr int kLocationSetupCodes = 5302;
constexpr int kLocationPrintLine = 5303;
constexpr int kLocationReadMemo = 5304;
constexpr int kLocationClosePrinter = 5305;
constexpr int kLocationLockChecks = 5307;

constexpr int kMemoRecordText = 33;
constexpr int kMemoRecords = 2;

const std::string kTestPayee = "PAYEEpayeePAYEEpayeePAYEE";

// An error that the error report would pass over silently (a missing
// destination directory, a refused permission) still ends the run: it is
// shown as the printer error it is.
int printerError(const CheckRun& run, int error, int shownInstead) {
    if (error != 0 && run.hooks.passesSilently && run.hooks.passesSilently(error)) return shownInstead;
    return error;
}

void call(const std::function<void()>& hook) {
    if (hook) hook();
}

// Bytes of the check's texts taken from the data file: control bytes (a
// memo record's unused amount bytes are zeros) print as blanks, since a
// printer would swallow or obey them and shift the rest of the line.
std::string printable(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    return text;
}

// Replaces characters of the line from column on by the first `length`
// characters of text; nothing outside the 136 columns of the line, and
// nothing for a column or length that cannot be placed.
void placeText(std::vector<std::string>& page, int line, int column, int length, const std::string& text) {
    if (line < 1 || line > static_cast<int>(page.size())) return;
    if (column < 1 || column > kPageWidth || length <= 0) return;
    const std::size_t count = std::min({static_cast<std::size_t>(length), text.size(),
                                        static_cast<std::size_t>(kPageWidth - column + 1)});
    page[static_cast<std::size_t>(line - 1)].replace(static_cast<std::size_t>(column - 1), count, text, 0, count);
}

// Columns of a field of the given length that lie on the line.
std::size_t roomFor(int column, int length) {
    if (column < 1 || column > kPageWidth || length <= 0) return 0;
    return static_cast<std::size_t>(std::min(length, kPageWidth - column + 1));
}

char fillCharacter(const CheckFormat& format) {
    std::string fill = format.present[kFillSetting] ? format.settings[kFillSetting] : kDefaultSettings[kFillSetting];
    fill.erase(fill.find_last_not_of(' ') + 1);
    return fill == "Y" ? '*' : ' ';
}

std::string noteText(const CheckFormat& format, int note) {
    const int setting = kNote1Setting + note - 1;
    return format.present[setting] ? format.settings[setting] : kDefaultSettings[setting];
}

std::string checkNumberText() {
    const std::string text = numberTextSingle(dataFiles.workRecord.checkNumber);
    return text.size() > 6 ? text.substr(text.size() - 6) : text;
}

// The amount right-aligned in a field of fill characters; blank (nothing
// placed) when it does not fit.
void placeAmountFigures(std::vector<std::string>& page, int line, int column, int length, char fill) {
    const std::string figures = amountFigures(dataFiles.workRecord.amount);
    if (static_cast<long>(figures.size()) > length) return;
    const long lead = static_cast<long>(length) - static_cast<long>(figures.size());
    std::string field(roomFor(column, length), fill);
    for (std::size_t i = 0; i < field.size(); ++i)
        if (static_cast<long>(i) >= lead) field[i] = figures[i - static_cast<std::size_t>(lead)];
    placeText(page, line, column, length, field);
}

void placeAmountWords(std::vector<std::string>& page, int line, int column, int length, char fill) {
    const std::string words = AmountInWords();
    std::string field(roomFor(column, length), fill);
    std::copy_n(words.begin(), std::min(words.size(), field.size()), field.begin());
    placeText(page, line, column, length, field);
}

// "^" keeps the memo off the check, a leading "@" is dropped, and each "\"
// starts the next line at the same column.
void placeMemo(std::vector<std::string>& page, int line, int column, int length, const std::string& memo) {
    if (memo.empty() || memo[0] == '^') return;
    std::string text = memo[0] == '@' ? memo.substr(1) : memo;
    std::size_t start = 0;
    for (int l = line;; ++l) {
        const std::size_t end = text.find('\\', start);
        placeText(page, l, column, length, text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

void placeItem(std::vector<std::string>& page, const CheckFormat& format, FormPart part, int item, int line,
               char fill, const std::string& memo, bool test) {
    const int length = format.length(part, item);
    const int column = format.column(part, item);
    switch (item) {
        case kCheckNumberItem: placeText(page, line, column, length, checkNumberText()); break;
        case kAmountFiguresItem: placeAmountFigures(page, line, column, length, fill); break;
        case kAmountWordsItem: placeAmountWords(page, line, column, length, fill); break;
        case kLongDateItem: placeText(page, line, column, length, FormatDate(3)); break;
        case kShortDateItem: placeText(page, line, column, length, FormatDate(2)); break;
        case kFigureDateItem: placeText(page, line, column, length, FormatDate(5)); break;
        case kPayeeItem: placeText(page, line, column, length, printable(dataFiles.workRecord.payee)); break;
        case kMemoItem:
            if (test) {
                placeText(page, line, column, length, std::string(kMemoLength, 'M'));
            } else {
                placeMemo(page, line, column, length, printable(memo));
            }
            break;
        case kNote1Item:
        case kNote2Item:
        case kNote3Item: placeText(page, line, column, length, noteText(format, item - kNote1Item + 1)); break;
        default: break;
    }
}

// The "Printing Checks" box of the hooks while the printer has work, shown
// once however the steps nest.
struct PrintingBox {
    CheckRun& run;
    bool mine = false;
    explicit PrintingBox(CheckRun& r) : run(r) {
        if (run.printingShown) return;
        call(run.hooks.printingShown);
        run.printingShown = mine = true;
    }
    ~PrintingBox() {
        if (!mine) return;
        run.printingShown = false;
        call(run.hooks.printingDone);
    }
    PrintingBox(const PrintingBox&) = delete;
    PrintingBox& operator=(const PrintingBox&) = delete;
};

// The lock of a print action on the open data file; none for a file that
// does not exist (nothing in it to mark).
struct ChecksHeld {
    std::optional<ExclusiveLock> lock;
    ChecksHeld() {
        if (dataFiles.files[2].fd >= 0) lock.emplace(dataFiles.files[2], kLocationLockChecks);
    }
    bool held() const { return !lock || lock->error == 0; }
};

void markPrinted(long recordNumber) {
    lookAtDataFileAgain();
    if (readWorkRecord(recordNumber) != 0) return;
    dataFiles.workRecord.printMark = 'y';
    writeWorkRecord(recordNumber);
}

// Closes the printer destination and ends its job: the held checks are
// marked printed when it closed well; when it failed, none is, and its
// error is shown with what a printer command said (under the main trap the
// function is then abandoned). failedStep is the error of a step that made
// the job end early, shown when the close itself finds nothing wrong.
void endJob(CheckRun& run, int location, int failedStep = 0) {
    std::vector<long> held;
    held.swap(run.heldMarks);
    if (!run.printer.isOpen()) return;
    TrapScope trap(Trap::Main);
    std::string said, written;
    int error = 0;
    {
        // A printer command may still be printing: the box says so meanwhile.
        std::optional<PrintingBox> box;
        if (run.printer.printsAsOneJob()) box.emplace(run);
        error = platform::closeFile(run.printer, said, written);
    }
    if (error == 0) error = failedStep;
    setPrinterPrepared(false);
    // Stopped by the user: nothing is marked, and nothing more to tell.
    if (error == platform::kStopped) return;
    if (error != 0) {
        trapError(printerError(run, error, platform::kIoError), location, said);
        return;
    }
    for (long n : held) markPrinted(n);
    if (!written.empty() && run.hooks.documentWritten) run.hooks.documentWritten(written);
}

// Runs a printer step (a write, the wait until it is taken) under the main
// trap; a failure that the trap lets pass still leaves the page incomplete.
// A printer command that fails a step has ended or is ending: its job ends
// at once, so that its exit status and what it said are shown.
template <class Step>
bool printerStep(CheckRun& run, int location, Step step) {
    if (!run.printer.printsAsOneJob())
        return attempt(location, [&] { return printerError(run, step(), platform::kIoError); }) == 0;
    const int error = step();
    if (error != 0) endJob(run, location, error);
    return error == 0;
}

bool send(CheckRun& run, std::string_view bytes, int location) {
    return printerStep(run, location, [&] { return platform::writeText(run.printer, bytes); });
}

}  // namespace

// Unwinding after an error: a printer command still open gets its input
// closed, and the checks held for it stay unmarked.
CheckRun::~CheckRun() {
    try {
        platform::closeFile(printer);
    } catch (...) {
        // The screen could not be asked meanwhile: the command is stopped.
        printer.command.keepWaiting = [] { return false; };
        platform::closeFile(printer);
    }
}

bool printerPrepared() { return checkWriter.printerPrepared; }
void setPrinterPrepared(bool prepared) { checkWriter.printerPrepared = prepared; }
bool alignmentPromptShown() { return checkWriter.alignmentPromptShown; }
void setAlignmentPromptShown(bool shown) { checkWriter.alignmentPromptShown = shown; }

std::string checkMemo(long recordNumber) {
    std::string memo;
    for (long k = recordNumber + 1; k <= recordNumber + kMemoRecords && k <= dataFiles.nextRecord - 1; ++k) {
        std::string image;
        if (attempt(kLocationReadMemo, [&] { return platform::readRecord(dataFiles.files[2], k, image); }) != 0) break;
        image.resize(kRecordLength, '\0');
        if (image[offset::kind] != 'M') break;
        // The raw bytes: the amount field of a memo record holds text.
        memo += image.substr(offset::payee, kPayeeLength) + image.substr(offset::amount, kMemoRecordText - kPayeeLength);
    }
    return memo.substr(0, kMemoLength);
}

std::vector<std::string> composeCheckPage(const CheckFormat& format, const std::string& memo, bool test) {
    const int formLines = formLength(format);
    std::vector<std::string> page(static_cast<std::size_t>(formLines), std::string(kPageWidth, ' '));
    const char fill = fillCharacter(format);
    for (int line = 1; line <= formLines; ++line)
        for (FormPart part : {FormPart::Top, FormPart::Bottom})
            for (int item = 1; item <= kCheckItems; ++item)
                if (format.row(part, item) == line) placeItem(page, format, part, item, line, fill, memo, test);
    return page;
}

void setTestCheck() {
    dataFiles.workRecord.checkNumber = 999999.0f;
    dataFiles.workRecord.amount = 9999999.99;
    setWorkRecordDate(9, 31, 87);
    dataFiles.workRecord.payee = kTestPayee;
}

void PreparePrinter(CheckRun& run) {
    endJob(run, kLocationClosePrinter);
    errors.errorLevel = 3;
    call(run.hooks.screenSeen);
    // Appended, as to a printer's destination: a device name that is no
    // known device ("LPT" from an empty port text) is a file of that name,
    // and each job adds to it.
    attempt(kLocationOpenPrinter, [&] {
        return printerError(run, platform::openFile(run.printer, settings.printerDevice, platform::OpenMode::Append),
                            platform::kDeviceUnavailable);
    });
    if (!run.printer.isOpen()) return;
    run.printer.command.keepWaiting = run.hooks.jobWait;
    std::string codes;
    for (int k = kFirstSetupCode; k <= kLastSetupCode; ++k) {
        if (!run.format.present[k]) continue;
        const int code = storedInteger(run.format.settings[k]);
        if (code >= 0 && code <= 255) codes += static_cast<char>(code);
    }
    if (!codes.empty()) send(run, codes, kLocationSetupCodes);
}

bool sendCheck(CheckRun& run, bool test) {
    TrapScope trap(Trap::Main);
    const int formLines = formLength(run.format);
    const int lineWidth = formWidth(run.format);
    // A form without lines or characters prints nothing, so nothing is marked.
    if (formLines == 0 || lineWidth == 0) return true;
    if (!printerPrepared() || !run.printer.isOpen()) {
        PreparePrinter(run);
        if (!run.printer.isOpen()) return false;
        setPrinterPrepared(true);
    }

    const std::string memo = test ? std::string() : checkMemo(run.recordNumber);
    PrintingBox box(run);

    // The page goes to the printer in one write. Only what precedes the
    // first line with text of the run goes before the alignment warning, so
    // that the paper stands where the check begins while the user aligns it.
    const std::vector<std::string> page = composeCheckPage(run.format, memo, test);
    std::string bytes;
    bool sent = true;
    for (const std::string& line : page) {
        bytes += "\r\n";
        if (!alignmentPromptShown() && line.find_first_not_of(' ') != std::string::npos) {
            setAlignmentPromptShown(true);
            sent = send(run, bytes, kLocationPrintLine);
            bytes.clear();
            if (!sent) break;
            call(run.hooks.alignmentWarning);
        }
        bytes += platform::utf8(std::string_view(line).substr(0, static_cast<std::size_t>(lineWidth)));
    }
    sent = sent && send(run, bytes, kLocationPrintLine);
    // Esc typed while the check printed ends the run after it.
    const bool stopped = sent && run.hooks.stopAsked && run.hooks.stopAsked();
    // Only a check sent whole counts as printed (a printer command must
    // have taken it, and is to end its job well).
    const bool whole = sent && printerStep(run, kLocationPrintLine, [&] { return platform::syncFile(run.printer); });
    if (whole && !test) {
        if (run.printer.printsAsOneJob()) {
            run.heldMarks.push_back(run.recordNumber);
        } else {
            markPrinted(run.recordNumber);
        }
    }
    return whole && !stopped;
}

void endPrinterJob(CheckRun& run) {
    if (run.printer.printsAsOneJob()) endJob(run, kLocationClosePrinter);
}

void finishCheckRun(CheckRun& run) { endJob(run, kLocationClosePrinter); }

bool inSubAccountSelection(const std::string& selection, unsigned char subAccount) {
    if (selection.size() == 1 && selection[0] == '\0') return true;
    return selection.find(static_cast<char>(subAccount)) != std::string::npos;
}

namespace {

// Sends, as one job, the checks of records first..last that `take` accepts
// in the working record; a record that cannot be read or a check cut short
// stops the walk.
template <class Take>
CheckRunResult sendChecks(CheckRun& run, long first, long last, Take take) {
    CheckRunResult result;
    const ChecksHeld held;
    if (!held.held()) {
        result.stopped = true;
        return result;
    }
    for (long n = first; n <= last; ++n) {
        if (readWorkRecord(n) != 0) {
            result.stopped = true;
            break;
        }
        if (!take(dataFiles.workRecord)) continue;
        run.recordNumber = n;
        if (!sendCheck(run, false)) {
            result.stopped = true;
            break;
        }
        ++result.sent;
    }
    endPrinterJob(run);
    return result;
}

}  // namespace

CheckBatchResult printCheckBatch(CheckRun& run, const CheckBatchRequest& request) {
    CheckBatchResult result;
    if (!openDataFile(request.account, request.subAccount)) return result;
    result.opened = true;
    const long first = std::max(request.first, kFirstCheckRecord);
    const long last = std::min(request.last, dataFiles.nextRecord - 1);
    static_cast<CheckRunResult&>(result) = sendChecks(run, first, last, [&](const record& r) {
        return r.kind == 'C' && inSubAccountSelection(request.subAccounts, r.subAccount);
    });
    return result;
}

CheckRunResult printSelectedChecks(CheckRun& run) {
    return sendChecks(run, kFirstCheckRecord, dataFiles.nextRecord - 1,
                      [](const record& r) { return r.kind == 'C' && r.printMark == 'Y'; });
}

OneCheck printOneCheck(CheckRun& run, long n, const std::function<bool(const record&)>& stillTaken) {
    const ChecksHeld held;
    if (!held.held() || readWorkRecord(n) != 0) return OneCheck::Unmarked;
    if (stillTaken && !stillTaken(dataFiles.workRecord)) return OneCheck::Refused;
    run.recordNumber = n;
    sendCheck(run, false);
    endPrinterJob(run);
    // What the record now holds: an interrupted check keeps its flag.
    return readWorkRecord(n) == 0 && dataFiles.workRecord.printMark == 'y' ? OneCheck::Marked : OneCheck::Unmarked;
}

void printTestCheck(CheckRun& run) {
    setTestCheck();
    run.recordNumber = 0;
    sendCheck(run, true);
    endPrinterJob(run);
}

void setPrintFlags(const std::vector<PrintFlag>& flags) {
    for (const PrintFlag& f : flags) {
        if (f.record < kFirstCheckRecord || f.record > dataFiles.nextRecord - 1) continue;
        if (readWorkRecord(f.record) != 0) return;
        dataFiles.workRecord.printMark = f.flag;
        if (writeWorkRecord(f.record) != 0) return;
    }
}

}  // namespace qv
