/*
 * Pins the conversions between text and numbers: numericValue reads text, nearestInteger rounds a
 * double to a long, and numberText with its single-precision and trimmed forms writes numbers out.
 * Tables of cases run in loops that stream the input into the message, so a failing row names
 * itself. The last test joins both directions by reading back what numberText wrote.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <limits>

#include "common/numbers.h"

namespace qv {
namespace {

// Spaces are skipped even between digits, and reading stops at the first character that cannot
// continue the number: 1.2.3 ends at the second point and gives 1.2. An exponent letter with no
// digits behind it is dropped, so 2E+ is 2.
TEST(NumbersTest, NumericValueReadsAsFarAsANumberGoes) {
    struct Case { const char* text; double value; };
    const Case cases[] = {
        {"", 0},          {"   ", 0},       {"ALL", 0},        {"12AB", 12},
        {" 1 2 3 ", 123}, {"-5", -5},       {"+5", 5},         {" - 5", -5},
        {"--5", 0},       {"-", 0},         {".", 0},          {".05", 0.05},
        {"-.5", -0.5},    {"1.2.3", 1.2},   {"1.5E3", 1500},   {"1.5d-2", 0.015},
        {"2.5D+2", 250},  {"1 E 2", 100},   {"2E", 2},         {"2E+", 2},
        {"E5", 0},        {"12/31/89", 12}, {" 1/ 1/20", 1},   {"0.00", 0},
        {"1E-400", 0},    {"00012.50", 12.5},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(numericValue(c.text), c.value) << '"' << c.text << '"';
}

// Plain numbers are read by a shorter way; an exponent of 0 sends the same
// text the long way, which must give the same value bit for bit.
TEST(NumbersTest, PlainNumbersReadAsTheGeneralWayReadsThem) {
    const char* texts[] = {"0",   "7",       "-7",      "+7",          "  42  ", "255",
                           "-0",  "12.",     ".5",      "-.25",        "0.1",    "87.35",
                           "1.005", "9999999.99", "123456789012345", "1234567890.12345", "00012.50",
                           "0.000000000000001", "-31.999999999999"};
    for (const char* text : texts) {
        const double plain = numericValue(text);
        const double general = numericValue(std::string(text) + "E0");
        // Bits are compared because == holds 0.0 and -0.0 equal, which would hide a wrong sign in
        // the row -0.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(plain), std::bit_cast<std::uint64_t>(general)) << '"' << text << '"';
    }
}

TEST(NumbersTest, NumericValueStaysFiniteAndHasNoNegativeZero) {
    const double most = std::numeric_limits<double>::max();
    EXPECT_EQ(numericValue("1E400"), most);
    EXPECT_EQ(numericValue("-1E400"), -most);
    // An exponent of twenty nines does not fit a 64-bit integer, so it must not wrap around while
    // it is read.
    EXPECT_EQ(numericValue("1E99999999999999999999"), most);
    EXPECT_EQ(numericValue("0.0000001E-99999999999999"), 0);
    EXPECT_EQ(numericValue(std::string(400, '9')), most);
    EXPECT_FALSE(std::signbit(numericValue("-0")));
    EXPECT_FALSE(std::signbit(numericValue("-0.000")));
}

// A tie goes to the even neighbour: 2.5 gives 2, 3.5 gives 4. Casting 1e300 or a NaN to long is
// undefined in C++, so the function needs an answer of its own for them.
TEST(NumbersTest, NearestIntegerTakesHalvesToEven) {
    struct Case { double value; long expected; };
    const Case cases[] = {
        {0.5, 0},  {1.5, 2},    {2.5, 2},      {3.5, 4},    {-0.5, 0},    {-2.5, -2},
        {-3.5, -4}, {2.4999, 2}, {2.5001, 3},  {-0.4, 0},   {-7.6, -8},   {255, 255},
        {1e300, std::numeric_limits<long>::max()}, {-1e300, std::numeric_limits<long>::min()},
    };
    for (const auto& c : cases) EXPECT_EQ(nearestInteger(c.value), c.expected) << c.value;
    EXPECT_EQ(nearestInteger(std::nan("")), 0);
}

// The first position holds a minus or a space. Plain notation lasts while 16 digits are enough:
// 1e15 has 16, 1e16 would need 17 and takes the D form; likewise 1e-16 fits in 16 decimals and
// 1.5e-16 does not.
TEST(NumbersTest, DoubleNumberText) {
    struct Case { double value; const char* text; };
    const Case cases[] = {
        {0, " 0"},
        {-0.0, " 0"},
        {0.05, " .05"},
        {-0.5, "-.5"},
        {1234, " 1234"},
        {12.5, " 12.5"},
        {-50, "-50"},
        {0.1 + 0.2, " .3"},  // 16 significant digits hide the binary residue
        {87.35, " 87.35"},   // the shortest text that reads back as the value
        {1234567.01, " 1234567.01"},
        {1.0 / 3, " .3333333333333333"},
        {123456789.5, " 123456789.5"},
        {-1234567.89, "-1234567.89"},
        {1e15, " 1000000000000000"},
        {1e16, " 1D+16"},
        {1.5e17, " 1.5D+17"},
        {1e-16, " .0000000000000001"},
        {1e-17, " 1D-17"},
        {1.5e-16, " 1.5D-16"},
        {-2.25e-30, "-2.25D-30"},
        {1e100, " 1D+100"},
    };
    for (const auto& c : cases) EXPECT_EQ(numberText(c.value), c.text) << c.value;
}

TEST(NumbersTest, SingleNumberTextHasSevenDigits) {
    struct Case { float value; const char* text; };
    const Case cases[] = {
        {0.0f, " 0"},          {0.1f, " .1"},          {12.3f, " 12.3"},
        {-2.5f, "-2.5"},       {1234567.0f, " 1234567"}, {12345678.0f, " 1.234568E+07"},
        {1e7f, " 1E+07"},      {1e-7f, " .0000001"},   {1e-8f, " 1E-08"},
        {1.5e-7f, " 1.5E-07"}, {999999.0f, " 999999"}, {1.0f / 3, " .3333333"},
    };
    for (const auto& c : cases) EXPECT_EQ(numberTextSingle(c.value), c.text) << c.value;
}

TEST(NumbersTest, IntegerAndTrimmedTexts) {
    EXPECT_EQ(numberText(0L), " 0");
    EXPECT_EQ(numberText(-7), "-7");
    EXPECT_EQ(numberText(32700 - 3), " 32697");
    struct Case { double value; const char* text; };
    const Case cases[] = {{1234, "1234"}, {12.5, "12.5"}, {0.05, ".05"}, {-50, "-50"}, {0, "0"}};
    // Trimming takes off the space that stands for a plus, but leaves a minus.
    for (const auto& c : cases) EXPECT_EQ(trimmedNumberText(c.value), c.text) << c.value;
    EXPECT_EQ(trimmedNumberTextSingle(12.3f), "12.3");
    EXPECT_EQ(trimmedNumberTextSingle(1001.0f), "1001");
}

TEST(NumbersTest, OverflowedValuesAreWrittenAsNumbers) {
    const double inf = std::numeric_limits<double>::infinity();
    // Infinity is written as the largest finite double, 1.7976931348623157e308, rounded to 16
    // digits.
    EXPECT_EQ(numberText(inf), " 1.797693134862316D+308");
    EXPECT_EQ(numberText(-inf), "-1.797693134862316D+308");
    EXPECT_EQ(numberTextSingle(static_cast<float>(inf)), " 3.402823E+38");
    EXPECT_EQ(numberText(std::nan("")), " 0");
}

TEST(NumbersTest, TextsReadBackToTheirValue) {
    const double values[] = {1234, 12.5, 0.05, -50, 1.0 / 3, 1e16, -2.25e-30, 987654.321};
    for (double v : values) {
        const std::string text = numberText(v);
        // Sixteen digits do not identify every double, so the few units in the last place that
        // EXPECT_DOUBLE_EQ allows are needed in general.
        EXPECT_DOUBLE_EQ(numericValue(text), v) << text;
    }
}

}  // namespace
}  // namespace qv
