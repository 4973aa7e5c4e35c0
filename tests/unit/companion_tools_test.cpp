// quorvale-data against the readers its output is made for: the real
// hledger, ledger and bean-check, on data files that the program's own
// import and transfer changed, and the demo's investments against the value
// that the program's investment graph gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "common/error_traps.h"
#include "companion/data_command.h"
#include "companion_test_support.h"
#include "data/data_files.h"
#include "exchange/import_engine.h"
#include "exchange/transfer_engine.h"
#include "graph/graph_engine.h"
#include "graph/graph_request.h"
#include "graph_test_support.h"

namespace qv {
namespace {

using test::R;

struct CompanionTools : test::ProgramFixture {
    void SetUp() override {
        test::ProgramFixture::SetUp();
        installErrorReport(nullptr);
    }
    // quorvale-data's output and exit status; what it tells on its error
    // stream must be nothing.
    static std::pair<std::string, int> run(const std::vector<std::string>& args) {
        std::ostringstream out, err;
        const int status = companion::runDataCommand(args, out, err);
        EXPECT_EQ(err.str(), "") << args[0];
        return {out.str(), status};
    }
    // A report written to a file, for a reader that takes it from there.
    static std::string written(const std::string& name, const std::vector<std::string>& args) {
        const auto [text, status] = run(args);
        EXPECT_EQ(status, 0) << args[0];
        writeFile(name, text);
        return name;
    }
    // Account -> balance of a CSV of hledger's balance report.
    static std::map<std::string, std::string> hledgerBalances(const std::string& journal) {
        std::map<std::string, std::string> balances;
        std::istringstream csv(test::outputOf("hledger -f " + journal + " balance --flat --no-total -O csv"));
        std::string line;
        std::getline(csv, line);
        while (std::getline(csv, line)) {
            const std::size_t comma = line.find("\",\"");
            if (comma != std::string::npos) balances[line.substr(1, comma - 1)] = line.substr(comma + 3, line.size() - comma - 4);
        }
        return balances;
    }
    // The account of sub-account 1 of account 1 holds 5340.96 by its records, as
    // its start record says on 01/31/24.
    void writeAccount() {
        writeFile("ACCOUNT.QV7", "\"Home\"\r\n");
        writeFile("7SUBNM1.DAT", test::nameImage({"Joint"}));
        writeFile("7CHECK1.DAT", test::recordsImage({{.kind = 'O', .month = 1, .day = 1, .amount = 5000, .payee = "Opening"},
                                                     {.kind = 'D', .month = 1, .day = 10, .amount = 400.96, .payee = "Pay"},
                                                     {.kind = 'C', .month = 1, .day = 20, .amount = 60, .check = 100,
                                                      .payee = "Grocer"}}));
        writeFile("7INITC1.DAT", test::startImage({{1, 5340.96, "01/31/24"}}));
    }
};

// After an ordinary import the start record holds 0, which is not known: the
// balance is the records', the old balance plus the imported lines, in
// hledger, ledger and beancount alike; check warns of the 0.
TEST_F(CompanionTools, AnImportKeepsTheBalanceOfTheRecords) {
    writeAccount();
    writeFile("IN.TXT", "\"C\",2,3,24,101,\"N\",\"N\",0,1,\"Grocer\",12.5,\"\"\r\n"
                        "\"D\",2,5,24,0,\"N\",\"N\",0,1,\"Pay\",20,\"\"\r\n");
    ASSERT_EQ(importRecords({.account = 1, .receivingPath = "", .inputName = "IN.TXT"}).records, 2);
    int month = 0;
    ASSERT_EQ(startValuesOf(readFile("7INITC1.DAT"), month).balance, 0);

    const std::string journal = written("home.journal", {"journal"});
    EXPECT_EQ(std::system(("hledger -f " + journal + " check --strict").c_str()), 0);
    EXPECT_EQ(hledgerBalances(journal)["assets:checking:Home:Joint"], "5348.46 USD");
    EXPECT_NE(test::outputOf("ledger -f " + journal + " --strict balance assets").find("5348.46 USD"), std::string::npos);
    const std::string bean = written("home.beancount", {"beancount"});
    EXPECT_EQ(std::system(("bean-check " + bean).c_str()), 0);
    EXPECT_NE(test::outputOf("bean-query -f csv " + bean + " \"SELECT sum(number) WHERE account ~ 'Joint'\"")
                  .find("5348.46"),
              std::string::npos);

    const std::string warning =
        "7INITC1.DAT record 1: warning: balance 0.00, not known (as an import leaves it); the records give 5340.96 on "
        "2024-01-31\n";
    EXPECT_EQ(run({"check"}), std::make_pair(warning, 0));
    EXPECT_EQ(run({"check", "--strict"}), std::make_pair(warning, 1));
}

// Records moved to an archive leave the start balance above what is left:
// the difference is an opening balance, named in a comment, and check
// --strict finds the cut balance.
TEST_F(CompanionTools, AnArchiveLeavesAnOpeningBalance) {
    writeAccount();
    std::filesystem::create_directory("archive");
    TransferRequest move;
    move.selection.account = 1;
    move.selection.byRecordNumber = true;
    move.selection.firstRecord = 3;
    move.selection.lastRecord = 4;
    move.selection.deleteRecords = true;
    move.destinationAccount = 1;
    move.destinationPath = "archive/";
    ASSERT_EQ(transferRecords(move).records, 2);

    const std::string journal = written("home.journal", {"journal"});
    EXPECT_NE(readFile(journal).find("    ; 7INITC1.DAT record 1: balance 5340.96 on 2024-01-31, the records up to "
                                     "that date give -60.00\n"),
              std::string::npos);
    EXPECT_EQ(std::system(("hledger -f " + journal + " check --strict").c_str()), 0);
    EXPECT_EQ(hledgerBalances(journal)["assets:checking:Home:Joint"], "5340.96 USD");
    EXPECT_NE(test::outputOf("ledger -f " + journal + " --strict balance assets").find("5340.96 USD"), std::string::npos);
    const std::string bean = written("home.beancount", {"beancount"});
    EXPECT_EQ(std::system(("bean-check " + bean).c_str()), 0);

    const std::string cut = "7INITC1.DAT record 1: warning: balance 5340.96 on 2024-01-31, the records give -60.00 "
                            "(records moved away, or a balance of its own)\n";
    EXPECT_EQ(run({"check", "--strict"}), std::make_pair(cut, 1));
}

// The demo's investments in hledger (-V) and ledger (-V) at the end of each
// month of a graph of 38 months are the current values that the graph of each
// investment account shows.
TEST_F(CompanionTools, DemoInvestmentsAtTheValueOfTheGraph) {
    ASSERT_EQ(std::system(QV_MKDATA " " QV_DEMO_DATA " . >/dev/null"), 0);
    const char* const accounts[] = {"Growth Fund", "Bond Income Fund", "Blue Chip Stock", "Money Market"};
    ASSERT_TRUE(openDataFile(0, 1));
    GraphRequest r = test::request(investmentGraph(), 'M',
                                   {test::plot("1", "C"), test::plot("2", "C"), test::plot("3", "C"), test::plot("4", "C")});
    r.start = {2, 1, 23};
    r.end = {3, 31, 26};
    ASSERT_EQ(gatherGraphValues(r), 0);
    ASSERT_EQ(graphWork().frame.lastBucket, 37);

    const std::string journal = written("invest.journal", {"journal", "--investments"});
    EXPECT_EQ(std::system(("hledger -f " + journal + " check --strict").c_str()), 0);
    // Month-end values from 2023-02 (bucket 37) to 2026-03 (bucket 0).
    std::istringstream csv(test::outputOf("hledger -f " + journal +
                                          " balance -V -M -H -b 2023-02-01 -e 2026-04-01 -O csv assets:investments"));
    std::map<std::string, std::vector<double>> hledger;
    for (std::string line; std::getline(csv, line);) {
        std::vector<std::string> cells;
        std::istringstream row(line);
        for (std::string cell; std::getline(row, cell, ',');) cells.push_back(cell.substr(1, cell.size() - 2));
        if (cells.size() != 39 || cells[0].rfind("assets:investments:", 0) != 0) continue;
        for (std::size_t m = 1; m < cells.size(); ++m) hledger[cells[0].substr(19)].push_back(std::atof(cells[m].c_str()));
    }
    for (int k = 0; k < 4; ++k) {
        ASSERT_EQ(hledger[accounts[k]].size(), 38u) << accounts[k];
        for (int b = 0; b < 38; ++b)
            EXPECT_NEAR(graphWork().values[static_cast<std::size_t>(8 + k)][static_cast<std::size_t>(b)],
                        hledger[accounts[k]][static_cast<std::size_t>(37 - b)], 0.011)
                << accounts[k] << ", bucket " << b;
    }
    // ledger, at the end of each quarter.
    for (int b = 0; b < 38; b += 3) {
        const int month = 12 * 26 + 3 - b;  // of bucket b, 12 x year + month
        const int next = month + 1;
        char end[32];  // room for any int the compiler must allow for
        std::snprintf(end, sizeof end, "%04d-%02d-01", 2000 + (next - 1) / 12, (next - 1) % 12 + 1);
        const std::string out =
            test::outputOf("ledger -f " + journal + " balance -V --flat --no-total --end " + end + " assets:investments");
        for (int k = 0; k < 4; ++k) {
            const std::size_t at = out.find(std::string("assets:investments:") + accounts[k] + "\n");
            const float graph = graphWork().values[static_cast<std::size_t>(8 + k)][static_cast<std::size_t>(b)];
            if (at == std::string::npos) {
                EXPECT_EQ(graph, 0) << accounts[k] << " before " << end;
                continue;
            }
            const std::size_t lineStart = out.rfind('\n', at) == std::string::npos ? 0 : out.rfind('\n', at) + 1;
            EXPECT_NEAR(graph, std::atof(out.c_str() + lineStart), 0.011) << accounts[k] << " before " << end;
        }
    }
}

}  // namespace
}  // namespace qv
