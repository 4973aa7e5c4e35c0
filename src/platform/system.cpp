#include "platform/system.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/glyphs.h"
#include "platform/path_errors.h"

extern char** environ;

namespace qv::platform {

namespace {

std::function<int(const std::string&)> programLoader;
std::function<int(const std::string&, const std::string&)> commandRunner;

std::string fileNameOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The DOS loader's rule: a name without an extension is an .EXE.
std::string withProgramExtension(const std::string& path) {
    return fileNameOf(path).find('.') == std::string::npos ? path + ".EXE" : path;
}

void setDefaultAction(int signal) {
    struct sigaction sa{};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(signal, &sa, nullptr);
}

// A child started from here begins with the default actions of the signals
// this process ignores (ignored actions would survive exec).
void resetChildSignals() {
    for (int s : {SIGPIPE, SIGINT, SIGQUIT, SIGTSTP, SIGTTOU, SIGTTIN, SIGTERM, SIGHUP}) setDefaultAction(s);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// While a child owns the terminal, a Ctrl-C or Ctrl-\ typed there is meant
// for the child, not for this program (as system(3) does).
struct KeyboardSignalsIgnored {
    struct sigaction oldInt{}, oldQuit{};
    KeyboardSignalsIgnored() {
        struct sigaction ignore{};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &oldInt);
        sigaction(SIGQUIT, &ignore, &oldQuit);
    }
    ~KeyboardSignalsIgnored() {
        sigaction(SIGINT, &oldInt, nullptr);
        sigaction(SIGQUIT, &oldQuit, nullptr);
    }
    KeyboardSignalsIgnored(const KeyboardSignalsIgnored&) = delete;
    KeyboardSignalsIgnored& operator=(const KeyboardSignalsIgnored&) = delete;
};

// A shell with job control may leave the terminal to its own (ended)
// process group; take it back so that reading keys does not stop us.
void reclaimTerminal() {
    if (!::isatty(STDIN_FILENO)) return;
    struct sigaction ignore{}, old{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGTTOU, &ignore, &old);
    ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
    sigaction(SIGTTOU, &old, nullptr);
}

void removeExitCommandDirectory(const std::string& directory) {
    if (directory.empty()) return;
    ::unlink((directory + "/EXIT").c_str());
    ::rmdir(directory.c_str());
}

// While a shell owns the terminal, an order to end this program (SIGTERM,
// SIGHUP) must not leave it behind on it. The two signals stay blocked while
// the children run and are taken where the program waits for them, so that
// the program ends the children itself, outside any handler: SIGTERM first,
// SIGHUP after a moment (an interactive shell ignores SIGTERM) and SIGKILL
// when they outlive both. Only when none of them is left to write to the
// terminal, at the end of the watch, does it take the terminal back, remove
// the shell's EXIT directory and let the signal take its normal course:
// through the console's exit path, which resets the terminal whatever state
// a child left it in (one ended by SIGHUP or SIGKILL has not put it back).
class ChildrenOnTerminal {
public:
    explicit ChildrenOnTerminal(std::string exitDirectory = "") : exitDirectory_(std::move(exitDirectory)) {
        sigemptyset(&watched_);
        sigaddset(&watched_, SIGCHLD);
        for (int s : {SIGTERM, SIGHUP}) {
            struct sigaction old{};
            ::sigaction(s, nullptr, &old);
            // A signal this process ignores (started under nohup) stays ignored.
            if (old.sa_handler != SIG_IGN) sigaddset(&watched_, s);
        }
        ::sigprocmask(SIG_BLOCK, &watched_, &oldMask_);
    }
    // An order taken while waiting, or one that came as the children ended,
    // is delivered when the mask of before is back.
    ~ChildrenOnTerminal() {
        reclaimTerminal();
        removeExitCommandDirectory(exitDirectory_);
        if (order_) ::raise(order_);
        ::sigprocmask(SIG_SETMASK, &oldMask_, nullptr);
    }
    ChildrenOnTerminal(const ChildrenOnTerminal&) = delete;
    ChildrenOnTerminal& operator=(const ChildrenOnTerminal&) = delete;

    // The children inherit the blocked signals; resetChildSignals() lets them
    // through in the child before it execs.
    void add(pid_t pid) {
        if (pid > 0 && count_ < kMax) pids_[count_++] = pid;
    }

    // Waits for the child to end and returns its wait status, or -1. An
    // order to end the program that comes meanwhile ends all the children.
    int wait(pid_t pid) {
        while (!order_) {
            int status = 0;
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r != 0) {
                forget(pid);
                return r == pid ? status : -1;
            }
            // SIGCHLD ends the wait as soon as a child ends.
            const struct timespec tick{1, 0};
            const int signal = ::sigtimedwait(&watched_, nullptr, &tick);
            if (signal == SIGTERM || signal == SIGHUP) {
                order_ = signal;
                endChildren(SIGTERM, 50);
                endChildren(SIGHUP, 150);
                endChildren(SIGKILL, 100);
            }
        }
        return -1;
    }

private:
    static constexpr int kMax = 2;

    // A reaped child's process id may soon belong to another process.
    void forget(pid_t pid) {
        for (pid_t& p : pids_)
            if (p == pid) p = -1;
    }

    // Sends the signal to the children still alive and waits up to
    // rounds x 10 ms for them to end.
    void endChildren(int signal, int rounds) {
        for (pid_t p : pids_)
            if (p > 0) {
                ::kill(p, signal);
                ::kill(p, SIGCONT);
            }
        for (int round = 0; round < rounds; ++round) {
            bool any = false;
            for (pid_t& p : pids_) {
                if (p > 0 && ::waitpid(p, nullptr, WNOHANG) != 0) p = -1;
                any = any || p > 0;
            }
            if (!any) return;
            struct timespec pause{0, 10 * 1000 * 1000};
            ::nanosleep(&pause, nullptr);
        }
    }

    pid_t pids_[kMax] = {-1, -1};
    int count_ = 0;
    int order_ = 0;  // the signal that ended the children
    std::string exitDirectory_;
    sigset_t watched_{}, oldMask_{};
};

// An argument vector built before fork, so that the child only execs.
struct Arguments {
    std::vector<std::string> words;
    std::vector<char*> pointers;
    explicit Arguments(std::vector<std::string> w) : words(std::move(w)) {
        for (auto& word : words) pointers.push_back(word.data());
        pointers.push_back(nullptr);
    }
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;
    void exec() const {
        if (!words.empty()) ::execvp(pointers[0], pointers.data());
    }
};

int directoryError(const std::string& directory) {
    struct stat st{};
    if (::stat(directory.c_str(), &st) != 0) return errno == ENOENT ? kPathNotFound : errorNumberOf(errno);
    return S_ISDIR(st.st_mode) ? 0 : kPathNotFound;
}

// What ls writes for the directory, its messages included. It runs with
// its output to a pipe, so it never touches the terminal; the directory is
// an argument of its own. Returns an error number when ls cannot be run.
int readListing(const std::string& directory, std::string& text) {
    const Arguments lister{{"ls", "-l", "--", directory}};
    int output[2], report[2];
    if (::pipe2(output, O_CLOEXEC) != 0) return errorNumberOf(errno);
    if (::pipe2(report, O_CLOEXEC) != 0) {
        const int err = errno;
        ::close(output[0]);
        ::close(output[1]);
        return errorNumberOf(err);
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        resetChildSignals();
        const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (nothing >= 0) ::dup2(nothing, STDIN_FILENO);
        ::dup2(output[1], STDOUT_FILENO);
        ::dup2(output[1], STDERR_FILENO);
        lister.exec();
        // The failed exec is told through the report pipe, which a
        // successful one closes unwritten.
        const int err = errno;
        ssize_t ignored = ::write(report[1], &err, sizeof err);
        (void)ignored;
        ::_exit(127);
    }
    const int forkError = pid < 0 ? errno : 0;
    ::close(output[1]);
    ::close(report[1]);
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(output[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    int execError = 0;
    if (pid > 0 && ::read(report[0], &execError, sizeof execError) != static_cast<ssize_t>(sizeof execError))
        execError = 0;
    ::close(output[0]);
    ::close(report[0]);
    while (pid > 0 && ::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) continue;
    if (forkError) return errorNumberOf(forkError);
    return execError ? errorNumberOf(execError) : 0;
}

// The rows of the screen that a listing takes: a line longer than a row
// goes on in the next ones.
std::vector<std::string> screenRows(const std::string& cp437Text) {
    std::vector<std::string> rows;
    std::size_t start = 0;
    while (start < cp437Text.size()) {
        std::size_t end = cp437Text.find('\n', start);
        if (end == std::string::npos) end = cp437Text.size();
        std::string_view line(cp437Text.data() + start, end - start);
        do {
            rows.emplace_back(line.substr(0, kColumns));
            line.remove_prefix(std::min<std::size_t>(line.size(), kColumns));
        } while (!line.empty());
        start = end + 1;
    }
    return rows;
}

// Light grey on black, as DOS wrote the output of its commands.
constexpr unsigned char kListingAttribute = 7;
constexpr char kMorePrompt[] = "Press any key to continue . . .";

void putRow(int row, std::string_view text) {
    for (int c = 1; c <= kColumns; ++c) {
        const std::size_t i = static_cast<std::size_t>(c - 1);
        const unsigned char ch = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
        screenBuffer().at(row, c) = Cell{ch, kListingAttribute};
    }
}

// Shows the rows a screen at a time, as DIR /P did: rows 1-24, and under a
// page that more follow the prompt, on row 25, until a key is pressed (Esc
// ends the listing there). The last page stays on the screen.
void showPaged(const std::vector<std::string>& rows) {
    constexpr std::size_t kPageRows = kRows - 1;
    screenBuffer().cursor = CursorShape::Hidden;
    for (std::size_t first = 0;; first += kPageRows) {
        for (int r = 1; r <= kRows; ++r) {
            const std::size_t i = first + static_cast<std::size_t>(r - 1);
            putRow(r, r <= static_cast<int>(kPageRows) && i < rows.size() ? std::string_view(rows[i]) : "");
        }
        if (first + kPageRows >= rows.size()) return;
        putRow(kRows, kMorePrompt);
        std::string key;
        while (key.empty()) key = readKey(1000);
        putRow(kRows, "");
        if (key == "\x1b") return;
    }
}

// A directory holding an "EXIT" command, put first on the shell's PATH, so
// that EXIT typed in upper case, as the screen asks, leaves the shell too.
std::string makeExitCommandDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qv7shell-XXXXXX";
    if (!::mkdtemp(pattern.data())) return "";
    const std::string script = pattern + "/EXIT";
    int fd = ::open(script.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0700);
    if (fd < 0) {
        ::rmdir(pattern.c_str());
        return "";
    }
    static const char body[] = "#!/bin/sh\nkill -HUP \"$PPID\"\n";
    bool ok = ::write(fd, body, sizeof body - 1) == static_cast<ssize_t>(sizeof body - 1);
    ::close(fd);
    if (!ok) {
        ::unlink(script.c_str());
        ::rmdir(pattern.c_str());
        return "";
    }
    return pattern;
}

bool hasExtension(const std::string& name, const std::string& extension) {
    if (name.size() < extension.size()) return false;
    for (std::size_t i = 0; i < extension.size(); ++i) {
        unsigned char a = static_cast<unsigned char>(name[name.size() - extension.size() + i]);
        unsigned char b = static_cast<unsigned char>(extension[i]);
        if (std::toupper(a) != std::toupper(b)) return false;
    }
    return true;
}

std::string padRight(std::string text, std::size_t width) {
    if (text.size() < width) text.resize(width, ' ');
    return text;
}

std::string padLeft(const std::string& text, std::size_t width) {
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

}  // namespace

std::string getEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

int setEnvironment(const char* name, const std::string& value) {
    if (::setenv(name, value.c_str(), 1) != 0) return errorNumberOf(errno);
    return 0;
}

void setProgramLoader(std::function<int(const std::string&)> loader) { programLoader = std::move(loader); }

void setCommandRunner(std::function<int(const std::string& what, const std::string& arg)> runner) {
    commandRunner = std::move(runner);
}

int startProgram(const std::string& path) {
    if (programLoader) return programLoader(path);
    const std::string file = withProgramExtension(path);
    struct stat st{};
    if (::stat(file.c_str(), &st) != 0) return errorForPath(errno, file);
    if (!S_ISREG(st.st_mode) || ::access(file.c_str(), X_OK) != 0) return kPermissionDenied;

    console().suspend();
    // The started program must not inherit this one's ignored signals.
    struct sigaction oldPipe{};
    sigaction(SIGPIPE, nullptr, &oldPipe);
    setDefaultAction(SIGPIPE);
    // A relative name gets "./" so that a name beginning with "-" cannot
    // pass for an option of a script's interpreter.
    std::string run = file[0] == '/' ? file : "./" + file;
    char* argv[] = {run.data(), nullptr};
    ::execv(run.c_str(), argv);
    const int err = errno;
    sigaction(SIGPIPE, &oldPipe, nullptr);
    console().resume();
    return errorForPath(err, file);
}

int showDirectoryListing(const std::string& path) {
    if (commandRunner) return commandRunner("directory", path);
    const std::string directory = path.empty() ? "." : path;
    presentScreen();  // the cleared screen, while ls works
    std::string text;
    const int error = readListing(directory, text);
    if (error) return error;
    showPaged(screenRows(cp437(" Directory of " + directory + "\n\n" + text)));
    return directoryError(directory);
}

int showPatternListing(const std::string& path, const std::string& extension) {
    if (commandRunner) return commandRunner("pattern", path + "*" + extension);
    std::vector<std::string> names;
    int error = listDirectory(path, names);

    File screen;
    openFile(screen, "SCRN:", OpenMode::Output);
    screenBuffer().cursorRow = 1;
    screenBuffer().cursorColumn = 1;
    const std::string shown = path.empty() ? std::string(".") : path;
    writeText(screen, cp437(" Directory of " + shown) + "\r\n\r\n");
    if (error) {
        writeText(screen, "Path not found\r\n");
        closeFile(screen);
        return error;
    }
    int count = 0;
    for (const auto& name : names) {
        if (!hasExtension(name, extension)) continue;
        struct stat st{};
        const std::string full = path + name;
        if (::stat(full.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
        char when[32] = "";
        std::tm local{};
        if (::localtime_r(&st.st_mtime, &local)) std::strftime(when, sizeof when, "%m-%d-%y  %H:%M", &local);
        writeText(screen, padRight(cp437(name), 24) + padLeft(std::to_string(st.st_size), 12) + "  " + when + "\r\n");
        ++count;
    }
    writeText(screen, count == 0 ? std::string("File not found\r\n")
                                 : padLeft(std::to_string(count), 9) + " File(s)\r\n");
    closeFile(screen);
    return 0;
}

int runInteractiveShell() {
    if (commandRunner) return commandRunner("shell", "");
    const char* userShell = std::getenv("SHELL");
    const std::string shell = userShell && *userShell ? userShell : "/bin/sh";
    const std::string exitDirectory = makeExitCommandDirectory();

    // The shell's environment: this one with the EXIT directory first on PATH.
    std::vector<std::string> environment;
    bool pathSeen = false;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (!exitDirectory.empty() && entry.rfind("PATH=", 0) == 0) {
            entry = "PATH=" + exitDirectory + (entry.size() > 5 ? ":" + entry.substr(5) : "");
            pathSeen = true;
        }
        environment.push_back(std::move(entry));
    }
    if (!exitDirectory.empty() && !pathSeen) environment.push_back("PATH=" + exitDirectory + ":/usr/bin:/bin");
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string shellPath = shell;
    std::string fallbackPath = "/bin/sh";
    char* argv[] = {shellPath.data(), nullptr};
    char* fallback[] = {fallbackPath.data(), nullptr};

    // The shell starts below what the screen showed, as it did on the text
    // screen.
    console().suspendShowing(screenBuffer());
    int error = 0;
    {
        KeyboardSignalsIgnored keyboardSignals;
        ChildrenOnTerminal children(exitDirectory);
        // The child reports a failed exec through this pipe; a successful
        // exec closes it unwritten.
        int report[2];
        if (::pipe2(report, O_CLOEXEC) != 0) report[0] = report[1] = -1;
        pid_t pid = ::fork();
        if (pid == 0) {
            resetChildSignals();
            ::execve(shellPath.c_str(), argv, envp.data());
            ::execve(fallbackPath.c_str(), fallback, envp.data());
            int err = errno;
            if (report[1] >= 0) {
                ssize_t ignored = ::write(report[1], &err, sizeof err);
                (void)ignored;
            }
            ::_exit(127);
        }
        children.add(pid);
        if (report[1] >= 0) ::close(report[1]);
        if (pid < 0) {
            error = errorNumberOf(errno);
        } else {
            int err = 0;
            if (report[0] >= 0 && ::read(report[0], &err, sizeof err) == static_cast<ssize_t>(sizeof err))
                error = errorNumberOf(err);
            children.wait(pid);
        }
        if (report[0] >= 0) ::close(report[0]);
    }
    console().resume();
    return error;
}

}  // namespace qv::platform
