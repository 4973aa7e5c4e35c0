// What the subcommands that write (new, import, add) share: name files as
// stored, and files of 64-byte records under the exclusive lock whose
// appends and changes go in whole or not at all.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace qv::companion {

// The texts these commands share: a directory as a path prefix ("" or
// ending in "/"), a UTF-8 text as stored names hold it (false when it is
// empty, too long or holds a quote), an amount typed as 123.45 in cents.
std::string directoryPrefix(const std::string& dir);
bool storedNameOf(const std::string& utf8, std::size_t width, std::string& stored);
bool typedCents(const std::string& text, long long& cents);
// A whole number from low to high, nothing else in the text.
bool numberArgument(const std::string& text, int low, int high, int& value);

// One line of a fault on err; returns the exit status it gives (2: a usage
// fault, 1: one of the data).
int problem(std::ostream& err, const std::string& text, int status = 2);

// A move out of a data file that a kill or a power cut left half done is
// finished before anything is appended to it, as the reports do before
// reading it; what was done is said on err.
void finishMoveBeforeWriting(const std::string& dataPath, std::ostream& err);

// A file of records under the exclusive lock from open() until it goes.
// Whatever append() and put() wrote is taken back by undo(): the records
// written over get their old bytes, and the file is cut back to its length
// at open() (a file that the open created goes again).
struct LockedFile {
    platform::File file;
    std::string path;
    int recordLength = 64;
    long long length = 0;  // at open()
    bool changed = false;
    std::vector<std::pair<long, std::string>> before;  // records put() wrote over, as they were

    LockedFile() = default;
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;
    ~LockedFile();

    int open(const std::string& filePath, int length);
    // The whole records from record `first` on.
    int readFrom(long first, std::string& images);
    // Appends record images after the last whole record (never before
    // record `lowest`), in blocks, and puts them on the disk.
    int append(std::string_view images, long lowest, long& firstNumber);
    // Writes one record in place (or beyond the end); sync() puts what
    // put() wrote on the disk, once after the last of them.
    int put(long number, std::string_view image);
    int sync();
    void undo();
};

}  // namespace qv::companion
