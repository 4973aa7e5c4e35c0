// The graph set-up: the painted forms and their defaults, the checks in
// their order with their messages and cursor fields, the normalisations,
// and whole graph functions run from the dispatcher with a macro.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/startup.h"
#include "common/settings.h"
#include "data/data_files.h"
#include "data/name_files.h"
#include "graph/graph_request.h"
#include "graph/graph_setup.h"
#include "graph_test_support.h"
#include "platform/system.h"
#include "screen/form_engine.h"
#include "screen/macro_files.h"
#include "screen/toolkit.h"

namespace qv {
namespace {

using test::cp;

// The tests play the user of a form: paint() draws it and loads its field table, setField() writes
// into the screen cells, and endForm() copies the cells into form.fieldText, where
// checkGraphSetup() finds them. That order is needed, because the field positions come from the
// loaded table. A failed check runs the form again; with no keys left this throws KeyScriptEnded,
// and the message and cursor stay on the screen to be tested. The last two tests go through
// dispatchOnce() instead and cover the whole path from set-up to chart.
struct SetupFixture : test::ProgramFixture {
    void SetUp() override {
        test::ProgramFixture::SetUp();
        console->clock = {1991, 6, 15, 10, 0, 0};
        settings.subAccountCode = std::string(1, '\1');
    }
    void TearDown() override {
        // The runner is shared by the program and may hold references to a test's local variables,
        // so it must be gone before the next test.
        platform::setCommandRunner(nullptr);
        test::ProgramFixture::TearDown();
    }
    void paint(const GraphKind& kind) {
        DrawScreenFrame();
        paintGraphSetup(kind);
        loadFieldTable(kind.table);
    }
    // Types a value into a field's cells, as the user leaves it on screen.
    static void setField(int k, const std::string& text) {
        std::string t = text;
        // Pads or cuts the text to the width of the field. Without the padding, a short value
        // would leave part of the painted default behind it.
        t.resize(static_cast<std::size_t>(form.fieldLast[k] - form.fieldFirst[k] + 1), ' ');
        PutText(t, form.fieldRow[k], form.fieldFirst[k], 0, 1);
    }
    // The field texts as the form engine returns them when the form ends.
    static void endForm() {
        // Fields are numbered from 1, as in the tables of the tests.
        for (int k = 1; k <= form.fieldCount; ++k) form.fieldText[k] = ReadFieldText(k);
    }
    static std::string message() { return platform::screenText(25, 33, 23); }
    static bool cursorOn(int k) {
        const auto& b = platform::screenBuffer();
        return b.cursorRow == form.fieldRow[k] && b.cursorColumn == form.fieldFirst[k];
    }
};

TEST_F(SetupFixture, PaintedDefaultsOfBothForms) {
    struct Case {
        const GraphKind* kind;
        int field;
        const char* text;
    };
    const GraphKind* c = &checkingGraph();
    const GraphKind* i = &investmentGraph();
    const Case cases[] = {
        {c, 1, "        "}, {c, 2, "M"},   {c, 3, "36"},  {c, 4, "MM"},  {c, 9, "YY"},  {c, 10, "S"},
        {c, 11, "        "}, {c, 12, "N"}, {c, 13, "+"},  {c, 14, "N"},  {c, 15, " 1"}, {c, 16, "  1"},
        {c, 17, "   "},     {c, 21, "  E"}, {c, 22, "   "}, {c, 25, "N"}, {c, 33, "N"},  {c, 34, "15"},
        {c, 35, "A"},       {c, 36, "N"},  {c, 45, "  "}, {c, 46, " "},  {c, 58, "N"},  {c, 67, "  "},
        {c, 68, " "},       {i, 14, "N"},  {i, 15, "  E"}, {i, 18, "   "}, {i, 19, "N"}, {i, 28, "15"},
        {i, 29, "A"},       {i, 39, "  "}, {i, 62, " "},
    };
    // The form is painted anew for each field, so every default is read from a fresh screen.
    for (const Case& k : cases) {
        paint(*k.kind);
        EXPECT_EQ(ReadFieldText(k.field), k.text) << k.kind->extension << " field " << k.field;
    }
    paint(checkingGraph());
    EXPECT_EQ(form.fieldCount, 68);
    EXPECT_EQ(platform::screenText(5, 3, 29), cp("Macro Name:  [        .CGM] │"));
    EXPECT_EQ(platform::screenText(5, 33, 21), "Account Number:  [ 1]");
    EXPECT_EQ(platform::screenText(20, 33, 16), "Average Balance:");
    EXPECT_EQ(platform::screenText(11, 3, 29), cp("Start Date:      [MM/DD/YY] │"));
    // The colour sample: each number in its own colour.
    EXPECT_EQ(platform::screenText(21, 38, 39), " 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 ");
    EXPECT_EQ(platform::screenBuffer().at(21, 39).attr, rawAttribute(0, settings.colourTable[1]));
    // The number 15 occupies columns 74 and 75. Column 76 is the blank after it and has the same
    // colour.
    EXPECT_EQ(platform::screenBuffer().at(21, 75).attr, rawAttribute(15, settings.colourTable[1]));
    EXPECT_EQ(platform::screenBuffer().at(21, 76).attr, rawAttribute(15, settings.colourTable[1]));

    paint(investmentGraph());
    EXPECT_EQ(form.fieldCount, 62);
    EXPECT_EQ(platform::screenText(5, 3, 29), cp("Macro Name:  [        .IGM] │"));
    EXPECT_EQ(platform::screenText(8, 31, 48), cp("│ Select Investment Account or E for entire file"));
    EXPECT_EQ(platform::screenText(15, 33, 20), "Interest (rollover):");
    // An investment graph has one file for all its accounts, so its form has no account number in
    // this place.
    EXPECT_EQ(platform::screenText(5, 33, 10), std::string(10, ' '));
}

TEST_F(SetupFixture, AllSubAccountsShowAll) {
    // A zero byte stands for all sub-accounts, as in the selection of a request.
    settings.subAccountCode = std::string(1, '\0');
    paint(checkingGraph());
    EXPECT_EQ(ReadFieldText(16), "ALL");
}

TEST_F(SetupFixture, FailedChecksRunTheFormAtTheirField) {
    struct Case {
        const char* what;
        const GraphKind* kind;
        // Field number and text, written over the painted defaults, so a case names just what
        // differs from a form that passes.
        std::vector<std::pair<int, std::string>> fields;
        const char* message;
        // The field where the form starts again. For a bad date it is the part at fault: 30
        // February puts the cursor on the day, field 8, not on the month.
        int cursor;
    };
    const GraphKind* c = &checkingGraph();
    const GraphKind* i = &investmentGraph();
    // Several cases hold more than one error to fix the order of the checks: the time unit comes
    // before the rolling frame and the account, and colours come before styles. Among bad colours
    // the last one gets the cursor, so 16 in field 34 and 99 in field 45 end at 45.
    const std::vector<Case> cases = {
        {"time unit", c, {{2, "X"}}, "USE D, W, M, Y", 2},
        {"blank time unit", c, {{2, " "}}, "USE D, W, M, Y", 2},
        {"the time unit is checked first", c, {{2, "Q"}, {3, "99"}, {15, "99"}}, "USE D, W, M, Y", 2},
        {"rolling frame 38", c, {{3, "38"}}, "O TO 37, OK?", 3},
        {"rolling frame -1", c, {{3, "-1"}}, "O TO 37, OK?", 3},
        {"no rolling frame: blank start date", c, {{3, "00"}}, "BAD DATE", 4},
        {"bad end day", c, {{3, "  "}, {4, "3"}, {5, "1"}, {6, "91"}, {7, "2"}, {8, "30"}, {9, "91"}}, "BAD DATE", 8},
        {"account 17", c, {{15, "17"}}, "NO SUCH ACCOUNT", 15},
        {"no account", c, {{15, "  "}}, "NO SUCH ACCOUNT", 15},
        {"sub-account number", c, {{17, "300"}}, "BAD ACCOUNT #", 17},
        {"colour 16", c, {{34, "16"}}, "MUST BE 0-15", 34},
        {"the last bad colour counts", c, {{34, "16"}, {45, "99"}}, "MUST BE 0-15", 45},
        {"colours before styles", c, {{35, "X"}, {56, "20"}}, "MUST BE 0-15", 56},
        {"style of a coloured plot", c, {{45, " 5"}, {46, "X"}}, "WRONG STYLE", 46},
        {"investment colour", i, {{28, "-1"}}, "MUST BE 0-15", 28},
        {"investment style", i, {{29, "E"}}, "WRONG STYLE", 29},
    };
    for (const Case& k : cases) {
        paint(*k.kind);
        for (const auto& [field, text] : k.fields) setField(field, text);
        endForm();
        GraphRequest r;
        // The exception means that the check failed and the form is waiting for a key; a set-up
        // that passed would return instead.
        EXPECT_THROW(checkGraphSetup(*k.kind, r), platform::KeyScriptEnded) << k.what;
        EXPECT_NE(message().find(k.message), std::string::npos) << k.what << ": " << message();
        EXPECT_TRUE(cursorOn(k.cursor)) << k.what;
    }
}

TEST_F(SetupFixture, PassingSetupsMakeTheRequest) {
    struct Case {
        const char* what;
        const GraphKind* kind;
        std::vector<std::pair<int, std::string>> fields;
        // A plain function pointer is enough, because the lambdas capture nothing.
        void (*check)(const GraphRequest&);
    };
    const GraphKind* c = &checkingGraph();
    const GraphKind* i = &investmentGraph();
    // On the checking form the groups stand in fields 21 to 24, and the details of plot k, counted
    // from 0, start at field 25 + 11 * k: nine kind flags, then colour and style. For the third
    // plot that gives flags from 47, colour 56 and style 57. Left out plots are closed up, so the
    // index in the request can be lower than the place on the form.
    const std::vector<Case> cases = {
        {"the defaults", c, {},
         [](const GraphRequest& r) {
             EXPECT_EQ(r.unit, 'M');
             EXPECT_EQ(r.rolling, 36);
             EXPECT_EQ(r.output, 'S');
             EXPECT_EQ(r.device, "SCRN:");
             EXPECT_FALSE(r.toDisk());
             EXPECT_EQ(r.account, 1);
             EXPECT_EQ(r.selection, std::string(1, '\1'));
             EXPECT_EQ(r.plotCount, 1);
             EXPECT_EQ(r.plots[0].group, "E");
             // No kind flag is set by default, and a plot without kinds still passes the checks.
             EXPECT_EQ(r.plots[0].kinds, "");
             EXPECT_EQ(r.plots[0].colourNumber(), 15);
             EXPECT_EQ(r.plots[0].style, 'A');
         }},
        {"lower case is taken as upper case", c, {{2, "w"}, {21, "e  "}, {27, "y"}, {33, "y"}, {10, "p"}},
         [](const GraphRequest& r) {
             EXPECT_EQ(r.unit, 'W');
             EXPECT_EQ(r.plots[0].group, "E");
             // The letters follow the order of the flags: field 27 gives C and field 33 gives B.
             EXPECT_EQ(r.plots[0].kinds, "CB");
             EXPECT_EQ(r.output, 'P');
             EXPECT_EQ(r.device, "PRN");
         }},
        {"flags outside their letters", c, {{10, "X"}, {12, "y"}, {13, "*"}, {14, "x"}},
         [](const GraphRequest& r) {
             // A letter outside the allowed set is no error here but falls back to the default:
             // output X becomes S, polarity * becomes + and grid x becomes N. The y is merely
             // lower case and counts as Y.
             EXPECT_EQ(r.output, 'S');
             EXPECT_EQ(r.accumulate, 'Y');
             EXPECT_EQ(r.polarity, '+');
             EXPECT_EQ(r.grid, 'N');
         }},
        {"polarity 0, grid lines, a disk file", c, {{13, "0"}, {14, "Y"}, {11, "report"}},
         [](const GraphRequest& r) {
             EXPECT_EQ(r.polarity, '0');
             EXPECT_EQ(r.grid, 'Y');
             EXPECT_TRUE(r.toDisk());
             // The name is made upper case and keeps the full width of its field, so comparisons
             // have to include the trailing blanks.
             EXPECT_EQ(r.diskFile, "REPORT  ");
         }},
        {"E with two blanks in any order", c, {{21, "E  "}, {22, " E "}, {23, "  e"}},
         [](const GraphRequest& r) {
             EXPECT_EQ(r.plotCount, 3);
             // Wherever the E stands in its three cells, and in either case, the request holds a
             // plain E.
             for (int k = 0; k < 3; ++k) EXPECT_EQ(r.plots[k].group, "E");
         }},
        {"0 and blanks leave plots out", c, {{21, "0"}, {23, " 12"}, {49, "Y"}, {56, " 4"}, {57, "B"}},
         [](const GraphRequest& r) {
             // The 0 in field 21 and the blank in field 22 drop two plots, so group 12 from field
             // 23 becomes plot 0. It keeps the flags, colour and style of its own block, fields 47
             // to 57.
             EXPECT_EQ(r.plotCount, 1);
             EXPECT_EQ(r.plots[0].groupNumber, 12);
             EXPECT_EQ(r.plots[0].kinds, "C");
             EXPECT_EQ(r.plots[0].colour, " 4");
             EXPECT_EQ(r.plots[0].style, 'B');
         }},
        {"E, blank, 12, blank: two plots", c, {{23, " 12"}, {47, "Y"}, {49, "Y"}, {56, " 4"}, {57, "c"}},
         [](const GraphRequest& r) {
             // The blank second plot is closed up: group 12 moves to index 1, with M from field 47
             // and C from field 49.
             EXPECT_EQ(r.plotCount, 2);
             EXPECT_EQ(r.plots[0].group, "E");
             EXPECT_EQ(r.plots[1].group, " 12");
             EXPECT_EQ(r.plots[1].kinds, "MC");
             EXPECT_EQ(r.plots[1].colourNumber(), 4);
             EXPECT_EQ(r.plots[1].style, 'C');
         }},
        {"a blank colour lets any style pass", c, {{22, "  3"}, {45, "  "}, {46, "X"}},
         [](const GraphRequest& r) {
             EXPECT_EQ(r.plotCount, 2);
             // With a blank colour the X in field 46 is not checked; the style falls back to A and
             // the colour number reads as 0.
             EXPECT_EQ(r.plots[1].style, 'A');
             EXPECT_EQ(r.plots[1].colourNumber(), 0);
         }},
        {"rolling 37", c, {{3, "37"}}, [](const GraphRequest& r) { EXPECT_EQ(r.rolling, 37); }},
        {"dates when rolling is blank", c,
         {{3, "  "}, {4, "10"}, {5, "1"}, {6, "90"}, {7, "3"}, {8, "31"}, {9, "91"}, {2, "d"}},
         [](const GraphRequest& r) {
             // A blank rolling field gives 0, which is what makes the dates count.
             EXPECT_EQ(r.rolling, 0);
             EXPECT_EQ(r.start.month, 10);
             EXPECT_EQ(r.start.year, 90);
             EXPECT_EQ(r.end.day, 31);
             EXPECT_EQ(r.end.month, 3);
         }},
        {"another account, sub-accounts 2 and 1", c, {{15, " 2"}, {16, "2"}, {17, "1"}},
         [](const GraphRequest& r) {
             EXPECT_EQ(r.account, 2);
             // The bytes keep the order in which the sub-accounts were entered.
             EXPECT_EQ(r.selection, "\2\1");
         }},
        {"the investment form", i, {{16, " 7"}, {20, "y"}, {27, "Y"}, {31, "Y"}},
         [](const GraphRequest& r) {
             // Investment requests carry account 0. The form has its groups from field 15 and its
             // flags from field 19, again 11 fields per plot, so fields 20 and 27 give S and C,
             // and field 31 gives S for the second plot.
             EXPECT_EQ(r.account, 0);
             EXPECT_TRUE(r.investment());
             EXPECT_EQ(r.plotCount, 2);
             EXPECT_EQ(r.plots[0].kinds, "SC");
             EXPECT_EQ(r.plots[1].groupNumber, 7);
             EXPECT_EQ(r.plots[1].kinds, "S");
         }},
    };
    writeFile("7SUBNM2.DAT", test::nameImage({"Joint", "Savings"}));
    for (const Case& k : cases) {
        // The check functions do not name their case, so the trace adds it to a failure.
        SCOPED_TRACE(k.what);
        paint(*k.kind);
        for (const auto& [field, text] : k.fields) setField(field, text);
        endForm();
        GraphRequest r;
        ASSERT_EQ(checkGraphSetup(*k.kind, r), SetupCheck::Passed);
        k.check(r);
    }
}

TEST_F(SetupFixture, EscLeavesTheGraph) {
    paint(checkingGraph());
    // The mark in the field text is how the form reports Esc. It is looked at before the values,
    // so the set-up is left without any check or message.
    form.fieldText[1] = std::string(1, kEscMark);
    GraphRequest r;
    EXPECT_EQ(checkGraphSetup(checkingGraph(), r), SetupCheck::Leave);
}

TEST_F(SetupFixture, BadGroupShowsTheGroupList) {
    writeFile("7GROUP1.DAT", test::nameImage({"Groceries", "Housing"}));
    paint(checkingGraph());
    setField(22, "999");
    endForm();
    GraphRequest r;
    // No key is supplied, so the group list is still open when the exception comes.
    EXPECT_THROW(checkGraphSetup(checkingGraph(), r), platform::KeyScriptEnded);
    EXPECT_EQ(platform::screenText(25, 4, 19), "PRESS Esc TO RETURN");
    EXPECT_NE(platform::screenRow(13).find("Groceries"), std::string::npos);
    EXPECT_EQ(platform::screenBuffer().cursorRow, 23);
    EXPECT_EQ(platform::screenBuffer().cursorColumn, 71);

    // The list covers the form, so the form is painted again before the second round.
    paint(checkingGraph());
    setField(22, "999");
    endForm();
    console->type("<Esc>");
    EXPECT_THROW(checkGraphSetup(checkingGraph(), r), platform::KeyScriptEnded);
    // Esc closes the list and puts the 68 fields of the form back in force, with the cursor on the
    // group that was refused.
    EXPECT_EQ(form.fieldCount, 68);
    EXPECT_TRUE(cursorOn(22));
    EXPECT_NE(platform::screenText(25, 4, 19), "PRESS Esc TO RETURN");
    EXPECT_EQ(platform::screenRow(13).find("Groceries"), std::string::npos);
}

TEST_F(SetupFixture, ListQvgListsTheChartFiles) {
    std::vector<std::string> commands;
    // Records the command instead of running it; the 0 reports success.
    platform::setCommandRunner([&](const std::string& what, const std::string& arg) {
        commands.push_back(what + " " + arg);
        return 0;
    });
    settings.dataPath = "data/";
    paint(checkingGraph());
    setField(11, "listqvg");
    endForm();
    // One key closes the listing. The form then runs again and ends the test for want of another
    // key.
    console->type("x");
    GraphRequest r;
    EXPECT_THROW(checkGraphSetup(checkingGraph(), r), platform::KeyScriptEnded);
    // The data path stands in front of the pattern, so the listing covers the data directory. The
    // name was typed in lower case and is still recognised.
    EXPECT_EQ(commands, std::vector<std::string>{"pattern data/*.QVG"});
    EXPECT_TRUE(cursorOn(11));
    EXPECT_EQ(platform::screenText(18, 3, 14), "to disk:     [");
}

// A whole checking graph from the dispatcher: the macro is loaded before
// the checks, saved before the gathering with its extra lines kept, the
// chart goes to REPORT.QVG, and Esc leaves the set-up.
TEST_F(SetupFixture, DispatchedGraphWithAMacro) {
    writeFile("7CHECK2.DAT", test::dataImage({{'C', 3, 10, 91, 45}, {'D', 4, 1, 91, 100}}));
    std::string macro;
    for (int k = 1; k <= 70; ++k) {
        std::string line;
        switch (k) {
        case 1: line = "MY1"; break;
        case 2: line = "m"; break;
        case 3: line = "  "; break;
        case 4: line = "01"; break;
        case 5: line = "01"; break;
        case 6: line = "91"; break;
        case 7: line = "06"; break;
        case 8: line = "30"; break;
        case 9: line = "91"; break;
        case 10: line = "S"; break;
        case 11: line = "REPORT"; break;
        case 15: line = " 2"; break;
        case 21: line = "  E"; break;
        case 27: line = "Y"; break;
        case 28: line = "Y"; break;
        case 34: line = "15"; break;
        case 35: line = "A"; break;
        case 69: line = "kept 69"; break;
        case 70: line = "kept 70"; break;
        // The flags of the four plots need an N: from field 25 on, the first nine of every 11
        // fields are flags and the last two are colour and style. Field 36 gives 11 % 11 = 0 and
        // is a flag, field 45 gives 20 % 11 = 9 and is a colour.
        default: line = k >= 25 && k <= 68 && (k - 25) % 11 < 9 ? "N" : "";
        }
        macro += "\"" + line + "\"\r\n";
    }
    writeFile("MY1.CGM", macro);
    // The active account differs from account 2 in the macro, so the end of the test can show that
    // graphing another account leaves it unchanged.
    settings.activeAccount = 1;
    settings.accountNumberText = "1";
    nameFiles.accountNames[2] = "Home Business";
    dispatch.pendingCode = "PC";
    // The typed my-1 becomes MY1, upper case and without the hyphen. The first F9 brings in the
    // macro and the second draws the graph. A chart that goes to disk waits for no key, so one Esc
    // is enough to leave the set-up.
    console->type("<Left>my-1<F9><F9><Esc>");
    dispatchOnce();

    EXPECT_TRUE(console->keys.empty());
    const auto lines = test::chartLines(readFile("REPORT.QVG"));
    ASSERT_EQ(lines.size(), 33u);
    EXPECT_EQ(lines[0], std::string(19, ' ') + "Checking Account:  Home Business");
    EXPECT_EQ(lines[23], cp(" │") + std::string(21, ' ') + " Months  from  1/91 to  6/91");
    // C and D come from the Y in fields 27 and 28, so this line shows that the macro's values
    // reached the chart.
    EXPECT_EQ(lines[27], "      " + cp("█ ") + "Entire Account      , C, D");

    const auto saved = test::chartLines(readFile("MY1.CGM"));
    ASSERT_EQ(saved.size(), 70u);
    EXPECT_EQ(saved[0], "\"MY1     \"");
    // The field texts are saved as they stand on the form: the unit stays a lower case m although
    // the request holds M, and names are padded to the width of their field.
    EXPECT_EQ(saved[1], "\"m\"");
    EXPECT_EQ(saved[10], "\"REPORT  \"");
    EXPECT_EQ(saved[20], "\"  E\"");
    EXPECT_EQ(saved[67], "\" \"");
    EXPECT_EQ(saved[68], "\"kept 69\"");
    EXPECT_EQ(saved[69], "\"kept 70\"");
    EXPECT_EQ(settings.activeAccount, 1);
    EXPECT_EQ(settings.accountNumberText, "1");
    EXPECT_EQ(toolkit.frameShown, 1);
    // Leaving the set-up releases the index, so no records stay in memory.
    EXPECT_EQ(graphWork().index.dateKey.size(), 0u);
}

// A new macro name creates an empty file, and the set-up runs again until
// the graph is drawn; the second graph of the same account uses the index.
TEST_F(SetupFixture, NewMacroAndGraphAfterGraph) {
    writeFile("7INVEST.DAT", test::dataImage({{'P', 3, 10, 91, 45, 1, 0, 'N', 0, 2}}));
    dispatch.pendingCode = "PI";
    // First graph: new macro NEW, output to the screen, legend and back.
    // Second graph: the same, with the index kept; then Esc.
    console->type("<Left>new<F9><F9><Esc><F9><Esc><Esc>");
    // A chart on the screen takes an Esc of its own, unlike one that goes to disk: the first two
    // Esc close the charts and the third leaves the set-up.
    dispatchOnce();
    EXPECT_TRUE(console->keys.empty());
    EXPECT_TRUE(std::filesystem::exists("NEW.IGM"));
    // One line for each of the 62 fields of the investment form, and none beyond, because the new
    // macro file had no extra lines to keep.
    EXPECT_EQ(test::chartLines(readFile("NEW.IGM")).size(), 62u);
    // 99 marks a released index. It was held between the two graphs and given up on leaving the
    // set-up.
    EXPECT_EQ(graphSession.graphIndexAccount, 99);
}

}  // namespace
}  // namespace qv
