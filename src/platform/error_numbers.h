// Every error number the program uses, by the name of what it means. The
// numbers are the system's own (below 150 its standard error conditions,
// 150-157 the messages it raises itself); the message table of the screen
// gives each its two lines and its kind, and every operating-system failure
// is mapped onto them once, here in the platform layer (errorNumberOf).
// 0 means success.
#pragma once

#include <string>

namespace qv::platform {

// The system's standard error conditions.
constexpr int kIllegalOperation = 5;   // an operation not allowed with these values
constexpr int kOutOfMemory = 7;
constexpr int kSubscriptOutOfRange = 9;  // an index outside its table
constexpr int kDivideByZero = 11;
constexpr int kOutOfTextSpace = 14;
constexpr int kPrinterTimeOut = 24;
constexpr int kDeviceFault = 25;
constexpr int kOutOfPaper = 27;
constexpr int kBadFileNumber = 52;     // a file used that is not open
constexpr int kFileNotFound = 53;
constexpr int kBadFileMode = 54;       // read from output, write to input, records from text
constexpr int kFileInUse = 55;         // "file already open": held by another program under a lock
constexpr int kTooManyRecords = 56;    // an archive that would pass its record limit
constexpr int kIoError = 57;           // device input/output error, disk or printer
constexpr int kFileExists = 58;
constexpr int kDiskFull = 61;
constexpr int kInputPastEnd = 62;      // reading past the end of a file
constexpr int kBadFileData = 63;       // a bad record number; bytes this program cannot use
constexpr int kBadFileName = 64;       // also anything but an ordinary file where one is read
constexpr int kTooManyFiles = 67;
constexpr int kDeviceUnavailable = 68;
constexpr int kPermissionDenied = 70;  // also a read-only file or disk
constexpr int kDiskNotReady = 71;
constexpr int kDiskMediaError = 72;
constexpr int kRenameAcrossDisks = 74;
constexpr int kPathFileAccess = 75;    // a directory where a file is wanted
constexpr int kPathNotFound = 76;

// The program's own messages.
constexpr int kMainAmountRefused = 150;
constexpr int kOperationFailed = 152;
constexpr int kPostDated = 153;
constexpr int kNoMacroFound = 154;
constexpr int kHelpFileMissing = 155;
constexpr int kAlignCheck = 156;       // the first check of a print run: align it
constexpr int kImproperInstallation = 157;

// Returned by readLine when the caller's keepGoing said stop, and by the
// waits on a printer command that File::keepWaiting stopped; not an error
// number of the system, and never reported.
constexpr int kStopped = -1;

// The error number of an errno value.
int errorNumberOf(int errnoValue);

// What an error number means, in a few lower-case words for a program that
// tells it on standard error ("file not found"); "error N" for a number
// that has no words.
std::string errorText(int errorNumber);

}  // namespace qv::platform
