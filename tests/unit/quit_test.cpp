/*
 * Exercises the two ways of letting go of the data files: quitting the program and changing the
 * data disk. Quitting deletes scratch files, rewrites CONFIG.QV7, closes the files, blanks the
 * screen and ends with a ProgramEnded exception, which the tests catch. Changing the disk closes
 * the files first, waits for a key, and then reads account names and the start record afresh. Both
 * work on the shared settings, file numbers and screen buffer.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/settings.h"
#include "data/data_files.h"
#include "data/name_files.h"
#include "frame/configuration.h"
#include "frame/quit.h"
#include "platform/files.h"
#include "screen/toolkit.h"
#include "test_support.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using platform::screenBuffer;
using platform::screenText;

// Eleven colour lines. They are read and written back unchanged in one test, and are also what
// gets written when no configuration was read.
const std::string kColours = "15\r\n1\r\n14\r\n4\r\n7\r\n5\r\n9\r\n7\r\n15\r\n0\r\n4\r\n";

struct QuitTest : test::ProgramFixture {
    void quit() {
        quitProgram(settings.printerDevice, settings.activeAccount, settings.activeSubAccount, settings.siblingText);
    }
    // The assertion leaves this helper only; the calling test carries on after a failure here.
    void openAll() {
        ASSERT_TRUE(openEveryFileNumber());
    }
};

TEST_F(QuitTest, DeletesScratchFilesRewritesConfigurationAndEnds) {
    fs::create_directories("data");
    fs::create_directories("sys");
    fs::create_directories("tmp");
    for (const char* f : {"tmp/SORT.DAT", "tmp/ERASE.ME", "sys/ERASE.ME", "data/SORT.DAT", "KEEP.DAT"}) writeFile(f, "x");
    writeFile("CONFIG.QV7", "\"data/\",\"sys/\",\"2:\",1,1\r\n" + kColours +
                                "\"F\",\"[MM/DD/YY]\",0,\"$\",\"Y\",\"N\",1,\"tmp/\",\"\",3,0,0,0\r\n");
    configure(ConfigureMode::Read, settings.printerDevice, settings.activeAccount, settings.activeSubAccount, settings.siblingText);
    // The eighth field of the last line, "tmp/", takes precedence over the "data/" of the first
    // line as the data path.
    ASSERT_EQ(settings.dataPath, "tmp/");
    openAll();
    // Puts something on the screen, so that the check for blank cells at the end can fail if
    // clearing is skipped.
    PutText("something", 5, 5, 0, 1);

    // The exception stands for the end of the process; an ordinary return would reach FAIL.
    try {
        quit();
        FAIL() << "quit returned";
    } catch (const platform::ProgramEnded& end) {
        EXPECT_EQ(end.exitCode, 0);
    }
    EXPECT_FALSE(fs::exists("tmp/SORT.DAT"));
    EXPECT_FALSE(fs::exists("tmp/ERASE.ME"));
    EXPECT_FALSE(fs::exists("sys/ERASE.ME"));
    EXPECT_TRUE(fs::exists("data/SORT.DAT")) << "only the data path in force is cleaned";
    EXPECT_TRUE(fs::exists("KEEP.DAT"));
    // The lasting "data/" survives while the overriding path is emptied, and the closing numbers
    // 3,0,0,0 become 0,0,66,55. The override therefore does not carry over into the next run.
    EXPECT_EQ(readFile("CONFIG.QV7"), "\"data/\",\"sys/\",\"2:\",1,1\r\n" + kColours +
                                          "\"F\",\"[MM/DD/YY]\",0,\"$\",\"Y\",\"N\",1,\"\",\"\",0,0,66,55\r\n");
    for (int n = 1; n <= 4; ++n) EXPECT_FALSE(dataFiles.files[n].isOpen()) << n;
    for (const auto& cell : screenBuffer().cells) {
        ASSERT_EQ(cell.ch, ' ');
        ASSERT_EQ(cell.attr, rawAttribute(7, 0));
    }
    EXPECT_TRUE(console->tones.empty()) << "nothing may be shown";
}

// No configuration is read here, so the file written shows the settings as they stand at the
// start. Deleting files that don't exist must cause neither a tone nor a wait for a key, which
// would throw something other than ProgramEnded.
TEST_F(QuitTest, EmptyPathsCleanTheCurrentDirectoryAndMissingFilesAreSilent) {
    writeFile("SORT.DAT", "x");
    EXPECT_THROW(quit(), platform::ProgramEnded);
    EXPECT_FALSE(fs::exists("SORT.DAT"));
    EXPECT_FALSE(fs::exists("ERASE.ME"));
    EXPECT_TRUE(console->tones.empty());
    EXPECT_EQ(readFile("CONFIG.QV7"), "\"\",\"\",\"1:\",0,1\r\n" + kColours +
                                          "\"F\",\"[MM/DD/YY]\",0,\"$\",\"Y\",\"N\",1,\"\",\"\",0,0,66,55\r\n");
}

TEST_F(QuitTest, UnwritableConfigurationStillEnds) {
    // A directory of this name cannot be opened for writing, which makes the save fail whatever
    // the user's permissions are.
    fs::create_directory("CONFIG.QV7");
    console->type("x");  // in case reading the directory is reported
    EXPECT_THROW(quit(), platform::ProgramEnded);
    EXPECT_TRUE(fs::is_directory("CONFIG.QV7"));
}

TEST_F(QuitTest, NewDataDiskClosesFilesWaitsAndReadsAccountsAgain) {
    openAll();
    // With no key scripted the wait throws, which freezes the moment between closing and reading:
    // the files must already be closed while the disk is out.
    EXPECT_THROW(newDataDisk(3, 7), platform::KeyScriptEnded) << "must wait for the disk change";
    for (int n = 1; n <= 4; ++n) EXPECT_FALSE(dataFiles.files[n].isOpen()) << n;
    EXPECT_EQ(screenText(25, 1, 45), "CHANGE DATA FLOPPY DISK, THEN PRESS SOMETHING");

    // The new disk: its account names and the start record of account 3, sub-account 7.
    writeFile("ACCOUNT.QV7", "\"New disk\",\"Second\"\r\n");
    // Seven records of 64 bytes. Sub-account 7 is the last, starting at 64 x 6 = 384, and its date
    // sits at offset 19 within the record, so at byte 403.
    std::string start(64 * 7, '\0');
    start.replace(64 * 6 + 19, 8, "04/30/92");
    writeFile("7INITC3.DAT", start);
    console->type("x");
    newDataDisk(3, 7);
    EXPECT_EQ(nameFiles.accountNames[1], "New disk");
    // The file names two accounts; one beyond its end gets a numbered default name instead of an
    // empty one.
    EXPECT_EQ(nameFiles.accountNames[16], "Checking Account 16");
    EXPECT_EQ(dataFiles.balanceDate, "04/30/92");
    EXPECT_EQ(screenText(14, 45, 27), "CHANGE DATA FLOPPY DISK NOW");
    EXPECT_EQ(screenBuffer().at(14, 45).attr, attributeOf(0, 1));
    EXPECT_EQ(screenBuffer().at(12, 43).ch, 222);  // box corner
    EXPECT_EQ(screenBuffer().at(16, 73).ch, 221);
    EXPECT_TRUE(console->keys.empty());
}

}  // namespace
}  // namespace qv
