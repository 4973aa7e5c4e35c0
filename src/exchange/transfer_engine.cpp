#include "exchange/transfer_engine.h"

#include "common/error_traps.h"
#include "common/settings.h"
#include "data/data_files.h"
#include "data/record.h"
#include "platform/files.h"

namespace qv {

namespace {

constexpr int kLocationTooManyRecords = 4301;
constexpr int kLocationOpenDestination = 4302;
constexpr int kLocationWriteDestination = 4303;
constexpr int kLocationLockDestination = 4304;
constexpr int kLocationLockSource = 4305;


}  // namespace

ExchangeResult transferRecords(const TransferRequest& request, const ProgressReport& progress) {
    const Selection& selection = request.selection;
    DataPathScope dataPath;
    dataPath.use(request.sourcePath);
    if (!request.sourceOpen && !openDataFile(selection.account, settings.activeSubAccount))
        return {ExchangeEnd::Failed};

    // The source is locked first, so that a destination that this transfer
    // creates is never left behind by a source in use.
    DataFileLock lock;
    if (const int error = lock.take(selection.deleteRecords ? DataUse::Change : DataUse::Walk, kLocationLockSource);
        error != 0)
        return {ExchangeEnd::Failed, error};

    platform::File& output = dataFiles.files[3];
    errors.errorLevel = 3;
    const std::string destinationName =
        request.destinationPath + dataFileName(request.destinationAccount) + ".DAT";
    // The account number text follows the destination account.
    if (request.destinationAccount != 0) SetAccountNumberText(request.destinationAccount);
    if (const int error = attempt(kLocationOpenDestination, [&] {
            return platform::openFile(output, destinationName, platform::OpenMode::Random, kRecordLength);
        });
        error != 0)
        return {ExchangeEnd::NotOpened, error};
    // Two copies appending to one destination would write over each other's
    // records; the end of the file counts as it is under the lock.
    if (const int error = lockOrReport(output, platform::Lock::Exclusive, kLocationLockDestination); error != 0) {
        platform::closeFile(output);
        return {ExchangeEnd::Failed, error};
    }
    platform::gatherAppends(output);
    long long originalLength = 0;
    platform::fileLength(output, originalLength);
    long counter = nextRecordAfter(originalLength);
    const long first = counter;

    // A transfer cut short takes back what it appended, and a destination
    // file that it created goes again; the source keeps every record.
    auto takeBack = [&] {
        platform::truncateFile(output, originalLength);
        if (output.records.createdHere) platform::deleteFile(output.path);
        platform::closeFile(output);
    };
    // The limit again, now that the destination is counted under its lock.
    if (counter + dataFiles.nextRecord > kTransferLimit) {
        takeBack();
        dataPath.reset();
        trapError(platform::kTooManyRecords, kLocationTooManyRecords);
        return {ExchangeEnd::Failed, platform::kTooManyRecords};
    }
    int error = 0;
    WalkEnd walked = WalkEnd::Done;
    std::string image;
    std::vector<long> taken;
    try {
        walked = WalkRecords(selection, [&](long n) {
            encodeRecord(dataFiles.workRecord, image);
            error = platform::writeRecord(output, counter, image);
            if (error != 0) return false;
            ++counter;
            if (selection.deleteRecords) taken.push_back(n);
            return true;
        }, EscDuringWalk::Stops, progress);
    } catch (const BackToMenu&) {
        takeBack();
        throw;
    }
    if (walked == WalkEnd::Escaped) {
        takeBack();
        return {ExchangeEnd::Stopped};
    }
    // The source loses records only after they are on the disk, and after
    // the journal that lets a kill meanwhile be finished.
    if (error == 0) error = selection.deleteRecords ? platform::syncFile(output) : platform::flushRecords(output);
    if (error == 0 && selection.deleteRecords)
        error = journalMove(taken, {platform::absolutePath(output.path), (first - 1) * kRecordLength,
                                    (counter - 1) * kRecordLength});
    if (error != 0) {
        takeBack();
        dataPath.reset();
        trapError(error, kLocationWriteDestination);
        return {ExchangeEnd::Failed, error};
    }
    if (const int closeError = platform::closeFile(output); closeError != 0) {
        if (selection.deleteRecords) removeMoveJournal(dataFiles.files[2].path);
        dataPath.reset();
        trapError(closeError, kLocationWriteDestination);
        return {ExchangeEnd::Failed, closeError, counter - first};
    }
    if (selection.deleteRecords) deleteMovedRecords(taken, progress);
    return {ExchangeEnd::Done, 0, counter - first};
}

}  // namespace qv
