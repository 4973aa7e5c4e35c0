// The printer stream laid out as pages: the text of a line printer (UTF-8
// characters, carriage returns, line and form feeds, set-up codes) placed
// on a grid of 10 characters and 6 lines per inch from the top-left corner
// of the paper, as the printer would put it. A pure function of the bytes;
// pdf_output renders its pages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv::platform {

// Paper and the printer's margin, in points (1/72 inch).
struct PageGeometry {
    double width = 612;   // US Letter, 8.5 x 11 inches
    double height = 792;
    double offsetX = 0;   // added to every position
    double offsetY = 0;
};

// The paper of `paper` ("a4", any case; anything else is Letter) and the
// offset "x,y" of `offset` (points; missing or unreadable parts are 0).
// Either may be null.
PageGeometry pageGeometry(const char* paper, const char* offset);

// Characters printed side by side in one pitch and weight: the top-left
// corner of the first cell on the paper, the width of each cell and the
// height of the line, all in points.
struct TextRun {
    double x = 0, y = 0;
    double cellWidth = 7.2;
    double lineHeight = 12;
    bool bold = false;
    int cells = 0;
    std::string text;  // UTF-8, no blanks at either end
};

struct PrintedPage {
    std::vector<TextRun> runs;
};

// The codes obeyed: CR, LF, FF (new page), SI / DC2 (condensed pitch, about
// 17.14 characters per inch, on and off), ESC M / ESC P (12 / 10 per inch),
// ESC 0 / ESC 2 (lines of 1/8 / 1/6 inch), ESC E / ESC F (bold on / off).
// Every other control byte is dropped, an ESC with the byte after it. A
// blank moves on one cell and is not drawn. A character on a line below the
// paper's end starts a new page, the lines running on as on continuous
// forms. Always at least one page; a form feed at the end adds none.
std::vector<PrintedPage> layOutPages(std::string_view bytes, const PageGeometry& geometry);

}  // namespace qv::platform
