// The check runs: batch by record range, the selected run's list, and the
// test print, driven through their forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "checks/check_format.h"
#include "checks/check_printing.h"
#include "checks/check_runs.h"
#include "common/settings.h"
#include "data/record.h"
#include "platform/glyphs.h"
#include "platform/memory_backend.h"
#include "screen/toolkit.h"
#include "checks_test_support.h"
#include "fault_test_support.h"
#include "test_support.h"

namespace qv {
namespace {

using platform::screenText;

constexpr std::size_t kPageBytes = 33 * 82;

struct Entry {
    char kind;
    int sub;
    char mark;
    float number;
    const char* payee;
};

std::string formatFile() {
    std::string text = "\"CHEKFORM.CFM\"\r\n";
    for (int v : kDefaultGrid) text += "\"" + std::to_string(v) + "\"\r\n";
    return text;
}

std::string nameRecord(const std::string& text) {
    std::string r = text;
    r.resize(20, ' ');
    return r;
}

struct ChecksRuns : test::ProgramFixture {
    void SetUp() override {
        ProgramFixture::SetUp();
        setenv("QV7LPT1", "out.prn", 1);
        settings.printerDevice = "LPT1:";
        checkWriter.printerPrepared = checkWriter.alignmentPromptShown = false;
        settings.subAccountCode = "\1";
        writeFile("CHEKFORM.CFM", formatFile());
        // Sub-accounts 1 and 2.
        writeFile("7SUBNM1.DAT", nameRecord("5") + nameRecord("label") + nameRecord("Joint") + nameRecord("Savings"));
    }
    void TearDown() override {
        unsetenv("QV7LPT1");
        ProgramFixture::TearDown();
    }

    // Records 3 and up; entry i is record i + 3, dated in order.
    void writeData(const std::vector<Entry>& entries) {
        std::vector<record> records;
        int day = 1;
        for (const auto& e : entries)
            records.push_back(test::checkEntry(e.kind, e.sub, e.mark, e.number, 10 + e.number / 100, day++ % 28 + 1,
                                               e.payee));
        writeFile("7CHECK1.DAT", test::dataFileImage(records));
    }
    std::string marks() {
        return test::printMarks(readFile("7CHECK1.DAT"));
    }
    void noKeys(int n) {
        for (int i = 0; i < n; ++i) console->keys.push_back("");
    }
    // Keys for k checks printed: the alignment warning, then the look at the
    // keyboard after each check.
    void printing(int checks, bool first = true) {
        if (first && checks > 0) console->type("x");
        noKeys(checks);
    }
    std::size_t pagesPrinted() { return readFile("out.prn").size() / kPageBytes; }
    template <class Run>
    bool ends(Run run) {
        try {
            run();
            return true;
        } catch (const platform::KeyScriptEnded&) {
            return false;
        }
    }
};

const std::vector<Entry> kLedger = {
    {'C', 1, 'N', 101, "Mortgage"},   // record 3, REC 1
    {'D', 1, 'N', 0, "Salary"},       // 4
    {'C', 2, 'N', 102, "Savings out"},  // 5
    {'C', 1, 'y', 103, "Power"},      // 6: printed before
    {'M', 1, 'N', 0, "memo of 103"},  // 7
    {'C', 1, ' ', 104, "Cash"},       // 8: not listed (blank flag)
    {'C', 1, 'Y', 105, "Phone"},      // 9
};

struct BatchCase {
    const char* keys;   // the form
    const char* marks;  // records 3-9 afterwards
    std::size_t pages;
};

TEST_F(ChecksRuns, BatchPrintsEveryCheckOfTheRangeAndSelection) {
    const BatchCase cases[] = {
        {"0<Enter>99999<End>", "yNNyNyy", 4},  // all of sub-account 1, printed or not
        {"1<Enter>6<End>", "yNNyN Y", 2},      // record 1 counts as record 3
        {"5<Enter>8<End>", "NNNyNyY", 2},
        {"0<Enter>99999<Tab>ALL<End>", "yNyyNyy", 5},
        {"0<Enter>99999<Tab>2<End>", "NNyyN Y", 1},
        {"9<Enter>3<End>", "NNNyN Y", 0},      // an empty range
    };
    for (const auto& c : cases) {
        writeData(kLedger);
        std::remove("out.prn");
        checkWriter.printerPrepared = checkWriter.alignmentPromptShown = false;
        settings.subAccountCode = "\1";
        console->keys.clear();
        console->type(c.keys);
        printing(5);
        console->type("<Esc>");
        EXPECT_TRUE(ends([] { BatchCheckPrint(); })) << c.keys;
        EXPECT_EQ(marks(), c.marks) << c.keys;
        EXPECT_EQ(readFile("out.prn").size(), c.pages * kPageBytes) << c.keys;
    }
}

TEST_F(ChecksRuns, BatchRefusesAnAccountOutsideOneToSixteen) {
    writeData(kLedger);
    console->type("0<Enter>99999" "17<End>");
    EXPECT_FALSE(ends([] { BatchCheckPrint(); }));
    EXPECT_NE(screenText(25, 33, 23).find("BAD ACCOUNT"), std::string::npos);
    EXPECT_EQ(marks(), "NNNyN Y");
    EXPECT_EQ(screenText(16, 38, 23), "Main Account number:  1");
}

TEST_F(ChecksRuns, BatchEscDuringPrintingEndsTheRun) {
    writeData(kLedger);
    console->type("8<Enter>9<End>x");
    console->type("<Esc>");  // typed while the first check prints
    console->type("<Esc>");  // the form
    EXPECT_TRUE(ends([] { BatchCheckPrint(); }));
    EXPECT_EQ(marks(), "NNNyNyY");  // record 8 printed, record 9 not sent
    EXPECT_EQ(readFile("out.prn").size(), kPageBytes);
}

TEST_F(ChecksRuns, TestPrintUsesTheMadeUpCheckAndLoopsToItsForm) {
    writeData(kLedger);
    const std::string before = readFile("7CHECK1.DAT");
    console->type("<Enter>");
    printing(1);
    console->type("<Enter>");  // a second test print: no warning this time
    printing(1, false);
    console->type("<Esc>");
    EXPECT_TRUE(ends([] { TestCheckPrint(); }));
    const std::string expected = readFile(std::string(QV_TEST_DATA) + "/checks/test_print_default.prn");
    EXPECT_EQ(readFile("out.prn"), expected + expected);
    EXPECT_EQ(readFile("7CHECK1.DAT"), before);
}

TEST_F(ChecksRuns, MissingFormatPassesToTheEditor) {
    writeData(kLedger);
    console->type("NOSUCH<Enter>x<Esc>");  // the macro field, the warning, the editor's first page
    EXPECT_TRUE(ends([] { TestCheckPrint(); }));
    EXPECT_EQ(screenText(7, 30, 12), "FIELD LENGTH");
    EXPECT_FALSE(std::filesystem::exists("out.prn"));
}

// --- the selected run ---

std::vector<Entry> manyChecks(int count) {
    std::vector<Entry> entries;
    for (int i = 1; i <= count; ++i) entries.push_back({'C', 1, 'N', static_cast<float>(1000 + i), "Payee"});
    return entries;
}

TEST_F(ChecksRuns, ListShowsListedChecksOldestFirst) {
    writeData(kLedger);
    console->type("<End>");
    EXPECT_FALSE(ends([] { SelectedCheckPrint(); }));
    EXPECT_EQ(toolkit.helpPages, "26");
    EXPECT_EQ(screenText(6, 3, 30), "REC   CHECK   DATE       PAYEE");
    EXPECT_EQ(screenText(6, 53, 23), platform::cp437("AMOUNT   ▌▐    COMMANDS"));
    EXPECT_EQ(screenText(7, 2, 60), "    1    101  4/ 2/92 Mortgage" + std::string(23, ' ') + "11.01 N");
    EXPECT_EQ(screenText(8, 2, 60), "    4    103  4/ 5/92 Power" + std::string(26, ' ') + "11.03 P");
    EXPECT_EQ(screenText(9, 2, 60), "    7    105  4/ 8/92 Phone" + std::string(26, ' ') + "11.05 N");
    EXPECT_EQ(screenText(10, 2, 60), std::string(60, ' '));
    // The selected check's REC number is in the selection colours.
    EXPECT_EQ(platform::screenBuffer().at(9, 2).attr, attributeOf(3, 4));
    EXPECT_EQ(platform::screenBuffer().at(7, 2).attr, attributeOf(0, 1));
}

TEST_F(ChecksRuns, SelectingAndPrintingAllPrintsTheFlaggedChecksOfEverySubAccount) {
    std::vector<Entry> entries = kLedger;
    entries.push_back({'C', 2, 'Y', 106, "Left selected"});  // record 10, another sub-account
    writeData(entries);
    // Space on REC 1, Down, Down, space on REC 7 (was Y: now N), then A.
    console->type("<End> <Down><Down> A");
    printing(2);
    console->type("<Esc><Esc>");
    EXPECT_TRUE(ends([] { SelectedCheckPrint(); }));
    EXPECT_EQ(marks(), "yNNyN Ny");
    EXPECT_EQ(readFile("out.prn").size(), 2 * kPageBytes);
}

TEST_F(ChecksRuns, EscLeavesThePageSelectionsUnwritten) {
    writeData(kLedger);
    console->type("<End> <Down> <Esc><Esc>");
    EXPECT_TRUE(ends([] { SelectedCheckPrint(); }));
    EXPECT_EQ(marks(), "NNNyN Y");
}

TEST_F(ChecksRuns, PrintOneMarksTheRowAndItsRecord) {
    writeData(kLedger);
    console->type("<End>1");
    printing(1);
    console->type("T");
    printing(1, false);
    EXPECT_FALSE(ends([] { SelectedCheckPrint(); }));
    EXPECT_EQ(screenText(7, 61, 1), "P");
    EXPECT_EQ(marks(), "yNNyN Y");
    EXPECT_EQ(readFile("out.prn").size(), 2 * kPageBytes);
}

// A program that takes no lock deletes the first check of the list while
// it is open: "1" on its row prints nothing, says why with a beep, and the
// page shows what the file holds now.
TEST_F(ChecksRuns, PrintOneRefusesARecordThatIsNoLongerACheckOfTheList) {
    test::WatchingConsole& watch = test::installWatchingConsole();
    console = &watch;
    writeData(kLedger);
    watch.trigger = "REC   CHECK   DATE";
    watch.action = [this] {
        std::vector<Entry> moved = kLedger;
        moved[0] = {'Z', 1, 'N', 0, ""};
        writeData(moved);
    };
    console->type("<End>1x");
    EXPECT_FALSE(ends([] { SelectedCheckPrint(); }));
    EXPECT_EQ(readFile("out.prn"), "") << "nothing printed";
    EXPECT_EQ(marks(), "NNNyN Y");
    EXPECT_NE(std::find(console->tones.begin(), console->tones.end(), std::make_pair(1000, 1.0)), console->tones.end());
    EXPECT_EQ(screenText(7, 2, 5), "    4") << "the page as the file holds it now";
}

TEST_F(ChecksRuns, PageUpWritesTheFlagsAndStopsAtTheOldestCheck) {
    writeData(manyChecks(20));  // records 3-22, REC 1-20
    // The first page holds REC 6-20; select its top row and page back, twice.
    console->type("<End> <PgUp><PgUp>");
    EXPECT_FALSE(ends([] { SelectedCheckPrint(); }));
    EXPECT_EQ(marks(), "NNNNNYNNNNNNNNNNNNNN");  // written by the first PgUp
    EXPECT_EQ(screenText(7, 2, 5), "    1");
    EXPECT_EQ(screenText(11, 2, 5), "    5");
    EXPECT_EQ(screenText(12, 2, 60), std::string(60, ' '));
    EXPECT_EQ(screenText(23, 1, 11), "END OF FILE");
    EXPECT_EQ(console->tones.back(), std::make_pair(1000, 1.0));
}

TEST_F(ChecksRuns, PageDownGoesForwardFromThePagesScanStart) {
    struct Case {
        const char* keys;
        const char* row7;   // REC numbers at rows 7 and 21
        const char* row21;
        bool endOfFile;
    };
    const Case cases[] = {
        {"<End><PgUp><PgDn>", "    5", "   19", false},
        // On the first page the backward scan started at the last record.
        {"<End><PgDn>", "   20", "     ", false},
        {"<End><PgDn><PgDn>", "   20", "     ", true},
    };
    for (const auto& c : cases) {
        writeData(manyChecks(20));
        console->keys.clear();
        console->tones.clear();
        console->type(c.keys);
        EXPECT_FALSE(ends([] { SelectedCheckPrint(); })) << c.keys;
        EXPECT_EQ(screenText(7, 2, 5), c.row7) << c.keys;
        EXPECT_EQ(screenText(21, 2, 5), c.row21) << c.keys;
        EXPECT_EQ(screenText(23, 1, 11) == "END OF FILE", c.endOfFile) << c.keys;
        EXPECT_EQ(marks(), std::string(20, 'N')) << c.keys;
    }
}

}  // namespace
}  // namespace qv
