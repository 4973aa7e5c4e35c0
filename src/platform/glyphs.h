// The one code-page-437 glyph table.
#pragma once

#include <string>
#include <string_view>

namespace qv::platform {

// Unicode code point of the glyph of each CP437 byte, including the display
// glyphs of bytes 0-31 and 127.
char32_t glyphOf(unsigned char cp437Byte);

// ASCII look-alike of a glyph, for terminals whose character set is not UTF-8
// (lines become "-" "|" "+", blocks "#").
char asciiFallback(unsigned char cp437Byte);

// CP437 byte of a code point; -1 when code page 437 has no such glyph.
int cp437Of(char32_t codePoint);

// Converts a UTF-8 text (a screen literal of the source, a UTF-8 file) to
// CP437 bytes; characters code page 437 lacks become "?".
std::string cp437(std::string_view utf8);

// The CP437 byte of one glyph written in UTF-8 ("═" gives 205), and a run
// of count copies of it.
char cp437Char(std::string_view utf8Glyph);
std::string cp437Run(std::string_view utf8Glyph, int count);

// Converts CP437 bytes to UTF-8 for output made for people (charts, printer).
std::string utf8(std::string_view cp437Text);

// Appends the UTF-8 encoding of a code point.
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace qv::platform
