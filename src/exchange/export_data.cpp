#include "exchange/export_data.h"

#include <cstdlib>
#include <vector>

#include "common/error_traps.h"
#include "common/numbers.h"
#include "common/picture.h"
#include "data/data_files.h"
#include "data/name_files.h"
#include "exchange/exchange_screen.h"
#include "platform/files.h"
#include "screen/form_engine.h"
#include "screen/toolkit.h"

namespace qv {

namespace {

constexpr int kLocationCreateExport = 4101;
constexpr int kLocationWriteExport = 4102;
constexpr int kLocationLockSource = 4103;

// Lines are handed to the file in blocks of about this size.
constexpr std::size_t kBlockSize = 64 * 1024;

constexpr int kSourceAccountField = 1;
constexpr int kSourcePathField = 2;
constexpr int kFormatField = 3;
constexpr int kOutputPathField = 4;
constexpr int kFileNameField = 5;
constexpr int kFirstSelectionField = 6;

std::string trimmedRight(const std::string& text) {
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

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

bool delimitedFormat(const std::string& fieldText) { return nearestInteger(numericValue(fieldText)) != 0; }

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

void ExportData() {
    toolkit.screenTitle = "     EXPORT DATA";
    DrawExchangeScreen();
    DrawSelectionBlock();
    toolkit.helpPages = "313233";
    PutText("Take data from: " + activeAccountText(), 5, 3, 0, 1);
    DrawFormatBlock("  Output format:");
    runForm(FieldTable::Export);
    if (formLeft()) return;

    DataPathScope dataPath;
    platform::File& output = dataFiles.files[3];
    Selection selection;
    bool delimited = true;
    std::string outputName;
    for (;;) {
        dataPath.reset();
        auto check = FieldCheck::Good;
        int account = 0;
        std::string sourcePath, outputPath;
        if ((check = CheckAccountField(kSourceAccountField, account)) == FieldCheck::Good &&
            (check = CheckPathField(kSourcePathField, sourcePath)) == FieldCheck::Good &&
            (check = CheckPathField(kOutputPathField, outputPath)) == FieldCheck::Good) {
            delimited = delimitedFormat(form.fieldText[kFormatField]);
            dataPath.use(sourcePath);
            check = OpenAccountFile(account, kSourceAccountField);
        }
        if (check == FieldCheck::Good) {
            if (account != 0) openNameFile(subAccountList(std::abs(account)));
            selection = Selection{};
            selection.account = account;
            check = CheckSelection(kFirstSelectionField, selection);
        }
        // The records of a move are deleted from the source: it must take that.
        if (check == FieldCheck::Good && selection.deleteRecords)
            check = CheckWritable(dataFileWritable(), kSourceAccountField);
        if (check == FieldCheck::Good) {
            const std::string name = trimmedRight(form.fieldText[kFileNameField]);
            int error = 0;
            // Creating the export file over the data file it is made from
            // would empty that file before a record is read.
            const bool overSource = platform::sameDirectory(outputPath, sourcePath) &&
                                    name == dataFileName(selection.account) + ".DAT";
            if (!name.empty() && !overSource) {
                outputName = outputPath + name;
                // The export gets its name only when it is whole: one cut
                // short never looks like a complete export.
                error = attempt(kLocationCreateExport,
                                [&] { return platform::openFile(output, outputName, platform::OpenMode::Staged); });
            }
            // Writing to a file that did not open would only fail again:
            // the name is asked for anew.
            if (name.empty() || overSource || error != 0) check = reportAtField("BAD FILE NAME", kFileNameField);
        }
        if (check == FieldCheck::Left) return;
        if (check == FieldCheck::Good) break;
    }

    // Another copy changing the source meanwhile would export a mix.
    DataFileLock lock;
    if (lock.take(selection.deleteRecords ? DataUse::Change : DataUse::Walk, kLocationLockSource) != 0) {
        platform::closeFile(output);
        return;
    }

    const bool investment = selection.account == 0;
    std::string block;
    block.reserve(kBlockSize + 256);
    int error = 0;
    // Staged output that is not committed leaves an older export as it was;
    // what went straight to a file through a link that led nowhere goes.
    auto abandon = [&] {
        const bool direct = !output.staged;
        platform::closeFile(output);
        if (direct && !isDevice(outputName)) platform::discardOutput(outputName);
    };
    WalkEnd walked = WalkEnd::Done;
    try {
        walked = WalkRecords(selection, [&](long) {
            if (!exported(dataFiles.workRecord.kind)) return true;
            appendExportLine(block, dataFiles.workRecord, delimited, investment);
            if (block.size() < kBlockSize) return true;
            error = platform::writeText(output, block);
            block.clear();
            return error == 0;
        }, EscDuringWalk::Stops, progressOnScreen);
    } catch (const BackToMenu&) {
        abandon();
        throw;
    }
    if (walked == WalkEnd::Escaped) {
        abandon();
        return;
    }
    if (error == 0 && !block.empty()) error = platform::writeText(output, block);
    // The source loses records only after they are on the disk.
    if (error == 0) error = platform::commitFile(output);
    if (error != 0) {
        // Half an export is no export; the source keeps every record.
        abandon();
        dataPath.reset();
        trapError(error, kLocationWriteExport);
        return;
    }
    // A printer command tells only when it ends whether it took the export.
    if (const int closeError = platform::closeFile(output); closeError != 0) {
        dataPath.reset();
        trapError(closeError, kLocationWriteExport);
        return;
    }
    if (selection.deleteRecords) deleteSelectedRecords(selection, exported, progressOnScreen);
}

}  // namespace qv
