// The ncursesw terminal console and its pure key decoder.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace qv::platform {

std::unique_ptr<ConsoleBackend> makeTerminalBackend();

// A terminal backend on explicit streams (used by the byte-count benchmark on
// a pseudo-terminal). termType may be empty for $TERM.
std::unique_ptr<ConsoleBackend> makeTerminalBackend(FILE* out, FILE* in, const char* termType);

// What ncurses delivered for one key: either a character (isKeyCode false,
// code = the wide character) or a key code (isKeyCode true) with its
// terminfo/extended name as keyname() gives it (for example "KEY_F(1)",
// "kLFT5", "KEY_F(19)").
struct CursesKey {
    bool isKeyCode = false;
    int code = 0;
    std::string_view name;
};

// DOS key text for a curses key: "" when the key has no DOS meaning, one
// character for an ordinary key, character 0 + scan code for an extended key.
std::string decodeKey(const CursesKey& key);

// DOS key text for an escape sequence that the terminal description did not
// name (so ncurses passed it on as Esc and plain characters); afterEsc is
// what followed the Esc, for example "[1;5D" or "OP". "" when unknown.
std::string decodeEscapeSequence(std::string_view afterEsc);

// DOS attribute byte to terminal colours: ANSI colour numbers of foreground
// (0-15) and background (0-7), and whether it blinks. DOS numbers blue 1 and
// red 4 are ANSI 4 and 1, and so on.
struct TerminalColour {
    int foreground;
    int background;
    bool blink;
};
TerminalColour terminalColour(unsigned char attribute);

}  // namespace qv::platform
