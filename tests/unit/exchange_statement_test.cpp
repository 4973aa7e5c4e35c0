// The Import screen given an OFX or QFX download: found by its content,
// into the active sub-account, groups from the payees' history, duplicates
// held back and counted on the completion line, what no record holds asked
// about in the data-error dialog; all or nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/error_traps.h"
#include "common/settings.h"
#include "data/name_files.h"
#include "exchange/import_data.h"
#include "exchange/statement_import_engine.h"
#include "exchange_test_support.h"
#include "platform/memory_backend.h"

namespace qv {
namespace {

using platform::screenText;
using test::makeRecord;

const std::string kStatements = std::string(QV_TEST_DATA) + "/statement/";

struct ExchangeStatement : test::ExchangeFixture {
    void SetUp() override {
        ExchangeFixture::SetUp();
        writeFile("7GROUP1.DAT", test::nameImage({"Food", "Housing", "Not yet sorted"}));
        writeFile("7SUBNM1.DAT", test::nameImage({"Joint", "Savings"}));
        // The history: the landlord's checks go to Housing.
        writeFile("7CHECK1.DAT", test::dataImage({makeRecord({.kind = 'C', .month = 12, .day = 5, .year = 25,
                                                              .amount = 950, .payee = "Landlord Properties",
                                                              .group = 2, .subAccount = 2, .check = 1041})}));
        settings.activeSubAccount = 2;
    }
    // The download under a name that says nothing of its content.
    void download(const std::string& fixture) {
        std::filesystem::copy_file(kStatements + fixture, "DOWNLOAD.TXT",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    std::string importKeys() { return test::formKeys(FieldTable::Import, {{5, "DOWNLOAD.TXT"}}); }
    std::vector<record> stored() { return test::dataRecords(readFile("7CHECK1.DAT")); }
    static std::string completionLine() {
        std::string text = screenText(23, 1, 79);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
};

TEST_F(ExchangeStatement, ADownloadGoesInOnceAndIsCounted) {
    download("checking-sgml.ofx");
    ASSERT_EQ(run(ImportData, importKeys()), "waiting");
    EXPECT_EQ(completionLine(), "5 IMPORTED, 0 ALREADY IN FILE.  PRESS SOMETHING");
    const std::vector<record> records = stored();
    ASSERT_EQ(records.size(), 7u) << "the old check, five and a memo";
    const record& rent = records[1];
    EXPECT_EQ(rent.kind, 'C');
    EXPECT_EQ(rent.checkNumber, 1042);
    EXPECT_EQ(rent.subAccount, 2) << "the active sub-account";
    EXPECT_EQ(rent.groupNumber, 2) << "the payee's history";
    EXPECT_EQ(rent.printMark, 'y');
    EXPECT_EQ(rent.quantity, 4);
    EXPECT_EQ(records[2].kind, 'M');
    EXPECT_EQ(records[4].payee, "Caf\x82 M\x81ller              ");
    EXPECT_EQ(records[4].groupNumber, 3) << "not yet sorted";
    const std::string once = readFile("7CHECK1.DAT");

    ASSERT_EQ(run(ImportData, importKeys()), "waiting");
    EXPECT_EQ(completionLine(), "0 IMPORTED, 5 ALREADY IN FILE.  PRESS SOMETHING");
    EXPECT_EQ(readFile("7CHECK1.DAT"), once);
}

// An investment download names its securities as investment accounts; a
// name list loaded before is read again, so that it shows them.
TEST_F(ExchangeStatement, NewInvestmentAccountsReloadTheNameList) {
    writeFile("7INVCAT.DAT", test::nameImage({"Bond Fund"}));
    writeFile("7INVEST.DAT", test::dataImage({}));
    download("invest-v2.ofx");
    nameFiles.nameListLoaded = 1;
    ASSERT_EQ(run(ImportData, test::formKeys(FieldTable::Import, {{1, "0"}, {5, "DOWNLOAD.TXT"}})), "waiting");
    StoredNames names;
    ASSERT_EQ(readStoredNames("7INVCAT.DAT", names), 0);
    ASSERT_GT(names.names.size(), 1u) << completionLine();
    EXPECT_EQ(nameFiles.nameListLoaded, 0);
}

TEST_F(ExchangeStatement, FilesItDoesNotTake) {
    struct Case {
        const char* fixture;
        const char* message;
    } cases[] = {
        {"two-accounts.ofx", "BAD FILE NAME"},
        {"invest-v2.ofx", "MISMATCHED FILES"},
    };
    const std::string before = readFile("7CHECK1.DAT");
    for (const Case& c : cases) {
        download(c.fixture);
        ASSERT_EQ(run(ImportData, importKeys()), "waiting") << c.fixture;
        EXPECT_EQ(statusMessage(), c.message) << c.fixture;
        EXPECT_EQ(readFile("7CHECK1.DAT"), before) << c.fixture;
    }
}

// A transaction no record holds (an amount beyond 9999999.99): Esc in the
// dialog leaves the file as it was, S skips it and the rest goes in.
TEST_F(ExchangeStatement, TheDataErrorDialogSkipsOrAbandons) {
    std::string text;
    {
        std::ifstream in(kStatements + "checking-sgml.ofx", std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    text.replace(text.find("-4.50"), 5, "-12345678.00");
    writeFile("DOWNLOAD.TXT", text);
    const std::string before = readFile("7CHECK1.DAT");
    ASSERT_EQ(run(ImportData, importKeys() + "<Esc>"), "returned");
    EXPECT_EQ(readFile("7CHECK1.DAT"), before);

    ASSERT_EQ(run(ImportData, importKeys() + "S"), "waiting");
    EXPECT_EQ(completionLine(), "4 IMPORTED, 0 ALREADY IN FILE.  PRESS SOMETHING");
    EXPECT_EQ(stored().size(), 6u);
}

TEST_F(ExchangeStatement, AFullDiskTakesBackEveryRecord) {
    download("checking-sgml.ofx");
    const std::string before = readFile("7CHECK1.DAT");
    installErrorReport(nullptr);  // no error box to wait for a key
    platform::gatherLimit(kRecordLength);
    platform::failWriteAfter(3);
    const StatementImport done = importStatement({.account = 1, .receivingPath = "", .inputName = "DOWNLOAD.TXT"});
    platform::failWriteAfter(0);
    platform::gatherLimit(0);
    EXPECT_EQ(done.result.end, ExchangeEnd::Failed);
    EXPECT_EQ(done.result.error, 61);
    EXPECT_EQ(readFile("7CHECK1.DAT"), before);
}

}  // namespace
}  // namespace qv
