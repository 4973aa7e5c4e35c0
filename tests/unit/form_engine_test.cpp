/*
 * Drives the form engine with scripted keys on a memory console and checks the field texts,
 * colours, cursor, tones and pop-up calls that result. A test lays out fields in the global form
 * state, queues keys and calls EditForm, either through edit, for keys that end the form, or
 * through editUntilKeysEnd, which stops mid-edit when the keys run out. Pop-ups are replaced by
 * hook functions that note what they saw in one global log and upset the form state on purpose, so
 * that its restoring can be checked. All this state is shared, so SetUp must run before each case
 * of a table, and hooks, settings and fields must be put in place after it.
 */
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/startup.h"
#include "common/error_traps.h"
#include "common/settings.h"
#include "data/name_files.h"
#include "platform/glyphs.h"
#include "platform/memory_backend.h"
#include "screen/form_engine.h"
#include "screen/toolkit.h"

namespace qv {
namespace {

using platform::KeyScriptEnded;
using platform::screenBuffer;
using platform::screenText;

// As wide as the message area, row 25, columns 33 to 55. Passed to EditForm it means an ordinary
// form without a message, and it is also what edit expects the message to hold once any form has
// ended.
const std::string kBlanks23(23, ' ');
// Four blanks, 15 characters of text and four blanks again, so that it fills the same 23 columns.
const std::string kPressEnter = "    Press ENTER Key    ";

using Field = std::array<int, 3>;

// What the pop-up hooks saw; reset for every test.
struct HookLog {
    int help = 0, calculator = 0, nameList = 0, subAccounts = 0, memory = 0;
    std::vector<int> mainAccountRows;
    std::vector<std::pair<int, int>> animations;
    // Entry 0 of the field tables as the calculator and the F4 list find it: the row, first and
    // last column of the field the cursor was in when the key was pressed.
    Field entry0{};
    // Minus one tells a hook that never ran from one that ran and found the flag at 0.
    int listOpenInside = -1;
    int calculatorActiveInside = -1;
    std::string titleInside;
    // What calculatorHook hands back to the form; an empty text is expected to leave the field as
    // it was.
    std::string calculatorResult;
    std::string nestedKeys;  // keys the F4 list runs its own page-mode form on
    // Set by SetUp. The hooks are free functions and reach the clock and the waiting keys through
    // it.
    platform::MemoryConsole* console = nullptr;
    int clockMinuteAfterF3 = -1;  // F3 moves the clock to this minute
};
// Global because the hooks have no test object to write to. SetUp replaces it, so counts read
// after a loop over cases belong to the last case alone.
HookLog hooks;

void helpHook() { ++hooks.help; }
// Stands for the calculator. It records the state it was called in and then overwrites field 1 and
// the field count, which the engine must put back afterwards.
std::string calculatorHook() {
    ++hooks.calculator;
    hooks.calculatorActiveInside = form.calculatorActive;
    hooks.entry0 = {form.fieldRow[0], form.fieldFirst[0], form.fieldLast[0]};
    setSingleField(4, 12, 29);
    return hooks.calculatorResult;
}
void nameListHook() {
    ++hooks.nameList;
    // Stands for a pop-up that paints over the clock.
    PutText("xxxxx", 2, 64, 0, 1);
    // The clock moves while F3 is being handled, so the form meets a new minute when it goes on.
    if (hooks.clockMinuteAfterF3 >= 0) hooks.console->clock.minute = hooks.clockMinuteAfterF3;
}
// Stands for the F4 list. It spoils listShown and the field table as a real list might, and with
// nestedKeys set it also runs a form of its own inside the caller's.
void subAccountListHook() {
    ++hooks.subAccounts;
    hooks.listOpenInside = form.listOpen;
    hooks.entry0 = {form.fieldRow[0], form.fieldFirst[0], form.fieldLast[0]};
    toolkit.listShown = 0;
    setSingleField(25, 1, 1);
    if (!hooks.nestedKeys.empty()) {
        // The list's own keys come before the rest of the caller's.
        std::deque<std::string> rest;
        // Taking the caller's waiting keys out first leaves the queue empty, so the nested form
        // reads only its own keys; the others go back behind them. Without this the nested form
        // would use up keys meant for the caller.
        rest.swap(hooks.console->keys);
        hooks.console->type(hooks.nestedKeys);
        hooks.console->keys.insert(hooks.console->keys.end(), rest.begin(), rest.end());
        int q = 1;
        EditForm("$", q);
    }
}
// Reads the title while the pop-up is still on the screen, since the form restores what was under
// it before EditForm returns.
void mainAccountsHook(int topRow) {
    hooks.mainAccountRows.push_back(topRow);
    hooks.titleInside = screenText(5, 30, 29);
}
void memoryHook() { ++hooks.memory; }
void animationHook(int row, int column) { hooks.animations.emplace_back(row, column); }

struct FormEngineTest : ::testing::Test {
    platform::MemoryConsole* console = nullptr;

    // Puts program state, console, pop-ups and log back to a known start. Tests call it again
    // between cases, which also removes their hooks, so those must be installed anew. The console
    // pointer goes into the log after the log is replaced, or it would be lost.
    void SetUp() override {
        resetProgramState();
        console = &platform::installMemoryConsole();
        formPopups() = FormPopups{};
        hooks = HookLog{};
        hooks.console = console;
    }

    // Fills the field table from entry 1 on, each field as row, first column, last column. Entry 0
    // is left alone because the engine uses it for the current field.
    static void fields(std::initializer_list<Field> table) {
        form.fieldCount = static_cast<int>(table.size());
        int k = 1;
        for (const Field& f : table) {
            form.fieldRow[k] = f[0];
            form.fieldFirst[k] = f[1];
            form.fieldLast[k] = f[2];
            ++k;
        }
    }
    // Writes in colours 0, 1. Tests rely on this to see whether a field was redrawn, because the
    // engine uses 2, 1 or the cursor colours for fields it has handled.
    static void fill(int k, const std::string& text) { PutText(text, form.fieldRow[k], form.fieldFirst[k], 0, 1); }

    // Runs a form that the keys end; returns the field it ended in.
    int edit(const std::string& message, int start, const std::string& keys) {
        // The keys must end the form exactly. Too few raise KeyScriptEnded and fail the test, and
        // too many are caught by the check for an empty queue.
        console->type(keys);
        std::string m = message;
        int q = start;
        EditForm(m, q);
        EXPECT_EQ(m, kBlanks23) << keys;
        EXPECT_TRUE(console->keys.empty()) << "keys left over: " << keys;
        return q;
    }
    // Runs a form until the keys run out, to look at it mid-edit.
    void editUntilKeysEnd(const std::string& message, int start, const std::string& keys) {
        // The exception leaves screen, cursor and tones as they were at the last key, ready to be
        // checked. The field number is lost, so callers tell the current field by the cursor
        // position.
        console->type(keys);
        std::string m = message;
        int q = start;
        EXPECT_THROW(EditForm(m, q), KeyScriptEnded) << keys;
    }
    static unsigned char attrAt(int row, int col) { return screenBuffer().at(row, col).attr; }
};

// A character in a one-column last field fills it, so the form asks for Enter and blocks further
// typing. The table shows which keys lift the block: after Left the B replaces the A, after Right
// it is refused.
TEST_F(FormEngineTest, OneColumnFieldShowsPressEnterAndBlocksTyping) {
    fields({{10, 5, 5}});
    editUntilKeysEnd(kBlanks23, 1, "A");
    EXPECT_EQ(screenText(10, 5, 1), "A");
    EXPECT_EQ(screenText(25, 33, 23), kPressEnter);
    EXPECT_EQ(attrAt(25, 33), attributeOf(0, 1));
    EXPECT_EQ(screenBuffer().cursor, platform::CursorShape::Hidden);

    struct Case { std::string keys, expected; };
    const Case cases[] = {
        {"A<Enter>", "A"},
        {"A<End>", "A"},
        {"AB<Enter>", "A"},         // blocked: the second key neither types nor clears
        {"A<Left>B<Enter>", "B"},   // Left allows typing again
        {"A<Up>B<Enter>", "B"},
        {"A<C-Left>B<Enter>", "B"},
        {"A<F7>B<Enter>", "B"},     // an unhandled extended key
        {"A<Right>B<Enter>", "A"},  // Right does not
        {"A<Down>B<Enter>", "A"},
    };
    for (const Case& c : cases) {
        SetUp();
        fields({{10, 5, 5}});
        edit(kBlanks23, 1, c.keys);
        EXPECT_EQ(form.fieldText[1], c.expected) << c.keys;
    }
}

// In the first case a fills field 1 and b field 2; Backspace returns to field 1 and c replaces the
// a, giving c and b. In the second F10 lifts the block in field 2, so c replaces the b, giving a
// and c.
TEST_F(FormEngineTest, BackspaceAndF10AllowTypingAgain) {
    struct Case { std::string keys; std::vector<std::string> expected; };
    const Case cases[] = {
        // into field 1's last cell, then on into field 2
        {"ab<BS>c<Enter>", {"c", "b"}},
        {"ab<F10>c<Enter>", {"a", "c"}},
    };
    for (const Case& c : cases) {
        SetUp();
        formPopups().memoryScreen = memoryHook;
        fields({{5, 1, 1}, {5, 3, 3}});
        edit(kBlanks23, 1, c.keys);
        EXPECT_EQ(form.fieldText[1], c.expected[0]) << c.keys;
        EXPECT_EQ(form.fieldText[2], c.expected[1]) << c.keys;
    }
    // Only the second case presses F10, and the log was cleared before it.
    EXPECT_EQ(hooks.memory, 1);
}

// On column 1 a typed character clears the field; elsewhere the mode decides. With hello and the
// cursor on column 2, X gives hXell when inserting, where the o falls off the end, and hXllo when
// overwriting.
TEST_F(FormEngineTest, TypingInInsertAndOverwriteMode) {
    struct Case { int insert; std::string start, keys, expected; };
    const Case cases[] = {
        {1, "hello", "X<Enter>", "X    "},            // first column clears the field
        {0, "hello", "X<Enter>", "X    "},
        {1, "hello", "<Right>X<Enter>", "hXell"},      // elsewhere the text stays
        {0, "hello", "<Right>X<Enter>", "hXllo"},
        {1, "", "A B<Enter>", "A B  "},
        {0, "", "A B<Enter>", "A B  "},
        {1, "a c x", "<Right><Right>k<Enter>", "a kc "},  // pushed-off "x" is gone
        {1, "", "ab<Left><Left>Z<Enter>", "Z    "},    // back on column 1: cleared again
        {1, "ab", "<Right><Right>~.<Enter>", "ab~. "},
        {1, "ab", "<Right><Right>\x81\x1f<Enter>", "ab   "},  // outside 32-127: ignored
        {0, "hello", "<Ins><Right>X<Enter>", "hXell"},  // Ins toggles to insert
    };
    for (const Case& c : cases) {
        SetUp();
        settings.insertMode = c.insert;
        fields({{10, 20, 24}});
        fill(1, c.start);
        edit(kBlanks23, 1, c.keys);
        EXPECT_EQ(form.fieldText[1], c.expected) << c.insert << " " << c.keys;
        EXPECT_EQ(screenText(10, 20, 5), c.expected) << c.keys;
        // The cell just right of the field must stay blank: text pushed along by an insert is
        // dropped at the field's edge, not written beyond it.
        EXPECT_EQ(screenText(10, 25, 1), " ") << c.keys;
    }
}

// A blank typed at the end of the text is held on the screen as character 0, though ReadFieldText
// gives it back as an ordinary blank. ReadFieldText also leaves its result in fieldText[0].
TEST_F(FormEngineTest, InsertedBlankIsKeptAsCharacterZeroUntilOverTyped) {
    fields({{10, 20, 24}});
    editUntilKeysEnd(kBlanks23, 1, "A ");
    EXPECT_EQ(screenBuffer().at(10, 21).ch, 0);
    EXPECT_EQ(ReadFieldText(1), "A    ");
    EXPECT_EQ(form.fieldText[0], "A    ");

    SetUp();
    fields({{10, 20, 24}});
    editUntilKeysEnd(kBlanks23, 1, "A B");
    EXPECT_EQ(screenText(10, 20, 3), "A B");
    EXPECT_EQ(ReadFieldText(1), "A B  ");
}

// The two typed letters in columns 20 and 21 take colours 2, 1, while columns 22 to 24 keep the
// cursor colours of the current field.
TEST_F(FormEngineTest, InsertModeTextTakesTypedColoursAndFieldKeepsCursorColours) {
    fields({{10, 20, 24}});
    editUntilKeysEnd(kBlanks23, 1, "ab");
    EXPECT_EQ(attrAt(10, 20), attributeOf(2, 1));
    EXPECT_EQ(attrAt(10, 21), attributeOf(2, 1));
    EXPECT_EQ(attrAt(10, 22), rawAttribute(0, 7));
    EXPECT_EQ(attrAt(10, 24), rawAttribute(0, 7));
    EXPECT_EQ(screenBuffer().cursorColumn, 22);
    EXPECT_EQ(screenBuffer().cursor, platform::CursorShape::Block);
}

// Backspace removes the character before the cursor and Del the one under it, and the rest of the
// field closes up with a blank at its end. With abcde and the cursor on c, Backspace removes the b
// and gives acde.
TEST_F(FormEngineTest, BackspaceAndDelete) {
    struct Case { std::string start, keys, expected; };
    const Case cases[] = {
        {"abcde", "<Right><Right><BS><Enter>", "acde "},
        {"abcde", "<Right><Right><Right><Right><BS><Enter>", "abce "},
        {"abcde", "<Right><Del><Enter>", "acde "},
        {"abcde", "<Del><Enter>", "bcde "},
        {"abcde", "<Right><Right><Right><Right><Del><Enter>", "abcd "},
        {"ab de", "<Right><Right><BS><BS>x<Enter>", "x    "},  // BS reaching column 1, then typing clears
    };
    for (const Case& c : cases) {
        SetUp();
        // The second field starts in the very next column, so a shift that ran past column 24
        // would pull its Y into the first field.
        fields({{10, 20, 24}, {10, 25, 26}});
        fill(1, c.start);
        fill(2, "YZ");
        // With two fields the first Enter only moves on to field 2, and the one added here ends
        // the form.
        edit(kBlanks23, 1, c.keys + "<Enter>");
        EXPECT_EQ(form.fieldText[1], c.expected) << c.keys;
        EXPECT_EQ(form.fieldText[2], "YZ") << "neighbour field touched by " << c.keys;
    }

    SetUp();
    fields({{10, 20, 20}});
    fill(1, "q");
    edit(kBlanks23, 1, "<Del><Enter>");
    EXPECT_EQ(form.fieldText[1], "q");  // one-column fields ignore Del
}

// Backspace on the first column of a field steps back to the last column of the field before it
// and blanks that cell: abcde loses its e and the cursor stands on column 24.
TEST_F(FormEngineTest, BackspaceInFirstColumnOfFieldThreeGoesToEndOfFieldTwo) {
    fields({{5, 10, 14}, {5, 20, 24}, {7, 10, 14}});
    fill(2, "abcde");
    editUntilKeysEnd(kBlanks23, 3, "<BS>");
    EXPECT_EQ(screenText(5, 20, 5), "abcd ");
    EXPECT_EQ(attrAt(5, 24), attributeOf(0, 1));
    EXPECT_EQ(screenBuffer().cursorRow, 5);
    EXPECT_EQ(screenBuffer().cursorColumn, 24);
    // Field 3 keeps its cursor colours and field 2 is not recoloured.
    EXPECT_EQ(attrAt(7, 10), rawAttribute(0, 7));
    EXPECT_EQ(attrAt(5, 20), attributeOf(0, 1));

    SetUp();
    fields({{5, 10, 14}, {5, 20, 24}, {7, 10, 14}});
    fill(2, "abcde");
    // The X lands in the emptied cell of field 2, yet the field number returned is 3.
    EXPECT_EQ(edit(kBlanks23, 3, "<BS>X<Esc>"), 3);
    EXPECT_EQ(screenText(5, 20, 5), "abcdX");
}

// Two Enters move through the fields and the third, in the last one, ends the form. Each text
// comes back as wide as its field, read from the screen even where nothing was typed: old becomes
// four characters.
TEST_F(FormEngineTest, EnterInLastFieldReturnsAllTextsPadded) {
    fields({{5, 10, 14}, {6, 10, 12}, {7, 10, 13}});
    fill(3, "old");
    const int q = edit(kBlanks23, 1, "ab<Enter>c<Enter><Enter>");
    EXPECT_EQ(q, 3);
    EXPECT_EQ(form.fieldText[1], "ab   ");
    EXPECT_EQ(form.fieldText[2], "c  ");
    EXPECT_EQ(form.fieldText[3], "old ");
    EXPECT_EQ(attrAt(7, 10), attributeOf(2, 1));  // the current field is redrawn
    EXPECT_EQ(screenBuffer().cursor, platform::CursorShape::Hidden);
    EXPECT_EQ(screenBuffer().cursorRow, 1);
    EXPECT_EQ(screenBuffer().cursorColumn, 1);
}

// Esc writes its mark over text 1 only. The x typed in field 2 is not read back, so texts 2 and 3
// keep what they held before the form ran.
TEST_F(FormEngineTest, EscSetsMarkAndLeavesOtherTexts) {
    fields({{5, 10, 14}, {6, 10, 12}, {7, 10, 13}});
    form.fieldText[2] = "keep";
    form.fieldText[3] = "this";
    const int q = edit(kBlanks23, 1, "ab<Enter>x<Esc>");
    EXPECT_EQ(q, 2);
    EXPECT_EQ(form.fieldText[1], std::string(1, kEscMark));
    EXPECT_EQ(form.fieldText[2], "keep");
    EXPECT_EQ(form.fieldText[3], "this");
    EXPECT_EQ(attrAt(6, 10), attributeOf(0, 1));
    EXPECT_EQ(attrAt(6, 12), attributeOf(0, 1));
    EXPECT_EQ(attrAt(5, 10), attributeOf(2, 1));
}

// The message @ selects menu mode, where a key ends the form at once and is returned in text 1.
// Extended keys come as a zero character followed by their scan code, so the expected strings need
// an explicit length of 2.
TEST_F(FormEngineTest, MenuModeReturnsKeys) {
    struct Case { std::string keys, expected; };
    const Case cases[] = {
        {"<Down>", std::string("\0P", 2)},
        {"<Left>", std::string("\0K", 2)},
        {"<End>", std::string("\0O", 2)},
        {"<F7>", std::string("\0A", 2)},
        {"<Home>", std::string("\0G", 2)},  // the menu bar restarts on Home
        {"q", "q"},
        {"<Esc>", "\x1b"},
        {"<Enter>", "\r"},
        {"<F6><F8>e", "e"},                 // F6 and F8 are ignored
        {"<Ins>x", "x"},
    };
    for (const Case& c : cases) {
        SetUp();
        setSingleField(23, 1, 1);
        // Set beforehand to show that a menu clears the flag.
        form.calculatorActive = 1;
        edit("@", 1, c.keys);
        EXPECT_EQ(form.fieldText[1], c.expected) << c.keys;
        EXPECT_EQ(form.calculatorActive, 0) << c.keys;
    }
}

// In menu mode the message area holds the name of the active account, here 20 characters padded to
// the full 23.
TEST_F(FormEngineTest, MenuModeShowsActiveAccountName) {
    nameFiles.accountNames[2] = "Household Account   ";
    settings.activeAccount = 2;
    setSingleField(23, 1, 1);
    editUntilKeysEnd("@", 1, "");
    EXPECT_EQ(screenText(25, 33, 23), "Household Account      ");
    EXPECT_EQ(attrAt(25, 33), attributeOf(2, 1));
}

// The message # selects calculator mode: the number is returned in text 1 and the key that ended
// it in text 2, with Enter, End and F9 all reported as a carriage return. In the case ending in q,
// the 8 is typed, blank, b and comma are ignored, Backspace removes the 8, and 6 is left.
TEST_F(FormEngineTest, CalculatorModeTypesDigitsAndEndsOnCommands) {
    struct Case { std::string keys, text1, text2; };
    const std::string untouched = "none";
    const Case cases[] = {
        {"12b.5+", "12.5", "+"},                // letters other than commands are ignored
        {"7x", "7", "x"},                        // as typed, matched upper-cased
        {"3=", "3", "="},
        {"9<Enter>", "9", "\r"},
        {"4<End>", "4", "\r"},
        {"4<F9>", "4", "\r"},
        {"8 b,<BS>6q", "6", "q"},                // blank and comma not typed; BS edits
        {"5<Esc>", untouched, std::string(1, kEscMark)},
    };
    for (const Case& c : cases) {
        SetUp();
        formPopups().nameListNextPage = nameListHook;
        formPopups().subAccountList = subAccountListHook;
        formPopups().showMainAccounts = mainAccountsHook;
        setSingleField(4, 12, 29);
        form.fieldText[1] = untouched;
        // F3, F4 and F5 come first in every case. Their hooks are installed but must not run, and
        // the number typed afterwards must not be disturbed.
        edit("#", 1, "<F3><F4><F5>" + c.keys);
        // Columns 12 to 29 make 18 cells, so a number is padded to that width. Esc leaves text 1
        // as the test had set it.
        const std::string text1 = c.text1 == untouched ? c.text1 : c.text1 + std::string(18 - c.text1.size(), ' ');
        EXPECT_EQ(form.fieldText[1], text1) << c.keys;
        EXPECT_EQ(form.fieldText[2], c.text2) << c.keys;
        EXPECT_EQ(screenText(25, 33, 23), kBlanks23) << c.keys;
    }
    EXPECT_EQ(hooks.nameList, 0);
    EXPECT_EQ(hooks.subAccounts, 0);
    EXPECT_TRUE(hooks.mainAccountRows.empty());
}

// PgUp, PgDn and Home end a $ form, while a ! form ends on PgUp and PgDn but passes over Home.
// Ordinary and calculator forms ignore them, so those cases need Esc to end.
TEST_F(FormEngineTest, PageKeysByMode) {
    struct Case { std::string message, key, expected; };
    const std::string pgUp(1, kPgUpMark), pgDn(1, kPgDnMark), home(1, kHomeMark), esc(1, kEscMark);
    const Case cases[] = {
        {"$", "<PgUp>", pgUp}, {"$", "<PgDn>", pgDn}, {"$", "<Home>", home},
        {"!", "<PgUp>", pgUp}, {"!", "<PgDn>", pgDn}, {"!", "<Home>z", "z"},
        {kBlanks23, "<PgUp><Esc>", esc}, {kBlanks23, "<PgDn><Esc>", esc}, {kBlanks23, "<Home><Esc>", esc},
        {"#", "<PgUp><Home><Esc>", "\xDF"},
    };
    for (const Case& c : cases) {
        SetUp();
        fields({{10, 5, 9}, {11, 5, 9}});
        const int q = edit(c.message, 2, c.key);
        EXPECT_EQ(form.fieldText[c.message == "#" ? 2 : 1], c.expected) << c.message << " " << c.key;
        EXPECT_EQ(q, 2) << c.message << " " << c.key;
    }
}

// Down, Down and Up lead from field 1 to 2, 3 and back to 2, where d ends the form. Esc is
// returned here as the plain character 27, not as the mark an ordinary form uses.
TEST_F(FormEngineTest, SingleKeyModeEndsOnOrdinaryKeysAndMovesWithArrows) {
    fields({{7, 7, 7}, {8, 7, 7}, {9, 7, 7}});
    PutText("status here", 25, 33, 0, 1);
    EXPECT_EQ(edit("!", 1, "<Down><Down><Up>d"), 2);
    EXPECT_EQ(form.fieldText[1], "d");
    EXPECT_EQ(screenText(25, 33, 11), "status here");  // message area left alone
    EXPECT_EQ(edit("!", 3, "<Esc>"), 3);
    EXPECT_EQ(form.fieldText[1], "\x1b");
}

// One move: the fields as row, first and last column, the field to start in, the keys, and the
// field expected to hold the cursor. Both field numbers count from 1.
struct MoveCase {
    std::vector<Field> table;
    int start;
    std::string keys;
    int expected;
};

// Up and Down look only at the nearest row that has fields, even if a farther one lines up better.
// In that row they take a field that shares columns with the current one, so 40-45 leads to 41-42;
// if none does, the first. Without such a row they step to a neighbour in the same row.
TEST_F(FormEngineTest, FieldSearches) {
    const MoveCase cases[] = {
        // up: row above with fields at 10-20 and 41-42
        {{{10, 10, 20}, {10, 41, 42}, {12, 40, 45}}, 3, "<Up>", 2},
        {{{10, 10, 20}, {12, 40, 45}}, 2, "<Up>", 1},
        {{{10, 10, 20}, {10, 41, 42}, {10, 50, 60}, {12, 40, 45}}, 4, "<Up>", 2},
        {{{8, 40, 45}, {10, 10, 20}, {12, 40, 45}}, 3, "<Up>", 2},  // nearest row only
        {{{5, 1, 3}, {5, 5, 7}, {5, 9, 11}}, 3, "<Up>", 2},          // no row above
        // down: the same towards the end
        {{{10, 41, 42}, {12, 10, 20}, {12, 40, 45}}, 1, "<Down>", 3},
        {{{10, 41, 42}, {12, 10, 20}, {12, 60, 65}}, 1, "<Down>", 2},
        {{{5, 1, 3}, {5, 5, 7}, {5, 9, 11}}, 1, "<Down>", 2},
        // next and previous
        {{{5, 1, 3}, {5, 5, 7}, {6, 1, 3}}, 1, "<Tab>", 2},
        {{{5, 1, 3}, {5, 5, 7}, {6, 1, 3}}, 2, "<C-Right>", 3},
        {{{5, 1, 3}, {6, 1, 3}, {5, 5, 7}}, 1, "<Tab>", 3},          // same row first
        {{{5, 1, 3}, {5, 5, 7}, {6, 1, 3}}, 1, "<Right><Right><Right>", 2},
        {{{5, 1, 3}, {5, 5, 7}, {6, 1, 3}}, 2, "<Left>", 1},
        {{{5, 1, 3}, {5, 5, 7}, {6, 1, 3}}, 3, "<C-Left>", 2},
        {{{5, 5, 7}, {6, 1, 3}, {5, 1, 3}}, 3, "<C-Left>", 1},        // same row first
        {{{5, 1, 3}, {5, 5, 7}, {6, 1, 3}}, 2, "<Enter>", 3},
    };
    for (const MoveCase& c : cases) {
        SetUp();
        form.fieldCount = static_cast<int>(c.table.size());
        for (int k = 1; k <= form.fieldCount; ++k) {
            form.fieldRow[k] = c.table[k - 1][0];
            form.fieldFirst[k] = c.table[k - 1][1];
            form.fieldLast[k] = c.table[k - 1][2];
        }
        editUntilKeysEnd(kBlanks23, c.start, c.keys);
        const int e = c.expected;
        EXPECT_EQ(screenBuffer().cursorRow, form.fieldRow[e]) << c.keys << " from " << c.start;
        EXPECT_EQ(screenBuffer().cursorColumn, form.fieldFirst[e]) << c.keys << " from " << c.start;
        EXPECT_EQ(attrAt(form.fieldRow[e], form.fieldFirst[e]), rawAttribute(0, 7)) << c.keys;
        // The field left behind must have been redrawn in colours 2, 1, which works as a check
        // because no case ends where it started.
        EXPECT_EQ(attrAt(form.fieldRow[c.start], form.fieldFirst[c.start]), attributeOf(2, 1)) << c.keys;
        EXPECT_TRUE(console->tones.empty()) << c.keys;
    }
}

// Each refused direction has its own tone: 100 for Up in the first field, 300 for Down in the
// last, 350 for moving on past the end and 400 for moving back before the start. With three Rights
// in a three-column field two succeed and only the third sounds.
TEST_F(FormEngineTest, RefusedMovesSoundTonesAndStay) {
    struct Case { int start; std::string keys; int tone; int column; };
    // Fields (5, 1-3) and (6, 1-3).
    const Case cases[] = {
        {1, "<Right><Up>", 100, 1},  // Up in field 1 also goes to its first column
        {2, "<Down>", 300, 3},       // Down in the last field goes to its last column
        {2, "<Tab>", 350, 1},
        {2, "<C-Right>", 350, 1},
        {2, "<Right><Right><Right>", 350, 3},
        {1, "<Left>", 400, 1},
        {1, "<BS>", 400, 1},
        {1, "<C-Left>", 400, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        fields({{5, 1, 3}, {6, 1, 3}});
        editUntilKeysEnd(kBlanks23, c.start, c.keys);
        // A fatal check, because the next line reads the first tone.
        ASSERT_EQ(console->tones.size(), 1u) << c.keys;
        EXPECT_EQ(console->tones[0], std::make_pair(c.tone, 2.0)) << c.keys;
        EXPECT_EQ(screenBuffer().cursorRow, form.fieldRow[c.start]) << c.keys;
        EXPECT_EQ(screenBuffer().cursorColumn, c.column) << c.keys;
    }
}

// The framed message is 22 characters: four blanks, three of frame, eight of text, three of frame
// and four blanks. One more blank fills the area, and the text itself starts in column 40. Showing
// a message is also expected to turn an error level of 1 into 3.
TEST_F(FormEngineTest, MessageIsFramedCentredAndClearedAfterAKey) {
    fields({{10, 5, 9}});
    errors.errorLevel = 1;
    editUntilKeysEnd("BAD DATE", 1, "");
    EXPECT_EQ(screenText(25, 33, 23), platform::cp437("    █▐│BAD DATE│▌█    ") + " ");
    EXPECT_EQ(attrAt(25, 40), attributeOf(2, 1));
    EXPECT_EQ(errors.errorLevel, 3);

    SetUp();
    fields({{10, 5, 9}});
    // Column 56 is the first one past the message area, so this bar would be overwritten if the
    // 35-character message were not cut.
    PutText(platform::cp437("│"), 25, 56, 0, 1);
    editUntilKeysEnd("A MESSAGE FAR TOO LONG FOR THE AREA", 1, "");
    EXPECT_EQ(screenText(25, 56, 1), platform::cp437("│"));

    SetUp();
    fields({{10, 5, 9}});
    // A cursor key that types nothing is enough to clear the message.
    editUntilKeysEnd("NO SUCH ACCOUNT", 1, "<Right>");
    EXPECT_EQ(screenText(25, 33, 23), kBlanks23);
}

TEST_F(FormEngineTest, StartFieldIsDrawnInCursorColours) {
    fields({{10, 5, 9}, {12, 5, 9}});
    fill(1, "other");
    fill(2, "text");
    editUntilKeysEnd(kBlanks23, 2, "");
    for (int col = 5; col <= 9; ++col) EXPECT_EQ(attrAt(12, col), rawAttribute(0, 7)) << col;
    EXPECT_EQ(screenText(12, 5, 5), "text ");
    EXPECT_EQ(attrAt(10, 5), attributeOf(0, 1));
    EXPECT_EQ(screenBuffer().cursorRow, 12);
    EXPECT_EQ(screenBuffer().cursorColumn, 5);
}

TEST_F(FormEngineTest, CalculatorResultIsPastedIntoWideFields) {
    formPopups().calculator = calculatorHook;
    struct Case { int last; std::string result, expected; };
    const Case cases[] = {
        {24, "8.00", "8.00 "},
        {22, "123456", "123"},
        {24, "", "abcde"},
        {20, "9", "a"},  // one-column fields take no result
    };
    for (const Case& c : cases) {
        SetUp();
        formPopups().calculator = calculatorHook;
        hooks.calculatorResult = c.result;
        fields({{10, 20, c.last}, {12, 20, 24}});
        fill(1, "abcde");
        form.fieldText[1] = "";
        // Tab goes to field 2, the last one, so a single Enter ends the form and all texts are
        // read from the screen.
        edit(kBlanks23, 1, "<F2><Tab><Enter>");
        EXPECT_EQ(form.fieldText[1], c.expected) << c.result;
        EXPECT_EQ(hooks.calculator, 1);
        EXPECT_EQ(hooks.calculatorActiveInside, 1);
        EXPECT_EQ(form.calculatorActive, 0);
        EXPECT_EQ(hooks.entry0, (Field{10, 20, c.last}));
        EXPECT_EQ(form.fieldCount, 2);  // the pop-up's single field is undone
        EXPECT_EQ(form.fieldRow[1], 10);
        EXPECT_EQ(form.fieldLast[1], c.last);
    }

    SetUp();
    formPopups().calculator = calculatorHook;
    // With the calculator already active F2 must not open it a second time.
    form.calculatorActive = 1;
    fields({{10, 20, 24}});
    edit(kBlanks23, 1, "<F2><Esc>");
    EXPECT_EQ(hooks.calculator, 0);
}

// The hook sets listShown to 0 and replaces field 1, so finding 1 and both fields again proves
// that they were restored. The x then goes into column 1 of field 1 and clears the word there.
TEST_F(FormEngineTest, SubAccountListPushesAndPopsState) {
    formPopups().subAccountList = subAccountListHook;
    fields({{10, 20, 24}, {12, 20, 24}});
    toolkit.listShown = 1;
    fill(1, "one");
    edit(kBlanks23, 1, "<F4>x<Enter><Enter>");
    EXPECT_EQ(hooks.subAccounts, 1);
    EXPECT_EQ(hooks.listOpenInside, 1);
    EXPECT_EQ(hooks.entry0, (Field{10, 20, 24}));
    EXPECT_EQ(form.listOpen, 0);
    EXPECT_EQ(toolkit.listShown, 1);
    EXPECT_EQ(form.fieldCount, 2);
    EXPECT_EQ(form.fieldText[1], "x    ");

    struct Case { std::string message; int listOpen; };
    // F4 is refused in single-key mode, in calculator mode, and while a list is already open.
    const Case refused[] = {{"!", 0}, {"#", 0}, {kBlanks23, 1}};
    for (const Case& c : refused) {
        SetUp();
        formPopups().subAccountList = subAccountListHook;
        form.listOpen = c.listOpen;
        setSingleField(10, 20, 24);
        edit(c.message, 1, "<F4><Esc>");
        EXPECT_EQ(hooks.subAccounts, 0) << c.message;
    }
    SetUp();
    formPopups().subAccountList = subAccountListHook;
    setSingleField(7, 7, 7);
    edit("!list", 1, "<F4><Esc>");  // only a message of exactly "!" refuses it
    EXPECT_EQ(hooks.subAccounts, 1);
}

// Two pop-ups are nested: F4 opens the list, whose own form opens the calculator with F2. Both
// overwrite field 1 and the field count, so the state saved for the inner one must not replace
// what was saved for the caller, whose two fields must survive.
TEST_F(FormEngineTest, CalculatorInsideTheListLeavesTheCallersFieldsIntact) {
    formPopups().subAccountList = subAccountListHook;
    formPopups().calculator = calculatorHook;
    hooks.nestedKeys = "<F2><Esc>";
    fields({{10, 20, 24}, {12, 30, 34}});
    fill(1, "first");
    edit(kBlanks23, 2, "<F4>z<Enter>");
    EXPECT_EQ(hooks.calculator, 1);
    EXPECT_EQ(form.fieldCount, 2);
    EXPECT_EQ((Field{form.fieldRow[1], form.fieldFirst[1], form.fieldLast[1]}), (Field{10, 20, 24}));
    EXPECT_EQ(form.fieldText[1], "first");
    EXPECT_EQ(form.fieldText[2], "z    ");
}

TEST_F(FormEngineTest, MainAccountsPopupFramesListsAndRestores) {
    formPopups().showMainAccounts = mainAccountsHook;
    toolkit.frameShown = 1;
    settings.clockFlag = "N";
    fields({{10, 20, 24}});
    fill(1, "keep");
    toolkit.listShown = 1;
    // The k is taken by the pop-up, which waits for a key before it closes. Had it reached the
    // field it would have cleared the word there, since the cursor is on column 1.
    edit(kBlanks23, 1, "<F5>k<Enter>");
    EXPECT_EQ(hooks.mainAccountRows, std::vector<int>{7});
    EXPECT_EQ(hooks.titleInside, "Checking (Main) Account Names");
    EXPECT_EQ(form.fieldText[1], "keep ");  // the screen came back
    EXPECT_EQ(screenText(5, 30, 8), "        ");
    EXPECT_EQ(toolkit.listShown, 1);

    SetUp();
    formPopups().showMainAccounts = mainAccountsHook;
    form.listOpen = 1;
    setSingleField(10, 20, 24);
    edit(kBlanks23, 1, "<F5><Esc>");  // no "Press Something" key is taken
    EXPECT_TRUE(hooks.mainAccountRows.empty());
}

// Two Rights from column 20 explain the 22 passed to the animation. With a list open, F1 and F10
// do not reach their hooks.
TEST_F(FormEngineTest, OtherPopupHooks) {
    formPopups().help = helpHook;
    formPopups().nameListNextPage = nameListHook;
    formPopups().memoryScreen = memoryHook;
    formPopups().animation = animationHook;
    fields({{10, 20, 24}});
    fill(1, "abcde");
    edit(kBlanks23, 1, "<F1><F3><Right><Right><S-F7><F10>X<Enter>");
    EXPECT_EQ(hooks.help, 1);
    EXPECT_EQ(hooks.nameList, 1);
    EXPECT_EQ(hooks.memory, 1);
    EXPECT_EQ(hooks.animations, (std::vector<std::pair<int, int>>{{10, 22}}));
    EXPECT_EQ(form.fieldText[1], "X    ");  // F10 put the cursor back on column 1

    SetUp();
    formPopups().help = helpHook;
    formPopups().memoryScreen = memoryHook;
    form.listOpen = 1;
    fields({{10, 20, 24}});
    edit(kBlanks23, 1, "<F1><F10><Esc>");
    EXPECT_EQ(hooks.help, 0);
    EXPECT_EQ(hooks.memory, 0);

    SetUp();  // no hooks installed: the keys do nothing
    fields({{10, 20, 24}});
    fill(1, "abcde");
    // Without a hook F10 does not move the cursor either: X is inserted at column 2 and gives
    // aXbcd, where the same key with a hook led back to column 1.
    edit(kBlanks23, 1, "<F1><F2><F3><F4><F5><S-F7><Right><F10>X<Enter>");
    EXPECT_EQ(form.fieldText[1], "aXbcd");
}

// The clock in row 2, columns 64 to 68, is redrawn only when the minute differs from the one last
// noted. The F3 hook paints over it, so the x's remain unless a redraw took place. A redraw also
// needs the clock flag Y, the frame on the screen and clockEnabled.
TEST_F(FormEngineTest, ClockShowsOnMinuteChangesOnly) {
    struct Case {
        std::string flag;
        int frameShown, clockEnabled, hour, minute, minuteAfterF3;
        std::string expected;
    };
    const Case cases[] = {
        {"Y", 1, 1, 9, 5, -1, "xxxxx"},   // same minute: the painted-over clock stays
        {"Y", 1, 1, 9, 5, 6, "09:06"},    // the next minute is shown
        {"Y", 1, 1, 10, 0, -1, "xxxxx"},  // minute 0 counts as already shown
        {"N", 1, 1, 9, 5, 6, "xxxxx"},
        {"Y", 0, 1, 9, 5, 6, "xxxxx"},
        {"Y", 1, 0, 9, 5, 6, "xxxxx"},
    };
    for (const Case& c : cases) {
        SetUp();
        formPopups().nameListNextPage = nameListHook;
        settings.clockFlag = c.flag;
        toolkit.frameShown = c.frameShown;
        form.clockEnabled = c.clockEnabled;
        console->clock.hour = c.hour;
        console->clock.minute = c.minute;
        hooks.clockMinuteAfterF3 = c.minuteAfterF3;
        fields({{10, 20, 24}});
        editUntilKeysEnd(kBlanks23, 1, "<F3>");
        EXPECT_EQ(screenText(2, 64, 5), c.expected) << c.flag << c.frameShown << c.clockEnabled << " "
                                                   << c.hour << ":" << c.minute;
    }

    SetUp();
    toolkit.frameShown = 1;
    console->clock.hour = 14;
    console->clock.minute = 7;
    console->idlePollsLeft = 2;
    fields({{10, 20, 24}});
    // No key is pressed, so the time must appear while the form is merely waiting.
    editUntilKeysEnd(kBlanks23, 1, "");
    EXPECT_EQ(screenText(2, 64, 5), "14:07");
    EXPECT_EQ(attrAt(2, 64), attributeOf(0, 1));
}

TEST_F(FormEngineTest, ReadFieldTextAndSingleField) {
    setSingleField(3, 10, 14);
    EXPECT_EQ(form.fieldCount, 1);
    // The explicit length keeps the character 0 in the middle of the text; ReadFieldText must turn
    // it into a blank and pad the result to the five columns of the field.
    PutText(std::string("a\0b", 3), 3, 10, 0, 1);
    EXPECT_EQ(ReadFieldText(1), "a b  ");
    EXPECT_EQ(form.fieldText[0], "a b  ");
    form.fieldRow[2] = 25;
    form.fieldFirst[2] = 79;
    form.fieldLast[2] = 82;  // cells past the screen read as blanks
    PutText("yz", 25, 79, 0, 1);
    EXPECT_EQ(ReadFieldText(2), "yz  ");
}

}  // namespace
}  // namespace qv
