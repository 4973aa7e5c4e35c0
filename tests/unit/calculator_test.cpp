#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/startup.h"
#include "common/error_traps.h"
#include "fault_test_support.h"
#include "platform/glyphs.h"
#include "platform/memory_backend.h"
#include "screen/calculator.h"
#include "screen/form_engine.h"
#include "screen/macro_files.h"
#include "screen/toolkit.h"
#include "test_support.h"

namespace qv {
namespace {

using platform::screenBuffer;
using platform::screenText;

std::string totalShown() { return screenText(8, 12, 12); }
std::string memoryShown() { return screenText(10, 12, 12); }

struct CalculatorTest : test::ProgramFixture {
    FormPopups savedPopups;
    void SetUp() override {
        ProgramFixture::SetUp();
        savedPopups = formPopups();
    }
    void TearDown() override {
        formPopups() = savedPopups;
        ProgramFixture::TearDown();
    }

    // Runs the calculator on the keys; the screen of the last command is
    // kept by ending the script with a key the calculator never reaches.
    std::string result;
    std::string shownTotal, shownMemory, shownInput, shownMessage;

    void run(const std::string& keys) {
        console->type(keys);
        result = RunCalculator();
    }
    // Runs the keys and records the panel before the final Esc closes it.
    void runAndLook(const std::string& keys) {
        console->type(keys);
        try {
            RunCalculator();
            FAIL() << "the calculator closed before the script ended: " << keys;
        } catch (const platform::KeyScriptEnded&) {
        }
        shownTotal = totalShown();
        shownMemory = memoryShown();
        shownInput = screenText(4, 12, 18);
        shownMessage = screenText(19, 3, 20);
    }
};

TEST_F(CalculatorTest, PanelAndFirstDisplay) {
    runAndLook("");
    EXPECT_EQ(screenText(2, 12, 10), "CALCULATOR");
    EXPECT_EQ(screenText(4, 3, 9), "INPUT:   ");
    EXPECT_EQ(screenText(6, 3, 11), "(+ - * / =)");
    EXPECT_EQ(platform::utf8(screenText(12, 3, 29)), "A clear All   │S store + mem.");
    EXPECT_EQ(platform::utf8(screenText(18, 3, 26)), "X eXit & put  │Esc to exit");
    EXPECT_EQ(shownTotal, "        0.00");
    EXPECT_EQ(shownMemory, "        0.00");
    EXPECT_EQ(screenBuffer().at(8, 3).attr, attributeOf(2, 7));
    EXPECT_EQ(toolkit.helpPages, "06");
}

// The panel after the keys: TOTAL, MEMORY and the input field.
TEST_F(CalculatorTest, CommandsAndDisplayRules) {
    struct Case {
        const char* keys;
        const char* total;
        const char* memory;
        const char* input;
    };
    const Case cases[] = {
        {"5+3<Enter>", "        8.00", "        0.00", ""},
        {"5+3=", "        8.00", "        0.00", ""},
        {"5+3<End>", "        8.00", "        0.00", ""},
        {"5+3<F9>", "        8.00", "        0.00", ""},
        {"5b+3z=", "        8.00", "        0.00", ""},  // letters that are no command do nothing
        {"10-4*3/2=", "        9.00", "        0.00", ""},
        {"7=0=", "        7.00", "        0.00", ""},  // a 0 input keeps the total
        {"7=.=", "        7.00", "        0.00", ""},  // no digits: 0
        {"1.2.3=", "        1.20", "        0.00", ""},  // the number ends at the second point
        {"8/0=", "        8.00", "        0.00", ""},  // division by 0 ignored
        {"2.5*2.5=", "        6.25", "        0.00", ""},
        {"E", "        1.00", "        0.00", ""},  // a total of 0 becomes 1
        {"2=10E", "     1024.00", "        0.00", ""},
        {"5-8=3E", "      -27.00", "        0.00", ""},
        {"16Q", "        4.00", "        0.00", ""},
        {"2=1500000000000=", " 1.50D+12", "        0.00", ""},
        {"10=200E", "Out of Range", "        0.00", ""},
        {"7=S", "        7.00", "        7.00", ""},
        {"7=SSN", "        7.00", "        7.00", ""},
        {"7=S3=I", "        3.00", "       21.00", ""},
        {"7=S2=V", "        2.00", "        3.50", ""},
        {"7=STV", "", "        7.00", ""},  // division by a total of 0 ignored
        {"7=ST", "", "        7.00", ""},
        {"7=SM", "        7.00", "        0.00", ""},
        {"7=S9=A", "        0.00", "        0.00", ""},
        {"7=SR", "        7.00", "        7.00", "        7.00"},
        {"7=SR+1=", "        8.00", "        7.00", ""},  // the recalled memory is the next input
        {"5C", "        0.00", "        0.00", "-5"},
        {"5CC", "        0.00", "        0.00", "5"},
        {"5C+", "       -5.00", "        0.00", ""},
    };
    for (const Case& c : cases) {
        resetProgramState();
        console = &platform::installMemoryConsole();
        runAndLook(c.keys);
        EXPECT_EQ(shownTotal, std::string(c.total) + std::string(12 - std::string(c.total).size(), ' '))
            << "keys " << c.keys;
        EXPECT_EQ(shownMemory, c.memory) << "keys " << c.keys;
        EXPECT_EQ(shownInput, std::string(c.input) + std::string(18 - std::string(c.input).size(), ' '))
            << "keys " << c.keys;
    }
}

TEST_F(CalculatorTest, XReturnsTheTotalAsShown) {
    run("5+3<Enter>X");
    EXPECT_EQ(result, "8.00");
    run("5+3<Enter>T" "X");
    EXPECT_EQ(result, "");
    run("5+3<Enter><Esc>");
    EXPECT_EQ(result, "");
}

TEST_F(CalculatorTest, ChangeSignThenEscReturnsTheInput) {
    run("5C<Esc>");
    EXPECT_EQ(result, "-5" + std::string(16, ' '));
    // A negative recalled value loses its sign, not the blanks before it.
    run("5-12=SRC<Esc>");
    EXPECT_EQ(result, "7.00      ");
    // Nothing typed: nothing to paste.
    run("C<Esc>");
    EXPECT_EQ(result, "");
}

TEST_F(CalculatorTest, LargeValuesDropDecimals) {
    runAndLook("123456789.5=");
    EXPECT_EQ(shownTotal, " 123456789.5");
    EXPECT_EQ(calculator.calculatorDecimals, 0);
    // The one-decimal picture stands until it is rebuilt.
    runAndLook("123456789.5=1=");
    EXPECT_EQ(shownTotal, "         1.0");
    // Not set with D: the next opening starts from 2 decimals again.
    runAndLook("1=");
    EXPECT_EQ(shownTotal, "        1.00");
    runAndLook("12345678=");
    EXPECT_EQ(shownTotal, "  12345678.0");
    EXPECT_EQ(calculator.calculatorDecimals, 1);
}

TEST_F(CalculatorTest, DecimalsSetWithDStayForTheRun) {
    runAndLook("12D");
    EXPECT_EQ(shownMessage, "Must be 0 to 9      ");
    EXPECT_EQ(screenBuffer().at(19, 3).attr, attributeOf(3, 4));
    EXPECT_EQ(calculator.calculatorDecimals, 2);
    EXPECT_EQ(calculator.calculatorDecimalsSet, 0);

    runAndLook("7=S4D");
    EXPECT_EQ(shownTotal, "      7.0000");
    EXPECT_EQ(shownMemory, "      7.0000");
    EXPECT_EQ(calculator.calculatorDecimalsSet, 1);
    // The message line is blanked by the next command.
    runAndLook("12D1=");
    EXPECT_EQ(shownMessage, std::string(20, ' '));
    EXPECT_EQ(shownTotal, "      1.0000");
    runAndLook("0D3.5=");
    EXPECT_EQ(shownTotal, "          4.");
    runAndLook("1=A");
    EXPECT_EQ(shownTotal, "          0.");
}

TEST_F(CalculatorTest, ImpossibleValuesNeverReachTheScreen) {
    struct Case {
        const char* keys;
        const char* total;
        const char* memory;
        int refusedTones;
    };
    const Case cases[] = {
        // A negative total with an exponent between -1 and 1 has no real
        // power and is refused with a tone.
        {"5-8=0.5E", "       -3.00", "        0.00", 1},
        {"5-8=.5CE", "       -3.00", "        0.00", 1},
        {"5-8=0E", "       -3.00", "        0.00", 1},
        {"5-8=2E", "        9.00", "        0.00", 0},
        // 1 / 2^-1070 is beyond every double.
        {"1=S2=1070CE" "V", "        0.00", "Out of Range", 0},
        {"99999999999999999*99999999999999999*99999999999999999*99999999999999999*99999999999999999*"
         "99999999999999999=",
         "Out of Range", "        0.00", 0},
        {"10=200CE", "        0.00", "        0.00", 0},
    };
    for (const Case& c : cases) {
        resetProgramState();
        console = &platform::installMemoryConsole();
        runAndLook(c.keys);
        EXPECT_EQ(shownTotal, c.total) << "keys " << c.keys;
        EXPECT_EQ(shownMemory, c.memory) << "keys " << c.keys;
        int refused = 0;
        for (auto [frequency, ticks] : console->tones)
            if (frequency == 1000 && ticks == 1) ++refused;
        EXPECT_EQ(refused, c.refusedTones) << "keys " << c.keys;
        for (int row = 1; row <= 20; ++row) {
            const std::string text = platform::screenRow(row);
            EXPECT_EQ(text.find("nan"), std::string::npos) << "keys " << c.keys << " row " << row;
            EXPECT_EQ(text.find("inf"), std::string::npos) << "keys " << c.keys << " row " << row;
        }
    }
}

// A negative total with a fractional exponent of 1 or more is an illegal
// operation: error 5 in its box, then the caller's trap decides.
TEST_F(CalculatorTest, IllegalPowerIsReportedUnderTheCallersTrap) {
    test::WatchingConsole& watch = test::installWatchingConsole();
    console = &watch;
    const test::WatchingConsole::Box illegal{"Error 5 in line 3601", "", "ILLEGAL OPERATION. SEE MANUAL"};

    // The main trap abandons the function; the caller's screen and help
    // pages are back before the menu bar.
    toolkit.helpPages = "313233";
    PutText("under the panel", 5, 5, 0, 1);
    const auto before = screenBuffer().cells;
    watch.type("8C=1.5Ex");
    EXPECT_THROW(RunCalculator(), BackToMenu);
    ASSERT_EQ(watch.wholeBoxes.size(), 1u);
    EXPECT_EQ(watch.wholeBoxes[0], illegal);
    EXPECT_EQ(errors.errorLevel, 0);
    EXPECT_EQ(screenBuffer().cells, before);
    EXPECT_EQ(toolkit.helpPages, "313233");

    // Under the file trap the calculator goes on with the total it had.
    struct Case {
        const char* keys;
        const char* total;
        bool reported;
        int refusedTones;
    };
    const Case cases[] = {
        {"8C=1.5Ex", "       -8.00", true, 0},
        {"8C=1.5CEx", "       -8.00", true, 0},    // exponent -1.5
        {"8C=1.01Ex", "       -8.00", true, 0},
        {"8C=.99E", "       -8.00", false, 1},     // below 1: the tone only
        {"8C=3E", "     -512.00", false, 0},
        {"8C=2CE", "        0.02", false, 0},      // exponent -2
        {"8C=300.5E", "Out of Range", false, 0},   // too large before it is impossible
    };
    TrapScope fileTrap(Trap::File);
    for (const Case& c : cases) {
        resetProgramState();
        watch.wholeBoxes.clear();
        watch.tones.clear();
        runAndLook(c.keys);
        EXPECT_EQ(shownTotal, c.total) << "keys " << c.keys;
        EXPECT_EQ(shownInput, std::string(18, ' ')) << "keys " << c.keys;
        if (c.reported) {
            ASSERT_EQ(watch.wholeBoxes.size(), 1u) << "keys " << c.keys;
            EXPECT_EQ(watch.wholeBoxes[0], illegal) << "keys " << c.keys;
        } else {
            EXPECT_TRUE(watch.wholeBoxes.empty()) << "keys " << c.keys;
        }
        int refused = 0;
        for (auto [frequency, ticks] : watch.tones) refused += frequency == 1000 ? 1 : frequency == 2000 ? -1 : 0;
        EXPECT_EQ(refused, c.refusedTones) << "keys " << c.keys;
    }
}

TEST_F(CalculatorTest, RecallOfAValueTooWideForThePicture) {
    runAndLook("2=1500000000000=SR");
    EXPECT_EQ(shownInput.find('%'), std::string::npos) << shownInput;
    runAndLook("2=1500000000000=SR" "T=");
    EXPECT_EQ(shownTotal, " 1.50D+12   ");
}

TEST_F(CalculatorTest, ScreenAndHelpPagesComeBack) {
    toolkit.helpPages = "313233";
    PutText("under the panel", 5, 5, 0, 1);
    const auto before = screenBuffer().cells;
    run("5+3=<Esc>");
    EXPECT_EQ(screenBuffer().cells, before);
    EXPECT_EQ(toolkit.helpPages, "313233");
}

// A form in which F2 opens the calculator; what X returns is pasted.
TEST_F(CalculatorTest, FormPastesTheResultAndGuardsThePopups) {
    installCalculatorPopups();
    form.fieldCount = 2;
    form.fieldRow = {};
    form.fieldRow[1] = 12, form.fieldFirst[1] = 40, form.fieldLast[1] = 49;
    form.fieldRow[2] = 14, form.fieldFirst[2] = 40, form.fieldLast[2] = 41;
    // F2 inside the calculator does nothing; F4 is refused there too.
    console->type("<F2>5+3=<F2><F4>X<End>");
    int field = 1;
    EditForm("", field);
    EXPECT_EQ(form.fieldText[1], "8.00      ");
    EXPECT_EQ(form.calculatorActive, 0);
    EXPECT_EQ(form.fieldCount, 2);
    EXPECT_EQ(form.fieldRow[1], 12);
    EXPECT_EQ(form.fieldFirst[1], 40);

    // A two-column field takes the first two characters.
    console->type("<Down><F2>5+3=X<End>");
    field = 1;
    EditForm("", field);
    EXPECT_EQ(form.fieldText[2], "8.");
}

TEST_F(CalculatorTest, HelpInsideTheCalculatorShowsItsPage) {
    static std::string pagesSeen;
    formPopups().help = [] { pagesSeen = toolkit.helpPages; };
    toolkit.helpPages = "464748";
    run("<F1><Esc>");
    EXPECT_EQ(pagesSeen, "06");
    EXPECT_EQ(toolkit.helpPages, "464748");
}

TEST_F(CalculatorTest, MemoryScreen) {
    PutText("form", 18, 50, 0, 1);
    const auto before = screenBuffer().cells;
    static std::vector<std::string> rows;
    rows.clear();
    // The box is looked at while the screen waits for its key.
    struct Looking : platform::MemoryConsole {
        std::string readKey(int timeoutMs) override {
            if (rows.empty())
                for (int row = 16; row <= 25; ++row) rows.push_back(platform::screenRow(row));
            return MemoryConsole::readKey(timeoutMs);
        }
    };
    auto looking = std::make_unique<Looking>();
    looking->type("x");
    platform::installConsole(std::move(looking));
    screenBuffer().cells = before;
    ShowMemoryScreen();
    ASSERT_EQ(rows.size(), 10u);
    const char* labels[] = {"Free Main Memory:", "Free Stack Space:", "Size of Next String Block:",
                            "String Space Remaining:"};
    for (int i = 0; i < 4; ++i) {
        const std::string& row = rows[static_cast<std::size_t>(i + 1)];
        const std::size_t words = std::string(labels[i]).size();
        EXPECT_EQ(row.substr(43, words), labels[i]);
        // Then blanks and a figure in bytes (or a bound of one), ending
        // inside the box; the right border stays.
        const std::string place = row.substr(43 + words, 34 - words);
        const std::size_t digits = place.find_first_of("0123456789");
        ASSERT_NE(digits, std::string::npos) << row;
        EXPECT_EQ(place.find_first_not_of(" >"), digits) << row;
        const std::size_t after = place.find_first_not_of("0123456789", digits);
        if (after != std::string::npos) {
            EXPECT_EQ(place.find_first_not_of(' ', after), std::string::npos) << "a unit or other text: " << row;
        }
        EXPECT_EQ(row[77], rows[0][77]) << "the figure runs over the box: " << row;
    }
    // Free stack and main memory are never 0 in a running process.
    EXPECT_NE(rows[1].substr(70, 7), " 0     ");
    EXPECT_NE(rows[2].substr(70, 7), " 0     ");
    EXPECT_EQ(rows[9].substr(0, 15), "Press Something");
    // The version of the build stands on the box's top line.
    const std::string title = " quorvale " QV_VERSION " ";
    EXPECT_EQ(rows[0].substr(43, title.size()), title) << rows[0];
    EXPECT_EQ(screenBuffer().cells, before);
}

// The line from column 44: label and figure in bytes; a figure too wide for
// the 7 columns after the label ends at column 77 over the label's blanks;
// one wider than that is a bound.
TEST(MemoryFigureLine, BytesWithinTheBox) {
    const std::string main = "Free Main Memory:          ";
    const std::string next = "Size of Next String Block: ";
    struct Case {
        const std::string& label;
        long long bytes;
        const char* line;
    };
    const Case cases[] = {
        {main, 0, "Free Main Memory:           0"},
        {main, 655360, "Free Main Memory:           655360"},
        {main, -5, "Free Main Memory:          -5"},
        {main, 1000000, "Free Main Memory:          1000000"},
        {main, 24696061952, "Free Main Memory:      24696061952"},
        {main, 9999999999999999, "Free Main Memory: 9999999999999999"},
        {main, 10000000000000000, "Free Main Memory: >999999999999999"},
        {next, 135168, "Size of Next String Block:  135168"},
        {next, 1048576, "Size of Next String Block: 1048576"},
        {next, 33554432, "Size of Next String Block: >999999"},
        {next, -1048576, "Size of Next String Block: <-99999"},
    };
    for (const Case& c : cases) {
        const std::string line = memoryFigureLine(c.label, c.bytes);
        EXPECT_EQ(line, c.line) << c.label << c.bytes;
        EXPECT_LE(line.size(), 34u) << c.label << c.bytes;
    }
}

TEST_F(CalculatorTest, AnimationWalksTheDogAlongTheFieldRow) {
    static std::vector<std::vector<std::string>> frames;
    frames.clear();
    struct Recording : platform::MemoryConsole {
        void tone(int frequency, double ticks) override {
            MemoryConsole::tone(frequency, ticks);
            frames.push_back({platform::screenRow(2), platform::screenRow(12), platform::screenRow(13),
                              platform::screenRow(14)});
        }
    };
    auto recording = std::make_unique<Recording>();
    Recording& rec = *recording;
    platform::installConsole(std::move(recording));
    const auto before = screenBuffer().cells;
    PlayAnimation(12, 69);

    ASSERT_EQ(rec.tones.size(), 6u);  // columns 69, 71 and 73, two pictures each
    for (auto [frequency, ticks] : rec.tones) {
        EXPECT_EQ(frequency, 20000);
        EXPECT_EQ(ticks, 2.5);
    }
    EXPECT_EQ(frames[0][0].substr(14, 50), "And now it's time for . . . Tobble the Wonder Dog!");
    EXPECT_EQ(frames[0][1].substr(68, 7), platform::cp437("\\   ◘■∙"));
    EXPECT_EQ(platform::utf8(frames[0][2].substr(68, 4)), " ▓▓▓");
    EXPECT_EQ(frames[0][3].substr(68, 5), "/\\ /\\");
    EXPECT_EQ(platform::utf8(frames[1][1].substr(68, 9)), "  /  █ ■∙");
    EXPECT_EQ(platform::utf8(frames[1][2].substr(68, 6)), "  ▓▓▓▓");
    EXPECT_EQ(frames[1][3].substr(68, 6), "  \\/\\/");
    EXPECT_EQ(frames[2][1].substr(70, 7), platform::cp437("\\   ◘■∙"));
    EXPECT_EQ(screenBuffer().cells, before);

    // From a field on the last row the pictures run off the screen harmlessly.
    rec.tones.clear();
    PlayAnimation(25, 1);
    EXPECT_EQ(rec.tones.size(), 74u);
    EXPECT_EQ(screenBuffer().cells, before);
}

}  // namespace
}  // namespace qv
