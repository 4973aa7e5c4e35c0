/*
 * Interprets printer bytes as a small state machine. layOutPages splits the stream into control
 * codes, which change the state in Printer, and whole UTF-8 characters, which put places at the
 * head. Neighbouring characters of one style extend the last TextRun, and others start a new one.
 * The head's x and y leave out the paper's offset, which is added when a run is stored.
 * pageGeometry separately turns two setting strings into the sheet that the layout uses.
 */
#include "platform/print_pages.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace qv::platform {

namespace {

constexpr double kPointsPerInch = 72;
constexpr double kCondensedPitch = 120.0 / 7.0;  // about 17.14 characters per inch
constexpr double kA4Width = 595.2756;            // 210 x 297 mm
constexpr double kA4Height = 841.8898;
constexpr double kSlack = 1e-6;                 // rounding of sums of cells and lines

constexpr unsigned char kCR = 13, kLF = 10, kFF = 12, kSI = 15, kDC2 = 18, kESC = 27;

// Bytes of the UTF-8 character that starts with `lead`; 0 when no character
// starts with it.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    // C0 and C1 could begin only overlong forms, and bytes above F4 only values beyond U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

struct Printer {
    const PageGeometry& paper;
    std::vector<PrintedPage> pages{1};
    double x = 0, y = 0;  // the head on the grid, from the top-left corner of the paper
    double pitch = 10;
    bool condensed = false;
    double lineHeight = kPointsPerInch / 6;
    bool bold = false;
    bool runOpen = false;  // the last run of the page may take the next character

    // Condensed overrides the pitch without changing it, so DC2 returns to what ESC M or ESC P
    // chose. The widths are 7.2 points at 10 per inch, 6 at 12 and 4.2 condensed.
    double cellWidth() const { return kPointsPerInch / (condensed ? kCondensedPitch : pitch); }

    void newPage() {
        pages.emplace_back();
        runOpen = false;
    }

    // A line below the end of the paper goes onto the next sheet, as far
    // down it as it was below the last whole line of this one.
    void keepOnPaper() {
        // On Letter with offsetY 6 and 12-point lines, room is 786 and 65 whole lines fit, so
        // sheet is 780. A character at y 780 then goes to y 0 of the next page.
        const double room = paper.height - paper.offsetY;
        const double sheet = std::floor(room / lineHeight + kSlack) * lineHeight;
        while (paper.offsetY + y + lineHeight > paper.height + kSlack) {
            newPage();
            y = sheet > 0 ? y - sheet : 0;
        }
    }

    void put(std::string_view character) {
        const double cell = cellWidth();
        // Blanks skip keepOnPaper, so blanks below the paper's end start no page by themselves.
        if (character == " ") {
            x += cell;
            runOpen = false;
            return;
        }
        keepOnPaper();
        auto& runs = pages.back().runs;
        if (runOpen) {
            TextRun& last = runs.back();
            // Summing cells drifts slightly, so x is compared with a tolerance; y is the same sum
            // on both sides while the head stays on its line.
            if (last.bold == bold && last.cellWidth == cell && last.y == paper.offsetY + y &&
                std::fabs(last.x + last.cells * cell - (paper.offsetX + x)) < kSlack) {
                last.text += character;
                ++last.cells;
                x += cell;
                return;
            }
        }
        runs.push_back(TextRun{paper.offsetX + x, paper.offsetY + y, cell, lineHeight, bold, 1, std::string(character)});
        runOpen = true;
        x += cell;
    }

    void escape(unsigned char code) {
        switch (code) {
            case 'M': pitch = 12; break;
            case 'P': pitch = 10; break;
            case '0': lineHeight = kPointsPerInch / 8; break;
            case '2': lineHeight = kPointsPerInch / 6; break;
            case 'E': bold = true; break;
            case 'F': bold = false; break;
            default: break;
        }
    }
};

// strtod also accepts "inf" and "nan", which become 0 here; end still moves past them.
double number(const char* text, char** end) {
    const double value = std::strtod(text, end);
    return std::isfinite(value) ? value : 0;
}

}  // namespace

PageGeometry pageGeometry(const char* paper, const char* offset) {
    PageGeometry g;
    if (paper && (std::strcmp(paper, "a4") == 0 || std::strcmp(paper, "A4") == 0)) {
        g.width = kA4Width;
        g.height = kA4Height;
    }
    // "18,9" gives 18 and 9. For ",9" the first number reads nothing and leaves end on the comma,
    // giving 0 and 9.
    if (offset) {
        char* end = nullptr;
        g.offsetX = number(offset, &end);
        if (end && *end == ',') g.offsetY = number(end + 1, &end);
    }
    return g;
}

std::vector<PrintedPage> layOutPages(std::string_view bytes, const PageGeometry& geometry) {
    Printer p{geometry};
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 32 || c == 127) {
            ++i;
            switch (c) {
                case kCR: p.x = 0; p.runOpen = false; break;
                // A line feed keeps x; returning to the left edge takes a carriage return.
                case kLF: p.y += p.lineHeight; p.runOpen = false; break;
                case kFF:
                    p.newPage();
                    p.x = p.y = 0;
                    break;
                case kSI: p.condensed = true; p.runOpen = false; break;
                case kDC2: p.condensed = false; p.runOpen = false; break;
                case kESC:
                    // An ESC as the last byte has no code to obey and is ignored.
                    if (i < bytes.size()) p.escape(static_cast<unsigned char>(bytes[i++]));
                    break;
                default: break;  // dropped, never drawn
            }
            continue;
        }
        const std::size_t length = sequenceLength(c);
        bool whole = length > 0 && i + length <= bytes.size();
        // Only the lead byte of a broken character is skipped, so reading resumes at the next
        // byte: E2 followed by 41 drops E2 and prints "A".
        for (std::size_t k = 1; whole && k < length; ++k) whole = continuation(static_cast<unsigned char>(bytes[i + k]));
        if (!whole) {
            ++i;  // a byte of no character
            continue;
        }
        p.put(bytes.substr(i, length));
        i += length;
    }
    // Two form feeds after the last text leave one blank page, since a single empty page is
    // removed.
    if (p.pages.size() > 1 && p.pages.back().runs.empty()) p.pages.pop_back();
    return p.pages;
}

}  // namespace qv::platform
