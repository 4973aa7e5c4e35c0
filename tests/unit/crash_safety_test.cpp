// SIGKILL in the middle of configuration writes: a process rewrites
// CONFIG.QV7 as the DOS Portal's path change does, over and over, and is
// killed at random moments. Each time the file must be the old or the new
// configuration, whole; no temporary file may outlive the next write; and
// the program must start from it normally.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "app/startup.h"
#include "common/settings.h"
#include "frame/configuration.h"
#include "platform/memory_backend.h"
#include "test_support.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

struct CrashSafety : test::ProgramFixture {
    void TearDown() override {
        unsetenv("QV7");
        ProgramFixture::TearDown();
    }
    // The path change's write (mode 1) with this data path.
    static std::string writeWithDataPath(const std::string& path) {
        settings.dataPath = path;
        configure(ConfigureMode::WriteTemporaryPaths, settings.printerDevice, settings.activeAccount, settings.activeSubAccount, settings.siblingText);
        return readFile("CONFIG.QV7");
    }
};

TEST_F(CrashSafety, ConfigurationKilledWhileWritingIsOldOrNewAndStartsNormally) {
    // Long paths make each write as long as the file can be.
    const std::string pathA = "a/" + std::string(200, 'A') + "/";
    const std::string pathB = "b/" + std::string(180, 'B') + "/";
    fs::create_directories(pathA);
    fs::create_directories(pathB);
    const std::string contentB = writeWithDataPath(pathB);
    const std::string contentA = writeWithDataPath(pathA);
    ASSERT_NE(contentA, contentB);
    ASSERT_EQ(writeWithDataPath(pathB), contentB);

    std::mt19937 random(20240);
    std::uniform_int_distribution<int> pause(0, 3000);  // microseconds
    int old = 0, changed = 0;
    for (int round = 0; round < 150; ++round) {
        const std::string before = readFile("CONFIG.QV7");
        const pid_t writer = ::fork();
        if (writer == 0) {
            for (long i = 0;; ++i) writeWithDataPath(i % 2 ? pathB : pathA);
        }
        ASSERT_GT(writer, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
        ::kill(writer, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;

        const std::string after = readFile("CONFIG.QV7");
        ASSERT_TRUE(after == contentA || after == contentB)
            << "round " << round << ": CONFIG.QV7 is neither configuration (" << after.size() << " bytes)";
        (after == before ? old : changed)++;
    }
    // The kills fell both before and after renames.
    EXPECT_GT(old, 0);
    EXPECT_GT(changed, 0);
    // No temporary file outlives the next write.
    ASSERT_EQ(writeWithDataPath(pathA), contentA);
    for (const auto& entry : fs::directory_iterator("."))
        EXPECT_TRUE(entry.is_directory() || entry.path().filename() == "CONFIG.QV7") << entry.path();

    // A start on what was left: the temporary data path of the file, the
    // names read there, and the menu bar.
    const std::string last = readFile("CONFIG.QV7");
    resetProgramState();
    platform::installMemoryConsole();
    setenv("QV7", "589", 1);
    startUp();
    EXPECT_EQ(settings.dataPath, last == contentA ? pathA : pathB);
    EXPECT_THROW(dispatchOnce(), platform::KeyScriptEnded);
    EXPECT_EQ(platform::screenText(23, 2, 34), "Hit first capital letter to choose");
}

}  // namespace
}  // namespace qv
