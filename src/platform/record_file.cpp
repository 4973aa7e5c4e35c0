// Files of fixed-length records: random access, created by their first
// write, locked for a function that walks or changes them, read in blocks
// while locked, and their appends gathered into blocks.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file_kinds.h"
#include "platform/path_errors.h"

namespace qv::platform {

namespace {

constexpr int kDefaultRecordLength = 128;

// Files under a lock are read, and their gathered appends written, in
// blocks of this size.
constexpr std::size_t kRecordBlock = 64 * 1024;
std::size_t gatherBytes = kRecordBlock;

long long gatheredEnd(const File& file) {
    return file.records.gatheredOffset + static_cast<long long>(file.records.gathered.size());
}

bool underLock(const File& file) { return file.fd >= 0 && file.lock != Lock::None; }

void dropReadAhead(File& file) {
    file.records.readAhead.clear();
    file.records.readAheadOffset = 0;
}

// The bytes of the read-ahead block at [at, at + length), or nullptr when
// the block does not hold all of them.
const char* inReadAhead(const File& file, long long at, std::size_t length) {
    const RecordPart& r = file.records;
    if (r.readAhead.empty() || at < r.readAheadOffset ||
        at + static_cast<long long>(length) > r.readAheadOffset + static_cast<long long>(r.readAhead.size()))
        return nullptr;
    return r.readAhead.data() + (at - r.readAheadOffset);
}

// What a write at [at, at + length) did to the copy of the disk.
void writtenOver(File& file, long long at, std::string_view bytes) {
    if (file.records.readAhead.empty()) return;
    const long long blockEnd = file.records.readAheadOffset + static_cast<long long>(file.records.readAhead.size());
    if (at + static_cast<long long>(bytes.size()) <= file.records.readAheadOffset || at >= blockEnd) return;
    if (char* copy = const_cast<char*>(inReadAhead(file, at, bytes.size()))) {
        std::memcpy(copy, bytes.data(), bytes.size());
    } else {
        dropReadAhead(file);
    }
}

// One record written straight to the disk, whole or not at all: a write
// that fails half-way (a disk filling up, a device error) puts back what
// the file held.
int writeThrough(File& file, long long at, std::string_view record) {
    long long size = 0;
    bool known = true;
    if (underLock(file)) {
        size = file.records.diskLength;
    } else {
        struct stat st{};
        known = ::fstat(file.fd, &st) == 0;
        size = known ? static_cast<long long>(st.st_size) : 0;
    }
    std::string old;
    if (known && size > at) {
        const std::size_t oldLength = std::min<std::size_t>(record.size(), static_cast<std::size_t>(size - at));
        if (const char* copy = inReadAhead(file, at, oldLength)) {
            old.assign(copy, oldLength);
        } else {
            old.resize(oldLength);
            std::size_t got = 0;
            if (readAt(file.fd, old.data(), oldLength, at, got) != 0 || got != oldLength) old.clear();
        }
    }
    const int error = writeAllAt(file.fd, record, static_cast<off_t>(at));
    if (error != 0) {
        if (known) {
            if (!old.empty()) writeAllAt(file.fd, old, static_cast<off_t>(at));
            if (size < at + static_cast<long long>(record.size())) {
                // A cut that fails as well leaves nothing more to do; the error stands.
                [[maybe_unused]] const int cut = ::ftruncate(file.fd, static_cast<off_t>(size));
            }
        }
        dropReadAhead(file);
        return error;
    }
    writtenOver(file, at, record);
    file.records.diskLength = std::max(file.records.diskLength, at + static_cast<long long>(record.size()));
    return 0;
}

// Takes a record into the gathered block when it goes there: over a
// gathered record, right after the block, or as the start of a block at
// the end of the file's whole records. True when it was taken (the block
// may then be due: `error` is the result of writing it).
bool gatherRecord(File& file, long long at, std::string_view record, int& error) {
    error = 0;
    const long long length = static_cast<long long>(record.size());
    if (!file.records.gathered.empty()) {
        if (at >= file.records.gatheredOffset && at + length <= gatheredEnd(file)) {
            const std::size_t into = static_cast<std::size_t>(at - file.records.gatheredOffset);
            file.records.gathered.replace(into, record.size(), record);
            return true;
        }
        if (at != gatheredEnd(file)) {
            // Before the block the file is written as always; beyond it the
            // block goes first, so that the disk keeps the order of writes.
            if (at < file.records.gatheredOffset) return false;
            if ((error = flushRecords(file)) != 0) return true;
        }
    }
    if (file.records.gathered.empty()) {
        const long long wholeEnd = file.records.diskLength / length * length;
        if (at < wholeEnd) return false;
        file.records.gatheredOffset = at;
        file.records.gatheredTail.clear();
        if (at < file.records.diskLength) {
            // The cut-off record that the block writes over comes back if it fails.
            file.records.gatheredTail.resize(static_cast<std::size_t>(file.records.diskLength - at));
            std::size_t got = 0;
            std::string& tail = file.records.gatheredTail;
            if ((error = readAt(file.fd, tail.data(), tail.size(), at, got)) != 0) {
                file.records.gatheredTail.clear();
                return true;
            }
        }
    }
    file.records.gathered.append(record);
    if (file.records.gathered.size() >= gatherBytes) error = flushRecords(file);
    return true;
}

}  // namespace

int openRecords(File& file, const std::string& path, int recordLength) {
    file.records.length = recordLength > 0 ? recordLength : kDefaultRecordLength;
    const int openError = injectedOpenError();
    int fd = openError ? -1 : ::open(path.c_str(), O_RDWR | kInputFlags);
    if (fd < 0 && (openError || errno == EACCES || errno == EROFS || errno == EPERM)) {
        // A read-only data file can still be read; writes report kPermissionDenied.
        fd = ::open(path.c_str(), O_RDONLY | kInputFlags);
        file.records.readOnly = fd >= 0;
    }
    if (fd < 0) {
        int err = errno;
        if (err == ENOENT && !path.empty() && isDirectory(directoryOf(path))) {
            // A missing data file reads as empty; the first write creates it.
            file.records.createOnWrite = true;
            file.kind = FileKind::Records;
            return 0;
        }
        return errorForPath(err, path);
    }
    if (const int error = keepOrdinaryFile(fd); error != 0) {
        file.records.readOnly = false;
        return error;
    }
    file.fd = fd;
    file.kind = FileKind::Records;
    return 0;
}

int syncRecords(File& file) {
    if (file.fd < 0) return 0;
    if (const int error = flushRecords(file); error != 0) return error;
    return syncDescriptor(file.fd);
}

int closeRecords(File& file) { return closeDescriptor(file, flushRecords(file)); }

int lockFile(File& file, Lock kind) {
    if (kind == Lock::None) {
        unlockFile(file);
        return 0;
    }
    if (file.mode != OpenMode::Random && file.fd < 0) return kBadFileNumber;
    if (file.fd < 0) {
        // Nothing to read in a file that does not exist yet.
        if (kind == Lock::Shared) return 0;
        if (const int error = injectedOpenError(); error != 0) return error;
        int fd = ::open(file.path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            file.records.createdHere = true;
        } else if (errno == EEXIST) {
            fd = ::open(file.path.c_str(), O_RDWR | kInputFlags);
            if (fd >= 0) {
                if (const int error = keepOrdinaryFile(fd); error != 0) return error;
            }
        }
        if (fd < 0) return errorForPath(errno, file.path);
        file.fd = fd;
        file.records.createOnWrite = false;
    }
    if (const int error = flushRecords(file); error != 0) return error;
    file.records.gathering = file.records.gathering && kind == Lock::Exclusive;
    // Another program may write the file between two locks (a change of
    // lock may let go of the old one first): what was read goes.
    dropReadAhead(file);
    const int operation = (kind == Lock::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    int r;
    do {
        r = ::flock(file.fd, operation);
    } while (r != 0 && errno == EINTR);
    if (r != 0 && errno == EWOULDBLOCK) {
        // A lock that could not be changed may have been dropped.
        file.lock = Lock::None;
        file.records.gathering = false;
        return kFileInUse;
    }
    // A file system that keeps no locks cannot be shared safely either way;
    // refusing every function there would help nobody.
    struct stat st{};
    if (::fstat(file.fd, &st) != 0) {
        const int error = errorNumberOf(errno);
        ::flock(file.fd, LOCK_UN);
        file.lock = Lock::None;
        return error;
    }
    file.records.diskLength = static_cast<long long>(st.st_size);
    file.lock = kind;
    return 0;
}

void unlockFile(File& file) {
    flushRecords(file);
    dropReadAhead(file);
    file.records.gathering = false;
    if (file.fd >= 0 && file.lock != Lock::None) ::flock(file.fd, LOCK_UN);
    file.lock = Lock::None;
}

int openExistingRecords(File& file, const std::string& path, int recordLength) {
    const int error = openFile(file, path, OpenMode::Random, recordLength);
    if (error != 0 || !file.records.createOnWrite) return error;
    closeFile(file);
    return kFileNotFound;
}

int readRecord(File& file, long recordNumber, std::string& bytes) {
    bytes.clear();
    if (file.kind != FileKind::Records) return kBadFileMode;
    if (recordNumber < 1) return kBadFileData;
    if (file.fd < 0) return 0;  // not created yet: every record is beyond the end
    const std::size_t length = static_cast<std::size_t>(file.records.length);
    const long long at = static_cast<long long>(recordNumber - 1) * static_cast<long long>(length);
    RecordPart& r = file.records;
    if (!r.gathered.empty() && at >= r.gatheredOffset && at + static_cast<long long>(length) <= gatheredEnd(file)) {
        bytes.assign(r.gathered, static_cast<std::size_t>(at - r.gatheredOffset), length);
        return 0;
    }
    std::size_t got = 0;
    if (underLock(file)) {
        // No other program writes the file while it is locked: a block
        // read once serves the records that follow.
        const char* copy = inReadAhead(file, at, length);
        if (!copy) {
            r.readAhead.resize(std::max(kRecordBlock, length));
            const int error = readAt(file.fd, r.readAhead.data(), r.readAhead.size(), at, got);
            r.readAhead.resize(error == 0 ? got : 0);
            r.readAheadOffset = at;
            if (error != 0) return error;
        }
        const long long blockEnd = r.readAheadOffset + static_cast<long long>(r.readAhead.size());
        got = std::min(length, static_cast<std::size_t>(blockEnd - at));
        if (got > 0) bytes.assign(r.readAhead.data() + (at - r.readAheadOffset), got);
    } else {
        bytes.resize(length);
        if (const int error = readAt(file.fd, bytes.data(), length, at, got); error != 0) {
            bytes.clear();
            return error;
        }
        bytes.resize(got);
    }
    // A record cut short by the end of the file reads zero-filled.
    if (got > 0) bytes.resize(length, '\0');
    return 0;
}

int readRecords(File& file, long firstRecord, long count, std::string& bytes) {
    bytes.clear();
    if (file.kind != FileKind::Records) return kBadFileMode;
    if (firstRecord < 1 || count < 0) return kBadFileData;
    if (file.fd < 0 || count == 0) return 0;
    if (const int error = flushRecords(file); error != 0) return error;
    const std::size_t length = static_cast<std::size_t>(file.records.length);
    bytes.resize(static_cast<std::size_t>(count) * length);
    std::size_t got = 0;
    const long long at = static_cast<long long>(firstRecord - 1) * static_cast<long long>(length);
    if (const int error = readAt(file.fd, bytes.data(), bytes.size(), at, got); error != 0) {
        bytes.clear();
        return error;
    }
    bytes.resize((got + length - 1) / length * length, '\0');
    return 0;
}

int writeRecord(File& file, long recordNumber, std::string_view bytes) {
    if (file.kind != FileKind::Records) return kBadFileMode;
    if (recordNumber < 1) return kBadFileData;
    // Opened for reading only: the write would fail as a bad file number.
    if (file.records.readOnly) return kPermissionDenied;
    if (file.fd < 0) {
        if (const int error = injectedOpenError(); error != 0) return error;
        int fd = ::open(file.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) return errorForPath(errno, file.path);
        file.fd = fd;
        file.records.createOnWrite = false;
    }
    const std::size_t length = static_cast<std::size_t>(file.records.length);
    // A whole record is written as it is; only another length is cut or
    // zero-filled into a copy.
    std::string fitted;
    std::string_view record = bytes;
    if (bytes.size() != length) {
        fitted.assign(bytes.substr(0, std::min(bytes.size(), length)));
        fitted.resize(length, '\0');
        record = fitted;
    }
    const long long at = static_cast<long long>(recordNumber - 1) * static_cast<long long>(length);
    int error = 0;
    if (file.records.gathering && gatherRecord(file, at, record, error)) return error;
    return writeThrough(file, at, record);
}

void gatherAppends(File& file) {
    if (file.kind == FileKind::Records && file.fd >= 0 && file.lock == Lock::Exclusive) file.records.gathering = true;
}

int flushRecords(File& file) {
    RecordPart& r = file.records;
    if (r.gathered.empty()) return 0;
    // The block goes where this handle left the end of the file; a look at
    // the disk per block finds another program's change.
    struct stat st{};
    int error = 0;
    if (::fstat(file.fd, &st) != 0) {
        error = errorNumberOf(errno);
    } else if (st.st_nlink == 0 || static_cast<long long>(st.st_size) != r.diskLength) {
        error = kBadFileData;
    } else {
        std::size_t written = 0;
        error = writeAllAt(file.fd, r.gathered, static_cast<off_t>(r.gatheredOffset), written);
        if (error != 0) {
            // The whole records that reached the disk stay; the file ends
            // after them, or as it was when none of them goes past its end.
            const std::size_t length = static_cast<std::size_t>(file.records.length);
            const long long kept = r.gatheredOffset + static_cast<long long>(written / length * length);
            if (kept > r.diskLength) {
                r.diskLength = kept;
            } else if (!r.gatheredTail.empty()) {
                writeAllAt(file.fd, r.gatheredTail, static_cast<off_t>(r.gatheredOffset));
            }
            // A cut that fails as well leaves nothing more to do; the error stands.
            [[maybe_unused]] const int cut = ::ftruncate(file.fd, static_cast<off_t>(r.diskLength));
        }
    }
    if (error == 0) {
        writtenOver(file, r.gatheredOffset, r.gathered);
        r.diskLength = std::max(r.diskLength, gatheredEnd(file));
    } else {
        dropReadAhead(file);
    }
    r.gathered.clear();
    r.gatheredTail.clear();
    return error;
}

int fileLength(const File& file, long long& length) {
    length = 0;
    if (file.fd < 0) return file.isOpen() ? 0 : kBadFileNumber;
    if (underLock(file)) {
        const RecordPart& r = file.records;
        length = r.gathered.empty() ? r.diskLength : std::max(r.diskLength, gatheredEnd(file));
        return 0;
    }
    struct stat st{};
    if (::fstat(file.fd, &st) != 0) return errorNumberOf(errno);
    length = static_cast<long long>(st.st_size);
    return 0;
}

int truncateFile(File& file, long long length) {
    if (file.fd < 0) return 0;
    length = std::max(length, 0LL);
    if (!file.records.gathered.empty()) {
        if (length <= file.records.gatheredOffset) {
            // Gathered records cut away never need to reach the disk.
            file.records.gathered.clear();
            file.records.gatheredTail.clear();
        } else if (const int error = flushRecords(file); error != 0) {
            return error;
        }
    }
    dropReadAhead(file);
    if (::ftruncate(file.fd, static_cast<off_t>(length)) != 0) return errorNumberOf(errno);
    file.records.diskLength = length;
    return 0;
}

void gatherLimit(std::size_t bytes) { gatherBytes = bytes > 0 ? bytes : kRecordBlock; }

}  // namespace qv::platform
