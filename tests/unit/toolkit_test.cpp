/*
 * Draws with the screen toolkit onto an in-memory console, then reads characters and attributes
 * back by row and column, both counted from 1. The fixture resets the program state and installs a
 * new console before each test, because the tests change the global toolkit and settings objects.
 * Tests of code that waits for a key queue that key before the call.
 */
#include <gtest/gtest.h>

#include "app/startup.h"
#include "common/error_traps.h"
#include "common/settings.h"
#include "platform/glyphs.h"
#include "platform/memory_backend.h"
#include "screen/toolkit.h"

namespace qv {
namespace {

using platform::screenBuffer;
using platform::screenText;

struct ToolkitTest : ::testing::Test {
    // Points at the console that installMemoryConsole returns by reference; the fixture never
    // deletes it.
    platform::MemoryConsole* console = nullptr;
    void SetUp() override {
        resetProgramState();
        console = &platform::installMemoryConsole();
    }
};

TEST_F(ToolkitTest, LongTextRunsOnOverRows) {
    // 240 characters fill exactly three rows of 80, so row 4 must stay blank.
    PutText(std::string(240, 'x'), 1, 1, 0, 1);
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(platform::screenRow(r), std::string(80, 'x'));
    EXPECT_EQ(screenBuffer().at(4, 1).ch, ' ');
    PutText(std::string(10, 'y'), 25, 75, 0, 1);  // past the last cell: dropped
    // Columns 75 to 80 hold six of the ten characters.
    EXPECT_EQ(screenText(25, 75, 6), "yyyyyy");
}

TEST_F(ToolkitTest, AttributeFromColourPair) {
    struct Case { int fg, bg; unsigned char attr; };
    // The background sits in the high four bits and the foreground in the low ones; a foreground
    // of 16 or more sets the top bit, so 20 on 1 gives 0x80 + 0x10 + 4 = 0x94.
    const Case cases[] = {{15, 1, 0x1F}, {14, 4, 0x4E}, {20, 1, 0x94}, {0, 7, 0x70}};
    for (const auto& c : cases) EXPECT_EQ(rawAttribute(c.fg, c.bg), c.attr) << c.fg << "," << c.bg;
    EXPECT_EQ(attributeOf(3, 4), rawAttribute(4, 7));
}

TEST_F(ToolkitTest, BoxShadowCells) {
    DrawBox(6, 13, 26, 60, 3, 4);
    const unsigned char shadow = attributeOf(11, 4);
    // The box covers rows 6 to 13 and columns 26 to 60; its shadow runs down column 61 from row 7
    // and along row 14 from column 28 to 61.
    EXPECT_EQ(screenBuffer().at(14, 61).ch, 219);  // last shadow cell
    EXPECT_EQ(screenBuffer().at(14, 28).ch, 219);
    EXPECT_EQ(screenBuffer().at(14, 27).ch, ' ');
    EXPECT_EQ(screenBuffer().at(14, 62).ch, ' ');
    for (int r = 7; r <= 13; ++r) {
        EXPECT_EQ(screenBuffer().at(r, 61).ch, 219) << r;
        EXPECT_EQ(screenBuffer().at(r, 61).attr, shadow) << r;
    }
    EXPECT_EQ(screenBuffer().at(6, 61).ch, ' ');
    EXPECT_EQ(screenBuffer().at(6, 26).ch, 222);
    EXPECT_EQ(screenBuffer().at(6, 27).ch, 223);
    EXPECT_EQ(screenBuffer().at(6, 60).ch, 221);
    EXPECT_EQ(screenBuffer().at(6, 60).attr, attributeOf(3, 1));
    EXPECT_EQ(screenBuffer().at(9, 60).attr, attributeOf(3, 11));
    EXPECT_EQ(screenBuffer().at(13, 27).ch, 220);
    EXPECT_EQ(screenBuffer().at(9, 30).attr, attributeOf(3, 4));
}

TEST_F(ToolkitTest, CentreText) {
    struct Case { int width; std::string text, expected; };
    // Trailing blanks go first, then half the spare width, rounded down, is put on both sides: 23
    // - 8 = 15 gives 7 and 7, so an odd remainder leaves the result one short of the width.
    const Case cases[] = {
        {23, "BAD DATE", std::string(7, ' ') + "BAD DATE" + std::string(7, ' ')},
        {10, "ab  ", "    ab    "},
        {5, "", "    "},
    };
    for (const auto& c : cases) EXPECT_EQ(CentreText(c.width, c.text), c.expected) << c.text;
}

TEST_F(ToolkitTest, FrameStatusBarAndInsertIndicator) {
    toolkit.frameShown = 1;
    settings.insertMode = 1;
    toolkit.contextLabel = "Utilities Program   ";
    DrawScreenFrame();
    EXPECT_EQ(screenText(25, 1, 4), platform::cp437("│I│ "));  // empty path: one blank
    EXPECT_EQ(screenText(25, 32, 1), platform::cp437("│"));
    EXPECT_EQ(screenText(25, 56, 25), platform::cp437("│Esc to Quit│F1 FOR HELP│"));
    EXPECT_EQ(screenText(24, 3, 1), platform::cp437("╤"));
    EXPECT_EQ(screenText(2, 3, 17), "Utilities Program");
    EXPECT_EQ(toolkit.cursorStartLine, 1);
    EXPECT_EQ(toolkit.screenTitle, productBanner());

    settings.insertMode = 0;
    settings.dataPath = "/home/user/data/";
    DrawScreenFrame();
    EXPECT_EQ(screenText(25, 2, 1), "O");
    // The path is shown without its final slash, hence the blank after it.
    EXPECT_EQ(screenText(25, 4, 16), "/home/user/data ");
    EXPECT_EQ(toolkit.cursorStartLine, 6);
}

TEST_F(ToolkitTest, SaveRestoreAndWaitKeyMessage) {
    PutText("hello", 3, 3, 0, 1);
    SaveScreen(2);
    PutText("world", 3, 3, 3, 4);
    RestoreScreen(2);
    EXPECT_EQ(screenText(3, 3, 5), "hello");
    console->type("x");  // the error box of an invalid index, then back to the menu
    // The first restore used up slot 2, so a second one is an error.
    EXPECT_THROW(RestoreScreen(2), BackToMenu);
    EXPECT_EQ(screenText(3, 3, 5), "hello");

    console->type("x");
    WaitKeyMessage("PRESS ANY KEY", 25);
    EXPECT_EQ(screenText(25, 1, 13), std::string(13, ' '));
    // An empty queue proves that the wait consumed the key.
    EXPECT_TRUE(console->keys.empty());
}

}  // namespace
}  // namespace qv
