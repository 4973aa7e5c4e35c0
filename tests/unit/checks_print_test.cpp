// Printing one check: set-up codes, alignment warning, the page as sent,
// the print mark, Esc, and printer destinations that fail.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "checks/check_format.h"
#include "checks/check_printing.h"
#include "common/error_traps.h"
#include "common/settings.h"
#include "data/data_files.h"
#include "data/record.h"
#include "platform/memory_backend.h"
#include "test_support.h"

namespace qv {
namespace {

constexpr int kPageBytes = 33 * 82;

record checkRecord(float number, double amount, const std::string& payee, char mark = 'N') {
    record r;
    r.kind = 'C';
    r.month = 3;
    r.day = 15;
    r.year = 92;
    r.checkNumber = number;
    r.amount = amount;
    r.payee = payee;
    r.payee.resize(kPayeeLength, ' ');
    r.printMark = mark;
    r.subAccount = 1;
    return r;
}

// A memo record: 25 characters in the payee field and 8 in the amount bytes.
std::string memoImage(const std::string& text33) {
    record r;
    r.kind = 'M';
    r.subAccount = 1;
    std::string image = encodeRecord(r);
    std::string text = text33;
    text.resize(33, ' ');
    image.replace(offset::payee, kPayeeLength, text.substr(0, kPayeeLength));
    image.replace(offset::amount, 8, text.substr(kPayeeLength));
    return image;
}

struct ChecksPrint : test::ProgramFixture {
    CheckRun run;

    void SetUp() override {
        ProgramFixture::SetUp();
        unsetenv("QV7LPT1");
        setenv("QV7LPT1", "out.prn", 1);
        settings.printerDevice = "LPT1:";
        checkWriter.printerPrepared = checkWriter.alignmentPromptShown = false;
        run.format.grid = kDefaultGrid;
    }
    void TearDown() override {
        platform::closeFile(run.printer);
        unsetenv("QV7LPT1");
        ProgramFixture::TearDown();
    }

    // Records 3 and up of 7CHECK1.DAT, opened as the data file.
    void writeData(const std::vector<std::string>& images) {
        std::string bytes(2 * kRecordLength, '\0');
        for (const auto& image : images) bytes += image;
        writeFile("7CHECK1.DAT", bytes);
        ASSERT_TRUE(openDataFile(1, 1));
    }
    std::string recordImage(long n) {
        return readFile("7CHECK1.DAT").substr(static_cast<std::size_t>((n - 1) * kRecordLength), kRecordLength);
    }
    char printMarkOf(long n) { return recordImage(n)[offset::printMark]; }
    // Key polls that find no key.
    void noKeys(int n) {
        for (int i = 0; i < n; ++i) console->keys.push_back("");
    }
    bool printRecord(long n) {
        EXPECT_EQ(readWorkRecord(n), 0);
        run.recordNumber = n;
        return PrintCheck(run, false);
    }
    int warningsShown() {
        int count = 0;
        for (const auto& [frequency, ticks] : console->tones) count += frequency == 2000;
        return count;
    }
    void setSetupCodes(const std::vector<std::string>& codes) {
        for (int k = kFirstSetupCode; k <= kLastSetupCode; ++k) {
            run.format.present[k] = true;
            run.format.settings[k] = codes[static_cast<std::size_t>(k - kFirstSetupCode)];
        }
    }
};

TEST_F(ChecksPrint, TwoChecksOfARunShareTheSetupCodesAndTheAlignmentWarning) {
    writeData({encodeRecord(checkRecord(1201, 865, "First Federal Mortgage")),
               memoImage("March payment, loan 4471-B      X"), memoImage("\\escrow included"),
               encodeRecord(checkRecord(1202, 45.5, "City Power & Light"))});
    setSetupCodes({"27", "64", "300", "-1", "200", "", "", "", "", ""});
    console->type("x");  // the alignment warning
    noKeys(2);               // one look at the keyboard a check
    EXPECT_TRUE(printRecord(3));
    EXPECT_TRUE(printRecord(6));
    EXPECT_TRUE(console->keys.empty());
    EXPECT_EQ(warningsShown(), 1);

    const std::string out = readFile("out.prn");
    ASSERT_EQ(out.size(), 8u + 2 * kPageBytes);
    EXPECT_EQ(out.substr(0, 8), std::string("\x1b@\xC8\0\0\0\0\0", 8));
    const std::string first = out.substr(8, kPageBytes), second = out.substr(8 + kPageBytes);
    auto line = [](const std::string& page, int n) { return page.substr(static_cast<std::size_t>((n - 1) * 82), 82); };
    EXPECT_EQ(line(first, 1).substr(0, 2), "\r\n");
    EXPECT_EQ(line(first, 1).substr(10, 15), "EIGHT HUNDRED S");
    EXPECT_EQ(line(first, 3).substr(10, 25), "First Federal Mortgage   ");
    EXPECT_EQ(line(first, 3).substr(66, 12), "$*****865.00");
    // The memo: 33 characters of each memo record, cut to 65; "\" starts
    // the second line.
    EXPECT_EQ(line(first, 4).substr(10, 34), "March payment, loan 4471-B      X ");
    EXPECT_EQ(line(first, 5).substr(10, 20), "escrow included     ");
    EXPECT_EQ(line(second, 3).substr(10, 25), "City Power & Light       ");
    EXPECT_EQ(line(second, 4), "\r\n" + std::string(80, ' '));  // no memo record after it

    EXPECT_EQ(printMarkOf(3), 'y');
    EXPECT_EQ(printMarkOf(4), '\0');
    EXPECT_EQ(printMarkOf(6), 'y');
}

TEST_F(ChecksPrint, TextMadeForPeopleArrivesAsUtf8AndSetupCodesRaw) {
    writeData({encodeRecord(checkRecord(7, 1, std::string("Caf\x82 Ren\x82", 9)))});
    setSetupCodes({"233", "", "", "", "", "", "", "", "", ""});
    console->type("x");
    noKeys(1);
    EXPECT_TRUE(printRecord(3));
    const std::string out = readFile("out.prn");
    EXPECT_EQ(out.substr(0, 10), std::string("\xE9\0\0\0\0\0\0\0\0\0", 10));
    EXPECT_NE(out.find("Caf\xC3\xA9 Ren\xC3\xA9"), std::string::npos);
    EXPECT_EQ(out.size(), 10u + kPageBytes + 4);  // the payee twice, each é in two bytes
}

// Esc typed while a check prints: the check, sent whole, is printed and
// marked, and the run is told to stop.
TEST_F(ChecksPrint, EscWhileACheckPrintsEndsTheRunAfterIt) {
    writeData({encodeRecord(checkRecord(1, 10, "Payee"))});
    console->type("x<Esc>");
    EXPECT_FALSE(printRecord(3));
    EXPECT_EQ(readFile("out.prn").size(), static_cast<std::size_t>(kPageBytes));
    EXPECT_EQ(printMarkOf(3), 'y');
    EXPECT_TRUE(console->keys.empty());
}

TEST_F(ChecksPrint, TestPrintChangesNoRecord) {
    writeData({encodeRecord(checkRecord(1, 10, "Payee")), memoImage("memo")});
    const std::string before = readFile("7CHECK1.DAT");
    console->type("x");
    noKeys(1);
    setTestCheck();
    run.recordNumber = 0;
    EXPECT_TRUE(PrintCheck(run, true));
    EXPECT_EQ(readFile("7CHECK1.DAT"), before);
    EXPECT_EQ(readFile("out.prn"), readFile(std::string(QV_TEST_DATA) + "/checks/test_print_default.prn"));
}

TEST_F(ChecksPrint, FormWithoutLinesOrWidthPrintsAndMarksNothing) {
    for (const char* setting : {"length", "width"}) {
        writeData({encodeRecord(checkRecord(1, 10, "Payee"))});
        run.format.present[kLengthSetting] = run.format.present[kWidthSetting] = true;
        run.format.settings[kLengthSetting] = std::string(setting) == "length" ? "0" : "33";
        run.format.settings[kWidthSetting] = std::string(setting) == "width" ? "0" : "80";
        EXPECT_TRUE(printRecord(3)) << setting;
        EXPECT_EQ(readFile("out.prn"), "") << setting;
        EXPECT_EQ(printMarkOf(3), 'N') << setting;
        EXPECT_TRUE(console->tones.empty()) << setting;
    }
}

TEST_F(ChecksPrint, MemoComesOnlyFromMemoRecordsInsideTheFile) {
    writeData({encodeRecord(checkRecord(1, 10, "A")), memoImage("first"), encodeRecord(checkRecord(2, 10, "B")),
               memoImage("not mine"), encodeRecord(checkRecord(3, 10, "C"))});
    EXPECT_EQ(checkMemo(3), "first" + std::string(28, ' '));
    EXPECT_EQ(checkMemo(5), "not mine" + std::string(25, ' '));
    EXPECT_EQ(checkMemo(7), "");
    // Three memo records: two count, cut to 65.
    writeData({encodeRecord(checkRecord(1, 10, "A")), memoImage(std::string(33, '1')), memoImage(std::string(33, '2')),
               memoImage(std::string(33, '3'))});
    EXPECT_EQ(checkMemo(3), std::string(33, '1') + std::string(32, '2'));
}

// A destination that cannot be opened or fails mid-page: the error is
// shown, the run goes back to the menu bar, and the check stays unmarked.
TEST_F(ChecksPrint, FailingDestinationEndsTheRunUnmarked) {
    for (const char* destination : {"/nonexistent-dir/out.prn", "/dev/full"}) {
        writeData({encodeRecord(checkRecord(1, 10, "Payee"))});
        platform::closeFile(run.printer);
        checkWriter.printerPrepared = checkWriter.alignmentPromptShown = false;
        setenv("QV7LPT1", destination, 1);
        console->keys.clear();
        console->type("xy");  // the warning (if shown) and the error box
        noKeys(1);
        EXPECT_THROW(printRecord(3), BackToMenu) << destination;
        EXPECT_EQ(printMarkOf(3), 'N') << destination;
    }
}

TEST_F(ChecksPrint, CommandDestinationGetsTheRunWhenTheFunctionEnds) {
    setenv("QV7LPT1", "|cat > piped.prn", 1);
    writeData({encodeRecord(checkRecord(1, 10, "A")), encodeRecord(checkRecord(2, 20, "B"))});
    console->type("x");
    noKeys(66);
    EXPECT_TRUE(printRecord(3));
    EXPECT_TRUE(printRecord(4));
    EXPECT_EQ(printMarkOf(3), 'N') << "held until the command has ended well";
    finishCheckRun(run);
    EXPECT_EQ(readFile("piped.prn").size(), 2u * kPageBytes);
    EXPECT_EQ(printMarkOf(3), 'y');
    EXPECT_EQ(printMarkOf(4), 'y');

    // A command that fails is reported when the function ends.
    setenv("QV7LPT1", "|cat > /dev/null; exit 3", 1);
    checkWriter.printerPrepared = false;
    noKeys(1);
    console->type("z");  // the error box
    EXPECT_TRUE(printRecord(3));
    EXPECT_THROW(finishCheckRun(run), BackToMenu);
    EXPECT_FALSE(run.printer.isOpen());
}

// A PDF destination holds the checks of a job as a printer command does:
// marked once the document is written, two checks on one Letter page; a
// command that fails marks none and writes nothing.
TEST_F(ChecksPrint, PdfDestinationMarksTheChecksOnceTheDocumentIsWritten) {
    setenv("QV7LPT1", "pdf:checks.pdf", 1);
    writeData({encodeRecord(checkRecord(1, 10, "Alpha Payee")), encodeRecord(checkRecord(2, 20, "Beta Payee"))});
    console->type("x");
    noKeys(66);
    EXPECT_TRUE(printRecord(3));
    EXPECT_TRUE(printRecord(4));
    EXPECT_EQ(printMarkOf(3), 'N') << "held until the document is written";
    EXPECT_FALSE(std::filesystem::exists("checks.pdf"));
    finishCheckRun(run);
    EXPECT_EQ(printMarkOf(3), 'y');
    EXPECT_EQ(printMarkOf(4), 'y');
    const std::string info = test::outputOf("pdfinfo checks.pdf");
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
    EXPECT_NE(info.find("612 x 792 pts"), std::string::npos) << info;
    const std::string text = test::outputOf("pdftotext -layout checks.pdf -");
    EXPECT_LT(text.find("Alpha Payee"), text.find("Beta Payee")) << text;
    EXPECT_FALSE(std::filesystem::exists("out.prn"));

    writeData({encodeRecord(checkRecord(1, 10, "Alpha Payee")), encodeRecord(checkRecord(2, 20, "Beta Payee")),
               encodeRecord(checkRecord(3, 30, "Gamma Payee"))});
    setenv("QV7LPT1", "pdf:|false", 1);
    checkWriter.printerPrepared = false;
    noKeys(1);
    console->type("z");  // the error box
    EXPECT_TRUE(printRecord(5));
    EXPECT_THROW(finishCheckRun(run), BackToMenu);
    EXPECT_EQ(printMarkOf(5), 'N');
    EXPECT_FALSE(run.printer.isOpen());
}

// A printer device name that is no known device ("LPT" from an empty port
// text) is a file in the current directory that each job is added to.
TEST_F(ChecksPrint, PrinterNameThatIsNoDeviceCollectsEveryJob) {
    settings.printerDevice = "LPT";
    writeData({encodeRecord(checkRecord(1, 10, "A")), encodeRecord(checkRecord(2, 20, "B"))});
    console->type("x");  // the alignment warning
    noKeys(1);
    EXPECT_TRUE(printRecord(3));
    finishCheckRun(run);
    noKeys(1);
    EXPECT_TRUE(printRecord(4));
    finishCheckRun(run);
    const std::string out = readFile("LPT");
    ASSERT_EQ(out.size(), 2u * kPageBytes);
    EXPECT_EQ(out.substr(2 * 82 + 10, 1), "A");
    EXPECT_EQ(out.substr(kPageBytes + 2 * 82 + 10, 1), "B");
    EXPECT_FALSE(std::filesystem::exists("LPT1.PRN"));
}

}  // namespace
}  // namespace qv
