// The print engine on its own, without the screen: checks sent to a file
// and to printer commands, the hooks it calls, the record walks of the runs
// and the marks they leave.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "checks/check_print_engine.h"
#include "common/error_traps.h"
#include "common/settings.h"
#include "data/data_files.h"
#include "data/record.h"
#include "checks_test_support.h"
#include "test_support.h"

namespace qv {
namespace {

constexpr std::size_t kPageBytes = 33 * 82;

struct Entry {
    char kind;
    int sub;
    char mark;
};

// What the error report was given; it counts every error as a silent one,
// as the report of a program without a screen does.
std::vector<std::pair<int, std::string>> reported;
void recordError(int error, int, std::string_view detail) {
    reported.emplace_back(error, std::string(detail));
    errors.errorLevel = 1;
}

struct ChecksEngine : test::ProgramFixture {
    CheckRun run;

    void SetUp() override {
        ProgramFixture::SetUp();
        setenv("QV7LPT1", "out.prn", 1);
        settings.printerDevice = "LPT1:";
        run.format.grid = kDefaultGrid;
        reported.clear();
        installErrorReport(recordError);
    }
    void TearDown() override {
        platform::closeFile(run.printer);
        unsetenv("QV7LPT1");
        ProgramFixture::TearDown();
    }

    // Records 3 and up of 7CHECK1.DAT, opened as the data file.
    void writeData(const std::vector<Entry>& entries) {
        std::vector<record> records;
        float number = 100;
        for (const auto& e : entries) {
            ++number;
            records.push_back(test::checkEntry(e.kind, e.sub, e.mark, number, number / 4, 1,
                                               "Payee " + std::to_string(static_cast<int>(number))));
        }
        writeFile("7CHECK1.DAT", test::dataFileImage(records));
        ASSERT_TRUE(openDataFile(1, 1));
    }
    // The print flags of records 3 and up.
    std::string marks() {
        return test::printMarks(readFile("7CHECK1.DAT"));
    }
};

TEST_F(ChecksEngine, TestCheckGoesToTheFileWithoutTheScreen) {
    writeData({{'C', 1, 'N'}});
    const std::string before = readFile("7CHECK1.DAT");
    printTestCheck(run);
    EXPECT_EQ(readFile("out.prn"), readFile(std::string(QV_TEST_DATA) + "/checks/test_print_default.prn"));
    EXPECT_EQ(readFile("7CHECK1.DAT"), before);
    EXPECT_TRUE(console->tones.empty()) << "no warning without its hook";
    EXPECT_TRUE(reported.empty());
    EXPECT_TRUE(alignmentPromptShown());
}

TEST_F(ChecksEngine, HooksSeeEachCheckAndTheFirstLineWithText) {
    writeData({{'C', 1, 'N'}, {'C', 1, 'N'}});
    std::string calls;
    int polls = 0;
    run.hooks.printingShown = [&] { calls += "["; };
    run.hooks.printingDone = [&] { calls += "]"; };
    // What precedes the first line with text has reached the printer when
    // the warning shows: the line end of line 1.
    run.hooks.alignmentWarning = [&] { calls += "a" + std::to_string(readFile("out.prn").size()); };
    run.hooks.stopAsked = [&] { return ++polls == 2; };
    const CheckRunResult result = printSelectedChecks(run);
    EXPECT_EQ(result.sent, 0);
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(calls, "") << "no check flagged Y";

    writeData({{'C', 1, 'Y'}, {'D', 1, 'Y'}, {'C', 1, 'Y'}});
    const CheckRunResult second = printSelectedChecks(run);
    EXPECT_EQ(calls, "[a2][]");
    EXPECT_EQ(polls, 2) << "one look at the keyboard a check";
    EXPECT_EQ(second.sent, 1);
    EXPECT_TRUE(second.stopped);
    EXPECT_EQ(marks(), "yYy") << "Esc while the second check printed: it is printed, the run ends after it";
    EXPECT_EQ(readFile("out.prn").size(), 2 * kPageBytes);
}

TEST_F(ChecksEngine, BatchWalksTheRangeAndTheSubAccounts) {
    struct Case {
        long first, last;
        std::string subAccounts;
        std::string marks;
        int sent;
    };
    const Case cases[] = {
        {0, 99999, "\1", "yNDyn", 2},
        {0, 99999, std::string(1, '\0'), "yyDyy", 4},
        {4, 6, "\1\2", "NyDyn", 2},
        {7, 7, "\2", "NNDyy", 1},
        {8, 99999, "\1", "NNDyn", 0},
    };
    for (const auto& c : cases) {
        writeData({{'C', 1, 'N'}, {'C', 2, 'N'}, {'D', 1, 'D'}, {'C', 1, 'y'}, {'C', 2, 'n'}});
        const CheckBatchResult result = printCheckBatch(run, {1, 1, c.first, c.last, c.subAccounts});
        EXPECT_TRUE(result.opened) << c.first;
        EXPECT_FALSE(result.stopped) << c.first;
        EXPECT_EQ(result.sent, c.sent) << c.first;
        EXPECT_EQ(marks(), c.marks) << c.first;
    }
    settings.dataPath = "missing/";
    const CheckBatchResult none = printCheckBatch(run, {1, 1, 0, 99999, "\1"});
    EXPECT_FALSE(none.opened) << "no data directory";
    EXPECT_EQ(none.sent, 0);
}

// A printer command's checks are marked only once it exited with status 0;
// one that fails reports the device fault with what it said, and the run
// goes on under the silent report with nothing marked.
TEST_F(ChecksEngine, CommandJobMarksOnlyWhenItEndedWell) {
    struct Case {
        const char* command;
        std::string marks;
        int error;
        std::string said;
    };
    const Case cases[] = {
        {"|cat > piped.prn", "yy", 0, ""},
        {"|cat > /dev/null; echo paper jam >&2; exit 3", "NN", 57, "paper jam"},
    };
    for (const auto& c : cases) {
        setenv("QV7LPT1", c.command, 1);
        writeData({{'C', 1, 'N'}, {'C', 1, 'N'}});
        reported.clear();
        setPrinterPrepared(false);
        const CheckBatchResult result = printCheckBatch(run, {1, 1, 0, 99999, "\1"});
        EXPECT_EQ(result.sent, 2) << c.command;
        EXPECT_EQ(marks(), c.marks) << c.command;
        EXPECT_FALSE(run.printer.isOpen()) << c.command;
        EXPECT_TRUE(run.heldMarks.empty()) << c.command;
        if (c.error == 0) {
            EXPECT_TRUE(reported.empty()) << c.command;
        } else {
            ASSERT_EQ(reported.size(), 1u) << c.command;
            EXPECT_EQ(reported[0], std::make_pair(c.error, c.said)) << c.command;
        }
    }
    EXPECT_EQ(readFile("piped.prn").size(), 2 * kPageBytes);
}

TEST_F(ChecksEngine, OneCheckAndTheFlagsOfAPage) {
    writeData({{'C', 1, 'N'}, {'C', 1, 'Y'}, {'C', 1, 'N'}});
    EXPECT_EQ(printOneCheck(run, 4, {}), OneCheck::Marked);
    run.hooks.stopAsked = [] { return true; };
    EXPECT_EQ(printOneCheck(run, 5, {}), OneCheck::Marked) << "Esc while it printed: sent whole, so printed";
    run.hooks.stopAsked = {};
    const std::size_t before = readFile("out.prn").size();
    EXPECT_EQ(printOneCheck(run, 3, [](const record& r) { return r.printMark == 'Y'; }), OneCheck::Refused)
        << "no longer a check of the list";
    EXPECT_EQ(readFile("out.prn").size(), before) << "nothing is sent for it";
    EXPECT_EQ(marks(), "Nyy");
    // Only records of the file take a flag.
    setPrintFlags({{2, 'Y'}, {3, 'Y'}, {5, 'n'}, {6, 'Y'}});
    EXPECT_EQ(marks(), "Yyn");
    EXPECT_EQ(readFile("7CHECK1.DAT").size(), 5u * kRecordLength);
}

}  // namespace
}  // namespace qv
