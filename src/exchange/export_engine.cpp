#include "exchange/export_engine.h"

#include <utility>

#include "common/error_traps.h"
#include "common/numbers.h"
#include "common/picture.h"
#include "common/settings.h"
#include "data/data_files.h"
#include "exchange/exchange_layout.h"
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

bool exported(char kind) { return kind != 'M'; }

// The values of a record by the field of a line.
char characterOf(const record& r, ExchangeField field) {
    switch (field) {
    case ExchangeField::MarkA: return r.markA;
    case ExchangeField::MarkB: return r.markB;
    case ExchangeField::MainKind: return r.mainKind;
    default: return r.kind;
    }
}

long integerOf(const record& r, ExchangeField field) {
    switch (field) {
    case ExchangeField::Month: return r.month;
    case ExchangeField::Day: return r.day;
    case ExchangeField::Year: return r.year;
    case ExchangeField::Group: return r.groupNumber;
    default: return r.subAccount;
    }
}

PictureValue pictureValue(const record& r, ExchangeField field) {
    switch (field) {
    case ExchangeField::Kind:
    case ExchangeField::MarkA:
    case ExchangeField::MarkB:
    case ExchangeField::MainKind: return std::string(1, characterOf(r, field));
    case ExchangeField::CheckNumber: return r.checkNumber;
    case ExchangeField::Payee: return r.payee;
    case ExchangeField::Amount: return r.amount;
    case ExchangeField::Quantity: return r.quantity;
    default: return static_cast<int>(integerOf(r, field));
    }
}

// The fixed-column line through the layout's picture in one pass: a value
// per field (the places beyond the layout's fields are left unused).
template <std::size_t... Place>
void appendFixedColumns(std::string& out, const record& r, const ExchangeLayout& layout,
                        std::index_sequence<Place...>) {
    const std::size_t count = layout.fields.size();
    const PictureValue values[] = {(Place < count ? pictureValue(r, layout.fields[Place].field) : PictureValue(0))...};
    appendPicture(out, layout.picture, std::span<const PictureValue>(values, count));
}

}  // namespace

void appendExportLine(std::string& out, const record& r, bool delimited, bool investment) {
    const ExchangeLayout& layout = exchangeLayout(investment);
    if (!delimited) {
        appendFixedColumns(out, r, layout, std::make_index_sequence<kMaxExchangeItems>());
        out += "\r\n";
        return;
    }
    bool first = true;
    for (const LayoutField& f : layout.fields) {
        if (!first) out += ',';
        first = false;
        switch (f.form) {
        case ItemForm::Character: appendQuoted(out, characterOf(r, f.field)); break;
        case ItemForm::Text: appendQuoted(out, r.payee); break;
        case ItemForm::Integer: appendInteger(out, integerOf(r, f.field)); break;
        case ItemForm::Single: out += trimmedNumberTextSingle(r.checkNumber); break;
        case ItemForm::Double: out += trimmedNumberText(f.field == ExchangeField::Quantity ? r.quantity : r.amount); break;
        }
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
        const bool direct = !output.staged.active;
        platform::closeFile(output);
        if (direct) platform::discardOutput(outputName);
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
    const bool kept = output.staged.active;
    const std::string target = kept ? platform::absolutePath(output.staged.target) : std::string();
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
