// CONFIG.QV7 written on a disk that fills up in the middle of the file, and
// in a read-only directory, at a data path change and at the quit: a
// configuration that cannot be written is not reported, the program goes
// on (or ends, at the quit), and the file stays whole as it was, with no
// temporary file left beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "checks/check_format.h"
#include "common/settings.h"
#include "data/name_files.h"
#include "fault_test_support.h"
#include "frame/configuration.h"
#include "frame/dos_portal.h"
#include "frame/quit.h"
#include "platform/files.h"
#include "platform/system.h"
#include "screen/form_engine.h"
#include "screen/help_viewer.h"
#include "screen/macro_files.h"
#include "screen/toolkit.h"
#include "test_support.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

const std::string kConfiguration =
    "\"\",\"sys/\",\"2:\",1,4\r\n15\r\n1\r\n14\r\n4\r\n7\r\n5\r\n9\r\n7\r\n15\r\n0\r\n4\r\n"
    "\"F\",\"[MM/DD/YY]\",0,\"$\",\"Y\",\"Q\",1,\"old/\",\"\",1,0,66,55\r\n";

struct FaultFrame : test::ProgramFixture {
    test::WatchingConsole* watch = nullptr;

    void SetUp() override {
        ProgramFixture::SetUp();
        watch = &test::installWatchingConsole();
        console = watch;
        toolkit.frameShown = 1;
        platform::setCommandRunner([](const std::string&, const std::string&) { return 0; });
        fs::create_directories("new");
        writeFile("CONFIG.QV7", kConfiguration);
        configure(ConfigureMode::Read, settings.printerDevice, settings.activeAccount, settings.activeSubAccount, settings.siblingText);
    }
    void TearDown() override {
        platform::failWriteAfter(0);
        platform::setCommandRunner(nullptr);
        ProgramFixture::TearDown();
    }
    // The quit's exit code, -1 when it did not end the program.
    int quit() {
        try {
            quitProgram(settings.printerDevice, settings.activeAccount, settings.activeSubAccount,
                        settings.siblingText);
        } catch (const platform::ProgramEnded& end) {
            return end.exitCode;
        }
        return -1;
    }
    bool changeDataPath() {
        console->keys.clear();
        console->type("new<Enter>xx");
        try {
            dosPortal('D', settings.activeAccount, settings.activeSubAccount);
            return true;
        } catch (const platform::KeyScriptEnded&) {
            return false;
        }
    }
    void expectOnlyTheConfiguration(const char* what) {
        EXPECT_EQ(readFile("CONFIG.QV7"), kConfiguration) << what;
        for (const auto& entry : fs::directory_iterator("."))
            EXPECT_TRUE(entry.path().filename() == "CONFIG.QV7" || entry.path().filename() == "new")
                << what << ": " << entry.path();
    }
};

TEST_F(FaultFrame, ConfigurationOnADiskThatFillsUp) {
    platform::failWriteAfter(1);
    EXPECT_TRUE(changeDataPath());
    EXPECT_EQ(settings.dataPath, "new/") << "the new path is in force for this program";
    expectOnlyTheConfiguration("the data path change");

    platform::failWriteAfter(1);
    EXPECT_EQ(quit(), 0);
    EXPECT_TRUE(watch->boxes.empty()) << testing::PrintToString(watch->boxes);
    expectOnlyTheConfiguration("the quit");
}

TEST_F(FaultFrame, ConfigurationInAReadOnlyDirectory) {
    test::ReadOnlyDirectory readOnly(directory);
    RecordProperty("read_only_directory", readOnly.way());
    EXPECT_TRUE(changeDataPath());
    EXPECT_EQ(quit(), 0);
    EXPECT_TRUE(watch->boxes.empty()) << testing::PrintToString(watch->boxes);
    expectOnlyTheConfiguration("a read-only directory");
}

// Each of the program's own small files as a 2 GB file of NUL bytes (a
// damaged disk, a sparse file): refused at once as the bad file it is,
// nothing of it taken, instead of being read through for seconds.
TEST_F(FaultFrame, OwnFilesFarTooLargeAreBadFiles) {
    const std::string invalid = "INVALID FILE DATA, RETRY";
    struct Case {
        const char* file;
        void (*read)();
        std::string box;
        bool (*nothingTaken)();
    };
    const Case cases[] = {
        {"CONFIG.QV7",
         [] { configure(ConfigureMode::Read, settings.printerDevice, settings.activeAccount, settings.activeSubAccount,
                        settings.siblingText); },
         invalid, [] { return settings.systemPath.empty() && settings.printerDevice == "PRN"; }},
        {"ACCOUNT.QV7", [] { readAccounts(1, 1); }, invalid,
         [] { return nameFiles.accountNames[1] == "Checking Account 1"; }},
        {"CHEKFORM.CFM",
         [] {
             CheckFormat format;
             form.fieldText[9] = "CHEKFORM";
             EXPECT_FALSE(LoadCheckFormat(9, format));
         },
         invalid, [] { return true; }},
        {"GRAPH.CGM",
         [] {
             macroName() = "GRAPH";
             setSingleField(5, 10, 20);
             int mode = 0;
             FormMacroFile(mode, 0, ".CGM", 1);
         },
         invalid, [] { return platform::screenText(5, 10, 11) == std::string(11, ' '); }},
        {"QUORVALE.HLP", [] { ShowHelpPages(); }, "Help file wasn't found.  Please", [] { return true; }},
    };
    for (const Case& c : cases) {
        resetProgramState();
        ClearScreen();
        writeFile(c.file, "");
        fs::resize_file(c.file, 2ull << 30);
        watch->boxes.clear();
        console->keys.clear();
        console->type("x<Esc>");
        c.read();
        EXPECT_EQ(watch->boxes, std::vector<std::string>{c.box}) << c.file;
        EXPECT_TRUE(c.nothingTaken()) << c.file;
        fs::remove(c.file);
    }
}

}  // namespace
}  // namespace qv
