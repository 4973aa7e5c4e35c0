#include "data/data_files.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "common/error_traps.h"
#include "common/numbers.h"
#include "common/settings.h"
#include "data/move_journal.h"
#include "data/record.h"
#include "platform/files.h"

namespace qv {

DataState dataFiles;

void closeAllFiles() {
    for (int n = 1; n <= 4; ++n) platform::closeFile(dataFiles.files[n]);
}

void resetDataFiles() {
    for (auto& f : dataFiles.files) platform::closeFile(f);
    dataFiles = DataState{};
}

namespace {

// Location numbers of the steps that may fail.
constexpr int kLocationOpenData = 2101;
constexpr int kLocationDataLength = 2102;
constexpr int kLocationOpenStart = 2103;
constexpr int kLocationWriteStart = 2104;
constexpr int kLocationReadStart = 2105;
constexpr int kLocationReadData = 2106;
constexpr int kLocationWriteData = 2107;

constexpr double kBalanceCeiling = 99999999.99;

const std::string kBlankDate(8, ' ');

platform::File& dataFile() { return dataFiles.files[2]; }
platform::File& startFile() { return dataFiles.files[4]; }

DataNote dataNote = nullptr;

// A move out of the data file that a kill or a power cut left half done is
// finished before anything reads the file.
void finishMoveOutOf(const std::string& path, const std::string& name) {
    const MoveRecoveryResult recovery = finishInterruptedMove(path);
    if (!dataNote) return;
    if (recovery.outcome == MoveRecovery::Finished) dataNote(name + ": MOVE FINISHED");
    if (recovery.outcome == MoveRecovery::Left) dataNote(name + ": MOVE NOT DONE");
}

// After a failed append nextRecord is the end of the open data file as it
// is: a gathered block that failed took back records appended before it.
void endAtFileLength() {
    long long length = 0;
    if (platform::fileLength(dataFile(), length) == 0)
        dataFiles.nextRecord = std::min(dataFiles.nextRecord, nextRecordAfter(length));
}

// The account start file of the current account number text (checking)
// or of the investment file.
std::string startFileName(bool checking) {
    return settings.dataPath + "7INIT" + (checking ? "C" + settings.accountNumberText : std::string("I")) + ".DAT";
}

}  // namespace

std::string accountNumberText(int account) {
    int n = std::abs(account);
    if (n > 16) n -= 16;
    return std::to_string(n);
}

void SetAccountNumberText(int account) { settings.accountNumberText = accountNumberText(account); }

std::string dataFileName(int account) {
    if (account < 0) return "7UNPDB" + accountNumberText(account);
    if (account == 0) return "7INVEST";
    return "7CHECK" + accountNumberText(account);
}

bool openDataFile(int account, int subAccount) {
    TrapScope trap(Trap::File);
    const std::string name = dataFileName(account);
    // The start file and the name files of the account go by its number text.
    if (account != 0) SetAccountNumberText(account);
    if (account > 0) accessStartRecord(StartAccess::Read, true, subAccount);
    platform::closeFile(dataFile());
    const std::string path = settings.dataPath + name + ".DAT";
    finishMoveOutOf(path, name);
    errors.errorLevel = 3;
    attempt(kLocationOpenData,
            [&] { return platform::openFile(dataFile(), path, platform::OpenMode::Random, kRecordLength); });
    if (errors.errorLevel != 3) return false;
    long long length = 0;
    if (attempt(kLocationDataLength, [&] { return platform::fileLength(dataFile(), length); }) != 0) return false;
    dataFiles.nextRecord = nextRecordAfter(length);
    return true;
}

void installDataNote(DataNote note) { dataNote = note; }

long nextRecordAfter(long long length) {
    return std::max<long>(kFirstDataRecord, static_cast<long>(length / kRecordLength) + 1);
}

int lockOrReport(platform::File& file, platform::Lock kind, int location) {
    const int error = platform::lockFile(file, kind);
    if (error == 0) return 0;
    const std::string name = file.path.substr(file.path.find_last_of('/') + 1);
    trapError(error, location, error == platform::kFileInUse ? name + " IS IN USE" : std::string());
    return error;
}

ExclusiveLock::ExclusiveLock(platform::File& f, int location) : file(f), held(f.lock) {
    if (takenNow()) error = lockOrReport(file, platform::Lock::Exclusive, location);
}

ExclusiveLock::~ExclusiveLock() {
    if (error == 0 && takenNow() && file.isOpen()) platform::lockFile(file, held);
}

DataFileLock::~DataFileLock() {
    // Files closed meanwhile (by an error display) dropped their locks.
    if (fd >= 0 && dataFile().fd == fd) platform::unlockFile(dataFile());
}

int DataFileLock::take(DataUse use, int location) {
    platform::File& file = dataFile();
    if (file.fd < 0 && use != DataUse::Append) return 0;  // nothing there to read or change
    const auto kind = use == DataUse::Walk ? platform::Lock::Shared : platform::Lock::Exclusive;
    if (const int error = lockOrReport(file, kind, location); error != 0) return error;
    fd = file.fd;
    long long length = 0;
    if (const int error = platform::fileLength(file, length); error != 0) {
        trapError(error, location);
        return error;
    }
    dataFiles.nextRecord = nextRecordAfter(length);
    if (use == DataUse::Append) platform::gatherAppends(file);
    return 0;
}

void lookAtDataFileAgain() {
    platform::File& file = dataFile();
    if (file.lock != platform::Lock::None) platform::lockFile(file, file.lock);
}

int finishAppends(int location) {
    const int error = platform::flushRecords(dataFile());
    if (error == 0) return 0;
    endAtFileLength();
    trapError(error, location);
    return error;
}

bool dataFileWritable() { return dataFile().isOpen() && !dataFile().records.readOnly; }

bool startFileWritable(bool checking) {
    return platform::openFile(startFile(), startFileName(checking), platform::OpenMode::Random, kRecordLength) == 0 &&
           !startFile().records.readOnly;
}

void dropDataFileIfUnused() {
    platform::File& file = dataFile();
    long long length = 0;
    if (!file.records.createdHere || platform::fileLength(file, length) != 0 || length != 0) return;
    platform::deleteFile(file.path);
    platform::closeFile(file);
}

int accessStartRecord(StartAccess access, bool checking, int recordNumber) {
    TrapScope trap(Trap::File);
    const std::string name = startFileName(checking);
    platform::closeFile(startFile());
    errors.errorLevel = 3;
    attempt(kLocationOpenStart, [&] {
        return platform::openFile(startFile(), name, platform::OpenMode::Random, kRecordLength);
    });
    // Nothing is read or written through a file that did not open; the
    // working values then stay as they were.
    if (errors.errorLevel != 3) return 0;

    if (access == StartAccess::Write) {
        saveWorkRecord();
        std::string image = encodeRecord(dataFiles.workRecord);
        putStartValues(image, {dataFiles.balance, dataFiles.lastCheckNumber, dataFiles.warningLevel,
                               dataFiles.balanceDate});
        const ExclusiveLock lock(startFile(), kLocationWriteStart);
        if (lock.error == 0) {
            attempt(kLocationWriteStart, [&] {
                if (recordNumber < 1) return platform::kBadFileData;
                return platform::writeRecord(startFile(), recordNumber, image);
            });
        }
        restoreWorkRecord();
        return 0;
    }

    // No sub-account has a number below 1: such a record reads as empty.
    std::string image;
    if (recordNumber >= 1 &&
        attempt(kLocationReadStart, [&] { return platform::readRecord(startFile(), recordNumber, image); }) != 0)
        return 0;
    image.resize(kRecordLength, '\0');
    dataFiles.saveArea = decodeRecord(image);
    int month = 0;
    const StartValues values = startValuesOf(image, month);
    dataFiles.balance = values.balance;
    dataFiles.lastCheckNumber = values.lastCheckNumber;
    dataFiles.warningLevel = values.warningLevel;
    dataFiles.balanceDate = values.balanceDate;
    return month;
}

void putStartValues(std::string& image, const StartValues& v) {
    image.resize(kRecordLength, '\0');
    putSingle(image, offset::checkNumber, v.lastCheckNumber);
    image[offset::kind] = kStartRecordMark;
    putInteger16(image, offset::day, v.warningLevel);
    std::string date = v.balanceDate.substr(0, kPayeeLength);
    date.resize(kPayeeLength, ' ');
    image.replace(offset::payee, kPayeeLength, date);
    putDouble(image, offset::amount, v.balance);
}

StartValues startValuesOf(std::string_view image, int& month) {
    StartValues v;
    if (image.size() < static_cast<std::size_t>(kRecordLength)) return v;
    v.balance = getDouble(image, offset::amount);
    if (std::fabs(v.balance) > kBalanceLimit) v.balance = kBalanceCeiling;
    if (std::fabs(v.balance) < 0.01) v.balance = 0;

    v.lastCheckNumber = getSingle(image, offset::checkNumber);
    if (v.lastCheckNumber < 0 || v.lastCheckNumber > kCheckNumberLimit) v.lastCheckNumber = 0;

    v.warningLevel = getInteger16(image, offset::day);
    v.balanceDate = std::string(image.substr(offset::payee, 8));
    month = static_cast<int>(boundedInteger(numericValue(v.balanceDate.substr(0, 2))));
    if (month < 1 || month > 12) v.balanceDate = kBlankDate;
    return v;
}

int readWorkRecord(long recordNumber) {
    static std::string image;  // kept, so that a walk allocates nothing per record
    const int error = attempt(kLocationReadData, [&] {
        if (recordNumber < kFirstDataRecord) return platform::kBadFileData;
        return platform::readRecord(dataFile(), recordNumber, image);
    });
    if (error == 0) decodeRecord(image, dataFiles.workRecord);
    return error;
}

int readDataRecords(long firstRecord, long count, std::string& images) {
    return attempt(kLocationReadData, [&] {
        if (firstRecord < kFirstDataRecord) return platform::kBadFileData;
        return platform::readRecords(dataFile(), firstRecord, count, images);
    });
}

namespace {

// Another program may have cut the open data file short or deleted it since
// it was opened (while a message waited for a key). A record written in
// place must still be whole in the file, and an append must follow its last
// whole record; otherwise the write would leave records of zeros, or go to
// no file at all: kBadFileData. A lock taken for this write has just looked at the
// disk; under a function's own lock no other copy changes the file, and
// each block of gathered appends looks at the disk as it is written.
int changedUnderneath(long recordNumber, bool append, bool lockedNow) {
    long long length = 0;
    if (platform::fileLength(dataFile(), length) != 0) return 0;  // the write reports it
    if (lockedNow && !platform::fileStillNamed(dataFile())) return platform::kBadFileData;
    const long whole = static_cast<long>(length / kRecordLength);
    const bool fits = append ? recordNumber == std::max<long>(whole, kFirstDataRecord - 1) + 1 : recordNumber <= whole;
    return fits ? 0 : platform::kBadFileData;
}

int writeDataRecord(long recordNumber, bool append) {
    static std::string image;  // kept, so that a run of writes allocates nothing per record
    encodeRecord(dataFiles.workRecord, image);
    const ExclusiveLock lock(dataFile(), kLocationWriteData);
    if (lock.error != 0) return lock.error;
    return attempt(kLocationWriteData, [&] {
        if (recordNumber < kFirstDataRecord) return platform::kBadFileData;
        if (const int changed = changedUnderneath(recordNumber, append, lock.takenNow())) return changed;
        return platform::writeRecord(dataFile(), recordNumber, image);
    });
}

}  // namespace

int writeWorkRecord(long recordNumber) { return writeDataRecord(recordNumber, false); }

int appendWorkRecord() {
    const int error = writeDataRecord(dataFiles.nextRecord, true);
    if (error == 0) {
        ++dataFiles.nextRecord;
    } else {
        endAtFileLength();
    }
    return error;
}

int daysInMonth(int month, int year) {
    static constexpr std::string_view kDays = "312831303130313130313031";
    if (month < 1 || month > 12) return 31;
    int days = (kDays[2 * month - 2] - '0') * 10 + (kDays[2 * month - 1] - '0');
    if (month == 2 && year % 4 == 0) ++days;
    return days;
}

float dayNumber(int& month, int& day, int& year) {
    if (month == 0) {
        month = dataFiles.workRecord.month;
        day = dataFiles.workRecord.day;
        year = dataFiles.workRecord.year;
    }
    double correction = 0;
    int y = year;
    if (month <= 2) {
        y = year - 1;
    } else {
        correction = std::floor(month * 0.4 + 2.3);
    }
    if (month == 0 && day == 0 && year == 0) return 0;
    const double result =
        static_cast<double>(year) * 365 + (month - 1) * 31.0 + day + std::floor(y / 4.0) - correction;
    return static_cast<float>(result);
}

}  // namespace qv
