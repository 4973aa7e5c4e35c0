/*
 * Walks the selected records of the open data file by loading them one after another into
 * dataFiles.workRecord, which the filters, the action and the deletion share. For a move,
 * journalMove goes first and deleteMovedRecords second with the same numbers, since the deletion
 * ends by removing the journal. A scope object swaps settings.dataPath for the time of a function.
 */
#include "exchange/record_walk.h"

#include <algorithm>

#include "common/settings.h"
#include "data/data_files.h"
#include "data/record.h"
#include "platform/console.h"
#include "platform/files.h"

namespace qv {

namespace {

// What the walks count, made once: the report is told at every record.
const std::string kRecords = "REC";

// An empty list does not mean all: the search in it finds nothing, so a walk with an account other
// than 0 then takes no record.
bool allSubAccounts(const std::string& list) { return list.size() == 1 && list[0] == '\0'; }

}  // namespace

float workRecordDay() {
    int month = dataFiles.workRecord.month, day = dataFiles.workRecord.day, year = dataFiles.workRecord.year;
    return dayNumber(month, day, year);
}

WalkEnd WalkRecords(const Selection& selection, const std::function<bool(long)>& action, EscDuringWalk esc,
                    const ProgressReport& progress) {
    // The end is fixed before the loop, so records that an action appends are not visited. With
    // first beyond last, as in the default range 3 to 2, the walk ends at once as Done.
    long first = kFirstDataRecord, last = dataFiles.nextRecord - 1;
    if (selection.byRecordNumber) {
        first = selection.firstRecord;
        last = std::min(selection.lastRecord, dataFiles.nextRecord - 1);
    }
    const bool everySubAccount = selection.account == 0 || allSubAccounts(selection.subAccounts);
    platform::beginWork();
    for (long n = first; n <= last; ++n) {
        // The report is called before esc is tested, so a walk that ignores Esc still tells its
        // position. Record 3 is reported as 1.
        if (progress && !progress(kRecords, n - 2) && esc == EscDuringWalk::Stops) return WalkEnd::Escaped;
        // A record that cannot be read has been reported; it is not taken.
        if (readWorkRecord(n) != 0) continue;
        if (!selection.byRecordNumber) {
            const float day = workRecordDay();
            if (day < selection.firstDay || day > selection.lastDay) continue;
        }
        if (selection.group != 0 && dataFiles.workRecord.groupNumber != selection.group) continue;
        if (!everySubAccount &&
            selection.subAccounts.find(static_cast<char>(dataFiles.workRecord.subAccount)) == std::string::npos)
            continue;
        if (!action(n)) return WalkEnd::Stopped;
    }
    return WalkEnd::Done;
}

int journalMove(const std::vector<long>& records, const MoveCopies& copies) {
    const platform::File& source = dataFiles.files[2];
    long long length = 0;
    if (const int error = platform::fileLength(source, length); error != 0) return error;
    return writeMoveJournal(source.path, length, records, copies);
}

void deleteMovedRecords(const std::vector<long>& records, const ProgressReport& progress) {
    platform::File& source = dataFiles.files[2];
    platform::beginWork();
    bool whole = true;
    for (long n : records) {
        if (progress) progress(kRecords, n - 2);  // nothing stops it
        // A record that cannot be read or written has been reported; the
        // journal then stays for the next open to finish.
        if (readWorkRecord(n) != 0) {
            whole = false;
            continue;
        }
        markDeleted(dataFiles.workRecord);
        if (writeWorkRecord(n) != 0) whole = false;
    }
    if (whole && platform::syncFile(source) == 0) removeMoveJournal(source.path);
}

DataPathScope::DataPathScope() : saved(settings.dataPath) {}

DataPathScope::~DataPathScope() { reset(); }

// A second call leaves saved as the constructor set it, so reset() still goes back to the path
// found then.
void DataPathScope::use(const std::string& path) {
    current = path;
    active = true;
    settings.dataPath = path;
}

// Clearing active makes the destructor do nothing after an explicit reset().
void DataPathScope::reset() {
    if (active && settings.dataPath == current) settings.dataPath = saved;
    active = false;
}

}  // namespace qv
