/*
 * Tests macro files, which store the fields of a form as quoted lines, and the sub-account list
 * that F4 opens. FormMacroFile is driven by its mode: 0 loads a file into the form, 1 chooses a
 * macro and runs the form again, 2 saves, and 3 loads a check format or turns the mode into 4. The
 * tests set up the shared form, macros and settings state, write files to disk, script the keys,
 * and then look at the files, the fields and the screen. A console that takes a picture of the
 * screen at each wait for a key shows what was displayed and how often the program stopped for
 * input.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/startup.h"
#include "common/settings.h"
#include "data/data_files.h"
#include "data/dates.h"
#include "data/name_files.h"
#include "data/record.h"
#include "platform/console.h"
#include "platform/memory_backend.h"
#include "platform/system.h"
#include "screen/calculator.h"
#include "screen/form_engine.h"
#include "screen/macro_files.h"
#include "screen/toolkit.h"
#include "test_support.h"

namespace qv {
namespace {

using platform::screenBuffer;
using platform::screenRow;
using platform::screenText;

// Cuts as well as pads: a text longer than the width loses its end.
std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

// The form in which macros are written: one value to a line, in quotes, ended by CR LF. An empty
// list gives an empty file.
std::string quotedLines(const std::vector<std::string>& values) {
    std::string text;
    for (const auto& v : values) text += "\"" + v + "\"\r\n";
    return text;
}

std::vector<std::string> numbered(const std::string& stem, int count) {
    std::vector<std::string> values;
    for (int i = 1; i <= count; ++i) values.push_back(stem + std::to_string(i));
    return values;
}

// Lines of a file written by the system: every line ends with CR LF.
std::vector<std::string> linesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", start);
        // A last line without its CR LF is marked, so that comparing it with the expected text
        // fails and does not pass unnoticed.
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start) + "<no line end>");
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Records what the bottom row showed each time a key was awaited.
struct Watching : platform::MemoryConsole {
    // Null turns that recording off; the vectors belong to the fixture.
    std::vector<std::string>* bottomRows = nullptr;
    std::vector<std::string>* screens = nullptr;
    // The picture is taken before the key is fetched, so it shows what the user sees while
    // waiting. A wait that finds the script used up is recorded as well: one scripted key followed
    // by the end makes two entries.
    std::string readKey(int timeoutMs) override {
        if (bottomRows) bottomRows->push_back(screenRow(25));
        if (screens) {
            std::string all;
            for (int row = 1; row <= 25; ++row) all += screenRow(row) + "\n";
            screens->push_back(all);
        }
        return MemoryConsole::readKey(timeoutMs);
    }
};

struct MacroFiles : test::ProgramFixture {
    std::vector<std::string> bottomRows;
    std::vector<std::string> screens;
    std::vector<std::pair<std::string, std::string>> commands;
    Watching* watching = nullptr;

    void SetUp() override {
        ProgramFixture::SetUp();
        // The raw pointer is taken before ownership moves to the platform. The fixture's console
        // pointer is redirected too, so that keys typed by a test go to the console now in use.
        auto backend = std::make_unique<Watching>();
        watching = backend.get();
        watching->bottomRows = &bottomRows;
        watching->screens = &screens;
        console = watching;
        platform::installConsole(std::move(backend));
    }
    void TearDown() override {
        // The runner set by recordCommands captures this fixture, so it must be gone before the
        // fixture is.
        platform::setCommandRunner(nullptr);
        ProgramFixture::TearDown();
    }
    // Commands are noted and answered with 0 without being carried out.
    void recordCommands() {
        platform::setCommandRunner([this](const std::string& what, const std::string& arg) {
            commands.emplace_back(what, arg);
            return 0;
        });
    }

    // `count` fields of `width` columns, eight to a row from row 3, each
    // showing its initial text ("F" + number unless given).
    static void setFields(int count, int width, const std::string& initial = "") {
        // Starts are 9 columns apart, so fields of up to 8 columns keep a blank between them.
        // Field 9 wraps to row 4, column 2, and field 68 lies on row 11.
        form.fieldCount = count;
        for (int k = 1; k <= count; ++k) {
            form.fieldRow[k] = 3 + (k - 1) / 8;
            form.fieldFirst[k] = 2 + ((k - 1) % 8) * 9;
            form.fieldLast[k] = form.fieldFirst[k] + width - 1;
            putField(k, initial.empty() ? "F" + std::to_string(k) : initial);
        }
    }
    // Padding to the full width wipes what the field showed before. The position arrays must
    // already be set for field k.
    static void putField(int k, const std::string& text) {
        PutText(padded(text, static_cast<std::size_t>(form.fieldLast[k] - form.fieldFirst[k] + 1)), form.fieldRow[k],
                form.fieldFirst[k], 0, 1);
    }
    static std::string fieldShown(int k) { return ReadFieldText(k); }
    // Looks at the rows kept from each wait, not at the screen as it is now.
    bool sawOnBottomRow(const std::string& text) const {
        for (const auto& row : bottomRows)
            if (row.find(text) != std::string::npos) return true;
        return false;
    }
};

// --- mode 2: saving ---

TEST_F(MacroFiles, SaveReplacesTheFormsLinesAndKeepsTheRest) {
    struct Case {
        const char* what;
        int fileLines;
        int fields;
        int offset;
        std::size_t linesAfter;
    };
    const Case cases[] = {
        {"68 fields into 83 lines", 83, 68, 0, 83},
        {"16 fields at offset 67 into 67 lines", 67, 16, 67, 83},
        {"5 fields into an empty file", 0, 5, 0, 5},
        {"5 fields at offset 10 into 3 lines", 3, 5, 10, 15},
        {"5 fields into 1000 lines", 1000, 5, 0, 1000},
    };
    for (const Case& c : cases) {
        setFields(c.fields, 8);
        writeFile("SETUP.CFM", quotedLines(numbered("L", c.fileLines)));
        macros.macroName = "SETUP";
        int mode = 2;
        FormMacroFile(mode, c.offset, ".CFM", 1);
        const std::vector<std::string> lines = linesOf(readFile("SETUP.CFM"));
        ASSERT_EQ(lines.size(), c.linesAfter) << c.what;
        for (std::size_t i = 1; i <= lines.size(); ++i) {
            const int field = static_cast<int>(i) - c.offset;
            // Stays empty for lines that neither the form nor the old file supplies, the gap
            // between a short file and the offset.
            std::string expected;
            if (field >= 1 && field <= c.fields)
                expected = padded("F" + std::to_string(field), 8);
            else if (static_cast<int>(i) <= c.fileLines)
                expected = "L" + std::to_string(i);
            EXPECT_EQ(lines[i - 1], "\"" + expected + "\"") << c.what << ", line " << i;
        }
        EXPECT_EQ(mode, 2);
        EXPECT_EQ(macros.macroName, "SETUP");
    }
}

TEST_F(MacroFiles, SaveTakesTheFieldsAsShownWithoutQuotes) {
    // Quotes are taken out after the field has been read at its full width, so each one shortens
    // the saved value: six columns holding A"B are saved as "AB" and three blanks.
    setFields(3, 6);
    putField(1, "A\"B");
    putField(2, "\"\"\"");
    putField(3, "");
    PutText(std::string(1, '\0'), 3, form.fieldFirst[3], 0, 1);  // character 0 reads as a blank
    writeFile("Q.CGM", "");
    macros.macroName = "Q";
    int mode = 2;
    FormMacroFile(mode, 0, ".CGM", 1);
    EXPECT_EQ(readFile("Q.CGM"), "\"AB   \"\r\n\"   \"\r\n\"      \"\r\n");
}

TEST_F(MacroFiles, SaveKeepsOddLinesBeyondTheForm) {
    struct Case {
        const char* what;
        std::string file;
        std::string after;  // lines 2 and on after saving one field
    };
    // The bytes include 0x1A, the DOS end-of-file mark, and a zero; reading must not stop at
    // either of them.
    const std::string binary = std::string("\x01\xFE\xFF\x1A", 4) + std::string(1, '\0') + "\t";
    const Case cases[] = {
        {"no final line end", "\"a\"\r\n\"b\"", "\"b\"\r\n"},
        {"bare line feeds", "\"a\"\n\"b\"\n\"c\"\n", "\"b\"\r\n\"c\"\r\n"},
        {"binary bytes", "\"a\"\r\n\"" + binary + "\"\r\n", "\"" + binary + "\"\r\n"},
        {"no quotes", "a\r\nb c\r\n", "\"b c\"\r\n"},
        {"an empty line", "\"a\"\r\n\r\n\"c\"\r\n", "\"\"\r\n\"c\"\r\n"},
    };
    for (const Case& c : cases) {
        setFields(1, 2, "zz");
        writeFile("ODD.CGM", c.file);
        macros.macroName = "ODD";
        int mode = 2;
        FormMacroFile(mode, 0, ".CGM", 1);
        EXPECT_EQ(readFile("ODD.CGM"), "\"zz\"\r\n" + c.after) << c.what;
    }
}

TEST_F(MacroFiles, LongLinesAndLongFilesSaveWithoutHarm) {
    setFields(2, 4);
    writeFile("BIG.CGM", quotedLines({"x", std::string(100 * 1024, 'A'), "tail"}));
    macros.macroName = "BIG";
    int mode = 2;
    FormMacroFile(mode, 0, ".CGM", 1);
    const std::vector<std::string> lines = linesOf(readFile("BIG.CGM"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "\"F1  \"");
    EXPECT_EQ(lines[1], "\"F2  \"");
    EXPECT_EQ(lines[2], "\"tail\"");
}

TEST_F(MacroFiles, NothingIsSavedWithoutAFileOrAName) {
    setFields(2, 4);
    int mode = 2;
    // Saving replaces a file that exists and does not create one; creating is left to mode 1.
    macros.macroName = "GONE";
    FormMacroFile(mode, 0, ".CGM", 1);
    EXPECT_FALSE(std::filesystem::exists("GONE.CGM"));

    // An empty name would lead to a file called just ".CGM". It is put there so that a save
    // without a name would be noticed.
    writeFile(".CGM", "\"old\"\r\n");
    macros.macroName.clear();
    FormMacroFile(mode, 0, ".CGM", 1);
    EXPECT_EQ(readFile(".CGM"), "\"old\"\r\n");
    EXPECT_TRUE(bottomRows.empty()) << "a message waited for a key";
}

TEST_F(MacroFiles, AFileDeletedAfterTheLoadIsNotSavedAgain) {
    setFields(2, 8);
    putField(1, "keep");
    // The name is taken from form.fieldText, as if the form had just been accepted; the screen is
    // given the same text.
    form.fieldText[1] = padded("keep", 8);
    writeFile("KEEP.IGM", quotedLines({"KEEP", "v2"}));
    console->type("<End>");
    int mode = 1;
    FormMacroFile(mode, 0, ".IGM", 1);
    EXPECT_EQ(macros.macroName, "KEEP");
    // The name is still set after the load, so the next call does try to save, and the missing
    // file alone has to stop it.
    std::filesystem::remove("KEEP.IGM");
    mode = 2;
    FormMacroFile(mode, 0, ".IGM", 1);
    EXPECT_FALSE(std::filesystem::exists("KEEP.IGM"));
}

TEST_F(MacroFiles, ASaveThatCannotBeWrittenLeavesTheOldFile) {
    setFields(2, 4);
    const std::string old = quotedLines({"one", "two", "three"});
    // No temporary name beside it can exist: the longest name allowed.
    const std::string stem(251, 'M');
    writeFile(stem + ".CGM", old);
    macros.macroName = stem;
    int mode = 2;
    FormMacroFile(mode, 0, ".CGM", 1);
    EXPECT_EQ(readFile(stem + ".CGM"), old);
    EXPECT_TRUE(bottomRows.empty()) << "the failed save was not silent";
    // What is left in the directory must begin with the macro's own name, so a temporary file
    // under another name would be found.
    for (const auto& entry : std::filesystem::directory_iterator("."))
        EXPECT_EQ(entry.path().filename().string().rfind(stem + ".CGM", 0), 0u) << entry.path();
}

TEST_F(MacroFiles, AReadOnlyMacroIsNotSaved) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop the superuser";
    setFields(2, 4);
    const std::string old = quotedLines({"one", "two", "three"});
    // Renaming a new file over this one would need no more than a writable directory, so the mode
    // of the file itself has to prevent the save.
    writeFile("RO.CGM", old);
    ::chmod("RO.CGM", 0444);
    macros.macroName = "RO";
    int mode = 2;
    FormMacroFile(mode, 0, ".CGM", 1);
    EXPECT_EQ(readFile("RO.CGM"), old);
    EXPECT_TRUE(bottomRows.empty());
}

// --- mode 0: loading into the form ---

TEST_F(MacroFiles, LoadWritesValuesIntoTheFieldsCutToTheirWidth) {
    struct Case {
        const char* what;
        std::string file;
        int offset;
        std::vector<std::string> shown;
    };
    const std::string hundredKilobytes = "\"" + std::string(100 * 1024, 'A') + "\"\r\n\"z\"\r\n";
    const Case cases[] = {
        {"as many lines as fields", quotedLines({"ab", "cdefghij", "k"}), 0, {"ab   ", "cdefg", "k    "}},
        {"fewer lines than fields", quotedLines({"ab"}), 0, {"ab   ", "xxxxx", "xxxxx"}},
        {"more lines than fields", quotedLines({"1", "2", "3", "4", "5"}), 0, {"1    ", "2    ", "3    "}},
        {"after an offset", quotedLines({"1", "2", "3", "4"}), 2, {"3    ", "4    ", "xxxxx"}},
        {"offset beyond the end", quotedLines({"1", "2"}), 5, {"xxxxx", "xxxxx", "xxxxx"}},
        {"an empty file", "", 0, {"xxxxx", "xxxxx", "xxxxx"}},
        {"no final line end", "\"ab\"\r\n\"cd\"", 0, {"ab   ", "cd   ", "xxxxx"}},
        {"a line of 100 KB", hundredKilobytes, 0, {"AAAAA", "z    ", "xxxxx"}},
        {"binary bytes", "\"\x01\xFE\"\r\n\"" + std::string(1, '\0') + "q\"\r\n", 0,
         {"\x01\xFE   ", " q   ", "xxxxx"}},
    };
    for (const Case& c : cases) {
        // The x's show which fields were left alone; a field that was loaded with a shorter value
        // has blanks in their place.
        setFields(3, 5, "xxxxx");
        writeFile("LOAD.CGM", c.file);
        macros.macroName = "LOAD";
        int mode = 0;
        FormMacroFile(mode, c.offset, ".CGM", 1);
        for (int k = 1; k <= 3; ++k) EXPECT_EQ(fieldShown(k), c.shown[k - 1]) << c.what << ", field " << k;
        EXPECT_EQ(mode, 0);
    }
    EXPECT_EQ(screenBuffer().at(3, 2).attr, attributeOf(0, 1));
    EXPECT_TRUE(bottomRows.empty()) << "mode 0 ran the form";
}

// --- mode 1: choosing a macro ---

TEST_F(MacroFiles, AnExistingMacroIsLoadedAndTheFormRunsAgain) {
    setFields(3, 8);
    putField(1, "mymac");
    form.fieldText[1] = padded("mymac", 8);
    // The form has three fields, so the fourth line checks that lines beyond the form are neither
    // loaded nor lost.
    writeFile("MYMAC.CGM", quotedLines({"MYMAC", "v2", "v3", "line 4 stays"}));
    console->type("<End>");
    int mode = 1;
    FormMacroFile(mode, 0, ".CGM", 1);
    // The name typed in small letters with blanks after it becomes a file name in capitals without
    // them.
    EXPECT_EQ(macros.macroName, "MYMAC");
    EXPECT_TRUE(sawOnBottomRow("ENTER/CHANGE DATA"));
    EXPECT_EQ(bottomRows.size(), 1u);  // one more pass, then the loaded macro stands
    // These are the texts as the second pass of the form read them, hence padded to the field
    // width.
    EXPECT_EQ(form.fieldText[2], padded("v2", 8));
    EXPECT_EQ(form.fieldText[3], padded("v3", 8));
    // Choosing a macro reads its file and does not write it, so the values are still unpadded.
    EXPECT_EQ(readFile("MYMAC.CGM"), quotedLines({"MYMAC", "v2", "v3", "line 4 stays"}));
}

TEST_F(MacroFiles, ANewNameCreatesAnEmptyMacro) {
    setFields(2, 8);
    // The capital, the small letters, the underscore and the digit are all accepted in a name;
    // letters are raised to capitals.
    putField(1, "New_1");
    form.fieldText[1] = padded("New_1", 8);
    console->type("<End>");
    int mode = 1;
    FormMacroFile(mode, 0, ".IGM", 1);
    EXPECT_EQ(macros.macroName, "NEW_1");
    EXPECT_TRUE(std::filesystem::exists("NEW_1.IGM"));
    EXPECT_EQ(readFile("NEW_1.IGM"), "");
    EXPECT_TRUE(sawOnBottomRow("ENTER/CHANGE DATA"));
    // The new file has no lines, so nothing is loaded over what the form already showed.
    EXPECT_EQ(fieldShown(2), padded("F2", 8));
}

TEST_F(MacroFiles, ALoadedMacroSavedUnderANewName) {
    setFields(2, 8);
    putField(1, "A");
    form.fieldText[1] = padded("A", 8);
    writeFile("A.CGM", quotedLines({"A", "from a"}));
    // The rerun form: a new name typed over field 1, accepted twice.
    console->type("b<End><End>");
    int mode = 1;
    FormMacroFile(mode, 0, ".CGM", 1);
    // A is loaded first and the form runs. Typing "b" changes the name, so B is created and the
    // form runs once more; this time the name is unchanged and the call ends.
    EXPECT_EQ(macros.macroName, "B");
    EXPECT_EQ(bottomRows.size(), 3u);  // "b" and End in the first rerun, End in the second
    mode = 2;
    FormMacroFile(mode, 0, ".CGM", 1);
    // B receives the form as it stands: the new name in field 1 and the value loaded from A in
    // field 2, both padded because they come from fields.
    EXPECT_EQ(readFile("B.CGM"), quotedLines({padded("b", 8), padded("from a", 8)}));
    EXPECT_EQ(readFile("A.CGM"), quotedLines({"A", "from a"}));
}

TEST_F(MacroFiles, BlankNamesAndEscClearTheName) {
    struct Case {
        const char* what;
        int mode;
        std::string field1;
    };
    // The Esc mark in the name field clears the name in modes 0, 1 and 2. A mode outside the known
    // ones clears it too, even though the field holds a usable name.
    const Case cases[] = {
        {"8 blanks, mode 1", 1, std::string(8, ' ')},
        {"only refused characters, mode 1", 1, "**??    "},
        {"Esc, mode 1", 1, std::string(1, kEscMark)},
        {"Esc, mode 2", 2, std::string(1, kEscMark)},
        {"Esc, mode 0", 0, std::string(1, kEscMark)},
        {"another mode", 7, "NAME    "},
        {"a negative mode", -1, "NAME    "},
    };
    for (const Case& c : cases) {
        setFields(2, 8);
        writeFile("OLD.CGM", quotedLines({"OLD", "old"}));
        form.fieldText[1] = c.field1;
        // A name left from earlier is set on purpose: if it were not cleared, a later save would
        // go to OLD.CGM.
        macros.macroName = "OLD";
        int mode = c.mode;
        FormMacroFile(mode, 0, ".CGM", 1);
        EXPECT_EQ(macros.macroName, "") << c.what;
        // Field 2 would read "old" if the file had been loaded.
        EXPECT_EQ(fieldShown(2), padded("F2", 8)) << c.what;
        EXPECT_EQ(readFile("OLD.CGM"), quotedLines({"OLD", "old"})) << c.what;
    }
    EXPECT_TRUE(bottomRows.empty()) << "a blank name ran the form";
}

TEST_F(MacroFiles, ListmacListsThisKindAndRunsTheFormAgain) {
    recordCommands();
    // The blank in the path checks that the pattern is handed over as one argument.
    settings.dataPath = "data dir/";
    setFields(2, 8);
    putField(1, "listmac");
    form.fieldText[1] = padded("listmac", 8);
    // The listing covers the form, so the row is kept to check that the form comes back before it
    // runs again.
    const std::string formBefore = screenRow(3);
    // A key for the listing, then Esc in the form run again.
    console->type("x<Esc>");
    int mode = 1;
    FormMacroFile(mode, 0, ".CGM", 1);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], std::make_pair(std::string("pattern"), std::string("data dir/*.CGM")));
    // The first wait is the listing's, the second that of the form run again. Esc in the second is
    // what leaves the name empty.
    ASSERT_EQ(bottomRows.size(), 2u);
    EXPECT_EQ(bottomRows[0].substr(0, 15), "PRESS SOMETHING");
    EXPECT_NE(bottomRows[1].find("ENTER/CHANGE DATA"), std::string::npos);
    EXPECT_EQ(screenRow(3), formBefore);
    EXPECT_EQ(macros.macroName, "");
}

TEST_F(MacroFiles, ListmacShowsTheMacroFilesOfTheDataPath) {
    std::filesystem::create_directory("data");
    settings.dataPath = "data/";
    writeFile("data/FIRST.CGM", "");
    writeFile("data/SECOND.CGM", "");
    writeFile("data/OTHER.IGM", "");
    setFields(2, 8);
    form.fieldText[1] = padded("LISTMAC", 8);
    // recordCommands is not called here, so the real listing runs and its output can be read from
    // the first picture, taken while it waits for a key.
    console->type("x<Esc>");
    int mode = 1;
    FormMacroFile(mode, 0, ".CGM", 1);
    ASSERT_FALSE(screens.empty());
    EXPECT_NE(screens[0].find("FIRST.CGM"), std::string::npos) << screens[0];
    EXPECT_NE(screens[0].find("SECOND.CGM"), std::string::npos);
    EXPECT_EQ(screens[0].find("OTHER.IGM"), std::string::npos);
}

// --- mode 3: a check format for use ---

TEST_F(MacroFiles, CheckFormatLoadsBothPages) {
    setFields(9, 8);
    writeFile("CHEKFORM.CFM", quotedLines(numbered("L", 90)));
    // The last argument says which field holds the name, here 9. Left blank, it stands for
    // CHEKFORM.
    form.fieldText[9] = std::string(8, ' ');
    int mode = 3;
    FormMacroFile(mode, 0, ".CFM", 9);
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(macros.macroName, "CHEKFORM");
    for (int k = 1; k <= 67; ++k) EXPECT_EQ(form.fieldText[k], "L" + std::to_string(k)) << k;
    for (int k = 1; k <= 16; ++k) EXPECT_EQ(macros.secondPageTexts[k], "L" + std::to_string(67 + k)) << k;
    EXPECT_EQ(form.fieldText[68], "");
    EXPECT_TRUE(bottomRows.empty());

    // A short format fills what it has.
    writeFile("SHORT.CFM", quotedLines({"S1", "S2"}));
    macros.secondPageTexts = {};
    form.fieldText[3] = "kept";
    // The name has to be set again, because the load above put "L9" into field 9.
    form.fieldText[9] = "short";
    FormMacroFile(mode, 0, ".CFM", 9);
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(form.fieldText[1], "S1");
    EXPECT_EQ(form.fieldText[2], "S2");
    // Values beyond the end of a short format are not cleared. That is why the second page was
    // emptied beforehand: otherwise its old texts would still be there.
    EXPECT_EQ(form.fieldText[3], "kept");
    EXPECT_EQ(macros.secondPageTexts[1], "");
}

TEST_F(MacroFiles, MissingCheckFormatWarnsAndGivesMode4) {
    setFields(1, 8);
    form.fieldText[1] = "nosuch  ";
    console->type("x");
    int mode = 3;
    FormMacroFile(mode, 0, ".CFM", 1);
    // Mode 4 tells the caller that no format was loaded, since the mode is passed by reference.
    // Unlike mode 1, a missing name does not create a file.
    EXPECT_EQ(mode, 4);
    EXPECT_EQ(macros.macroName, "NOSUCH");
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_NE(screens[0].find("No macro found.  Try again or"), std::string::npos);
    EXPECT_NE(screens[0].find("make new macro (configuration)."), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("NOSUCH.CFM"));

    recordCommands();
    // Asking for the list is not a choice of format, so it ends in mode 4 as well, once the
    // listing's key has been pressed.
    form.fieldText[1] = "LISTMAC ";
    mode = 3;
    console->type("x");
    FormMacroFile(mode, 0, ".CFM", 1);
    EXPECT_EQ(mode, 4);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].second, "*.CFM");
}

// --- the F4 sub-account list ---

struct SubAccountList : MacroFiles {
    // n sub-accounts of main account 1: sub-account k has the balance
    // 100 k + 0.5, warning level k and last check number 1000 + k.
    void makeAccounts(int n) {
        // Names are records of 20 bytes. The first holds the count plus 3, so "23" for 20
        // sub-accounts, and the second is blank; the name of sub-account k is therefore record k +
        // 2.
        std::string names = padded(std::to_string(n + 3), 20) + padded("", 20);
        std::string starts;
        for (int k = 1; k <= n; ++k) {
            names += padded("Sub " + std::to_string(k), 20);
            // One blank record of 64 bytes for each sub-account, with values set at fixed offsets;
            // the order of the records gives the sub-account number.
            std::string record(64, ' ');
            record[0] = 26;
            putDouble(record, 11, 100.0 * k + 0.5);
            putInteger16(record, 2, k);
            putSingle(record, 6, static_cast<float>(1000 + k));
            record.replace(19, 8, "03/15/24");
            starts += record;
        }
        writeFile("7SUBNM1.DAT", names);
        writeFile("7INITC1.DAT", starts);
        // The group names have the same layout, so the one group, with count 4, lands at index 3.
        writeFile("7GROUP1.DAT", padded("4", 20) + padded("", 20) + padded("Groceries", 20));
    }
    // Sub-account numbers shown on rows 7-22 (0 for a blank row).
    static std::vector<int> numbersShown() {
        std::vector<int> numbers;
        // There are always 16 entries, one for each row, so a page that is partly filled can be
        // compared as a whole.
        for (int row = 7; row <= 22; ++row) {
            const std::string cell = screenText(row, 2, 3);
            numbers.push_back(cell == "   " ? 0 : std::stoi(cell));
        }
        return numbers;
    }
    static std::vector<int> range(int first, int last) {
        std::vector<int> numbers;
        for (int k = first; k <= last; ++k) numbers.push_back(k);
        // Fills up with zeros to the 16 rows of a page: range(17, 20) is four numbers and twelve
        // zeros, and range(1, 0) is an empty page.
        numbers.resize(16, 0);
        return numbers;
    }
    void runList(const std::string& keys) {
        console->type(keys);
        try {
            // The list returns on Esc, so the keys given here must not contain it. Running out of
            // keys leaves the page on the screen for the test to read.
            ShowSubAccountList();
            FAIL() << "the list closed before the keys ran out: " << keys;
        } catch (const platform::KeyScriptEnded&) {
        }
    }
};

TEST_F(SubAccountList, RowsShowTheStartRecords) {
    makeAccounts(2);
    settings.moneyCharacter = '$';
    runList("");
    const std::string header = "No.    SubAccount Name        Balance     Balance Date  Warning  Last Check";
    EXPECT_EQ(screenText(5, 2, static_cast<int>(header.size())), header);
    const std::string underline = screenRow(6);
    // The underline covers the columns under each heading and leaves gaps between them; each
    // column is checked, so a stroke too many fails as well.
    for (int col = 1; col <= 80; ++col) {
        const bool under = (col >= 2 && col <= 4) || (col >= 7 && col <= 26) || (col >= 29 && col <= 40) ||
                           (col >= 44 && col <= 55) || (col >= 58 && col <= 64) || (col >= 67 && col <= 76);
        EXPECT_EQ(underline[static_cast<std::size_t>(col - 1)] == '\xC4', under) << "column " << col;
    }
    // Set to the date in the records so that FormatDate gives the text expected in both rows.
    dataFiles.balanceDate = "03/15/24";
    const std::string date = padded(FormatDate(6), 9);
    EXPECT_EQ(screenText(7, 2, 74),
              "  1  Sub 1                 $     100.50     " + date + "   $     1    " + "   1001");
    EXPECT_EQ(screenText(8, 2, 74),
              "  2  Sub 2                 $     200.50     " + date + "   $     2    " + "   1002");
    EXPECT_EQ(screenRow(9), std::string(80, ' '));
    EXPECT_EQ(screenRow(23), std::string(80, ' '));
    EXPECT_EQ(screenText(25, 4, 26), "PgUp, PgDn, or Esc to quit");
}

TEST_F(SubAccountList, PagesOfSixteen) {
    struct Case {
        int accounts;
        const char* keys;
        std::vector<int> shown;
    };
    // PgDn on the last page goes back to the first, also when there is one page. PgUp from 17 to
    // 32 of 40 shows 2 to 17, so 17 stays in view as the last row; from 17 to 20 of 20 it stops at
    // 1.
    const Case cases[] = {
        {20, "", range(1, 16)},
        {20, "<PgDn>", range(17, 20)},
        {20, "<PgDn><PgDn>", range(1, 16)},
        {20, "<PgDn><PgUp>", range(1, 16)},
        {20, "<PgUp>", range(1, 16)},
        {40, "<PgDn>", range(17, 32)},
        {40, "<PgDn><PgUp>", range(2, 17)},
        {40, "<PgDn><PgDn>", range(33, 40)},
        {40, "<PgDn><PgDn><PgDn>", range(1, 16)},
        {16, "<PgDn>", range(1, 16)},
        {16, "x<Enter><Home>", range(1, 16)},  // other keys wait for the next
    };
    for (const Case& c : cases) {
        // Names and counts are held in global state; without the reset a case could page through
        // the list of the one before.
        resetProgramState();
        screens.clear();
        makeAccounts(c.accounts);
        runList(c.keys);
        EXPECT_EQ(numbersShown(), c.shown) << c.accounts << " sub-accounts, keys " << c.keys;
    }
}

TEST_F(SubAccountList, NoSubAccounts) {
    // A missing name file keeps the count of the list before it, so only a
    // count of its own leaves nothing to show.
    struct Case {
        const char* what;
        bool nameFile;
        int countBefore;
    };
    // Counts are 3 above the number of names, so 10 stands for a list of 7 and 3 for none.
    for (const Case c : {Case{"an empty name file after a list of 7", true, 10},
                         Case{"no name file since the start", false, 3}}) {
        resetProgramState();
        bottomRows.clear();
        std::filesystem::remove("7SUBNM1.DAT");
        if (c.nameFile) makeAccounts(0);
        // Set after the reset, which would otherwise wipe it.
        nameFiles.subNameCount = c.countBefore;
        runList("<PgDn>");
        EXPECT_EQ(numbersShown(), range(1, 0)) << c.what;
        EXPECT_EQ(screenText(25, 1, 27), "Done.  PgUp or Esc to quit ") << c.what;
        EXPECT_EQ(screenBuffer().at(25, 2).attr, attributeOf(3, 4)) << c.what;
        // One wait took PgDn and one met the end of the script. A message that asked for a key
        // would add to them.
        EXPECT_EQ(bottomRows.size(), 2u) << c.what << ": a message waited for a key";
    }
}

TEST_F(SubAccountList, EscPutsTheFormAndTheActiveAccountBack) {
    makeAccounts(3);
    // None of these values occurs in the three start records, so anything left over from listing
    // them would show in the checks below.
    dataFiles.balance = 42.25;
    dataFiles.balanceDate = "01/02/03";
    dataFiles.lastCheckNumber = 77;
    dataFiles.warningLevel = 5;
    PutText("the form", 10, 10, 0, 1);
    const auto before = screenBuffer().cells;
    console->type("<Esc>");
    // Called directly and not through runList, because Esc makes the list return.
    ShowSubAccountList();
    EXPECT_EQ(screenBuffer().cells, before);
    // The list needs the sub-account names in place of the group names, so the group list has to
    // be loaded again before the form goes on.
    EXPECT_EQ(nameFiles.loadedList, groupList(1));
    EXPECT_EQ(nameFiles.names[3], padded("Groceries", 20));
    EXPECT_EQ(dataFiles.balance, 42.25);
    EXPECT_EQ(dataFiles.balanceDate, "01/02/03");
    EXPECT_EQ(dataFiles.lastCheckNumber, 77);
    EXPECT_EQ(dataFiles.warningLevel, 5);
}

// F4 from a form; inside the list F4, F5 and F10 stay shut.
TEST_F(SubAccountList, FromAFormThroughF4) {
    // The popups are global, so they are copied here and put back after the form; other tests
    // would otherwise run with F4 active.
    const FormPopups saved = formPopups();
    installCalculatorPopups();
    makeAccounts(3);
    setFields(2, 8);
    // The first F4 opens the list, the second F4 and F10 are ignored there, and Esc closes it.
    // After that "ab" goes into field 1 and End accepts the form.
    console->type("<F4><F4><F10><Esc>ab<End>");
    int field = 1;
    EditForm("", field);
    formPopups() = saved;
    // The field holds just the typed letters, so the keys meant for the list did not reach it.
    EXPECT_EQ(form.fieldText[1], padded("ab", 8));
    EXPECT_EQ(form.fieldCount, 2);
    EXPECT_EQ(form.listOpen, 0);
    // The list's page waited for the three keys; nothing else opened on it.
    int listScreens = 0;
    for (const auto& s : screens)
        if (s.find("PgUp, PgDn, or Esc to quit") != std::string::npos) ++listScreens;
    // The three waits were for the second F4, F10 and Esc. A popup opened over the list would have
    // changed the number.
    EXPECT_EQ(listScreens, 3);
    for (const auto& s : screens) EXPECT_EQ(s.find("Free Main Memory"), std::string::npos);
}

}  // namespace
}  // namespace qv
