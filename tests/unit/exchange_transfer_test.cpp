/*
 * Fills in the Transfer form with scripted keys and checks what the data files hold after records
 * are copied or moved between accounts. A test writes its source file, turns a map of field
 * numbers and texts into keystrokes, runs TransferData on them and reads the files back as
 * records, raw bytes or sizes. How the run ended matters as much: "returned" means the transfer
 * finished, "waiting" that a form or error box still wanted a key, and "menu" that a serious error
 * ended it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/settings.h"
#include "data/record.h"
#include "exchange/transfer_data.h"
#include "exchange_test_support.h"
#include "platform/memory_backend.h"
#include "screen/toolkit.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using platform::screenText;
using test::makeRecord;

struct ExchangeTransfer : test::ExchangeFixture {
    // The four records differ in group, sub-account and date so that a single filter picks out a
    // known subset: only the deposit is in group 9 and sub-account 2, and only the withdrawal
    // falls in April. The memo has its check's date and group, so it passes the same filters.
    std::vector<record> source = {
        makeRecord({.kind = 'C', .month = 3, .day = 1, .year = 91, .amount = 20, .payee = "Check", .group = 2,
                    .check = 101}),
        makeRecord({.kind = 'M', .month = 3, .day = 1, .year = 91, .payee = "Its memo", .group = 2}),
        makeRecord({.kind = 'D', .month = 3, .day = 9, .year = 91, .amount = 500, .payee = "Deposit", .group = 9,
                    .subAccount = 2}),
        makeRecord({.kind = 'W', .month = 4, .day = 2, .year = 91, .amount = 40, .payee = "Cash", .group = 6}),
    };
    std::string transferKeys(std::map<int, std::string> texts) {
        // Without a date range in fields 14 to 19 the form gets a record range, 1 to 99999 unless
        // the test gives its own. emplace leaves a range that is already in the map alone.
        if (!texts.count(14)) {
            texts.emplace(12, "1");
            texts.emplace(13, "99999");
        }
        return test::formKeys(FieldTable::Transfer, texts);
    }
    std::vector<record> stored(const std::string& name) { return test::dataRecords(readFile(name)); }
    // What a moved record looks like in the source afterwards. The fields not reset here, such as
    // sub-account, quantity and print mark, must keep their old values for the comparison to hold.
    static record deleted(record r) {
        r.kind = 'Z';
        r.month = r.day = r.year = 0;
        r.markA = r.markB = 'N';
        r.amount = 0;
        r.groupNumber = 0;
        r.checkNumber = 0;
        r.payee.assign(kPayeeLength, ' ');
        return r;
    }
};

TEST_F(ExchangeTransfer, FilesOfAnotherKindOrTheSameFileAreRefused) {
    // The link points back to the working directory, so its path differs as text but leads to the
    // same file.
    fs::create_directory_symlink(".", "link");
    struct Case {
        const char* what;
        std::map<int, std::string> texts;
        const char* message;
    };
    const Case cases[] = {
        {"checking to bills", {{1, "1"}, {3, "-1"}}, "MISMATCHED FILES"},
        {"investments to checking", {{1, "0"}, {3, "2"}}, "MISMATCHED FILES"},
        {"bills to checking", {{1, "-4"}, {3, "4"}}, "MISMATCHED FILES"},
        {"the same account in the same directory", {{1, "2"}, {3, "2"}}, "NO CAN DO"},
        {"the same directory spelled ./", {{1, "2"}, {2, "."}, {3, "2"}}, "NO CAN DO"},
        {"the same directory through a link", {{1, "2"}, {3, "2"}, {4, "link"}}, "NO CAN DO"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run(TransferData, transferKeys(c.texts)), "waiting") << c.what;
        EXPECT_EQ(statusMessage(), c.message) << c.what;
        EXPECT_EQ(cursorField(), 1) << c.what;
    }
    EXPECT_EQ(toolkit.helpPages, "6364");
}

TEST_F(ExchangeTransfer, CopiesEveryKindInSourceOrderToTheEnd) {
    fs::create_directories("archive");
    writeFile("7CHECK2.DAT", test::dataImage(source));
    // Differs from the directory in use, so the blank typed in field 2 has to win over it, and the
    // transfer must leave the setting as it found it.
    settings.dataPath = "home/";
    ASSERT_EQ(run(TransferData, transferKeys({{1, "2"}, {2, " "}, {3, "2"}, {4, "archive"}, {5, "ALL"}})),
              "returned");
    EXPECT_EQ(stored("archive/7CHECK2.DAT"), source) << "the destination is created, memos included";
    EXPECT_EQ(stored("7CHECK2.DAT"), source) << "delete flag N";
    EXPECT_EQ(settings.dataPath, "home/");

    // Group 9 in field 10 matches the deposit alone, so the archive grows from four records to
    // five.
    ASSERT_EQ(run(TransferData, transferKeys({{1, "2"}, {2, " "}, {3, "2"}, {4, "archive"}, {5, "ALL"},
                                              {10, "9"}})),
              "returned");
    auto archive = stored("archive/7CHECK2.DAT");
    ASSERT_EQ(archive.size(), 5u);
    EXPECT_EQ(archive[4], source[2]) << "appended after the last record";

    // Checking account 2 to checking account 3 in the same directory.
    ASSERT_EQ(run(TransferData, transferKeys({{1, "2"}, {2, " "}, {3, "3"}, {4, " "}, {5, "1"}, {12, "2"},
                                              {13, "4"}})),
              "returned");
    // Records count from 1 after the file's two leading blocks, so 2 to 4 means source[1] to
    // source[3]; the deposit between them drops out as sub-account 2.
    EXPECT_EQ(stored("7CHECK3.DAT"), (std::vector<record>{source[1], source[3]})) << "REC 2 to 4, sub-account 1";
}

TEST_F(ExchangeTransfer, AMoveLeavesDeletedRecordsInTheSource) {
    fs::create_directories("archive");
    writeFile("7CHECK1.DAT", test::dataImage(source));
    writeFile("archive/7CHECK1.DAT", test::dataImage({source[3]}));
    // The dates run from 3/1/91 to 3/31/91, and Y in field 11 turns the copy into a move. The
    // April record stays untouched, and the deleted ones keep their places, so the source does not
    // shrink.
    ASSERT_EQ(run(TransferData, transferKeys({{3, "1"}, {4, "archive"}, {5, "ALL"}, {11, "Y"}, {14, "3"},
                                              {15, "1"}, {16, "91"}, {17, "3"}, {18, "31"}, {19, "91"}})),
              "returned");
    EXPECT_EQ(stored("archive/7CHECK1.DAT"), (std::vector<record>{source[3], source[0], source[1], source[2]}))
        << "the records of March, as they were read";
    EXPECT_EQ(stored("7CHECK1.DAT"),
              (std::vector<record>{deleted(source[0]), deleted(source[1]), deleted(source[2]), source[3]}));
}

TEST_F(ExchangeTransfer, TheRecordLimit) {
    fs::create_directories("archive");
    struct Case {
        long destinationNext, sourceNext;
        bool allowed;
    };
    // The two next record numbers add up to 32701, which is refused, and 32700, which is allowed.
    // The keys ask for two records only, so the limit goes by the size of the files, not by the
    // range chosen.
    const Case cases[] = {{20000, 12701, false}, {20000, 12700, true}};
    for (const Case& c : cases) {
        writeFile("archive/7INVEST.DAT", "");
        // Next record n means n - 1 record lengths in the file, the two leading ones included.
        // Emptying the file first gives the second case a fresh start.
        fs::resize_file("archive/7INVEST.DAT", static_cast<std::uintmax_t>(c.destinationNext - 1) * kRecordLength);
        writeFile("7INVEST.DAT", "");
        fs::resize_file("7INVEST.DAT", static_cast<std::uintmax_t>(c.sourceNext - 1) * kRecordLength);
        const std::string keys = transferKeys({{1, "0"}, {3, "0"}, {4, "archive"}, {12, "1"}, {13, "2"}});
        if (c.allowed) {
            EXPECT_EQ(run(TransferData, keys), "returned");
            // Two records were added to destinationNext - 1, hence the + 1.
            EXPECT_EQ(fs::file_size("archive/7INVEST.DAT"),
                      static_cast<std::uintmax_t>(c.destinationNext + 1) * kRecordLength);
            continue;
        }
        EXPECT_EQ(run(TransferData, keys), "waiting");
        EXPECT_EQ(screenText(11, 28, 27), "TOO MANY RECORDS TO ARCHIVE");
        EXPECT_EQ(screenText(9, 28, 21), "Error 56 in line 4301");
        // The extra key dismisses the error box, and only then does control go back to the menu.
        EXPECT_EQ(run(TransferData, keys + "x"), "menu");
        EXPECT_EQ(fs::file_size("archive/7INVEST.DAT"),
                  static_cast<std::uintmax_t>(c.destinationNext - 1) * kRecordLength)
            << "nothing transferred";
    }
}

TEST_F(ExchangeTransfer, InvestmentArchivesIgnoreTheSubAccounts) {
    fs::create_directories("archive");
    const std::vector<record> investments = {
        makeRecord({.kind = 'P', .amount = 10, .payee = "Buy", .group = 1, .subAccount = 0, .quantity = 5}),
        makeRecord({.kind = 'S', .amount = 12, .payee = "Sell", .group = 2, .subAccount = 0, .quantity = 2}),
    };
    writeFile("7INVEST.DAT", test::dataImage(investments));
    // Sub-account 99 matches neither record, yet the sale is copied; the group filter still
    // applies and keeps the purchase out.
    ASSERT_EQ(run(TransferData, transferKeys({{1, "0"}, {3, "0"}, {4, "archive"}, {5, "99"}, {10, "2"}})),
              "returned");
    EXPECT_EQ(stored("archive/7INVEST.DAT"), (std::vector<record>{investments[1]}));
}

TEST_F(ExchangeTransfer, ADestinationThatCannotGrowTakesBackWhatWasAppended) {
    fs::create_directories("archive");
    std::vector<record> old(10, source[3]);
    const std::string destination = test::dataImage(old);  // 768 bytes
    writeFile("archive/7CHECK1.DAT", destination);
    const std::string sourceImage = test::dataImage(source);  // 384 bytes
    writeFile("7CHECK1.DAT", sourceImage);
    std::string result;
    {
        // Room for two more 64-byte records and 10 bytes of a third: 768 + 128 + 10 = 906. The
        // write fails partway through the third record, so whole records as well as a fragment
        // have to be taken back. The source, at 384 bytes, stays well below the limit, and the
        // block ends the limit before the files are checked.
        test::FileSizeLimit limit(768 + 2 * 64 + 10);
        result = run(TransferData, transferKeys({{3, "1"}, {4, "archive"}, {5, "ALL"}, {11, "Y"}}) + "x");
    }
    EXPECT_EQ(result, "menu");
    EXPECT_EQ(readFile("archive/7CHECK1.DAT"), destination);
    EXPECT_EQ(readFile("7CHECK1.DAT"), sourceImage) << "the move deleted nothing";
}

}  // namespace
}  // namespace qv
