// Check printing and the check format under faults: a printer that is a
// link to /dev/full, a printer command that ends without taking the run, a
// read-only data directory, a data file cut short during the alignment
// prompt, and a check format saved on a disk that fills up. The message of
// the error table shows, the program goes on, and no check is marked
// printed that did not reach its printer whole.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "checks/check_format.h"
#include "checks/check_runs.h"
#include "data/record.h"
#include "frame/error_traps.h"
#include "frame/program_state.h"
#include "platform/files.h"
#include "fault_test_support.h"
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
        g.printerDevice = "LPT1:";
        g.checkOption1 = g.checkOption2 = "N";
        g.subAccountCode = "\1";
        g.systemPath = "programs/";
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
    // line polls of `checks` checks; then whatever boxes follow.
    void batchKeys(int checks) {
        console->keys.clear();
        console->type("0<Enter>99999<End>x");
        for (int i = 0; i < 33 * checks; ++i) console->keys.push_back("");
        console->type("xxx");
    }
    // How the run ended: "menu" after a serious error, "form" when it came
    // back to its form (and the keys ran out there).
    static std::string runBatch() {
        try {
            BatchCheckPrint();
            return "returned";
        } catch (const BackToMenu&) {
            return "menu";
        } catch (const platform::KeyScriptEnded&) {
            return "form";
        }
    }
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
    EXPECT_EQ(g.dataPath, "");
    EXPECT_EQ(g.systemPath, "programs/");
}

// A command that ends at once, or without reading what it is sent, has not
// printed it: the device error shows, the run ends, nothing is marked.
TEST_F(FaultChecks, PrinterCommandThatEndsWithoutTakingTheRun) {
    for (const char* command : {"|true", "|exit 0", "|sleep 0.2"}) {
        writeFile("7CHECK1.DAT", ledger());
        g.checkOption1 = g.checkOption2 = "N";
        watch->boxes.clear();
        setenv("QV7LPT1", command, 1);
        batchKeys(3);
        EXPECT_EQ(runBatch(), "menu") << command;
        EXPECT_TRUE(watch->shown("FAULTY DEVICE INPUT/OUTPUT")) << command;
        EXPECT_EQ(marks(), "NNNN") << command;
    }
    // A command that reads its input prints, and the checks are marked.
    writeFile("7CHECK1.DAT", ledger());
    g.checkOption1 = g.checkOption2 = "N";
    setenv("QV7LPT1", "|cat > piped.prn", 1);
    batchKeys(3);
    EXPECT_EQ(runBatch(), "form");
    EXPECT_EQ(marks(), "yyNy");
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
    EXPECT_EQ(g.systemPath, "programs/");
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
