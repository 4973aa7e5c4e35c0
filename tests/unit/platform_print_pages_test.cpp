// The printer stream laid out as pages: what each code does to the place,
// pitch, line height and weight of the text, as a table of cases.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/print_pages.h"

namespace qv::platform {
namespace {

// Each page as "|" and its runs as "x,y cell/line [B]text" (points).
std::string described(const std::vector<PrintedPage>& pages) {
    std::string out;
    for (const PrintedPage& page : pages) {
        out += "|";
        for (const TextRun& r : page.runs) {
            char head[80];
            // %g drops trailing zeros and rounds to six significant digits, so a sum such as 3 *
            // 7.2 prints as 21.6 whatever its last binary digits. The bold mark touches the text:
            // "BA" is a bold A, while a lone "B" in the bold case is a plain letter B.
            std::snprintf(head, sizeof head, " %g,%g %g/%g %s", r.x, r.y, r.cellWidth, r.lineHeight, r.bold ? "B" : "");
            out += head + r.text;
        }
    }
    return out;
}

std::string lines(int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += "\r\n";
    return s;
}

// A form of `n` lines as the check writer sends it: each line after its
// line end; text on all but the last.
std::string form(int n) {
    std::string s;
    // form(3) gives "\r\nX\r\nX\r\n". The closing line end leaves the place on line n, still
    // empty, so a form sent after it puts its first X on line n + 1.
    for (int k = 1; k <= n; ++k) s += "\r\n" + std::string(k < n ? "X" : "");
    return s;
}

TEST(PrintPages, CodesPlaceTheText) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string pages;
    };
    // Literals are split after some hex escapes because C++ takes every hex digit that follows:
    // "\x0fAB" would be a single escape, not a code and two letters. A Letter page has 792 / 12 =
    // 66 lines, so 65 line feeds reach the last one at 780, and 67 reach the second line of the
    // next page, at 12.
    const Case cases[] = {
        {"text from the top-left corner", "AB", "| 0,0 7.2/12 AB"},
        {"a blank moves on a cell", "A  B", "| 0,0 7.2/12 A 21.6,0 7.2/12 B"},
        {"line feed: 1/6 inch down", "A\nB", "| 0,0 7.2/12 A 7.2,12 7.2/12 B"},
        {"carriage return: back to the margin", "AB\rC", "| 0,0 7.2/12 AB 0,0 7.2/12 C"},
        {"condensed pitch and its end", "\x0f" "AB\x12" "C", "| 0,0 4.2/12 AB 8.4,0 7.2/12 C"},
        {"12 and 10 per inch", "\x1bM" "AB\x1bP" "C", "| 0,0 6/12 AB 12,0 7.2/12 C"},
        {"lines of 1/8 and 1/6 inch", "\x1b" "0\nA\x1b" "2\r\nB", "| 0,9 7.2/9 A 0,21 7.2/12 B"},
        {"bold on and off", "\x1b" "EA\x1b" "FB", "| 0,0 7.2/12 BA 7.2,0 7.2/12 B"},
        {"form feed: a new page", "A\x0c" "B", "| 0,0 7.2/12 A| 0,0 7.2/12 B"},
        {"a form feed at the end adds no page", "A\r\n\x0c", "| 0,0 7.2/12 A"},
        {"nothing: one empty page", "", "|"},
        {"other control bytes are dropped", "A\x07\tB\x1b@C\x7f" "D", "| 0,0 7.2/12 ABCD"},
        {"an ESC at the end", "A\x1b", "| 0,0 7.2/12 A"},
        {"box, block and accented characters", "\xe2\x96\x88\xe2\x95\x90\xc3\xa9", "| 0,0 7.2/12 \xe2\x96\x88\xe2\x95\x90\xc3\xa9"},
        {"a byte of no character takes no cell", "\xff" "A\xe2\x96", "| 0,0 7.2/12 A"},
        {"the last line of a Letter page", lines(65) + "X", "| 0,780 7.2/12 X"},
        {"lines beyond it go on the next page", lines(67) + "X", "|| 0,12 7.2/12 X"},
        {"blank lines below the end start no page", lines(70), "|"},
        {"two 33-line forms fill one Letter page", form(33) + form(33),
         "| 0,12 7.2/12 X" + [] {
             std::string s;
             for (int k = 2; k <= 32; ++k) s += " 0," + std::to_string(12 * k) + " 7.2/12 X";
             for (int k = 34; k <= 65; ++k) s += " 0," + std::to_string(12 * k) + " 7.2/12 X";
             return s;
         }()},
    };
    // EXPECT_EQ lets the remaining rows run after a mismatch, and c.what tells which row failed.
    for (const Case& c : cases) EXPECT_EQ(described(layOutPages(c.bytes, PageGeometry{})), c.pages) << c.what;
}

TEST(PrintPages, PaperAndOffset) {
    const PageGeometry letter = pageGeometry(nullptr, nullptr);
    EXPECT_EQ(letter.width, 612);
    EXPECT_EQ(letter.height, 792);
    EXPECT_EQ(letter.offsetX, 0);
    EXPECT_EQ(letter.offsetY, 0);
    const PageGeometry a4 = pageGeometry("a4", "10,-5.5");
    // A4 is 210 by 297 mm, which is no whole number of points, hence the tolerance; Letter is
    // compared exactly.
    EXPECT_NEAR(a4.width, 595.28, 0.01);
    EXPECT_NEAR(a4.height, 841.89, 0.01);
    EXPECT_EQ(a4.offsetX, 10);
    EXPECT_EQ(a4.offsetY, -5.5);
    // An offset that is not a number counts as zero.
    const PageGeometry other = pageGeometry("letter", "x");
    EXPECT_EQ(other.height, 792);
    EXPECT_EQ(other.offsetX, 0);

    struct Case {
        const char* what;
        PageGeometry paper;
        std::string bytes;
        std::string pages;
    };
    // A4 fits 70 lines, as 841.89 / 12 is just over 70. With 20 points of offset, Letter fits (792
    // - 20) / 12, so 64 whole lines; the 65th line feed then lands on the second line of the next
    // page, at 20 + 12 = 32.
    const Case cases[] = {
        {"the offset moves the text", pageGeometry(nullptr, "10,20"), "A", "| 10,20 7.2/12 A"},
        {"A4 holds 70 lines", pageGeometry("A4", nullptr), lines(69) + "X", "| 0,828 7.2/12 X"},
        {"and no 71st", pageGeometry("A4", nullptr), lines(70) + "X", "|| 0,0 7.2/12 X"},
        {"an offset down leaves less room", pageGeometry(nullptr, "0,20"), lines(65) + "X", "|| 0,32 7.2/12 X"},
    };
    for (const Case& c : cases) EXPECT_EQ(described(layOutPages(c.bytes, c.paper)), c.pages) << c.what;
}

}  // namespace
}  // namespace qv::platform
