// File access for the rest of the program. Every operating-system failure is
// returned as the system's error number, mapped once here: 53 file not
// found, 76 path not found, 64 bad file name, 70 permission denied or
// read-only, 61 disk full, 57 input/output error, 67 too many open files,
// 68 device unavailable, 62 reading past the end. 0 means success.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::platform {

int errorNumberOf(int errnoValue);

enum class OpenMode {
    Input,   // sequential text input
    Output,  // sequential output, replaces the file
    Append,  // sequential output at the end
    Random,  // fixed-length records, read and write, created on first write
};

// An open file. Output to the device names "SCRN:", "PRN" and "LPT1:" to
// "LPT3:" goes to the screen or to the printer destination (QV7LPTn).
struct File {
    int fd = -1;
    OpenMode mode = OpenMode::Input;
    int recordLength = 0;
    std::string path;
    bool isScreen = false;
    int pipePid = -1;          // printer command receiving the output
    std::string readBuffer;    // sequential input not yet consumed
    std::size_t readPos = 0;
    bool atEnd = false;
    bool createOnWrite = false;  // random file that does not exist yet
    bool readOnly = false;       // random file that may only be read
    bool isOpen() const { return fd >= 0 || isScreen || createOnWrite; }
};

int openFile(File& file, const std::string& path, OpenMode mode, int recordLength = 0);
int closeFile(File& file);

// Longest line or item that readLine and readItem return: the rest of a
// longer one is skipped, so a line of this length may have been cut.
constexpr std::size_t kMaxLineLength = 64 * 1024;

// Sequential text input. A line ends at CR LF, a bare LF or a bare CR
// followed by LF; returns 62 when nothing is left.
int readLine(File& file, std::string& line);
// Reads one item as the system's text files store them: items separated by
// commas or line ends, surrounding double quotes removed (a quoted item may
// hold commas). Returns 62 when nothing is left.
int readItem(File& file, std::string& item);
bool endOfFile(File& file);

int writeText(File& file, std::string_view bytes);

// Random access, records numbered from 1. A record beyond the end reads as
// zero bytes (an empty text) without error.
int readRecord(File& file, long recordNumber, std::string& bytes);
// A record is written whole or not at all: a write that fails leaves the
// record and the length of the file as they were.
int writeRecord(File& file, long recordNumber, std::string_view bytes);
int fileLength(const File& file, long long& length);
// False once another program has deleted the open file: what is written to
// it then reaches no file on the disk.
bool fileStillNamed(const File& file);

// Puts what was written to the file onto the disk, for a caller that is
// about to rely on it (a move deletes its source only after this); a
// printer command must have read it (57 when the command ended first).
int syncFile(File& file);
// Cuts the file back to a length: undoes records appended by a step that
// failed half-way.
int truncateFile(File& file, long long length);
// True when both paths (empty for the current directory) name the same
// directory, however they are spelled.
bool sameDirectory(const std::string& a, const std::string& b);

bool fileExists(const std::string& path);
int deleteFile(const std::string& path);
// Removes what an output that failed half-way left under the name: the file
// itself, or for a symbolic link the ordinary file it leads to (the link
// stays); a device or other special file is left alone.
int discardOutput(const std::string& path);

// Writes the whole file through a temporary file in the same directory and a
// rename, so that a crash or a full disk never leaves it half-written.
int replaceFile(const std::string& path, std::string_view contents);

// Names of the entries of a directory (path empty for the current one).
int listDirectory(const std::string& path, std::vector<std::string>& names);

// Test seam, for tests only: faults the operating system gives rarely, on
// demand. failWriteAfter(n): the n-th write from now on (1: the next one)
// puts the first half of its bytes on the disk and fails with `error`, as
// a disk that fills up in the middle of a write does; 0 turns it off.
// failOpenForWrite(error): while it is not 0, the files behave as in a
// read-only directory: opens for output or appending, replaceFile and the
// creation of a random file fail with `error`, and an existing random file
// opens for reading only.
void failWriteAfter(int n, int error = 61);
void failOpenForWrite(int error = 70);

}  // namespace qv::platform
