/*
 * Runs the program starter, the directory and pattern listings and the interactive shell against
 * real files and real child processes, then checks the returned numbers, the screen rows and the
 * files left behind. The fixture removes the loader and runner hooks before each test, so calls
 * reach the operating system until a test installs a hook itself. Two things are watched
 * throughout: the console's count of suspends, which shows whether the terminal was handed over,
 * and a file named PWNED, which would appear if a shell had ever interpreted the odd directory
 * name.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/memory_backend.h"
#include "platform/system.h"
#include "test_support.h"

namespace qv::platform {
namespace {

namespace fs = std::filesystem;

// A directory name that a shell would take apart.
const std::string kOddDirectory = "-odd dir; $(touch PWNED) 'q'/";

// SHELL belongs to the whole test process, so its value is saved here and put back after each
// test. The flag keeps an unset SHELL apart from one that is set to an empty text.
struct PlatformSystem : test::ProgramFixture {
    std::string oldShell;
    bool hadShell = false;
    void SetUp() override {
        ProgramFixture::SetUp();
        setProgramLoader(nullptr);
        setCommandRunner(nullptr);
        // The comma puts both assignments under the if. The text is copied because a later setenv
        // may invalidate the pointer that getenv returned.
        if (const char* s = std::getenv("SHELL")) hadShell = true, oldShell = s;
    }
    void TearDown() override {
        if (hadShell) setenv("SHELL", oldShell.c_str(), 1); else unsetenv("SHELL");
        unsetenv("QV7");
        ProgramFixture::TearDown();
    }
    // The mode 0755 lets the system execute the file. A file from writeFile alone stays without
    // execute permission, which the PLAIN.EXE case depends on.
    static void writeScript(const std::string& path, const std::string& body) {
        writeFile(path, body);
        ::chmod(path.c_str(), 0755);
    }
};

// The numbers tell three failures apart: 53 when the file is missing, 76 when its directory is
// missing, and 70 when something is found that cannot be run. A name without an extension gets
// .EXE, so "PLAIN" finds PLAIN.EXE and "DIR" finds the directory DIR.EXE.
TEST_F(PlatformSystem, FailedStartsReturnTheirErrorNumbers) {
    fs::create_directory("DIR.EXE");
    writeFile("PLAIN.EXE", "#!/bin/sh\n");  // not executable
    writeScript("JUNK.OVL", "no interpreter line\n");
    struct Case { std::string path; int expected; };
    const Case cases[] = {
        {"MISSING.EXE", 53},
        {"QUORVALE", 53},  // looked for as QUORVALE.EXE
        {"nodir/QUORVALE.EXE", 76},
        {"PLAIN", 70},
        {"DIR", 70},
        {"JUNK.OVL", 70},
    };
    // These calls may run in the test process itself because each must fail; a start that
    // succeeded would replace the test program.
    for (const auto& c : cases) EXPECT_EQ(startProgram(c.path), c.expected) << c.path;
    // Only the exec attempt of JUNK.OVL handed the terminal over (and back).
    EXPECT_EQ(console->suspends, 1);
}

// A successful start never returns, so it happens in a forked child while the parent waits and
// inspects what the script wrote.
TEST_F(PlatformSystem, StartReplacesTheProcessWithQv7InItsEnvironment) {
    fs::create_directory(kOddDirectory);
    writeScript(kOddDirectory + "QUORVALE.EXE", "#!/bin/sh\necho \"$QV7 $0\" > started.txt\n");
    // Set before the fork, so the child inherits it and the started script can echo it.
    ASSERT_EQ(setEnvironment("QV7", "FSN"), 0);
    EXPECT_EQ(getEnvironment("QV7"), "FSN");
    pid_t pid = ::fork();
    if (pid == 0) {
        startProgram(kOddDirectory + "QUORVALE");
        ::_exit(99);  // only reached when the start failed
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Status 0 is the script's own ending. A status of 99 would mean that startProgram came back
    // to the child.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    // The script's $0 must carry a leading "./". Without it the interpreter would take a path that
    // begins with a dash for an option.
    EXPECT_EQ(readFile("started.txt"), "FSN ./" + kOddDirectory + "QUORVALE.EXE\n");
    EXPECT_FALSE(fs::exists("PWNED"));
}

TEST_F(PlatformSystem, DirectoryListingIsShownOnTheScreenWithoutAShell) {
    fs::create_directory(kOddDirectory);
    writeFile(kOddDirectory + "7CHECK1.DAT", "");
    // Joins the rows into one text, used both for searches that don't care about the row and for
    // failure messages.
    auto screen = [] {
        std::string text;
        for (int r = 1; r <= kRows; ++r) text += screenRow(r) + "\n";
        return text;
    };
    EXPECT_EQ(showDirectoryListing(kOddDirectory), 0);
    // Position 0 demands that the heading begins in the first column, not just somewhere in the
    // row.
    EXPECT_EQ(screenRow(1).find(" Directory of " + kOddDirectory), 0u) << screen();
    EXPECT_NE(screen().find("7CHECK1.DAT"), std::string::npos) << screen();
    EXPECT_FALSE(fs::exists("PWNED"));
    EXPECT_EQ(console->suspends, 0) << "the terminal is not handed over";

    EXPECT_EQ(showDirectoryListing("nodir/"), 76);
    EXPECT_NE(screen().find("nodir"), std::string::npos) << "ls names the missing directory: " << screen();

    // An empty path stands for the current directory and is headed as "."; the odd directory made
    // above must then show up as an entry.
    EXPECT_EQ(showDirectoryListing(""), 0);
    EXPECT_EQ(screenRow(1).find(" Directory of ."), 0u) << screen();
    // The first eight characters are "-odd dir", which leaves the quotes and the dollar sign out
    // of the comparison.
    EXPECT_NE(screen().find(kOddDirectory.substr(0, 8)), std::string::npos) << "the current directory: " << screen();
}

TEST_F(PlatformSystem, DirectoryListingPagesAScreenAtATimeAndLeavesTheLastPage) {
    // Rows: the heading, a blank row and ls's "total" line, then one row per
    // file F01.DAT, F02.DAT, ...; 24 rows to a page, row 25 for the prompt.
    const std::string more = "Press any key to continue . . .";
    // With the details ls puts in front, this name needs two rows. F01.DAT takes row 4, so the x's
    // must appear in rows 5 and 6 and row 7 must be blank.
    const std::string longName = std::string(100, 'x');
    struct Case {
        const char* what;
        int files;
        std::string extra;  // a further file
        const char* keys;
        bool waiting;  // the keys ran out while the listing waited for one
        std::vector<std::pair<int, std::string>> rows;  // row, a text in it ("" a blank row)
    };
    const Case cases[] = {
        {"a full page needs no key", 21, "", "", false, {{24, "F21.DAT"}, {25, ""}}},
        {"a row more waits under the first page", 22, "", "", true, {{24, "F21.DAT"}, {25, more}}},
        {"a key shows the last page, which stays", 22, "", "x", false, {{1, "F22.DAT"}, {2, ""}, {25, ""}}},
        {"every page a screen", 66, "", "xx", false, {{1, "F46.DAT"}, {21, "F66.DAT"}, {22, ""}, {25, ""}}},
        {"Esc ends the listing at its page", 40, "", "<Esc>", false, {{24, "F21.DAT"}, {25, ""}}},
        {"a long line goes on in the next row", 1, longName, "", false,
         {{5, longName.substr(0, 20)}, {6, longName.substr(0, 20)}, {7, ""}}},
    };
    for (const Case& c : cases) {
        // The directory is rebuilt for each case, since files left from a larger case would add
        // rows to a smaller one.
        fs::remove_all("list");
        fs::create_directory("list");
        // The padded zero makes name order equal number order; otherwise F10 would be listed
        // before F2.
        for (int i = 1; i <= c.files; ++i)
            writeFile("list/F" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".DAT", "");
        if (!c.extra.empty()) writeFile("list/" + c.extra, "");
        // A key left over from the case before would answer a prompt that this case expects to
        // find waiting.
        console->keys.clear();
        console->type(c.keys);
        bool waiting = false;
        // The test console throws when a key is wanted and the script is empty. That ends the wait
        // but leaves the page on the screen to be examined.
        try {
            EXPECT_EQ(showDirectoryListing("list/"), 0) << c.what;
        } catch (const KeyScriptEnded&) {
            waiting = true;
        }
        std::string screen;
        for (int r = 1; r <= kRows; ++r) screen += screenRow(r) + "\n";
        EXPECT_EQ(waiting, c.waiting) << c.what << "\n" << screen;
        for (const auto& [row, text] : c.rows) {
            // A blank row is compared in full, because a search for an empty text succeeds in any
            // row.
            if (text.empty()) {
                EXPECT_EQ(screenRow(row), std::string(kColumns, ' ')) << c.what << ": row " << row << "\n" << screen;
            } else {
                EXPECT_NE(screenRow(row).find(text), std::string::npos) << c.what << ": row " << row << "\n" << screen;
            }
        }
    }
}

TEST_F(PlatformSystem, PatternListingShowsTheMatchingFilesOnTheScreen) {
    fs::create_directory(kOddDirectory);
    // Two of these four match. STOCKS.IGM has another extension, CGM lacks the dot, and the
    // directory SUB.CGM made next must be skipped although its name fits. The five bytes of
    // content give the size looked for below.
    for (const char* name : {"RENT.CGM", "food.cgm", "STOCKS.IGM", "CGM"}) writeFile(kOddDirectory + name, "12345");
    fs::create_directory(kOddDirectory + "SUB.CGM");
    EXPECT_EQ(showPatternListing(kOddDirectory, ".CGM"), 0);

    std::string screen;
    for (int r = 1; r <= kRows; ++r) screen += screenRow(r) + "\n";
    EXPECT_NE(screenRow(1).find(kOddDirectory), std::string::npos) << screen;
    EXPECT_EQ(screenText(3, 1, 8), "RENT.CGM") << screen;
    EXPECT_EQ(screenText(4, 1, 8), "food.cgm") << screen;
    EXPECT_NE(screenRow(3).find(" 5 "), std::string::npos) << "the size is shown";
    EXPECT_EQ(screen.find("IGM"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("SUB.CGM"), std::string::npos) << screen;
    EXPECT_NE(screenRow(5).find("2 File(s)"), std::string::npos) << screen;
    EXPECT_EQ(console->suspends, 0);

    // No match is not an error: the result is 0 and the message takes the row of the first file. A
    // missing directory gives 76, as in the full listing.
    EXPECT_EQ(showPatternListing(kOddDirectory, ".QVG"), 0);
    EXPECT_EQ(screenText(3, 1, 14), "File not found");
    EXPECT_EQ(showPatternListing("nodir/", ".CGM"), 76);
    EXPECT_FALSE(fs::exists("PWNED"));
}

TEST_F(PlatformSystem, ShellRunsWithUpperCaseExitAvailable) {
    // The "shell" types EXIT as the screen tells the user; that ends it, so
    // the line after it never runs.
    writeScript("fake-shell", "#!/bin/sh\necho started > shell.txt\nEXIT\necho after >> shell.txt\n");
    // The full path lets the shell be found whatever the current directory or PATH is when it
    // starts.
    setenv("SHELL", (fs::current_path() / "fake-shell").c_str(), 1);
    // EXIT in capitals is no command of the shell itself, so it has to be made available to the
    // child. The comparison afterwards demands that this process keeps its own PATH.
    const std::string pathBefore = std::getenv("PATH") ? std::getenv("PATH") : "";
    EXPECT_EQ(runInteractiveShell(), 0);
    EXPECT_EQ(readFile("shell.txt"), "started\n");
    EXPECT_EQ(std::string(std::getenv("PATH") ? std::getenv("PATH") : ""), pathBefore);
    EXPECT_EQ(console->suspends, 1);
}

TEST_F(PlatformSystem, CommandRunnerReplacesTheCommands) {
    std::vector<std::string> calls;
    setCommandRunner([&](const std::string& what, const std::string& arg) {
        calls.push_back(what + ":" + arg);
        return 0;
    });
    showDirectoryListing("data/");
    showPatternListing("data/", ".CGM");
    runInteractiveShell();
    // Removed before the local vector goes out of scope, since the runner holds a reference to it.
    setCommandRunner(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"directory:data/", "pattern:data/*.CGM", "shell:"}));
    EXPECT_EQ(console->suspends, 0);
}

}  // namespace
}  // namespace qv::platform
