/*
 * Follows the program from start to end: reading QV7 and the configuration, carrying out a pending
 * two-letter code, handing over to another program file, running forms, and ending on an escaped
 * exception. A loader hook records the paths that would be started and returns a result the test
 * chooses, so no other program runs. Settings, dispatch state, forms and graph work are global,
 * which is why tests that start up repeatedly reset them in between. Keys come from a script, and
 * a wait with no key left throws KeyScriptEnded, which lets a test stop at a prompt and look at
 * the screen.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/startup.h"
#include "common/error_traps.h"
#include "common/settings.h"
#include "frame/handoff.h"
#include "graph/chart_output.h"
#include "graph/graph_work.h"
#include "platform/system.h"
#include "screen/form_engine.h"
#include "screen/toolkit.h"
#include "test_support.h"

namespace qv {
namespace {

using platform::screenText;

// A loader result of 0 counts as a successful start, anything else as the error number of a failed
// one. QV7 is cleared on both sides of a test because handing over sets it for the whole process.
struct StartupTest : test::ProgramFixture {
    std::vector<std::string> started;
    int loaderResult = 0;
    void SetUp() override {
        ProgramFixture::SetUp();
        unsetenv("QV7");
        platform::setProgramLoader([this](const std::string& path) {
            started.push_back(path);
            return loaderResult;
        });
    }
    void TearDown() override {
        // The hook captures this fixture and must be gone before the fixture is destroyed.
        platform::setProgramLoader(nullptr);
        unsetenv("QV7");
        ProgramFixture::TearDown();
    }
};

// The main letter decides the file, except for S, where the second letter separates N from O and
// S.
TEST_F(StartupTest, ProgramFileForCodes) {
    struct Case { char main, sub; const char* file; };
    const Case cases[] = {
        {'C', 'A', "QUORVALE.EXE"}, {'S', 'N', "QUORVALE"}, {'S', 'O', "SETUPQV7.OVL"},
        {'S', 'S', "SETUPQV7.OVL"}, {'U', 'E', "UTILQV7.OVL"}, {'W', 'B', "UTILQV7.OVL"},
        {'P', 'C', "UTILQV7.OVL"},  {'I', 'A', "QUORVALE.EXE"}, {'G', 'A', "QUORVALE.EXE"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(programFileFor(c.main, c.sub), c.file) << c.main << c.sub;
}

// QV7 is the screen mode followed by the two code letters, so mode D with S and N gives "DSN". The
// system path is put in front of the file name as it stands and needs its own closing slash.
TEST_F(StartupTest, HandOffSetsQv7AndStartsFromSystemPath) {
    struct Case { std::string systemPath, mode; char main, sub; std::string qv7, path; };
    const Case cases[] = {
        {"", "F", 'C', 'A', "FCA", "QUORVALE.EXE"},
        {"/opt/qv/", "S", 'S', 'S', "SSS", "/opt/qv/SETUPQV7.OVL"},
        {"/opt/qv/", "D", 'S', 'N', "DSN", "/opt/qv/QUORVALE"},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so the count of one below belongs to this hand-over.
        started.clear();
        settings.systemPath = c.systemPath;
        settings.screenMode = c.mode;
        EXPECT_THROW(handOff(c.main, c.sub), platform::ProgramEnded) << c.qv7;
        EXPECT_STREQ(std::getenv("QV7"), c.qv7.c_str());
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0], c.path);
        EXPECT_EQ(screenText(14, 30, 28), "Loading Module. Please Wait.");
    }
}

// After a failed start any key keeps the code pending, and the next turn tries again; Esc drops
// it. The first turn must return normally, not throw, or the main loop could not retry.
TEST_F(StartupTest, FailedStartShowsMessageAndRetriesOrGivesUpOnEsc) {
    loaderResult = 53;
    dispatch.pendingCode = "CA";
    console->type("x");
    dispatchOnce();
    EXPECT_EQ(screenText(14, 30, 28), "Program wasn't found. Change");
    EXPECT_EQ(screenText(15, 30, 26), "System disk and try again.");
    EXPECT_EQ(dispatch.pendingCode, "CA");  // tried again on the next turn
    EXPECT_EQ(errors.errorLevel, 1);        // file not found is silent

    console->type("<Esc>");
    dispatchOnce();
    // Two in total: one start from each turn, so Esc answers the prompt after a second real
    // attempt.
    EXPECT_EQ(started.size(), 2u);
    EXPECT_TRUE(dispatch.pendingCode.empty());
}

// The first character is the screen mode and the other two are the pending code. An unknown mode
// discards the whole text: "XUE" leaves no code, mode F and menu letter C, even though UE would be
// valid after an F.
TEST_F(StartupTest, Qv7GivesPendingCodeAndScreenMode) {
    struct Case { const char* qv7; std::string pending, mode, menuLetter; };
    const Case cases[] = {
        {"FUE", "UE", "F", "U"},
        {"SCA", "CA", "S", "C"},
        {"XUE", "", "F", "C"},
        {"589", "", "F", "C"},
    };
    for (const auto& c : cases) {
        // Without the reset, the pending code or menu letter of the previous case could pass for
        // this one's result.
        resetProgramState();
        setenv("QV7", c.qv7, 1);
        startUp();
        EXPECT_EQ(dispatch.pendingCode, c.pending) << c.qv7;
        EXPECT_EQ(settings.screenMode, c.mode) << c.qv7;
        EXPECT_EQ(toolkit.menuLetter, c.menuLetter) << c.qv7;
        EXPECT_EQ(settings.activeAccount, 1) << c.qv7;
        EXPECT_EQ(dispatch.workRows, 300);
        // One element more than there are rows, so that index 300 is still valid.
        EXPECT_EQ(dispatch.workReals.size(), 301u);
    }
}

// What a graph or a form leaves behind goes with the rest of the program
// state: the graph index and tables, the chart channel and its file, the
// pop-ups of the function keys.
TEST_F(StartupTest, TheResetTakesTheGraphWorkTheChartChannelAndThePopups) {
    graphWork().index.dateKey.assign(5, 1.0f);
    graphWork().values[dataSeries(1)][0] = 7;
    graphWork().frame.lastBucket = 5;
    ChartChannel& channel = chartChannel();
    // A real file is opened, so the reset has something to close and a forgotten close can be
    // seen.
    ASSERT_EQ(platform::openFile(channel.file, "CHART.QVG", platform::OpenMode::Output), 0);
    channel.open = true;
    channel.pending = "left";
    formPopups().help = [] {};
    resetProgramState();
    EXPECT_TRUE(graphWork().index.dateKey.empty());
    EXPECT_EQ(graphWork().values[dataSeries(1)][0], 0.0f);
    // Compared with a freshly built frame, so the test holds whatever the default of this field
    // is.
    EXPECT_EQ(graphWork().frame.lastBucket, GraphFrame{}.lastBucket);
    EXPECT_FALSE(chartChannel().file.isOpen());
    EXPECT_FALSE(chartChannel().open);
    EXPECT_TRUE(chartChannel().pending.empty());
    EXPECT_EQ(formPopups().help, nullptr);
}

// The mode S of the file replaces the F of QV7. The same start also shows how stored values are
// expanded: "2:" becomes the device "LPT2:", and sub-account 2 becomes a one-character code with
// the value 2, not the digit '2'.
TEST_F(StartupTest, ConfigurationScreenModeWinsOverQv7) {
    writeFile("CONFIG.QV7",
              "\"\",\"\",\"2:\",3,2\r\n15\r\n1\r\n14\r\n4\r\n7\r\n5\r\n9\r\n7\r\n15\r\n0\r\n4\r\n"
              "\"S\",\"[DD/MM/YY]\",1,\"$\",\"Y\",\"N\",1,\"\",\"\",0,0,66,55\r\n");
    setenv("QV7", "FUE", 1);
    startUp();
    EXPECT_EQ(settings.screenMode, "S");
    EXPECT_EQ(settings.printerDevice, "LPT2:");
    EXPECT_EQ(settings.activeAccount, 3);
    EXPECT_EQ(settings.activeSubAccount, 2);
    EXPECT_EQ(settings.subAccountCode, std::string(1, '\2'));
    EXPECT_EQ(settings.dateOrder, 1);
}

TEST_F(StartupTest, MissingQv7ShowsInstallationWarning) {
    console->type("x");
    startUp();
    EXPECT_TRUE(dispatch.pendingCode.empty());
    ASSERT_EQ(console->tones.size(), 2u);
    EXPECT_EQ(console->tones[0].first, 2000);
    // The one scripted key is used up, which shows that the warning waited to be acknowledged.
    EXPECT_TRUE(console->keys.empty());
    EXPECT_EQ(errors.errorLevel, 3);  // the account set-up after the warning starts afresh
}

TEST_F(StartupTest, CodesThatNameNoFunctionRunNothing) {
    // Most of these begin with a letter that has functions but continue with one that does not;
    // "~" is too short to be a code. Each must be dropped, or the main loop would meet it again on
    // every turn.
    for (const char* code : {"UG", "WQ", "UI", "PX", "~", "Z1"}) {
        dispatch.pendingCode = code;
        dispatchOnce();  // no keys scripted: nothing may wait for one
        EXPECT_TRUE(started.empty()) << code;
        EXPECT_TRUE(dispatch.pendingCode.empty()) << code;
    }
}

TEST_F(StartupTest, DosPortalCodesOfAnySubLetterEndWithItsKeyPrompt) {
    for (const char* code : {"Dx", "D1", "DQ"}) {
        dispatch.pendingCode = code;
        // Without a key the prompt is left standing on the screen, where its text can be read.
        EXPECT_THROW(dispatchOnce(), platform::KeyScriptEnded) << code << ": no key prompt";
        EXPECT_EQ(screenText(25, 1, 35), "Press any key to return to Quorvale") << code;
        console->type("x");
        // Set again, so the second run does not depend on what the exception left in the pending
        // code.
        dispatch.pendingCode = code;
        dispatchOnce();
        EXPECT_TRUE(started.empty()) << code;
    }
}

TEST_F(StartupTest, RunFormStartsInSecondFieldAfterAnEightColumnField) {
    // The graph display table holds one one-column field: start field 1.
    console->type("<Enter>");
    // The single Enter completes the form, since there is no further field to move to.
    runForm(FieldTable::GraphDisplay);
    EXPECT_EQ(form.startField, 1);
    EXPECT_EQ(form.fieldCount, 1);
    EXPECT_EQ(form.fieldRow[1], 25);
    EXPECT_EQ(form.fieldFirst[1], 57);
}

// A form whose first field is eight columns wide (the macro name of the
// graph set-ups) starts in its second field, unless the start field is 999;
// every other form starts in its first.
TEST_F(StartupTest, RunFormStartsInTheSecondFieldOnlyAfterAnEightColumnFirstField) {
    struct Case {
        const char* what;
        FieldTable table;
        int startFieldBefore;
        int start;
    };
    const Case cases[] = {
        {"checking graph", FieldTable::CheckingGraph, 1, 2},
        {"investment graph", FieldTable::InvestmentGraph, 1, 2},
        {"checking graph, start field 999", FieldTable::CheckingGraph, 999, 1},
        {"investment graph, start field 999", FieldTable::InvestmentGraph, 999, 1},
        {"graph display, one column", FieldTable::GraphDisplay, 1, 1},
        {"transfer, sixteen columns", FieldTable::Transfer, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Loaded ahead of the run to measure the first field. This ties the list of cases to the
        // tables: should a width change, the assertion fails before the start field is judged.
        loadFieldTable(c.table);
        const int width = form.fieldLast[1] - form.fieldFirst[1] + 1;
        ASSERT_EQ(width == 8, c.table == FieldTable::CheckingGraph || c.table == FieldTable::InvestmentGraph);

        // The start field is the one drawn in the cursor's colours when the
        // form first waits for a key.
        platform::screenBuffer().cells.fill(platform::Cell{});
        form.startField = c.startFieldBefore;
        // Stops at the first wait for a key, when the form is drawn and the cursor has not moved
        // yet.
        EXPECT_THROW(runForm(c.table), platform::KeyScriptEnded);
        const auto attribute = [](int k) {
            return platform::screenBuffer().at(form.fieldRow[k], form.fieldFirst[k]).attr;
        };
        EXPECT_EQ(attribute(c.start), rawAttribute(0, 7));
        // A second field is needed for this comparison. It makes sure that the cursor's colours
        // mark the start field and are not simply the colours of all fields.
        if (form.fieldCount > 1) {
            EXPECT_NE(attribute(c.start == 1 ? 2 : 1), rawAttribute(0, 7));
        }

        // The run above may already have changed the start field, so the value from before is put
        // back. Esc then leaves the form at once, and the field number itself can be checked.
        form.startField = c.startFieldBefore;
        console->type("<Esc>");
        runForm(c.table);
        EXPECT_EQ(form.startField, c.start);
    }
}

// Whatever escapes the program ends it the one way out: the terminal
// handed back, one line on standard error, status 70.
TEST_F(StartupTest, EverythingThatEscapesEndsTheSameWay) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because none of the lambdas below captures anything.
        void (*program)();
        std::string line;
    };
    // One case for each sort of escape: a standard exception, whose own text is printed, the jump
    // back to a menu, and a thrown value of some other type. The last needs a catch for
    // everything, since an int carries no message.
    const Case cases[] = {
        {"an error of the system", [] { throw std::runtime_error("no memory left"); },
         "UTILQV7.OVL: no memory left\n"},
        {"a way back to a menu that is not there", [] { throw BackToMenu{}; },
         "UTILQV7.OVL: an error with no menu to go back to\n"},
        {"anything else", [] { throw 42; }, "UTILQV7.OVL: an unexpected error\n"},
    };
    for (const Case& c : cases) {
        std::string said;
        // The console keeps counting through the loop, so each case compares with the count just
        // before it.
        const int suspends = console->suspends;
        EXPECT_EQ(runToTheEnd(c.program, said), 70) << c.what;
        EXPECT_EQ(said, c.line) << c.what;
        EXPECT_EQ(console->suspends, suspends + 1) << c.what << ": the terminal is handed back";
    }
    // An ordinary return gives status 0 and prints nothing.
    std::string said;
    EXPECT_EQ(runToTheEnd([] {}, said), 0);
    EXPECT_EQ(said, "");
}

}  // namespace
}  // namespace qv
