#include "exchange/transfer_data.h"

#include <cstdlib>
#include <string>

#include "common/error_traps.h"
#include "data/data_files.h"
#include "data/name_files.h"
#include "data/record.h"
#include "exchange/exchange_screen.h"
#include "platform/files.h"
#include "platform/glyphs.h"
#include "screen/form_engine.h"
#include "screen/toolkit.h"

namespace qv {

namespace {

constexpr int kLocationTooManyRecords = 4301;
constexpr int kLocationOpenDestination = 4302;
constexpr int kLocationWriteDestination = 4303;
constexpr int kLocationLockDestination = 4304;
constexpr int kLocationLockSource = 4305;

constexpr int kTooManyRecords = 56;

constexpr int kSourceAccountField = 1;
constexpr int kSourcePathField = 2;
constexpr int kDestinationAccountField = 3;
constexpr int kDestinationPathField = 4;
constexpr int kFirstSelectionField = 5;

bool sameKind(int a, int b) { return (a == 0 && b == 0) || (a > 0 && b > 0) || (a < 0 && b < 0); }

bool everyKind(char) { return true; }

}  // namespace

void TransferData() {
    toolkit.screenTitle = "     TRANSFER DATA";
    DrawExchangeScreen();
    DrawSelectionBlock();
    toolkit.helpPages = "6364";
    PutText("Take data from: " + activeAccountText(), 5, 3, 0, 1);
    PutText(platform::cp437("├"), 6, 20, 0, 1);
    PutText(platform::cp437("│"), 7, 20, 0, 1);
    PutText("  Send data to:", 8, 1, 0, 1);
    runForm(FieldTable::Transfer);
    if (formLeft()) return;

    DataPathScope dataPath;
    Selection selection;
    std::string destinationName;
    long counter = 0;
    for (;;) {
        dataPath.reset();
        auto check = FieldCheck::Good;
        int source = 0, destination = 0;
        std::string sourcePath, destinationPath;
        if ((check = CheckAccountField(kSourceAccountField, source)) == FieldCheck::Good &&
            (check = CheckPathField(kSourcePathField, sourcePath)) == FieldCheck::Good &&
            (check = CheckAccountField(kDestinationAccountField, destination)) == FieldCheck::Good) {
            if (!sameKind(source, destination)) check = reportAtField("MISMATCHED FILES", kSourceAccountField);
        }
        if (check == FieldCheck::Good) check = CheckPathField(kDestinationPathField, destinationPath);
        if (check == FieldCheck::Good) {
            dataPath.use(destinationPath);
            check = OpenAccountFile(destination, kDestinationAccountField);
        }
        if (check == FieldCheck::Good) check = CheckWritable(dataFileWritable(), kDestinationAccountField);
        if (check == FieldCheck::Good) {
            counter = dataFiles.nextRecord;
            destinationName = destinationPath + dataFileName(destination) + ".DAT";
            dataPath.use(sourcePath);
            check = OpenAccountFile(source, kSourceAccountField);
        }
        if (check == FieldCheck::Good) {
            if (source != 0) openNameFile(subAccountList(std::abs(source)));
            if (counter + dataFiles.nextRecord > kTransferLimit) {
                dataPath.reset();
                trapError(kTooManyRecords, kLocationTooManyRecords);
                return;
            }
            // Two spellings of one directory are the same directory.
            if (source == destination && platform::sameDirectory(sourcePath, destinationPath)) {
                check = reportAtField("NO CAN DO", kSourceAccountField);
            } else {
                selection = Selection{};
                selection.account = source;
                check = CheckSelection(kFirstSelectionField, selection);
            }
        }
        // The records of a move are deleted from the source: it must take that.
        if (check == FieldCheck::Good && selection.deleteRecords)
            check = CheckWritable(dataFileWritable(), kSourceAccountField);
        if (check == FieldCheck::Left) return;
        if (check == FieldCheck::Good) break;
    }

    // The source is locked first, so that a destination that this transfer
    // creates is never left behind by a source in use.
    DataFileLock lock;
    if (lock.take(selection.deleteRecords ? DataUse::Change : DataUse::Walk, kLocationLockSource) != 0) return;

    platform::File& output = dataFiles.files[3];
    errors.errorLevel = 3;
    if (attempt(kLocationOpenDestination, [&] {
            return platform::openFile(output, destinationName, platform::OpenMode::Random, kRecordLength);
        }) != 0)
        return;
    // Two copies appending to one destination would write over each other's
    // records; the end of the file counts as it is under the lock.
    if (lockOrReport(output, platform::Lock::Exclusive, kLocationLockDestination) != 0) {
        platform::closeFile(output);
        return;
    }
    platform::gatherAppends(output);
    long long originalLength = 0;
    platform::fileLength(output, originalLength);
    counter = nextRecordAfter(originalLength);

    // A transfer cut short takes back what it appended, and a destination
    // file that it created goes again; the source keeps every record.
    auto takeBack = [&] {
        platform::truncateFile(output, originalLength);
        if (output.createdHere) platform::deleteFile(output.path);
        platform::closeFile(output);
    };
    // The limit again, now that the destination is counted under its lock.
    if (counter + dataFiles.nextRecord > kTransferLimit) {
        takeBack();
        dataPath.reset();
        trapError(kTooManyRecords, kLocationTooManyRecords);
        return;
    }
    int error = 0;
    WalkEnd walked = WalkEnd::Done;
    std::string image;
    try {
        walked = WalkRecords(selection, [&](long) {
            encodeRecord(dataFiles.workRecord, image);
            error = platform::writeRecord(output, counter, image);
            if (error != 0) return false;
            ++counter;
            return true;
        }, EscDuringWalk::Stops, progressOnScreen);
    } catch (const BackToMenu&) {
        takeBack();
        throw;
    }
    if (walked == WalkEnd::Escaped) {
        takeBack();
        return;
    }
    // The source loses records only after they are on the disk.
    if (error == 0) error = selection.deleteRecords ? platform::syncFile(output) : platform::flushRecords(output);
    if (error != 0) {
        takeBack();
        dataPath.reset();
        trapError(error, kLocationWriteDestination);
        return;
    }
    if (const int closeError = platform::closeFile(output); closeError != 0) {
        dataPath.reset();
        trapError(closeError, kLocationWriteDestination);
        return;
    }
    if (selection.deleteRecords) deleteSelectedRecords(selection, everyKind, progressOnScreen);
}

}  // namespace qv
