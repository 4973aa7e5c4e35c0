#include "exchange/export_engine.h"

#include "common/error_traps.h"
#include "common/numbers.h"
#include "common/picture.h"
#include "common/settings.h"
#include "data/data_files.h"
#include "platform/files.h"

namespace qv {

namespace {

constexpr int kLocationCreateExport = 4101;
constexpr int kLocationWriteExport = 4102;
constexpr int kLocationLockSource = 4103;

// Lines are handed to the file in blocks of about this size.
constexpr std::size_t kBlockSize = 64 * 1024;

void appendQuoted(std::string& out, std::string_view text) {
    out += '"';
    out += text;
    out += '"';
}

void appendQuoted(std::string& out, char c) {
    out += '"';
    out += c;
    out += '"';
}

void appendInteger(std::string& out, long value) {
    out += std::to_string(value);
}

// The devices that the output "file" may name; a failed export leaves them alone.
bool isDevice(std::string name) {
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!name.empty() && name.back() == ':') name.pop_back();
    return name == "SCRN" || name == "PRN" || name == "LPT1" || name == "LPT2" || name == "LPT3";
}

bool exported(char kind) { return kind != 'M'; }

}  // namespace

void appendExportLine(std::string& out, const record& r, bool delimited, bool investment) {
    if (!delimited) {
        const std::string kind(1, r.kind);
        if (investment) {
            const PictureValue values[] = {kind, static_cast<int>(r.month), static_cast<int>(r.day),
                                           static_cast<int>(r.year), static_cast<int>(r.groupNumber), r.payee,
                                           r.amount, r.quantity};
            appendPicture(out, kInvestmentExportPicture, values);
        } else {
            const PictureValue values[] = {kind, static_cast<int>(r.month), static_cast<int>(r.day),
                                           static_cast<int>(r.year), r.checkNumber, std::string(1, r.markA),
                                           std::string(1, r.markB), static_cast<int>(r.groupNumber),
                                           static_cast<int>(r.subAccount), r.payee, r.amount,
                                           std::string(1, r.mainKind)};
            appendPicture(out, kCheckingExportPicture, values);
        }
        out += "\r\n";
        return;
    }
    appendQuoted(out, r.kind);
    out += ',';
    appendInteger(out, r.month);
    out += ',';
    appendInteger(out, r.day);
    out += ',';
    appendInteger(out, r.year);
    out += ',';
    if (investment) {
        appendInteger(out, r.groupNumber);
        out += ',';
        appendQuoted(out, r.payee);
        out += ',';
        out += trimmedNumberText(r.amount);
        out += ',';
        out += trimmedNumberText(r.quantity);
    } else {
        out += trimmedNumberTextSingle(r.checkNumber);
        out += ',';
        appendQuoted(out, r.markA);
        out += ',';
        appendQuoted(out, r.markB);
        out += ',';
        appendInteger(out, r.groupNumber);
        out += ',';
        appendInteger(out, r.subAccount);
        out += ',';
        appendQuoted(out, r.payee);
        out += ',';
        out += trimmedNumberText(r.amount);
        out += ',';
        appendQuoted(out, r.mainKind);
    }
    out += "\r\n";
}

std::string exportLine(const record& r, bool delimited, bool investment) {
    std::string line;
    appendExportLine(line, r, delimited, investment);
    return line;
}

ExchangeResult exportRecords(const ExportRequest& request, const ProgressReport& progress) {
    const Selection& selection = request.selection;
    const std::string& outputName = request.outputName;
    DataPathScope dataPath;
    dataPath.use(request.sourcePath);
    if (!request.sourceOpen && !openDataFile(selection.account, settings.activeSubAccount))
        return {ExchangeEnd::Failed};

    platform::File& output = dataFiles.files[3];
    // The export gets its name only when it is whole: one cut short never
    // looks like a complete export.
    if (const int error = attempt(kLocationCreateExport,
                                  [&] { return platform::openFile(output, outputName, platform::OpenMode::Staged); });
        error != 0)
        return {ExchangeEnd::NotOpened, error};

    // Another copy changing the source meanwhile would export a mix.
    DataFileLock lock;
    if (const int error = lock.take(selection.deleteRecords ? DataUse::Change : DataUse::Walk, kLocationLockSource);
        error != 0) {
        platform::closeFile(output);
        return {ExchangeEnd::Failed, error};
    }

    const bool investment = selection.account == 0;
    std::string block;
    block.reserve(kBlockSize + 256);
    int error = 0;
    long lines = 0;
    // Staged output that is not committed leaves an older export as it was;
    // what went straight to a file through a link that led nowhere goes.
    auto abandon = [&] {
        const bool direct = !output.staged;
        platform::closeFile(output);
        if (direct && !isDevice(outputName)) platform::discardOutput(outputName);
    };
    WalkEnd walked = WalkEnd::Done;
    std::vector<long> taken;
    try {
        walked = WalkRecords(
            selection,
            [&](long n) {
                if (!exported(dataFiles.workRecord.kind)) return true;
                appendExportLine(block, dataFiles.workRecord, request.delimited, investment);
                ++lines;
                if (selection.deleteRecords) taken.push_back(n);
                if (block.size() < kBlockSize) return true;
                error = platform::writeText(output, block);
                block.clear();
                return error == 0;
            },
            EscDuringWalk::Stops, progress);
    } catch (const BackToMenu&) {
        abandon();
        throw;
    }
    if (walked == WalkEnd::Escaped) {
        abandon();
        return {ExchangeEnd::Stopped};
    }
    if (error == 0 && !block.empty()) error = platform::writeText(output, block);
    // The source loses records only after they are on the disk. A device or
    // a command keeps nothing the journal could look at again.
    const bool kept = output.staged;
    const std::string target = kept ? platform::absolutePath(output.stagedTarget) : std::string();
    if (error == 0) error = platform::commitFile(output);
    if (error != 0) {
        // Half an export is no export; the source keeps every record.
        abandon();
        dataPath.reset();
        trapError(error, kLocationWriteExport);
        return {ExchangeEnd::Failed, error};
    }
    long long length = 0;
    if (kept) platform::fileLength(output, length);
    // A printer command tells only when it ends whether it took the export.
    if (const int closeError = platform::closeFile(output); closeError != 0) {
        dataPath.reset();
        trapError(closeError, kLocationWriteExport);
        return {ExchangeEnd::Failed, closeError, lines};
    }
    if (!selection.deleteRecords) return {ExchangeEnd::Done, 0, lines};
    // The export stands; without a journal the source keeps its records.
    if (const int journalError = journalMove(taken, {target, 0, length}); journalError != 0) {
        dataPath.reset();
        trapError(journalError, kLocationWriteExport);
        return {ExchangeEnd::Failed, journalError, lines};
    }
    deleteMovedRecords(taken, progress);
    return {ExchangeEnd::Done, 0, lines};
}

}  // namespace qv
