// Gathering a graph: the time frame, the graph index, the bucketing and the
// accumulation rules of checking and investment plots.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "data/data_files.h"
#include "graph/chart_output.h"
#include "graph/graph_chart.h"
#include "graph/graph_engine.h"
#include "graph/graph_gather.h"
#include "graph/graph_request.h"
#include "graph_test_support.h"
#include "screen/macro_files.h"
#include "screen/toolkit.h"

namespace qv {
namespace {

using test::Rec;

// Apart from the plain frame arithmetic, the tests here write a data file image, open it, gather
// through one request and then read the shared tables in graphWork() or the captured screen.
// Values are addressed as series and bucket, and bucket 0 is the newest period, so older records
// have higher bucket numbers. The index outlives a gathering: a test that gathers the same account
// again with new records has to call releaseGraphIndex() first, or the old records are graphed.
// The clock stands at 15 June 1991, which fixes where rolling frames end.
struct GatherFixture : test::ProgramFixture {
    void SetUp() override {
        test::ProgramFixture::SetUp();
        console->clock = {1991, 6, 15, 10, 0, 0};
    }
    // Writes the data file of the request's account, opens it and gathers.
    bool gather(const GraphRequest& r, const std::vector<Rec>& records) {
        // Investment graphs read one common file, while a checking graph reads the file that
        // carries its account number, so a request with another account needs its own file.
        writeFile(r.investment() ? "7INVEST.DAT" : "7CHECK" + std::to_string(r.account) + ".DAT",
                  test::dataImage(records));
        EXPECT_TRUE(openDataFile(r.account, 1));
        return GatherGraphData(r);
    }
    // Month buckets count back from June, so month m falls in bucket 6 - m: January is bucket 5,
    // March is 3 and June is 0. The expected cells of the tests that use this frame follow from
    // that.
    static GraphRequest firstHalfOf91(const GraphKind& kind, std::vector<GraphPlot> plots) {
        GraphRequest r = test::request(kind, 'M', std::move(plots));
        r.start = {1, 1, 91};
        r.end = {6, 30, 91};
        return r;
    }
};

// Months and years are measured in month numbers, 12 * year + month. Rolling 36 months from June
// 1991 runs from 12 * 88 + 5 = 1061 to 12 * 91 + 6 = 1098, so lastBucket is 37. Two rolling years
// span 35 months, and 35 / 12 gives lastBucket 2. Rolling 4 weeks start 34 days back, and 34 / 7
// gives 4.
TEST_F(GatherFixture, FrameOfEveryUnit) {
    auto day = [](int m, int d, int y) { return timeNumber('D', m, d, y); };
    struct Case {
        const char* what;
        char unit;
        int rolling;
        GraphDate start, end;
        // lastBucket is the highest bucket index, not a count: a frame with lastBucket 8 has nine
        // buckets. It turns negative when the end lies before the start.
        long frameStart, frameEnd, lastBucket;
    };
    const GraphDate today{6, 15, 91};
    const Case cases[] = {
        {"days from the day after the start", 'D', 0, {3, 1, 91}, {3, 10, 91}, day(3, 2, 91), day(3, 10, 91), 8},
        {"rolling days", 'D', 10, {}, {}, day(6, 15, 91) - 11, day(6, 15, 91), 11},
        {"weeks back from the end day", 'W', 0, {1, 1, 91}, {1, 31, 91}, day(1, 1, 91), day(1, 31, 91), 4},
        {"rolling weeks", 'W', 4, {}, {}, day(6, 15, 91) - 34, day(6, 15, 91), 4},
        {"rolling 36 months", 'M', 36, {}, {}, 12 * 88 + 5, 12 * 91 + 6, 37},
        {"months of the dates", 'M', 0, {10, 1, 90}, {3, 31, 91}, 12 * 90 + 10, 12 * 91 + 3, 5},
        {"rolling years", 'Y', 2, {}, {}, 12 * 89 + 1, 12 * 92, 2},
        {"January of the start year to December of the end year", 'Y', 0, {1, 1, 88}, {12, 31, 90},
         12 * 88 + 1, 12 * 91, 2},
        {"an end before the start", 'M', 0, {3, 1, 91}, {1, 1, 91}, 12 * 91 + 3, 12 * 91 + 1, -2},
    };
    for (const Case& c : cases) {
        const GraphFrame f = graphFrame(c.unit, c.rolling, today, c.start, c.end);
        EXPECT_EQ(f.start, c.frameStart) << c.what;
        EXPECT_EQ(f.end, c.frameEnd) << c.what;
        EXPECT_EQ(f.lastBucket, c.lastBucket) << c.what;
    }
    // Eleven days back from the first day of year 0 would run below the day numbers, so the start
    // is expected to be held at 0.
    EXPECT_EQ(graphFrame('D', 10, {1, 1, 0}, {}, {}).start, 0) << "a rolling day frame starts at day 0 at the latest";
}

TEST_F(GatherFixture, BucketsOfWeeksAndYears) {
    GraphRequest weeks = test::request(checkingGraph(), 'W', {test::plot("E", "D")});
    weeks.start = {1, 1, 91};
    weeks.end = {1, 31, 91};
    // A week bucket is the distance to the end day divided by 7. From 31 January, the 25th is 6
    // days back and lands in bucket 0, the 24th is 7 days back and opens bucket 1, and the 1st is
    // 30 days back in bucket 4. The record of 1 February is past the end and is not counted.
    ASSERT_TRUE(gather(weeks, {{'D', 1, 1, 91, 1}, {'D', 1, 24, 91, 4}, {'D', 1, 25, 91, 2}, {'D', 2, 1, 91, 8}}));
    EXPECT_EQ(graphWork().values[8][4], 1);
    EXPECT_EQ(graphWork().values[8][0], 2);
    EXPECT_EQ(graphWork().values[8][1], 4);
    EXPECT_EQ(graphWork().frame.recordCount, 3);

    // Both halves use the same account, so without this the yearly graph would be built from the
    // index of the January records.
    releaseGraphIndex();
    GraphRequest years = test::request(checkingGraph(), 'Y', {test::plot("E", "D")});
    years.start = {1, 1, 88};
    years.end = {12, 31, 90};
    ASSERT_TRUE(gather(years, {{'D', 12, 31, 87, 1}, {'D', 1, 1, 88, 2}, {'D', 6, 1, 89, 8}, {'D', 12, 31, 90, 4}}));
    // Both edges of the frame are included: 1 January 1988 is 35 months before December 1990, and
    // 35 / 12 gives bucket 2. June 1989 is 18 months back, bucket 1. The record of 31 December
    // 1987 falls just outside, which leaves a count of 3.
    EXPECT_EQ(graphWork().values[8][2], 2);
    EXPECT_EQ(graphWork().values[8][1], 8);
    EXPECT_EQ(graphWork().values[8][0], 4);
    EXPECT_EQ(graphWork().frame.recordCount, 3);
}

TEST_F(GatherFixture, TwoDigitYearsOfTheDateKey) {
    GraphRequest r = test::request(checkingGraph(), 'M', {test::plot("E", "D")});
    r.start = {1, 1, 5};
    r.end = {12, 31, 5};
    // Year 50 must not be taken for year 5. The frame covers the twelve months of year 5, so
    // January is bucket 11 and the second record stays out.
    ASSERT_TRUE(gather(r, {{'D', 1, 1, 5, 7}, {'D', 1, 1, 50, 9}}));
    EXPECT_EQ(graphWork().values[8][11], 7);
    EXPECT_EQ(graphWork().frame.recordCount, 1);
}

// A range of buckets of one series and its value.
struct Cells {
    // Both ends of the range are included. Cells that no entry names are expected to be 0.
    int series, from, to;
    float value;
};

TEST_F(GatherFixture, CheckingAccumulation) {
    struct Case {
        const char* what;
        std::vector<Rec> records;
        std::vector<GraphPlot> plots;
        // One character per chosen sub-account, holding its number as a byte value; a single zero
        // byte selects them all.
        std::string selection;
        // A budget level fills its bucket and the newer ones until the next level replaces it.
        // With 500 in January and 600 in March, series 0 holds -500 in buckets 5 and 4 and -600 in
        // 3 to 0. Monthly levels of the first plot go to series 0, yearly levels to series 4 and
        // ordinary amounts to series 8.
        std::vector<Cells> expected;
        // Counts the records inside the frame even when no plot takes them: the sub-account case
        // counts 2 although one deposit is added, and the balance case counts 5 although the P
        // record adds nothing, since 100 - 45 + 1.5 - 20 = 36.5.
        long count;
    };
    // The length has to be given, because a string built from the literal "\0" would stop at the
    // zero byte and be empty.
    const std::string all(1, '\0');
    const std::vector<Case> cases = {
        {"a check is an expense", {{'C', 3, 10, 91, 45}}, {test::plot("E", "C")}, all, {{8, 3, 3, -45}}, 1},
        {"average balance: checks, deposits, interest, withdrawals",
         {{'D', 3, 1, 91, 100}, {'C', 3, 2, 91, 45}, {'P', 3, 3, 91, 10}, {'I', 3, 4, 91, 1.5}, {'W', 3, 5, 91, 20}},
         {test::plot("E", "B")}, all, {{8, 3, 3, 36.5}}, 5},
        {"a split counts as its main kind; parts of splits do not count",
         {{'S', 4, 5, 91, 20, 0, 1, 'N', 'C'}, {'C', 4, 6, 91, 30, 0, 1, 'N', 'S'}, {'D', 4, 7, 91, 50, 0, 1, 'N', 'B'}},
         {test::plot("E", "CD")}, all, {{8, 2, 2, -20}}, 3},
        {"budget levels inside the frame, from their bucket on",
         {{'B', 1, 1, 91, 500, 3, 1, 'M'}, {'B', 2, 1, 91, 900, 3, 1, 'Y'}, {'B', 3, 1, 91, 600, 3, 1, 'M'}},
         {test::plot("3", "MC"), test::plot("E", "MYC")}, all, {{0, 4, 5, -500}, {0, 0, 3, -600}}, 3},
        {"budget levels carried in from before the frame",
         {{'B', 11, 1, 90, 400, 3, 2, 'M'}, {'B', 12, 1, 90, 1200, 3, 2, 'Y'}, {'B', 3, 1, 91, 1500, 3, 1, 'Y'}},
         {test::plot("3", "Y"), test::plot("3", "C")}, all, {{4, 4, 37, -1200}, {4, 0, 3, -1500}}, 1},
        {"the selected sub-accounts only", {{'D', 2, 1, 91, 10, 0, 1}, {'D', 2, 2, 91, 20, 0, 2}},
         {test::plot("E", "D")}, std::string(1, '\2'), {{8, 4, 4, 20}}, 2},
        {"a group plot takes its own group", {{'C', 5, 1, 91, 7, 4}, {'C', 5, 2, 91, 9, 5}, {'R', 5, 3, 91, 3, 4}},
         {test::plot("4", "CR"), test::plot("E", "R")}, all, {{8, 1, 1, -4}, {9, 1, 1, 3}}, 3},
        {"records outside the frame, deleted records and memos",
         {{'D', 12, 31, 90, 2}, {'Z', 3, 1, 91, 4}, {'M', 3, 1, 91, 8}, {'D', 7, 1, 91, 1}}, {test::plot("E", "DZM")},
         all, {}, 0},
        {"dates with month 0 or day 40", {{'C', 0, 5, 91, 10}, {'C', 3, 40, 91, 10}}, {test::plot("E", "C")}, all,
         {{8, 3, 3, -10}}, 1},
    };
    for (const Case& c : cases) {
        // The cases share one account, so the index of the case before would otherwise answer for
        // this one.
        releaseGraphIndex();
        GraphRequest r = firstHalfOf91(checkingGraph(), c.plots);
        r.selection = c.selection;
        ASSERT_TRUE(gather(r, c.records)) << c.what;
        ValueTable expected{};
        for (const Cells& e : c.expected)
            for (int b = e.from; b <= e.to; ++b) expected[e.series][b] = e.value;
        // The whole table is compared, not just the named cells, so an amount that leaks into
        // another series or beyond the frame fails too. A yearly level carried in from before the
        // frame is expected up to bucket 37, although this frame ends at bucket 5.
        for (int s = 0; s < kSeries; ++s)
            for (int b = 0; b < kBuckets; ++b)
                EXPECT_EQ(graphWork().values[s][b], expected[s][b]) << c.what << ": series " << s << " bucket " << b;
        EXPECT_EQ(graphWork().frame.recordCount, c.count) << c.what;
    }
}

TEST_F(GatherFixture, InvestmentCurrentValueAndAddingRule) {
    GraphRequest r = firstHalfOf91(investmentGraph(), {test::plot("1", "C"), test::plot("E", "PS"),
                                                       test::plot("2", "P"), test::plot("1", "F")});
    ASSERT_TRUE(gather(r, {
                              {'P', 1, 15, 90, 10, 1, 0, 'N', 0, 100},  // 100 shares at 10, before the frame
                              {'P', 2, 15, 90, 50, 2, 0, 'N', 0, 10},   // another account
                              {'C', 3, 10, 91, 12, 1, 0, 'N', 0, 1},    // price 12: the catch-up starts here
                              {'P', 4, 2, 91, 50, 2, 0, 'N', 0, 2},
                              {'S', 5, 20, 91, 12, 1, 0, 'N', 0, 50},   // 50 shares sold
                              {'F', 6, 1, 91, 5, 1},
                          }));
    const auto& v = graphWork().values;
    // Current value is shares held times the last price. The 100 shares bought before the frame
    // show nothing until the price of March: 100 * 12 = 1200, which carries over April. The sale
    // in May leaves 50 * 12 = 600, which carries over June.
    EXPECT_EQ((std::vector<float>{v[8][5], v[8][4], v[8][3], v[8][2], v[8][1], v[8][0]}),
              (std::vector<float>{0, 0, 1200, 1200, 600, 600}));
    // Purchases and sales add shares times price in their own bucket and are not carried on: the
    // sale gives -(50 * 12) = -600, the April purchase 2 * 50 = 100. The purchases of 1990 add
    // nothing here.
    EXPECT_EQ(v[9][1], -600);
    EXPECT_EQ(v[9][2], 100);
    EXPECT_EQ(v[10][2], 100);
    EXPECT_EQ(v[11][0], -5);
    EXPECT_EQ(graphWork().frame.recordCount, 4);
    // The position is brought up to date with the shares from before the frame once, then follows
    // the records: 100 bought less 50 sold.
    EXPECT_TRUE(graphWork().positions[0].caughtUp);
    EXPECT_DOUBLE_EQ(graphWork().positions[0].shares, 50);
}

TEST_F(GatherFixture, OutOfOrderNoticeOncePerReading) {
    GraphRequest r = firstHalfOf91(checkingGraph(), {test::plot("E", "D")});
    // The dates step back twice, but just one key is supplied. A second notice would find no key
    // and end the test with an exception.
    console->type("x");
    ASSERT_TRUE(gather(r, {{'D', 3, 1, 91, 1}, {'D', 1, 1, 91, 1}, {'D', 2, 1, 91, 1}, {'D', 1, 5, 91, 1}}));
    EXPECT_TRUE(console->keys.empty());
    EXPECT_EQ(graphWork().frame.recordCount, 4);

    // A deleted record between two dates breaks the comparison: no notice
    // (a notice would wait for a key that is not there).
    releaseGraphIndex();
    EXPECT_TRUE(gather(r, {{'D', 3, 1, 91, 1}, {'Z', 3, 2, 91, 1}, {'D', 1, 1, 91, 1}}));
}

TEST_F(GatherFixture, IndexKeptForTheSameAccount) {
    GraphRequest r = firstHalfOf91(checkingGraph(), {test::plot("E", "D")});
    ASSERT_TRUE(gather(r, {{'D', 3, 1, 91, 10}, {'D', 4, 1, 91, 20}}));
    EXPECT_EQ(platform::screenText(12, 29, 19), "Reading entire file");
    EXPECT_EQ(platform::screenText(16, 29, 19), "Records Free: 32695");
    EXPECT_EQ(platform::screenText(19, 29, 24), "Records in time frame: 2");
    EXPECT_EQ(graphSession.graphIndexAccount, 1);

    // The file changes, but the second graph uses the index.
    ClearScreen();
    ASSERT_TRUE(gather(r, {{'D', 3, 1, 91, 11}, {'D', 4, 1, 91, 21}}));
    EXPECT_EQ(platform::screenText(12, 29, 21), "Index still in memory");
    // The free record line belongs to the reading of the file, so it stays blank when the index is
    // reused.
    EXPECT_EQ(platform::screenText(16, 29, 13), std::string(13, ' '));
    // Still 10 and not 11: the amounts come from the index as well, not just the dates.
    EXPECT_EQ(graphWork().values[8][3], 10);

    GraphRequest other = r;
    other.account = 2;
    ClearScreen();
    ASSERT_TRUE(gather(other, {{'D', 3, 1, 91, 5}}));
    EXPECT_EQ(platform::screenText(12, 29, 19), "Reading entire file");
    EXPECT_EQ(graphWork().values[8][3], 5);
    // Gathering another account replaces the index; one account is held at a time.
    EXPECT_EQ(graphSession.graphIndexAccount, 2);
}

// The status window reaches the terminal before the work it tells of: the
// whole file read for a new index, the count of the records in the frame
// also when the index was already in memory.
TEST_F(GatherFixture, TheStatusWindowShowsWhileTheWorkIsDone) {
    struct Watching : platform::MemoryConsole {
        std::vector<std::string> shown;
        // Copies the status and count lines at the moment they reach the terminal, so the order of
        // output and work can be checked afterwards.
        void present(const platform::ScreenBuffer&) override {
            shown.push_back(platform::screenText(12, 29, 21) + "|" + platform::screenText(19, 29, 24));
        }
    };
    auto backend = std::make_unique<Watching>();
    // The reference has to be taken before the move empties the pointer; the installed console
    // keeps the object alive.
    Watching& watching = *backend;
    platform::installConsole(std::move(backend));
    GraphRequest r = firstHalfOf91(checkingGraph(), {test::plot("E", "D")});
    ASSERT_TRUE(gather(r, {{'D', 3, 1, 91, 10}}));
    // Gathers again without rewriting the file, which takes the path of the index already in
    // memory.
    ASSERT_TRUE(GatherGraphData(r));
    const std::vector<std::string> expected = {
        "Reading entire file  |                        ",
        "Reading entire file  |Records in time frame: 0",
        "Reading entire file  |Records in time frame: 1",
        "Index still in memory|Records in time frame: 0",
        "Index still in memory|Records in time frame: 1",
    };
    EXPECT_EQ(watching.shown, expected);
}

TEST_F(GatherFixture, NoPlotNoGraph) {
    GraphRequest r = firstHalfOf91(checkingGraph(), {});
    r.diskFile = "REPORT  ";
    // A leftover value shows that the tables are cleared even when the graph is refused.
    graphWork().values[8][0] = 5;
    // A named macro and a disk file are both set up, so that the refusal can be seen to write
    // neither of them.
    macroName() = "MINE";
    writeFile("MINE.CGM", "");
    console->type("x");
    EXPECT_FALSE(gather(r, {{'D', 3, 1, 91, 10}}));
    EXPECT_EQ(console->tones, (std::vector<std::pair<int, double>>{{1000, 1}, {3000, 1}}));
    EXPECT_TRUE(console->keys.empty());
    EXPECT_EQ(graphWork().values[8][0], 0);
    EXPECT_FALSE(std::filesystem::exists("REPORT.QVG"));
    EXPECT_EQ(readFile("MINE.CGM"), "");
}

TEST_F(GatherFixture, EdgeFilesDrawAChart) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<Rec> big;
    // Builds valid dates in ascending order: 10900 records a year, 909 a month and 33 a day. Days
    // stop at 28, since 908 / 33 is 27, so every month has them. Deposits and checks alternate.
    for (int i = 0; i < 32698; ++i)
        big.push_back({i % 2 ? 'C' : 'D', 1 + i % 10900 / 909, 1 + i % 10900 % 909 / 33, 89 + i / 10900, 9999999.99});
    struct Case {
        const char* what;
        std::vector<Rec> records;
    };
    const std::vector<Case> cases = {
        {"no records", {}},
        {"one record", {{'D', 3, 1, 91, 10}}},
        {"all deleted", {{'Z', 3, 1, 91, 10}, {'Z', 4, 1, 91, 10}}},
        {"all amounts 0", {{'D', 3, 1, 91, 0}, {'C', 4, 1, 91, 0}}},
        {"impossible amounts", {{'D', 3, 1, 91, nan}, {'C', 4, 1, 91, 1e300}, {'D', 5, 1, 91, -1e300}}},
        {"bad dates", {{'D', 13, 0, 0, 5}, {'D', 0, 1, 91, 5}, {'C', 3, 40, 91, 5}, {'D', 255, 255, 255, 5}}},
        {"32,698 records of the largest amount", big},
    };
    for (const Case& c : cases) {
        releaseGraphIndex();
        GraphRequest r = test::request(checkingGraph(), 'M', {test::plot("E", "CD")});
        // Rolling 36 months from the fixed clock covers May 1988 to June 1991, and accumulation
        // then sums the huge amounts from bucket to bucket.
        r.rolling = 36;
        r.accumulate = 'Y';
        r.diskFile = "EDGE    ";
        // A plot is enough for the gathering to succeed; having no usable records is not a
        // refusal.
        ASSERT_TRUE(gather(r, c.records)) << c.what;
        DrawChart(r);
        const auto lines = test::chartLines(readFile("EDGE.QVG"));
        // The chart file has the same number of lines whatever the data, so a value that breaks
        // the scaling or the layout shows up here.
        EXPECT_EQ(lines.size(), 33u) << c.what;
    }
}

}  // namespace
}  // namespace qv
