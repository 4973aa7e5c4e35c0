/*
 * Reads the texts typed for the writing commands and changes record files so that a failure can be
 * taken back. A LockedFile notes its length once it holds the lock; append() and put() then write,
 * put() saving the old bytes first, and undo() returns to that length and those bytes. The caller
 * calls undo() when a step fails, since the destructor only closes the file.
 */
#include "companion/book_files.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "data/move_journal.h"
#include "data/name_files.h"
#include "statement/statement_records.h"

namespace qv::companion {

std::string directoryPrefix(const std::string& dir) {
    // An empty directory stays empty, so that file names remain relative to the current one; a "/"
    // would point to the root.
    return dir.empty() || dir.back() == '/' ? dir : dir + "/";
}

bool numberArgument(const std::string& text, int low, int high, int& value) {
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    // *end refuses "12x"; a number too long for strtol comes back as its limit and fails the
    // range. value is set only on success.
    if (text.empty() || *end || n < low || n > high) return false;
    value = static_cast<int>(n);
    return true;
}

int problem(std::ostream& err, const std::string& text, int status) {
    err << "quorvale-data: " << text << "\n";
    return status;
}

void finishMoveBeforeWriting(const std::string& dataPath, std::ostream& err) {
    const std::string said = finishInterruptedMove(dataPath).said;
    if (!said.empty()) err << "quorvale-data: " << said << "\n";
}

bool storedNameOf(const std::string& utf8, std::size_t width, std::string& stored) {
    const std::size_t first = utf8.find_first_not_of(" \t");
    if (first == std::string::npos || utf8.find('"') != std::string::npos) return false;
    const std::string text = utf8.substr(first, utf8.find_last_not_of(" \t") - first + 1);
    // One character more than the field is asked for: with width 25, a 26-character text puts its
    // last one at stored[25] and is refused. stored may be changed even when the result is false.
    stored = statement::codePageText(text, width + 1);
    if (stored[width] != ' ') return false;
    stored.resize(width);
    return true;
}

// Works in whole numbers, so no cent is lost to rounding: "12.5" gives 12 and 5, then 50, so 1250.
// ".5" and "5." are accepted, "." and "-" are not.
bool typedCents(const std::string& text, long long& cents) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative || (!text.empty() && text[0] == '+')) ++i;
    long long whole = 0;
    // decimals is -1 until the point is met, then counts the digits after it; a second point is
    // therefore refused.
    int digits = 0, decimals = -1;
    long long fraction = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (decimals >= 0) {
                if (++decimals > 2) return false;
                fraction = fraction * 10 + (c - '0');
            } else {
                if (++digits > 12) return false;
                whole = whole * 10 + (c - '0');
            }
        } else if (c == '.' && decimals < 0) {
            decimals = 0;
        } else {
            return false;
        }
    }
    if (digits == 0 && decimals <= 0) return false;
    if (decimals == 1) fraction *= 10;
    cents = whole * 100 + fraction;
    // The sign is applied last, because in "-0.05" the whole part 0 could not carry it.
    if (negative) cents = -cents;
    return true;
}

LockedFile::~LockedFile() { platform::closeFile(file); }

int LockedFile::open(const std::string& filePath, int length_) {
    path = filePath;
    recordLength = length_;
    int error = platform::openFile(file, path, platform::OpenMode::Random, recordLength);
    if (error == 0) error = platform::lockFile(file, platform::Lock::Exclusive);
    // Read after the lock is held, so that another program keeping to the lock cannot change it
    // afterwards.
    if (error == 0) error = platform::fileLength(file, length);
    return error;
}

int LockedFile::readFrom(long first, std::string& images) {
    images.clear();
    // The division drops an incomplete record at the end: 650 bytes hold 10 records, and from
    // record 3 on that is 8.
    const long count = static_cast<long>(length / recordLength) - first + 1;
    if (count <= 0) return 0;
    return platform::readRecords(file, first, count, images);
}

int LockedFile::append(std::string_view images, long lowest, long& firstNumber) {
    long long now = 0;
    if (const int error = platform::fileLength(file, now); error != 0) return error;
    // An empty file starts at lowest; one of 650 bytes goes on at record 11, over the incomplete
    // tail.
    firstNumber = std::max<long>(lowest, static_cast<long>(now / recordLength) + 1);
    // Set before the first write, so that undo() also takes back an append that failed halfway.
    changed = true;
    platform::gatherAppends(file);
    long number = firstNumber;
    for (std::size_t at = 0; at + recordLength <= images.size(); at += recordLength, ++number)
        if (const int error = platform::writeRecord(file, number, images.substr(at, recordLength)); error != 0)
            return error;
    if (const int error = platform::flushRecords(file); error != 0) return error;
    return platform::syncFile(file);
}

int LockedFile::put(long number, std::string_view image) {
    std::string old;
    if (const int error = platform::readRecord(file, number, old); error != 0) return error;
    before.emplace_back(number, old);
    changed = true;
    return platform::writeRecord(file, number, image);
}

int LockedFile::sync() { return platform::syncFile(file); }

void LockedFile::undo() {
    if (!changed) return;
    // Gathered records that did not reach the disk are dropped first.
    platform::truncateFile(file, length);
    // Newest first, so a record written twice ends with its oldest bytes. Records that ended
    // beyond the old length are skipped, as the cut removes them.
    for (auto it = before.rbegin(); it != before.rend(); ++it)
        if (static_cast<long long>(it->first) * recordLength <= length)
            platform::writeRecord(file, it->first, it->second);
    platform::truncateFile(file, length);
    platform::syncFile(file);
    if (file.records.createdHere && length == 0) platform::deleteFile(path);
    changed = false;
}

}  // namespace qv::companion
