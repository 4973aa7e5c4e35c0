/*
 * Exercises the import of text lines at three depths: splitting one line into its items, checking
 * and normalising the parsed line into a work record, and running the whole import from typed form
 * keys to the data files on disk. Parsing tests need no fixture, while the others derive from a
 * shared exchange fixture whose data files, settings and console they read and set. The
 * whole-import tests write IN.TXT, replay keys, then inspect the stored records, the start
 * records, the dialog on the screen and the tones. Imports append, so a test that runs twice on
 * one account removes the data file in between.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/settings.h"
#include "data/data_files.h"
#include "data/record.h"
#include "exchange/export_data.h"
#include "exchange/import_data.h"
#include "exchange_test_support.h"
#include "platform/files.h"
#include "platform/memory_backend.h"
#include "screen/toolkit.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using platform::screenText;
using test::makeRecord;

// A delimited checking line with one item replaced (items counted from 0).
std::string checkingLine(std::map<int, std::string> replaced = {}) {
    // The order of the items is the layout the tests index into: 0 kind, 1 to 3 month, day and
    // year, 4 check number, 5 and 6 the two marks, 7 group, 8 sub-account, 9 payee, 10 amount, 11
    // main kind.
    std::vector<std::string> items = {"\"C\"", "3", "15", "91", "1024", "\"N\"", "\"N\"", "12", "1",
                                      "\"Corner Grocery\"", "45.5", "\" \""};
    // The replacement goes in raw, so the caller supplies any quotes itself. That is how the tests
    // build unclosed quotes or unquoted texts. Keys must lie in 0 to 11, because the index is not
    // range-checked.
    for (const auto& [i, text] : replaced) items[static_cast<std::size_t>(i)] = text;
    std::string line;
    for (std::size_t i = 0; i < items.size(); ++i) line += (i ? "," : "") + items[i];
    return line;
}

// The resize works both ways: a short text is filled with blanks and a longer one is cut to the
// width. Parsed payees come back at full field width, so an expected "Cash" has to be padded
// before it can compare equal.
std::string padded(const std::string& text, std::size_t width = kPayeeLength) {
    std::string t = text;
    t.resize(width, ' ');
    return t;
}

// Pins down how forgiving the reader is. Number trouble and a wrong item count are kept apart: an
// unreadable number leaves the line complete with NaN in that value, and only too many or too few
// items make it incomplete.
TEST(ExchangeImportLines, DelimitedItems) {
    struct Case {
        const char* what;
        std::string line;
        bool complete;
        char kind;
        std::string payee;
        double amount;  // NaN: not a number
        char mainKind;
    };
    const double nan = std::nan("");
    // Some conversions worth knowing: "1 234" loses its inner blank and gives 1234, "1D2" is read
    // as an exponent and gives 100, and "1e400" is held at the largest double instead of infinity.
    // An unclosed quote swallows the commas after it, so in item 9 it leaves the line too few
    // items, while in the last item it does no harm.
    const Case cases[] = {
        {"a line as exported", checkingLine(), true, 'C', "Corner Grocery", 45.5, ' '},
        {"a comma inside quotes", checkingLine({{9, "\"Smith, John\""}}), true, 'C', "Smith, John", 45.5, ' '},
        {"a long text is cut", checkingLine({{9, "\"" + std::string(30, 'x') + "\""}}), true, 'C',
         std::string(25, 'x'), 45.5, ' '},
        {"blanks around a number", checkingLine({{10, "  12 "}}), true, 'C', "Corner Grocery", 12, ' '},
        {"blanks inside a number", checkingLine({{10, "1 234"}}), true, 'C', "Corner Grocery", 1234, ' '},
        {"an empty number is 0", checkingLine({{10, ""}}), true, 'C', "Corner Grocery", 0, ' '},
        {"a quoted number", checkingLine({{10, "\"7.25\""}}), true, 'C', "Corner Grocery", 7.25, ' '},
        {"an exponent", checkingLine({{10, "1D2"}}), true, 'C', "Corner Grocery", 100, ' '},
        {"a huge number", checkingLine({{10, "1e400"}}), true, 'C', "Corner Grocery", 1.7976931348623157e308, ' '},
        {"nan is no number", checkingLine({{10, "nan"}}), true, 'C', "Corner Grocery", nan, ' '},
        {"two signs", checkingLine({{10, "--5"}}), true, 'C', "Corner Grocery", nan, ' '},
        {"letters after digits", checkingLine({{10, "12AB"}}), true, 'C', "Corner Grocery", nan, ' '},
        {"a lone point", checkingLine({{10, "."}}), true, 'C', "Corner Grocery", nan, ' '},
        {"what follows a closing quote is dropped", checkingLine({{0, "\"D\"x"}}), true, 'D', "Corner Grocery",
         45.5, ' '},
        {"an unquoted text", checkingLine({{0, "W"}, {9, "Cash"}}), true, 'W', "Cash", 45.5, ' '},
        {"an unclosed quote at the end", checkingLine({{11, "\"C"}}), true, 'C', "Corner Grocery", 45.5, 'C'},
        {"an unclosed quote runs to the end", checkingLine({{9, "\"Corner"}}), false, 'C', "", 0, ' '},
        {"an item too many", checkingLine() + ",1", false, 'C', "", 0, ' '},
        {"a trailing comma", checkingLine() + ",", false, 'C', "", 0, ' '},
        {"an item too few", checkingLine().substr(0, checkingLine().rfind(',')), false, 'C', "", 0, ' '},
        {"an empty main kind", checkingLine({{11, "\"\""}}), true, 'C', "Corner Grocery", 45.5, ' '},
    };
    for (const Case& c : cases) {
        const ImportLine l = readDelimitedLine(c.line, false);
        EXPECT_EQ(l.complete, c.complete) << c.what;
        EXPECT_EQ(l.kind, c.kind) << c.what;
        // For an incomplete line the kind is still expected, since the import looks at it before
        // the line is refused, but the other values are not tested.
        if (!c.complete) continue;
        EXPECT_EQ(l.payee, padded(c.payee)) << c.what;
        // NaN compares unequal to itself, so EXPECT_EQ could never pass for these cases.
        if (std::isnan(c.amount)) {
            EXPECT_TRUE(std::isnan(l.amount)) << c.what;
        } else {
            EXPECT_EQ(l.amount, c.amount) << c.what;
        }
        EXPECT_EQ(l.mainKind, c.mainKind) << c.what;
        // No case replaces items 1, 4 or 7, so the default values 3, 1024 and 12 must survive
        // whatever was done to the other items. A reader that lost its place after a strange item
        // would fail here.
        EXPECT_EQ(l.month, 3) << c.what;
        EXPECT_EQ(l.checkNumber, 1024) << c.what;
        EXPECT_EQ(l.group, 12) << c.what;
    }

    // An investment line has eight items: kind, month, day, year, account, payee, amount and
    // shares. The account number lands in group, the field that holds the purchase group of a
    // checking line.
    const ImportLine investment = readDelimitedLine("\"P\",1,16,89,1,\"Buy\",12.5,200", true);
    EXPECT_TRUE(investment.complete);
    EXPECT_EQ(investment.group, 1);
    EXPECT_EQ(investment.payee, padded("Buy"));
    EXPECT_EQ(investment.amount, 12.5);
    EXPECT_EQ(investment.quantity, 200);
    EXPECT_FALSE(readDelimitedLine(checkingLine(), true).complete) << "a checking line in the investment file";
}

// Round trip through the export's fixed-column form. The records cover a check with its fields
// filled, a negative amount with a blank main kind, and an investment with a fractional quantity,
// so a column shifted by one on either side shows up as a changed value.
TEST(ExchangeImportLines, FixedColumnsReadBackWhatTheExportWrote) {
    const record records[] = {
        makeRecord({.kind = 'C', .month = 3, .day = 15, .year = 91, .amount = 45.5, .payee = "Corner Grocery",
                    .group = 12, .subAccount = 3, .check = 1024, .markA = 'Y', .mainKind = 'C'}),
        makeRecord({.kind = 'O', .month = 12, .day = 1, .year = 89, .amount = -50, .payee = "Opening"}),
        makeRecord({.kind = 'P', .month = 1, .day = 16, .year = 89, .amount = 12.5, .payee = "Buy", .group = 1,
                    .quantity = 4.25}),
    };
    for (const record& r : records) {
        // Only the third record is given a quantity, so a non-zero quantity is enough to choose
        // the investment layout for both writing and reading.
        const bool investment = r.quantity != 0;
        std::string line = exportLine(r, false, investment);
        // The exported line ends with a two-character line end, which the reader must not be
        // given.
        line.resize(line.size() - 2);
        const ImportLine l = readUndelimitedLine(line, investment);
        EXPECT_TRUE(l.complete) << line;
        EXPECT_EQ(l.kind, r.kind) << line;
        EXPECT_EQ(l.month, r.month) << line;
        EXPECT_EQ(l.day, r.day) << line;
        EXPECT_EQ(l.year, r.year) << line;
        EXPECT_EQ(l.group, r.groupNumber) << line;
        EXPECT_EQ(l.payee, r.payee) << line;
        EXPECT_EQ(l.amount, r.amount) << line;
        if (investment) {
            EXPECT_EQ(l.quantity, r.quantity) << line;
            continue;
        }
        EXPECT_EQ(l.checkNumber, r.checkNumber) << line;
        EXPECT_EQ(l.markA, r.markA) << line;
        EXPECT_EQ(l.markB, r.markB) << line;
        EXPECT_EQ(l.subAccount, r.subAccount) << line;
        EXPECT_EQ(l.mainKind, r.mainKind) << line;
    }

    std::string line = exportLine(records[1], false, false);  // main kind blank
    // Cutting to 66 characters removes only blanks after the amount, so the line still counts as
    // complete and the main kind falls back to a blank. Cutting to 62 reaches into the amount
    // itself, and then the line must be refused.
    line.resize(66);
    EXPECT_TRUE(readUndelimitedLine(line, false).complete) << "trailing blanks dropped by an editor";
    EXPECT_EQ(readUndelimitedLine(line, false).mainKind, ' ');
    EXPECT_EQ(readUndelimitedLine(line, false).amount, -50);
    line.resize(62);
    EXPECT_FALSE(readUndelimitedLine(line, false).complete) << "a line cut inside its amount";
    line = exportLine(records[1], false, false);
    // Three characters take the place of the two-character line end, so the S stands beyond the
    // normal end of the line. It is still taken as the main kind, because that is read from the
    // end of a longer line.
    line.replace(line.size() - 2, 2, "  S");
    EXPECT_EQ(readUndelimitedLine(line, false).mainKind, 'S') << "the last character of a longer line";
}

// Runs a line through the reader and the checks without any screen. Each call starts from a fresh
// state, so a split group opened by one line cannot influence the next, and the next record number
// is fixed at 7 to make the numbering predictable. The result is the error message, empty for a
// good line, and the accepted record is left in dataFiles.workRecord.
struct ExchangeImportChecks : test::ExchangeFixture {
    ImportState state;
    std::string check(const std::string& line, bool investment = false) {
        state = ImportState{};
        state.investment = investment;
        dataFiles.nextRecord = 7;
        return checkImportLine(readDelimitedLine(line, investment), state);
    }
};

TEST_F(ExchangeImportChecks, EveryCheckInItsOrderWithItsMessage) {
    struct Case {
        const char* what;
        std::string line;
        bool investment;
        const char* message;
    };
    const std::string investmentLine = "\"P\",1,16,89,1,\"Buy\",12.5,200";
    // The limits are probed from both sides where it matters: 9999999.99 is the largest amount
    // accepted and 10000000 is refused, and February 29 passes for 92 but not for 91. Numbers that
    // could not be read, such as "x" or "--1", fail the check of their own field. A negative
    // amount is refused for a check but allowed for an opening balance, so the limit depends on
    // the kind.
    const Case cases[] = {
        {"a good line", checkingLine(), false, ""},
        {"an unknown kind", checkingLine({{0, "\"X\""}}), false, "INVALID RECORD TYPE"},
        {"kinds are upper case", checkingLine({{0, "\"c\""}}), false, "INVALID RECORD TYPE"},
        {"no kind", checkingLine({{0, "\"\""}}), false, "INVALID RECORD TYPE"},
        {"a budget is no investment kind", "\"B\",1,16,89,1,\"Buy\",12.5,200", true, "INVALID RECORD TYPE"},
        {"the kind is checked first", checkingLine({{0, "\"X\""}, {1, "13"}}), false, "INVALID RECORD TYPE"},
        {"month 13", checkingLine({{1, "13"}}), false, "INVALID DATE"},
        {"month 0", checkingLine({{1, "0"}}), false, "INVALID DATE"},
        {"February 29 of 91", checkingLine({{1, "2"}, {2, "29"}}), false, "INVALID DATE"},
        {"February 29 of 92", checkingLine({{1, "2"}, {2, "29"}, {3, "92"}}), false, ""},
        {"year 19", checkingLine({{3, "19"}}), false, "INVALID DATE"},
        {"a year too large for its byte", checkingLine({{3, "1991"}}), false, "INVALID DATE"},
        {"a day that is no number", checkingLine({{2, "x"}}), false, "INVALID DATE"},
        {"the largest amount", checkingLine({{10, "9999999.99"}}), false, ""},
        {"an amount too large", checkingLine({{10, "10000000"}}), false, "INVALID DOLLAR AMOUNT"},
        {"1e400", checkingLine({{10, "1e400"}}), false, "INVALID DOLLAR AMOUNT"},
        {"nan", checkingLine({{10, "nan"}}), false, "INVALID DOLLAR AMOUNT"},
        {"a negative check", checkingLine({{10, "-50"}}), false, "INVALID DOLLAR AMOUNT"},
        {"a negative opening balance", checkingLine({{0, "\"O\""}, {10, "-50"}}), false, ""},
        {"group 256", checkingLine({{7, "256"}}), false, "INVALID PURCHASE GROUP NUMBER"},
        {"group -1", checkingLine({{7, "-1"}}), false, "INVALID PURCHASE GROUP NUMBER"},
        {"investment account 256", "\"P\",1,16,89,256,\"Buy\",12.5,200", true, "INVALID ACCOUNT NUMBER"},
        {"check number 1000000", checkingLine({{4, "1000000"}}), false, "INVALID CHECK NUMBER"},
        {"check number -1", checkingLine({{4, "-1"}}), false, "INVALID CHECK NUMBER"},
        {"negative shares", "\"P\",1,16,89,1,\"Buy\",12.5,-1", true, "INVALID SHARE VALUE"},
        {"too many shares", "\"P\",1,16,89,1,\"Buy\",12.5,10000000", true, "INVALID SHARE VALUE"},
        {"a good investment line", investmentLine, true, ""},
        {"sub-account 256", checkingLine({{8, "256"}}), false, "INVALID SUBACCOUNT NUMBER"},
        {"sub-account --1", checkingLine({{8, "--1"}}), false, "INVALID SUBACCOUNT NUMBER"},
        {"an item short", checkingLine().substr(0, checkingLine().rfind(',')), false, "WRONG NUMBER OF ITEMS"},
    };
    // The line with kind X and month 13 must report the record type. The message names the first
    // check that fails, so changing the order of the checks changes what the user sees.
    for (const Case& c : cases) EXPECT_EQ(check(c.line, c.investment), c.message) << c.what << ": " << c.line;
}

// Marks are corrected silently rather than refused, so every line here must pass the checks. What
// a mark becomes depends on the kind.
TEST_F(ExchangeImportChecks, MarksAreNormalisedAndTheRecordIsNumbered) {
    struct Case {
        const char* kind;
        const char* markA;
        const char* markB;
        char wantA, wantB;
    };
    // For B the first mark is Y or else M, and the second is Y whatever was read. For C only an
    // upper-case Y is kept as the first mark, so "y" becomes N. For U the second mark may be a
    // digit or M, with "m" raised to M and "x" falling to N. P, R and O get Y as their second
    // mark, C and D get N.
    const Case cases[] = {
        {"B", "x", "x", 'M', 'Y'}, {"B", "Y", "N", 'Y', 'Y'}, {"C", "Y", "Y", 'Y', 'N'}, {"C", "y", "Y", 'N', 'N'},
        {"U", "N", "m", 'N', 'M'}, {"U", "N", "7", 'N', '7'}, {"U", "N", "x", 'N', 'N'}, {"P", "N", "N", 'N', 'Y'},
        {"R", "N", "N", 'N', 'Y'}, {"O", "N", "N", 'N', 'Y'}, {"D", "N", "Y", 'N', 'N'},
    };
    for (const Case& c : cases) {
        const std::string line = checkingLine({{0, std::string("\"") + c.kind + "\""},
                                               {5, std::string("\"") + c.markA + "\""},
                                               {6, std::string("\"") + c.markB + "\""}});
        ASSERT_EQ(check(line), "") << line;
        EXPECT_EQ(dataFiles.workRecord.markA, c.wantA) << line;
        EXPECT_EQ(dataFiles.workRecord.markB, c.wantB) << line;
        EXPECT_EQ(dataFiles.workRecord.quantity, 7) << "the record number it will get";
        EXPECT_EQ(dataFiles.workRecord.printMark, 'N');
    }
}

// Drives the complete import. The result of run tells how it ended: "returned" when the import
// finished or was left, "waiting" when the keys ran out while it was still asking, and "menu" when
// the full disk stopped it. Comparing a run without answers to one with them is how the tests look
// at a dialog first and at its effect afterwards.
struct ExchangeImport : test::ExchangeFixture {
    std::string importKeys(std::map<int, std::string> texts = {}) {
        // emplace does not overwrite, so a test that passes its own field 5 keeps that file name
        // and all others get IN.TXT. Of the other fields, 1 chooses the account ("0" for
        // investments, "-2" for unpaid bills), 2 and 4 are the data and input paths, and 3 set to
        // "0" selects fixed columns.
        texts.emplace(5, "IN.TXT");
        return test::formKeys(FieldTable::Import, texts);
    }
    // Record numbers in the file start at 3 for imported data, so index 0 of this list is record 3
    // and index i is record i + 3.
    std::vector<record> stored(const std::string& name = "7CHECK1.DAT") { return test::dataRecords(readFile(name)); }
    // Builds a 64-byte start record: the warning level at byte 2, the check number as a single at
    // 6, the balance as a double at 11, and a 25-character date text at 19. Bytes not set here
    // stay zero.
    std::string startImage(double balance, float check, int warning, const std::string& date) {
        std::string image(64, '\0');
        image[0] = 26;
        putInteger16(image, 2, warning);
        putSingle(image, 6, check);
        putDouble(image, 11, balance);
        image.replace(19, 25, padded(date));
        return image;
    }
    // Each data-error dialog sounds one tone of frequency 1000 for 2 ticks, so counting those
    // counts the dialogs. Tests that count again after an earlier run clear console->tones first,
    // or the old tones would be added in.
    int dialogs() const {
        int n = 0;
        for (const auto& [frequency, ticks] : console->tones) n += frequency == 1000 && ticks == 2;
        return n;
    }
    // The first line of the data-error dialog.
    static std::string dialogText() {
        std::string text = screenText(14, 3, 70);
        // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
        // empty string.
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    // The bytes of a start record that its writer sets.
    static std::string significant(const std::string& image) {
        // Takes byte 0, bytes 2 to 3, 6 to 9 and 11 to 43, the last stretch being the 8-byte
        // balance plus the 25-character date. The gaps between them are left out, so a comparison
        // does not depend on what the writer leaves there.
        return image.substr(0, 1) + image.substr(2, 2) + image.substr(6, 4) + image.substr(11, 33);
    }
    static std::string lines(const std::vector<std::string>& list) {
        std::string text;
        for (const auto& l : list) text += l + "\r\n";
        return text;
    }
};

// The parts differ in day, check number and group on purpose, so a test can tell which values were
// taken from the first part and which were kept. Their main kind C means the group has to be
// closed by a line of kind C.
const std::vector<std::string> kSplitGroup = {
    R"("S",3,1,91,1500,"N","N",1,1,"Part one",10,"C")",
    R"("S",3,2,91,1501,"N","N",2,1,"Part two",20.5,"C")",
    R"("S",3,3,91,1502,"N","N",3,2,"Part three",30,"C")",
};

// The main line's own values are chosen to be wrong if they survive: amount 99 must give way to 10
// + 20.5 + 30 = 60.5, day 4 to day 1, and check number 1503 to 1500. The D line after it shows
// that neither the sum nor the first part's date leaks past the end of the group.
TEST_F(ExchangeImport, ASplitGroupIsRebuilt) {
    std::vector<std::string> file = kSplitGroup;
    file.push_back(R"("C",3,4,91,1503,"N","N",4,1,"Whole",99,"")");
    file.push_back(R"("D",3,5,91,0,"N","N",9,1,"After",5,"")");
    writeFile("IN.TXT", lines(file));
    ASSERT_EQ(run(ImportData, importKeys()), "returned");
    const auto records = stored();
    ASSERT_EQ(records.size(), 5u);
    const double amounts[] = {10, 20.5, 30};
    for (int i = 0; i < 3; ++i) {
        const record& r = records[static_cast<std::size_t>(i)];
        EXPECT_EQ(r.kind, 'S');
        EXPECT_EQ(r.mainKind, 'C');
        EXPECT_EQ(r.amount, amounts[i]);
        EXPECT_EQ(r.month, 3);
        EXPECT_EQ(r.day, 1) << "the date of the first part";
        EXPECT_EQ(r.checkNumber, 1500) << "the check number of the first part";
        EXPECT_EQ(r.groupNumber, i + 1) << "each part keeps its group";
        EXPECT_EQ(r.quantity, i + 3) << "its record number";
        EXPECT_EQ(r.printMark, 'N');
    }
    EXPECT_EQ(records[2].subAccount, 2);
    EXPECT_EQ(records[3].kind, 'C');
    EXPECT_EQ(records[3].amount, 60.5) << "the sum of its parts";
    EXPECT_EQ(records[3].mainKind, 'S');
    EXPECT_EQ(records[3].day, 1);
    EXPECT_EQ(records[3].checkNumber, 1500);
    EXPECT_EQ(records[4].kind, 'D');
    EXPECT_EQ(records[4].amount, 5) << "the group was closed";
    EXPECT_EQ(records[4].day, 5);
    EXPECT_EQ(dialogs(), 0);
}

TEST_F(ExchangeImport, AMainLineOfAnotherKindDeletesTheParts) {
    std::vector<std::string> file = kSplitGroup;
    // The parts announce main kind C, so a D line cannot close the group. The parts already stored
    // are turned into records of kind Z, which keep their place in the file.
    file.push_back(R"("D",3,4,91,0,"N","N",4,1,"Wrong whole",99,"")");
    writeFile("IN.TXT", lines(file));
    // Row 25 names the line of the dialog whether the work pushed the
    // screen at every line or (as on a terminal) not since its first.
    console->workInterval = 60000;
    EXPECT_EQ(run(ImportData, importKeys()), "waiting");
    EXPECT_NE(platform::screenRow(25).find("LINE 4"), std::string::npos) << "row 25 names the line of the dialog";
    console->workInterval = 0;
    // The run before has already appended its three deleted parts. Without removing the file, the
    // record counts below would include them.
    fs::remove("7CHECK1.DAT");
    EXPECT_EQ(run(ImportData, importKeys()), "waiting");
    EXPECT_EQ(dialogText(), "Data error in input record 4:  SPLIT REC ERROR, RECS DELETED");
    EXPECT_NE(platform::screenRow(25).find("LINE 4"), std::string::npos) << "row 25 names the line of the dialog";
    EXPECT_EQ(screenText(16, 3, 31), "Enter S to skip and continue or");
    EXPECT_EQ(screenText(17, 3, 32), "press Esc to dump data and exit.");
    for (const record& r : stored()) EXPECT_EQ(r.kind, 'Z');

    fs::remove("7CHECK1.DAT");
    ASSERT_EQ(run(ImportData, importKeys() + "s"), "returned");
    const auto records = stored();
    ASSERT_EQ(records.size(), 3u) << "the wrong main line is skipped";
    for (const record& r : records) EXPECT_EQ(r.kind, 'Z');
    EXPECT_EQ(screenText(14, 3, 70), std::string(70, ' ')) << "the dialog is cleared";

    fs::remove("7CHECK1.DAT");
    // Any key other than S or Esc checks the same line again. By then the group has been closed by
    // the deletion, so the D line is judged as an ordinary record and keeps its own amount of 99.
    ASSERT_EQ(run(ImportData, importKeys() + "x"), "returned") << "another key checks the line again";
    ASSERT_EQ(stored().size(), 4u);
    EXPECT_EQ(stored()[3].kind, 'D') << "outside the deleted group the line is good";
    EXPECT_EQ(stored()[3].amount, 99);
}

// A main line that fails needs two skips. The first deletes the parts stored so far, and the same
// line is then checked and reported again, so the second S is what moves on to the next line.
TEST_F(ExchangeImport, SkippingAFailedMainLineDeletesThePartsAndAsksOnceMore) {
    std::vector<std::string> file = kSplitGroup;
    file.push_back(R"("C",13,4,91,1503,"N","N",4,1,"Whole",99,"")");
    file.push_back(R"("P",3,5,91,0,"N","N",9,1,"After",5,"")");
    writeFile("IN.TXT", lines(file));
    EXPECT_EQ(run(ImportData, importKeys() + "S"), "waiting");
    EXPECT_EQ(dialogs(), 2);
    EXPECT_EQ(dialogText(), "Data error in input record 4:  INVALID DATE");
    for (const record& r : stored()) EXPECT_EQ(r.kind, 'Z');

    fs::remove("7CHECK1.DAT");
    ASSERT_EQ(run(ImportData, importKeys() + "SS"), "returned");
    const auto records = stored();
    // Three deleted parts plus the P line. The P line's amount must be its own 5, not 60.5 or
    // anything built on it.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[3].kind, 'P');
    EXPECT_EQ(records[3].amount, 5) << "no sum of deleted parts is carried on";
}

// The first part of a group opens it before it is checked: when it fails
// and is skipped, the other parts and the main line still take its date and
// check number, and a date or check number it could not be stored with
// fails them in turn.
TEST_F(ExchangeImport, AFirstPartThatIsSkippedStillOpensTheGroup) {
    struct Stored {
        char kind;
        double amount;
    };
    struct Case {
        const char* what;
        std::string firstPart;
        std::string afterOneSkip;   // the dialog for line 2 ("" when there is none)
        std::size_t skips;          // "S" keys that finish the import
        std::vector<Stored> records;
    };
    // With the first part skipped, the sum covers only what was stored: 20.5 + 30 = 50.5. When the
    // first part's date or check number is bad, every later line of the group inherits it and
    // fails as well, which takes 5 skips: one for each of the three parts and two for the main
    // line.
    const Case cases[] = {
        {"a bad amount", R"("S",3,1,91,1500,"N","N",1,1,"Part one",-10,"C")", "", 1,
         {{'S', 20.5}, {'S', 30}, {'C', 50.5}}},
        {"an item too many", R"("S",3,1,91,1500,"N","N",1,1,"Part one",10,"C",1)", "", 1,
         {{'S', 20.5}, {'S', 30}, {'C', 50.5}}},
        {"a bad date", R"("S",13,1,91,1500,"N","N",1,1,"Part one",10,"C")",
         "Data error in input record 2:  INVALID DATE", 5, {}},
        {"a bad check number", R"("S",3,1,91,1000000,"N","N",1,1,"Part one",10,"C")",
         "Data error in input record 2:  INVALID CHECK NUMBER", 5, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> file = kSplitGroup;
        file[0] = c.firstPart;
        file.push_back(R"("C",3,4,91,1503,"N","N",4,1,"Whole",99,"")");
        writeFile("IN.TXT", lines(file));
        fs::remove("7CHECK1.DAT");
        const std::string result = run(ImportData, importKeys() + "S");
        if (c.afterOneSkip.empty()) {
            EXPECT_EQ(result, "returned") << c.what;
        } else {
            EXPECT_EQ(result, "waiting") << c.what;
            EXPECT_EQ(dialogText(), c.afterOneSkip) << c.what;
        }

        fs::remove("7CHECK1.DAT");
        console->tones.clear();
        ASSERT_EQ(run(ImportData, importKeys() + std::string(c.skips, 'S')), "returned") << c.what;
        EXPECT_EQ(dialogs(), static_cast<int>(c.skips)) << c.what;
        const auto records = stored();
        ASSERT_EQ(records.size(), c.records.size()) << c.what;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const record& r = records[i];
            EXPECT_EQ(r.kind, c.records[i].kind) << c.what << ", record " << i;
            EXPECT_EQ(r.amount, c.records[i].amount) << c.what << ", record " << i;
            // Parts point to the kind of their main record, C, and the main record carries S to
            // show that it was split.
            EXPECT_EQ(r.mainKind, r.kind == 'S' ? 'C' : 'S') << c.what << ", record " << i;
            EXPECT_EQ(r.month, 3) << c.what << ", record " << i;
            EXPECT_EQ(r.day, 1) << c.what << ", record " << i << ": the date of the skipped first part";
            EXPECT_EQ(r.checkNumber, 1500) << c.what << ", record " << i;
        }
    }
}

// The second line fails on month 13 and Esc is the answer, so the good third line is not imported.
// An import that runs to its end sets the start record's balance to 0; leaving early must keep the
// 500.
TEST_F(ExchangeImport, EscEndsTheImportAndKeepsWhatWasStored) {
    writeFile("7INITC1.DAT", startImage(500, 1044, 100, "03/31/92"));
    const std::string start = readFile("7INITC1.DAT");
    writeFile("IN.TXT", lines({checkingLine(), checkingLine({{1, "13"}}), checkingLine()}));
    ASSERT_EQ(run(ImportData, importKeys() + "<Esc>"), "returned");
    EXPECT_EQ(stored().size(), 1u);
    EXPECT_EQ(readFile("7INITC1.DAT"), start) << "no start record is written";
}

// Both ways of stopping inside a group have to end with its parts deleted, since parts without a
// main record would stand for no transaction. With Esc the dialog is about the faulty line itself,
// and the deletion follows from leaving.
TEST_F(ExchangeImport, AnOpenGroupIsNotLeftHalf) {
    struct Case {
        const char* what;
        std::vector<std::string> file;
        std::string keys;
        std::size_t records;
        std::string dialog;
    };
    const Case cases[] = {
        {"the file ends inside a group", kSplitGroup, "S", 3,
         "Data error in input record 3:  SPLIT REC ERROR, RECS DELETED"},
        {"Esc inside a group", {kSplitGroup[0], kSplitGroup[1], "bad"}, "<Esc>", 2,
         "Data error in input record 3:  WRONG NUMBER OF ITEMS"},
    };
    for (const Case& c : cases) {
        writeFile("IN.TXT", lines(c.file));
        fs::remove("7CHECK1.DAT");
        ASSERT_EQ(run(ImportData, importKeys()), "waiting") << c.what;
        EXPECT_EQ(dialogText(), c.dialog) << c.what;
        fs::remove("7CHECK1.DAT");
        ASSERT_EQ(run(ImportData, importKeys() + c.keys), "returned") << c.what;
        const auto records = stored();
        ASSERT_EQ(records.size(), c.records) << c.what;
        for (const record& r : records) EXPECT_EQ(r.kind, 'Z') << c.what;
    }
}

// A file that ends inside a split group: the dialog names the last line
// read, and the group's parts are already deleted records while it asks.
TEST_F(ExchangeImport, AFileThatEndsInsideAGroupNamesItsLastLine) {
    const std::string whole = R"("C",3,4,91,1503,"N","N",4,1,"Whole",99,"")";
    const std::string badPart = R"("S",3,5,91,1504,"N","N",5,1,"Part four",-1,"C")";
    struct Case {
        const char* what;
        std::vector<std::string> file;
        std::string keys;  // the answers before the end of the file
        std::vector<char> kinds;
        std::string dialog;
    };
    const Case cases[] = {
        {"a last part that is skipped", {kSplitGroup[0], kSplitGroup[1], badPart}, "S", {'Z', 'Z'},
         "Data error in input record 3:  SPLIT REC ERROR, RECS DELETED"},
        {"a part after a whole group", {kSplitGroup[0], kSplitGroup[1], kSplitGroup[2], whole, kSplitGroup[0]}, "",
         {'S', 'S', 'S', 'C', 'Z'}, "Data error in input record 5:  SPLIT REC ERROR, RECS DELETED"},
    };
    for (const Case& c : cases) {
        writeFile("IN.TXT", lines(c.file));
        fs::remove("7CHECK1.DAT");
        ASSERT_EQ(run(ImportData, importKeys() + c.keys), "waiting") << c.what;
        EXPECT_EQ(dialogText(), c.dialog) << c.what;
        EXPECT_EQ(screenText(16, 3, 31), "Enter S to skip and continue or") << c.what;
        std::vector<char> kinds;
        for (const record& r : stored()) kinds.push_back(r.kind);
        EXPECT_EQ(kinds, c.kinds) << c.what;
    }
}

TEST_F(ExchangeImport, EveryLineImportsOrShowsTheDialog) {
    const std::string good = checkingLine();
    struct Case {
        const char* what;
        std::string bytes;  // the whole file
        int dialogs;
        std::size_t records;
    };
    // The explicit lengths 5 and 3 keep the NUL bytes, which would otherwise end the literal. A
    // quote left open stops at the end of its line, so the good line after it is still imported.
    // Blank lines and the end-of-file mark cause neither a dialog nor a record.
    const Case cases[] = {
        {"CR LF", good + "\r\n" + good + "\r\n", 0, 2},
        {"LF", good + "\n" + good + "\n", 0, 2},
        {"no final line end", good + "\r\n" + good, 0, 2},
        {"a last line cut short", good + "\r\n" + good.substr(0, 40), 1, 1},
        {"NUL bytes in a text", checkingLine({{9, std::string("\"a\0b\"", 5)}}) + "\r\n", 0, 1},
        {"a NUL kind", checkingLine({{0, std::string("\"\0\"", 3)}}) + "\r\n", 1, 0},
        {"a 1 MB line", checkingLine({{9, "\"" + std::string(1 << 20, 'x') + "\""}}) + "\r\n" + good, 1, 1},
        {"a quote that never closes", checkingLine({{9, "\"open"}}) + "\r\n" + good, 1, 1},
        {"1e400, nan, --5", checkingLine({{10, "1e400"}}) + "\n" + checkingLine({{4, "nan"}}) + "\n" +
                                checkingLine({{1, "--5"}}) + "\n", 3, 0},
        {"empty lines and the end-of-file mark are no lines", "\r\n" + good + "\r\n\r\n  \r\n\x1a", 0, 1},
        {"an empty file", "", 0, 0},
    };
    for (const Case& c : cases) {
        fs::remove("7CHECK1.DAT");
        console->tones.clear();
        writeFile("IN.TXT", c.bytes);
        // Exactly as many skips are typed as dialogs are expected. One dialog more would leave the
        // run "waiting" instead of "returned".
        ASSERT_EQ(run(ImportData, importKeys() + std::string(static_cast<std::size_t>(c.dialogs), 'S')), "returned")
            << c.what;
        EXPECT_EQ(dialogs(), c.dialogs) << c.what;
        EXPECT_EQ(stored().size(), c.records) << c.what;
        EXPECT_EQ(readFile("7CHECK1.DAT").size() % kRecordLength, 0u) << c.what;
    }
    writeFile("IN.TXT", std::string(20000, 'Q') + "\n" + good);
    fs::remove("7CHECK1.DAT");
    EXPECT_EQ(run(ImportData, importKeys()), "waiting");
    EXPECT_EQ(dialogText(), "Data error in input record 1:  WRONG NUMBER OF ITEMS");
}

// An empty input file isolates the start record: nothing is appended, yet the balance still goes
// to 0 while check number, warning level and date stay as they were.
TEST_F(ExchangeImport, TheStartRecordGetsBalanceZeroAndKeepsItsOtherValues) {
    writeFile("7INITC1.DAT", startImage(500, 1044, 100, "03/31/92"));
    writeFile("7INITC2.DAT", startImage(75, 55, 20, "01/15/92"));
    writeFile("IN.TXT", "");
    ASSERT_EQ(run(ImportData, importKeys()), "returned");
    EXPECT_EQ(significant(readFile("7INITC1.DAT")), significant(startImage(0, 1044, 100, "03/31/92")));
    EXPECT_FALSE(fs::exists("7CHECK1.DAT")) << "an empty file appends nothing";

    // An unpaid-bills file: its own start record is kept, not filled with
    // the values of the account read last.
    dataFiles.lastCheckNumber = 777;
    dataFiles.warningLevel = 5;
    ASSERT_EQ(run(ImportData, importKeys({{1, "-2"}})), "returned");
    EXPECT_EQ(significant(readFile("7INITC2.DAT")), significant(startImage(0, 55, 20, "01/15/92")));
}

// The investment file's start record is written from the working values
// (those of the account read last), balance 0, whatever it held before.
TEST_F(ExchangeImport, AnInvestmentImportWritesTheStartRecordFromTheWorkingValues) {
    const std::string oldFirst = startImage(250, 7, 9, "12/01/89");
    writeFile("7INITI.DAT", oldFirst + startImage(300, 8, 10, "12/02/89"));
    // Start records of the investment file lie one after another, 64 bytes each, so sub-account 2
    // is the one at byte 64 and the first must come through unchanged.
    settings.activeSubAccount = 2;
    dataFiles.balance = 812.4;
    dataFiles.balanceDate = "11/05/91";
    dataFiles.lastCheckNumber = 2001;
    dataFiles.warningLevel = 35;
    writeFile("IN.TXT", "\"P\",2,2,89,2,\"Buy\",10,5\r\n");
    ASSERT_EQ(run(ImportData, importKeys({{1, "0"}})), "returned");
    ASSERT_EQ(stored("7INVEST.DAT").size(), 1u);
    const std::string start = readFile("7INITI.DAT");
    ASSERT_EQ(start.size(), 128u);
    EXPECT_EQ(significant(start.substr(64)), significant(startImage(0, 2001, 35, "11/05/91")));
    EXPECT_EQ(start.substr(0, 64), oldFirst) << "only the record of the active sub-account";
    EXPECT_EQ(dataFiles.balance, 0);
}

// A spreadsheet's UTF-8 byte-order mark before the first line is not part
// of that line.
TEST_F(ExchangeImport, AByteOrderMarkIsSkipped) {
    writeFile("IN.TXT", "\xEF\xBB\xBF" + lines({R"("D",3,5,91,0,"N","N",9,1,"First",5,"")"}));
    ASSERT_EQ(run(ImportData, importKeys()), "returned");
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0].kind, 'D');
    EXPECT_EQ(dialogs(), 0);
}

TEST_F(ExchangeImport, ScreenPathsAndFormats) {
    fs::create_directories("data");
    fs::create_directories("in");
    // January 12 is a valid date with day and month exchanged as well, so the date check would not
    // notice a mix-up. Only the comparison of month and day below does.
    const record r = makeRecord({.kind = 'C', .month = 1, .day = 12, .year = 90, .amount = 45.5, .payee = "Grocer",
                                 .group = 3, .check = 12});
    std::string fixed = exportLine(r, false, false);
    writeFile("in/IN.TXT", fixed + fixed);
    writeFile("in/IN2.TXT", exportLine(r, true, false));
    settings.dataPath = "home/";
    settings.dateOrder = 1;  // day/month/year on the screens; files are month, day, year
    ASSERT_EQ(run(ImportData, importKeys({{2, "data"}, {3, "0"}, {4, "in"}})), "returned");
    EXPECT_EQ(settings.dataPath, "home/") << "the data path is put back";
    auto records = stored("data/7CHECK1.DAT");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].month, 1);
    EXPECT_EQ(records[0].day, 12);
    EXPECT_EQ(records[1].payee, r.payee);
    EXPECT_EQ(records[1].amount, 45.5);
    EXPECT_EQ(records[1].quantity, 4);

    ASSERT_EQ(run(ImportData, importKeys({{1, "0"}, {2, "data"}, {4, "in"}, {5, "MISSING.TXT"}})), "waiting");
    EXPECT_EQ(statusMessage(), "NONEXISTENT");
    EXPECT_EQ(cursorField(), 5);
    // The wrong name stops the form at field 5, and the keys that follow replace it there. IN2.TXT
    // is in delimited form, the default when field 3 is not typed, and its one record is added to
    // the two already stored.
    ASSERT_EQ(run(ImportData, importKeys({{2, "data"}, {4, "in"}, {5, "MISSING.TXT"}}) + "IN2.TXT<Enter>"),
              "returned");
    EXPECT_EQ(stored("data/7CHECK1.DAT").size(), 3u) << "checked again after the correction";
    EXPECT_EQ(toolkit.helpPages, "404142");
}

// Kind S means a split part only in a checking file. Were the sale taken as one, the purchase
// after it would be treated as the end of a group and could not keep its own day 2 and amount 10.
TEST_F(ExchangeImport, AnInvestmentSaleOpensNoGroup) {
    writeFile("IN.TXT", "\"S\",2,1,89,2,\"Sell\",14,50\r\n\"P\",2,2,89,2,\"Buy\",10,5\r\n");
    ASSERT_EQ(run(ImportData, importKeys({{1, "0"}})), "returned");
    const auto records = stored("7INVEST.DAT");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].kind, 'S');
    EXPECT_EQ(records[0].quantity, 50);
    EXPECT_EQ(records[1].kind, 'P');
    EXPECT_EQ(records[1].amount, 10);
    EXPECT_EQ(records[1].day, 2);
}

TEST_F(ExchangeImport, AFullDiskStopsTheImportWithoutAHalfRecord) {
    std::vector<std::string> file(6, checkingLine());
    writeFile("IN.TXT", lines(file));
    writeFile("7INITC1.DAT", startImage(500, 1044, 100, "03/31/92"));
    const std::string start = readFile("7INITC1.DAT");
    std::string result;
    {
        // Room for records 3 and 4 and half of record 5.
        test::FileSizeLimit limit(2 * 64 + 2 * 64 + 30);
        result = run(ImportData, importKeys() + "x");
    }
    EXPECT_EQ(result, "menu");
    // A size of 256 shows that the partly written fifth record was taken back. A length that is no
    // multiple of 64 would leave a broken record at the end, and later appends would be out of
    // step.
    EXPECT_EQ(readFile("7CHECK1.DAT").size(), 4u * 64) << "the records stored stay, nothing half";
    EXPECT_EQ(readFile("7INITC1.DAT"), start);
}

}  // namespace
}  // namespace qv
