// The help compiler: readable page sources in, QUORVALE.HLP out.
//
// A source is UTF-8 text. Each page starts with a line "@page NN" (NN from 1
// to 99) and holds up to 23 lines of at most 78 characters, every character
// one that code page 437 has; trailing empty lines of a page are dropped.
// Before the first page only empty lines and comment lines starting with "#"
// may stand.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv::mkhelp {

constexpr std::size_t kRecordSize = 1452;
constexpr std::size_t kCells = 2000;
constexpr int kLines = 23;
constexpr int kWidth = 78;
constexpr int kMaxPage = 99;

// The attribute stored with every cell: the colours the viewer paints its
// pages in with the built-in colour table (the viewer recolours anyway).
constexpr unsigned char kPageAttribute = 0x79;

struct PageSource {
    int number = 0;
    std::vector<std::string> lines;  // code page 437, each at most 78 bytes
    std::string origin;              // "file:line" of its "@page" line
};

// Parses one source text. On failure returns false with a message that
// names the file, the line and, inside a page, the page number.
bool parseSource(std::string_view text, const std::string& fileName, std::vector<PageSource>& pages,
                 std::string& error);

// Run-length codes one pass of bytes: literals, 255 + n for n more copies of
// the previous byte, 255 + 0 for a literal 255.
std::string encodePass(std::string_view bytes);

// The coded form of a page: its 2000 character bytes (lines padded to 78
// blanks, the cells after the 23rd line blank) and 2000 attribute bytes.
std::string encodePage(const PageSource& page);

// The whole help file: pages 1 to the highest page number, each a record of
// 1452 bytes; numbers with no source are blank pages. Fails, naming the
// page, on a duplicate page number or a page whose coded form is too long.
bool buildHelpFile(const std::vector<PageSource>& pages, std::string& file, std::string& error);

}  // namespace qv::mkhelp
