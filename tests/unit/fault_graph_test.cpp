// Graphs under faults: a chart sent to a printer or a chart file that is a
// link to /dev/full, and a graph macro saved on a disk that fills up or in
// a read-only data directory. The message of the error table shows (none
// for a read-only directory), the program goes on, and the macro and the
// data file stay whole.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/startup.h"
#include "common/error_traps.h"
#include "common/settings.h"
#include "fault_test_support.h"
#include "graph/graph_request.h"
#include "graph_test_support.h"
#include "platform/files.h"
#include "screen/builtin_tables.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// A checking macro of 68 lines: months 1/91 to 6/91 of account 1, plot 1
// the checks and deposits of the entire account; output and file as given.
std::string macroFile(const std::string& output, const std::string& file) {
    std::string text;
    for (int k = 1; k <= 68; ++k) {
        std::string line;
        switch (k) {
        case 1: line = "MY1     "; break;
        case 2: line = "M"; break;
        case 3: line = "  "; break;
        case 4: case 5: line = "01"; break;
        case 6: case 9: line = "91"; break;
        case 7: line = "06"; break;
        case 8: line = "30"; break;
        case 10: line = output; break;
        case 11: line = file; break;
        case 15: line = " 1"; break;
        case 21: line = "  E"; break;
        case 27: case 28: line = "Y"; break;
        case 34: line = "15"; break;
        case 35: line = "A"; break;
        default: line = k >= 25 && k <= 68 && (k - 25) % 11 < 9 ? "N" : "";
        }
        // Each value as wide as its field, as a save writes it.
        const auto table = builtinFieldTable(FieldTable::CheckingGraph);
        line.resize(static_cast<std::size_t>(table[3 * k] - table[3 * k - 1] + 1), ' ');
        text += "\"" + line + "\"\r\n";
    }
    return text;
}

struct FaultGraph : test::ProgramFixture {
    test::WatchingConsole* watch = nullptr;
    std::string data;

    void SetUp() override {
        ProgramFixture::SetUp();
        watch = &test::installWatchingConsole();
        console = watch;
        console->clock = {1991, 6, 15, 10, 0, 0};
        settings.subAccountCode = std::string(1, '\1');
        settings.printerDevice = "LPT1:";
        settings.activeAccount = 1;
        settings.accountNumberText = "1";
        data = test::dataImage({{'C', 3, 10, 91, 45}, {'D', 4, 1, 91, 100}});
        writeFile("7CHECK1.DAT", data);
    }
    void TearDown() override {
        platform::failWriteAfter(0);
        unsetenv("QV7LPT1");
        ProgramFixture::TearDown();
    }
    // The checking graph from the dispatcher with macro MY1, its chart, and
    // a key for each box; how it ended.
    std::string graph() {
        dispatch.pendingCode = "PC";
        console->keys.clear();
        console->type("<Left>my1<F9><F9>xx");
        try {
            dispatchOnce();
            return "returned";
        } catch (const BackToMenu&) {
            return "menu";
        } catch (const platform::KeyScriptEnded&) {
            return "waiting";
        }
    }
};

TEST_F(FaultGraph, ChartToAFullDevice) {
    fs::create_symlink("/dev/full", "full.lnk");
    fs::create_symlink("/dev/full", "REPORT.QVG");
    setenv("QV7LPT1", "full.lnk", 1);
    struct Case {
        const char* what;
        std::string output, file;
    };
    const Case cases[] = {
        {"the printer", "P", "        "},
        {"a chart file", "S", "REPORT  "},
    };
    for (const Case& c : cases) {
        const std::string macro = macroFile(c.output, c.file);
        writeFile("MY1.CGM", macro);
        watch->boxes.clear();
        EXPECT_EQ(graph(), "menu") << c.what;
        EXPECT_TRUE(watch->shown(test::kDiskFull)) << c.what;
        EXPECT_EQ(readFile("MY1.CGM"), macro) << c.what << ": saved again as it was loaded";
        EXPECT_EQ(readFile("7CHECK1.DAT"), data) << c.what;
        EXPECT_TRUE(fs::is_symlink("full.lnk") && fs::is_symlink("REPORT.QVG")) << c.what;
    }
}

// A chart sent to a printer command that fails: the error box with what the
// command said.
TEST_F(FaultGraph, ChartToAFailingPrinterCommand) {
    setenv("QV7LPT1", "|cat > /dev/null; echo 'lp: no such printer' >&2; exit 1", 1);
    writeFile("MY1.CGM", macroFile("P", "        "));
    EXPECT_EQ(graph(), "menu");
    ASSERT_FALSE(watch->wholeBoxes.empty());
    EXPECT_EQ(watch->wholeBoxes.back().line1, "FAULTY DEVICE INPUT/OUTPUT");
    EXPECT_EQ(watch->wholeBoxes.back().detail, "lp: no such printer");
}

// A chart printed to a PDF command is one document of one page that holds
// the chart's lines, its bars as blocks; a PDF command that fails shows the
// error box as any printer command.
TEST_F(FaultGraph, ChartToAPdfCommand) {
    setenv("QV7LPT1", "pdf:|cat > chart.pdf", 1);
    writeFile("MY1.CGM", macroFile("P", "        "));
    EXPECT_EQ(graph(), "waiting");
    EXPECT_TRUE(watch->wholeBoxes.empty());
    const std::string info = test::outputOf("pdfinfo chart.pdf");
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
    const std::string text = test::outputOf("pdftotext -layout chart.pdf -");
    EXPECT_NE(text.find("Checking Account:"), std::string::npos) << text;
    EXPECT_NE(text.find("Months from 1/91 to 6/91"), std::string::npos) << text;
    EXPECT_NE(text.find("Entire Account"), std::string::npos) << text;
    EXPECT_NE(text.find("\u2588"), std::string::npos) << "no bar of blocks: " << text;
    EXPECT_FALSE(fs::exists("LPT1.PRN"));

    setenv("QV7LPT1", "pdf:|false", 1);
    EXPECT_EQ(graph(), "menu");
    ASSERT_FALSE(watch->wholeBoxes.empty());
    EXPECT_EQ(watch->wholeBoxes.back().line1, "FAULTY DEVICE INPUT/OUTPUT");
}

// The macro cannot be saved: it stays as it was, whole, and the chart is
// still drawn.
TEST_F(FaultGraph, MacroThatCannotBeSaved) {
    const std::string macro = macroFile("S", "        ") + "\"a line after the form\"\r\n";
    writeFile("MY1.CGM", macro);
    {
        platform::failWriteAfter(1);
        EXPECT_EQ(graph(), "waiting") << "at the chart";
        platform::failWriteAfter(0);
        EXPECT_TRUE(watch->shown(test::kDiskFull));
        EXPECT_EQ(readFile("MY1.CGM"), macro);
        EXPECT_TRUE(test::screenShows("Months  from  1/91 to  6/91"));
    }
    {
        watch->boxes.clear();
        test::ReadOnlyDirectory readOnly(directory);
        RecordProperty("read_only_directory", readOnly.way());
        EXPECT_EQ(graph(), "waiting") << "at the chart";
        EXPECT_TRUE(watch->boxes.empty()) << testing::PrintToString(watch->boxes);
        EXPECT_EQ(readFile("MY1.CGM"), macro);
        EXPECT_TRUE(test::screenShows("Months  from  1/91 to  6/91"));
    }
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(".")) ++files;
    EXPECT_EQ(files, 2u) << "no temporary file left beside the macro and the data file";
}

}  // namespace
}  // namespace qv
