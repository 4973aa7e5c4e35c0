/*
 * Converts between code page 437 bytes and Unicode in both directions. Constant tables give the
 * glyph of the bytes outside printable ASCII; a sorted reverse table, built from them and a few
 * aliases on first use, answers the way back by binary search. UTF-8 text is decoded one sequence
 * at a time and looked up, giving one byte per sequence, with a question mark for what cannot be
 * decoded or found.
 */
#include "platform/glyphs.h"

#include <algorithm>
#include <array>
#include <utility>

namespace qv::platform {

namespace {

// Glyphs of the bytes 0-31 and 127-255; 32-126 are ASCII. Byte 0 shows as a
// blank, as on the text screen.
constexpr char32_t kLow[32] = {
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
};

// Indexed by byte minus 128: byte 205 is entry 77, the double horizontal line.
constexpr char32_t kHigh[128] = {
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};

constexpr char32_t kHouse = U'⌂';  // byte 127

// ASCII look-alikes, 16 bytes a row; rows 2-7 are ASCII itself.
constexpr char kAsciiLow[] =
    " oo*****#o#????*"   // 0-15
    "><|!PS-|^v><L-^v";  // 16-31
constexpr char kAsciiHigh[] =
    "CueaaaaceeeiiiAA"   // 128-143  accented letters
    "EaAooouuyOUcLYPf"   // 144-159
    "aiounNao?--?" "?!<>"   // 160-175
    "###|++++++|+++++"   // 176-191  shades, lines and corners
    "++++-++++++++-++"   // 192-207
    "+++++++++++#####"   // 208-223  blocks
    "aBGpEsutOOOd8oen"   // 224-239  Greek and mathematics
    "=+><||/~o..vn2# ";  // 240-255
// 32 and 128 characters plus the terminating zero; a lost or extra character would shift every
// look-alike after it.
static_assert(sizeof kAsciiLow == 33 && sizeof kAsciiHigh == 129);

// Other spellings of glyphs that code page 437 has, as text editors and
// keyboards produce them.
constexpr std::pair<char32_t, unsigned char> kAliases[] = {
    {U'β', 225}, {U'μ', 230}, {U'Ω', 234}, {U'∑', 228}, {U'∈', 238}, {U'ϕ', 237},
};

// Pairs of code point and byte. The 160 fixed entries are bytes 1-31, byte 127 and the 128 high
// bytes. Byte 0 is left out because its glyph is the blank, which belongs to byte 32.
struct ReverseTable {
    std::array<std::pair<char32_t, unsigned char>, 160 + std::size(kAliases)> entries{};
    ReverseTable() {
        std::size_t n = 0;
        for (int b = 1; b < 32; ++b) entries[n++] = {kLow[b], static_cast<unsigned char>(b)};
        entries[n++] = {kHouse, 127};
        for (int b = 0; b < 128; ++b) entries[n++] = {kHigh[b], static_cast<unsigned char>(128 + b)};
        for (const auto& alias : kAliases) entries[n++] = alias;
        // Pairs sort by code point first, the order that the binary search in cp437Of relies on.
        std::sort(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(n));
        used = n;
    }
    std::size_t used = 0;
};

const ReverseTable& reverseTable() {
    static const ReverseTable table;
    return table;
}

// Decodes one UTF-8 sequence at text[i]; advances i. Returns -1 for a
// malformed sequence (i then moves past its first byte only).
long decodeUtf8(std::string_view text, std::size_t& i) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    int extra;
    char32_t cp;
    char32_t minimum;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return -1;
    }
    // The lead byte counts too: a two-byte lead in the last position leaves 1 byte, and 1 <= 1
    // rejects it before anything past the end is read.
    if (text.size() - i <= static_cast<std::size_t>(extra)) {
        ++i;
        return -1;
    }
    // i stays on the lead byte until the whole sequence is accepted, so after a bad one decoding
    // resumes at the very next byte. A cut-off E2 95 therefore yields two errors, one for each
    // byte.
    for (int k = 1; k <= extra; ++k) {
        const unsigned char c = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
        if ((c & 0xC0) != 0x80) {
            ++i;
            return -1;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below the minimum 0x80), surrogates, and values
    // beyond the Unicode range.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return -1;
    }
    i += static_cast<std::size_t>(extra) + 1;
    return static_cast<long>(cp);
}

}  // namespace

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        // For example, U+2550 becomes E2 95 90.
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

char32_t glyphOf(unsigned char b) {
    if (b < 32) return kLow[b];
    if (b < 127) return b;
    if (b == 127) return kHouse;
    return kHigh[b - 128];
}

char asciiFallback(unsigned char b) {
    if (b < 32) return kAsciiLow[b];
    if (b < 127) return static_cast<char>(b);
    if (b == 127) return '^';
    return kAsciiHigh[b - 128];
}

int cp437Of(char32_t cp) {
    // ASCII maps to itself, control codes included, so line ends survive a conversion; byte 127
    // comes back both for code point 127 and for its house glyph.
    if (cp < 0x80) return static_cast<int>(cp);
    const ReverseTable& t = reverseTable();
    auto end = t.entries.begin() + static_cast<std::ptrdiff_t>(t.used);
    // Byte 0 makes the probe the smallest possible pair for this code point, so the search lands
    // on its first entry if there is one.
    auto it = std::lower_bound(t.entries.begin(), end, std::pair<char32_t, unsigned char>{cp, 0});
    if (it != end && it->first == cp) return it->second;
    return -1;
}

// Only the first converted byte counts; an empty text gives "?".
char cp437Char(std::string_view utf8Glyph) {
    const std::string converted = cp437(utf8Glyph);
    return converted.empty() ? '?' : converted.front();
}

std::string cp437Run(std::string_view utf8Glyph, int count) {
    return count > 0 ? std::string(static_cast<std::size_t>(count), cp437Char(utf8Glyph)) : std::string();
}

std::string cp437(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const long cp = decodeUtf8(text, i);
        const int b = cp < 0 ? -1 : cp437Of(static_cast<char32_t>(cp));
        out.push_back(b < 0 ? '?' : static_cast<char>(b));
    }
    return out;
}

// Unlike glyphOf, this leaves bytes 1-31 and 127 as control codes instead of turning them into
// their display glyphs.
std::string utf8(std::string_view cp437Text) {
    std::string out;
    out.reserve(cp437Text.size());
    for (unsigned char b : cp437Text) {
        // Control bytes (line ends, printer codes) pass through as they are.
        if (b < 128) {
            out.push_back(static_cast<char>(b));
        } else {
            appendUtf8(out, kHigh[b - 128]);
        }
    }
    return out;
}

}  // namespace qv::platform
