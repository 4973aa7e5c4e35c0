// The printer devices: the destination of QV7LPTn, a printer file appended
// to, a printer command fed through a pipe (which may take its input slowly
// or never, and may be stopped), or a PDF document collected in memory and
// handed to the renderer program when the file is closed.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/file_kinds.h"
#include "platform/path_errors.h"
#include "platform/pdf_renderer.h"

namespace qv::platform {

namespace {

// Waits on a printer command are looked at every few milliseconds and put
// to keepWaiting about every 100 ms.
constexpr int kCommandLookMs = 5;
constexpr int kLooksPerAsk = 20;

// The exit status of a shell that did not find the command.
constexpr int kCommandNotFound = 127;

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
        ::_exit(kCommandNotFound);
    }
    ::setpgid(pid, pid);  // either side may be first
    ::close(fds[0]);
    // Never blocked by a command that does not read: writes wait in poll,
    // asking keepWaiting.
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    file.fd = fds[1];
    file.command.pid = pid;
    file.command.messageFd = message;
    return 0;
}

bool stillWanted(File& file) { return !file.command.keepWaiting || file.command.keepWaiting(); }

// Ends the printer command and everything its shell started: asked to end,
// then killed when it has not within two seconds. Nothing it was sent
// counts as printed.
int stopCommand(File& file) {
    const pid_t pid = file.command.pid;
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
    file.command.pid = -1;
    file.command.stopped = true;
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

// Waits until the printer command has read what was sent to it. A command
// that ends first has not printed the rest: kIoError, as a faulty device.
int waitUntilTaken(File& file) {
    for (int look = 1;; ++look) {
        int unread = 0;
        if (::ioctl(file.fd, FIONREAD, &unread) != 0 || unread <= 0) return 0;
        siginfo_t info{};
        // Looked at, not reaped: closing still waits for its exit status.
        if (::waitid(P_PID, static_cast<id_t>(file.command.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == file.command.pid)
            return kIoError;
        ::poll(nullptr, 0, kCommandLookMs);
        if (look % kLooksPerAsk == 0 && !stillWanted(file)) return stopCommand(file);
    }
}

// Waits until the printer command has exited; its status in `status`.
int waitForExit(File& file, int& status) {
    for (int look = 1;; ++look) {
        const pid_t r = ::waitpid(file.command.pid, &status, WNOHANG);
        if (r == file.command.pid) return 0;
        if (r < 0 && errno != EINTR) return errorNumberOf(errno);
        ::poll(nullptr, 0, kCommandLookMs);
        if (look % kLooksPerAsk == 0 && !stillWanted(file)) return stopCommand(file);
    }
}

// A printer command has printed what it was sent only once its input is
// closed and it has exited with status 0.
int closeCommand(File& file, CloseReport& report) {
    // A command that ended before it read everything has not printed it.
    int result = file.fd >= 0 ? waitUntilTaken(file) : 0;
    if (file.command.refused && result != kStopped) result = kIoError;
    result = closeDescriptor(file, result);
    int status = 0;
    const int waited = file.command.stopped ? 0 : waitForExit(file, status);
    if (file.command.stopped) return kStopped;
    // Its exit status says more than the input it left unread.
    if (waited == 0) {
        if (WIFEXITED(status) && WEXITSTATUS(status) == kCommandNotFound) {
            result = kDeviceUnavailable;
        } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            result = kIoError;
        }
    }
    if (result != 0 && file.command.messageFd >= 0) report.commandMessage = firstLineWithText(file.command.messageFd);
    return result;
}

// A PDF destination takes the output in memory; its file or command is
// used when it is closed. A file in a directory that does not exist is a
// printer that is not there, as for a printer file.
int openPdfDocument(File& file, const std::string& target) {
    if (target.empty() || target == "|") return kBadFileName;
    if (target[0] != '|' && !isDirectory(directoryOf(target))) return kDeviceUnavailable;
    file.kind = FileKind::Pdf;
    file.pdf.target = target;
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
    return kFileExists;
}

// Renders the collected output (pdf_renderer) and sends the document on:
// into a new file (its name in `written`), or to a printer command that the
// file then holds as any printer command, and waits for. A renderer that
// failed says why in the report.
int closePdfDocument(File& file, CloseReport& report) {
    std::string document;
    if (const int error = renderPdfDocument(file.pdf.bytes, document, report.commandMessage); error != 0) return error;
    file.pdf.bytes.clear();
    if (file.pdf.target[0] == '|') {
        if (const int error = startPrinterCommand(file, file.pdf.target.substr(1)); error != 0) return error;
        const int error = writeToCommand(file, document);
        if (error != 0 && error != kStopped) file.command.refused = true;
        return closeCommand(file, report);
    }
    std::string name;
    int fd = -1;
    if (const int error = createFreeName(file.pdf.target, name, fd); error != 0) return error;
    int error = writeAll(fd, document);
    if (::close(fd) != 0 && errno != EINTR && error == 0) error = errorNumberOf(errno);
    if (error != 0) {
        ::unlink(name.c_str());  // half a document prints nothing
        return error;
    }
    report.written = name;
    return 0;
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

int printerPort(const std::string& path) {
    if (isDeviceName(path, "PRN") || isDeviceName(path, "PRN:")) return 1;
    for (int port = 1; port <= 3; ++port) {
        const std::string device = "LPT" + std::to_string(port);
        if (isDeviceName(path, device) || isDeviceName(path, device + ":")) return port;
    }
    return 0;
}

int openPrinter(File& file, int port) {
    const std::string variable = "QV7LPT" + std::to_string(port);
    const char* value = std::getenv(variable.c_str());
    std::string destination = value ? value : "";
    if (destination.compare(0, 4, "pdf:") == 0) return openPdfDocument(file, destination.substr(4));
    if (!destination.empty() && destination[0] == '|') {
        if (const int error = startPrinterCommand(file, destination.substr(1)); error != 0) return error;
        file.kind = FileKind::Printer;
        return 0;
    }
    if (destination.empty()) destination = "LPT" + std::to_string(port) + ".PRN";
    int fd = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) {
        int err = errno;
        return err == ENOENT || err == ENOTDIR ? kDeviceUnavailable : errorForPath(err, destination);
    }
    file.fd = fd;
    file.kind = FileKind::Printer;
    return 0;
}

int writeToPrinter(File& file, std::string_view bytes) {
    if (file.kind == FileKind::Pdf) {
        file.pdf.bytes.append(bytes);
        return 0;
    }
    if (file.command.stopped) return kStopped;
    if (file.command.pid <= 0) return writeAll(file.fd, bytes);
    const int error = writeToCommand(file, bytes);
    if (error != 0 && error != kStopped) file.command.refused = true;
    return error;
}

int syncPrinter(File& file) {
    if (file.command.stopped) return kStopped;
    if (file.command.pid > 0 && file.fd >= 0) return waitUntilTaken(file);
    return syncDescriptor(file.fd);
}

int closePrinter(File& file, CloseReport& report) {
    int result = 0;
    if (file.kind == FileKind::Pdf) {
        result = closePdfDocument(file, report);
    } else if (file.command.pid > 0 || file.command.stopped) {
        result = closeCommand(file, report);
    } else {
        result = closeDescriptor(file, 0);
    }
    // Whatever the way out, nothing of the command stays open.
    if (file.fd >= 0) ::close(file.fd);
    if (file.command.messageFd >= 0) ::close(file.command.messageFd);
    return result;
}

}  // namespace qv::platform
