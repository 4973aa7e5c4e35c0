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

struct PlatformSystem : test::ProgramFixture {
    std::string oldPager, oldShell;
    bool hadPager = false, hadShell = false;
    void SetUp() override {
        ProgramFixture::SetUp();
        setProgramLoader(nullptr);
        setCommandRunner(nullptr);
        if (const char* p = std::getenv("PAGER")) hadPager = true, oldPager = p;
        if (const char* s = std::getenv("SHELL")) hadShell = true, oldShell = s;
    }
    void TearDown() override {
        if (hadPager) setenv("PAGER", oldPager.c_str(), 1); else unsetenv("PAGER");
        if (hadShell) setenv("SHELL", oldShell.c_str(), 1); else unsetenv("SHELL");
        unsetenv("QV7");
        ProgramFixture::TearDown();
    }
    static void writeScript(const std::string& path, const std::string& body) {
        writeFile(path, body);
        ::chmod(path.c_str(), 0755);
    }
};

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
    for (const auto& c : cases) EXPECT_EQ(startProgram(c.path), c.expected) << c.path;
    // Only the exec attempt of JUNK.OVL handed the terminal over (and back).
    EXPECT_EQ(console->suspends, 1);
}

TEST_F(PlatformSystem, StartReplacesTheProcessWithQv7InItsEnvironment) {
    fs::create_directory(kOddDirectory);
    writeScript(kOddDirectory + "QUORVALE.EXE", "#!/bin/sh\necho \"$QV7 $0\" > started.txt\n");
    ASSERT_EQ(setEnvironment("QV7", "FSN"), 0);
    EXPECT_EQ(getEnvironment("QV7"), "FSN");
    pid_t pid = ::fork();
    if (pid == 0) {
        startProgram(kOddDirectory + "QUORVALE");
        ::_exit(99);  // only reached when the start failed
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(readFile("started.txt"), "FSN ./" + kOddDirectory + "QUORVALE.EXE\n");
    EXPECT_FALSE(fs::exists("PWNED"));
}

TEST_F(PlatformSystem, DirectoryListingGoesThroughThePagerWithoutAShell) {
    fs::create_directory(kOddDirectory);
    writeFile(kOddDirectory + "7CHECK1.DAT", "");
    setenv("PAGER", "dd of=listing.txt status=none", 1);
    EXPECT_EQ(showDirectoryListing(kOddDirectory), 0);
    EXPECT_NE(readFile("listing.txt").find("7CHECK1.DAT"), std::string::npos) << readFile("listing.txt");
    EXPECT_FALSE(fs::exists("PWNED"));
    EXPECT_EQ(console->suspends, 1);

    EXPECT_EQ(showDirectoryListing("nodir/"), 76);
    EXPECT_NE(readFile("listing.txt").find("nodir"), std::string::npos) << "ls names the missing directory";

    fs::remove("listing.txt");
    EXPECT_EQ(showDirectoryListing(""), 0);
    EXPECT_NE(readFile("listing.txt").find(kOddDirectory.substr(0, 8)), std::string::npos) << "the current directory";
}

TEST_F(PlatformSystem, PatternListingShowsTheMatchingFilesOnTheScreen) {
    fs::create_directory(kOddDirectory);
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

    EXPECT_EQ(showPatternListing(kOddDirectory, ".QVG"), 0);
    EXPECT_EQ(screenText(3, 1, 14), "File not found");
    EXPECT_EQ(showPatternListing("nodir/", ".CGM"), 76);
    EXPECT_FALSE(fs::exists("PWNED"));
}

TEST_F(PlatformSystem, ShellRunsWithUpperCaseExitAvailable) {
    // The "shell" types EXIT as the screen tells the user; that ends it, so
    // the line after it never runs.
    writeScript("fake-shell", "#!/bin/sh\necho started > shell.txt\nEXIT\necho after >> shell.txt\n");
    setenv("SHELL", (fs::current_path() / "fake-shell").c_str(), 1);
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
    setCommandRunner(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"directory:data/", "pattern:data/*.CGM", "shell:"}));
    EXPECT_EQ(console->suspends, 0);
}

}  // namespace
}  // namespace qv::platform
