/*
 * Checks the conversions between the DOS world and a modern terminal with tables of inputs and
 * expected results, without a console or fixture. One group turns code page 437 bytes into Unicode
 * glyphs, ASCII substitutes and UTF-8 text and back; the other turns curses keys, raw escape
 * sequences and DOS colour attributes into what the program or the terminal expects. The two key
 * tests share one way of writing a DOS extended key, a zero byte followed by a scan code.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/glyphs.h"
#include "platform/terminal_backend.h"

// Key codes as ncurses delivers them; without its function-like macros.
#define NCURSES_NOMACROS 1
#include <curses.h>

namespace qv::platform {
namespace {

// Takes numbers so that bytes above 127 can be listed in decimal; 201 becomes the single byte C9
// whether char is signed or not.
std::string bytesOf(std::initializer_list<int> codes) {
    std::string s;
    for (int c : codes) s.push_back(static_cast<char>(c));
    return s;
}

TEST(PlatformGlyphs, NotableBytesShowTheirScreenGlyphs) {
    struct Case { int byte; char32_t glyph; char ascii; };
    // The substitutes keep the shape roughly: lines and corners become '|', '-' and '+', blocks
    // and shades become '#'. Byte 0 and byte 255 both fall back to a blank.
    const Case cases[] = {
        {0, U' ', ' '},   {1, U'☺', 'o'},   {7, U'•', '*'},   {8, U'◘', '#'},   {13, U'♪', '?'},
        {16, U'►', '>'},  {24, U'↑', '^'},  {25, U'↓', 'v'},  {26, U'→', '>'},  {27, U'←', '<'},
        {31, U'▼', 'v'},  {'A', U'A', 'A'}, {127, U'⌂', '^'}, {130, U'é', 'e'}, {156, U'£', 'L'},
        {176, U'░', '#'}, {178, U'▓', '#'}, {179, U'│', '|'}, {186, U'║', '|'}, {187, U'╗', '+'},
        {196, U'─', '-'}, {197, U'┼', '+'}, {201, U'╔', '+'}, {205, U'═', '-'}, {209, U'╤', '+'},
        {219, U'█', '#'}, {220, U'▄', '#'}, {221, U'▌', '#'}, {222, U'▐', '#'}, {223, U'▀', '#'},
        {225, U'ß', 'B'}, {241, U'±', '+'}, {254, U'■', '#'}, {255, U'\u00A0', ' '},
    };
    for (const auto& c : cases) {
        // The lookups take an unsigned byte, so codes from 128 to 255 don't turn negative on the
        // way.
        const auto b = static_cast<unsigned char>(c.byte);
        EXPECT_EQ(glyphOf(b), c.glyph) << "byte " << c.byte;
        EXPECT_EQ(asciiFallback(b), c.ascii) << "byte " << c.byte;
    }
}

TEST(PlatformGlyphs, EveryByteRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
        // Byte 0 shows as a blank, the same glyph as byte 32. The way back can give one of them
        // only, and that is 32.
        if (b > 0) {
            EXPECT_EQ(cp437Of(glyphOf(static_cast<unsigned char>(b))), b) << "byte " << b;
        }
        const char a = asciiFallback(static_cast<unsigned char>(b));
        // Allowed are 32 to 126, the printable ASCII characters, so a substitute can never move
        // the cursor or start an escape sequence.
        EXPECT_TRUE(a >= 32 && a < 127) << "byte " << b << " falls back to a control";
    }
    // Byte 0 is included here, unlike in the glyph check, because text conversion passes control
    // bytes through unchanged instead of showing their glyphs.
    EXPECT_EQ(cp437(utf8(all)), all);
}

TEST(PlatformGlyphs, ConversionsOfTexts) {
    struct Case { std::string utf8; std::string cp437; };
    const Case cases[] = {
        {"╔═╗", bytesOf({201, 205, 187})},
        {"■ ■ ERROR", bytesOf({254, ' ', 254, ' ', 'E', 'R', 'R', 'O', 'R'})},
        {"Ex:  ─ or ─", "Ex:  " + bytesOf({196}) + " or " + bytesOf({196})},
        {"\r\n\x1B", "\r\n\x1B"},
        {"β μ", bytesOf({225, ' ', 230})},    // other spellings of ß and µ
        {"€", "?"},                           // not in code page 437
        {"a\xFF" "b", "a?b"},                 // invalid byte
        {"\xE2\x95", "??"},                   // cut-off sequence
        {"\xC0\xAF", "??"},                   // overlong slash
        {"\xED\xA0\x80", "???"},              // surrogate
    };
    // PrintToString writes unprintable bytes as escapes, which keeps failure messages readable for
    // the malformed inputs.
    for (const auto& c : cases) EXPECT_EQ(cp437(c.utf8), c.cp437) << testing::PrintToString(c.utf8);

    // Output for people keeps control bytes (line ends, printer codes) raw.
    EXPECT_EQ(utf8(bytesOf({27, '@', 201, 13, 10, 7})), "\x1B@╔\r\n\x07");
    // A single lookup reports a missing character as -1, so the caller can tell it from a real
    // '?'.
    EXPECT_EQ(cp437Of(U'€'), -1);
}

// The zero is built by count because a literal "\0" would convert to an empty string. F1 with scan
// code 59 becomes the two characters 0 and ';'.
std::string extended(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

// Characters and key codes share number ranges, so the flag decides how the code is read. F1 to
// F10 give 58 plus their number, hence F7 gives 65. Keys DOS programs could not see, such as F11
// or the mouse, give an empty text, as does a character that would map to a control byte, such as
// the smiling face.
TEST(PlatformKeys, DecodeKeyGivesTheDosKeys) {
    // The name matters for keys beyond the fixed curses constants. Ncurses numbers those at run
    // time, so 1000 to 1004 are arbitrary here and "kf19" or "kLFT5" identifies the key.
    struct Case { bool isKeyCode; int code; const char* name; std::string expected; };
    const Case cases[] = {
        // characters
        {false, 'a', "", "a"},            {false, 'Z', "", "Z"},           {false, ' ', "", " "},
        {false, '\r', "", "\r"},          {false, '\n', "", "\r"},         {false, 127, "", "\b"},
        {false, 8, "", "\b"},             {false, 9, "", "\t"},            {false, 27, "", "\x1b"},
        {false, 1, "", "\x01"},           {false, 25, "", "\x19"},         {false, 0, "", ""},
        {false, 0xE9, "", "\x82"},        {false, 0xA3, "", "\x9c"},       {false, 0x2502, "", "\xb3"},
        {false, 0x20AC, "", ""},          {false, 0x263A, "", ""},         {false, 0x1F600, "", ""},
        // key codes
        {true, KEY_ENTER, "KEY_ENTER", "\r"},   {true, KEY_BACKSPACE, "KEY_BACKSPACE", "\b"},
        {true, KEY_F(1), "KEY_F(1)", extended(59)}, {true, KEY_F(7), "KEY_F(7)", extended(65)},
        {true, KEY_F(10), "KEY_F(10)", extended(68)}, {true, KEY_F(11), "KEY_F(11)", ""},
        {true, KEY_F(19), "KEY_F(19)", extended(90)}, {true, 1000, "kf19", extended(90)},
        {true, KEY_HOME, "KEY_HOME", extended(71)},   {true, KEY_UP, "KEY_UP", extended(72)},
        {true, KEY_PPAGE, "KEY_PPAGE", extended(73)}, {true, KEY_LEFT, "KEY_LEFT", extended(75)},
        {true, KEY_RIGHT, "KEY_RIGHT", extended(77)}, {true, KEY_END, "KEY_END", extended(79)},
        {true, 1001, "kEND", extended(79)},           {true, KEY_DOWN, "KEY_DOWN", extended(80)},
        {true, KEY_NPAGE, "KEY_NPAGE", extended(81)}, {true, KEY_IC, "KEY_IC", extended(82)},
        {true, KEY_DC, "KEY_DC", extended(83)},       {true, 1002, "kLFT5", extended(115)},
        {true, 1003, "kRIT5", extended(116)},         {true, 1004, "kUP5", ""},
        {true, KEY_MOUSE, "KEY_MOUSE", ""},           {true, KEY_B2, "KEY_B2", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeKey(CursesKey{c.isKeyCode, c.code, c.name}), c.expected)
            << (c.isKeyCode ? "key code " : "character ") << c.code << " " << c.name;
    }
}

// Several terminals' spellings lead to one key: "[11~", "OP" and "[[A" are all F1. The numbered
// form has a gap, with F5 at 15 and F6 at 17. In "[1;5D" the 5 means Ctrl, which turns Left from
// 75 into 115; a modifier on End is ignored in "[1;2F", yet "[1;5A" gives nothing. Cut-off,
// oversized and malformed sequences must give an empty text too.
TEST(PlatformKeys, EscapeSequencesTheTerminalDescriptionLacks) {
    struct Case { const char* afterEsc; std::string expected; };
    const Case cases[] = {
        {"[1;5D", extended(115)}, {"[1;5C", extended(116)}, {"[18;2~", extended(90)},
        {"[31~", extended(90)},   {"Od", extended(115)},    {"Oc", extended(116)},
        {"OP", extended(59)},     {"OS", extended(62)},     {"[11~", extended(59)},
        {"[15~", extended(63)},   {"[17~", extended(64)},   {"[21~", extended(68)},
        {"[[A", extended(59)},    {"[[E", extended(63)},    {"[A", extended(72)},
        {"[B", extended(80)},     {"[C", extended(77)},     {"[D", extended(75)},
        {"OH", extended(71)},     {"[H", extended(71)},     {"[1~", extended(71)},
        {"[7~", extended(71)},    {"[4~", extended(79)},    {"[F", extended(79)},
        {"[1;2F", extended(79)},  {"[5~", extended(73)},    {"[6~", extended(81)},
        {"[2~", extended(82)},    {"[3~", extended(83)},    {"OM", "\r"},
        // unknown or modified keys the system has no code for
        {"[1;5A", ""}, {"[1;3D", ""}, {"[3;5~", ""}, {"[23~", ""}, {"[200~", ""},
        {"[", ""},     {"O", ""},     {"Ox", ""},    {"[9999999~", ""}, {"[1;x", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeEscapeSequence(c.afterEsc), c.expected) << "ESC " << c.afterEsc;
}

// DOS keeps blue in bit 0 and red in bit 2 while ANSI has them the other way round, so the two
// bits change places and the brightness bit stays. For 0x8C the top bit means blink, the
// background is 0, and the foreground 12 = 8 + 4 becomes 8 + 1 = 9.
TEST(PlatformKeys, DosColoursBecomeAnsiColours) {
    struct Case { int attribute; int foreground, background; bool blink; };
    const Case cases[] = {
        {0x07, 7, 0, false},  {0x01, 4, 0, false},  {0x04, 1, 0, false},  {0x06, 3, 0, false},
        {0x09, 12, 0, false}, {0x0C, 9, 0, false},  {0x0E, 11, 0, false}, {0x1F, 15, 4, false},
        {0x4E, 11, 1, false}, {0x70, 0, 7, false},  {0x36, 3, 6, false},  {0x25, 5, 2, false},
        {0x8C, 9, 0, true},   {0xF1, 4, 7, true},
    };
    for (const auto& c : cases) {
        const TerminalColour t = terminalColour(static_cast<unsigned char>(c.attribute));
        EXPECT_EQ(t.foreground, c.foreground) << "attribute " << c.attribute;
        EXPECT_EQ(t.background, c.background) << "attribute " << c.attribute;
        EXPECT_EQ(t.blink, c.blink) << "attribute " << c.attribute;
    }
}

}  // namespace
}  // namespace qv::platform
