/*
 * Builds the legend of a chart as a list of lines and shows it in one of two ways. Paper and file
 * output get the lines written straight after each other; on the screen a key loop draws them in a
 * box over the chart on request and takes the box away again until Esc ends it. Both ways use the
 * same list, so wording and order agree.
 */
#include "graph/graph_legend.h"

#include <string_view>

#include "common/settings.h"
#include "data/data_files.h"
#include "graph/chart_output.h"
#include "platform/files.h"
#include "platform/glyphs.h"
#include "screen/form_engine.h"
#include "screen/toolkit.h"

namespace qv {

namespace {

constexpr std::size_t kNameWidth = 20;
const std::string kIndent(6, ' ');

// The name of a group or investment account from the names file that the
// set-up opened (file number 1); blank when it cannot be read.
std::string plotName(const GraphPlot& plot) {
    // The text is padded to the same 20 characters as a name from the file, so that the kinds
    // after it line up.
    if (plot.entire()) return "Entire Account      ";
    std::string name;
    platform::File& names = dataFiles.files[1];
    if (names.isOpen() && names.mode == platform::OpenMode::Random) {
        std::string bytes;
        // Group names start at record 3 of the file: group 1 is record 1 + 2.
        if (platform::readRecord(names, plot.groupNumber + 2L, bytes) == 0) name = bytes;
    }
    // This both pads a short or missing name and cuts a record longer than the name; NUL bytes
    // then become blanks, so that the width stays 20.
    name.resize(kNameWidth, ' ');
    for (char& c : name)
        if (c == '\0') c = ' ';
    return name;
}

// Separates the letters for reading: "CDW" becomes "C, D, W".
std::string kindList(const std::string& kinds) {
    std::string list;
    for (char k : kinds) {
        if (!list.empty()) list += ", ";
        list += k;
    }
    return list;
}

}  // namespace

char barCharacter(char style) {
    static constexpr std::string_view kStyles = "ABCD";
    static const char kBars[] = {platform::cp437Char("█"), platform::cp437Char("░"), platform::cp437Char("▒"),
                                 platform::cp437Char("▓")};
    // The position in kStyles picks the bar, so both lists must keep the same order. An unknown
    // style gets the bar of A.
    const std::size_t at = kStyles.find(style);
    return kBars[at == std::string_view::npos ? 0 : at];
}

std::vector<LegendLine> legendLines(const GraphRequest& request) {
    std::vector<LegendLine> lines;
    for (int k = 1; k <= request.plotCount; ++k) {
        const GraphPlot& plot = request.plots[static_cast<std::size_t>(k - 1)];
        lines.push_back({std::string(1, barCharacter(plot.style)) + " ", plot.colourNumber(),
                         plotName(plot) + ", " + kindList(plot.kinds)});
    }
    const char polarity = request.polarity;
    // Polarity + shows the first group as negative and the second as positive, - swaps them, and
    // any other value, such as 0, makes both positive.
    const std::string first = polarity == '+' ? "negative." : "positive.";
    const std::string second = polarity == '-' ? "negative." : "positive.";
    const bool investment = request.investment();
    // Fixed lines carry no marker but begin with two characters of their own, the width of a
    // marker, so that their text starts in the same column as the plots'.
    lines.push_back({"", -1, (investment ? "  Sales are " : "  Expenditures are ") + first});
    lines.push_back({"", -1, (investment ? "  Purchases are " : "  Deposits are ") + second});
    lines.push_back({"", -1, request.accumulate == 'Y' ? "  Cumulative over interval." : "  Dollars per unit time."});
    if (!investment) {
        lines.push_back({"", -1, platform::cp437("≈ Monthly budget levels")});
        lines.push_back({"", -1, platform::cp437("≡ Yearly  budget levels")});
    }
    return lines;
}

void ShowChartLegend(const GraphRequest& request) {
    ChartChannel& out = chartChannel();
    const std::vector<LegendLine> lines = legendLines(request);
    if (!out.screen) {
        for (const LegendLine& line : lines) {
            out.write(kIndent + line.marker + line.text);
            out.endLine();
        }
        return;
    }

    // Rows start at 3 and there are 3 fixed lines for investments or 5 for checking, so the bottom
    // border falls just below the last one: 2 checking plots fill rows 3 to 9, and the border is
    // row 10.
    const int bottom = request.plotCount + (request.investment() ? 6 : 8);
    for (;;) {
        toolkit.helpPages = "34";
        runForm(FieldTable::GraphDisplay);
        const std::string& key = form.fieldText[1];
        if (!key.empty() && key[0] == kEscMark) return;
        if (key != "L" && key != "l") continue;

        // The chart under the box is saved here and put back after the key, so the loop can show
        // the legend any number of times.
        SaveScreen(2);
        DrawBox(2, bottom, 27, 79, 0, 1);
        int row = 3;
        for (const LegendLine& line : lines) {
            int column = 29;
            if (line.colour >= 0) {
                PutTextRaw(line.marker, row, column, rawAttribute(line.colour, settings.colourTable[1]));
                column += static_cast<int>(line.marker.size());
            }
            PutText(line.text, row, column, 0, 1);
            ++row;
        }
        WaitKeyMessage("PRESS SOMETHING       ", 25);
        RestoreScreen(2);
    }
}

}  // namespace qv
