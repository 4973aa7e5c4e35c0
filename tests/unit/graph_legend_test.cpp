// The chart legend: its lines for both graph kinds, printed after the
// chart, and the chart keys on the screen.
#include <gtest/gtest.h>

#include "common/settings.h"
#include "graph/chart_output.h"
#include "graph/graph_chart.h"
#include "graph/graph_legend.h"
#include "graph_test_support.h"
#include "screen/toolkit.h"

namespace qv {
namespace {

using test::cp;

// The legend is tested in two ways: as lines built straight from a request, and as a box that
// DrawChart opens over the chart. Group names come from the name file opened in SetUp, so it must
// exist before any legend line is made. The screen tests feed typed keys to DrawChart; when the
// keys run out while it waits, KeyScriptEnded is thrown and leaves the screen as it stood, ready
// to be examined.
struct LegendFixture : test::ProgramFixture {
    void SetUp() override {
        test::ProgramFixture::SetUp();
        console->clock = {1991, 6, 15, 10, 0, 0};
        // Twelve purchase groups; the twelfth is record 14.
        std::vector<std::string> names;
        for (int i = 1; i <= 12; ++i) names.push_back("Group " + std::to_string(i));
        writeFile("7GROUP1.DAT", test::nameImage(names));
        openNameFile(1);
    }
    static std::vector<std::string> texts(const GraphRequest& r) {
        std::vector<std::string> out;
        for (const LegendLine& l : legendLines(r)) out.push_back(l.marker + l.text);
        // Marker and text are joined so one comparison covers both; the colour is tested
        // separately.
        return out;
    }
};

TEST_F(LegendFixture, LinesOfACheckingLegend) {
    GraphRequest r = test::request(checkingGraph(), 'M',
                                   {test::plot("E", "CWP"), test::plot("12", "", " 4", 'D'), test::plot("3", "MY")});
    // Plots come first in request order, then the fixed lines, then the two budget lines. The
    // marker follows the plot's style, D giving the dark shade, and a plot without kinds keeps its
    // comma with nothing after it.
    EXPECT_EQ(texts(r), (std::vector<std::string>{
                            cp("█ Entire Account      , C, W, P"),
                            cp("▓ Group 12            , "),
                            cp("█ Group 3             , M, Y"),
                            "  Expenditures are negative.",
                            "  Deposits are positive.",
                            "  Dollars per unit time.",
                            cp("≈ Monthly budget levels"),
                            cp("≡ Yearly  budget levels"),
                        }));
    EXPECT_EQ(legendLines(r)[1].colour, 4);
    // Lines that belong to no plot carry -1 in place of a colour number.
    EXPECT_EQ(legendLines(r)[3].colour, -1);
}

// Polarity + keeps expenditures negative, - turns both signs round, and 0 makes both positive.
TEST_F(LegendFixture, SignWordsAndAccumulation) {
    struct Case {
        char polarity, accumulate;
        bool investment;
        std::vector<std::string> fixed;
    };
    const Case cases[] = {
        {'0', 'N', false, {"  Expenditures are positive.", "  Deposits are positive.", "  Dollars per unit time."}},
        {'-', 'Y', false, {"  Expenditures are positive.", "  Deposits are negative.", "  Cumulative over interval."}},
        {'+', 'Y', true, {"  Sales are negative.", "  Purchases are positive.", "  Cumulative over interval."}},
        {'-', 'N', true, {"  Sales are positive.", "  Purchases are negative.", "  Dollars per unit time."}},
    };
    for (const Case& c : cases) {
        GraphRequest r = test::request(c.investment ? investmentGraph() : checkingGraph(), 'M', {test::plot("E", "P")});
        r.polarity = c.polarity;
        r.accumulate = c.accumulate;
        const auto lines = texts(r);
        // One plot line and three fixed lines make 4; a checking legend adds the two budget lines,
        // which an investment legend lacks.
        ASSERT_EQ(lines.size(), c.investment ? 4u : 6u) << c.polarity << c.accumulate;
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 4), c.fixed)
            << c.polarity << c.accumulate << c.investment;
    }
}

struct ScreenLegend : LegendFixture {
    GraphRequest r = test::request(checkingGraph(), 'M', {test::plot("E", "CD"), test::plot("12", "C", " 2", 'C')});
    void SetUp() override {
        LegendFixture::SetUp();
        r.start = {1, 1, 91};
        r.end = {6, 30, 91};
        // The table is filled by hand, so no data file or gathering is needed: bucket 2 of January
        // to June is April.
        graphWork().values[8][2] = 50;
        graphWork().frame.lastBucket = 5;
        // The channel must be open before DrawChart writes to it.
        ASSERT_TRUE(openChartChannel(r));
    }
};

TEST_F(ScreenLegend, EnterShowsTheLegendBox) {
    console->type("<Enter>");
    // The legend waits for a key after Enter and none is left, so the exception freezes the screen
    // with the box open.
    EXPECT_THROW(DrawChart(r), platform::KeyScriptEnded);
    EXPECT_EQ(toolkit.helpPages, "34");
    EXPECT_EQ(platform::screenText(25, 1, 22), "PRESS SOMETHING       ");
    EXPECT_EQ(platform::screenText(3, 29, 28), cp("█ Entire Account      , C, D"));
    EXPECT_EQ(platform::screenText(4, 29, 25), cp("▒ Group 12            , C"));
    // Two plots take rows 3 and 4, the three fixed lines rows 5 to 7 and the budget lines rows 8
    // and 9.
    EXPECT_EQ(platform::screenText(9, 29, 23), cp("≡ Yearly  budget levels"));
    EXPECT_EQ(platform::screenBuffer().at(4, 29).attr, rawAttribute(2, settings.colourTable[1]));
    // The box runs over rows 2 to p + 8.
    EXPECT_EQ(platform::screenText(2, 27, 1), cp("▐"));
    // With two plots the lower edge is row 2 + 8 = 10.
    EXPECT_EQ(platform::screenText(10, 28, 3), cp("▄▄▄"));
}

TEST_F(ScreenLegend, OtherKeysLeaveTheChartShown) {
    console->type("x<Enter>");
    EXPECT_THROW(DrawChart(r), platform::KeyScriptEnded);
    EXPECT_EQ(platform::screenRow(3).find("Entire Account"), std::string::npos);
    // The typed x stands in front of "= Legend", and Enter hands it in. Enter alone or L with
    // Enter opens the box, but x does not, so the chart goes on waiting until the keys end.
    EXPECT_EQ(platform::screenText(25, 57, 22), cp("x = Legend │ F1 = Help"));
    EXPECT_EQ(platform::screenText(1, 20, 19), "Checking Account:  ");
}

TEST_F(ScreenLegend, AnyKeyBackToTheChartAndEscLeaves) {
    // L and Enter open the legend, x closes it and Esc leaves the chart, so DrawChart returns
    // normally instead of throwing.
    console->type("L<Enter>x<Esc>");
    DrawChart(r);
    EXPECT_TRUE(console->keys.empty());
    // The chart is back under the closed box; the tables are cleared.
    EXPECT_EQ(platform::screenRow(3).find("Entire Account"), std::string::npos);
    EXPECT_EQ(platform::screenText(25, 1, 19), cp(" └── Dollars in 1's"));
    EXPECT_EQ(platform::screenText(24, 1, 2), cp(" │"));
    EXPECT_EQ(platform::screenText(24, 24, 28), " Months  from  1/91 to  6/91");
    // Leaving the chart clears the gathered values, so the next graph does not add to them.
    EXPECT_EQ(graphWork().values[8][2], 0.0f);
}

}  // namespace
}  // namespace qv
