#include <gtest/gtest.h>

#include <string>

#include "platform/glyphs.h"

namespace qv::platform {
namespace {

std::string bytesOf(std::initializer_list<int> codes) {
    std::string s;
    for (int c : codes) s.push_back(static_cast<char>(c));
    return s;
}

TEST(PlatformGlyphs, NotableBytesShowTheirScreenGlyphs) {
    struct Case { int byte; char32_t glyph; char ascii; };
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
        const auto b = static_cast<unsigned char>(c.byte);
        EXPECT_EQ(glyphOf(b), c.glyph) << "byte " << c.byte;
        EXPECT_EQ(asciiFallback(b), c.ascii) << "byte " << c.byte;
    }
}

TEST(PlatformGlyphs, EveryByteRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
        if (b > 0) {
            EXPECT_EQ(cp437Of(glyphOf(static_cast<unsigned char>(b))), b) << "byte " << b;
        }
        const char a = asciiFallback(static_cast<unsigned char>(b));
        EXPECT_TRUE(a >= 32 && a < 127) << "byte " << b << " falls back to a control";
    }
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
    for (const auto& c : cases) EXPECT_EQ(cp437(c.utf8), c.cp437) << testing::PrintToString(c.utf8);

    // Output for people keeps control bytes (line ends, printer codes) raw.
    EXPECT_EQ(utf8(bytesOf({27, '@', 201, 13, 10, 7})), "\x1B@╔\r\n\x07");
    EXPECT_EQ(cp437Of(U'€'), -1);
}

}  // namespace
}  // namespace qv::platform
