// The check-format editor and the loading of a check format for a run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checks/check_format.h"
#include "checks/check_print_engine.h"
#include "platform/glyphs.h"
#include "platform/memory_backend.h"
#include "screen/form_engine.h"
#include "screen/macro_files.h"
#include "screen/toolkit.h"
#include "test_support.h"

namespace qv {
namespace {

using platform::screenText;

// Each value goes in double quotes and ends with CR LF. A quote inside a value is not escaped, so
// values must not contain one.
std::string quoted(const std::vector<std::string>& values) {
    std::string text;
    for (const auto& v : values) text += "\"" + v + "\"\r\n";
    return text;
}

// Splits at CR LF and leaves the quotes on, so the expected strings below include them. Text after
// the last CR LF is dropped, which means a file whose final line is unterminated counts one line
// fewer.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        result.push_back(text.substr(start, end - start));
    return result;
}

std::vector<std::string> defaultFileValues() {
    std::vector<std::string> values{"CHEKFORM.CFM"};
    for (int v : kDefaultGrid) values.push_back(std::to_string(v));
    return values;
}

// An 83-line format with its own second page.
std::vector<std::string> fullFileValues() {
    std::vector<std::string> values = defaultFileValues();
    // Sixteen settings follow the name and the 66 grid values: three notes, ten set-up codes of
    // which eight are empty, the fill flag, the form length and the form width. Setting n, counted
    // from 1, is therefore values[66 + n]; the width, setting 16, is values[82].
    for (const char* v : {"Dollars only", "USD", "VOID AFTER 90 DAYS", "27", "64", "", "", "", "", "", "", "", "",
                          "N", "22", "96"})
        values.emplace_back(v);
    return values;
}

struct ChecksEditor : test::ProgramFixture {
    void SetUp() override {
        ProgramFixture::SetUp();
        // Starts as true so that a test can tell a save, which clears it, from a visit that saved
        // nothing.
        checkWriter.printerPrepared = true;
    }
    // Runs the editor until its key script ends; false when it ended there.
    bool runEditor() {
        // The exception comes when the editor wants a key and the script has none left. The screen
        // stays as it was at that moment, which is how the tests look at a page in the middle of
        // editing.
        try {
            EditCheckFormat();
            return true;
        } catch (const platform::KeyScriptEnded&) {
            return false;
        }
    }
    std::string message() { return screenText(25, 33, 23); }
};

TEST_F(ChecksEditor, CreatesTheDefaultFormatAndShowsItsGrid) {
    console->type("<Esc>");
    EXPECT_TRUE(runEditor());
    // The new file holds only the name and the grid, 67 lines; the second-page settings are added
    // once that page is accepted.
    EXPECT_EQ(readFile("CHEKFORM.CFM"), quoted(defaultFileValues()));
    EXPECT_TRUE(checkWriter.printerPrepared);  // nothing saved

    console->type("<Esc>");  // the form of the second visit, which finds the file
    EXPECT_TRUE(runEditor());
    EXPECT_EQ(screenText(8, 29, 51),
              platform::cp437("║            │     │     ║            │     │     ║"));

    // With the file gone and no keys typed, the editor creates the format again and stops at its
    // first request for a key, leaving the first page on the screen.
    std::filesystem::remove("CHEKFORM.CFM");
    EXPECT_FALSE(runEditor());  // stopped in the first page's form
    EXPECT_EQ(screenText(5, 19, 13), platform::cp437("┌────────────"));
    EXPECT_EQ(screenText(6, 3, 30), platform::cp437("Check Macro: CHEKFORM.CFM ╔══C"));
    EXPECT_EQ(screenText(7, 1, 80), platform::cp437("╔═══════════════════════════╬FIELD LENGTH╤═ROW═╤═COL═╬"
                                                    "FIELD LENGTH╤═ROW═╤═COL═╣ "));
    EXPECT_EQ(screenText(8, 1, 80), platform::cp437("║ Check Number              ║     6      │  0  │ 0   ║"
                                                    "    6       │  18 │ 9   ║ "));
    EXPECT_EQ(screenText(10, 1, 80), platform::cp437("║ Amount (text)             ║     70     │  1  │ 9   ║"
                                                     "    70      │  0  │ 0   ║ "));
    EXPECT_EQ(screenText(18, 1, 29), platform::cp437("║ Note 3                    ║"));
    EXPECT_EQ(screenText(19, 28, 3), platform::cp437("═╩═"));
    EXPECT_EQ(screenText(23, 3, 20), "Ditto, but on the bo");
    EXPECT_EQ(toolkit.helpPages, "5227282967");
}

TEST_F(ChecksEditor, AcceptingBothPagesExtendsTheFileTo83Lines) {
    // End: first page; End: the page again with ENTER/CHANGE DATA; End: second page.
    console->type("<End><End><End>");
    EXPECT_TRUE(runEditor());
    const auto saved = lines(readFile("CHEKFORM.CFM"));
    ASSERT_EQ(saved.size(), 83u);
    EXPECT_EQ(saved[0], "\"CHEKFORM\"");
    EXPECT_EQ(saved[1], "\"6 \"");       // as it stands in its two-column field
    EXPECT_EQ(saved[23], "\"0  \"");
    EXPECT_EQ(saved[31], "\"73 \"");
    // Texts are saved padded to the width of their field: 7 letters and 23 blanks make the 30
    // columns of a note.
    EXPECT_EQ(saved[67], "\"Dollars" + std::string(23, ' ') + "\"");
    EXPECT_EQ(saved[68], "\"$" + std::string(29, ' ') + "\"");
    EXPECT_EQ(saved[69], "\"" + std::string(30, ' ') + "\"");
    // The first set-up code, setting 4, at 66 + 4. An empty code is saved as three blanks, not as
    // an empty string.
    EXPECT_EQ(saved[70], "\"   \"");
    EXPECT_EQ(saved[80], "\"Y\"");
    EXPECT_EQ(saved[81], "\"33 \"");
    EXPECT_EQ(saved[82], "\"80 \"");
    EXPECT_FALSE(checkWriter.printerPrepared);  // the printer is prepared again at the next run
}

TEST_F(ChecksEditor, SecondPageLoadsTheSavedSettingsAndKeepsLaterLines) {
    auto values = fullFileValues();
    values.push_back("line 84 of another program");
    writeFile("CHEKFORM.CFM", quoted(values));
    // Two Ends pass the first page and its repeat, so the script runs out while the second page is
    // showing and its loaded fields can be read.
    console->type("<End><End>");
    EXPECT_FALSE(runEditor());
    EXPECT_EQ(screenText(10, 41, 30), "Dollars only                  ");
    EXPECT_EQ(screenText(12, 41, 20), "VOID AFTER 90 DAYS  ");
    EXPECT_EQ(screenText(13, 41, 7), "27  64 ");
    EXPECT_EQ(screenText(14, 21, 21), "Fill AMOUNT Field?  N");
    EXPECT_EQ(screenText(16, 21, 23), "Form Width:         96 ");

    // The editor starts again from the first page here, so all three Ends are needed to reach the
    // save.
    console->type("<End><End><End>");
    EXPECT_TRUE(runEditor());
    const auto saved = lines(readFile("CHEKFORM.CFM"));
    ASSERT_EQ(saved.size(), 84u);
    EXPECT_EQ(saved[71], "\"64 \"");
    EXPECT_EQ(saved[82], "\"96 \"");
    EXPECT_EQ(saved[83], "\"line 84 of another program\"");
}

TEST_F(ChecksEditor, EscOnTheSecondPageGoesBackAndKeepsItsLines) {
    writeFile("CHEKFORM.CFM", quoted(fullFileValues()));
    console->type("<End><End><Esc>");
    EXPECT_FALSE(runEditor());
    EXPECT_EQ(screenText(7, 30, 12), "FIELD LENGTH");  // the first page again
    console->type("<Esc>");
    EXPECT_TRUE(runEditor());
    const auto saved = lines(readFile("CHEKFORM.CFM"));
    const auto original = fullFileValues();
    ASSERT_EQ(saved.size(), 83u);
    // These lines must match without padding: "USD" stays three characters long, where accepting
    // the second page would have saved it filled to 30.
    for (std::size_t k = 67; k < 83; ++k) EXPECT_EQ(saved[k], "\"" + original[k] + "\"") << "line " << k + 1;
    EXPECT_TRUE(checkWriter.printerPrepared);
}

struct RangeCase {
    int field;          // 15 length, 16 width
    const char* typed;
    const char* message;  // "" when accepted
};

TEST_F(ChecksEditor, FormLengthAndWidthAreChecked) {
    const RangeCase cases[] = {
        {16, "137", "0 TO 136 ONLY"}, {16, "138", "0 TO 136 ONLY"}, {16, "-1", "0 TO 136 ONLY"},
        {16, "136", ""},              {15, "129", "0 TO 128 ONLY"}, {15, "128", ""},
        {15, "0", ""},                {16, "0", ""},
    };
    for (const auto& c : cases) {
        // Every case starts from the 67-line file, so a length or width saved by an earlier case
        // cannot be loaded into this one.
        writeFile("CHEKFORM.CFM", quoted(defaultFileValues()));
        console->keys.clear();
        console->type("<End><End>");
        // The cursor starts in field 1, so field 15 takes 14 tabs and field 16 takes 15.
        for (int k = 1; k < c.field; ++k) console->type("<Tab>");
        console->type(std::string(c.typed) + "<End>");
        const bool ended = runEditor();
        if (*c.message) {
            // A refused value keeps the editor in the form waiting for another key, so the script
            // runs out instead of the editor returning.
            EXPECT_FALSE(ended) << c.typed;
            EXPECT_NE(message().find(c.message), std::string::npos) << c.typed << ": " << message();
            continue;
        }
        EXPECT_TRUE(ended) << c.typed;
        const auto saved = lines(readFile("CHEKFORM.CFM"));
        ASSERT_EQ(saved.size(), 83u) << c.typed;
        std::string expected = c.typed;
        // Both fields are three columns wide: "0" is saved as "0" and two blanks, while "136"
        // fills its field.
        expected.resize(3, ' ');
        EXPECT_EQ(saved[static_cast<std::size_t>(66 + c.field)], "\"" + expected + "\"") << c.typed;
    }
}

TEST_F(ChecksEditor, RefusedWidthIsCorrectedAtItsField) {
    writeFile("CHEKFORM.CFM", quoted(defaultFileValues()));
    console->type("<End><End>");
    for (int k = 1; k < 16; ++k) console->type("<Tab>");
    console->type("137<End>");
    // No tabs come before this entry: after the refusal the cursor is back on the width field, and
    // the new number replaces the 137.
    console->type("100<End>");
    EXPECT_TRUE(runEditor());
    EXPECT_EQ(lines(readFile("CHEKFORM.CFM"))[82], "\"100\"");
}

struct ChecksLoad : test::ProgramFixture {
    CheckFormat format;
    // The name travels through the form: LoadCheckFormat is given the number of the field that
    // holds it, not the text itself.
    bool load(const std::string& name, int field = 9) {
        form.fieldText[field] = name;
        return LoadCheckFormat(field, format);
    }
};

TEST_F(ChecksLoad, ShortFileGetsTheSecondPageDefaults) {
    writeFile("CHEKFORM.CFM", quoted(defaultFileValues()));
    form.fieldText[1] = "99999";  // the run's own field texts never count as grid values
    form.fieldText[2] = "77";
    // A blank name selects the default format, CHEKFORM.
    ASSERT_TRUE(load("        "));
    EXPECT_EQ(macros.macroName, "CHEKFORM");
    EXPECT_EQ(format.grid, kDefaultGrid);
    // Settings count from 1, unlike the grid. With none present, the length and width below fall
    // back to 33 and 80.
    for (int k = 1; k <= kSettings; ++k) EXPECT_FALSE(format.present[k]) << k;
    EXPECT_EQ(formLength(format), 33);
    EXPECT_EQ(formWidth(format), 80);
}

TEST_F(ChecksLoad, ReadsGridValuesAndSettingsAsStored) {
    auto values = fullFileValues();
    values[1] = " 1 2";    // blanks ignored
    // The result is 6, not 7, so a half is not simply rounded up.
    values[2] = "6.5";     // rounded
    values[3] = "garbage";
    values[4] = "-3";
    writeFile("MYCHECK.CFM", quoted(values));
    // The lower-case name without an extension has to find MYCHECK.CFM.
    ASSERT_TRUE(load("mycheck", 7));
    EXPECT_EQ(format.grid[0], 12);
    EXPECT_EQ(format.grid[1], 6);
    EXPECT_EQ(format.grid[2], 0);
    EXPECT_EQ(format.grid[3], -3);
    EXPECT_EQ(format.grid[65], 0);
    EXPECT_TRUE(format.present[kWidthSetting]);
    EXPECT_EQ(format.settings[kNote1Setting + 2], "VOID AFTER 90 DAYS");
    EXPECT_EQ(format.settings[kFirstSetupCode + 2], "");
    EXPECT_EQ(formLength(format), 22);
    EXPECT_EQ(formWidth(format), 96);
}

TEST_F(ChecksLoad, HugeOrCutShortFilesLoadHarmlessly) {
    // The file is far longer than any format and each number is far too large. Grid values are
    // held at 1000000000 and the form length at its limit of 128; the surplus lines must do no
    // harm.
    std::vector<std::string> values(10000, "1e300");
    writeFile("HUGE.CFM", quoted(values));
    ASSERT_TRUE(load("HUGE"));
    EXPECT_EQ(format.grid[10], 1000000000);
    EXPECT_EQ(formLength(format), 128);

    writeFile("CUT.CFM", quoted({"CUT", "5", "6"}));
    // Clears what the huge file left behind, so the zeros checked below come from this load.
    format = CheckFormat{};
    form.fieldText[2] = "44";
    ASSERT_TRUE(load("CUT", 3));
    EXPECT_EQ(format.grid[0], 5);
    EXPECT_EQ(format.grid[1], 6);
    // Grid values the file does not reach load as 0, not as the defaults of kDefaultGrid.
    for (int k = 2; k < kGridValues; ++k) EXPECT_EQ(format.grid[static_cast<std::size_t>(k)], 0) << k;
}

TEST_F(ChecksLoad, MissingFormatShowsTheWarningAndLoadsNothing) {
    // The key that answers the warning; the empty key list at the end shows that it was read.
    console->type("x");
    EXPECT_FALSE(load("NOSUCH"));
    ASSERT_FALSE(console->tones.empty());
    EXPECT_EQ(console->tones.front().first, 2000);
    EXPECT_TRUE(console->keys.empty());
}

}  // namespace
}  // namespace qv
