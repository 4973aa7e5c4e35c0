/*
 * Brings a statement file holding one account into the receiving data file. The statement is read
 * and matched to the account before the lock is taken; under the lock the existing records are
 * read and a plan is made against them. Questions about refused entries come next, and only then
 * are records appended through dataFiles.workRecord, with new names last. A stop or error during
 * the appends cuts the data file back to its earlier length.
 */
#include "exchange/statement_import_engine.h"

#include "common/error_traps.h"
#include "common/settings.h"
#include "data/data_files.h"
#include "data/name_files.h"
#include "data/record.h"
#include "platform/console.h"
#include "platform/files.h"
#include "statement/ofx_reader.h"
#include "statement/statement_records.h"

namespace qv {

namespace {

constexpr int kLocationLockStatement = 4204;
constexpr int kLocationStoreStatement = 4205;
constexpr int kLocationStoreNames = 4206;

// Refusal texts that go with NotOpened: the first when the file cannot be read, does not hold
// exactly one account or cannot be planned, the second when its kind does not fit the receiving
// account.
const char* const kNoStatement = "BAD FILE NAME";
const char* const kWrongFile = "MISMATCHED FILES";
// What the import counts, made once: the report is told at every transaction.
const std::string kLines = "LINE";

// New investment accounts at the end of 7INVCAT.DAT, its count with them.
int appendNames(const std::string& path, const StoredNames& stored, const std::vector<std::string>& added) {
    platform::File file;
    int error = platform::openFile(file, path, platform::OpenMode::Random, kNameLength);
    if (error == 0) error = platform::lockFile(file, platform::Lock::Exclusive);
    std::vector<std::string> all = stored.names;
    all.insert(all.end(), added.begin(), added.end());
    // The image is built for the whole list, but only the added names and record 1 are written
    // from it.
    const std::string image = nameFileImage(stored.label, all);
    // Two records precede the names and record numbers start at 1, so name k is record k + 3 at
    // offset (k + 2) * kNameLength. With 5 names stored, the first added one has k = 5 and becomes
    // record 8.
    for (std::size_t k = stored.names.size(); error == 0 && k < all.size(); ++k)
        error = platform::writeRecord(file, static_cast<long>(k) + 3, image.substr((k + 2) * kNameLength, kNameLength));
    // Record 1 goes last, so it is not rewritten when writing one of the new names failed.
    if (error == 0) error = platform::writeRecord(file, 1, image.substr(0, kNameLength));
    if (error == 0) error = platform::syncFile(file);
    platform::closeFile(file);
    // A name list loaded before holds the names without the new ones.
    nameFiles.nameListLoaded = 0;
    return error;
}

}  // namespace

bool isStatementFile(const std::string& path) {
    platform::File file;
    std::string head, line;
    // Reads at most 16 lines and stops once 4096 characters are gathered; a file that does not
    // open leaves head empty. The line ends are put back because readLine delivers the line
    // without them.
    if (platform::openFile(file, path, platform::OpenMode::Input) == 0)
        for (int n = 0; n < 16 && head.size() < 4096 && platform::readLine(file, line) == 0; ++n) head += line + "\n";
    platform::closeFile(file);
    return statement::looksLikeOfx(head);
}

StatementImport importStatement(const ImportRequest& request, const ImportCallbacks& callbacks) {
    StatementImport out;
    const int account = request.account;
    DataPathScope dataPath;
    // Set before the data file is opened, and used again below for the path of the names file.
    dataPath.use(request.receivingPath);
    if (!request.receivingOpen && !openDataFile(account, settings.activeSubAccount)) {
        out.result.end = ExchangeEnd::Failed;
        return out;
    }

    statement::Statement st;
    std::string problem;
    if (!statement::readOfxFile(request.inputName, st, problem) || st.accounts.size() != 1) {
        out.result = {ExchangeEnd::NotOpened, 0};
        out.refusal = kNoStatement;
        return out;
    }
    const statement::Account& from = st.accounts.front();
    const bool investment = from.kind == statement::AccountKind::Investment;
    // Account 0 takes only investment statements, other accounts only the rest. The second test is
    // needed for account -1, which a bank statement would otherwise pass: false != false.
    if (investment != (account == 0) || account < 0) {
        out.result = {ExchangeEnd::NotOpened, 0};
        out.refusal = kWrongFile;
        out.refusedAtAccount = true;
        return out;
    }

    DataFileLock lock;
    if (const int error = lock.take(DataUse::Append, kLocationLockStatement); error != 0) {
        out.result = {ExchangeEnd::Failed, error};
        return out;
    }
    long long originalLength = 0;
    platform::fileLength(dataFiles.files[2], originalLength);
    std::string existing;
    // A file without records leaves existing empty. With a first data record of 3 and nextRecord
    // 10, seven records are read, 3 to 9.
    if (dataFiles.nextRecord > kFirstDataRecord)
        if (const int error = readDataRecords(kFirstDataRecord, dataFiles.nextRecord - kFirstDataRecord, existing);
            error != 0) {
            dropDataFileIfUnused();
            out.result = {ExchangeEnd::Failed, error};
            return out;
        }

    SetAccountNumberText(account == 0 ? 1 : account);
    const std::string namesPath =
        settings.dataPath + (investment ? std::string("7INVCAT.DAT") : "7GROUP" + std::to_string(account) + ".DAT");
    StoredNames names;
    readStoredNames(namesPath, names);
    statement::Target target;
    target.investment = investment;
    target.subAccount = settings.activeSubAccount;
    target.names = names.names;
    statement::Plan plan;
    if (!statement::planStatement(from, target, existing, plan, problem)) {
        dropDataFileIfUnused();
        out.result = {ExchangeEnd::NotOpened, 0};
        out.refusal = kNoStatement;
        return out;
    }

    // What no record can hold is asked about first: the records go in only
    // when every question has been answered with a skip.
    long number = 0;
    // The number counts all entries of the plan, refused or not, so it gives the entry's place in
    // the statement's plan.
    for (const statement::Entry& e : plan.entries) {
        ++number;
        if (e.fate != statement::Fate::Refused) continue;
        LineAnswer answer = LineAnswer::Abandon;
        // Recheck only repeats the question, since nothing here changes the entry. Without a
        // callback the import is abandoned.
        do answer = callbacks.askAboutLine ? callbacks.askAboutLine(number, e.message) : LineAnswer::Abandon;
        while (answer == LineAnswer::Recheck);
        if (callbacks.doneAsking) callbacks.doneAsking();
        if (answer == LineAnswer::Abandon) {
            // Nothing has been appended yet, so there is nothing to cut back.
            dropDataFileIfUnused();
            out.result.end = ExchangeEnd::Stopped;
            return out;
        }
    }

    statement::numberRecords(plan, dataFiles.nextRecord, investment);
    // Undoes the appends: the file is cut only when it has grown, and nextRecord is worked out
    // again from the earlier length so that it fits the shortened file.
    auto takeBack = [&] {
        TrapScope trap(Trap::File);
        long long length = 0;
        if (platform::fileLength(dataFiles.files[2], length) == 0 && length > originalLength)
            platform::truncateFile(dataFiles.files[2], originalLength);
        dataFiles.nextRecord = nextRecordAfter(originalLength);
        dropDataFileIfUnused();
    };
    platform::beginWork();
    int error = 0;
    long done = 0;
    try {
        for (const statement::Entry& e : plan.entries) {
            if (e.fate != statement::Fate::Add) continue;
            // Counts entries stored, not records: after three entries, two of them with a memo,
            // five records are written and the next report says 4.
            if (callbacks.progress && !callbacks.progress(kLines, done + 1)) {
                takeBack();
                out.result.end = ExchangeEnd::Stopped;
                return out;
            }
            dataFiles.workRecord = e.r;
            // The break leaves error set, which skips finishAppends and the names and leads to
            // takeBack below.
            if ((error = appendWorkRecord()) != 0) break;
            if (e.hasMemo) {
                dataFiles.workRecord = e.memo;
                if ((error = appendWorkRecord()) != 0) break;
            }
            ++done;
        }
        if (error == 0) error = finishAppends(kLocationStoreStatement);
        // Names are added only after the appends have been finished without error; if adding them
        // fails, the records are taken back too.
        if (error == 0 && !plan.newNames.empty())
            if ((error = appendNames(namesPath, names, plan.newNames)) != 0) trapError(error, kLocationStoreNames);
    } catch (const BackToMenu&) {
        // The exception would bypass the error branch below, so the records are removed here
        // before it travels on.
        takeBack();
        throw;
    }
    if (error != 0) {
        takeBack();
        out.result = {ExchangeEnd::Failed, error};
        return out;
    }
    // Filled in only on success; the earlier exits leave the count at 0.
    out.result.records = plan.added;
    out.present = plan.present;
    return out;
}

}  // namespace qv
