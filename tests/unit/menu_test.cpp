/*
 * Drives RunMenu with scripted keystrokes against an in-memory console, then checks the code it
 * returns, the menu letter it leaves in toolkit and the characters and attributes in the screen
 * buffer. A script that makes a choice lets RunMenu return with its code in reply(). One that
 * stops short makes the console throw KeyScriptEnded, which leaves the screen as the last key left
 * it, ready to be inspected. The fixture resets the shared program state before each test, but
 * runs within one test share the console, toolkit and screen. The last test reads the menu table
 * directly, without running the menu.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "app/startup.h"
#include "platform/glyphs.h"
#include "platform/memory_backend.h"
#include "screen/builtin_tables.h"
#include "screen/form_engine.h"
#include "screen/menu.h"
#include "screen/toolkit.h"

namespace qv {
namespace {

using platform::cp437;
using platform::screenBuffer;
using platform::screenRow;
using platform::screenText;

// Both labels are padded to 20 characters, because the tests compare them with exactly 20 cells
// read from row 2, column 3.
const std::string kProgramLabel = "Utilities Program   ";
const std::string kAccountLabel = "Household checking  ";

struct MenuTest : ::testing::Test {
    // Set from the reference that installMemoryConsole() returns, so it is null until SetUp has
    // run and the fixture never deletes it.
    platform::MemoryConsole* console = nullptr;
    void SetUp() override {
        // Comes before the toolkit assignments, so the reset cannot undo them.
        resetProgramState();
        console = &platform::installMemoryConsole();
        toolkit.frameShown = 1;
        toolkit.programLabel = kProgramLabel;
        toolkit.accountLabel = kAccountLabel;
        toolkit.screenTitle = productBanner();  // as every earlier frame leaves it
    }

    // Runs the menu on the keys; true when it returned a code, false when it
    // was still waiting for a key at the end of the script.
    bool run(const std::string& letter, const std::string& keys) {
        toolkit.menuLetter = letter;
        // A run that returns before its script ends can leave keys unread; without this they would
        // run into the next case's script.
        console->keys.clear();
        console->type(keys);
        try {
            // The last argument 0 asks for the interactive menu; StartModeOnlyRecordsTheMenuLetter
            // covers 1. The chosen code is read back through reply().
            RunMenu(1, reply(), 0);
            return true;
        } catch (const platform::KeyScriptEnded&) {
            // Not an error here: the exception is how control gets out of a menu that waits for
            // input, and many tests depend on ending this way.
            return false;
        }
    }
    // The marker text matters because reply() may still hold the code of an earlier case, which
    // could match by accident if a stalled menu were not told apart.
    std::string chosen(const std::string& letter, const std::string& keys) {
        return run(letter, keys) ? reply() : std::string("(still waiting)");
    }
    // Returns the cells by value, so the snapshot survives later runs that redraw the shared
    // buffer. EXPECT is used because an ASSERT macro cannot return from a function with a result.
    std::array<platform::Cell, platform::kCells> screenAfter(const std::string& letter, const std::string& keys) {
        EXPECT_FALSE(run(letter, keys)) << letter << " " << keys;
        return screenBuffer().cells;
    }
};

// Rows and columns count from 1, as on the screen.
unsigned char attrAt(int row, int column) { return screenBuffer().at(row, column).attr; }

// First differing cell of two screens from row `from` on, or "" when equal.
std::string firstDifference(const std::array<platform::Cell, platform::kCells>& a,
                            const std::array<platform::Cell, platform::kCells>& b, int from = 1) {
    // Turns the 1-based row into a cell index and back. With 80 columns, from = 3 starts at index
    // 160, and a difference at index 165 is reported as row 3 col 6.
    for (int i = (from - 1) * platform::kColumns; i < platform::kCells; ++i)
        if (!(a[i] == b[i]))
            return "row " + std::to_string(i / platform::kColumns + 1) + " col " +
                   std::to_string(i % platform::kColumns + 1);
    return "";
}

// A code is normally the open menu's letter followed by the first character of the chosen label,
// so m on U picks "iMport data" and gives Ui. In the Up, Down, Down case the highlight wraps to
// the last item, returns to the first and ends on the second, giving CE.
TEST_F(MenuTest, KeysGiveSelectionCodes) {
    struct Case { const char* letter; const char* keys; const char* code; };
    const Case cases[] = {
        {"C", "e", "CE"},  // hot letters match in either case
        {"C", "UT", "UT"},  // a main letter switches menus
        {"C", "<Enter>", "CA"},
        {"C", "<End>", "CA"},
        {"C", "<F9>", "CA"},
        {"C", "<Up><Enter>", "CW"},  // Up from the first item wraps to the last
        {"C", "<Up><Down><Down><Enter>", "CE"},
        {"C", "x<F7>3<PgDn>e", "CE"},  // unknown keys are ignored
        {"U", "m", "Ui"},  // the code takes the label's first character
        {"U", "<Down><Enter>", "UE"},
        {"D", "a", "Dd"},
        {"D", "<Down><Down><Down><Enter>", "Dp"},
        {"S", "n", "SN"},
        {"Q", "p", "QP"},
        {"C", "~", "~"},
        {"U", "&", "&"},
        {"D", "@", "@"},
        {"C", "<Esc><Enter>", "QP"},  // Esc on a main menu opens Quit
        {"C", "<Esc>p", "QP"},
        {"Q", "<Right><Enter>", "CA"},  // Right from Quit wraps to Checking
        {"C", "<Left><Enter>", "QP"},
        {"I", "<Right><Right><Enter>", "DD"},
        {"P", "<Enter>", "Ui"},  // family letters reopen their parent
        {"A", "<Enter>", "IA"},
        {"M", "<Enter>", "CA"},
        {"W", "r", "CR"},
        {"", "<Enter>", "CA"},  // an empty letter opens Checking
        {"U", "<Down><Home><Enter>", "Ui"},
    };
    for (const auto& c : cases) EXPECT_EQ(chosen(c.letter, c.keys), c.code) << c.letter << " " << c.keys;
}

// Covers the second-level menus, where a choice carries the family's own letter, as in GA. Quit is
// the last item there, so g, Up, Up wraps to Quit and then climbs to the item above it, giving GR.
// In the final case q returns to the main level, where Right works again and moves from U to D, so
// Enter gives DD.
TEST_F(MenuTest, FamilyMenus) {
    struct Case { const char* letter; const char* keys; const char* code; const char* letterAfter; };
    const Case cases[] = {
        {"C", "ga", "GA", "G"},
        {"C", "g<Up><Up><Enter>", "GR", "G"},
        {"C", "gq<Enter>", "CA", "C"},  // Quit goes back to the parent's first item
        {"C", "g<Esc>e", "CE", "C"},  // Esc in a family menu quits it
        {"C", "gUx<Left>i", "GI", "G"},  // other letters and Left ignored at level 2
        {"C", "g<Home>b", "CB", "C"},  // Home reopens the parent
        {"C", "ou", "OU", "O"},
        {"C", "cs", "WS", "W"},
        {"C", "c<Down><Down><Down><End>", "WC", "W"},
        {"C", "nm", "NM", "N"},
        {"C", "nsr", "MR", "M"},  // the sub-account menu takes N's place
        {"C", "ns<Up><Up><Enter>", "MS", "M"},
        {"C", "ns<Esc>p", "CP", "C"},  // M's Quit goes back to Checking
        {"C", "n<Down><Down><Enter>w", "CW", "C"},
        {"I", "ir", "AR", "A"},
        {"I", "i<Esc>o", "IO", "I"},
        {"U", "gi", "PI", "P"},
        {"U", "g<Right>qe", "UE", "U"},  // Right ignored at level 2
        {"U", "gq<Right><Enter>", "DD", "D"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chosen(c.letter, c.keys), c.code) << c.letter << " " << c.keys;
        // Must follow chosen(), which first sets menuLetter to the starting letter; what is read
        // here is the letter RunMenu left behind.
        EXPECT_EQ(toolkit.menuLetter, c.letterAfter) << c.letter << " " << c.keys;
    }
}

TEST_F(MenuTest, StartModeOnlyRecordsTheMenuLetter) {
    struct Case { const char* text; const char* letter; };
    // The letter is the second character of the text, so FCA gives C, and a text of one character
    // gives an empty letter.
    const Case cases[] = {{"FCA", "C"}, {"SUE", "U"}, {"DPC", "P"}, {"F", ""}};
    for (const auto& c : cases) {
        // The presets differ from all expected letters and from the texts passed in, so a letter
        // that is not recorded or a reply that is overwritten shows up. The blank buffer does the
        // same for drawing.
        toolkit.menuLetter = "Q";
        reply() = "xy";
        screenBuffer() = platform::ScreenBuffer{};
        // No keys are queued, so a menu that waited for input would throw KeyScriptEnded out of
        // the test and fail it.
        RunMenu(1, c.text, 1);
        EXPECT_EQ(toolkit.menuLetter, c.letter) << c.text;
        EXPECT_EQ(reply(), "xy") << c.text;
        EXPECT_EQ(screenRow(5), std::string(80, ' ')) << c.text;
    }
    EXPECT_TRUE(console->keys.empty());
}

TEST_F(MenuTest, GoldenUtilitiesMenu) {
    // With an empty script the menu draws itself and stops at its first wait for a key.
    ASSERT_FALSE(run("U", ""));
    auto row = [](std::string_view utf8) {
        // Converts before padding: in cp437 a glyph takes one byte, so resize counts screen
        // columns. In UTF-8 the box characters take three bytes each and the row would come out
        // too short.
        std::string s = cp437(utf8);
        s.resize(80, ' ');
        return s;
    };
    const std::string blank(80, ' ');
    const std::string expected[] = {
        /* 4 */ blank,
        /* 5 */ row("   Checking    Investment   Utilities    DOS Portal     Setup         Quit"),
        /* 6 */ row("                          ▐▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▌"),
        /* 7 */ row("                          ▐ iMport data   ▌█"),
        /* 8 */ row("                          ▐ Export data   ▌█"),
        /* 9 */ row("                          ▐ Transfer data ▌█"),
        /* 10 */ row("                          ▐ Graphing      ▌█"),
        /* 11 */ row("                          ▐ New data disk ▌█"),
        /* 12 */ row("                          ▐▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▌█"),
        /* 13 */ row("                            ████████████████"),
        /* 14-21 */ blank, blank, blank, blank, blank, blank, blank, blank,
        /* 22 */ row(" Import data from data bases and spreadsheets.                             ■UT■"),
        /* 23 */ row(" Hit first capital letter to choose, or use cursor →↓↑← then press Enter or End."),
    };
    // The array starts at screen row 4, hence the r - 4. Both sides are turned back into UTF-8 so
    // that a failure prints readable box characters.
    for (int r = 4; r <= 23; ++r)
        EXPECT_EQ(platform::utf8(screenRow(r)), platform::utf8(expected[r - 4])) << "row " << r;

    const unsigned char normal = attributeOf(0, 1), lit = attributeOf(9, 10);
    for (int c = 1; c <= 80; ++c) {
        // The bar highlight runs one cell past "Utilities", which fills columns 29 to 37. The item
        // highlight has one cell on either side of the 13-column label: 29 - 1 = 28 to 29 + 13 =
        // 42.
        const bool barItem = c >= 29 && c <= 38, item = c >= 28 && c <= 42;
        EXPECT_EQ(attrAt(5, c), barItem ? lit : normal) << "row 5 col " << c;
        EXPECT_EQ(attrAt(22, c), lit) << "row 22 col " << c;
        if (c >= 26 && c <= 44) {
            // Outside the highlight, the box edges and shadow must look the same as on row 8,
            // which is not highlighted.
            EXPECT_EQ(attrAt(7, c), item ? lit : screenBuffer().at(8, c).attr) << "col " << c;
        }
    }
    // The four arrows of row 23 begin at column 52. They are checked as raw codes because the row
    // comparison above passes both sides through the same conversion.
    EXPECT_EQ(screenText(23, 52, 4), (std::string{26, 25, 24, 27}));
    EXPECT_EQ(screenText(2, 3, 20), kProgramLabel);
    EXPECT_EQ(toolkit.helpPages, "464748");
}

TEST_F(MenuTest, HighlightMovesAndShowsTheItemsHelpLine) {
    // The first item sits on row 7, so four Downs reach row 11. In the last case seven Downs end
    // on row 9, the third item, because the highlight wraps after five items.
    struct Case { const char* letter; const char* keys; int row, labelColumn, width; const char* help; };
    const Case cases[] = {
        {"U", "<Down><Down><Down><Down>", 11, 29, 13,
         " Use this option to close all data files prior to changing data disks.  ▌QV&UT▐ "},
        {"S", "", 7, 55, 15,
         " Set default colors.                                                       ≡SU≡ "},
        {"D", "<Up>", 11, 42, 20,
         " Execute DOS commands, run programs.  ██ TYPE EXIT TO RETURN TO QUORVALE ██▌ANY "},
        {"C", "<Down><Down><Down><Down><Down><Down>g<Up>", 17, 18, 12,
         " Quit submenu and return to main menu.                                     ANY "},
        {"I", "<Down><Down><Down><Down><Down><Down><Down>", 9, 16, 16,
         " Print investment reports to disk, screen, or printer.                     ▌QV▐ "},
    };
    const unsigned char normal = attributeOf(0, 1), lit = attributeOf(9, 10);
    for (const auto& c : cases) {
        ASSERT_FALSE(run(c.letter, c.keys)) << c.letter << c.keys;
        const std::string help = cp437(c.help);
        EXPECT_EQ(platform::utf8(screenText(22, 1, static_cast<int>(help.size()))), c.help) << c.letter << c.keys;
        // After conversion one byte is one cell, so help.size() is the number of columns; c.help
        // itself is UTF-8 and longer.
        for (int col = 1; col <= static_cast<int>(help.size()); ++col)
            EXPECT_EQ(attrAt(22, col), lit) << c.letter << c.keys << " col " << col;
        // Only the highlighted row of the open menu is lit.
        for (int r = 7; r <= 17; ++r)
            for (int col = c.labelColumn - 1; col <= c.labelColumn + c.width; ++col)
                if (r != c.row) {
                    // The columns checked belong to the open box alone. With a family open, the
                    // parent's item stays lit further left and must not be counted.
                    EXPECT_NE(attrAt(r, col), lit) << c.letter << c.keys << " row " << r << " col " << col;
                }
        EXPECT_EQ(attrAt(c.row, c.labelColumn - 1), lit) << c.letter << c.keys;
        EXPECT_EQ(attrAt(c.row, c.labelColumn + c.width), lit) << c.letter << c.keys;
        // The highlight must stop short of the box edges. The left edge has to carry the normal
        // attribute exactly, while the right one merely has to differ from the lit one.
        EXPECT_EQ(attrAt(c.row, c.labelColumn - 2), normal) << c.letter << c.keys;
        EXPECT_NE(attrAt(c.row, c.labelColumn + c.width + 1), lit) << c.letter << c.keys;
    }
}

TEST_F(MenuTest, GroupMenuOpensBesideItsItemAndQuitLeavesNoTrace) {
    // Taken before the family opens, as the reference for the screen after Quit.
    const auto fresh = screenAfter("C", "");

    ASSERT_FALSE(run("C", "g"));
    EXPECT_EQ(screenText(13, 18, 12), "Add new name");
    EXPECT_EQ(screenText(17, 18, 4), "Quit");
    // The family box opens on the row of "Group names". Its label width is 12, so the highlight
    // runs from 18 - 1 = 17 to 18 + 12 = 30.
    EXPECT_EQ(attrAt(13, 17), attributeOf(9, 10));
    EXPECT_EQ(attrAt(13, 30), attributeOf(9, 10));
    // The item that opened the family stays lit left of the new box.
    EXPECT_EQ(screenText(13, 3, 11), "Group names");
    EXPECT_EQ(attrAt(13, 2), attributeOf(9, 10));
    EXPECT_EQ(attrAt(13, 15), attributeOf(9, 10));
    EXPECT_EQ(platform::utf8(screenText(22, 1, 12)), " Add a new P");

    // Quit puts the highlight back on the parent's first item, so the result can be compared with
    // a menu that has just been opened.
    const auto afterQuit = screenAfter("C", "gq");
    EXPECT_EQ(firstDifference(afterQuit, fresh), "");
    EXPECT_EQ(toolkit.menuLetter, "C");
}

TEST_F(MenuTest, FamilyQuitRestoresTheParentScreenExactly) {
    struct Case { const char* letter; const char* keys; };
    // The ns cases pass through two families, N and then M, and must still come back to the
    // Checking screen without a trace of either.
    const Case cases[] = {
        {"C", "g<Esc>"}, {"C", "o<Esc>"}, {"C", "c<Esc>"}, {"C", "n<Esc>"}, {"C", "ns<Esc>"},
        {"C", "ns<Down><Home>"}, {"I", "i<Esc>"}, {"U", "g<Esc>"},
    };
    for (const auto& c : cases) {
        const auto fresh = screenAfter(c.letter, "");
        const auto after = screenAfter(c.letter, c.keys);
        EXPECT_EQ(firstDifference(after, fresh), "") << c.letter << " " << c.keys;
    }
}

TEST_F(MenuTest, SubAccountMenuReplacesTheNewAccountMenu) {
    ASSERT_FALSE(run("C", "ns"));
    EXPECT_EQ(screenText(12, 18, 11), "Add account");
    EXPECT_EQ(screenText(17, 18, 4), "Quit");
    EXPECT_EQ(attrAt(12, 18), attributeOf(9, 10));
    // Nothing of the wider N box or its shadow is left right of M's shadow.
    for (int r = 11; r <= 17; ++r)
        EXPECT_EQ(screenText(r, 39, 14), std::string(14, ' ')) << "row " << r;
    // Blank text alone does not prove the area was erased, since leftover colours would still be
    // visible, so the attributes are checked too.
    for (int c = 39; c <= 53; ++c) EXPECT_EQ(attrAt(13, c), attributeOf(0, 1)) << "col " << c;
    EXPECT_EQ(toolkit.menuLetter, "M");
}

TEST_F(MenuTest, SwitchingMainMenusErasesThePreviousPullDown) {
    const std::string letters = "CIUDSQ";
    // Tries all 36 pairs of main menus. When both letters are the same, Left and Right leave the
    // menu and come back to it, so there is still a switch to clean up after.
    for (char to : letters) {
        const auto fresh = screenAfter(std::string(1, to), "");
        for (char from : letters) {
            // A menu's own letter may be one of its hot letters.
            const std::string keys = from == to ? "<Left><Right>" : to == 'Q' ? "<Esc>" : std::string(1, to);
            const auto after = screenAfter(std::string(1, from), keys);
            // Row 2 shows the label of the menu open before the last key.
            EXPECT_EQ(firstDifference(after, fresh, 3), "") << from << " -> " << to;
        }
    }
    // Right three times from S goes through Q, wraps to C and ends on I.
    const auto viaRight = screenAfter("S", "<Right><Right><Right>");
    EXPECT_EQ(firstDifference(viaRight, screenAfter("I", ""), 3), "");
}

TEST_F(MenuTest, ContextLabelFollowsTheOpenMenu) {
    // The label member is a reference to one of the two constants at the top, which outlive the
    // table.
    struct Case { const char* letter; const char* keys; const std::string& label; };
    const Case cases[] = {
        {"C", "", kAccountLabel},
        {"U", "", kProgramLabel},
        {"C", "U<Down>", kProgramLabel},
        {"U", "C<Down>", kAccountLabel},
        {"C", "g<Down>", kAccountLabel},
        {"C", "ns<Down>", kAccountLabel},
        {"I", "i<Down>", kProgramLabel},
        {"P", "g<Down>", kProgramLabel},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(run(c.letter, c.keys)) << c.letter << c.keys;
        EXPECT_EQ(screenText(2, 3, 20), c.label) << c.letter << " " << c.keys;
    }
}

// The built-in table itself: a slip in a label, a hot letter or a help text
// shows up here rather than on the screen.
TEST_F(MenuTest, MenuTableIsConsistent) {
    const std::string marks[] = {cp437("▌QV▐"), cp437("■UT■"), cp437("≡SU≡"), cp437("▌QV&UT▐"), cp437("▌ANY"),
                                 "ANY"};
    // Six main menus, C I U D S Q, and seven families, G O W N M A P. A new menu needs this count
    // raised.
    ASSERT_EQ(menuTable().size(), 13u);
    for (const auto& m : menuTable()) {
        // The three lists are parallel and share one index below, so a length mismatch has to stop
        // the test before they are read.
        ASSERT_EQ(m.labels.size(), m.hotLetters.size()) << m.letter;
        ASSERT_EQ(m.labels.size(), m.helpLines.size()) << m.letter;
        // Compares addresses, so it also fails when two entries share a letter, as a lookup can
        // return just one of them.
        EXPECT_EQ(findMenu(m.letter), &m);
        for (std::size_t i = 0; i < m.labels.size(); ++i) {
            const std::string_view label = m.labels[i];
            const std::size_t capital = label.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
            ASSERT_NE(capital, std::string_view::npos) << label;
            // The hot letter is the first capital, not the first character: "iMport data" must
            // have M.
            EXPECT_EQ(label[capital], m.hotLetters[i]) << m.letter << " " << label;
            EXPECT_LE(static_cast<int>(label.size()), m.labelWidth) << label;

            const std::string_view help = m.helpLines[i];
            // The last bar separates the text from its mark, so an earlier bar would count as part
            // of the text.
            const std::size_t bar = help.rfind('|');
            ASSERT_NE(bar, std::string_view::npos) << help;
            const std::string text = cp437(help.substr(0, bar)), mark = cp437(help.substr(bar + 1));
            EXPECT_NE(std::find(std::begin(marks), std::end(marks), mark), std::end(marks)) << help;
            EXPECT_EQ(text.find('?'), std::string::npos) << help;  // a glyph cp437 lacks
            // Text and mark share 78 columns. The seven-cell mark leaves 78 - 7 = 71 for the text;
            // the shorter ones all leave 74.
            EXPECT_LE(text.size(), mark.size() > 4 ? 78 - mark.size() : 74) << help;
            // Holds in both directions: Quit must have the bare ANY mark, and no other label may
            // have it.
            EXPECT_EQ(label == "Quit", mark == "ANY") << help;
        }
    }
}

}  // namespace
}  // namespace qv
