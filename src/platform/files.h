// File access for the rest of the program. Every operating-system failure is
// returned as the system's error number (error_numbers.h); 0 means success.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error_numbers.h"

namespace qv::platform {

enum class OpenMode {
    Input,   // sequential text input
    Output,  // sequential output, replaces the file
    Append,  // sequential output at the end
    Random,  // fixed-length records, read and write, created on first write
    Staged,  // sequential output that takes the file's name only at commitFile
};

enum class Lock { None, Shared, Exclusive };

// The kinds of file, each with a source of its own: the screen device
// (screen_device.cpp), a printer destination (a printer file or a printer
// command, printer_output.cpp), a PDF document collected for the renderer
// (printer_output.cpp), sequential text input (text_input.cpp), sequential
// output, staged or direct (staged_output.cpp), and a file of fixed-length
// records (record_file.cpp). files.cpp opens a file as its kind and hands
// each operation to the source of that kind.
enum class FileKind { Closed, Screen, Printer, Pdf, TextInput, Output, Records };

// A printer command receiving the output on its standard input (a Printer,
// or the command a Pdf document goes to when it is closed).
struct CommandPart {
    int pid = -1;
    int messageFd = -1;    // what the command writes to its standard error
    bool refused = false;  // a write found the command no longer reading
    // Asked about every 100 ms while the program waits on the command (for
    // it to take more, to read what it was sent, or to exit): false stops
    // the command (its process group ends), and what waited returns
    // kStopped; nothing sent to it counts as printed. Empty: the program
    // waits as long as the command takes.
    std::function<bool()> keepWaiting;
    // keepWaiting stopped it: the file stays open until it is closed, which
    // returns kStopped.
    bool stopped = false;
};

// A Pdf document: its file or "|command", and the printer stream so far.
struct PdfPart {
    std::string target;
    std::string bytes;
};

// TextInput: what was read and not yet consumed.
struct TextInputPart {
    std::string buffer;
    std::size_t pos = 0;
    long long limit = 0;  // the input ends in kBadFileData beyond this many bytes (0: none)
    long long bytesRead = 0;
    bool atEnd = false;
};

// Output written to an unnamed (or temporary) file instead, which takes the
// target's name at commitFile; `temporary` is the named one of a file
// system without unnamed files.
struct StagedPart {
    bool active = false;
    std::string target;
    std::string temporary;
};

// Records: a file that does not exist yet or may only be read, and, under
// a lock (which no other program writes through meanwhile), its length on
// the disk as this handle left it, a copy of the block of it read last, and
// (gatherAppends) records appended at its end that are written in one
// block.
struct RecordPart {
    int length = 0;              // of a record, in bytes
    bool createOnWrite = false;  // does not exist yet
    bool readOnly = false;       // may only be read
    bool createdHere = false;    // lockFile created it
    long long diskLength = 0;
    std::string readAhead;
    long long readAheadOffset = 0;
    bool gathering = false;
    std::string gathered;
    long long gatheredOffset = 0;
    std::string gatheredTail;  // the bytes of a cut-off last record that the block writes over
};

// An open file: a handle of one kind, whose parts belong each to one kind.
// Output to the device names "SCRN:", "PRN" and "LPT1:" to "LPT3:" goes to
// the screen or to the printer destination (QV7LPTn). A destination
// "pdf:FILE" or "pdf:|command" collects the output and renders it as one
// PDF document when the file is closed.
struct File {
    FileKind kind = FileKind::Closed;
    int fd = -1;
    OpenMode mode = OpenMode::Input;
    std::string path;
    Lock lock = Lock::None;
    CommandPart command;
    PdfPart pdf;
    TextInputPart input;
    StagedPart staged;
    RecordPart records;
    bool isOpen() const { return kind != FileKind::Closed; }
    // A destination that prints its output as one job once it is closed: a
    // printer command or a PDF document.
    bool printsAsOneJob() const { return kind == FileKind::Pdf || command.pid > 0 || command.stopped; }
};

// Input and random files must be ordinary files (or links to one): a
// directory is kPathFileAccess, anything else (a device, a pipe, a socket)
// kBadFileName, so that no read waits for ever or never ends.
int openFile(File& file, const std::string& path, OpenMode mode, int recordLength = 0);
// The program's own small text files (configuration, account names, macro
// files, check formats) are far below this; one that is larger is damaged.
constexpr long long kSmallFileLimit = 1024 * 1024;
// Sequential input of such a file: one larger than kSmallFileLimit is
// kBadFileData at the open, or once reading passes the bound (a file that
// grows meanwhile, or reports no size), so that no reader works through a
// huge file of garbage.
int openSmallText(File& file, const std::string& path);
// A random file that only other programs create and this one only reads (a
// name file): one that does not exist is kFileNotFound (kPathNotFound when
// its directory is missing) and the file stays closed, instead of a file
// made at the first write.
int openExistingRecords(File& file, const std::string& path, int recordLength);
// Closing staged output that was not committed leaves the file under its
// name as it was. A printer command has printed what it was sent only once
// its input is closed and it has exited with status 0: closing waits for
// it. It failed with kIoError when it ended before it had read everything,
// exited with another status or was killed; with kDeviceUnavailable when the
// shell did not find it (status 127).
int closeFile(File& file);
// As closeFile; when a printer command failed, commandMessage is the first
// line with text that it wrote to its standard error (empty when it wrote
// none, and whenever the close succeeds).
int closeFile(File& file, std::string& commandMessage);
// As closeFile; a PDF document is rendered (by the renderer program, see
// pdf_renderer) and written to its file or given to its command. Its file
// never replaces another: when the name is taken, the document goes to the
// first free name with -2, -3, ... before the extension, and `written` is
// the name used (empty for anything else, and when the close failed). The
// paper is QV7PDF_PAPER (a4, or Letter) and QV7PDF_OFFSET ("x,y" in points)
// moves every page. A renderer that failed or could not be started is
// kIoError, with what it said (or why it did not start) in commandMessage.
int closeFile(File& file, std::string& commandMessage, std::string& written);

// The first line with text (not blanks only) among the first bytes of the
// open file: what a printer command or the renderer wrote to its standard
// error.
std::string firstLineWithText(int fd);

// Staged output: puts the whole file on the disk and gives it its name in
// one step, replacing the old file. Devices, and names of anything but an
// ordinary file, are written directly; for them this only syncs.
int commitFile(File& file);

// Advisory lock on the whole open file, for a function that walks it
// (Shared) or changes it (Exclusive); the kernel drops it when the file is
// closed or the program ends, however it ends. Never waits: a lock that
// another program holds is kFileInUse. A random file that does not exist
// yet is created here, so that the lock covers it (records.createdHere). A file
// system without locks lets every lock through.
int lockFile(File& file, Lock kind);
// Releases the lock; gathered appends are written first, and a caller that
// must know whether they reached the disk calls flushRecords before.
void unlockFile(File& file);

// From now until the lock changes, records that a random file under an
// exclusive lock gets at its end are gathered and written in blocks of 64
// KiB: when a block is full, and at flushRecords, syncFile, truncateFile,
// closeFile and any change of the lock. Reads and fileLength see them at
// once. A kill while a block is written leaves only whole records (the
// disk takes a write in whole pages); of a block that fails the whole
// records that reached the disk stay, and the rest is taken back with the
// error.
void gatherAppends(File& file);
// Writes the gathered records. A file that another program cut short,
// extended or deleted meanwhile gets nothing: kBadFileData.
int flushRecords(File& file);

// Longest line or item that readLine and readItem return: the rest of a
// longer one is skipped, so a line of this length may have been cut.
constexpr std::size_t kMaxLineLength = 64 * 1024;

// Sequential text input. A line ends at CR LF, a bare LF or a bare CR
// followed by LF; returns kInputPastEnd when nothing is left. keepGoing, when given,
// is asked between blocks of input (a long line, the skipped rest of an
// overlong one); when it says no, readLine returns kStopped.
int readLine(File& file, std::string& line, const std::function<bool()>& keepGoing = {});
// Reads one item as the system's text files store them: items separated by
// commas or line ends, surrounding double quotes removed (a quoted item may
// hold commas). Returns kInputPastEnd when nothing is left.
int readItem(File& file, std::string& item);
bool endOfFile(File& file);

int writeText(File& file, std::string_view bytes);

// Random access, records numbered from 1. A record beyond the end reads as
// zero bytes (an empty text) without error. Under a lock the file is read
// in blocks of 64 KiB, so that a walk over its records costs a few reads.
int readRecord(File& file, long recordNumber, std::string& bytes);
// Up to count records from firstRecord in one read: bytes holds the whole
// records the file has there, a last one cut short by the end of the file
// zero-filled.
int readRecords(File& file, long firstRecord, long count, std::string& bytes);
// A record is written whole or not at all: a write that fails leaves the
// record and the length of the file as they were.
int writeRecord(File& file, long recordNumber, std::string_view bytes);
// Under a lock, the length that the file has for this handle (gathered
// records included) without asking the disk again.
int fileLength(const File& file, long long& length);
// False once another program has deleted the open file: what is written to
// it then reaches no file on the disk.
bool fileStillNamed(const File& file);

// Puts what was written to the file onto the disk, for a caller that is
// about to rely on it (a move deletes its source only after this); a
// printer command must have read it (kIoError when the command ended first).
int syncFile(File& file);
// Cuts the file back to a length: undoes records appended by a step that
// failed half-way.
int truncateFile(File& file, long long length);
// True when both paths (empty for the current directory) name the same
// directory, however they are spelled.
bool sameDirectory(const std::string& a, const std::string& b);

bool fileExists(const std::string& path);
// The path from the root, its directory's links resolved; the path as it is
// when its directory cannot be found.
std::string absolutePath(const std::string& path);
// Puts the directory's entries (a name just given by a rename) onto the
// disk.
int syncDirectoryOf(const std::string& path);
int deleteFile(const std::string& path);
// Removes what an output that failed half-way left under the name: the file
// itself, or for a symbolic link the ordinary file it leads to (the link
// stays); a device name ("PRN", "SCRN:" ...) or a special file is left
// alone.
int discardOutput(const std::string& path);

// Writes the whole file through a temporary file in the same directory and a
// rename, so that a crash or a full disk never leaves it half-written. The
// old file is locked while it is replaced: kFileInUse when another program
// holds it.
int replaceFile(const std::string& path, std::string_view contents);

// Names of the entries of a directory (path empty for the current one).
int listDirectory(const std::string& path, std::vector<std::string>& names);

// Makes a directory (its parent must exist); one that is there already is
// no error.
int makeDirectory(const std::string& path);

// Test seam, for tests only: faults the operating system gives rarely, on
// demand. failWriteAfter(n): the n-th write from now on (1: the next one)
// puts the first half of its bytes on the disk and fails with `error`, as
// a disk that fills up in the middle of a write does; 0 turns it off.
// failOpenForWrite(error): while it is not 0, the files behave as in a
// read-only directory: opens for output or appending, replaceFile and the
// creation of a random file fail with `error`, and an existing random file
// opens for reading only.
void failWriteAfter(int n, int error = kDiskFull);
void failOpenForWrite(int error = kPermissionDenied);
// gatherLimit(bytes): gathered appends are written in blocks of this size
// instead of 64 KiB, so that a test sees several blocks; 0 restores it.
void gatherLimit(std::size_t bytes);

}  // namespace qv::platform
