// Files by kind: openFile picks the kind by the name and the mode, and each
// operation goes to the source of that kind (file_kinds.h). Here too are
// what the kinds share (descriptors, whole writes, the test seam) and the
// operations on names and directories.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/file_kinds.h"
#include "platform/path_errors.h"

namespace qv::platform {

namespace {

// The faults of the test seam (failWriteAfter, failOpenForWrite).
struct InjectedFaults {
    int writesLeft = 0;
    int writeError = 0;
    int openError = 0;
};
InjectedFaults injected;

bool isOutputMode(OpenMode mode) {
    return mode == OpenMode::Output || mode == OpenMode::Append || mode == OpenMode::Staged;
}

}  // namespace

// ---- what the kinds share ---------------------------------------------------

const int kInputFlags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

int injectedOpenError() { return injected.openError; }

std::size_t injectedWriteLimit(std::size_t size, int& error) {
    error = 0;
    if (injected.writesLeft <= 0 || --injected.writesLeft > 0) return size;
    error = injected.writeError;
    return size / 2;
}

bool isDeviceName(std::string_view name, std::string_view device) {
    return name.size() == device.size() && std::equal(name.begin(), name.end(), device.begin(), [](char a, char b) {
               return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
           });
}

std::string directoryOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool isDirectory(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int errorForPath(int errnoValue, const std::string& path) {
    if (errnoValue == ENOENT) {
        if (path.empty()) return kBadFileName;
        return isDirectory(directoryOf(path)) ? kFileNotFound : kPathNotFound;
    }
    return errorNumberOf(errnoValue);
}

// A printer command that exits early must not end the program: its write
// then fails with EPIPE and is reported as an I/O error. Likewise a write
// past the file-size limit fails with EFBIG (disk full) instead of killing
// the program with SIGXFSZ.
void ignoreWriteSignals() {
    static bool done = false;
    if (done) return;
    struct sigaction sa{};
    sa.sa_handler = SIG_IGN;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGPIPE, &sa, nullptr);
    sigaction(SIGXFSZ, &sa, nullptr);
    done = true;
}

int writeAll(int fd, std::string_view bytes) {
    int fault = 0;
    const char* p = bytes.data();
    std::size_t left = injectedWriteLimit(bytes.size(), fault);
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errorNumberOf(errno);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return fault;
}

// `written` is how many of the bytes reached the file, also when it fails.
int writeAllAt(int fd, std::string_view bytes, off_t offset, std::size_t& written) {
    int fault = 0;
    written = 0;
    std::size_t left = injectedWriteLimit(bytes.size(), fault);
    while (left > 0) {
        ssize_t n = ::pwrite(fd, bytes.data() + written, left, offset + static_cast<off_t>(written));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errorNumberOf(errno);
        }
        written += static_cast<std::size_t>(n);
        left -= static_cast<std::size_t>(n);
    }
    return fault;
}

int writeAllAt(int fd, std::string_view bytes, off_t offset) {
    std::size_t written = 0;
    return writeAllAt(fd, bytes, offset, written);
}

// Input is taken from ordinary files only: a device or a pipe could block
// the open or the reads for ever, or never end. The open itself does not
// wait (O_NONBLOCK) and takes no terminal; afterwards reads block as usual.
int keepOrdinaryFile(int fd) {
    struct stat st{};
    int error = 0;
    if (::fstat(fd, &st) != 0) {
        error = errorNumberOf(errno);
    } else if (S_ISDIR(st.st_mode)) {
        error = kPathFileAccess;
    } else if (!S_ISREG(st.st_mode)) {
        error = kBadFileName;
    } else {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    if (error != 0) ::close(fd);
    return error;
}

// Reads from offset into `into` until `length` bytes or the end of the file.
int readAt(int fd, char* into, std::size_t length, long long offset, std::size_t& got) {
    got = 0;
    while (got < length) {
        const ssize_t n = ::pread(fd, into + got, length - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errorNumberOf(errno);
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return 0;
}

int syncDescriptor(int fd) {
    if (fd < 0) return 0;
    int r;
    do {
        r = ::fsync(fd);
    } while (r != 0 && errno == EINTR);
    if (r != 0 && errno != EINVAL && errno != EROFS) return errorNumberOf(errno);
    return 0;
}

int closeDescriptor(File& file, int result) {
    if (file.fd >= 0 && ::close(file.fd) != 0 && errno != EINTR && result == 0) result = errorNumberOf(errno);
    file.fd = -1;
    return result;
}

// ---- files by kind ------------------------------------------------------------

int openFile(File& file, const std::string& path, OpenMode mode, int recordLength) {
    closeFile(file);
    ignoreWriteSignals();
    file.mode = mode;
    file.path = path;

    const bool output = isOutputMode(mode);
    if (isScreenDevice(path)) {
        if (!output) return kBadFileMode;
        file.kind = FileKind::Screen;
        return 0;
    }
    if (int port = printerPort(path)) {
        if (!output) return kBadFileMode;
        return openPrinter(file, port);
    }
    if (path.empty()) return kBadFileName;
    if (mode == OpenMode::Random) return openRecords(file, path, recordLength);
    if (mode == OpenMode::Input) return openTextInput(file, path);
    if (const int error = injectedOpenError(); error != 0) return error;
    return openOutput(file, path);
}

int closeFile(File& file) {
    std::string unused;
    return closeFile(file, unused);
}

int closeFile(File& file, std::string& commandMessage) {
    std::string written;
    return closeFile(file, commandMessage, written);
}

int closeFile(File& file, std::string& commandMessage, std::string& written) {
    CloseReport report;
    int result = 0;
    switch (file.kind) {
        case FileKind::Printer:
        case FileKind::Pdf: result = closePrinter(file, report); break;
        case FileKind::Records: result = closeRecords(file); break;
        case FileKind::Output: result = closeOutput(file); break;
        case FileKind::Screen:
        case FileKind::TextInput:
        case FileKind::Closed: result = closeDescriptor(file, 0); break;
    }
    file = File{};
    commandMessage = std::move(report.commandMessage);
    written = std::move(report.written);
    return result;
}

int writeText(File& file, std::string_view bytes) {
    switch (file.kind) {
        case FileKind::Screen: return writeToScreen(bytes);
        case FileKind::Printer:
        case FileKind::Pdf: return writeToPrinter(file, bytes);
        case FileKind::Output: return writeToOutput(file, bytes);
        case FileKind::TextInput:
        case FileKind::Records: return kBadFileMode;
        case FileKind::Closed: break;
    }
    return kBadFileNumber;
}

int syncFile(File& file) {
    switch (file.kind) {
        case FileKind::Printer:
        case FileKind::Pdf: return syncPrinter(file);
        case FileKind::Records: return syncRecords(file);
        case FileKind::Output:
        case FileKind::TextInput: return syncDescriptor(file.fd);
        case FileKind::Screen:
        case FileKind::Closed: break;
    }
    return 0;
}

bool fileStillNamed(const File& file) {
    struct stat st{};
    return file.fd < 0 || ::fstat(file.fd, &st) != 0 || st.st_nlink > 0;
}


// ---- names and directories ---------------------------------------------------

bool sameDirectory(const std::string& a, const std::string& b) {
    struct stat sa{}, sb{};
    if (::stat(a.empty() ? "." : a.c_str(), &sa) != 0 || ::stat(b.empty() ? "." : b.c_str(), &sb) != 0)
        return a == b;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int discardOutput(const std::string& path) {
    if (path.empty()) return kBadFileName;
    // A device name is the device, whatever file of that name is here.
    if (isScreenDevice(path) || printerPort(path) != 0) return 0;
    struct stat link{}, target{};
    if (::lstat(path.c_str(), &link) != 0) return errorForPath(errno, path);
    if (S_ISLNK(link.st_mode)) {
        // What the link leads to goes if it is an ordinary file; the link
        // stays, so that the next output goes where it pointed.
        char resolved[PATH_MAX];
        if (::stat(path.c_str(), &target) != 0 || !S_ISREG(target.st_mode) || !::realpath(path.c_str(), resolved))
            return 0;
        return ::unlink(resolved) == 0 ? 0 : errorForPath(errno, resolved);
    }
    if (!S_ISREG(link.st_mode)) return 0;
    return deleteFile(path);
}

bool fileExists(const std::string& path) {
    struct stat st{};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string absolutePath(const std::string& path) {
    if (path.empty()) return path;
    char resolved[PATH_MAX];
    if (!::realpath(directoryOf(path).c_str(), resolved)) return path;
    const std::string directory = resolved;
    return (directory == "/" ? "" : directory) + "/" + path.substr(path.find_last_of('/') + 1);
}

int syncDirectoryOf(const std::string& path) {
    const int fd = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errorNumberOf(errno);
    const int error = syncDescriptor(fd);
    ::close(fd);
    return error;
}

int deleteFile(const std::string& path) {
    if (path.empty()) return kBadFileName;
    if (::unlink(path.c_str()) != 0) return errorForPath(errno, path);
    return 0;
}

int listDirectory(const std::string& path, std::vector<std::string>& names) {
    names.clear();
    DIR* dir = ::opendir(path.empty() ? "." : path.c_str());
    if (!dir) {
        int err = errno;
        return err == ENOENT ? kPathNotFound : errorNumberOf(err);
    }
    errno = 0;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(std::move(name));
    }
    int err = errno;
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return err ? errorNumberOf(err) : 0;
}

int makeDirectory(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) == 0) return 0;
    const int err = errno;
    struct stat st {};
    if (err == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
    return errorForPath(err, path);
}

void failWriteAfter(int n, int error) {
    injected.writesLeft = std::max(n, 0);
    injected.writeError = error;
}

void failOpenForWrite(int error) { injected.openError = error; }


}  // namespace qv::platform
