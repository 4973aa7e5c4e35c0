/*
 * Checks the export on two levels. The first tests call exportLine and delimitedFormat directly
 * and spell out each character of both layouts. The later ones type into the export form, run
 * ExportData and compare the files it leaves. Their expected text is built with exportLine, so
 * they show which records are chosen and what happens to the source, while the layouts rest on the
 * first tests. A rule runs through the form tests: source records may be deleted after a complete
 * export and not before.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/error_traps.h"
#include "common/settings.h"
#include "data/record.h"
#include "exchange/export_data.h"
#include "exchange_test_support.h"
#include "platform/memory_backend.h"
#include "screen/toolkit.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::makeRecord;
using platform::screenText;

// A text left-aligned in its columns, and a number right-aligned in its.
std::string left(const std::string& text, std::size_t width = kPayeeLength) {
    std::string t = text;
    // A text longer than the width is cut, as the payee column requires.
    t.resize(width, ' ');
    return t;
}
std::string right(const std::string& text, std::size_t width = 10) {
    // The text must not be longer than the width, because the subtraction is unsigned.
    return std::string(width - text.size(), ' ') + text;
}

TEST(ExchangeExportLines, DelimitedAndFixedColumnLayouts) {
    struct Case {
        const char* what;
        test::RecordFields r;
        // Selects the layout: checking lines carry check number, marks, sub-account and main kind,
        // investment lines carry a quantity at the end.
        bool investment;
        std::string delimited;
        std::string undelimited;
    };
    // Delimited numbers are as short as possible: 45.5, 1234, and .05 without its zero. Fixed
    // columns give amounts two decimals and quantities three. Fields a case leaves out show their
    // defaults, such as sub-account 1, marks N and a blank main kind. Group 255 fills its three
    // columns, so the widest value still needs the separating blank.
    const Case cases[] = {
        {"a check",
         {.kind = 'C', .month = 3, .day = 15, .year = 91, .amount = 45.5, .payee = "Corner Grocery", .group = 12,
          .subAccount = 1, .check = 1024, .mainKind = 'C'},
         false, "\"C\",3,15,91,1024,\"N\",\"N\",12,1,\"" + left("Corner Grocery") + "\",45.5,\"C\"",
         "C  3/15/91   1024 N N  12   1 " + left("Corner Grocery") + " " + right("45.50") + " C"},
        {"a whole amount, marks and a sub-account",
         {.kind = 'B', .month = 12, .day = 1, .year = 90, .amount = 1234, .payee = "Budget", .group = 255,
          .subAccount = 17, .markA = 'Y', .markB = 'Y'},
         false, "\"B\",12,1,90,0,\"Y\",\"Y\",255,17,\"" + left("Budget") + "\",1234,\" \"",
         "B 12/ 1/90      0 Y Y 255  17 " + left("Budget") + " " + right("1234.00") + "  "},
        {"cents without a leading zero",
         {.kind = 'I', .month = 1, .day = 31, .year = 92, .amount = 0.05, .payee = "Interest"}, false,
         "\"I\",1,31,92,0,\"N\",\"N\",0,1,\"" + left("Interest") + "\",.05,\" \"",
         "I  1/31/92      0 N N   0   1 " + left("Interest") + " " + right("0.05") + "  "},
        {"a negative opening balance",
         {.kind = 'O', .month = 1, .day = 1, .year = 89, .amount = -50, .payee = "Opening balance"}, false,
         "\"O\",1,1,89,0,\"N\",\"N\",0,1,\"" + left("Opening balance") + "\",-50,\" \"",
         "O  1/ 1/89      0 N N   0   1 " + left("Opening balance") + " " + right("-50.00") + "  "},
        {"a split part keeps its main kind",
         {.kind = 'S', .month = 11, .day = 24, .year = 89, .amount = 150.4, .payee = "Winter coats", .group = 7,
          .check = 1301, .mainKind = 'C'},
         false, "\"S\",11,24,89,1301,\"N\",\"N\",7,1,\"" + left("Winter coats") + "\",150.4,\"C\"",
         "S 11/24/89   1301 N N   7   1 " + left("Winter coats") + " " + right("150.40") + " C"},
        {"an investment purchase",
         {.kind = 'P', .month = 1, .day = 16, .year = 89, .amount = 12.5, .payee = "Opening purchase", .group = 1,
          .quantity = 200},
         true, "\"P\",1,16,89,1,\"" + left("Opening purchase") + "\",12.5,200",
         "P  1/16/89   1 " + left("Opening purchase") + " " + right("12.50") + " " + right("200.000", 11)},
        {"shares with decimals",
         {.kind = 'D', .month = 3, .day = 31, .year = 91, .amount = 13.1, .payee = "Dividend", .group = 3,
          .quantity = 4.25},
         true, "\"D\",3,31,91,3,\"" + left("Dividend") + "\",13.1,4.25",
         "D  3/31/91   3 " + left("Dividend") + " " + right("13.10") + " " + right("4.250", 11)},
    };
    for (const Case& c : cases) {
        const record r = makeRecord(c.r);
        EXPECT_EQ(exportLine(r, true, c.investment), c.delimited + "\r\n") << c.what;
        const std::string fixed = exportLine(r, false, c.investment);
        EXPECT_EQ(fixed, c.undelimited + "\r\n") << c.what;
        // A checking line has 30 columns before the payee, 25 for it, then a blank, 10 for the
        // amount, a blank and the main kind, 68 in all. An investment line comes to 63. The 2 is
        // the line break.
        EXPECT_EQ(fixed.size(), (c.investment ? 63u : 68u) + 2) << c.what;
    }
}

TEST(ExchangeExportLines, TextsAreWrittenAsStored) {
    record r = makeRecord({.kind = 'C', .payee = "Tab\there \"quoted\""});
    r.mainKind = '\0';
    const std::string line = exportLine(r, true, false);
    // Quotes inside a payee are neither doubled nor removed, and the tab stays a tab. The 17
    // characters are filled with 8 blanks to reach 25.
    EXPECT_NE(line.find("\"Tab\there \"quoted\"        \""), std::string::npos) << line;
    // The explicit length 5 is needed because the text contains a zero byte, where a plain literal
    // would end.
    EXPECT_EQ(line.substr(line.size() - 5), std::string("\"\0\"\r\n", 5)) << "the main kind byte as stored";
}

TEST(ExchangeExportLines, FormatValue) {
    struct Case {
        const char* text;
        bool delimited;
    };
    // The format is rounded to a whole number and anything but 0 means delimited: 0.4 becomes 0
    // and 0.6 becomes 1. A blank counts as 0.
    const Case cases[] = {{"1", true}, {"0", false}, {"5", true}, {"-1", true}, {"0.4", false}, {"0.6", true},
                          {" ", false}};
    for (const Case& c : cases) EXPECT_EQ(delimitedFormat(c.text), c.delimited) << c.text;
}

// Supplies a ledger of four records and the keys that fill the export form. The memo shows that
// memos are left out, and the salary in sub-account 2 shows whether the sub-account selection
// works.
struct ExchangeExport : test::ExchangeFixture {
    std::vector<record> checking = {
        makeRecord({.kind = 'O', .month = 1, .day = 1, .year = 91, .amount = -50, .payee = "Opening"}),
        makeRecord({.kind = 'C', .month = 1, .day = 5, .year = 91, .amount = 12.5, .payee = "Grocer", .group = 1,
                    .check = 101}),
        makeRecord({.kind = 'M', .month = 1, .day = 5, .year = 91, .payee = "A memo", .group = 1}),
        makeRecord({.kind = 'D', .month = 2, .day = 1, .year = 91, .amount = 1234, .payee = "Salary", .group = 9,
                    .subAccount = 2}),
    };
    // Builds the form input from field numbers: 1 account, 2 source path, 3 format, 4 output path,
    // 5 file name, 6 sub-account, 11 group, 12 delete flag, 13 and 14 record range, 15 to 20 the
    // two dates. The map is taken by value so that defaults can be added to the copy.
    std::string exportKeys(std::map<int, std::string> texts) {
        // Adding with emplace leaves a value the test already gave, so a case can override each
        // default.
        texts.emplace(5, "OUT.TXT");
        // A date range replaces the record range, so 13 and 14 are filled when field 15 is unused.
        if (!texts.count(15)) {
            texts.emplace(13, "1");
            texts.emplace(14, "99999");
        }
        return test::formKeys(FieldTable::Export, texts);
    }
    std::string expected(const std::vector<record>& records, bool delimited, bool investment = false) {
        std::string text;
        // Memos are dropped here as the export drops them.
        for (const record& r : records)
            if (r.kind != 'M') text += exportLine(r, delimited, investment);
        return text;
    }
};

TEST_F(ExchangeExport, WritesEveryRecordButMemosInRecordOrder) {
    fs::create_directories("src");
    fs::create_directories("out");
    writeFile("src/7CHECK1.DAT", test::dataImage(checking));
    // A third directory, different from source and output, shows that neither path is taken from
    // the setting and that the setting comes back afterwards.
    settings.dataPath = "home/";
    ASSERT_EQ(run(ExportData, exportKeys({{2, "src"}, {4, "out"}, {6, "ALL"}})), "returned");
    EXPECT_EQ(readFile("out/OUT.TXT"), expected(checking, true));
    EXPECT_EQ(settings.dataPath, "home/") << "the data path is put back";
    EXPECT_EQ(readFile("src/7CHECK1.DAT"), test::dataImage(checking)) << "delete flag N keeps the source";
    EXPECT_EQ(toolkit.helpPages, "313233");
}

TEST_F(ExchangeExport, FormatsLayoutsAndSelections) {
    const std::vector<record> investments = {
        makeRecord({.kind = 'P', .month = 1, .day = 16, .year = 89, .amount = 12.5, .payee = "Buy", .group = 1,
                    .quantity = 200}),
        makeRecord({.kind = 'S', .month = 2, .day = 1, .year = 89, .amount = 14, .payee = "Sell", .group = 2,
                    .quantity = 50}),
    };
    writeFile("7CHECK1.DAT", test::dataImage(checking));
    // The account number picks the file: -3 reads 7UNPDB3.DAT, 0 reads 7INVEST.DAT and the default
    // reads 7CHECK1.DAT.
    writeFile("7UNPDB3.DAT", test::dataImage({checking[1], checking[3]}));
    writeFile("7INVEST.DAT", test::dataImage(investments));
    writeFile("7SUBNM1.DAT", left("5", 20) + left("", 20) + left("Joint", 20) + left("Savings", 20));
    struct Case {
        const char* what;
        std::map<int, std::string> texts;
        std::string file;
    };
    // Both ends of a date range count: 1/5/91 to 2/1/91 takes the check and the salary dated on
    // those days and leaves out the opening of 1/1. Records 2 to 3 are the check and the memo, so
    // one line remains. Without a sub-account entry the salary in sub-account 2 is left out.
    const Case cases[] = {
        {"unpaid bills use the checking layout", {{1, "-3"}, {6, "ALL"}}, expected({checking[1], checking[3]}, true)},
        {"format 5 counts as delimited", {{3, "5"}, {6, "ALL"}}, expected(checking, true)},
        {"format 0 is undelimited", {{3, "0"}, {6, "ALL"}}, expected(checking, false)},
        {"the investment file", {{1, "0"}, {3, "0"}}, expected(investments, false, true)},
        {"one investment account", {{1, "0"}, {11, "2"}}, expected({investments[1]}, true, true)},
        {"one sub-account", {{6, "2"}}, expected({checking[3]}, true)},
        {"sub-account 1 by default", {}, expected({checking[0], checking[1]}, true)},
        {"one group", {{6, "ALL"}, {11, "9"}}, expected({checking[3]}, true)},
        {"REC 2 to 3", {{6, "ALL"}, {13, "2"}, {14, "3"}}, expected({checking[1]}, true)},
        {"a date range", {{6, "ALL"}, {15, "1"}, {16, "5"}, {17, "91"}, {18, "2"}, {19, "1"}, {20, "91"}},
         expected({checking[1], checking[3]}, true)},
        {"nothing passes: an empty file", {{6, "ALL"}, {11, "77"}}, ""},
    };
    for (const Case& c : cases) {
        // Removed each time so that an empty result still proves that this run created the file.
        fs::remove("OUT.TXT");
        ASSERT_EQ(run(ExportData, exportKeys(c.texts)), "returned") << c.what;
        ASSERT_TRUE(fs::exists("OUT.TXT")) << c.what;
        EXPECT_EQ(readFile("OUT.TXT"), c.file) << c.what;
    }
}

TEST_F(ExchangeExport, DeletesOnlyWhatItExported) {
    writeFile("7CHECK1.DAT", test::dataImage(checking));
    ASSERT_EQ(run(ExportData, exportKeys({{6, "ALL"}, {12, "Y"}})), "returned");
    EXPECT_EQ(readFile("OUT.TXT"), expected(checking, true)) << "the records as they were read";
    const auto after = test::dataRecords(readFile("7CHECK1.DAT"));
    ASSERT_EQ(after.size(), checking.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (checking[i].kind == 'M') {
            EXPECT_EQ(after[i], checking[i]) << "a memo is not exported, so it stays";
            continue;
        }
        // Starting from the stored record means that fields not cleared below, such as the
        // sub-account, must come through deletion unchanged.
        record deleted = checking[i];
        deleted.kind = 'Z';
        deleted.month = deleted.day = deleted.year = 0;
        deleted.markA = deleted.markB = 'N';
        deleted.amount = 0;
        deleted.groupNumber = 0;
        deleted.checkNumber = 0;
        deleted.payee.assign(kPayeeLength, ' ');
        // The first data record is record 3, hence the offset.
        EXPECT_EQ(after[i], deleted) << "record " << i + 3;
    }
}

TEST_F(ExchangeExport, AFullDiskKeepsTheSourceWhole) {
    std::vector<record> many;
    // The remainder keeps the day between 1 and 28, which is valid in January.
    for (int i = 0; i < 100; ++i)
        many.push_back(makeRecord({.kind = 'C', .month = 1, .day = 1 + i % 28, .year = 91, .amount = 100.0 + i,
                                   .payee = "Payee " + std::to_string(i), .check = static_cast<float>(1000 + i)}));
    // 102 records of 64 bytes, the two leading ones included, so the source fits under the limit
    // of 6800 and the export does not.
    const std::string source = test::dataImage(many);  // 6528 bytes
    writeFile("7CHECK1.DAT", source);
    std::string result;
    {
        // The export (7000 bytes in fixed columns) cannot grow past 6800
        // bytes; the records of the source could still be rewritten.
        test::FileSizeLimit limit(6800);
        // The x answers the error box. Deletion is requested as well, so the test would notice
        // records being deleted before the output was complete.
        result = run(ExportData, exportKeys({{3, "0"}, {12, "Y"}}) + "x");
    }
    EXPECT_EQ(result, "menu");
    EXPECT_EQ(errors.errorLevel, 0);
    EXPECT_EQ(readFile("7CHECK1.DAT"), source) << "no record deleted";
    EXPECT_FALSE(fs::exists("OUT.TXT")) << "no half export is left";

    // The limit ended with its block, so the same request now goes through and deletes every
    // record.
    ASSERT_EQ(run(ExportData, exportKeys({{3, "0"}, {12, "Y"}})), "returned") << "with room on the disk";
    // 100 lines of 68 columns and a two-byte line break.
    EXPECT_EQ(readFile("OUT.TXT").size(), 7000u);
    for (const record& r : test::dataRecords(readFile("7CHECK1.DAT"))) EXPECT_EQ(r.kind, 'Z');
}

TEST_F(ExchangeExport, TheErrorBoxOfAFullDiskIsShown) {
    writeFile("7CHECK1.DAT", test::dataImage(checking));
    // The default selection gives two delimited lines of 62 and 65 bytes, 127 together, so the
    // second one crosses the limit.
    test::FileSizeLimit limit(100);
    // No key follows the form, so the program must be waiting at the error box.
    EXPECT_EQ(run(ExportData, exportKeys({})), "waiting");
    EXPECT_EQ(screenText(11, 28, 26), "DISK FULL.  START NEW DISK");
}

TEST_F(ExchangeExport, AFileNameIsNeeded) {
    writeFile("7CHECK1.DAT", test::dataImage(checking));
    struct Case {
        const char* what;
        std::map<int, std::string> texts;
    };
    // The output must not overwrite the file being read, and the last case reaches that file
    // through a different path, so comparing the typed names would not be enough.
    const Case cases[] = {
        {"no name", {{13, "1"}, {14, "9"}}},
        {"the data file itself", {{5, "7CHECK1.DAT"}, {13, "1"}, {14, "9"}}},
        {"the data file by another path", {{4, "."}, {5, "7CHECK1.DAT"}, {13, "1"}, {14, "9"}}},
    };
    for (const Case& c : cases) {
        // The keys are built without exportKeys, which would fill in a file name.
        EXPECT_EQ(run(ExportData, test::formKeys(FieldTable::Export, c.texts)), "waiting") << c.what;
        EXPECT_EQ(statusMessage(), "BAD FILE NAME") << c.what;
        EXPECT_EQ(cursorField(), 5) << c.what;
        EXPECT_EQ(readFile("7CHECK1.DAT"), test::dataImage(checking)) << c.what;
    }
    EXPECT_EQ(run(ExportData, test::formKeys(FieldTable::Export, {{13, "1"}, {14, "9"}}) + "<Esc>"), "returned");
    // The single entry left in the directory is the data file.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1) << "nothing written";
}

TEST_F(ExchangeExport, ChecksRunAgainAfterACorrection) {
    writeFile("7CHECK1.DAT", test::dataImage(checking));
    // A bad account, then a bad range: each is corrected at its field.
    const std::string keys =
        test::formKeys(FieldTable::Export, {{1, "20"}, {5, "OUT.TXT"}, {13, "4"}, {14, "2"}}) + "1<End>";
    // Account 20 is refused first, so the 1 typed after the form goes into the account field and
    // End submits again. The checks then run from the start and stop at the range 4 to 2, with the
    // cursor on its first field.
    EXPECT_EQ(run(ExportData, keys), "waiting");
    EXPECT_EQ(statusMessage(), "SILLY RANGE");
    EXPECT_EQ(cursorField(), 13);
    // Each run starts a new form, so the whole key sequence is repeated before Esc leaves it.
    EXPECT_EQ(run(ExportData, keys + "<Esc>"), "returned");
    EXPECT_FALSE(fs::exists("OUT.TXT"));
}

}  // namespace
}  // namespace qv
