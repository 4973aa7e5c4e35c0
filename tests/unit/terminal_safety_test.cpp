// An order to end the program while a child owns the terminal: the child
// must not be left behind on it, and the shell's EXIT directory must go.
// The program runs in a forked process, so that the signal ends only it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/memory_backend.h"
#include "platform/system.h"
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

}  // namespace
}  // namespace qv::platform
