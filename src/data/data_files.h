// The data files: opening them, the records of the open data file, the
// account start records, and the record-level date routines.
#pragma once

#include <array>
#include <string>

#include "data/record.h"
#include "platform/files.h"

namespace qv {

// The data layer's values: files open by number (1 name files and
// CONFIG.QV7, 2 data file, 3 output/export/import/archive and ACCOUNT.QV7,
// 4 start file and macros), the open data file's next record, the working
// record and its save area, and the account start values of the active
// account.
struct DataState {
    std::array<platform::File, 5> files{};
    long nextRecord = 3;
    record workRecord{};
    record saveArea{};
    double balance = 0;
    std::string balanceDate = "        ";
    float lastCheckNumber = 0;
    int warningLevel = 0;
    // Working dates (month, day, year): the balance date of the active
    // account, and today's date at start-up.
    std::array<int, 3> workDate1{0, 0, 0};
    std::array<int, 3> workDate2{0, 0, 0};
};

extern DataState dataFiles;

// Closes the files and puts every value back to its start.
void resetDataFiles();

// Closes every file open by number.
void closeAllFiles();

// Locks a file for the rest of a step or function, never waiting. A
// failure is reported under the caller's trap at the location; a file that
// another program holds is error 55, "file already open", with its name in
// the box. Returns the error number.
int lockOrReport(platform::File& file, platform::Lock kind, int location);

// An exclusive lock of a file for a step that changes it outside a
// function's own lock (a record written, a print action from its first
// check sent until the marks of its job are written), taken as
// lockOrReport does; the lock the file held before (a list's shared one)
// comes back when the scope ends.
struct ExclusiveLock {
    ExclusiveLock(platform::File& file, int location);
    ~ExclusiveLock();
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;
    bool takenNow() const { return held != platform::Lock::Exclusive; }
    platform::File& file;
    platform::Lock held;
    int error = 0;
};

// What a function does with the open data file while it holds its lock.
enum class DataUse {
    Walk,    // reads it: a shared lock
    Change,  // rewrites records in place: exclusive; a missing file stays missing
    Append,  // appends to it: exclusive; a missing file is created now, and
             // appends are gathered into blocks (finishAppends)
};

// The lock of the open data file (number 2) for the rest of a function,
// released when the scope ends however the function ends; take() locks as
// lockOrReport does. Under the lock nextRecord is taken anew, since another
// program may have appended since the open.
struct DataFileLock {
    DataFileLock() = default;
    ~DataFileLock();
    DataFileLock(const DataFileLock&) = delete;
    DataFileLock& operator=(const DataFileLock&) = delete;
    int take(DataUse use, int location);
    int fd = -1;  // the open file the lock was taken on
};

// Under a lock held for long (a print action waiting for a key), what is
// known of the open data file (its length, the block read last) is taken
// from the disk again before records are written, so that a program that
// takes no lock and cut the file meanwhile is seen.
void lookAtDataFileAgain();

// Writes what an Append lock has gathered into the open data file; a
// failure is reported under the caller's trap at the location. Returns the
// error number.
int finishAppends(int location);

// False when the open data file may only be read (a read-only or immutable
// file, a read-only disk): nothing that would change it may start.
bool dataFileWritable();
// The same for the account start file of the current account number text
// (checking) or of the investment file; it is opened on number 4.
bool startFileWritable(bool checking);
// A data file that the lock of an append created and that still holds no
// record goes again, as if it had never been made.
void dropDataFileIfUnused();

// The account number text of data and name file names: the digits of the
// number (its absolute value), of the number minus 16 above 16.
std::string accountNumberText(int account);
// Sets settings.accountNumberText to the account's.
void SetAccountNumberText(int account);

// Name (without path and ".DAT") of the data file of an account: below 0
// the unpaid bills of main account -account, 0 the investment file, above 0
// the checking file. It changes no setting.
std::string dataFileName(int account);

// The record an append to a data file of this many bytes writes: after its
// last whole record, and never below record 3.
long nextRecordAfter(long long length);

// Opens the data file of an account on file number 2 and sets nextRecord; a
// checking account first reads the start record of the sub-account. A move
// out of that file that was cut short is finished first (move_journal), and
// said in a data note. True when the open succeeded (errorLevel 3);
// otherwise nextRecord is unchanged.
bool openDataFile(int account, int subAccount);

// What opening a data file has to tell, in a few words ("7CHECK1: MOVE
// FINISHED"): the screen shows it on row 25; nothing is shown until one is
// installed.
using DataNote = void (*)(const std::string& note);
void installDataNote(DataNote note);

// Reads or writes one account start record of the checking account of the
// current account number text (checking), or of the investment file. A
// read returns the month of the balance date (0 when nothing was read), a
// write 0.
enum class StartAccess { Read, Write };
int accessStartRecord(StartAccess access, bool checking, int recordNumber);

// The first byte of an account start record.
constexpr char kStartRecordMark = 26;
// A start balance above this in magnitude reads as 99999999.99.
constexpr double kBalanceLimit = 100000000.0;

// The values of an account start record image as a read takes them: a
// balance above kBalanceLimit in magnitude is 99999999.99, one below 0.01
// is 0; a last check number outside 0-999999 is 0; a balance date whose
// month (the value of its first two characters, left in month) is not 1-12
// is 8 blanks. An image shorter than a record gives the values of none.
struct StartValues {
    double balance = 0;
    float lastCheckNumber = 0;
    int warningLevel = 0;
    std::string balanceDate = "        ";
};
StartValues startValuesOf(std::string_view image, int& month);
// Puts the values into a start record image (made a record long when
// shorter); its other bytes stay as they are.
void putStartValues(std::string& image, const StartValues& values);

// Records of the open data file (3 and up) through the working record, under
// the caller's error trap. Records 1 and 2 belong to the sibling programs
// and are refused. They return the system's error number, 0 on success.
// A write in place needs the record whole in the file as it is now, an
// append needs nextRecord right after its last whole record: a file that
// another program cut short or deleted meanwhile gives kBadFileData. A write outside
// an exclusive DataFileLock locks the file for that write (kFileInUse when another
// program holds it).
int readWorkRecord(long recordNumber);
int writeWorkRecord(long recordNumber);
// At nextRecord, which then advances. After a failure nextRecord is the end
// of the file as it is: a gathered block that failed takes back records
// appended before.
int appendWorkRecord();
// The images of up to count records from firstRecord (3 and up) in one
// read, for a walk over the whole file.
int readDataRecords(long firstRecord, long count, std::string& images);

int daysInMonth(int month, int year);

// Serial day of a date; month 0 takes the date of the working record and
// stores it into the arguments.
float dayNumber(int& month, int& day, int& year);


}  // namespace qv
