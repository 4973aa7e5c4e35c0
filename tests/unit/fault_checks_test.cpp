// Check printing and the check format under faults: a printer that is a
// link to /dev/full, a printer command that ends without taking the run or
// fails (with what it said shown), a read-only data directory, a data file
// cut short during the alignment prompt, and a check format saved on a disk
// that fills up. The message of the error table shows, the program goes on,
// and no check is marked printed that did not reach its printer whole, nor
// one sent to a printer command that did not end well.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "checks/check_format.h"
#include "checks/check_printing.h"
#include "checks/check_runs.h"
#include "common/error_traps.h"
#include "common/settings.h"
#include "data/record.h"
#include "fault_test_support.h"
#include "platform/files.h"
#include "test_support.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kPageBytes = 33 * 82;

std::string formatFile() {
    std::string text = "\"CHEKFORM.CFM\"\r\n";
    for (int v : kDefaultGrid) text += "\"" + std::to_string(v) + "\"\r\n";
    return text;
}

// Records 3-6: three checks of sub-account 1 not yet printed and a deposit.
std::string ledger() {
    std::string bytes(2 * kRecordLength, '\0');
    int n = 0;
    for (char kind : {'C', 'C', 'D', 'C'}) {
        record r;
        r.kind = kind;
        r.subAccount = 1;
        r.printMark = 'N';
        r.checkNumber = static_cast<float>(kind == 'C' ? 101 + n : 0);
        r.amount = 10 + n;
        r.month = 4;
        r.day = static_cast<std::uint8_t>(1 + n++);
        r.year = 92;
        r.payee = "Payee";
        r.payee.resize(kPayeeLength, ' ');
        bytes += encodeRecord(r);
    }
    return bytes;
}

struct FaultChecks : test::ProgramFixture {
    test::WatchingConsole* watch = nullptr;

    void SetUp() override {
        ProgramFixture::SetUp();
        watch = &test::installWatchingConsole();
        console = watch;
        settings.printerDevice = "LPT1:";
        checkWriter.printerPrepared = checkWriter.alignmentPromptShown = false;
        settings.subAccountCode = "\1";
        settings.systemPath = "programs/";
        writeFile("CHEKFORM.CFM", formatFile());
        writeFile("7CHECK1.DAT", ledger());
    }
    void TearDown() override {
        platform::failWriteAfter(0);
        unsetenv("QV7LPT1");
        ProgramFixture::TearDown();
    }
    std::string marks() {
        std::string result;
        for (const record& r : test::recordsOf(readFile("7CHECK1.DAT"))) result += static_cast<char>(r.printMark);
        return result;
    }
    // A batch run over every record: the form, the alignment warning, the
    // look at the keyboard after each of `checks` checks; then whatever boxes
    // follow.
    void batchKeys(int checks) {
        console->keys.clear();
        console->type("0<Enter>99999<End>x");
        for (int i = 0; i < checks; ++i) console->keys.push_back("");
        console->type("xxx");
    }
    // How the run ended: "menu" after a serious error, "form" when it came
    // back to its form or list (and the keys ran out there).
    static std::string runUntilEnd(void (*function)()) {
        try {
            function();
            return "returned";
        } catch (const BackToMenu&) {
            return "menu";
        } catch (const platform::KeyScriptEnded&) {
            return "form";
        }
    }
    static std::string runBatch() { return runUntilEnd(BatchCheckPrint); }
};

TEST_F(FaultChecks, PrinterThroughALinkToAFullDevice) {
    fs::create_symlink("/dev/full", "printer.lnk");
    setenv("QV7LPT1", "printer.lnk", 1);
    const std::string before = readFile("7CHECK1.DAT");
    batchKeys(3);
    EXPECT_EQ(runBatch(), "menu");
    EXPECT_TRUE(watch->shown(test::kDiskFull));
    EXPECT_EQ(readFile("7CHECK1.DAT"), before) << "no check marked printed";
    EXPECT_TRUE(fs::is_symlink("printer.lnk"));
    EXPECT_EQ(settings.dataPath, "");
    EXPECT_EQ(settings.systemPath, "programs/");
}

// A command that ends at once, or without reading what it is sent, has not
// printed it: the device error shows, the run ends, nothing is marked.
TEST_F(FaultChecks, PrinterCommandThatEndsWithoutTakingTheRun) {
    for (const char* command : {"|true", "|exit 0", "|sleep 0.2"}) {
        writeFile("7CHECK1.DAT", ledger());
        checkWriter.printerPrepared = checkWriter.alignmentPromptShown = false;
        watch->boxes.clear();
        setenv("QV7LPT1", command, 1);
        batchKeys(3);
        EXPECT_EQ(runBatch(), "menu") << command;
        EXPECT_TRUE(watch->shown("FAULTY DEVICE INPUT/OUTPUT")) << command;
        EXPECT_EQ(marks(), "NNNN") << command;
    }
    // A command that reads its input prints, and the checks are marked.
    writeFile("7CHECK1.DAT", ledger());
    checkWriter.printerPrepared = checkWriter.alignmentPromptShown = false;
    setenv("QV7LPT1", "|cat > piped.prn", 1);
    batchKeys(3);
    EXPECT_EQ(runBatch(), "form");
    EXPECT_EQ(marks(), "yyNy");
}

// A printer command that fails, whichever print action sent it the job:
// the device error shows with the first line the command wrote to its
// standard error, the function goes back to the menu bar, and no check of
// the job is marked printed (checks selected on the list keep "Y").
TEST_F(FaultChecks, PrinterCommandFailureShowsWhatItSaidAndMarksNothing) {
    const std::string onFire = "|sh -c 'cat >/dev/null; echo \"lp: printer on fire\" >&2; exit 1'";
    struct Case {
        std::string command;
        const char* action;
        void (*function)();
        const char* keys;  // the form or list, then the alignment warning
        int checks;
        const char* detail;
        const char* marks;
    };
    const Case cases[] = {
        {onFire, "batch", BatchCheckPrint, "0<Enter>99999<End>x", 3, "lp: printer on fire", "NNNN"},
        {onFire, "list 1", SelectedCheckPrint, "<End>1x", 1, "lp: printer on fire", "NNNN"},
        {onFire, "list A", SelectedCheckPrint, "<End> <Down> Ax", 2, "lp: printer on fire", "YYNN"},
        {onFire, "list T", SelectedCheckPrint, "<End>Tx", 1, "lp: printer on fire", "NNNN"},
        {onFire, "test print", TestCheckPrint, "<Enter>x", 1, "lp: printer on fire", "NNNN"},
        {"|true", "list A", SelectedCheckPrint, "<End> <Down> Ax", 2, "", "YYNN"},
        {"|true", "list 1", SelectedCheckPrint, "<End>1x", 1, "", "NNNN"},
    };
    for (const auto& c : cases) {
        const std::string what = c.command + " " + c.action;
        writeFile("7CHECK1.DAT", ledger());
        checkWriter.printerPrepared = checkWriter.alignmentPromptShown = false;
        watch->boxes.clear();
        watch->wholeBoxes.clear();
        setenv("QV7LPT1", c.command.c_str(), 1);
        console->keys.clear();
        console->type(c.keys);
        for (int i = 0; i < c.checks; ++i) console->keys.push_back("");
        console->type("xxx");
        EXPECT_EQ(runUntilEnd(c.function), "menu") << what;
        EXPECT_EQ(marks(), c.marks) << what;
        ASSERT_FALSE(watch->wholeBoxes.empty()) << what;
        const auto& box = watch->wholeBoxes.back();
        EXPECT_EQ(box.location.rfind("Error 57 in line ", 0), 0u) << what << ": " << box.location;
        EXPECT_EQ(box.detail, c.detail) << what;
        EXPECT_EQ(box.line1, "FAULTY DEVICE INPUT/OUTPUT") << what;
    }
}

// A printer command that is not there shows "not found" as the shell said
// it, with the error of a wrong printer.
TEST_F(FaultChecks, MissingPrinterCommandShowsTheShellsWords) {
    setenv("QV7LPT1", "|no-such-printer-command-qv7", 1);
    batchKeys(3);
    EXPECT_EQ(runBatch(), "menu");
    EXPECT_EQ(marks(), "NNNN");
    ASSERT_FALSE(watch->wholeBoxes.empty());
    const auto& box = watch->wholeBoxes.back();
    EXPECT_EQ(box.location.rfind("Error 68 in line ", 0), 0u) << box.location;
    EXPECT_NE(box.detail.find("no-such-printer-comm"), std::string::npos) << box.detail;
    EXPECT_EQ(box.line1, "WRONG PRINTER SELECTED");
}

// A command that succeeds gets each print action as a job of its own, set-up
// codes first, and its checks are marked when the job has ended: the list
// shows them printed, and a second "A" prints nothing again.
TEST_F(FaultChecks, PrinterCommandJobsEndWithEachPrintAction) {
    std::string format = formatFile();
    for (const char* line : {"", "", "", "27", "", "", "", "", "", "", "", "", "", "N", "33", "80"})
        format += "\"" + std::string(line) + "\"\r\n";
    writeFile("CHEKFORM.CFM", format);
    const std::string codes("\x1b\0\0\0\0\0\0\0\0\0", 10);
    setenv("QV7LPT1", "|cat >> piped.prn", 1);

    // Two passes of the batch form: two jobs.
    console->keys.clear();
    for (const char* form : {"0<Enter>99999<End>x", "0<Enter>99999<End>"}) {
        console->type(form);
        for (int i = 0; i < 3; ++i) console->keys.push_back("");
    }
    EXPECT_EQ(runBatch(), "form");
    EXPECT_EQ(marks(), "yyNy");
    std::string out = readFile("piped.prn");
    EXPECT_EQ(out.size(), 2 * (codes.size() + 3 * kPageBytes));
    EXPECT_EQ(out.substr(0, codes.size()), codes);
    EXPECT_EQ(out.substr(codes.size() + 3 * kPageBytes, codes.size()), codes) << "the second job is prepared again";

    // The list: two checks selected and printed with A, then A again, then
    // the third check with 1.
    fs::remove("piped.prn");
    writeFile("7CHECK1.DAT", ledger());
    checkWriter.printerPrepared = checkWriter.alignmentPromptShown = false;
    watch->boxes.clear();
    watch->wholeBoxes.clear();
    console->keys.clear();
    console->type("<End> <Down> Ax");
    for (int i = 0; i < 2; ++i) console->keys.push_back("");
    console->type("A<Down><Down>1");
    console->keys.push_back("");
    EXPECT_EQ(runUntilEnd(SelectedCheckPrint), "form");
    EXPECT_EQ(marks(), "yyNy");
    out = readFile("piped.prn");
    EXPECT_EQ(out.size(), 2 * codes.size() + 3 * kPageBytes) << "the second A printed nothing";
    EXPECT_EQ(out.substr(codes.size() + 2 * kPageBytes, codes.size()), codes);
    for (int row = 7; row <= 9; ++row) EXPECT_EQ(platform::screenText(row, 61, 1), "P") << "row " << row;
    EXPECT_EQ(watch->boxes, std::vector<std::string>{"Printing will start here. Align"}) << "no error box";
}

// The data file cannot be written: the checks print, their marks cannot be
// set, and that is no "bad path" (which would empty the paths).
TEST_F(FaultChecks, ReadOnlyDataDirectory) {
    char pattern[] = "/tmp/qvprinter-XXXXXX";
    const std::string printerDirectory = ::mkdtemp(pattern);
    setenv("QV7LPT1", (printerDirectory + "/out.prn").c_str(), 1);
    const std::string before = readFile("7CHECK1.DAT");
    std::string result;
    {
        test::ReadOnlyDirectory readOnly(directory);
        RecordProperty("read_only_directory", readOnly.way());
        batchKeys(3);
        result = runBatch();
    }
    EXPECT_EQ(result, "form") << "the run went on to its end";
    EXPECT_EQ(readFile(printerDirectory + "/out.prn").size(), 3 * kPageBytes);
    EXPECT_EQ(readFile("7CHECK1.DAT"), before);
    EXPECT_TRUE(watch->boxes.size() == 1 && watch->boxes[0] == "Printing will start here. Align")
        << "only the alignment warning: " << testing::PrintToString(watch->boxes);
    EXPECT_EQ(settings.systemPath, "programs/");
    fs::remove_all(printerDirectory);
}

// Another program cuts the data file inside the record being printed while
// the alignment prompt waits: the mark is not written into a record that is
// no longer there, and the file keeps the length it was given.
TEST_F(FaultChecks, DataFileCutDuringTheAlignmentPrompt) {
    setenv("QV7LPT1", "out.prn", 1);
    const auto cut = static_cast<std::uintmax_t>(2 * kRecordLength + 40);
    watch->trigger = "Printing will start here";
    watch->action = [cut] { fs::resize_file("7CHECK1.DAT", cut); };
    batchKeys(3);
    EXPECT_EQ(runBatch(), "menu");
    EXPECT_TRUE(watch->shown("INVALID FILE DATA, RETRY"));
    EXPECT_EQ(fs::file_size("7CHECK1.DAT"), cut);
}

// The editor's save fails half-way through the new file: the format on the
// disk stays whole as it was, the error shows, and the editor goes on.
TEST_F(FaultChecks, CheckFormatSavedOnAFullDisk) {
    std::string full = formatFile();
    for (const char* line : {"Dollars", "$", "", "27", "", "", "", "", "", "", "", "", "", "Y", "33", "80", "kept"})
        full += "\"" + std::string(line) + "\"\r\n";
    writeFile("CHEKFORM.CFM", full);
    platform::failWriteAfter(1);
    console->type("<End>");  // page 1 accepted: the macro is loaded and the form runs again
    console->type("<End>x");   // accepted again: saved (and the disk-full box)
    try {
        EditCheckFormat();
    } catch (const platform::KeyScriptEnded&) {
    }
    EXPECT_TRUE(watch->shown(test::kDiskFull));
    EXPECT_EQ(readFile("CHEKFORM.CFM"), full);
    EXPECT_TRUE(test::screenShows("Form Length:")) << "the second page follows";
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(".")) left.push_back(entry.path().filename().string());
    EXPECT_EQ(std::count_if(left.begin(), left.end(), [](const std::string& n) { return n.rfind("CHEKFORM", 0) == 0; }),
              1)
        << "no temporary left: " << testing::PrintToString(left);
}

}  // namespace
}  // namespace qv
