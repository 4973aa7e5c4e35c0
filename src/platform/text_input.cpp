// Sequential text input: lines and items read in chunks from an ordinary
// file, with a bound for the program's own small files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file_kinds.h"
#include "platform/path_errors.h"

namespace qv::platform {

namespace {

// Input is read in chunks of this size; a line or item longer than the cap
// keeps its first kMaxLine bytes and the rest is skipped.
constexpr std::size_t kChunk = 64 * 1024;
constexpr std::size_t kMaxLine = kMaxLineLength;

// Makes at least one unread byte available; false at the end of the input
// (or on a read error, which is left in `error`).
bool haveByte(File& file, int& error) {
    if (file.input.pos < file.input.buffer.size()) return true;
    file.input.buffer.clear();
    file.input.pos = 0;
    if (file.input.atEnd || file.fd < 0) return false;
    file.input.buffer.resize(kChunk);
    ssize_t n;
    do {
        n = ::read(file.fd, file.input.buffer.data(), kChunk);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        if (n < 0) error = errorNumberOf(errno);
        file.input.buffer.clear();
        file.input.atEnd = true;
        return false;
    }
    file.input.buffer.resize(static_cast<std::size_t>(n));
    file.input.bytesRead += n;
    if (file.input.limit > 0 && file.input.bytesRead > file.input.limit) {
        // Nothing of a file beyond the bound is taken.
        file.input.buffer.clear();
        error = kBadFileData;
        file.input.atEnd = true;
        return false;
    }
    return true;
}

unsigned char peekByte(const File& file) { return static_cast<unsigned char>(file.input.buffer[file.input.pos]); }

// Consumes a line end (LF or CR LF) if one is next; true when it did.
bool takeLineEnd(File& file, int& error) {
    if (!haveByte(file, error)) return false;
    unsigned char c = peekByte(file);
    if (c == '\n') {
        ++file.input.pos;
        return true;
    }
    if (c != '\r') return false;
    ++file.input.pos;
    const bool sameChunk = file.input.pos < file.input.buffer.size();
    if (haveByte(file, error) && peekByte(file) == '\n') {
        ++file.input.pos;
        return true;
    }
    // A bare CR is text: put it back for the caller, in front of the next
    // chunk when the CR was the last byte of the previous one.
    if (sameChunk) {
        --file.input.pos;
    } else {
        file.input.buffer.insert(file.input.buffer.begin() + static_cast<std::ptrdiff_t>(file.input.pos), '\r');
    }
    return false;
}

void appendCapped(std::string& text, unsigned char c) {
    if (text.size() < kMaxLine) text.push_back(static_cast<char>(c));
}

}  // namespace

int openTextInput(File& file, const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | kInputFlags);
    if (fd < 0) return errorForPath(errno, path);
    if (const int error = keepOrdinaryFile(fd); error != 0) return error;
    file.fd = fd;
    file.kind = FileKind::TextInput;
    return 0;
}

int openSmallText(File& file, const std::string& path) {
    if (const int error = openFile(file, path, OpenMode::Input); error != 0) return error;
    struct stat st{};
    if (file.fd >= 0 && ::fstat(file.fd, &st) == 0 && st.st_size > kSmallFileLimit) {
        closeFile(file);
        return kBadFileData;
    }
    file.input.limit = kSmallFileLimit;
    return 0;
}

bool endOfFile(File& file) {
    int error = 0;
    return !haveByte(file, error);
}

int readLine(File& file, std::string& line, const std::function<bool()>& keepGoing) {
    line.clear();
    if (file.kind != FileKind::TextInput) return kBadFileMode;
    int error = 0;
    if (!haveByte(file, error)) return error ? error : kInputPastEnd;
    for (;;) {
        // The text up to the next CR or LF of the chunk, in one piece.
        const char* begin = file.input.buffer.data() + file.input.pos;
        const std::size_t available = file.input.buffer.size() - file.input.pos;
        const void* lf = std::memchr(begin, '\n', available);
        const std::size_t scan = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - begin) : available;
        const void* cr = std::memchr(begin, '\r', scan);
        const std::size_t text = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - begin) : scan;
        if (line.size() < kMaxLine) line.append(begin, std::min(text, kMaxLine - line.size()));
        file.input.pos += text;
        if (text < available) {
            if (takeLineEnd(file, error)) return 0;
            // A bare CR is part of the line.
            appendCapped(line, peekByte(file));
            ++file.input.pos;
            continue;
        }
        if (keepGoing && !keepGoing()) return kStopped;
        if (!haveByte(file, error)) return error;
    }
}

int readItem(File& file, std::string& item) {
    item.clear();
    if (file.kind != FileKind::TextInput) return kBadFileMode;
    int error = 0;
    while (haveByte(file, error) && (peekByte(file) == ' ' || peekByte(file) == '\t')) ++file.input.pos;
    if (!haveByte(file, error)) return error ? error : kInputPastEnd;

    if (peekByte(file) == '"') {
        ++file.input.pos;
        for (;;) {
            if (!haveByte(file, error)) return error;
            unsigned char c = peekByte(file);
            if (c == '"') {
                ++file.input.pos;
                break;
            }
            // An unclosed quote ends with its line.
            if (takeLineEnd(file, error)) return 0;
            appendCapped(item, c);
            ++file.input.pos;
        }
        // Whatever follows the closing quote up to the separator is dropped.
        for (;;) {
            if (takeLineEnd(file, error)) return 0;
            if (!haveByte(file, error)) return error;
            unsigned char c = peekByte(file);
            ++file.input.pos;
            if (c == ',') return 0;
        }
    }

    for (;;) {
        if (takeLineEnd(file, error)) break;
        if (!haveByte(file, error)) break;
        unsigned char c = peekByte(file);
        ++file.input.pos;
        if (c == ',') break;
        appendCapped(item, c);
    }
    std::size_t end = item.find_last_not_of(" \t");
    item.erase(end == std::string::npos ? 0 : end + 1);
    return error;
}

}  // namespace qv::platform
