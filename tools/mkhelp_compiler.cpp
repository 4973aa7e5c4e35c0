/*
 * Turns page sources into a file of equal-sized records. parseSource cuts a text into lines,
 * converts each to code page 437 and appends finished pages to the caller's list, which may span
 * several sources. buildHelpFile then sorts that list by page number, has encodePage lay out and
 * run-length code each page, and pads the result to kRecordSize. Equal records put page n at
 * offset (n - 1) * kRecordSize. Each stage stops at its first error, returning false with a
 * message.
 */
#include "mkhelp_compiler.h"

#include <algorithm>
#include <map>

#include "platform/glyphs.h"

namespace qv::mkhelp {

namespace {

constexpr unsigned char kRunMark = 255;
// The count must fit the one byte after the mark, so longer repeats take several marks: 600 equal
// bytes become a literal and runs of 255, 255 and 89.
constexpr std::size_t kLongestRun = 255;
// A run costs two bytes, so shorter repeats are cheaper written out.
constexpr std::size_t kShortestRun = 3;

// Decodes one UTF-8 sequence at text[i]; -1 on a malformed one.
long nextCodePoint(std::string_view text, std::size_t& i) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    long cp = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return -1;
    }
    // Tests the index of the last continuation byte, so a sequence cut off by the end of the line
    // is refused before it is read.
    if (i + static_cast<std::size_t>(extra) >= text.size()) return -1;
    for (int k = 1; k <= extra; ++k) {
        const unsigned char b = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
        if ((b & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (b & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

std::string where(const std::string& fileName, int lineNumber) {
    return fileName + ":" + std::to_string(lineNumber);
}

std::string pageName(int number) { return "page " + std::to_string(number); }

// Converts a source line to code page 437, or explains why it cannot be.
bool convertLine(std::string_view utf8, std::string& out, std::string& why) {
    out.clear();
    for (std::size_t i = 0; i < utf8.size();) {
        // Tested ahead of the control characters, which include the tab, so that the message can
        // suggest blanks.
        if (utf8[i] == '\t') {
            why = "a tab character (use blanks)";
            return false;
        }
        const long cp = nextCodePoint(utf8, i);
        if (cp < 0) {
            why = "text that is not UTF-8";
            return false;
        }
        if (cp < 32 || cp == 127) {
            why = "a control character";
            return false;
        }
        const int byte = platform::cp437Of(static_cast<char32_t>(cp));
        if (byte < 0) {
            why = "a character that code page 437 does not have (U+" + [cp] {
                static const char digits[] = "0123456789ABCDEF";
                std::string hex;
                for (int shift = 12; shift >= 0; shift -= 4) hex += digits[(cp >> shift) & 0xF];
                return hex;
            }() + ")";
            return false;
        }
        out.push_back(static_cast<char>(byte));
    }
    return true;
}

// "@page NN" -> NN, or 0 when the line is not a valid page line.
int pageNumberOf(std::string_view line) {
    constexpr std::string_view kTag = "@page";
    if (line.substr(0, kTag.size()) != kTag) return 0;
    std::string_view rest = line.substr(kTag.size());
    const std::size_t first = rest.find_first_not_of(' ');
    if (first == 0 || first == std::string_view::npos) return 0;  // "@pageX" or no number
    rest = rest.substr(first);
    const std::size_t last = rest.find_last_not_of(' ');
    rest = rest.substr(0, last + 1);
    if (rest.empty() || rest.size() > 2) return 0;
    int number = 0;
    for (char c : rest) {
        if (c < '0' || c > '9') return 0;
        number = number * 10 + (c - '0');
    }
    return number;
}

// Drops trailing empty lines before counting, so spacing ahead of the next "@page" does not use up
// the page's lines; a line of blanks is not empty and stays. On success the page is moved from,
// and the caller must assign it anew before using it again.
bool finishPage(PageSource& page, std::vector<PageSource>& pages, std::string& error) {
    while (!page.lines.empty() && page.lines.back().empty()) page.lines.pop_back();
    if (page.lines.size() > static_cast<std::size_t>(kLines)) {
        error = page.origin + ": " + pageName(page.number) + " has " + std::to_string(page.lines.size()) +
                " lines; a page holds " + std::to_string(kLines);
        return false;
    }
    pages.push_back(std::move(page));
    return true;
}

}  // namespace

// Appends to pages and keeps what is there. On failure, pages finished before the bad line remain
// in the list, so the caller should give up the whole list.
bool parseSource(std::string_view text, const std::string& fileName, std::vector<PageSource>& pages,
                 std::string& error) {
    bool inPage = false;
    PageSource page;
    int lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a newline runs to the end of the text; a final newline adds no extra
        // empty line.
        std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? text.size() : end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        // Holds inside a page too, so page text cannot begin with "@page": such a line either
        // starts a new page or is an error.
        if (line.substr(0, 5) == "@page") {
            const int number = pageNumberOf(line);
            if (number < 1 || number > kMaxPage) {
                error = where(fileName, lineNumber) + ": a page line must read \"@page NN\" with NN from 1 to " +
                        std::to_string(kMaxPage);
                return false;
            }
            if (inPage && !finishPage(page, pages, error)) return false;
            page = PageSource{};
            page.number = number;
            page.origin = where(fileName, lineNumber);
            inPage = true;
            continue;
        }
        if (!inPage) {
            // Once a page has begun, "#" and empty lines are ordinary page text.
            if (line.empty() || line.front() == '#') continue;
            error = where(fileName, lineNumber) + ": text before the first \"@page\" line";
            return false;
        }
        std::string converted, why;
        if (!convertLine(line, converted, why)) {
            error = where(fileName, lineNumber) + ": " + pageName(page.number) + " has " + why;
            return false;
        }
        // Measured after conversion, since UTF-8 may use several bytes for one character: 78 times
        // "é" is 156 bytes in the source but fits.
        if (converted.size() > static_cast<std::size_t>(kWidth)) {
            error = where(fileName, lineNumber) + ": " + pageName(page.number) + " has a line of " +
                    std::to_string(converted.size()) + " characters; a line holds " + std::to_string(kWidth);
            return false;
        }
        page.lines.push_back(std::move(converted));
    }
    if (inPage && !finishPage(page, pages, error)) return false;
    return true;
}

// "AAAAA" becomes A, 255, 4: the count leaves out the literal already written. In "AAA" just two
// copies remain, so all three are written out. As a literal 255 leaves previous alone, A, 255, A,
// A, A codes to A, 255, 0, 255, 3.
std::string encodePass(std::string_view bytes) {
    std::string out;
    bool havePrevious = false;
    unsigned char previous = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b == kRunMark) {
            // A literal 255 does not become the previous byte.
            out.push_back(static_cast<char>(kRunMark));
            out.push_back('\0');
            ++i;
            continue;
        }
        if (havePrevious && b == previous) {
            std::size_t run = 1;
            while (run < kLongestRun && i + run < bytes.size() && static_cast<unsigned char>(bytes[i + run]) == b)
                ++run;
            if (run >= kShortestRun) {
                out.push_back(static_cast<char>(kRunMark));
                out.push_back(static_cast<char>(run));
                i += run;
                continue;
            }
        }
        out.push_back(static_cast<char>(b));
        previous = b;
        havePrevious = true;
        ++i;
    }
    return out;
}

// Rows follow each other every kWidth cells without separators, so the third line starts at cell
// 156. Full pages fill 23 * 78 = 1794 cells and the other 206 stay blank. Surplus lines and
// characters are cut, which guards the buffer when a page did not come from parseSource.
std::string encodePage(const PageSource& page) {
    std::string characters(kCells, ' ');
    for (std::size_t line = 0; line < page.lines.size() && line < static_cast<std::size_t>(kLines); ++line) {
        const std::string& text = page.lines[line];
        std::copy_n(text.begin(), std::min(text.size(), static_cast<std::size_t>(kWidth)),
                    characters.begin() + static_cast<std::ptrdiff_t>(line * kWidth));
    }
    // These 2000 equal bytes code to 17: one literal and eight runs. That leaves 1435 bytes of the
    // record for the characters.
    const std::string attributes(kCells, static_cast<char>(kPageAttribute));
    // Each pass is coded on its own, so no run reaches across the two.
    return encodePass(characters) + encodePass(attributes);
}

// The map holds pointers into pages, which must stay unchanged during the call. With pages 1 and 3
// alone the file gets three records, the second one blank.
bool buildHelpFile(const std::vector<PageSource>& pages, std::string& file, std::string& error) {
    std::map<int, const PageSource*> byNumber;
    for (const PageSource& page : pages) {
        // emplace keeps the entry already there, so on a duplicate it->second is the earlier
        // definition named in the message.
        auto [it, fresh] = byNumber.emplace(page.number, &page);
        if (!fresh) {
            error = page.origin + ": " + pageName(page.number) + " is already defined at " + it->second->origin;
            return false;
        }
    }
    file.clear();
    // No pages at all is a success with an empty file; the highest key read below needs at least
    // one entry.
    if (byNumber.empty()) return true;
    const int highest = byNumber.rbegin()->first;
    const PageSource blank;
    for (int number = 1; number <= highest; ++number) {
        auto it = byNumber.find(number);
        const PageSource& page = it == byNumber.end() ? blank : *it->second;
        std::string coded = encodePage(page);
        // Must come before the resize, which would silently cut a longer page. A blank page codes
        // to 34 bytes and cannot fail here.
        if (coded.size() > kRecordSize) {
            error = page.origin + ": " + pageName(number) + " codes to " + std::to_string(coded.size()) +
                    " bytes, more than the " + std::to_string(kRecordSize) +
                    " a page may hold; shorten its text or use more blanks";
            return false;
        }
        coded.resize(kRecordSize, '\0');
        file += coded;
    }
    return true;
}

}  // namespace qv::mkhelp
