// The chart: its scale, bucket columns, axis labels, time axis, caption and
// units, and the chart text written to a .QVG file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "common/settings.h"
#include "data/name_files.h"
#include "graph/graph_chart.h"
#include "graph/graph_legend.h"
#include "graph/graph_request.h"
#include "graph_test_support.h"

namespace qv {
namespace {

using test::cp;

TEST(GraphScale, WorkedExamplesAndEdges) {
    struct Case {
        double minimum, maximum;
        int exponent;
        long step;
        double top;
    };
    const Case cases[] = {
        {0, 950, 2, 10, 100},      // all positive: ten steps of 10 from 0
        {-31, 64, 2, 2, 8},        // two-sided, repeated on 70 and -31
        {-450, 0, 2, 5, 0},        // all negative: from 0 down to -50
        {0, 0, 1, 1, 10},          // nothing to draw
        {-0.02, 0.05, -2, 8, 56},  // below one tenth, repeated once
        {0, 9999999.99 * 32698, 11, 4, 40},  // the largest amount in every record
    };
    for (const Case& c : cases) {
        const ChartScale s = chartScale(c.minimum, c.maximum);
        EXPECT_EQ(s.exponent, c.exponent) << c.minimum << ".." << c.maximum;
        EXPECT_EQ(s.step, c.step) << c.minimum << ".." << c.maximum;
        EXPECT_DOUBLE_EQ(s.top, c.top) << c.minimum << ".." << c.maximum;
    }
}

TEST(GraphScale, UnitsLineNamesTheAxisUnit) {
    struct Case {
        int exponent;
        const char* line;
    };
    const Case cases[] = {
        {2, " └── Dollars in 10's"}, {1, " └── Dollars in 1's"}, {3, " └── Dollars in 100's"},
        {0, " └── Dollars in .1's"}, {-2, " └── Dollars in .001's"}, {-3, " └── Dollars"},
    };
    for (const Case& c : cases) EXPECT_EQ(unitsLine(c.exponent), cp(c.line)) << c.exponent;
}

TEST(GraphLayout, BucketColumnsByBucketsAndPlots) {
    struct Case {
        int buckets, plots;
        int cellLength, labelStep, fillWidth;
    };
    const Case cases[] = {
        {36, 1, 1, 2, 1},  // w = 1: bar and one blank, a label every two buckets
        {12, 2, 2, 1, 1},  // w = 5: doubled cells and one blank
        {12, 1, 2, 1, 3},  // w = 5 for one plot: doubled, three blanks
        {24, 2, 1, 1, 1},  // w = 2: one blank
        {18, 3, 1, 1, 1},  // w = 3: below p + 1
        {6, 3, 2, 1, 4},   // w = 10: doubled, four blanks
        {0, 1, 2, 1, 71},  // empty chart
    };
    for (const Case& c : cases) {
        const BarLayout l = barLayout(c.buckets, c.plots);
        EXPECT_EQ(l.cellLength, c.cellLength) << c.buckets << " buckets, " << c.plots << " plots";
        EXPECT_EQ(l.labelStep, c.labelStep) << c.buckets << " buckets, " << c.plots << " plots";
        EXPECT_EQ(l.fillWidth, c.fillWidth) << c.buckets << " buckets, " << c.plots << " plots";
    }
}

TEST(GraphLayout, AxisLabels) {
    struct Case {
        int row;
        long value;
        const char* label;
    };
    const Case cases[] = {
        {3, 95, "   ─▐"}, {21, 0, "   ─▐"}, {22, 0, "  0─▐"}, {2, 100, "100─▐"},
        {2, 8, "  8─▐"},  {10, -3, " -3─▐"}, {22, -12, "-12─▐"}, {4, 95, " 95─▐"},
    };
    for (const Case& c : cases) EXPECT_EQ(axisLabel(c.row, c.value), cp(c.label)) << c.row << ": " << c.value;
}

struct ChartFixture : test::ProgramFixture {
    void SetUp() override {
        test::ProgramFixture::SetUp();
        console->clock = {1991, 3, 15, 10, 0, 0};
    }
    static GraphDate date(int m, int d, int y) { return {m, d, y}; }
};

TEST_F(ChartFixture, TimeLabelsAndCaptions) {
    struct Case {
        const char* what;
        char unit;
        int rolling;
        GraphDate start, end;
        int buckets, labelStep;
        std::vector<int> labels;
        const char* caption;
    };
    const std::vector<Case> cases = {
        {"six months to March 91", 'M', 0, date(10, 1, 90), date(3, 31, 91), 6, 1, {10, 11, 12, 1, 2, 3},
         " Months  from 10/90 to  3/91"},
        {"days across February", 'D', 0, date(2, 25, 91), date(3, 2, 91), 5, 1, {26, 27, 28, 1, 2},
         " Days  from  2/26/91 to  3/ 2/91"},
        {"days across two month ends", 'D', 0, date(1, 28, 92), date(3, 1, 92), 33, 1,
         {29, 30, 31, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
          26, 27, 28, 29, 1},
         " Days  from  1/29/92 to  3/ 1/92"},
        {"years across the century", 'Y', 0, date(1, 1, 98), date(12, 31, 1), 4, 1, {98, 99, 0, 1},
         " Years  from 1998 to 2001"},
        {"years of one century", 'Y', 0, date(1, 1, 88), date(12, 31, 90), 3, 1, {88, 89, 90},
         " Years  from 1988 to 1990"},
        {"weeks count the buckets", 'W', 0, date(1, 1, 91), date(1, 31, 91), 5, 1, {4, 3, 2, 1, 0},
         " Weeks  Prior to  1/31/91"},
        {"rolling months end today", 'M', 12, {}, {}, 13, 1, {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
         " Months  Prior to  3/91"},
        {"rolling days, a label every two", 'D', 5, {}, {}, 6, 2, {5, 3, 1}, " Days  Prior to  3/15/91"},
        {"rolling years", 'Y', 2, {}, {}, 3, 1, {2, 1, 0}, " Years  Prior to 1991"},
    };
    const GraphDate today = date(3, 15, 91);
    for (const Case& c : cases) {
        GraphRequest r = test::request(checkingGraph(), c.unit, {test::plot("E", "C")});
        r.rolling = c.rolling;
        r.start = c.start;
        r.end = c.end;
        EXPECT_EQ(timeAxisLabels(r, c.buckets, c.labelStep), c.labels) << c.what;
        EXPECT_EQ(chartCaption(r, c.buckets, today), c.caption) << c.what;
    }
}

TEST_F(ChartFixture, CaptionDatesFollowTheDateOrder) {
    GraphRequest r = test::request(checkingGraph(), 'D', {test::plot("E", "C")});
    r.start = date(3, 1, 91);
    r.end = date(3, 10, 91);
    settings.dateOrder = 1;
    EXPECT_EQ(chartCaption(r, 9, {}), " Days  from  2/ 3/91 to 10/ 3/91");
    settings.dateOrder = 2;
    EXPECT_EQ(chartCaption(r, 9, {}), " Days  from 91/ 3/ 2 to 91/ 3/10");
}

TEST_F(ChartFixture, AccumulationPolarityAndCuts) {
    GraphRequest r = test::request(checkingGraph(), 'M', {test::plot("E", "CD")});
    ValueTable& v = graphWork().values;

    // Oldest first: 10, 20, 30 in buckets 2, 1, 0.
    v[8][2] = 10, v[8][1] = 20, v[8][0] = 30;
    r.accumulate = 'Y';
    ChartValues shown = prepareChartValues(r, v, 2);
    EXPECT_EQ(shown.buckets, 3);
    EXPECT_EQ((std::vector<float>{v[8][2], v[8][1], v[8][0]}), (std::vector<float>{10, 30, 60}));
    EXPECT_DOUBLE_EQ(shown.maximum, 60);

    clearGraphTables();
    r.accumulate = 'N';
    v[8][0] = -45, v[8][1] = 100, v[0][0] = -500;
    r.polarity = '0';
    shown = prepareChartValues(r, v, 1);
    EXPECT_EQ(v[8][0], 45);
    EXPECT_EQ(v[8][1], 100);
    EXPECT_EQ(v[0][0], 500);
    EXPECT_DOUBLE_EQ(shown.minimum, 0);

    clearGraphTables();
    v[8][0] = -45, v[8][1] = 100;
    r.polarity = '-';
    shown = prepareChartValues(r, v, 1);
    EXPECT_EQ(v[8][0], 45);
    EXPECT_EQ(v[8][1], -100);
    EXPECT_DOUBLE_EQ(shown.minimum, -100);
    EXPECT_DOUBLE_EQ(shown.maximum, 45);

    // A rolling frame of 3 gathers five months and shows four.
    r.rolling = 3;
    EXPECT_EQ(prepareChartValues(r, v, 4).buckets, 4);
    // Four plots show at most 14 of the 38 buckets.
    r.rolling = 0;
    r.plotCount = 4;
    EXPECT_EQ(prepareChartValues(r, v, 37).buckets, 14);
    EXPECT_EQ(prepareChartValues(r, v, -5).buckets, 0);
}

// Draws a chart of the value table into REPORT.QVG and reads it back.
struct DrawnChart : ChartFixture {
    std::vector<std::string> lines;
    bool crlf = false;

    void draw(GraphRequest r, long lastBucket) {
        r.diskFile = "REPORT  ";
        graphWork().frame.lastBucket = lastBucket;
        nameFiles.accountNames[1] = "Family Checking";
        DrawChart(r);
        lines = test::chartLines(readFile(settings.dataPath + "REPORT.QVG"), &crlf);
    }
    // Column c (1-based) of line i.
    char at(std::size_t i, int c) const { return lines.at(i).at(static_cast<std::size_t>(c - 1)); }
};

TEST_F(DrawnChart, OnePlotOverThirtySixBuckets) {
    GraphRequest r = test::request(checkingGraph(), 'M', {test::plot("E", "D")});
    r.rolling = 36;
    for (int o = 0; o < 36; ++o) graphWork().values[8][o] = 10.0f * (o + 1);
    draw(r, 37);

    ASSERT_EQ(lines.size(), 33u);
    EXPECT_TRUE(crlf);
    EXPECT_EQ(lines[0], std::string(19, ' ') + "Checking Account:  Family Checking");
    // Maximum 360: ten steps of 4 in units of 10, rows going down by 2.
    for (int u = 2; u <= 22; ++u) EXPECT_EQ(lines[u - 1].size(), 78u) << "row " << u;
    EXPECT_EQ(lines[1].substr(0, 5), cp(" 40─▐"));
    EXPECT_EQ(lines[3], cp(" 36─▐") + " " + cp("█") + std::string(71, ' '));
    // Row 20: the buckets of 200 and more, every second column from 7.
    const std::string& row20 = lines[11];
    EXPECT_EQ(row20.substr(0, 5), cp(" 20─▐"));
    for (int o = 35; o >= 0; --o) {
        const int column = 7 + 2 * (35 - o);
        EXPECT_EQ(row20[column - 1], o >= 19 ? '\xDB' : ' ') << "bucket " << o;
        EXPECT_EQ(row20[column], ' ') << "after bucket " << o;
    }
    EXPECT_EQ(lines[21], cp("  0─▐") + std::string(73, '\xDF'));
    // A label every two buckets, under its bucket's column.
    std::string axis = cp(" │   ") + " ";
    for (int o = 35; o >= 1; o -= 2) axis += (o < 10 ? " " : "") + std::to_string(o) + (o > 1 ? "  " : "");
    EXPECT_EQ(lines[22], axis);
    EXPECT_EQ(lines[23], cp(" │") + std::string(21, ' ') + " Months  Prior to  3/91");
    EXPECT_EQ(lines[24], cp(" └── Dollars in 10's"));
    EXPECT_EQ(lines[25], "");
    EXPECT_EQ(lines[26], " LEGEND:");
    EXPECT_EQ(lines[27], "      " + cp("█ ") + "Entire Account      , D");
    EXPECT_EQ(lines[28], "        Expenditures are negative.");
}

TEST_F(DrawnChart, TwoPlotsOverTwelveBuckets) {
    GraphRequest r = test::request(checkingGraph(), 'M', {test::plot("E", "D"), test::plot("E", "C", " 4", 'B')});
    r.start = date(4, 1, 90);
    r.end = date(3, 31, 91);
    for (int o = 0; o < 12; ++o) {
        graphWork().values[8][o] = 10.0f * (o + 1);
        graphWork().values[9][o] = -5.0f * (o + 1);
    }
    draw(r, 11);
    // 120 and -60: steps of 2 in units of 10 from 12 down to -8.
    EXPECT_EQ(lines[1].substr(0, 5), cp(" 12─▐"));
    EXPECT_EQ(lines[13].substr(0, 5), cp("  0─▐"));
    EXPECT_EQ(lines[21].substr(0, 5), cp(" -8─▐"));
    // Row 1 (unlabelled): every bucket five columns, plot 1 doubled, plot 2 empty.
    std::string row1 = cp("   ─▐") + " ";
    for (int o = 11; o >= 0; --o) row1 += cp("██") + "   ";
    EXPECT_EQ(lines[12], row1);
    // Row 0: plot 2's bars (rounded to -1 and below from bucket 1 on) on the zero line.
    std::string row0 = cp("  0─▐") + "\xDF";
    for (int o = 11; o >= 0; --o) row0 += std::string("\xDF\xDF") + (o >= 1 ? "\xB0\xB0" : "\xDF\xDF") + "\xDF";
    EXPECT_EQ(lines[13], row0);
    // Labels centred under the two plots of their bucket.
    EXPECT_EQ(lines[22].substr(0, 14), cp(" │   ") + "   4    5");
    EXPECT_EQ(lines[26], " LEGEND:");
    EXPECT_EQ(lines[28], "      " + cp("░ ") + "Entire Account      , C");
}

TEST_F(DrawnChart, BudgetMarkersAndGridLines) {
    GraphRequest r = test::request(checkingGraph(), 'M', {test::plot("3", "MYC")});
    r.start = date(1, 1, 91);
    r.end = date(3, 31, 91);
    r.grid = 'Y';
    ValueTable& v = graphWork().values;
    v[8][0] = -400, v[8][1] = -300, v[8][2] = -600;
    v[0].fill(-500);  // monthly level
    v[0][2] = -950;
    v[4].fill(-950);  // yearly level
    draw(r, 2);
    // -950 .. 0: steps of 10 in units of 10 from 0 down to -100; buckets 2,
    // 1 and 0 at columns 22, 40 and 58, sixteen columns of fill after each.
    const std::string zero(16, '\xDF'), grid(16, '\xC4'), blank(16, ' ');
    const std::string bar = "\xDB\xDB", monthly = "\xF7\xF7", yearly = "\xF0\xF0";
    EXPECT_EQ(lines[1], cp("  0─▐") + zero + bar + zero + bar + zero + bar + zero);
    EXPECT_EQ(lines[11], cp("-50─▐") + grid + bar + grid + monthly + grid + monthly + grid);
    // Both markers in bucket 2: the monthly one wins.
    EXPECT_EQ(lines[20], cp("   ─▐") + blank + monthly + blank + yearly + blank + yearly + blank);
    EXPECT_EQ(lines[31], "      " + cp("≈ Monthly budget levels"));
    EXPECT_EQ(lines[32], "      " + cp("≡ Yearly  budget levels"));
}

TEST_F(DrawnChart, EmptyFrameDrawsAnEmptyChart) {
    GraphRequest r = test::request(checkingGraph(), 'D', {test::plot("E", "C")});
    r.start = date(3, 10, 91);
    r.end = date(3, 1, 91);
    draw(r, -9);
    ASSERT_EQ(lines.size(), 33u);
    EXPECT_EQ(lines[1].substr(0, 5), cp(" 10─▐"));
    EXPECT_EQ(lines[21], cp("  0─▐") + std::string(71, '\xDF'));
    EXPECT_EQ(lines[22], cp(" │   "));
}

TEST_F(DrawnChart, DiskFileInTheDataPathWithCrLf) {
    std::filesystem::create_directory("data");
    settings.dataPath = "data/";
    GraphRequest r = test::request(investmentGraph(), 'Y', {test::plot("E", "PS", "  ", 'X')});
    r.start = date(1, 1, 88);
    r.end = date(12, 31, 90);
    graphWork().values[8][1] = 1234.5f;
    draw(r, 2);
    EXPECT_TRUE(std::filesystem::exists("data/REPORT.QVG"));
    EXPECT_FALSE(std::filesystem::exists("REPORT.QVG"));
    EXPECT_TRUE(crlf);
    EXPECT_EQ(lines[0], std::string(29, ' ') + "Investment Account");
    // A style outside A-D draws as A.
    EXPECT_NE(lines[11].find('\xDB'), std::string::npos);
    EXPECT_EQ(lines[11].substr(0, 5), cp(" 10─▐"));
    EXPECT_EQ(lines.back(), "        Dollars per unit time.");
    EXPECT_EQ(graphSession.lineEnd, "\r");
    // The chart's tables are cleared after it.
    EXPECT_EQ(graphWork().values[8][1], 0.0f);
}

// A printer device name that is no known device ("LPT" from an empty port
// text) is a file in the current directory that each chart is added to; a
// chart file is written afresh.
TEST_F(DrawnChart, PrinterNameThatIsNoDeviceCollectsEveryChart) {
    GraphRequest r = test::request(checkingGraph(), 'M', {test::plot("E", "D")});
    r.rolling = 3;
    for (int round = 1; round <= 2; ++round) {
        graphWork().values[8][0] = 10.0f;
        draw(r, 4);
    }
    const std::vector<std::string> oneChart = lines;
    r.diskFile = std::string(8, ' ');
    r.output = 'P';
    r.device = "LPT";
    for (int round = 1; round <= 2; ++round) {
        graphWork().values[8][0] = 10.0f;
        graphWork().frame.lastBucket = 4;
        DrawChart(r);
    }
    std::vector<std::string> twoCharts = oneChart;
    twoCharts.insert(twoCharts.end(), oneChart.begin(), oneChart.end());
    EXPECT_EQ(test::chartLines(readFile("LPT")), twoCharts);
}

}  // namespace
}  // namespace qv
