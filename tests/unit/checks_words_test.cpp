// The amount of a check in words and in figures.
#include <gtest/gtest.h>

#include <string>

#include "app/startup.h"
#include "checks/amount_words.h"
#include "data/data_files.h"

namespace qv {
namespace {

// Tables of amounts with the exact text expected for each, run in one loop per table, so that a
// failure names the amount and the rest still run. The words come from amountInWords, which takes
// the amount as an argument, and from AmountInWords, which takes it from the working record. The
// figures come from amountFigures.
struct WordsCase {
    double amount;
    const char* words;
};

// The blanks are part of the result. A text that ends in HUNDRED, THOUSAND or MILLION has two
// before the "&", FORTY has one, and an amount under a dollar starts with one.
TEST(ChecksWords, SpellsAmountsWithTheBlanksOfTheJoiningTexts) {
    const WordsCase cases[] = {
        {1234.56, "ONE THOUSAND TWO HUNDRED THIRTY FOUR & 56/100"},
        {9999999.99, "NINE MILLION NINE HUNDRED NINETY NINE THOUSAND NINE HUNDRED NINETY NINE & 99/100"},
        {100, "ONE HUNDRED  & 00/100"},
        {500000, "FIVE HUNDRED THOUSAND  & 00/100"},
        {1000000, "ONE MILLION  & 00/100"},
        {101000, "ONE HUNDRED ONE THOUSAND  & 00/100"},
        {1005000, "ONE MILLION FIVE THOUSAND  & 00/100"},
        {10000, "TEN THOUSAND  & 00/100"},
        {1000, "ONE THOUSAND  & 00/100"},
        {15.07, "FIFTEEN & 07/100"},
        {40, "FORTY & 00/100"},
        {7, "SEVEN & 00/100"},
        {0.50, " & 50/100"},
        {0, " & 00/100"},
        {19.19, "NINETEEN & 19/100"},
        {70010.01, "SEVENTY THOUSAND TEN & 01/100"},
        {2000017, "TWO MILLION SEVENTEEN & 00/100"},
        {7777777.77, "SEVEN MILLION SEVEN HUNDRED SEVENTY SEVEN THOUSAND SEVEN HUNDRED SEVENTY SEVEN & 77/100"},
        // The half-cent constant is just under 0.005: half-way rounds down.
        {0.995, " & 99/100"},
        {2.675, "TWO & 67/100"},
        {12.3449, "TWELVE & 34/100"},
        {12.346, "TWELVE & 35/100"},
        // 1234567.995 rounds up to the next dollar.
        {1234567.9951, "ONE MILLION TWO HUNDRED THIRTY FOUR THOUSAND FIVE HUNDRED SIXTY EIGHT & 00/100"},
        // A negative amount is spelled like its magnitude.
        {-5, "FIVE & 00/100"},
        {-1234.56, "ONE THOUSAND TWO HUNDRED THIRTY FOUR & 56/100"},
        {10000000, "TOO BIG"},
        {9999999.995, "TOO BIG"},
        {-10000000, "TOO BIG"},
    };
    for (const auto& c : cases) EXPECT_EQ(amountInWords(c.amount), c.words) << "amount " << c.amount;
}

// The state is reset before the amount is set; the other order could lose the 40.
TEST(ChecksWords, ReadsTheWorkingRecord) {
    resetProgramState();
    dataFiles.workRecord.amount = 40;
    EXPECT_EQ(AmountInWords(), "FORTY & 00/100");
}

struct FiguresCase {
    double amount;
    const char* figures;
};

// Figures drop the sign as the words do, but have no TOO BIG: 1e12 is written out in full. Below a
// dollar nothing stands before the point, and 0.995 gives .99, the same cents as in words.
TEST(ChecksWords, FiguresHaveTwoDecimalsAndNoLeadingZero) {
    const FiguresCase cases[] = {
        {1234.5, "1234.50"}, {0.5, ".50"},         {12.5, "12.50"},          {0, ".00"},
        {0.995, ".99"},      {9999999.99, "9999999.99"}, {-5, "5.00"},       {99999999.5, "99999999.50"},
        {1e12, "1000000000000.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(amountFigures(c.amount), c.figures) << "amount " << c.amount;
}

}  // namespace
}  // namespace qv
