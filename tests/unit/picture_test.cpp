/*
 * Checks formatPicture, which copies a picture string to its result and puts a list of values, in
 * order, into the fields it finds there. The tests of single rules hand tables to expectAll, which
 * compares whole results; the later ones build longer pictures and check columns and total widths,
 * because a field that comes out one character wide or short shifts all that follows it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/picture.h"
#include "platform/glyphs.h"

namespace qv {
namespace {

// The count must not be negative: the cast would turn -1 into a huge length and std::string would
// throw.
std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
// Both backslashes count as positions, so the field is inner + 2 wide: textField(23) takes 25
// characters.
std::string textField(int inner) { return "\\" + blanks(inner) + "\\"; }

// The type of a number in values matters: a float gets an E exponent where a double gets a D.
struct Case {
    std::string picture;
    std::vector<PictureValue> values;
    std::string expected;
};

// EXPECT_EQ does not end the loop, so one run reports every failing row. The reported source line
// is the same for all of them; the picture in the message tells them apart.
void expectAll(const std::vector<Case>& cases) {
    for (const auto& c : cases)
        EXPECT_EQ(formatPicture(c.picture, c.values), c.expected) << "picture \"" << c.picture << '"';
}

// The number is set to the right, and a minus uses up one of the positions before the point. With
// -0.5, ##.## has room for the 0 and gives -0.50, while #.## gives -.50.
TEST(PictureTest, NumericFields) {
    expectAll({
        {"#######.##", {1234.5}, "   1234.50"},
        {"#######.##", {-5.25}, "     -5.25"},
        {"#######.##", {0.5}, "      0.50"},
        {"#######.##", {0}, "      0.00"},
        {"#######.##", {-0.001}, "      0.00"},  // rounds to zero: no sign
        {"#######.##", {99999.999}, " 100000.00"},
        {"##.##", {-0.5}, "-0.50"},
        {"#.##", {-0.5}, "-.50"},  // no position left for the 0
        {"#.##", {0.5}, "0.50"},
        {"#####", {17}, "   17"},
        {"#", {0}, "0"},
        {"##.", {5}, " 5."},
        {"###########.", {5}, "          5."},
        {"##########.#", {123456789.5}, " 123456789.5"},
        {"#########.##", {1234.5f}, "     1234.50"},
        {"#####.##", {0.1f}, "    0.10"},
    });
}

// The number is written in full behind the percent sign, so the result grows longer than its
// picture: -12 needs three positions, ## has two, and four characters come out.
TEST(PictureTest, ValuesThatDoNotFitGetAPercentSign) {
    expectAll({
        {"#######.##", {12345678.9}, "%12345678.90"},
        {"#######.##", {9999999.999}, "%10000000.00"},  // carried over by rounding
        {"##", {-12}, "%-12"},
        {"#", {-5}, "%-5"},
        {"##.##", {1e20}, "%100000000000000000000.00"},
        {"[###]", {12345, 6}, "[%12345][  6]"},
    });
}

// Half-way values go to the even digit; values stored just below or above
// the half in binary (2.675, 1.005) round by what is stored.
TEST(PictureTest, Rounding) {
    // 0.125 and 0.375 are exact in binary and so are true ties: the first stays at the even 2, the
    // second goes up to the even 8. 1.015625 is no tie, as .005625 is above half of the last
    // place.
    expectAll({
        {"#.##", {0.125}, "0.12"},
        {"#.##", {0.375}, "0.38"},
        {"#.##", {-0.125}, "-.12"},
        {"#####", {2.5}, "    2"},
        {"#####", {3.5}, "    4"},
        {"#####", {-2.5}, "   -2"},
        {"#.##", {2.675}, "2.67"},
        {"#.##", {1.005}, "1.00"},
        {"#.##", {1.015625}, "1.02"},
        {"####.##", {0.995}, "   0.99"},
        {"####.##", {0.9951}, "   1.00"},
    });
}

// The first position before the point is kept for the sign and the others take digits, with the
// exponent adjusted to match: 1.5e12 is 1.50D+12 in ##.##, 15.00D+11 in ###.## and .15D+13 in
// #.##.
TEST(PictureTest, ExponentFields) {
    expectAll({
        {"##.##^^^^", {1.5e12}, " 1.50D+12"},
        {"##.##^^^^", {1.5e12f}, " 1.50E+12"},
        {"##.##^^^^", {-1.5e12}, "-1.50D+12"},
        {"##.##^^^^", {1.5e-12}, " 1.50D-12"},
        {"##.##^^^^", {0}, " 0.00D+00"},
        {"##.##^^^^", {1234567890.0}, " 1.23D+09"},
        {"##.#####^^^^", {-98765432109.0}, "-9.87654D+10"},
        {"##.^^^^", {1.5e12}, " 2.D+12"},
        {"##.^^^^", {2.5e12}, " 2.D+12"},
        {"###.##^^^^", {1.5e12}, " 15.00D+11"},
        {"#.##^^^^", {1.5e12}, " .15D+13"},
        {"##.##^^^^", {9.999e99}, "% 1.00D+100"},  // a third exponent digit needs a position
        {"x##.#^^^^y", {1e5}, "x 1.0D+05y"},
    });
}

// A pair of backslashes is a field only with nothing but spaces between them. In the last row an x
// stands there, so both are literals and the exclamation mark takes the Q.
TEST(PictureTest, TextFields) {
    expectAll({
        {"!", {"Yes"}, "Y"},
        {"!", {""}, " "},
        {textField(2), {"ABCDEFG"}, "ABCD"},
        {textField(2), {"AB"}, "AB  "},
        {"\\\\", {"XYZ"}, "XY"},
        {"&", {"whole text"}, "whole text"},
        {"&", {""}, ""},
        {"<&>", {"a b"}, "<a b>"},
        {"a\\b", {}, "a\\b"},  // a lone backslash is a literal
        {"\\ x\\!", {"Q"}, "\\ x\\Q"},
    });
}

// Literals after a filled field are still written, up to the next field that lacks a value; hence
// the comma at the end of 1,2,3, and the open "c = ". A picture without fields is written once, as
// starting it again would never use up a value.
TEST(PictureTest, ValuesAndFieldsInOrder) {
    expectAll({
        {"##/##/##", {5, 1, 90}, " 5/ 1/90"},
        {"## and ##", {7}, " 7 and "},  // stops before the field that has no value
        {"ab##cd##", {}, "ab"},
        {"(#)", {1, 2, 3}, "(1)(2)(3)"},  // picture starts again while values remain
        {"#,", {1, 2, 3}, "1,2,3,"},
        {"! = #", {"a", 1, "b", 2, "c"}, "a = 1b = 2c = "},
        {"no fields", {1, 2}, "no fields"},
        {"", {1}, ""},
    });
}

// Text in a numeric field is read as a number, with ALL giving 0. A number in a text field keeps
// the leading space for its sign.
TEST(PictureTest, ValueOfTheOtherKindIsConverted) {
    expectAll({
        {"###", {"42"}, " 42"},
        {"###", {"ALL"}, "  0"},
        {"&", {12.5}, " 12.5"},
        {"&", {2.5f}, " 2.5"},
        {"&", {1234}, " 1234"},
    });
}

TEST(PictureTest, NumericFieldIsAtMostTwentyFourPositions) {
    const std::string picture(30, '#');
    EXPECT_EQ(formatPicture(picture, {1}), blanks(23) + "1");
    // The 30 marks split into a field of 24 and one of 6, so the 2 has five blanks before it.
    EXPECT_EQ(formatPicture(picture, {1, 2}), blanks(23) + "1" + blanks(5) + "2");
    // The point follows the full field, and the two marks behind it form a field of their own,
    // which takes the 2.
    EXPECT_EQ(formatPicture(std::string(24, '#') + ".##", {1, 2}), blanks(23) + "1." + " 2");
}

TEST(PictureTest, PicturesOfTheSystem) {
    const std::string payee = "Corner Grocery           ";  // 25 characters, as stored
    const std::string investmentName = "Growth Fund              ";
    const std::string checking =
        "! ##/##/## ###### ! ! ### ### " + textField(23) + " #######.## !";
    const std::string investment = "! ##/##/## ### " + textField(23) + " #######.## #######.###";
    const std::string checkList = " ###### ##/##/## " + textField(23) + " #######.## !";
    const std::string subAccounts =
        "###  " + textField(18) + "  !########.##     " + textField(7) + "   !######    #######";
    const std::string grid =
        platform::cp437("║     \\\\     │  \\\\ │ \\ \\ ║    \\\\      │  \\\\ │ \\ \\ ║");

    const std::string exported =
        formatPicture(checking, {"C", 12, 31, 89, 1001.0f, "Y", "N", 5, 2, payee, 1234.5, "C"});
    EXPECT_EQ(exported, "C 12/31/89   1001 Y N   5   2 " + payee + "    1234.50 C");
    // The amount starts at offset 56: 30 characters up to the payee, 25 for the payee and one
    // space.
    EXPECT_EQ(exported.substr(56, 10), "   1234.50");  // amount in columns 57-66

    const std::string invested =
        formatPicture(investment, {"P", 1, 2, 91, 3, investmentName, 25.125, 100.5});
    EXPECT_EQ(invested, "P  1/ 2/91   3 " + investmentName + "      25.12     100.500");
    // 15 characters before the name, 25 for the name, 11 and 12 for the two amounts with their
    // spaces.
    EXPECT_EQ(invested.size(), 63u);

    EXPECT_EQ(formatPicture(checkList, {1001.0f, 5, 3, 90, payee, 17.25, "N"}),
              "   1001  5/ 3/90 " + payee.substr(0, 25) + "      17.25 N");

    const std::string row = formatPicture(
        subAccounts, {1, "Household", "$", 1234.56, " 3/15/91", "$", 100, 1050.0f});
    // Offsets count from 0 and add up the picture's widths: the name starts at 5, behind three
    // digits and two spaces, and ends at 25; two spaces put the $ at 27.
    EXPECT_EQ(row.substr(0, 3), "  1");
    EXPECT_EQ(row.substr(5, 20), "Household           ");
    EXPECT_EQ(row.substr(27, 1), "$");
    EXPECT_EQ(row.substr(28, 11), "    1234.56");
    EXPECT_EQ(row.substr(44, 9), " 3/15/91 ");
    EXPECT_EQ(row.substr(56, 7), "$   100");
    EXPECT_EQ(row.substr(67), "   1050");

    EXPECT_EQ(formatPicture(grid, {"30", "12", "5", "20", "14", "60"}),
              platform::cp437("║     30     │  12 │ 5   ║    20      │  14 │ 60  ║"));

    EXPECT_EQ(formatPicture("##&", {7, "  Chart line"}), " 7  Chart line");

    const std::string frame1 = platform::cp437("│ │") + textField(26) + platform::cp437("│&&");
    EXPECT_EQ(formatPicture(frame1, {"Label", "A", "B"}),
              platform::cp437("│ │") + "Label" + blanks(23) + platform::cp437("│AB"));
    const std::string frame2 = textField(19) + "    " + textField(37) + "    " + textField(6);
    const std::string framed = formatPicture(frame2, {"Context", "Title", " 5/01/90"});
    // The widths of the three fields and the two gaps of 4; the last field therefore starts at 21
    // + 4 + 39 + 4 = 68.
    EXPECT_EQ(framed.size(), 21u + 4 + 39 + 4 + 8);
    EXPECT_EQ(framed.substr(68), " 5/01/90");
}

TEST(PictureTest, CalculatorPictures) {
    struct CalcCase { int decimals; double value; const char* text; };
    const CalcCase cases[] = {
        {2, 1234.5, "     1234.50"},   {0, 42, "         42."},    {9, 0.5, " 0.500000000"},
        {1, -999999999, "-999999999.0"}, {1, 123456789.5, " 123456789.5"},
    };
    for (const auto& c : cases) {
        // Eleven positions are shared between both sides of the point, so each picture is 12 wide.
        // One decimal leaves ten before the point, which -999999999 fills exactly. More than 11
        // decimals would make the first count negative.
        const std::string picture =
            std::string(static_cast<std::size_t>(11 - c.decimals), '#') + "." + std::string(static_cast<std::size_t>(c.decimals), '#');
        EXPECT_EQ(formatPicture(picture, {c.value}), c.text) << c.decimals << " " << c.value;
    }
    EXPECT_EQ(formatPicture("##.###^^^^", {-4.5e50}), "-4.500D+50");
}

}  // namespace
}  // namespace qv
