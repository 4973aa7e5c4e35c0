// An order to end the program while the shell owns the terminal: the shell
// must not be left behind on it, the shell's EXIT directory must go, and the
// terminal must be reset however the child ended.
// The program runs in a forked process, so that the signal ends only it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/console.h"
#include "platform/memory_backend.h"
#include "platform/system.h"
#include "platform/terminal_backend.h"
#include "test_support.h"

namespace qv::platform {
namespace {

namespace fs = std::filesystem;

struct TerminalSafety : test::ProgramFixture {
    // Waits for a file the child writes; empty text after about five seconds.
    static std::string awaitFile(const std::string& name) {
        for (int i = 0; i < 500; ++i) {
            std::string text = readFile(name);
            if (!text.empty() && text.back() == '\n') return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "";
    }
    static bool processGone(pid_t pid) {
        for (int i = 0; i < 300; ++i) {
            if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Starts the program with the interactive shell given as a script and
    // returns its process id once the shell runs.
    pid_t programInShell(const std::string& shellBody, std::string& shellPid) {
        writeFile("shell.sh", shellBody);
        ::chmod("shell.sh", 0755);
        fs::create_directory("tmp");
        const std::string dir = fs::current_path().string();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("SHELL", (dir + "/shell.sh").c_str(), 1);
            ::setenv("TMPDIR", (dir + "/tmp").c_str(), 1);
            installMemoryConsole();
            runInteractiveShell();
            ::_exit(0);
        }
        shellPid = awaitFile("shell.pid");
        return pid;
    }
};

TEST_F(TerminalSafety, EndingSignalsTakeTheShellAlongAndRemoveItsExitCommand) {
    struct Case {
        const char* what;
        int signal;
        std::string shell;
    };
    const Case cases[] = {
        // An interactive shell ignores SIGTERM; SIGHUP ends it.
        {"SIGTERM, shell ignoring it", SIGTERM,
         "#!/bin/sh\ntrap '' TERM\necho $$ > shell.pid\nwhile :; do sleep 0.05; done\n"},
        {"SIGHUP", SIGHUP, "#!/bin/sh\necho $$ > shell.pid\nwhile :; do sleep 0.05; done\n"},
        // Deaf to both: killed after the grace time.
        {"SIGTERM, shell ignoring TERM and HUP", SIGTERM,
         "#!/bin/sh\ntrap '' TERM HUP\necho $$ > shell.pid\nwhile :; do sleep 0.05; done\n"},
    };
    for (const auto& c : cases) {
        fs::remove("shell.pid");
        std::string shell;
        const pid_t program = programInShell(c.shell, shell);
        ASSERT_FALSE(shell.empty()) << c.what << ": the shell did not start";
        ASSERT_FALSE(fs::is_empty("tmp")) << c.what << ": no EXIT directory while the shell runs";

        ASSERT_EQ(::kill(program, c.signal), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(program, &status, 0), program);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << c.what << ": status " << status;
        EXPECT_TRUE(processGone(std::stoi(shell))) << c.what << ": the shell outlived the program";
        EXPECT_TRUE(fs::is_empty("tmp")) << c.what << ": the EXIT directory was left behind";
    }
}

TEST_F(TerminalSafety, TheShellStillEndsNormallyAndKeepsItsSignals) {
    // The shell starts with default actions and nothing blocked, whatever
    // the program does around the start. (Read by a command the script
    // becomes, since the shell blocks signals itself while it waits.)
    std::string shell;
    const pid_t program = programInShell(
        "#!/bin/sh\necho $$ > shell.pid\nexec grep -E '^Sig(Blk|Ign)' /proc/self/status > signals.txt\n", shell);
    ASSERT_FALSE(shell.empty());
    int status = 0;
    ASSERT_EQ(::waitpid(program, &status, 0), program);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string signals = readFile("signals.txt");
    EXPECT_NE(signals.find("SigBlk:\t0000000000000000"), std::string::npos) << signals;
    // Bits of SIGHUP (1) and SIGTERM (15) must not be among the ignored.
    const auto at = signals.find("SigIgn:\t");
    ASSERT_NE(at, std::string::npos) << signals;
    const unsigned long long ignored = std::stoull(signals.substr(at + 8, 16), nullptr, 16);
    EXPECT_EQ(ignored & ((1ULL << (SIGHUP - 1)) | (1ULL << (SIGTERM - 1))), 0ULL) << signals;
    EXPECT_TRUE(fs::is_empty("tmp"));
}

TEST_F(TerminalSafety, AnOrderThatComesAsTheShellEndsIsNotLost) {
    // The shell ends right after the signal reaches the program: whichever
    // of the two is taken first, the program ends by the signal.
    for (int signal : {SIGTERM, SIGHUP}) {
        fs::remove("shell.pid");
        std::string shell;
        const std::string script = "#!/bin/sh\necho $$ > shell.pid\nkill -" + std::to_string(signal) + " $PPID\n";
        const pid_t program = programInShell(script, shell);
        ASSERT_FALSE(shell.empty()) << signal << ": the shell did not start";
        int status = 0;
        ASSERT_EQ(::waitpid(program, &status, 0), program);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal << ": status " << status;
        EXPECT_TRUE(fs::is_empty("tmp")) << signal << ": the EXIT directory was left behind";
    }
}

TEST_F(TerminalSafety, AShellEndedByForceLeavesTheTerminalToTheProgramToReset) {
    // The shell takes the terminal over (other screen, keypad mode, hidden
    // cursor) and does not answer SIGTERM, so the later signals end it
    // without putting anything back. The program, on a pseudo-terminal of
    // its own, must reset the terminal itself once the shell is gone.
    writeFile("shell.sh",
              "#!/bin/sh\ntrap '' TERM\necho $$ > shell.pid\n"
              "printf '\\033[?1049h\\033[?1h\\033=\\033[?25lSHELL READY'\nexec sleep 60\n");
    ::chmod("shell.sh", 0755);
    fs::create_directory("tmp");
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string slaveName = ::ptsname(master);
    struct winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ::ioctl(master, TIOCSWINSZ, &size);
    const std::string dir = fs::current_path().string();

    const pid_t program = ::fork();
    if (program == 0) {
        ::setsid();
        const int slave = ::open(slaveName.c_str(), O_RDWR);  // the controlling terminal
        ::dup2(slave, STDIN_FILENO);
        ::dup2(slave, STDOUT_FILENO);
        ::close(slave);
        ::close(master);
        ::setenv("SHELL", (dir + "/shell.sh").c_str(), 1);
        ::setenv("TMPDIR", (dir + "/tmp").c_str(), 1);
        installConsole(makeTerminalBackend(stdout, stdin, "screen"));
        presentScreen();
        runInteractiveShell();
        ::_exit(0);
    }

    // Everything the terminal receives, until the last process on it ends.
    std::string output;
    bool signalled = false;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        struct pollfd ready{master, POLLIN, 0};
        if (::poll(&ready, 1, 100) > 0) {
            char buffer[4096];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) break;  // EIO: nothing has the terminal open any more
            output.append(buffer, static_cast<std::size_t>(n));
        }
        if (!signalled && output.find("SHELL READY") != std::string::npos) {
            ASSERT_EQ(::kill(program, SIGTERM), 0);
            signalled = true;
        }
    }
    ::close(master);
    int status = 0;
    if (!signalled) ::kill(program, SIGKILL);
    ASSERT_EQ(::waitpid(program, &status, 0), program);
    ASSERT_TRUE(signalled) << "the shell never started: " << output;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    EXPECT_TRUE(processGone(std::stoi(readFile("shell.pid")))) << "the shell outlived the program";
    EXPECT_TRUE(fs::is_empty("tmp")) << "the EXIT directory was left behind";

    const std::string after = output.substr(output.find("SHELL READY"));
    for (const char* reset : {"\033[?1049l", "\033[?25h", "\033[?1l"})
        EXPECT_NE(after.find(reset), std::string::npos) << "no " << reset + 1 << " after the shell: " << after;
}

}  // namespace
}  // namespace qv::platform
