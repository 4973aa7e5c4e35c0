/*
 * Runs dosPortal on scripted keys and judges it by the screen, the settings, CONFIG.QV7 and the
 * commands it starts. D and P ask for the data or system path and return at once after the entry;
 * d and p list those directories, E starts a shell, and these end by waiting for a key. A
 * recording command runner stands between the portal and the system, so no real listing or shell
 * is started. Since settings, toolkit and name tables are global, the tests set the values they
 * depend on before each run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/startup.h"
#include "common/settings.h"
#include "data/data_files.h"
#include "data/name_files.h"
#include "frame/configuration.h"
#include "frame/dos_portal.h"
#include "platform/files.h"
#include "platform/glyphs.h"
#include "platform/system.h"
#include "screen/toolkit.h"
#include "test_support.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using platform::screenBuffer;
using platform::screenText;

const std::string kColours = "15\r\n1\r\n14\r\n4\r\n7\r\n5\r\n9\r\n7\r\n15\r\n0\r\n4\r\n";
// The text is 35 characters long, which is the width read from row 25 in the tests below.
const std::string kPrompt = "Press any key to return to Quorvale";

struct DosPortalTest : test::ProgramFixture {
    // Command name and argument of each call, in the order they were started.
    std::vector<std::pair<std::string, std::string>> commands;
    std::vector<int> commandResults;  // what the next commands return (then 0)

    void SetUp() override {
        test::ProgramFixture::SetUp();
        toolkit.frameShown = 1;
        toolkit.programLabel = "Utilities Program   ";
        // Results are taken from the front of the queue, one for each command: with {71} queued
        // the first command returns 71 and a second returns 0.
        platform::setCommandRunner([this](const std::string& what, const std::string& arg) {
            commands.emplace_back(what, arg);
            if (commandResults.empty()) return 0;
            int result = commandResults.front();
            commandResults.erase(commandResults.begin());
            return result;
        });
    }
    void TearDown() override {
        // The runner holds a pointer to this fixture, or references to a test's locals, so it has
        // to go before they do.
        platform::setCommandRunner(nullptr);
        test::ProgramFixture::TearDown();
    }

    // Runs the function on the keys; true when it returned, false when it
    // was still waiting for a key when they ran out.
    bool run(char letter, const std::string& keys) {
        // Keys an earlier run did not use would otherwise be read by this one.
        console->keys.clear();
        console->type(keys);
        try {
            dosPortal(letter, settings.activeAccount, settings.activeSubAccount);
            return true;
        } catch (const platform::KeyScriptEnded&) {
            return false;
        }
    }
    static std::string configLine13() {
        const std::string text = readFile("CONFIG.QV7");
        // The search starts three characters before the end to step over the final line break. In
        // "a\r\nb\r\n", six characters long, it starts at 3, finds the break at 1 and returns
        // "b\r\n". The text must have at least two lines.
        const std::size_t last = text.rfind("\r\n", text.size() - 3);
        return text.substr(last + 2);
    }
};

TEST_F(DosPortalTest, DataPathEntry) {
    // 42 characters, more than the 38 columns of the entry field.
    const std::string longPath = "/" + std::string(40, 'a') + "/";
    struct Case {
        const char* what;
        std::string start;
        const char* keys;
        std::string path;    // data path afterwards
        std::string field;   // what the field shows at the end
        bool written;        // CONFIG.QV7 was written
    };
    // The field shows the stored path without its final slash, and an empty entry leaves the
    // setting alone. That is why the root and an overlong path both show an empty field and
    // survive Enter: the long path is kept whole instead of being cut to the field.
    const Case cases[] = {
        {"Enter keeps the path shown", "data/", "<Enter>", "data/", "data", true},
        {"Esc changes nothing", "data/", "<Esc>", "data/", "data", false},
        {"a blank entry changes nothing", "", "<Enter>", "", "", false},
        {"typing over the path shown", "data/", "other<Enter>", "other/", "other", true},
        {"case and blanks are kept, a final / added", "", "My Data<Enter>", "My Data/", "My Data", true},
        {"a final / is not doubled", "", "x/<Enter>", "x/", "x/", true},
        {"shell characters are part of the name", "", "-a;$(b) `c`<Enter>", "-a;$(b) `c`/", "-a;$(b) `c`", true},
        {"the root shows an empty field", "/", "<Enter>", "/", "", false},
        {"a path longer than the field is not shown, and kept", longPath, "<Enter>", longPath, "", false},
    };
    for (const Case& c : cases) {
        // The file has to be absent at the start, or its existence afterwards would say nothing
        // about this case.
        fs::remove("CONFIG.QV7");
        settings.dataPath = c.start;
        ASSERT_TRUE(run('D', c.keys)) << c.what;
        EXPECT_EQ(settings.dataPath, c.path) << c.what;
        std::string field = c.field;
        // The screen returns all 38 columns, so the expected text is filled up with blanks.
        field.resize(38, ' ');
        EXPECT_EQ(screenText(16, 34, 38), field) << c.what;
        EXPECT_EQ(fs::exists("CONFIG.QV7"), c.written) << c.what;
        EXPECT_EQ(toolkit.helpPages, "30") << c.what;
    }
}

TEST_F(DosPortalTest, PathBoxTexts) {
    settings.dataPath = "data/";
    ASSERT_TRUE(run('D', "<Esc>"));
    EXPECT_EQ(screenText(16, 6, 32), "Enter Data Drive & Path:    data");
    // The example fills columns 34 to 71, which leaves the box edge in column 74 untouched.
    EXPECT_EQ(screenText(18, 34, 38), platform::cp437("Ex:  /home/me/quorvale/data  ─ or ─  ."));
    EXPECT_EQ(screenText(18, 74, 1), platform::cp437("▌")) << "the example stays inside the box";
    settings.systemPath = "sys/";
    ASSERT_TRUE(run('P', "<Esc>"));
    EXPECT_EQ(screenText(16, 6, 31), "Enter System Drive & Path:  sys");
}

TEST_F(DosPortalTest, DataPathChangeWritesTheTemporaryPathAndReadsTheAccounts) {
    fs::create_directories("new");
    writeFile("new/ACCOUNT.QV7", "\"Household\",\"Business\"\r\n");
    // Both path items on the last line are empty and the flag after them is 0, so the file starts
    // without a temporary path.
    writeFile("CONFIG.QV7", "\"\",\"sys/\",\"2:\",1,4\r\n" + kColours +
                                "\"F\",\"[MM/DD/YY]\",0,\"$\",\"Y\",\"Q\",1,\"\",\"\",0,0,66,55\r\n");
    configure(ConfigureMode::Read, settings.printerDevice, settings.activeAccount, settings.activeSubAccount, settings.siblingText);
    // The file holds just "2:"; reading it puts LPT in front.
    ASSERT_EQ(settings.printerDevice, "LPT2:");
    toolkit.contextLabel = "Household checking  ";
    // The file's printer device and item 6 are taken again.
    settings.printerDevice = "PRN";
    settings.siblingText = "N";

    ASSERT_TRUE(run('D', "new<Enter>")) << "no key prompt after a path change";
    EXPECT_EQ(settings.dataPath, "new/");
    EXPECT_EQ(readFile("CONFIG.QV7"), "\"\",\"sys/\",\"2:\",1,4\r\n" + kColours +
                                          "\"F\",\"[MM/DD/YY]\",0,\"$\",\"Y\",\"Q\",1,\"new/\",\"sys/\",1,0,66,55\r\n");
    // Account names count from 1, and they come from the new directory, so the path must be set
    // before the names are read.
    EXPECT_EQ(nameFiles.accountNames[1], "Household");
    EXPECT_EQ(nameFiles.accountNames[2], "Business");
    // The old label named an account of the previous directory, so it gives way to the program
    // label.
    EXPECT_EQ(toolkit.contextLabel, toolkit.programLabel);
    EXPECT_EQ(settings.printerDevice, "LPT2:");
    EXPECT_EQ(settings.siblingText, "Q");
}

// With no file, the path change hands the configuration no printer device
// or item 6: both are written as empty texts, and the next start prints to
// "LPT". This run keeps its own.
TEST_F(DosPortalTest, PathChangeWithoutConfigurationWritesNoPortAndNoItem6) {
    for (char letter : {'P', 'D'}) {
        // The run for P leaves a file and a system path behind; both are cleared so that the run
        // for D starts without either.
        fs::remove("CONFIG.QV7");
        resetProgramState();
        settings.printerDevice = "LPT3:";
        settings.siblingText = "N";
        ASSERT_TRUE(run(letter, "progs<Enter>")) << letter;
        EXPECT_EQ(letter == 'P' ? settings.systemPath : settings.dataPath, "progs/") << letter;
        const std::string text = readFile("CONFIG.QV7");
        EXPECT_EQ(text.substr(0, text.find("\r\n")), "\"\",\"\",\"\",0,1") << letter;
        EXPECT_EQ(configLine13(), letter == 'P'
                                      ? "\"F\",\"[MM/DD/YY]\",0,\"$\",\"Y\",\"\",1,\"\",\"progs/\",1,0,66,55\r\n"
                                      : "\"F\",\"[MM/DD/YY]\",0,\"$\",\"Y\",\"\",1,\"progs/\",\"\",1,0,66,55\r\n")
            << letter;
        EXPECT_EQ(settings.printerDevice, "LPT3:") << letter;
        EXPECT_EQ(settings.siblingText, "N") << letter;

        // A reset followed by a read plays the part of the next program start.
        resetProgramState();
        configure(ConfigureMode::Read, settings.printerDevice, settings.activeAccount, settings.activeSubAccount, settings.siblingText);
        EXPECT_EQ(settings.printerDevice, "LPT") << letter;
        EXPECT_EQ(settings.siblingText, "") << letter;
    }
}

TEST_F(DosPortalTest, SystemPathChangeLeavesTheAccountNames) {
    writeFile("ACCOUNT.QV7", "\"Other\"\r\n");
    // The account file would supply "Other", so "Before" still standing shows that it was not
    // read.
    nameFiles.accountNames[1] = "Before";
    ASSERT_TRUE(run('P', "sys<Enter>"));
    EXPECT_EQ(settings.systemPath, "sys/");
    EXPECT_EQ(nameFiles.accountNames[1], "Before");
}

TEST_F(DosPortalTest, ListingsShellAndOtherLettersEndWithTheKeyPrompt) {
    struct Case {
        char letter;
        std::vector<std::pair<std::string, std::string>> commands;
    };
    const Case cases[] = {
        {'d', {{"directory", "data/"}}},
        {'p', {{"directory", "sys/"}}},
        {'E', {{"shell", ""}}},
        {'X', {}},
    };
    for (const Case& c : cases) {
        // Each letter is run twice, so the list is emptied before the run whose commands are
        // compared.
        commands.clear();
        settings.dataPath = "data/";
        settings.systemPath = "sys/";
        PutText("old screen", 10, 10, 0, 1);
        // With no keys the run must still be waiting, which shows that the prompt asks for a key;
        // the second run supplies one and must return.
        ASSERT_FALSE(run(c.letter, "")) << c.letter;
        EXPECT_EQ(commands, c.commands) << c.letter;
        EXPECT_EQ(screenText(25, 1, 35), kPrompt) << c.letter;
        if (c.letter != 'X') {
            EXPECT_EQ(screenText(10, 10, 10), std::string(10, ' ')) << c.letter;
        }
        ASSERT_TRUE(run(c.letter, "x")) << c.letter;
    }
    commands.clear();
    settings.dataPath.clear();
    // An empty data path is passed on as an empty argument, with no slash added.
    ASSERT_TRUE(run('d', "x"));
    EXPECT_EQ(commands, (std::vector<std::pair<std::string, std::string>>{{"directory", ""}}));
}

TEST_F(DosPortalTest, ShellStartsWithAllFilesClosedUnderItsNotice) {
    ASSERT_TRUE(openEveryFileNumber());
    // Starts as true, so the test also fails if the shell is never started.
    bool anyOpen = true;
    std::string notice;
    unsigned char attribute = 0;
    // Files and screen are examined inside the runner because that is the moment the shell would
    // take over; by the time run returns, the key prompt has been handled.
    platform::setCommandRunner([&](const std::string&, const std::string&) {
        anyOpen = false;
        for (int n = 1; n <= 4; ++n) anyOpen = anyOpen || dataFiles.files[n].isOpen();
        notice = screenText(1, 1, 31);
        attribute = screenBuffer().at(1, 1).attr;
        return 0;
    });
    ASSERT_TRUE(run('E', "x"));
    EXPECT_FALSE(anyOpen);
    EXPECT_EQ(notice, "Type EXIT to return to Quorvale");
    EXPECT_EQ(attribute, attributeOf(3, 4));
}

TEST_F(DosPortalTest, ListingFailuresAreReportedUnderTheFileTrap) {
    struct Case {
        const char* what;
        std::vector<int> results;
        std::size_t runs;   // how often the listing was started
        bool errorBox;      // the error display sounded and showed its box
        const char* keys;   // the keys that lead to the prompt
    };
    // Result 76 ends quietly, 57 shows the error box, and 71 shows it and then repeats the
    // listing. The repeat finds the result queue empty and gets 0, so exactly two runs are
    // expected.
    const Case cases[] = {
        {"a path that does not exist is silent", {76}, 1, false, ""},
        {"a device error is shown, then the prompt", {57}, 1, true, "x"},
        {"a retry error starts the listing again", {71}, 2, true, "x"},
    };
    for (const Case& c : cases) {
        commands.clear();
        // The x closes the error box, after which the keys run out at the prompt, so every case
        // ends waiting.
        commandResults = c.results;
        // Tones from the previous case would count as an error display in this one.
        console->tones.clear();
        ASSERT_FALSE(run('d', c.keys)) << c.what;
        EXPECT_EQ(commands.size(), c.runs) << c.what;
        EXPECT_EQ(!console->tones.empty(), c.errorBox) << c.what;
        EXPECT_EQ(screenText(25, 1, 35), kPrompt) << c.what;
    }
}

}  // namespace
}  // namespace qv
