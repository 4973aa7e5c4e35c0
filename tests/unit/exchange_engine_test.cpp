// The export, import and transfer engines on their own: requests filled
// in by the test, no form, and a screen that stays as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/record.h"
#include "exchange/export_engine.h"
#include "exchange/import_engine.h"
#include "exchange/transfer_engine.h"
#include "exchange_test_support.h"
#include "platform/memory_backend.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::makeRecord;

// Account 1 gets a small ledger with the record shapes that matter to an exchange: a check
// followed by its memo, a split part followed by its main record, and a deposit in another
// sub-account. The two split records share date, group and check number, and each carries the kind
// of the other in mainKind. Tests write to account 2 or to another directory and read the files
// back.
struct ExchangeEngine : test::ProgramFixture {
    std::vector<record> ledger = {
        makeRecord({.kind = 'C', .month = 3, .day = 1, .year = 91, .amount = 20, .payee = "Check", .group = 2,
                    .check = 101}),
        makeRecord({.kind = 'M', .month = 3, .day = 1, .year = 91, .payee = "Its memo", .group = 2}),
        makeRecord({.kind = 'S', .month = 3, .day = 9, .year = 91, .amount = 30, .payee = "Part", .group = 4,
                    .check = 102, .mainKind = 'C'}),
        makeRecord({.kind = 'C', .month = 3, .day = 9, .year = 91, .amount = 30, .payee = "Whole", .group = 4,
                    .check = 102, .mainKind = 'S'}),
        makeRecord({.kind = 'D', .month = 4, .day = 2, .year = 91, .amount = 500, .payee = "Deposit", .group = 9,
                    .subAccount = 2}),
    };

    void SetUp() override {
        ProgramFixture::SetUp();
        writeFile("7CHECK1.DAT", test::dataImage(ledger));
    }

    // Data records start at record 3 of the file, and 99999 lies far beyond the five used here, so
    // the range takes in the whole ledger.
    static Selection everyRecord(int account) {
        Selection selection;
        selection.account = account;
        selection.byRecordNumber = true;
        selection.firstRecord = 3;
        selection.lastRecord = 99999;
        return selection;
    }
    // A snapshot of all 25 rows, compared before and after to show that nothing was drawn.
    static std::vector<std::string> screenRows() {
        std::vector<std::string> rows;
        for (int row = 1; row <= 25; ++row) rows.push_back(platform::screenRow(row));
        return rows;
    }
    // Unlike an export, this keeps memos: it is a way to compare lists of records as text.
    static std::string exportLines(const std::vector<record>& records, bool delimited) {
        std::string text;
        for (const record& r : records) text += exportLine(r, delimited, false);
        return text;
    }
};

// An export read back by the import gives the same export again; neither
// engine draws.
TEST_F(ExchangeEngine, AnExportImportedBackExportsAlike) {
    for (const bool delimited : {true, false}) {
        // The second format has to start without the records and start record that the first one
        // left in account 2.
        fs::remove("7CHECK2.DAT");
        fs::remove("7INITC2.DAT");
        const auto screen = screenRows();
        const ExchangeResult exported = exportRecords(
            {.selection = everyRecord(1), .sourcePath = "", .delimited = delimited, .outputName = "OUT.TXT"});
        EXPECT_EQ(exported.end, ExchangeEnd::Done);
        EXPECT_EQ(exported.records, 4) << "every record but the memo";

        const ExchangeResult imported =
            importRecords({.account = 2, .receivingPath = "", .delimited = delimited, .inputName = "OUT.TXT"});
        EXPECT_EQ(imported.end, ExchangeEnd::Done);
        EXPECT_EQ(imported.records, 4);
        EXPECT_TRUE(fs::exists("7INITC2.DAT")) << "the start record is written";

        const ExchangeResult again = exportRecords(
            {.selection = everyRecord(2), .sourcePath = "", .delimited = delimited, .outputName = "AGAIN.TXT"});
        EXPECT_EQ(again.end, ExchangeEnd::Done);
        // Comparing two exports leaves out the memo, which was never written to the first file and
        // so cannot reach account 2.
        EXPECT_EQ(readFile("AGAIN.TXT"), readFile("OUT.TXT")) << delimited;
        EXPECT_EQ(screenRows(), screen) << "nothing is drawn";
    }
}

// A bad line goes to the caller's question; its answer decides.
TEST_F(ExchangeEngine, TheCallerDecidesAboutABadLine) {
    std::string bad = exportLine(ledger[0], true, false);
    // Turns the month from 3 into 13. The date follows the kind at the front of the line, so the
    // first match is the date.
    bad.replace(bad.find(",3,1,"), 5, ",13,1,");
    writeFile("IN.TXT", exportLine(ledger[0], true, false) + bad + exportLine(ledger[4], true, false));
    struct Case {
        const char* what;
        bool ask;
        LineAnswer answer;
        ExchangeEnd end;
        long records;
        bool startWritten;
    };
    // The start record is written when the import runs to its end and not when it is abandoned. In
    // the last case the answer is never used, because no question is installed.
    const Case cases[] = {
        {"skipped", true, LineAnswer::Skip, ExchangeEnd::Done, 2, true},
        {"abandoned: what was stored stays", true, LineAnswer::Abandon, ExchangeEnd::Stopped, 1, false},
        {"nobody to ask abandons", false, LineAnswer::Skip, ExchangeEnd::Stopped, 1, false},
    };
    for (const Case& c : cases) {
        fs::remove("7CHECK2.DAT");
        fs::remove("7INITC2.DAT");
        std::vector<std::string> asked;
        int done = 0;
        // Both callbacks stay empty unless the case asks, and an import without them must give up
        // at the bad line by itself.
        ImportCallbacks callbacks;
        if (c.ask) {
            callbacks.askAboutLine = [&](long lineNumber, const std::string& message) {
                asked.push_back(std::to_string(lineNumber) + " " + message);
                return c.answer;
            };
            callbacks.doneAsking = [&] { ++done; };
        }
        const ExchangeResult result =
            importRecords({.account = 2, .receivingPath = "", .inputName = "IN.TXT"}, callbacks);
        EXPECT_EQ(result.end, c.end) << c.what;
        EXPECT_EQ(result.records, c.records) << c.what;
        EXPECT_EQ(test::dataRecords(readFile("7CHECK2.DAT")).size(), static_cast<std::size_t>(c.records)) << c.what;
        EXPECT_EQ(fs::exists("7INITC2.DAT"), c.startWritten) << c.what;
        if (c.ask) {
            EXPECT_EQ(asked, std::vector<std::string>{"2 INVALID DATE"}) << c.what;
            // The closing call comes once whether the answer was to skip or to abandon, so a
            // caller can put away its question in either case.
            EXPECT_EQ(done, 1) << c.what;
        }
    }
}

// A move appends every record and then deletes it in the source; a
// progress report that says stop takes back what was appended.
TEST_F(ExchangeEngine, ATransferMovesOrIsStoppedByItsProgressReport) {
    fs::create_directory("archive");
    TransferRequest request{.selection = everyRecord(1), .sourcePath = "", .destinationAccount = 1,
                            .destinationPath = "archive/"};
    // This flag turns the copy into a move.
    request.selection.deleteRecords = true;

    std::vector<std::string> reported;
    const ExchangeResult stopped = transferRecords(request, [&](const std::string& what, long number) {
        reported.push_back(what + " " + std::to_string(number));
        // Stops at the first report, so exactly one entry is expected. Its number is 1 although
        // the record lies at position 3 of the file.
        return false;
    });
    EXPECT_EQ(stopped.end, ExchangeEnd::Stopped);
    EXPECT_EQ(reported, std::vector<std::string>{"REC 1"});
    EXPECT_FALSE(fs::exists("archive/7CHECK1.DAT")) << "the destination it created goes again";
    EXPECT_EQ(test::dataRecords(readFile("7CHECK1.DAT")).size(), ledger.size());

    // The same request is used again without a progress report. It can succeed in full because the
    // stopped attempt left the source as it was; a record already deleted would arrive as kind Z
    // and break the comparison below.
    const ExchangeResult moved = transferRecords(request);
    EXPECT_EQ(moved.end, ExchangeEnd::Done);
    // All five records move, the memo included, where an export would count four.
    EXPECT_EQ(moved.records, static_cast<long>(ledger.size()));
    EXPECT_EQ(exportLines(test::dataRecords(readFile("archive/7CHECK1.DAT")), true), exportLines(ledger, true));
    // Deleting marks a record in place: the file keeps its records and their kind becomes Z.
    for (const record& r : test::dataRecords(readFile("7CHECK1.DAT"))) EXPECT_EQ(r.kind, 'Z');
}

}  // namespace
}  // namespace qv
