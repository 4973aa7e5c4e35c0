#include "exchange/record_walk.h"

#include <algorithm>

#include "common/settings.h"
#include "data/data_files.h"
#include "data/record.h"
#include "platform/console.h"

namespace qv {

namespace {

constexpr int kFirstDataRecord = 3;

bool allSubAccounts(const std::string& list) { return list.size() == 1 && list[0] == '\0'; }

}  // namespace

float workRecordDay() {
    int month = dataFiles.workRecord.month, day = dataFiles.workRecord.day, year = dataFiles.workRecord.year;
    return dayNumber(month, day, year);
}

WalkEnd WalkRecords(const Selection& selection, const std::function<bool(long)>& action, EscDuringWalk esc,
                    const ProgressReport& progress) {
    long first = kFirstDataRecord, last = dataFiles.nextRecord - 1;
    if (selection.byRecordNumber) {
        first = selection.firstRecord;
        last = std::min(selection.lastRecord, dataFiles.nextRecord - 1);
    }
    const bool everySubAccount = selection.account == 0 || allSubAccounts(selection.subAccounts);
    platform::beginWork();
    for (long n = first; n <= last; ++n) {
        if ((n - first) % kProgressBlock == 0 && progress && !progress("REC", n - 2) && esc == EscDuringWalk::Stops)
            return WalkEnd::Escaped;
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

void deleteSelectedRecords(const Selection& selection, bool (*taken)(char kind), const ProgressReport& progress) {
    WalkRecords(
        selection,
        [taken](long n) {
            if (!taken(dataFiles.workRecord.kind)) return true;
            saveWorkRecord();
            dataFiles.workRecord.kind = 'Z';
            blankRecord();
            writeWorkRecord(n);
            restoreWorkRecord();
            return true;
        },
        EscDuringWalk::Ignored, progress);
}

DataPathScope::DataPathScope() : saved(settings.dataPath) {}

DataPathScope::~DataPathScope() { reset(); }

void DataPathScope::use(const std::string& path) {
    current = path;
    active = true;
    settings.dataPath = path;
}

void DataPathScope::reset() {
    if (active && settings.dataPath == current) settings.dataPath = saved;
    active = false;
}

}  // namespace qv
