// The gathering engine on its own: no screen is drawn, what it does is told
// through its callbacks, the index is kept for the account, and a data file
// another program holds stops it with the error number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error_traps.h"
#include "data/data_files.h"
#include "fault_test_support.h"
#include "graph/graph_engine.h"
#include "graph/graph_request.h"
#include "graph_test_support.h"
#include "platform/files.h"

namespace qv {
namespace {

using test::Rec;

struct GraphEngine : test::ProgramFixture {
    std::vector<std::string> told;
    GatherShow show;

    void SetUp() override {
        test::ProgramFixture::SetUp();
        console->clock = {1991, 6, 15, 10, 0, 0};
        // No screen: errors are counted, not shown.
        installErrorReport(nullptr);
        show.indexKept = [this] { told.push_back("kept"); };
        show.readingFile = [this] { told.push_back("reading"); };
        show.fileLocked = [this] { told.push_back("locked"); };
        show.outOfOrder = [this] { told.push_back("out of order"); };
        show.countingStarts = [this] { told.push_back("counting"); };
        show.recordCount = [this](long count) { told.push_back(std::to_string(count)); };
    }
    static GraphRequest deposits() {
        GraphRequest r = test::request(checkingGraph(), 'M', {test::plot("E", "D")});
        r.start = {1, 1, 91};
        r.end = {6, 30, 91};
        return r;
    }
    // Writes account 1's data file and opens it.
    void open(const std::vector<Rec>& records) {
        writeFile("7CHECK1.DAT", test::dataImage(records));
        ASSERT_TRUE(openDataFile(1, 1));
    }
    static bool screenBlank() {
        for (int row = 1; row <= 25; ++row)
            if (platform::screenText(row, 1, 80) != std::string(80, ' ')) return false;
        return true;
    }
};

// 100 deposits of 1.00 in each month of the frame, in date order.
std::vector<Rec> sixHundredDeposits(double amount) {
    std::vector<Rec> records;
    for (int i = 0; i < 600; ++i) records.push_back({'D', 1 + i / 100, 1 + i % 100 / 4, 91, amount});
    return records;
}

TEST_F(GraphEngine, TellsItsStepsAndKeepsTheIndexWithoutAScreen) {
    open(sixHundredDeposits(1));
    ASSERT_EQ(gatherGraphValues(deposits(), show), 0);
    EXPECT_EQ(told, (std::vector<std::string>{"reading", "locked", "counting", "256", "512", "600"}));
    EXPECT_EQ(graphSession.graphIndexAccount, 1);
    for (int b = 0; b < 6; ++b) EXPECT_EQ(graphWork().values[8][b], 100) << "bucket " << b;
    EXPECT_EQ(graphWork().frame.lastBucket, 5);
    EXPECT_TRUE(screenBlank());

    // The second graph of the account takes the index, not the changed file.
    told.clear();
    open(sixHundredDeposits(2));
    ASSERT_EQ(gatherGraphValues(deposits(), show), 0);
    EXPECT_EQ(told, (std::vector<std::string>{"kept", "counting", "256", "512", "600"}));
    EXPECT_EQ(graphWork().values[8][0], 100);
    EXPECT_TRUE(screenBlank());
}

TEST_F(GraphEngine, OutOfOrderToldOnceAndCallbacksMayBeLeftOut) {
    const std::vector<Rec> records = {{'D', 3, 1, 91, 1}, {'D', 1, 1, 91, 2}, {'D', 2, 1, 91, 4}, {'D', 1, 5, 91, 8}};
    open(records);
    ASSERT_EQ(gatherGraphValues(deposits(), show), 0);
    EXPECT_EQ(told, (std::vector<std::string>{"reading", "locked", "out of order", "counting", "4"}));

    releaseGraphIndex();
    open(records);
    ASSERT_EQ(gatherGraphValues(deposits()), 0);
    EXPECT_EQ(graphWork().values[8][5], 10);
    EXPECT_EQ(graphWork().frame.recordCount, 4);
}

TEST_F(GraphEngine, AFileHeldByAnotherProgramIsNotIndexed) {
    open({{'D', 3, 1, 91, 1}});
    {
        test::LockedByAnotherProgram other("7CHECK1.DAT", true);
        ASSERT_TRUE(other.holds());
        EXPECT_EQ(gatherGraphValues(deposits(), show), platform::kFileInUse);
        EXPECT_EQ(told, (std::vector<std::string>{"reading"}));
        // 100 (never indexed) and 99 (released) both mean no index held.
        EXPECT_TRUE(graphSession.graphIndexAccount == 99 || graphSession.graphIndexAccount == 100)
            << "index account " << graphSession.graphIndexAccount;
    }
    told.clear();
    ASSERT_TRUE(openDataFile(1, 1));
    ASSERT_EQ(gatherGraphValues(deposits(), show), 0);
    EXPECT_EQ(told, (std::vector<std::string>{"reading", "locked", "counting", "1"}));
    EXPECT_EQ(graphWork().values[8][3], 1);
}

}  // namespace
}  // namespace qv
