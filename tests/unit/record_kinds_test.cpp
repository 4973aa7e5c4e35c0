/*
 * Checks the rules that hang on a record's kind letter: its short name on the checking and
 * investment sides, its effect on a running investment value, and the two marks it may carry.
 * Naming and valuing read the shared work record, so each case fills that record first and then
 * calls the function; the mark rules depend on their arguments alone. The field selection test
 * works on the shared form texts instead. Program state is reset around each test because these
 * globals outlive it.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/startup.h"
#include "data/data_files.h"
#include "data/record.h"
#include "data/record_kinds.h"
#include "screen/form_engine.h"
#include "screen/form_values.h"

namespace qv {
namespace {

struct RecordKinds : ::testing::Test {
    void SetUp() override { resetProgramState(); }
    void TearDown() override { resetProgramState(); }
    // Begins with a fresh record, so amounts or quantities from the case before cannot leak into
    // the next.
    static void setRecord(char kind, char mainKind = ' ', float check = 0) {
        dataFiles.workRecord = record{};
        dataFiles.workRecord.kind = kind;
        dataFiles.workRecord.mainKind = mainKind;
        dataFiles.workRecord.checkNumber = check;
    }
};

// A check shows its number with a leading blank, cut to the last six characters: 1234 gives "
// 1234" and 1234567 gives "234567". A split, kind S, takes the name of its main kind, but a main
// kind of S again is unknown. Letter case counts, so 'd' is unknown as well.
TEST_F(RecordKinds, CheckingShortNames) {
    struct Case {
        char kind, mainKind;
        float check;
        std::string name;
    };
    const Case cases[] = {
        {'W', ' ', 0, "WDRAWL"},  {'I', ' ', 0, "INTRST"},   {'D', ' ', 0, "DPOSIT"},
        {'P', ' ', 0, "CASH P"},  {'Z', ' ', 0, "DELETD"},   {'R', ' ', 0, "CREDIT"},
        {'B', ' ', 0, "BUDGET"},  {'M', ' ', 0, "MEMO  "},   {'O', ' ', 0, "OPNBAL"},
        {'U', ' ', 0, "UNKNWN"},  {'x', ' ', 0, "UNKNWN"},   {'\0', ' ', 0, "UNKNWN"},
        {'C', ' ', 1234, " 1234"}, {'C', ' ', 123456, "123456"}, {'C', ' ', 1234567, "234567"},
        {'C', ' ', 0, " 0"},      {'S', 'W', 0, "WDRAWL"},   {'S', 'C', 1041, " 1041"},
        {'S', 'S', 1041, "UNKNWN"}, {'S', 'd', 0, "UNKNWN"},
    };
    for (const auto& c : cases) {
        setRecord(c.kind, c.mainKind, c.check);
        EXPECT_EQ(kindName(0), c.name) << "kind " << c.kind << " main " << c.mainKind << " check " << c.check;
    }
}

TEST_F(RecordKinds, InvestmentShortNames) {
    struct Case {
        char kind;
        std::string name;
    };
    const Case cases[] = {{'P', "PURCHAS"}, {'S', "SALE   "}, {'C', "CHG VAL"}, {'F', "BKR Fee"},
                          {'I', "INT-rnv"}, {'N', "INT-pd "}, {'D', "DIV-rnv"}, {'V', "DIV-pd "},
                          {'Z', "**DEL**"}, {'E', "Bkr fEe"}, {'Q', "UNKNOWN"}, {'W', "UNKNOWN"}};
    for (const auto& c : cases) {
        // The main kind W is set on purpose: on the investment side S means a sale and must not be
        // looked up through the main kind.
        setRecord(c.kind, 'W');
        std::string name;
        kindName(name, 1);
        EXPECT_EQ(name, c.name) << c.kind;
    }
}

// The steps form one sequence, each starting from the value, price and shares the last one left. A
// dividend of 6 shares at 3 on top of 6 at 6 gives the price (36 + 18) / 12 = 4.5 and adds 18 to
// the value, 35 to 53. With quantity 0 the amount counts as money: P adds it, S, C and an unknown
// letter subtract it, and price and shares stay. Letters such as V or N change nothing.
TEST_F(RecordKinds, ValueStepFollowsPurchasesPricesAndSales) {
    double v = 0, q = 0, h = 0;
    struct Step {
        char kind;
        double amount, quantity;
        double value, price, shares;
    };
    const Step steps[] = {
        {'P', 5, 10, 50, 5, 10}, {'C', 6, 1, 60, 6, 10},   {'S', 0, 4, 36, 6, 6},
        {'E', 1, 0, 35, 6, 6},   {'V', 99, 3, 35, 6, 6},   {'F', 99, 0, 35, 6, 6},
        {'N', 99, 0, 35, 6, 6},  {'Z', 99, 5, 35, 6, 6},   {'D', 3, 6, 53, 4.5, 12},
        {'I', 2, 7, 55, 4.5, 12}, {'S', 100, 0, -45, 4.5, 12}, {'Q', 5, 0, -50, 4.5, 12},
        {'Q', 5, 1, -50, 4.5, 12}, {'C', 10, 0, -60, 4.5, 12}, {'P', 20, 0, -40, 4.5, 12},
    };
    for (const auto& s : steps) {
        setRecord(s.kind);
        dataFiles.workRecord.amount = s.amount;
        dataFiles.workRecord.quantity = s.quantity;
        valueStep(v, q, h);
        EXPECT_DOUBLE_EQ(v, s.value) << s.kind << " " << s.amount << " x " << s.quantity;
        EXPECT_DOUBLE_EQ(q, s.price) << s.kind << " " << s.amount << " x " << s.quantity;
        EXPECT_DOUBLE_EQ(h, s.shares) << s.kind << " " << s.amount << " x " << s.quantity;
    }
}

// Ten shares less ten leaves none to divide by, so the divisor becomes 1 and the price comes out
// as -20. The value must be 0, as for no shares at any price, and not 50 - 70.
TEST_F(RecordKinds, PurchaseThatEmptiesThePositionDoesNotDivideByZero) {
    double v = 50, q = 5, h = 10;
    setRecord('P');
    dataFiles.workRecord.amount = 7;
    dataFiles.workRecord.quantity = -10;
    valueStep(v, q, h);
    EXPECT_DOUBLE_EQ(q, 50 - 70);  // (10 x 5 + 7 x -10) / 1
    EXPECT_DOUBLE_EQ(h, 0);
    EXPECT_DOUBLE_EQ(v, 0);
}

TEST_F(RecordKinds, SelectedLettersTakeTheYesFields) {
    // Case and surrounding blanks don't matter, so "y " and " Y" count as yes, while an empty text
    // or "no" does not. Fields 20, 22 and 28 are therefore chosen, the first, third and ninth of
    // the range.
    const char* answers[] = {"Y", "N", "y ", "N", "", "N", "no", "N", " Y"};
    for (int i = 0; i < 9; ++i) form.fieldText[20 + i] = answers[i];
    std::string result = "old";
    selectedLetters(kCheckingGraphLetters, result, 20, 28);
    EXPECT_EQ(result, "MCB");
    // Letters are counted from the start of the range given, so field 22 now selects the first
    // letter. The earlier result is replaced, not added to.
    selectedLetters(kInvestmentGraphLetters, result, 22, 23);
    EXPECT_EQ(result, "P");
    // Field 22 is a yes as well, but it would need a third letter; it must be passed over without
    // reading beyond "AB".
    selectedLetters("AB", result, 20, 28);  // more fields than letters
    EXPECT_EQ(result, "A");
}

// For kind B, mark A stays Y or becomes M, and mark B becomes Y whatever it was. For the other
// kinds here mark A is Y only when it was a capital Y. Mark B is forced to Y for P, R and O and to
// N for C, W and D; kind U keeps a digit, raises 'q' to 'Q' and turns X, zero and N into N.
TEST_F(RecordKinds, MarkRules) {
    struct Case {
        char kind, markA, markB;
        char wantA, wantB;
    };
    const Case cases[] = {
        {'B', 'Y', 'N', 'Y', 'Y'}, {'B', 'M', 'N', 'M', 'Y'}, {'B', 'X', 'N', 'M', 'Y'}, {'B', 'm', 'N', 'M', 'Y'},
        {'C', 'Y', 'Y', 'Y', 'N'}, {'C', 'y', 'Q', 'N', 'N'}, {'W', 'N', 'Y', 'N', 'N'}, {'P', 'N', 'N', 'N', 'Y'},
        {'R', 'N', 'N', 'N', 'Y'}, {'O', 'N', 'N', 'N', 'Y'}, {'U', 'N', 'q', 'N', 'Q'}, {'U', 'N', '7', 'N', '7'},
        {'U', 'N', 'X', 'N', 'N'}, {'U', 'N', '\0', 'N', 'N'}, {'U', 'N', 'N', 'N', 'N'}, {'D', 'N', 'D', 'N', 'N'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(markAFor(c.kind, c.markA), c.wantA) << c.kind << " " << c.markA;
        EXPECT_EQ(markBFor(c.kind, c.markB), c.wantB) << c.kind << " " << c.markB;
    }
}

}  // namespace
}  // namespace qv
