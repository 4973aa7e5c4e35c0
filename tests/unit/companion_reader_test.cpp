// The reader of quorvale-data: data files into the plain model, checked as
// tables of records and the transactions, notes and faults they give.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "companion/data_reader.h"
#include "companion/writers.h"
#include "companion_test_support.h"

namespace qv {
namespace {

using test::R;
using test::S;

// Writes small data files, reads them through the companion reader and compares the model it
// gives, one text line per item, with the expected lines. The checking tests go through the
// fixture's checking(), which writes the records, opens the directory, reads account 1 and returns
// the joined lines with the status. The investment test does the same steps itself on its own
// files, and the last test gives a row straight to the CSV writer. Money in the model is in whole
// cents, and a status of 1 goes with a fault marked "[left out]".
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct CompanionReader : test::ProgramFixture {
    // The place of a name in its file is its number: sub-account 1 is Joint, and group 2 is Rent.
    // Only two sub-accounts and three groups have names, so the tables can use sub-account 9 and
    // group 7 as numbers without one.
    void SetUp() override {
        test::ProgramFixture::SetUp();
        writeFile("ACCOUNT.QV7", "\"Home\"\r\n");
        writeFile("7SUBNM1.DAT", test::nameImage({"Joint", "Savings"}));
        writeFile("7GROUP1.DAT", test::nameImage({"Food", "Rent", "Pay"}));
    }
    // The model of account 1 without its heading, and the result.
    std::pair<std::string, int> checking(const std::vector<R>& records, const std::vector<S>& starts = {},
                                         companion::Selection sel = {}) {
        // Each call replaces the whole record file, so the cases of a loop do not add up.
        writeFile("7CHECK1.DAT", test::recordsImage(records));
        // Without start records nothing is written here, and a start file from an earlier call in
        // the same test would stay and be read. A test should therefore pass starts in all of its
        // calls or in none.
        if (!starts.empty()) writeFile("7INITC1.DAT", test::startImage(starts));
        companion::DataDirectory d;
        std::ostringstream err;
        EXPECT_EQ(companion::openDirectory("", d, err), 0);
        test::ModelLines model;
        const int status = companion::readCheckingAccount(d, 1, sel, model.chart, model.sink(), err);
        // Faults in the data are expected as F lines of the model, so the error stream has to stay
        // empty even when the status is 1.
        EXPECT_EQ(err.str(), "");
        // The heading is checked here once for all the tables. ASSERT macros need a function that
        // returns void, so a missing heading is recorded with ADD_FAILURE and the lines are
        // returned as they are. The emptiness test has to come first, since lines[0] of an empty
        // vector is undefined.
        if (model.lines.empty() || model.lines[0] != "N 7CHECK1.DAT: Home") {
            ADD_FAILURE() << "no heading: " << test::joined(model.lines);
            return {test::joined(model.lines), status};
        }
        model.lines.erase(model.lines.begin());
        return {test::joined(model.lines), status};
    }
};

// Built from the fixture's names: Home from ACCOUNT.QV7 and Joint, the first name of 7SUBNM1.DAT.
// Records that set no sub-account land here.
constexpr const char* kJoint = "assets:checking:Home:Joint";

// A T line holds the date, "*" for a cleared or "!" for a printed record, the check number, the
// payee, a memo after ";" and then the postings, which add up to 0. Split parts stand before their
// main record: mainKind of a part is the kind of the main record, and mainKind of the main record
// is S. Fields a record leaves out give 1 January 24 and sub-account 1.
TEST_F(CompanionReader, RecordsAsTransactions) {
    struct Case {
        const char* what;
        std::vector<R> records;
        std::string expected;
    };
    // A std::string, because + cannot join two string literals or a literal and kJoint, which is a
    // plain pointer.
    const std::string joint = kJoint;
    // What the parts leave of the main amount goes to the main record's own group: 9.00 less a
    // part of 5.00 puts 400 on Rent, marked "not split". For the check of 120.50 the parts 100.50
    // and 20.00 leave nothing, so it has no such posting. Kinds B, U and Z give no line at all,
    // and the Z record's date of zeros is no fault. The two sides of a transfer stay two
    // transactions.
    const Case cases[] = {
        {"a cleared check",
         {{.kind = 'C', .month = 1, .day = 5, .amount = 800, .group = 2, .check = 101, .payee = "Landlord", .markA = 'Y'}},
         "T 20240105 * (101) Landlord | expenses:Rent 80000 | " + joint + " -80000\n"},
        {"a deposit, an opening balance below 0, a cash purchase of group 0",
         {{.kind = 'D', .day = 2, .amount = 2000, .group = 3, .payee = "Acme"},
          {.kind = 'O', .day = 3, .amount = -50, .payee = "Overdrawn"},
          {.kind = 'P', .day = 4, .amount = 9.99, .payee = "Kiosk"}},
         "T 20240102 Acme | income:Pay -200000 | " + joint + " 200000\n"
         "T 20240103 Overdrawn | " + joint + " -5000 | equity:opening balances 5000\n"
         "T 20240104 Kiosk | expenses:unassigned 999 | " + joint + " -999\n"},
        {"a split check printed, not cleared, with a memo after it",
         {{.kind = 'S', .day = 10, .amount = 100.5, .group = 1, .check = 102, .mainKind = 'C', .payee = "Food"},
          {.kind = 'S', .day = 10, .amount = 20, .group = 7, .check = 102, .mainKind = 'C', .payee = "Glue"},
          {.kind = 'C', .day = 10, .amount = 120.5, .group = 1, .check = 102, .mainKind = 'S', .payee = "Mart", .printMark = 'y'},
          {.kind = 'M', .day = 10, .payee = "Party supplies"}},
         "T 20240110 ! (102) Mart ;Party supplies | expenses:Food 10050 ;Food | expenses:group 7 2000 ;Glue | " +
             joint + " -12050\n"},
        {"parts that do not add up to their main record",
         {{.kind = 'S', .day = 10, .amount = 5, .group = 1, .mainKind = 'W', .payee = "Part"},
          {.kind = 'W', .day = 10, .amount = 9, .group = 2, .mainKind = 'S', .payee = "Cash"}},
         "T 20240110 Cash | expenses:Food 500 ;Part | expenses:Rent 400 ;not split | " + joint + " -900\n"},
        {"a memo with no transaction before it, after a budget level",
         {{.kind = 'B', .amount = 400, .group = 1, .markA = 'M'}, {.kind = 'M', .day = 2, .payee = "Plan"}},
         "N 2024-01-02 memo: Plan\n"},
        {"a transfer between sub-accounts: out of one, into the other",
         {{.kind = 'W', .day = 6, .amount = 50, .sub = 1, .payee = "To savings"},
          {.kind = 'D', .day = 6, .amount = 50, .sub = 2, .payee = "From joint"}},
         "T 20240106 To savings | expenses:unassigned 5000 | " + joint + " -5000\n"
         "T 20240106 From joint | income:unassigned -5000 | assets:checking:Home:Savings 5000\n"},
        {"deleted records, unpaid bills and sub-accounts without a name",
         {{.kind = 'Z', .month = 0, .day = 0, .year = 0}, {.kind = 'U', .amount = 5},
          {.kind = 'R', .day = 7, .amount = 1, .sub = 9, .payee = "Refund"}},
         "T 20240107 Refund | income:unassigned -100 | assets:checking:Home:sub-account 9 100\n"},
        {"split parts that no main record follows",
         {{.kind = 'S', .day = 8, .amount = 5, .mainKind = 'C'},
          {.kind = 'S', .day = 8, .amount = 5, .mainKind = 'C'},
          {.kind = 'D', .day = 9, .amount = 3, .payee = "After"}},
         "F 7CHECK1.DAT REC 1: split parts REC 1-2 cut off: no main record of kind \"C\" after them [left out]\n"
         "T 20240109 After | income:unassigned -300 | " + joint + " 300\n"},
    };
    for (const Case& c : cases) {
        const auto [model, status] = checking(c.records);
        EXPECT_EQ(model, c.expected) << c.what;
        // The status is derived from the expected text: 1 if a line says "[left out]", otherwise
        // 0. A new case with a fault needs that mark in its text.
        EXPECT_EQ(status, c.expected.find("[left out]") == std::string::npos ? 0 : 1) << c.what;
    }
}

// A record no record can hold is left out, whatever its kind, and so is the
// split group it belongs to; nothing of it reaches a transaction.
TEST_F(CompanionReader, ValuesNoRecordCanHoldAreLeftOut) {
    struct Case {
        R bad;
        std::string fault;
    };
    // The amounts stand on both sides of the limits: 10000000 is the first whole dollar past
    // 9999999.99, and -1e8 shows that an opening balance may be negative but is still bounded. NaN
    // has a message of its own, as it compares false with any limit. 02/30 needs the length of the
    // month, not just a day up to 31, and the memo shows that a record without money has its date
    // checked too.
    const Case cases[] = {
        {{.kind = 'C', .amount = kNaN}, "amount nan, not a number"},
        {{.kind = 'D', .amount = kInf}, "amount inf beyond 9999999.99"},
        {{.kind = 'D', .amount = 1e308}, "amount 1e+308 beyond 9999999.99"},
        {{.kind = 'D', .amount = 1e20}, "amount 1e+20 beyond 9999999.99"},
        {{.kind = 'O', .amount = -1e8}, "amount -100000000.00 beyond 9999999.99"},
        {{.kind = 'D', .amount = 10000000}, "amount 10000000.00 beyond 9999999.99"},
        {{.kind = 'C', .amount = -5}, "amount -5.00 below 0 (only an opening balance, kind \"O\", may be)"},
        {{.kind = 'C', .amount = 5, .check = 1e7f}, "check number 10000000.00 outside 0-999999"},
        {{.kind = 'C', .amount = 5, .check = -1}, "check number -1.00 outside 0-999999"},
        {{.kind = 'D', .month = 2, .day = 30, .amount = 5}, "impossible date 02/30/24"},
        {{.kind = 'D', .month = 13, .day = 1, .amount = 5}, "impossible date 13/01/24"},
        {{.kind = 'M', .month = 0, .day = 0}, "impossible date 00/00/24"},
        {{.kind = 'X', .amount = 5}, "unknown kind 88 \"X\""},
    };
    // The bad record stands between two good ones, so each case also shows that reading goes on
    // after the fault and that REC numbers still count the record left out.
    for (const Case& c : cases) {
        const auto [model, status] =
            checking({{.kind = 'D', .amount = 1, .payee = "Before"}, c.bad, {.kind = 'D', .amount = 2, .payee = "After"}});
        EXPECT_EQ(model, "T 20240101 Before | income:unassigned -100 | " + std::string(kJoint) + " 100\n" +
                             "F 7CHECK1.DAT REC 2: " + c.fault + " [left out]\n" +
                             "T 20240101 After | income:unassigned -200 | " + std::string(kJoint) + " 200\n")
            << c.fault;
        EXPECT_EQ(status, 1) << c.fault;
    }
    // Only the first part is bad, yet the valid second part and the main record go with it. One
    // fault names the bad record and the range REC 1-3, and no transaction is made from what
    // remains.
    const auto [group, status] =
        checking({{.kind = 'S', .amount = 1e20, .mainKind = 'C'}, {.kind = 'S', .amount = 1, .mainKind = 'C'},
                  {.kind = 'C', .amount = 2, .mainKind = 'S'}});
    EXPECT_EQ(group, "F 7CHECK1.DAT REC 1: amount 1e+20 beyond 9999999.99 (split group REC 1-3) [left out]\n");
    EXPECT_EQ(status, 1);
}

// The start record of a sub-account: a balance the records reach is a check,
// one they do not reach an opening balance (records moved away), 0 is not
// known, and one that cannot be used a note.
TEST_F(CompanionReader, StartRecordsOfEachKind) {
    struct Case {
        const char* what;
        S start;
        companion::Selection sel;
        std::string expected;
    };
    // These two records give a balance of -12.50 from 5 January and 7.50 from 10 February. The
    // start balances below are chosen against those two figures.
    const std::string records = "T 20240105 (12) Shop | expenses:unassigned 1250 | " + std::string(kJoint) +
                                " -1250\nT 20240210 Pay | income:unassigned -2000 | " + std::string(kJoint) + " 2000\n";
    // Cut after the first transaction, because a balance dated 01/31/24 has to appear between the
    // two.
    const std::string first = records.substr(0, records.find('\n') + 1), second = records.substr(first.size());
    // An opening balance is the start balance less what the records give: 5340.96 - (-12.50) =
    // 5353.46, posted as 535346, with "= 534096" as the balance it must reach. A start date
    // outside the selection gives a note, and so does a selection with a first day, even though
    // 01/31/24 is later than that day. The limit here is 100000000.00, wider than that of a
    // record. Notes and faults about the start record follow all the transactions.
    const Case cases[] = {
        {"balance 0, as an import leaves it", {1, 0, "01/31/24"}, {},
         records + "N 7INITC1.DAT record 1: balance 0.00 on 2024-01-31, not known (as an import leaves it): "
                   "the records give the balance\n"},
        {"a balance the records reach", {1, -12.5, "01/31/24"}, {},
         first + "B 20240131 " + kJoint + " = -1250\n" + second},
        {"a balance of older records moved away", {1, 5340.96, "01/31/24"}, {},
         first + "T 20240131 Start record balance ;7INITC1.DAT record 1: balance 5340.96 on 2024-01-31, the records "
                 "up to that date give -12.50 | " + kJoint + " 535346 = 534096 | equity:opening balances -535346\n" +
             second},
        {"a balance on a date after every record", {1, 7.5, "03/01/24"}, {},
         records + "B 20240301 " + kJoint + " = 750\n"},
        {"a balance without a balance date", {1, 7.5}, {},
         records + "N 7INITC1.DAT record 1: balance 7.50, no balance date, not used\n"},
        {"a balance after the dates asked for", {1, 7.5, "03/01/24"}, {.to = 20240229},
         records + "N 7INITC1.DAT record 1: balance 7.50 on 2024-03-01, outside the dates asked for, not used\n"},
        {"a balance with dates from a day on", {1, -12.5, "01/31/24"}, {.from = 20240101},
         records + "N 7INITC1.DAT record 1: balance -12.50 on 2024-01-31, outside the dates asked for, not used\n"},
        {"a balance no start record can hold", {1, 1e20, "01/31/24"}, {},
         records + "F 7INITC1.DAT record 1: balance 1e+20 beyond 100000000.00 [left out]\n"},
        {"a balance date that is no date", {1, 5, "13/01/24"}, {},
         records + "F 7INITC1.DAT record 1: impossible balance date \"13/01/24\" [left out]\n"},
    };
    for (const Case& c : cases) {
        // The records are the same in every case; only the start record and the dates asked for
        // change.
        const auto [model, status] =
            checking({{.kind = 'C', .day = 5, .amount = 12.5, .check = 12, .payee = "Shop"},
                      {.kind = 'D', .month = 2, .day = 10, .amount = 20, .payee = "Pay"}},
                     {c.start}, c.sel);
        EXPECT_EQ(model, c.expected) << c.what;
        EXPECT_EQ(status, c.expected.find("[left out]") == std::string::npos ? 0 : 1) << c.what;
    }
}

// Records out of date order: the opening balance is what all the records
// dated up to the balance date leave to reach, wherever they stand.
TEST_F(CompanionReader, StartBalanceOverRecordsOutOfDateOrder) {
    // B stands second in the file but is dated after 01/31/24, so only A and C count: 10 + 30 =
    // 40, and 100 - 40 leaves 60.00 to open with. Stopping at the first later record would miss C
    // and give 90.00.
    const auto [model, status] =
        checking({{.kind = 'D', .day = 5, .amount = 10, .payee = "A"},
                  {.kind = 'D', .month = 3, .day = 1, .amount = 20, .payee = "B"},
                  {.kind = 'D', .day = 20, .amount = 30, .payee = "C"}},
                 {{1, 100, "01/31/24"}});
    EXPECT_EQ(status, 0);
    // Only the opening line is looked for, so this test does not fix the order of the other lines.
    EXPECT_NE(model.find("T 20240131 Start record balance ;7INITC1.DAT record 1: balance 100.00 on 2024-01-31, the "
                         "records up to that date give 40.00 | " + std::string(kJoint) + " 6000 = 10000"),
              std::string::npos)
        << model;
}

// The investment file: shares at a price per share as a commodity, money
// otherwise, and after each record that sets the price the price of the
// value step, so that shares x price + money is the value of the step.
TEST_F(CompanionReader, InvestmentsAsCommoditiesAndPrices) {
    // The names test how commodity names are made. Blanks and dashes are dropped and letters
    // become capitals, 401k gets INV in front because it starts with a digit, and Growth-Fund,
    // which would repeat GROWTHFUND, gets its group number 4 at the end.
    writeFile("7INVCAT.DAT", test::nameImage({"Growth Fund", "Money Market", "401k", "Growth-Fund"}));
    // With a quantity the amount is a price per share, without one it is money. The letters differ
    // from the checking file: S is a sale here, not a split part. 100 shares at 10 and 10 more at
    // 12 are worth 1120, so the price becomes 1120 / 110 = 10.1818. C with a quantity then sets it
    // to 11 and makes no transaction, and the sale at 13 leaves it at 11. C without a quantity
    // takes its amount off the money.
    const std::vector<R> records = {
        {.kind = 'P', .day = 2, .amount = 10, .group = 1, .payee = "Buy", .quantity = 100},
        {.kind = 'D', .day = 3, .amount = 12, .group = 1, .payee = "Div", .quantity = 10},
        {.kind = 'C', .day = 4, .amount = 11, .group = 1, .payee = "Price", .quantity = 1},
        {.kind = 'S', .day = 5, .amount = 13, .group = 1, .payee = "Sell", .quantity = 50},
        {.kind = 'P', .day = 6, .amount = 500, .group = 2, .payee = "Deposit"},
        {.kind = 'I', .day = 7, .amount = 2, .group = 2, .payee = "Int rolled"},
        {.kind = 'N', .day = 7, .amount = 3, .group = 2, .payee = "Int paid"},
        {.kind = 'V', .day = 8, .amount = 4, .group = 1, .payee = "Div paid"},
        {.kind = 'E', .day = 8, .amount = 1, .group = 2, .payee = "Fee"},
        {.kind = 'F', .day = 8, .amount = 5, .group = 1, .payee = "Fee outside"},
        {.kind = 'S', .day = 9, .amount = 100, .group = 2, .payee = "Withdraw"},
        {.kind = 'C', .day = 9, .amount = 6, .group = 2, .payee = "Loss"},
        {.kind = 'P', .day = 9, .amount = 1, .group = 3, .payee = "Digits", .quantity = 1},
        {.kind = 'P', .day = 9, .amount = 1, .group = 4, .payee = "Same letters", .quantity = 1},
        {.kind = 'Q', .day = 9, .amount = 1, .group = 1},
    };
    writeFile("7INVEST.DAT", test::recordsImage(records));
    companion::DataDirectory d;
    std::ostringstream err;
    ASSERT_EQ(companion::openDirectory("", d, err), 0);
    test::ModelLines model;
    // The status is 1 because of the last record, whose kind Q is unknown; the fourteen before it
    // are still read.
    EXPECT_EQ(companion::readInvestments(d, {}, model.chart, model.sink(), err), 1);
    const std::string g = "assets:investments:Growth Fund", m = "assets:investments:Money Market";
    EXPECT_EQ(test::joined(model.lines),
              "N 7INVEST.DAT: investments, shares at their prices\n"
              "T 20240102 Buy | " + g + " 100000 100 GROWTHFUND @ 10 | equity:transfers -100000\n"
              "P 20240102 GROWTHFUND 10\n"
              "T 20240103 Div | " + g + " 12000 10 GROWTHFUND @ 12 | income:dividends -12000\n"
              "P 20240103 GROWTHFUND 10.1818\n"
              "P 20240104 GROWTHFUND 11\n"
              "T 20240105 Sell | " + g + " -65000 -50 GROWTHFUND @ 13 | equity:transfers 65000\n"
              "P 20240105 GROWTHFUND 11\n"
              "T 20240106 Deposit | " + m + " 50000 | equity:transfers -50000\n"
              "T 20240107 Int rolled | " + m + " 200 | income:interest -200\n"
              "T 20240107 Int paid | equity:transfers 300 | income:interest -300\n"
              "T 20240108 Div paid | equity:transfers 400 | income:dividends -400\n"
              "T 20240108 Fee | " + m + " -100 | expenses:fees 100\n"
              "T 20240108 Fee outside | expenses:fees 500 | equity:transfers -500\n"
              "T 20240109 Withdraw | " + m + " -10000 | equity:transfers 10000\n"
              "T 20240109 Loss | " + m + " -600 | income:value changes 600\n"
              "T 20240109 Digits | assets:investments:401k 100 1 INV401K @ 1 | equity:transfers -100\n"
              "P 20240109 INV401K 1\n"
              "T 20240109 Same letters | assets:investments:Growth-Fund 100 1 GROWTHFUND4 @ 1 | equity:transfers -100\n"
              "P 20240109 GROWTHFUND4 1\n"
              "F 7INVEST.DAT REC 15: unknown kind 81 \"Q\" [left out]\n");
}

// A text that a spreadsheet would take for a formula stays text; amounts
// stay numbers.
TEST_F(CompanionReader, CsvTextsThatLookLikeFormulas) {
    struct Case {
        const char* payee;
        std::string field;
    };
    // Only the first character matters: =, +, - or @ there gets an apostrophe in front, while
    // "a=b" stays as it is. The apostrophe goes in before the quoting, so "=1,2", which needs
    // quotes for its comma, has it inside them.
    const Case cases[] = {
        {"=SUM(A1:A9)", "'=SUM(A1:A9)"}, {"+1 555 0100", "'+1 555 0100"}, {"-rebate", "'-rebate"},
        {"@home", "'@home"},             {"a=b", "a=b"},                   {"=1,2", "\"'=1,2\""},
        {"Plain", "Plain"},
    };
    for (const Case& c : cases) {
        companion::RecordRow row;
        row.file = "7CHECK1.DAT";
        row.rec = 1;
        row.date = 20240101;
        row.r.kind = 'C';
        row.account = "Home";
        row.payee = c.payee;
        // Negative on purpose: -12.50 must come out without an apostrophe, although a payee that
        // starts with "-" gets one.
        row.cents = -1250;
        std::ostringstream out, err;
        {
            // The writer lives only in this inner block, so it is destroyed before its output is
            // compared.
            companion::CsvWriter writer(out, err);
            writer.row(row);
        }
        // The whole line is compared, so the empty fields and the CR LF at its end count too.
        EXPECT_EQ(out.str(), "7CHECK1.DAT,1,2024-01-01,C,,,Home,,," + c.field + ",-12.50,,,,\r\n") << c.payee;
    }
}

}  // namespace
}  // namespace qv
