#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "platform/path_errors.h"
#include "platform/pdf_renderer.h"

namespace qv::platform {

namespace {

constexpr int kBadFileMode = 54;
constexpr int kPastEnd = 62;
constexpr int kBadRecordNumber = 63;
constexpr int kBadFileName = 64;
constexpr int kPathNotFound = 76;

// Sequential input is read in chunks of this size; a line or item longer
// than the cap keeps its first kMaxLine bytes and the rest is skipped.
constexpr std::size_t kChunk = 64 * 1024;
constexpr std::size_t kMaxLine = kMaxLineLength;

constexpr int kDefaultRecordLength = 128;
constexpr int kReadOnly = 70;

// Random files under a lock are read, and their gathered appends written,
// in blocks of this size.
constexpr std::size_t kRecordBlock = 64 * 1024;
std::size_t gatherBytes = kRecordBlock;

// The faults of the test seam (failWriteAfter, failOpenForWrite).
struct InjectedFaults {
    int writesLeft = 0;
    int writeError = 0;
    int openError = 0;
};
InjectedFaults injected;

// Bytes of a write that reach the disk: all of them, or half when this
// write is the one that the seam fails (its error in `error`).
std::size_t injectedWriteLimit(std::size_t size, int& error) {
    error = 0;
    if (injected.writesLeft <= 0 || --injected.writesLeft > 0) return size;
    error = injected.writeError;
    return size / 2;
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

std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// Printer port (1-3) of a device name, 0 when the name is no printer.
int printerPort(const std::string& path) {
    std::string name = upper(path);
    if (name == "PRN" || name == "PRN:") return 1;
    if (name.size() >= 4 && name.compare(0, 3, "LPT") == 0 && name[3] >= '1' && name[3] <= '3' &&
        (name.size() == 4 || (name.size() == 5 && name[4] == ':')))
        return name[3] - '0';
    return 0;
}

bool isScreenDevice(const std::string& path) {
    std::string name = upper(path);
    return name == "SCRN:" || name == "SCRN";
}

// ---- screen device ---------------------------------------------------------

// The cursor stays on column 80 after the last cell of a row is written and
// moves on only when the next character comes, so that an 80-character line
// followed by CR LF does not leave an empty row.
bool screenWrapPending = false;

void scrollScreenUp() {
    auto& cells = screenBuffer().cells;
    std::copy(cells.begin() + kColumns, cells.end(), cells.begin());
    std::fill(cells.end() - kColumns, cells.end(), Cell{' ', 7});
}

void screenNewLine() {
    auto& b = screenBuffer();
    b.cursorColumn = 1;
    if (b.cursorRow >= kRows) {
        b.cursorRow = kRows;
        scrollScreenUp();
    } else {
        ++b.cursorRow;
    }
    screenWrapPending = false;
}

void screenPut(unsigned char ch) {
    auto& b = screenBuffer();
    b.cursorRow = std::clamp(b.cursorRow, 1, kRows);
    b.cursorColumn = std::clamp(b.cursorColumn, 1, kColumns);
    switch (ch) {
        case '\r':
            b.cursorColumn = 1;
            screenWrapPending = false;
            return;
        case '\n':
            screenNewLine();
            return;
        case '\t': {
            int spaces = 8 - (b.cursorColumn - 1) % 8;
            for (int i = 0; i < spaces; ++i) screenPut(' ');
            return;
        }
        default:
            break;
    }
    if (screenWrapPending) screenNewLine();
    b.at(b.cursorRow, b.cursorColumn) = Cell{ch, 7};
    if (b.cursorColumn == kColumns) {
        screenWrapPending = true;
    } else {
        ++b.cursorColumn;
    }
}

// ---- printer ---------------------------------------------------------------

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

int startPrinterCommand(File& file, const std::string& command) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return errorNumberOf(errno);
    // The command's standard error goes into a file in memory, which never
    // fills as a pipe would, so a command that says a lot cannot stall
    // while the program writes to it; its first line explains a failure.
    // Without one, what it says is lost, not the output.
    const int message = ::memfd_create("printer-command-stderr", MFD_CLOEXEC);
    pid_t pid = ::fork();
    if (pid < 0) {
        int err = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        if (message >= 0) ::close(message);
        return errorNumberOf(err);
    }
    if (pid == 0) {
        // Child: a process group of its own, so that stopping it ends what
        // its shell started too. The output arrives on stdin; what the
        // command prints on its standard output would land on the program's
        // screen, so it goes nowhere.
        ::setpgid(0, 0);
        ::dup2(fds[0], 0);
        int devNull = ::open("/dev/null", O_WRONLY);
        if (devNull >= 0) ::dup2(devNull, 1);
        const int said = message >= 0 ? message : devNull;
        if (said >= 0) ::dup2(said, 2);
        struct sigaction sa{};
        sa.sa_handler = SIG_DFL;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGPIPE, &sa, nullptr);
        sigaction(SIGXFSZ, &sa, nullptr);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::setpgid(pid, pid);  // either side may be first
    ::close(fds[0]);
    // Never blocked by a command that does not read: writes wait in poll,
    // asking keepWaiting.
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    file.fd = fds[1];
    file.pipePid = pid;
    file.messageFd = message;
    return 0;
}

// Waits on a printer command are looked at every few milliseconds and put
// to keepWaiting about every 100 ms.
constexpr int kCommandLookMs = 5;
constexpr int kLooksPerAsk = 20;

bool stillWanted(File& file) { return !file.keepWaiting || file.keepWaiting(); }

// Ends the printer command and everything its shell started: asked to end,
// then killed when it has not within two seconds. Nothing it was sent
// counts as printed.
int stopCommand(File& file) {
    const pid_t pid = file.pipePid;
    ::kill(-pid, SIGTERM);
    ::kill(pid, SIGTERM);
    int status = 0;
    pid_t r = 0;
    for (int look = 0; look < 2000 / kCommandLookMs; ++look) {
        r = ::waitpid(pid, &status, WNOHANG);
        if (r != 0 && !(r < 0 && errno == EINTR)) break;
        ::poll(nullptr, 0, kCommandLookMs);
    }
    if (r == 0) {
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        do {
            r = ::waitpid(pid, &status, 0);
        } while (r < 0 && errno == EINTR);
    }
    if (file.fd >= 0) ::close(file.fd);
    file.fd = -1;
    file.pipePid = -1;
    file.commandStopped = true;
    return kStopped;
}

// Writes to a printer command, which may take its input slowly or never.
int writeToCommand(File& file, std::string_view bytes) {
    int fault = 0;
    const char* p = bytes.data();
    std::size_t left = injectedWriteLimit(bytes.size(), fault);
    for (int look = 1; left > 0; ++look) {
        const ssize_t n = ::write(file.fd, p, left);
        if (n >= 0) {
            p += n;
            left -= static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN) return errorNumberOf(errno);
        pollfd out{file.fd, POLLOUT, 0};
        ::poll(&out, 1, kCommandLookMs);
        if (look % kLooksPerAsk == 0 && !stillWanted(file)) return stopCommand(file);
    }
    return fault;
}

}  // namespace

std::string firstLineWithText(int fd) {
    constexpr std::size_t kLooked = 4096;
    std::string said(kLooked, '\0');
    ssize_t n;
    do {
        n = ::pread(fd, said.data(), kLooked, 0);
    } while (n < 0 && errno == EINTR);
    said.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    for (std::size_t start = 0; start < said.size();) {
        std::size_t end = said.find('\n', start);
        if (end == std::string::npos) end = said.size();
        std::string line = said.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t\r") != std::string::npos) return line;
        start = end + 1;
    }
    return {};
}

namespace {

// Waits until the printer command has read what was sent to it. A command
// that ends first has not printed the rest: 57, as a faulty device.
int waitUntilTaken(File& file) {
    for (int look = 1;; ++look) {
        int unread = 0;
        if (::ioctl(file.fd, FIONREAD, &unread) != 0 || unread <= 0) return 0;
        siginfo_t info{};
        // Looked at, not reaped: closeFile still waits for its exit status.
        if (::waitid(P_PID, static_cast<id_t>(file.pipePid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == file.pipePid)
            return kIoError;
        ::poll(nullptr, 0, kCommandLookMs);
        if (look % kLooksPerAsk == 0 && !stillWanted(file)) return stopCommand(file);
    }
}

// Waits until the printer command has exited; its status in `status`.
int waitForExit(File& file, int& status) {
    for (int look = 1;; ++look) {
        const pid_t r = ::waitpid(file.pipePid, &status, WNOHANG);
        if (r == file.pipePid) return 0;
        if (r < 0 && errno != EINTR) return errorNumberOf(errno);
        ::poll(nullptr, 0, kCommandLookMs);
        if (look % kLooksPerAsk == 0 && !stillWanted(file)) return stopCommand(file);
    }
}

int writeAll(int fd, std::string_view bytes);

// A PDF destination takes the output in memory; its file or command is
// used when it is closed. A file in a directory that does not exist is a
// printer that is not there, as for a printer file.
int openPdfDocument(File& file, const std::string& target) {
    if (target.empty() || target == "|") return kBadFileName;
    if (target[0] != '|' && !isDirectory(directoryOf(target))) return kDeviceUnavailable;
    file.pdf = true;
    file.pdfTarget = target;
    return 0;
}

// FILE, or FILE with -2, -3, ... before its extension: the first name that
// is free, opened for writing (created here, so that no other writer takes
// it meanwhile).
int createFreeName(const std::string& path, std::string& name, int& fd) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot <= base) dot = path.size();
    for (int n = 1; n < 10000; ++n) {
        name = n == 1 ? path : path.substr(0, dot) + "-" + std::to_string(n) + path.substr(dot);
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return 0;
        if (errno != EEXIST) {
            const int err = errno;
            return err == ENOENT || err == ENOTDIR ? kDeviceUnavailable : errorForPath(err, name);
        }
    }
    return errorNumberOf(EEXIST);
}

// Renders the collected output (pdf_renderer) and sends the document on:
// into a new file (its name in `written`), or to a printer command that the
// file then holds as any printer command, for closeFile to wait for. A
// renderer that failed says why in `said`.
int finishPdfDocument(File& file, std::string& written, std::string& said) {
    std::string document;
    if (const int error = renderPdfDocument(file.pdfBytes, document, said); error != 0) return error;
    file.pdfBytes.clear();
    if (file.pdfTarget[0] == '|') {
        if (const int error = startPrinterCommand(file, file.pdfTarget.substr(1)); error != 0) return error;
        const int error = writeToCommand(file, document);
        if (error == kStopped) return error;
        if (error != 0) file.commandRefused = true;
        return 0;
    }
    std::string name;
    int fd = -1;
    if (const int error = createFreeName(file.pdfTarget, name, fd); error != 0) return error;
    int error = writeAll(fd, document);
    if (::close(fd) != 0 && errno != EINTR && error == 0) error = errorNumberOf(errno);
    if (error != 0) {
        ::unlink(name.c_str());  // half a document prints nothing
        return error;
    }
    written = name;
    return 0;
}

int openPrinter(File& file, int port) {
    const std::string variable = "QV7LPT" + std::to_string(port);
    const char* value = std::getenv(variable.c_str());
    std::string destination = value ? value : "";
    if (destination.compare(0, 4, "pdf:") == 0) return openPdfDocument(file, destination.substr(4));
    if (!destination.empty() && destination[0] == '|') return startPrinterCommand(file, destination.substr(1));
    if (destination.empty()) destination = "LPT" + std::to_string(port) + ".PRN";
    int fd = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) {
        int err = errno;
        return err == ENOENT || err == ENOTDIR ? kDeviceUnavailable : errorForPath(err, destination);
    }
    file.fd = fd;
    return 0;
}

// ---- sequential input ------------------------------------------------------

// Makes at least one unread byte available; false at the end of the input
// (or on a read error, which is left in `error`).
bool haveByte(File& file, int& error) {
    if (file.readPos < file.readBuffer.size()) return true;
    file.readBuffer.clear();
    file.readPos = 0;
    if (file.atEnd || file.fd < 0) return false;
    file.readBuffer.resize(kChunk);
    ssize_t n;
    do {
        n = ::read(file.fd, file.readBuffer.data(), kChunk);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        if (n < 0) error = errorNumberOf(errno);
        file.readBuffer.clear();
        file.atEnd = true;
        return false;
    }
    file.readBuffer.resize(static_cast<std::size_t>(n));
    file.bytesRead += n;
    if (file.readLimit > 0 && file.bytesRead > file.readLimit) {
        // Nothing of a file beyond the bound is taken.
        file.readBuffer.clear();
        error = kBadFileData;
        file.atEnd = true;
        return false;
    }
    return true;
}

unsigned char peekByte(const File& file) { return static_cast<unsigned char>(file.readBuffer[file.readPos]); }

// Consumes a line end (LF or CR LF) if one is next; true when it did.
bool takeLineEnd(File& file, int& error) {
    if (!haveByte(file, error)) return false;
    unsigned char c = peekByte(file);
    if (c == '\n') {
        ++file.readPos;
        return true;
    }
    if (c != '\r') return false;
    ++file.readPos;
    const bool sameChunk = file.readPos < file.readBuffer.size();
    if (haveByte(file, error) && peekByte(file) == '\n') {
        ++file.readPos;
        return true;
    }
    // A bare CR is text: put it back for the caller, in front of the next
    // chunk when the CR was the last byte of the previous one.
    if (sameChunk) {
        --file.readPos;
    } else {
        file.readBuffer.insert(file.readBuffer.begin() + static_cast<std::ptrdiff_t>(file.readPos), '\r');
    }
    return false;
}

void appendCapped(std::string& text, unsigned char c) {
    if (text.size() < kMaxLine) text.push_back(static_cast<char>(c));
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
        error = errorNumberOf(EISDIR);
    } else if (!S_ISREG(st.st_mode)) {
        error = kBadFileName;
    } else {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    if (error != 0) ::close(fd);
    return error;
}

constexpr int kInputFlags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

int openRandom(File& file, const std::string& path) {
    int fd = injected.openError ? -1 : ::open(path.c_str(), O_RDWR | kInputFlags);
    if (fd < 0 && (injected.openError || errno == EACCES || errno == EROFS || errno == EPERM)) {
        // A read-only data file can still be read; writes report 70.
        fd = ::open(path.c_str(), O_RDONLY | kInputFlags);
        file.readOnly = fd >= 0;
    }
    if (fd < 0) {
        int err = errno;
        if (err == ENOENT && !path.empty() && isDirectory(directoryOf(path))) {
            // A missing data file reads as empty; the first write creates it.
            file.createOnWrite = true;
            return 0;
        }
        return errorForPath(err, path);
    }
    if (const int error = keepOrdinaryFile(fd); error != 0) {
        file.readOnly = false;
        return error;
    }
    file.fd = fd;
    return 0;
}

int mode0666() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~static_cast<int>(mask);
}

// Gives a temporary file the mode of the file it replaces (new files get
// 0666 less the umask) and puts it on the disk.
int settleTemporary(int fd, const std::string& path) {
    struct stat old{};
    int mode = ::stat(path.c_str(), &old) == 0 ? static_cast<int>(old.st_mode & 07777) : mode0666();
    if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) return errorNumberOf(errno);
    if (::fsync(fd) != 0) return errorNumberOf(errno);
    return 0;
}

// A writer killed between naming its temporary and the rename leaves
// "<name>.<pid>-<n>"; such files of processes that no longer exist go.
void removeStaleTemporaries(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".";
    DIR* dir = ::opendir(directoryOf(path).c_str());
    if (!dir) return;
    auto digits = [](const std::string& t) {
        return !t.empty() && t.size() <= 9 && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        const std::size_t dash = rest.find('-');
        if (dash == std::string::npos || !digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1))) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(rest.substr(0, dash)));
        if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        ::unlinkat(::dirfd(dir), name.c_str(), 0);
    }
    ::closedir(dir);
}

bool unnamedFilesCanBeNamed() { return ::access("/proc/self/fd", X_OK) == 0; }

// An unnamed file of the directory of path (O_TMPFILE); -1 when the file
// system has none, -2 with the error in `error` when the directory refuses.
int createUnnamedFile(const std::string& path, int& error) {
    error = 0;
    if (!unnamedFilesCanBeNamed()) return -1;
    const std::string directory = directoryOf(path);
    const int fd = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return -1;
    error = errorForPath(errno, path);
    return -2;
}

int renameTemporary(const std::string& temp, const std::string& path) {
    if (::rename(temp.c_str(), path.c_str()) != 0) return errorForPath(errno, path);
    return 0;
}

// Gives a whole unnamed file its name, replacing the old file in one step:
// it is linked under an instant-long name of this process and renamed.
int nameUnnamedFile(int fd, const std::string& path) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    std::string temp;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = path + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
        temp.clear();
        if (errno != EEXIST) return errorForPath(errno, path);
    }
    if (temp.empty()) return errorNumberOf(EEXIST);
    const int error = renameTemporary(temp, path);
    if (error) ::unlink(temp.c_str());
    if (!error) removeStaleTemporaries(path);
    return error;
}

// The file that staged output replaces: the name itself, or the ordinary
// file a link leads to (the link stays). Empty when the output goes
// directly: to a device, a pipe or a link that leads nowhere.
std::string stagingTarget(const std::string& path) {
    struct stat link{}, target{};
    if (::lstat(path.c_str(), &link) != 0) return errno == ENOENT ? path : std::string();
    if (S_ISREG(link.st_mode)) return path;
    if (!S_ISLNK(link.st_mode) || ::stat(path.c_str(), &target) != 0 || !S_ISREG(target.st_mode)) return {};
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

int openStaged(File& file, const std::string& target) {
    int error = 0;
    int fd = createUnnamedFile(target, error);
    if (fd == -2) return error;
    if (fd < 0) {
        std::string temp = target + ".XXXXXX";
        fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0) return errorForPath(errno, target);
        file.stagedTemporary = temp;
    }
    file.fd = fd;
    file.staged = true;
    file.stagedTarget = target;
    return 0;
}

long long gatheredEnd(const File& file) {
    return file.gatheredOffset + static_cast<long long>(file.gathered.size());
}

bool underLock(const File& file) { return file.fd >= 0 && file.lock != Lock::None; }

void dropReadAhead(File& file) {
    file.readAhead.clear();
    file.readAheadOffset = 0;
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

// The bytes of the read-ahead block at [at, at + length), or nullptr when
// the block does not hold all of them.
const char* inReadAhead(const File& file, long long at, std::size_t length) {
    if (file.readAhead.empty() || at < file.readAheadOffset ||
        at + static_cast<long long>(length) > file.readAheadOffset + static_cast<long long>(file.readAhead.size()))
        return nullptr;
    return file.readAhead.data() + (at - file.readAheadOffset);
}

// What a write at [at, at + length) did to the copy of the disk.
void writtenOver(File& file, long long at, std::string_view bytes) {
    if (file.readAhead.empty()) return;
    const long long blockEnd = file.readAheadOffset + static_cast<long long>(file.readAhead.size());
    if (at + static_cast<long long>(bytes.size()) <= file.readAheadOffset || at >= blockEnd) return;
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
        size = file.diskLength;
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
    file.diskLength = std::max(file.diskLength, at + static_cast<long long>(record.size()));
    return 0;
}

// Takes a record into the gathered block when it goes there: over a
// gathered record, right after the block, or as the start of a block at
// the end of the file's whole records. True when it was taken (the block
// may then be due: `error` is the result of writing it).
bool gatherRecord(File& file, long long at, std::string_view record, int& error) {
    error = 0;
    const long long length = static_cast<long long>(record.size());
    if (!file.gathered.empty()) {
        if (at >= file.gatheredOffset && at + length <= gatheredEnd(file)) {
            file.gathered.replace(static_cast<std::size_t>(at - file.gatheredOffset), record.size(), record);
            return true;
        }
        if (at != gatheredEnd(file)) {
            // Before the block the file is written as always; beyond it the
            // block goes first, so that the disk keeps the order of writes.
            if (at < file.gatheredOffset) return false;
            if ((error = flushRecords(file)) != 0) return true;
        }
    }
    if (file.gathered.empty()) {
        const long long wholeEnd = file.diskLength / length * length;
        if (at < wholeEnd) return false;
        file.gatheredOffset = at;
        file.gatheredTail.clear();
        if (at < file.diskLength) {
            // The cut-off record that the block writes over comes back if it fails.
            file.gatheredTail.resize(static_cast<std::size_t>(file.diskLength - at));
            std::size_t got = 0;
            if ((error = readAt(file.fd, file.gatheredTail.data(), file.gatheredTail.size(), at, got)) != 0) {
                file.gatheredTail.clear();
                return true;
            }
        }
    }
    file.gathered.append(record);
    if (file.gathered.size() >= gatherBytes) error = flushRecords(file);
    return true;
}

}  // namespace

int errorForPath(int errnoValue, const std::string& path) {
    if (errnoValue == ENOENT) {
        if (path.empty()) return kBadFileName;
        return isDirectory(directoryOf(path)) ? kNotFound : kPathNotFound;
    }
    return errorNumberOf(errnoValue);
}

int errorNumberOf(int errnoValue) {
    switch (errnoValue) {
        case 0: return 0;
        case ENOENT: return kNotFound;
        case ENOTDIR:
        case ELOOP: return kPathNotFound;
        case ENAMETOOLONG:
        case EINVAL:
        case EILSEQ: return kBadFileName;
        case EACCES:
        case EPERM:
        case ENOEXEC:
        case EROFS:
        case ETXTBSY:
        case EBUSY: return 70;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return 61;
        case EIO:
        case EPIPE: return kIoError;
        case EMFILE:
        case ENFILE: return 67;
        case ENXIO:
        case ENODEV: return kDeviceUnavailable;
        case EISDIR:
        case ENOTEMPTY: return 75;
        case EBADF: return 52;
        case EEXIST: return 58;
        case EXDEV: return 74;
        case ENOMEM: return 7;
        default: return kIoError;
    }
}

int openFile(File& file, const std::string& path, OpenMode mode, int recordLength) {
    closeFile(file);
    ignoreWriteSignals();
    file.mode = mode;
    file.path = path;
    file.recordLength = mode == OpenMode::Random ? (recordLength > 0 ? recordLength : kDefaultRecordLength) : 0;

    const bool output = mode == OpenMode::Output || mode == OpenMode::Append || mode == OpenMode::Staged;
    if (isScreenDevice(path)) {
        if (!output) return kBadFileMode;
        file.isScreen = true;
        return 0;
    }
    if (int port = printerPort(path)) {
        if (!output) return kBadFileMode;
        return openPrinter(file, port);
    }
    if (path.empty()) return kBadFileName;
    if (mode == OpenMode::Random) return openRandom(file, path);
    if (output && injected.openError) return injected.openError;
    if (mode == OpenMode::Input) {
        const int fd = ::open(path.c_str(), O_RDONLY | kInputFlags);
        if (fd < 0) return errorForPath(errno, path);
        if (const int error = keepOrdinaryFile(fd); error != 0) return error;
        file.fd = fd;
        return 0;
    }
    if (mode == OpenMode::Staged) {
        const std::string target = stagingTarget(path);
        if (!target.empty()) return openStaged(file, target);
        file.mode = OpenMode::Output;
    }

    const int flags = O_CLOEXEC | O_WRONLY | O_CREAT | (file.mode == OpenMode::Output ? O_TRUNC : O_APPEND);
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return errorForPath(errno, path);
    struct stat st{};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return errorNumberOf(EISDIR);
    }
    file.fd = fd;
    return 0;
}

int commitFile(File& file) {
    if (!file.staged) return syncFile(file);
    int error = settleTemporary(file.fd, file.stagedTarget);
    if (!error) {
        error = file.stagedTemporary.empty() ? nameUnnamedFile(file.fd, file.stagedTarget)
                                             : renameTemporary(file.stagedTemporary, file.stagedTarget);
    }
    if (error) return error;
    file.stagedTemporary.clear();
    file.staged = false;
    return 0;
}

int lockFile(File& file, Lock kind) {
    if (kind == Lock::None) {
        unlockFile(file);
        return 0;
    }
    if (file.mode != OpenMode::Random && file.fd < 0) return 52;
    if (file.fd < 0) {
        // Nothing to read in a file that does not exist yet.
        if (kind == Lock::Shared) return 0;
        if (injected.openError) return injected.openError;
        int fd = ::open(file.path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            file.createdHere = true;
        } else if (errno == EEXIST) {
            fd = ::open(file.path.c_str(), O_RDWR | kInputFlags);
            if (fd >= 0) {
                if (const int error = keepOrdinaryFile(fd); error != 0) return error;
            }
        }
        if (fd < 0) return errorForPath(errno, file.path);
        file.fd = fd;
        file.createOnWrite = false;
    }
    if (const int error = flushRecords(file); error != 0) return error;
    file.gathering = file.gathering && kind == Lock::Exclusive;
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
        file.gathering = false;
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
    file.diskLength = static_cast<long long>(st.st_size);
    file.lock = kind;
    return 0;
}

void unlockFile(File& file) {
    flushRecords(file);
    dropReadAhead(file);
    file.gathering = false;
    if (file.fd >= 0 && file.lock != Lock::None) ::flock(file.fd, LOCK_UN);
    file.lock = Lock::None;
}

int openSmallText(File& file, const std::string& path) {
    if (const int error = openFile(file, path, OpenMode::Input); error != 0) return error;
    struct stat st{};
    if (file.fd >= 0 && ::fstat(file.fd, &st) == 0 && st.st_size > kSmallFileLimit) {
        closeFile(file);
        return kBadFileData;
    }
    file.readLimit = kSmallFileLimit;
    return 0;
}

int openExistingRecords(File& file, const std::string& path, int recordLength) {
    const int error = openFile(file, path, OpenMode::Random, recordLength);
    if (error != 0 || !file.createOnWrite) return error;
    closeFile(file);
    return kNotFound;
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
    commandMessage.clear();
    written.clear();
    if (file.pdf) {
        const int error = finishPdfDocument(file, written, commandMessage);
        if (error != 0 || file.pipePid <= 0) {
            if (file.fd >= 0) ::close(file.fd);
            if (file.messageFd >= 0) ::close(file.messageFd);
            file = File{};
            return error;
        }
    }
    const bool command = file.pipePid > 0;
    // A command that ended before it read everything has not printed it.
    int result = command && file.fd >= 0 ? waitUntilTaken(file) : flushRecords(file);
    if (command && file.commandRefused && result != kStopped) result = kIoError;
    if (file.fd >= 0 && ::close(file.fd) != 0 && errno != EINTR && result == 0) result = errorNumberOf(errno);
    file.fd = -1;
    if (file.staged && !file.stagedTemporary.empty()) ::unlink(file.stagedTemporary.c_str());
    int status = 0;
    const int waited = command && !file.commandStopped ? waitForExit(file, status) : 0;
    if (file.commandStopped) {
        if (file.messageFd >= 0) ::close(file.messageFd);
        file = File{};
        return kStopped;
    }
    if (command) {
        // Its exit status says more than the input it left unread.
        if (waited == 0) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
                result = kDeviceUnavailable;  // the shell did not find the printer command
            } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                result = kIoError;
            }
        }
        if (result != 0 && file.messageFd >= 0) commandMessage = firstLineWithText(file.messageFd);
    }
    if (file.messageFd >= 0) ::close(file.messageFd);
    file = File{};
    return result;
}

bool endOfFile(File& file) {
    int error = 0;
    return !haveByte(file, error);
}

int readLine(File& file, std::string& line, const std::function<bool()>& keepGoing) {
    line.clear();
    if (file.mode != OpenMode::Input || !file.isOpen()) return kBadFileMode;
    int error = 0;
    if (!haveByte(file, error)) return error ? error : kPastEnd;
    for (;;) {
        // The text up to the next CR or LF of the chunk, in one piece.
        const char* begin = file.readBuffer.data() + file.readPos;
        const std::size_t available = file.readBuffer.size() - file.readPos;
        const void* lf = std::memchr(begin, '\n', available);
        const std::size_t scan = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - begin) : available;
        const void* cr = std::memchr(begin, '\r', scan);
        const std::size_t text = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - begin) : scan;
        if (line.size() < kMaxLine) line.append(begin, std::min(text, kMaxLine - line.size()));
        file.readPos += text;
        if (text < available) {
            if (takeLineEnd(file, error)) return 0;
            // A bare CR is part of the line.
            appendCapped(line, peekByte(file));
            ++file.readPos;
            continue;
        }
        if (keepGoing && !keepGoing()) return kStopped;
        if (!haveByte(file, error)) return error;
    }
}

int readItem(File& file, std::string& item) {
    item.clear();
    if (file.mode != OpenMode::Input || !file.isOpen()) return kBadFileMode;
    int error = 0;
    while (haveByte(file, error) && (peekByte(file) == ' ' || peekByte(file) == '\t')) ++file.readPos;
    if (!haveByte(file, error)) return error ? error : kPastEnd;

    if (peekByte(file) == '"') {
        ++file.readPos;
        for (;;) {
            if (!haveByte(file, error)) return error;
            unsigned char c = peekByte(file);
            if (c == '"') {
                ++file.readPos;
                break;
            }
            // An unclosed quote ends with its line.
            if (takeLineEnd(file, error)) return 0;
            appendCapped(item, c);
            ++file.readPos;
        }
        // Whatever follows the closing quote up to the separator is dropped.
        for (;;) {
            if (takeLineEnd(file, error)) return 0;
            if (!haveByte(file, error)) return error;
            unsigned char c = peekByte(file);
            ++file.readPos;
            if (c == ',') return 0;
        }
    }

    for (;;) {
        if (takeLineEnd(file, error)) break;
        if (!haveByte(file, error)) break;
        unsigned char c = peekByte(file);
        ++file.readPos;
        if (c == ',') break;
        appendCapped(item, c);
    }
    std::size_t end = item.find_last_not_of(" \t");
    item.erase(end == std::string::npos ? 0 : end + 1);
    return error;
}

int writeText(File& file, std::string_view bytes) {
    if (file.isScreen) {
        for (unsigned char c : bytes) screenPut(c);
        return 0;
    }
    if (file.pdf && file.pipePid <= 0) {
        file.pdfBytes.append(bytes);
        return 0;
    }
    if (file.commandStopped) return kStopped;
    if (!file.isOpen()) return 52;
    if (file.mode == OpenMode::Input || file.mode == OpenMode::Random) return kBadFileMode;
    const int error = file.pipePid > 0 ? writeToCommand(file, bytes) : writeAll(file.fd, bytes);
    if (error != 0 && error != kStopped && file.printsAsOneJob()) file.commandRefused = true;
    return error;
}

int readRecord(File& file, long recordNumber, std::string& bytes) {
    bytes.clear();
    if (file.mode != OpenMode::Random || !file.isOpen()) return kBadFileMode;
    if (recordNumber < 1) return kBadRecordNumber;
    if (file.fd < 0) return 0;  // not created yet: every record is beyond the end
    const std::size_t length = static_cast<std::size_t>(file.recordLength);
    const long long at = static_cast<long long>(recordNumber - 1) * static_cast<long long>(length);
    if (!file.gathered.empty() && at >= file.gatheredOffset && at + static_cast<long long>(length) <= gatheredEnd(file)) {
        bytes.assign(file.gathered, static_cast<std::size_t>(at - file.gatheredOffset), length);
        return 0;
    }
    std::size_t got = 0;
    if (underLock(file)) {
        // No other program writes the file while it is locked: a block
        // read once serves the records that follow.
        const char* copy = inReadAhead(file, at, length);
        if (!copy) {
            file.readAhead.resize(std::max(kRecordBlock, length));
            const int error = readAt(file.fd, file.readAhead.data(), file.readAhead.size(), at, got);
            file.readAhead.resize(error == 0 ? got : 0);
            file.readAheadOffset = at;
            if (error != 0) return error;
        }
        got = std::min(length, static_cast<std::size_t>(file.readAheadOffset + static_cast<long long>(file.readAhead.size()) - at));
        if (got > 0) bytes.assign(file.readAhead.data() + (at - file.readAheadOffset), got);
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
    if (file.mode != OpenMode::Random || !file.isOpen()) return kBadFileMode;
    if (firstRecord < 1 || count < 0) return kBadRecordNumber;
    if (file.fd < 0 || count == 0) return 0;
    if (const int error = flushRecords(file); error != 0) return error;
    const std::size_t length = static_cast<std::size_t>(file.recordLength);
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
    if (file.mode != OpenMode::Random || !file.isOpen()) return kBadFileMode;
    if (recordNumber < 1) return kBadRecordNumber;
    // Opened for reading only: the write would fail as a bad file number.
    if (file.readOnly) return kReadOnly;
    if (file.fd < 0) {
        if (injected.openError) return injected.openError;
        int fd = ::open(file.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) return errorForPath(errno, file.path);
        file.fd = fd;
        file.createOnWrite = false;
    }
    const std::size_t length = static_cast<std::size_t>(file.recordLength);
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
    if (file.gathering && gatherRecord(file, at, record, error)) return error;
    return writeThrough(file, at, record);
}

void gatherAppends(File& file) {
    if (file.mode == OpenMode::Random && file.fd >= 0 && file.lock == Lock::Exclusive) file.gathering = true;
}

int flushRecords(File& file) {
    if (file.gathered.empty()) return 0;
    // The block goes where this handle left the end of the file; a look at
    // the disk per block finds another program's change.
    struct stat st{};
    int error = 0;
    if (::fstat(file.fd, &st) != 0) {
        error = errorNumberOf(errno);
    } else if (st.st_nlink == 0 || static_cast<long long>(st.st_size) != file.diskLength) {
        error = kBadRecordNumber;
    } else {
        std::size_t written = 0;
        error = writeAllAt(file.fd, file.gathered, static_cast<off_t>(file.gatheredOffset), written);
        if (error != 0) {
            // The whole records that reached the disk stay; the file ends
            // after them, or as it was when none of them goes past its end.
            const std::size_t length = static_cast<std::size_t>(file.recordLength);
            const long long kept = file.gatheredOffset + static_cast<long long>(written / length * length);
            if (kept > file.diskLength) {
                file.diskLength = kept;
            } else if (!file.gatheredTail.empty()) {
                writeAllAt(file.fd, file.gatheredTail, static_cast<off_t>(file.gatheredOffset));
            }
            // A cut that fails as well leaves nothing more to do; the error stands.
            [[maybe_unused]] const int cut = ::ftruncate(file.fd, static_cast<off_t>(file.diskLength));
        }
    }
    if (error == 0) {
        writtenOver(file, file.gatheredOffset, file.gathered);
        file.diskLength = std::max(file.diskLength, gatheredEnd(file));
    } else {
        dropReadAhead(file);
    }
    file.gathered.clear();
    file.gatheredTail.clear();
    return error;
}

bool fileStillNamed(const File& file) {
    struct stat st{};
    return file.fd < 0 || ::fstat(file.fd, &st) != 0 || st.st_nlink > 0;
}

int fileLength(const File& file, long long& length) {
    length = 0;
    if (file.fd < 0) return file.isOpen() ? 0 : 52;
    if (underLock(file)) {
        length = file.gathered.empty() ? file.diskLength : std::max(file.diskLength, gatheredEnd(file));
        return 0;
    }
    struct stat st{};
    if (::fstat(file.fd, &st) != 0) return errorNumberOf(errno);
    length = static_cast<long long>(st.st_size);
    return 0;
}

int syncFile(File& file) {
    if (file.commandStopped) return kStopped;
    if (file.pipePid > 0 && file.fd >= 0) return waitUntilTaken(file);
    if (file.fd < 0 || file.isScreen) return 0;
    if (const int error = flushRecords(file); error != 0) return error;
    int r;
    do {
        r = ::fsync(file.fd);
    } while (r != 0 && errno == EINTR);
    // Devices and pipes cannot be synced; nothing is lost by that.
    if (r != 0 && errno != EINVAL && errno != EROFS) return errorNumberOf(errno);
    return 0;
}

int truncateFile(File& file, long long length) {
    if (file.fd < 0) return 0;
    length = std::max(length, 0LL);
    if (!file.gathered.empty()) {
        if (length <= file.gatheredOffset) {
            // Gathered records cut away never need to reach the disk.
            file.gathered.clear();
            file.gatheredTail.clear();
        } else if (const int error = flushRecords(file); error != 0) {
            return error;
        }
    }
    dropReadAhead(file);
    if (::ftruncate(file.fd, static_cast<off_t>(length)) != 0) return errorNumberOf(errno);
    file.diskLength = length;
    return 0;
}

bool sameDirectory(const std::string& a, const std::string& b) {
    struct stat sa{}, sb{};
    if (::stat(a.empty() ? "." : a.c_str(), &sa) != 0 || ::stat(b.empty() ? "." : b.c_str(), &sb) != 0)
        return a == b;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int discardOutput(const std::string& path) {
    if (path.empty()) return kBadFileName;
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
    int r;
    do {
        r = ::fsync(fd);
    } while (r != 0 && errno == EINTR);
    const int error = r != 0 && errno != EINVAL ? errorNumberOf(errno) : 0;
    ::close(fd);
    return error;
}

int deleteFile(const std::string& path) {
    if (path.empty()) return kBadFileName;
    if (::unlink(path.c_str()) != 0) return errorForPath(errno, path);
    return 0;
}


int replaceFile(const std::string& path, std::string_view contents) {
    ignoreWriteSignals();
    if (path.empty()) return kBadFileName;
    if (injected.openError) return injected.openError;
    // Another copy of the program replacing the same file meanwhile holds
    // the old one: its change and this one would overwrite each other.
    File old;
    old.fd = ::open(path.c_str(), O_RDONLY | kInputFlags);
    old.mode = OpenMode::Input;
    if (old.fd >= 0) {
        if (const int error = lockFile(old, Lock::Exclusive); error != 0) {
            closeFile(old);
            return error;
        }
    }
    // Staged output onto the name itself: a link there is replaced too.
    File replacement;
    replacement.mode = OpenMode::Staged;
    int error = openStaged(replacement, path);
    if (!error) error = writeAll(replacement.fd, contents);
    if (!error) error = commitFile(replacement);
    if (const int closeError = closeFile(replacement); !error) error = closeError;
    closeFile(old);
    return error;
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

void gatherLimit(std::size_t bytes) { gatherBytes = bytes > 0 ? bytes : kRecordBlock; }

}  // namespace qv::platform
