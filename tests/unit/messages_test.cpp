/*
 * These tests drive ReportError, trapError and attempt against an in-memory console and check the
 * box that appears, the tones and the error level left behind. A box is gone again by the time
 * ReportError returns, so the console copies the screen as a key is taken and the tests read the
 * copy. A key must therefore be queued before an error that shows a box. The error level, the
 * screen, the paths and the open files are global, so the loops set up again what they test before
 * each case.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/startup.h"
#include "common/error_traps.h"
#include "common/settings.h"
#include "data/data_files.h"
#include "platform/glyphs.h"
#include "platform/memory_backend.h"
#include "screen/builtin_tables.h"
#include "screen/messages.h"
#include "screen/toolkit.h"

namespace qv {
namespace {

using platform::screenBuffer;
using platform::screenText;

// Keeps a copy of the screen as it was when each key was taken, so that a
// box that is gone again after the key press can be inspected.
struct SnapshotConsole : platform::MemoryConsole {
    // One copy for each key taken from the queue, so the size also tells how many times a box
    // waited.
    std::vector<platform::ScreenBuffer> shots;
    std::string readKey(int timeoutMs) override {
        // The queue has to be tested before the base call, which takes the key out of it. A read
        // with nothing queued adds no copy.
        if (!keys.empty()) shots.push_back(screenBuffer());
        return MemoryConsole::readKey(timeoutMs);
    }
};

// Row and column count from 1. The cells hold code page 437 bytes, so expected text with
// characters beyond ASCII must go through cp437 before it is compared.
std::string textAt(const platform::ScreenBuffer& b, int row, int column, int length) {
    std::string s;
    for (int c = column; c < column + length; ++c) s += static_cast<char>(b.at(row, c).ch);
    return s;
}

struct MessagesTest : ::testing::Test {
    SnapshotConsole* console = nullptr;
    void SetUp() override {
        resetProgramState();
        auto backend = std::make_unique<SnapshotConsole>();
        // The raw pointer is taken before the move, which leaves backend empty. The installed
        // console is owned elsewhere, and the tests reach its keys, tones and shots through this
        // pointer.
        console = backend.get();
        platform::installConsole(std::move(backend));
        screenBuffer() = platform::ScreenBuffer{};
        // This text lies inside the area of the box, which spans columns 26 to 60. It shows both
        // that the box blanks what is under it and that the old cells come back afterwards.
        PutText("underneath", 9, 30, 0, 1);
    }
};

TEST_F(MessagesTest, ReportErrorKindsAndScreens) {
    // In UTF-8 a square takes three bytes, in code page 437 one. The conversion brings this
    // heading to the 29 bytes that match its 29 screen columns.
    const std::string errorHeading = platform::cp437("■ ■ ■ ■ ERROR MESSAGE ■ ■ ■ ■");
    const std::string warningHeading = platform::cp437("■ ■ ■  Warning Message  ■ ■ ■");
    // level is the error level expected afterwards: 0 for a serious error, 1 for a silent one or a
    // warning, 2 for one that can be retried. locationLine stays empty for warnings, which show no
    // location.
    struct Case {
        int number, location;
        int level;
        bool shown;
        bool warning;
        std::string locationLine, line1, line2;
    };
    // The first three errors are silent. Number 999 has no message text but still gets a box with
    // its location, so an unexpected number does not go unnoticed.
    const Case cases[] = {
        {53, 1301, 1, false, false, "", "", ""},
        {62, 1302, 1, false, false, "", "", ""},
        {70, 0, 1, false, false, "", "", ""},
        {71, 1301, 2, true, false, "Error 71 in line 1301", "DRIVE DOOR OPEN", ""},
        {27, 5, 2, true, false, "Error 27 in line 5", "PRINTER IS OUT OF PAPER", ""},
        {61, 1200, 0, true, false, "Error 61 in line 1200", "DISK FULL.  START NEW DISK", "OR ARCHIVE SOME DATA"},
        {155, 3700, 1, true, true, "", "Help file wasn't found.  Please", "check the configuration.       "},
        {157, 1105, 1, true, true, "", "Improper Quorvale installation.", "Put SET QV7=589 in AUTOEXEC.BAT."},
        {999, 0, 0, true, false, "Error 999 in line 0", "", ""},
        {52, 1400, 0, true, false, "Error 52 in line 1400", "BAD DRIVE, PATH OR FILE NAME", "RESET SYSTEM & DATA PATHS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("error " + std::to_string(c.number));
        const platform::ScreenBuffer before = screenBuffer();
        // One console serves all the cases, and a silent error leaves its key in the queue, so
        // everything recorded is cleared before the next key is typed.
        console->shots.clear();
        console->tones.clear();
        console->keys.clear();
        console->type("x");
        // No case expects 3, so a call that left the level alone would fail the check below.
        errors.errorLevel = 3;

        ReportError(c.number, c.location);

        EXPECT_EQ(errors.errorLevel, c.level);
        EXPECT_EQ(screenBuffer().cells, before.cells) << "screen not put back";
        if (!c.shown) {
            EXPECT_TRUE(console->tones.empty());
            EXPECT_EQ(console->keys.size(), 1u) << "a silent error waited for a key";
            continue;
        }
        // An assertion, because the next line indexes the first copy and must not run when there
        // is none.
        ASSERT_EQ(console->shots.size(), 1u);
        const auto& shot = console->shots[0];
        const std::vector<std::pair<int, double>> beep{{2000, 1}, {1000, 1}};
        EXPECT_EQ(console->tones, beep);
        // The left side is at column 26 and the right side at column 60, which leaves 33 columns
        // inside: one blank and the 32 of a message line.
        EXPECT_EQ(shot.at(6, 26).ch, 222);  // box corner
        if (c.warning) {
            EXPECT_EQ(textAt(shot, 7, 29, 29), warningHeading);
            EXPECT_EQ(textAt(shot, 9, 27, 33), std::string(33, ' ')) << "no location line";
        } else {
            EXPECT_EQ(textAt(shot, 7, 28, 29), errorHeading);
            EXPECT_EQ(textAt(shot, 9, 28, 32), c.locationLine + std::string(32 - c.locationLine.size(), ' '));
        }
        EXPECT_EQ(textAt(shot, 10, 27, 33), std::string(33, ' ')) << "no detail line";
        EXPECT_EQ(textAt(shot, 11, 27, 33), " " + c.line1 + std::string(32 - c.line1.size(), ' '));
        EXPECT_EQ(textAt(shot, 12, 27, 33), " " + c.line2 + std::string(32 - c.line2.size(), ' '));
        EXPECT_EQ(shot.at(11, 28).attr, attributeOf(3, 4));
        EXPECT_EQ(textAt(shot, 25, 1, 25), "PRESS ANY KEY TO CONTINUE");
    }
}

// A detail (what a failed printer command said) shows on row 10 inside the
// box, in code page 437, without control characters, cut to the 32 columns
// of a message line; the rest of the box is as without it.
TEST_F(MessagesTest, DetailShowsBetweenTheLocationAndTheMessage) {
    struct Case {
        int number;
        std::string detail;
        std::string shown;
    };
    // Tabs become blanks, blanks at the ends are trimmed, and whole escape sequences and control
    // characters disappear. A character without a code page 437 form, or a broken byte, becomes a
    // question mark. The cut comes after the conversion: 30 x and three é are 36 bytes of UTF-8
    // but 33 converted, so 32 remain, with two é.
    const Case cases[] = {
        {57, "lp: printer on fire", "lp: printer on fire"},
        {57, "  lp:\tjammed \r", "lp: jammed"},
        {57, "\x1b[1;31mlp:\x1b[0m red\x07 alert", "lp: red alert"},
        {57, "Drucker: Papierstau \xe2\x80\x93 \xc3\xa4", "Drucker: Papierstau ? \x84"},
        {57, "caf\xc3\xa9\xc2\x85 bad \xff byte", "caf\x82 bad ? byte"},
        {57, std::string(30, 'x') + "\xc3\xa9\xc3\xa9\xc3\xa9", std::string(30, 'x') + "\x82\x82"},
        {57, "\t \x01\x1b", ""},
        {68, "sh: 1: lpr: not found", "sh: 1: lpr: not found"},
        {156, "a warning shows it too", "a warning shows it too"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("detail \"" + c.detail + "\"");
        const platform::ScreenBuffer before = screenBuffer();
        console->shots.clear();
        console->keys.clear();
        console->type("x");
        ReportError(c.number, 5305, c.detail);
        // None of these errors is silent or retryable, so the level is 1 for a warning and 0 for
        // the others.
        EXPECT_EQ(errors.errorLevel, messageFor(c.number).kind == MessageKind::Warning ? 1 : 0);
        EXPECT_EQ(screenBuffer().cells, before.cells) << "screen not put back";
        ASSERT_EQ(console->shots.size(), 1u);
        const auto& shot = console->shots[0];
        EXPECT_EQ(textAt(shot, 10, 27, 33), " " + c.shown + std::string(32 - c.shown.size(), ' '));
        EXPECT_EQ(shot.at(10, 28).attr, attributeOf(3, 4));
        // A detail that fills all 32 columns ends at column 59, just short of the side.
        EXPECT_EQ(shot.at(10, 60).ch, 221) << "the box's right side stays";
        const std::string line1(messageFor(c.number).line1);
        EXPECT_EQ(textAt(shot, 11, 28, static_cast<int>(line1.size())), line1);
        if (messageFor(c.number).kind != MessageKind::Warning) {
            EXPECT_EQ(textAt(shot, 9, 28, 21), "Error " + std::to_string(c.number) + " in line 5305");
        }
    }
    // A silent error shows no box, whatever the detail.
    console->keys.clear();
    console->shots.clear();
    // The key is queued although none should be taken: a box shown by mistake would then leave a
    // copy for the next check to find.
    console->type("x");
    ReportError(53, 1, "lp: not shown");
    EXPECT_TRUE(console->shots.empty());
    EXPECT_EQ(errors.errorLevel, 1);
}

TEST_F(MessagesTest, SideEffectsOnPathsAndFiles) {
    // Errors 52, 75 and 67 empty both paths, 54 and 55 close the four data files, and the last two
    // cases change neither.
    struct Case { int number; bool emptiesPaths, closesFiles; };
    const Case cases[] = {
        {52, true, false}, {75, true, false}, {67, true, false},
        {54, false, true}, {55, false, true}, {57, false, false}, {53, false, false},
    };
    for (const auto& c : cases) {
        settings.dataPath = "data/";
        settings.systemPath = "prog/";
        // Any ordinary file will do: the program's own.
        for (int n = 1; n <= 4; ++n) {
            // A case that closes nothing leaves its files open, so they are closed before the next
            // round opens them again.
            platform::closeFile(dataFiles.files[n]);
            ASSERT_EQ(platform::openFile(dataFiles.files[n], "/proc/self/exe", platform::OpenMode::Input), 0);
        }
        console->keys.clear();
        console->type("x");
        ReportError(c.number, 1);
        EXPECT_EQ(settings.dataPath.empty(), c.emptiesPaths) << c.number;
        EXPECT_EQ(settings.systemPath.empty(), c.emptiesPaths) << c.number;
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(!dataFiles.files[n].isOpen(), c.closesFiles) << c.number << " file " << n;
    }
}

TEST_F(MessagesTest, EveryTableLineFitsTheBox) {
    for (const auto& entry : messageTable()) {
        // The length is measured after the conversion, since the limit is 32 screen columns and
        // not 32 bytes of UTF-8.
        EXPECT_LE(platform::cp437(entry.line1).size(), 32u) << entry.number;
        EXPECT_LE(platform::cp437(entry.line2).size(), 32u) << entry.number;
        // Looking the number up again also catches two entries that share a number but differ in
        // their first line.
        EXPECT_EQ(messageFor(entry.number).line1, entry.line1) << entry.number;
    }
    const MessageEntry unknown = messageFor(151);
    EXPECT_EQ(unknown.kind, MessageKind::Error);
    EXPECT_TRUE(unknown.line1.empty() && unknown.line2.empty());
}

TEST_F(MessagesTest, TrapsActOnTheLevel) {
    // retry is the value trapError returns: true asks the caller to run the step again. levelAfter
    // is checked after a throw as well.
    struct Case { Trap trap; int error; bool throws, retry; int levelAfter; };
    const Case cases[] = {
        {Trap::Main, 61, true, false, 0},   // serious: back to the menu bar
        {Trap::Main, 71, false, false, 2},  // shown once, then the next step
        {Trap::Main, 53, false, false, 1},
        {Trap::Main, 155, false, false, 1},
        {Trap::File, 61, false, false, 0},
        {Trap::File, 71, false, true, 3},   // retried as a fresh attempt
        {Trap::File, 53, false, false, 1},
        {Trap::List, 27, false, true, 3},
        {Trap::List, 57, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("trap " + std::to_string(static_cast<int>(c.trap)) + " error " + std::to_string(c.error));
        console->keys.clear();
        console->type("x");
        // The scope ends with each round, so the trap before it is back when the next case begins.
        // The check after the loop relies on this.
        TrapScope scope(c.trap);
        errors.errorLevel = 3;
        if (c.throws) {
            EXPECT_THROW(trapError(c.error, 1), BackToMenu);
        } else {
            EXPECT_EQ(trapError(c.error, 1), c.retry);
        }
        EXPECT_EQ(errors.errorLevel, c.levelAfter);
    }
    EXPECT_EQ(activeTrap(), Trap::Main);
}

TEST_F(MessagesTest, TrapScopesNestAndRestore) {
    EXPECT_EQ(activeTrap(), Trap::Main);
    {
        TrapScope file(Trap::File);
        {
            TrapScope list(Trap::List);
            EXPECT_EQ(activeTrap(), Trap::List);
        }
        EXPECT_EQ(activeTrap(), Trap::File);
        console->type("x");
        // Leaving by the main trap's throw from an inner routine restores too.
        try {
            // The inner scope is destroyed as the exception leaves the try block, so the file trap
            // is active again before the next check runs.
            TrapScope main(Trap::Main);
            trapError(61, 1);
        } catch (const BackToMenu&) {
        }
        EXPECT_EQ(activeTrap(), Trap::File);
    }
    EXPECT_EQ(activeTrap(), Trap::Main);
}

TEST_F(MessagesTest, FileTrapRetriesUntilTheStepSucceeds) {
    TrapScope scope(Trap::File);
    // Two keys for two boxes: calls 1 and 2 return 71 and wait for a key each, call 3 returns 0.
    // Two boxes with two tones each make the four tones counted below.
    console->type("ab");
    int calls = 0;
    errors.errorLevel = 3;
    const int result = attempt(1301, [&] { return ++calls <= 2 ? 71 : 0; });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(errors.errorLevel, 3) << "the caller's test must see the success";
    EXPECT_TRUE(console->keys.empty());
    EXPECT_EQ(console->tones.size(), 4u);

    // The error changes from retryable to silent: the step is given up.
    calls = 0;
    console->type("c");
    // Call 1 returns 71, takes the key and is retried. Call 2 returns the silent 53, which ends
    // the attempt with that error as its result and level 1.
    const int given = attempt(1301, [&] { return ++calls == 1 ? 71 : 53; });
    EXPECT_EQ(given, 53);
    EXPECT_EQ(errors.errorLevel, 1);
}

TEST_F(MessagesTest, MainTrapShowsRetryableErrorOnceAndGoesOn) {
    console->type("a");
    int calls = 0;
    // Under the main trap attempt hands the error back after a single call, and the level stays 2
    // because no fresh attempt resets it.
    EXPECT_EQ(attempt(1, [&] { ++calls; return 71; }), 71);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(errors.errorLevel, 2);
}

}  // namespace
}  // namespace qv
