// Import files from outside. The first input byte picks the receiving file
// (bit 0: the investment file, else checking account 1) and the format
// (bit 1: fixed columns, else delimited); the rest is the file.
//
// Each line goes through both readers of the chosen layout and the check;
// a line that passes must read back to the same record from the line the
// export writes for it. Then the whole file is imported by the import
// engine, every bad line skipped, and the receiving file
// must hold whole records in which every run of split parts is followed by
// its main record, carrying the parts' sum, date and check number.
#include <cmath>
#include <string>
#include <vector>

#include "app/startup.h"
#include "common/settings.h"
#include "data/data_files.h"
#include "data/record.h"
#include "exchange/export_engine.h"
#include "exchange/import_engine.h"
#include "fuzz_support.h"
#include "platform/files.h"
#include "platform/memory_backend.h"

namespace {

using namespace qv;

constexpr long kRecordNumber = 7;

ImportLine readLine(const std::string& line, bool delimited, bool investment) {
    return delimited ? readDelimitedLine(line, investment) : readUndelimitedLine(line, investment);
}

// The record a line checks into, alone (no split group); false when it fails.
bool checkAlone(const ImportLine& line, bool investment, record& out) {
    ImportState state;
    state.investment = investment;
    dataFiles.nextRecord = kRecordNumber;
    dataFiles.workRecord = record{};
    blankRecord();
    if (!checkImportLine(line, state).empty()) return false;
    out = dataFiles.workRecord;
    return true;
}

// A stored or checked record: every field within what the check allows.
// `number` is the record number it was checked for.
void checkRecordRanges(const record& r, bool investment, long number) {
    fuzz::require(r.payee.size() == kPayeeLength, "payee of 25 characters");
    fuzz::require(r.month >= 1 && r.month <= 12, "month 1-12");
    fuzz::require(r.day >= 1 && r.day <= daysInMonth(r.month, r.year), "a day of that month");
    fuzz::require(r.year >= 20, "year 20 or more");
    fuzz::require(r.amount <= 9999999.99 && (r.amount >= 0 || r.kind == 'O'), "amount in range");
    if (investment) {
        fuzz::require(std::string_view("PSINDVFECZ").find(r.kind) != std::string_view::npos, "investment kind");
        fuzz::require(r.quantity >= 0 && r.quantity <= 9999999.999, "shares in range");
        return;
    }
    fuzz::require(std::string_view("BCDIMOPRUWSZ").find(r.kind) != std::string_view::npos, "checking kind");
    fuzz::require(r.checkNumber >= 0 && r.checkNumber <= 999999, "check number in range");
    fuzz::require(r.printMark == 'N' && r.quantity == static_cast<double>(number), "print mark N, record number kept");
    // A split part was checked as the main kind its line named (a budget
    // kind or another); a deleted part keeps its marks.
    if (r.kind == 'Z') return;
    const char a = r.markA, b = r.markB;
    const std::string_view marksA = r.kind == 'S' ? "MYN" : r.kind == 'B' ? "MY" : "YN";
    fuzz::require(marksA.find(a) != std::string_view::npos, "first mark normalised");
    fuzz::require(std::string_view("YNDWBMQS1234567890").find(b) != std::string_view::npos, "second mark normalised");
}

// The export's line of a record read back in the same format.
void checkRoundTrip(const record& r, bool delimited, bool investment) {
    // A value with a double quote cannot be written as a quoted text, and
    // fixed columns hold two-digit years and amounts of ten characters.
    if (delimited && (r.payee.find('"') != std::string::npos || r.kind == '"' || r.mainKind == '"')) return;
    if (!delimited && (r.year > 99 || r.amount <= -1000000)) return;
    std::string text = exportLine(r, delimited, investment);
    fuzz::require(text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0, "a line ends with CR LF");
    text.resize(text.size() - 2);
    fuzz::require(text.find('\n') == std::string::npos, "one line per record");
    record back;
    fuzz::require(checkAlone(readLine(text, delimited, investment), investment, back),
                  "the export's line of a good record passes the import's check");
    fuzz::require(back.kind == r.kind && back.month == r.month && back.day == r.day && back.year == r.year &&
                      back.groupNumber == r.groupNumber && back.payee == r.payee,
                  "kind, date, group and payee read back");
    if (delimited) {
        // Numbers are written with 16 significant digits, as the original
        // wrote a double; some doubles need 17 to be exact, so what holds is
        // that the value read back is written as the same text again.
        fuzz::require(exportLine(back, delimited, investment) == exportLine(r, delimited, investment),
                      "the line read back is written the same again");
    } else {
        fuzz::require(std::fabs(back.amount - r.amount) <= 0.005 + 1e-9 * std::fabs(r.amount),
                      "amount read back to its cents");
        fuzz::require(std::fabs(back.quantity - r.quantity) <= 0.0005 + 1e-9 * std::fabs(r.quantity),
                      "shares read back to three decimals");
    }
    if (investment) return;
    fuzz::require(back.markA == r.markA && back.markB == r.markB && back.subAccount == r.subAccount &&
                      back.mainKind == r.mainKind,
                  "marks, sub-account and main kind read back");
    if (delimited) {
        fuzz::require(back.checkNumber == r.checkNumber, "check number read back exactly");
    } else {
        fuzz::require(std::fabs(back.checkNumber - std::nearbyint(r.checkNumber)) <= 1, "check number read back");
    }
}

// Whole records, and every run of split parts closed by its main record.
void checkReceivingFile(const std::string& image) {
    fuzz::require(image.size() % kRecordLength == 0, "whole records only");
    std::vector<record> parts;
    double sum = 0;
    for (std::size_t at = 2 * kRecordLength; at < image.size(); at += kRecordLength) {
        const record r = decodeRecord(std::string_view(image).substr(at, kRecordLength));
        checkRecordRanges(r, false, static_cast<long>(at / kRecordLength) + 1);
        if (r.kind == 'S') {
            if (!parts.empty())
                fuzz::require(r.month == parts[0].month && r.day == parts[0].day && r.year == parts[0].year &&
                                  r.checkNumber == parts[0].checkNumber && r.mainKind == parts[0].mainKind,
                              "split parts share the first part's date, check number and main kind");
            parts.push_back(r);
            sum += r.amount;
            continue;
        }
        if (parts.empty()) continue;
        fuzz::require(r.kind == parts[0].mainKind && r.mainKind == 'S', "split parts end in their main record");
        fuzz::require(r.amount == sum, "the main record carries the sum of its parts");
        fuzz::require(r.month == parts[0].month && r.day == parts[0].day && r.year == parts[0].year &&
                          r.checkNumber == parts[0].checkNumber,
                      "the main record has its parts' date and check number");
        parts.clear();
        sum = 0;
    }
    fuzz::require(parts.empty(), "no split parts without their main record");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool investment = data[0] & 1;
    const bool delimited = !(data[0] & 2);
    fuzz::freshRun(0);
    fuzz::writeFile("IN.TXT", fuzz::bytesOf(data + 1, size - 1));
    const std::vector<std::string> lines = fuzz::linesOf("IN.TXT");

    fuzz::run([&] {
        for (const std::string& line : lines) {
            for (bool fixed : {false, true}) {
                const ImportLine read = readLine(line, !fixed, investment);
                fuzz::require(read.payee.size() == kPayeeLength, "a payee of 25 characters");
                record r;
                if (!checkAlone(read, investment, r)) continue;
                checkRecordRanges(r, investment, kRecordNumber);
                // The main record of a split group is only made by the import itself.
                if (!investment && r.kind == 'S') continue;
                checkRoundTrip(r, !fixed, investment);
            }
        }
    });

    resetProgramState();
    // The clock that dates the start record is the console's.
    platform::installMemoryConsole();
    ImportCallbacks skipEveryBadLine;
    skipEveryBadLine.askAboutLine = [](long, const std::string&) { return LineAnswer::Skip; };
    const ImportRequest request{
        .account = investment ? 0 : 1, .receivingPath = settings.dataPath, .delimited = delimited, .inputName = "IN.TXT"};
    ExchangeEnd end = ExchangeEnd::Failed;
    fuzz::run([&] { end = importRecords(request, skipEveryBadLine).end; });
    fuzz::require(end == ExchangeEnd::Done, "the import ends by itself when every bad line is skipped");
    const std::string name = investment ? "7INVEST.DAT" : "7CHECK1.DAT";
    const std::string image = fuzz::readFile(name);
    if (investment) {
        fuzz::require(image.size() % kRecordLength == 0, "whole records only");
        for (std::size_t at = 2 * kRecordLength; at < image.size(); at += kRecordLength)
            fuzz::require(std::string_view("PSINDVFECZ").find(image[at]) != std::string_view::npos,
                          "only investment kinds are stored");
    } else {
        checkReceivingFile(image);
    }
    return 0;
}
