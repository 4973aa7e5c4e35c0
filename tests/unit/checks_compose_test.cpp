// Composition of a check page from a check format and the working record.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/startup.h"
#include "checks/check_format.h"
#include "checks/check_print_engine.h"
#include "data/data_files.h"
#include "data/dates.h"

namespace qv {
namespace {

// Each test sets up two inputs: a CheckFormat passed by value or reference, and the global
// dataFiles.workRecord, which composeCheckPage reads without it being an argument. The state is
// therefore reset before and after every test, or one test's check would print on the next one's
// page.
struct ChecksCompose : ::testing::Test {
    void SetUp() override { resetProgramState(); }
    void TearDown() override { resetProgramState(); }

    // Only the grid is filled. Length and width are left unmarked as present, so the page takes
    // the fallback size of 33 lines by 80 columns that the last part of the limits test checks.
    static CheckFormat defaultFormat() {
        CheckFormat format;
        format.grid = kDefaultGrid;
        return format;
    }
    // A format that places only the given items, on the top part.
    static CheckFormat emptyFormat(int length = 5, int width = 40) {
        // Both flags must be set along with the texts, since a setting not marked present is
        // passed over for its default.
        CheckFormat format;
        format.present[kLengthSetting] = format.present[kWidthSetting] = true;
        format.settings[kLengthSetting] = std::to_string(length);
        format.settings[kWidthSetting] = std::to_string(width);
        return format;
    }
    // The grid holds three planes per part: 0 the length, 1 the row, 2 the column. Rows and
    // columns count from 1, and an item left at length 0 does not print.
    static void place(CheckFormat& format, FormPart part, int item, int length, int row, int column) {
        format.grid[CheckFormat::index(part, 0, item)] = length;
        format.grid[CheckFormat::index(part, 1, item)] = row;
        format.grid[CheckFormat::index(part, 2, item)] = column;
    }
    // Fills the shared work record, so it must run before composeCheckPage. The check number is
    // fixed at 1044; a test that needs another one sets it after this call, or it is overwritten.
    static void setCheck(double amount, const std::string& payee = std::string(25, ' ')) {
        dataFiles.workRecord.kind = 'C';
        dataFiles.workRecord.amount = amount;
        dataFiles.workRecord.checkNumber = 1044;
        setWorkRecordDate(5, 15, 92);
        dataFiles.workRecord.payee = payee;
    }
    static std::string columns(const std::string& line, int first, int count) {
        return line.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(count));
    }
};

// The test print with the default format, as the printer receives it.
TEST_F(ChecksCompose, DefaultFormatTestPageMatchesTheExpectedPage) {
    setTestCheck();
    const auto page = composeCheckPage(defaultFormat(), "", true);
    ASSERT_EQ(page.size(), 33u);
    std::string sent;
    for (const auto& line : page) {
        ASSERT_EQ(line.size(), 136u);
        EXPECT_EQ(line.find_first_not_of(' ', 80), std::string::npos) << line;
        sent += "\r\n" + line.substr(0, 80);
    }
    // Binary mode keeps the CR LF pairs as they are. A file that does not open reads as empty and
    // so fails the comparison.
    std::ifstream in(std::string(QV_TEST_DATA) + "/checks/test_print_default.prn", std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(sent, expected);
}

TEST_F(ChecksCompose, DefaultFormatPlacesARealCheckAndItsStub) {
    setCheck(12.5, "Corner Grocery           ");
    const auto page = composeCheckPage(defaultFormat(), "Weekly shopping", false);
    EXPECT_EQ(columns(page[0], 9, 23), "TWELVE & 50/100********");
    EXPECT_EQ(columns(page[0], 73, 7), "Dollars");
    EXPECT_EQ(columns(page[2], 9, 25), "Corner Grocery           ");
    EXPECT_EQ(columns(page[2], 49, 12), "May 15, 1992");
    EXPECT_EQ(columns(page[2], 65, 12), "$******12.50");
    EXPECT_EQ(columns(page[3], 9, 16), "Weekly shopping ");
    EXPECT_EQ(columns(page[17], 9, 40), " 1044    5/15/92    $******12.50    Corn");
    EXPECT_EQ(columns(page[18], 10, 15), "Weekly shopping");
}

struct FillCase {
    const char* fill;
    double amount;
    int length;
    const char* figures;   // the amount field
    const char* words;     // the first 20 columns of the words field
};

// Only a capital "Y" fills with stars; "y" acts like "N". Amounts below 1 have no leading zero, so
// 0.5 just fits 3 columns as ".50", and their words begin with the blank before "&". 1234.50 needs
// 7 columns and leaves a field of 6 blank, while its words are merely cut at 20.
TEST_F(ChecksCompose, FillSettingPadsBothAmountFields) {
    const FillCase cases[] = {
        {"Y", 12.5, 11, "******12.50", "TWELVE & 50/100*****"},
        {"N", 12.5, 11, "      12.50", "TWELVE & 50/100     "},
        {"y", 12.5, 11, "      12.50", "TWELVE & 50/100     "},
        {"Y", 0.5, 4, "*.50", " & 50/100***********"},
        {"Y", 0.5, 3, ".50", " & 50/100***********"},
        // Too long for its field: the figures field stays blank, fill and all.
        {"Y", 1234.5, 6, "      ", "ONE THOUSAND TWO HUN"},
    };
    for (const auto& c : cases) {
        CheckFormat format = emptyFormat();
        format.present[kFillSetting] = true;
        format.settings[kFillSetting] = c.fill;
        place(format, FormPart::Top, kAmountFiguresItem, c.length, 1, 3);
        place(format, FormPart::Top, kAmountWordsItem, 20, 2, 1);
        setCheck(c.amount);
        const auto page = composeCheckPage(format, "", false);
        // The columns on both sides of the field are checked too, so that neither fill nor digits
        // spill over. Column 21 of the words line serves the same purpose.
        EXPECT_EQ(columns(page[0], 1, 2), "  ") << c.fill << " " << c.amount;
        EXPECT_EQ(columns(page[0], 3, c.length), c.figures) << c.fill << " " << c.amount << " in " << c.length;
        EXPECT_EQ(columns(page[0], 3 + c.length, 5), "     ") << c.fill << " " << c.amount;
        EXPECT_EQ(columns(page[1], 1, 21), std::string(c.words) + " ") << c.fill << " " << c.amount;
    }
}

// Items placed later win where fields overlap: items 1-11 of the top part,
// then those of the bottom part, line by line; a fill of blanks hides what
// was under it.
TEST_F(ChecksCompose, LaterItemsOverwriteEarlierOnes) {
    CheckFormat format = emptyFormat();
    format.present[kFillSetting] = true;
    format.settings[kFillSetting] = "N";
    format.present[kNote1Setting] = format.present[kNote1Setting + 1] = format.present[kNote1Setting + 2] = true;
    format.settings[kNote1Setting] = "AAAAAAAAAA";
    format.settings[kNote1Setting + 1] = "BBBB";
    format.settings[kNote1Setting + 2] = "CC";
    place(format, FormPart::Top, kNote3Item, 2, 1, 8);
    place(format, FormPart::Top, kNote1Item, 10, 1, 1);
    place(format, FormPart::Top, kNote2Item, 4, 1, 5);
    place(format, FormPart::Bottom, kNote1Item, 3, 1, 6);
    place(format, FormPart::Top, kAmountWordsItem, 30, 2, 1);
    place(format, FormPart::Top, kPayeeItem, 25, 2, 5);
    // The 8 columns from 20 on hold four blanks and "7.00". The blanks hide the payee beneath,
    // whose last two letters stay visible in columns 28 and 29.
    place(format, FormPart::Bottom, kAmountFiguresItem, 8, 2, 20);
    setCheck(7, "PAYEEPAYEEPAYEEPAYEEPAYEE");
    const auto page = composeCheckPage(format, "", false);
    EXPECT_EQ(columns(page[0], 1, 12), "AAAABAAACA  ");
    EXPECT_EQ(columns(page[1], 1, 31), "SEVEPAYEEPAYEEPAYEE    7.00EE  ");
}

TEST_F(ChecksCompose, MemoRules) {
    struct MemoCase {
        std::string memo;
        std::vector<std::string> lines;  // columns 3-12 of lines 2-5
    };
    const MemoCase cases[] = {
        {"", {"          ", "          ", "          ", "          "}},
        {"^Not for the check", {"          ", "          ", "          ", "          "}},
        {"@Rent", {"Rent      ", "          ", "          ", "          "}},
        {"Rent\\May 1992", {"Rent      ", "May 1992  ", "          ", "          "}},
        {"@One\\Two\\Three\\Four\\Five", {"One       ", "Two       ", "Three     ", "Four      "}},
        // Cut to the memo's length on every line.
        {"A very long memo line\\x", {"A very lon", "x         ", "          ", "          "}},
        {"\\\\Late", {"          ", "          ", "Late      ", "          "}},
        // Control bytes taken from the records print as blanks.
        {std::string("Rent\0\0\0OK", 9), {"Rent   OK ", "          ", "          ", "          "}},
    };
    for (const auto& c : cases) {
        CheckFormat format = emptyFormat(5);
        place(format, FormPart::Top, kMemoItem, 10, 2, 3);
        setCheck(1);
        const auto page = composeCheckPage(format, c.memo, false);
        ASSERT_EQ(page.size(), 5u);
        for (int line = 2; line <= 5; ++line)
            EXPECT_EQ(columns(page[static_cast<std::size_t>(line - 1)], 3, 10), c.lines[static_cast<std::size_t>(line - 2)])
                << "memo \"" << c.memo << "\" line " << line;
    }
}

// The items that cannot be placed are skipped; nothing leaves the 136
// columns or the form's lines.
TEST_F(ChecksCompose, UnplaceableItemsAreSkipped) {
    // No fill setting is present here, and the amount is still padded with stars. The two
    // oversized items are cut at column 136, not skipped: the payee keeps 12 characters from
    // column 125, and the figures show 7 stars from column 130, their digits lying far off the
    // line.
    CheckFormat format = emptyFormat(4, 136);
    place(format, FormPart::Top, kPayeeItem, 25, 1, 0);            // column 0
    place(format, FormPart::Top, kCheckNumberItem, 6, 1, 137);     // beyond the line
    place(format, FormPart::Top, kAmountWordsItem, 0, 2, 1);       // length 0
    place(format, FormPart::Top, kNote1Item, -5, 3, 1);            // negative length
    place(format, FormPart::Top, kMemoItem, 65, -1, 1);            // negative row
    place(format, FormPart::Top, kLongDateItem, 18, 5, 1);         // row beyond the form
    place(format, FormPart::Bottom, kAmountFiguresItem, 1000000000, 4, 130);  // ends far beyond 136
    place(format, FormPart::Bottom, kPayeeItem, 1000000000, 3, 125);
    setCheck(12.5, "PAYEEPAYEEPAYEEPAYEEPAYEE");
    const auto page = composeCheckPage(format, "memo", false);
    ASSERT_EQ(page.size(), 4u);
    EXPECT_EQ(page[0], std::string(136, ' '));
    EXPECT_EQ(page[1], std::string(136, ' '));
    EXPECT_EQ(page[2], std::string(124, ' ') + "PAYEEPAYEEPA");
    EXPECT_EQ(page[3], std::string(129, ' ') + "*******");
}

struct LengthCase {
    const char* length;
    const char* width;
    int lines;
    int columns;
};

TEST_F(ChecksCompose, FormLengthAndWidthStayWithinTheirLimits) {
    const LengthCase cases[] = {
        {"33 ", "80 ", 33, 80}, {"0", "0", 0, 0},      {"-4", "-1", 0, 0},  {"1e9", "999", 128, 136},
        {"12.6", "79.4", 13, 79}, {"garbage", "", 0, 0}, {" 1 2", "1 3 6", 12, 136},
    };
    for (const auto& c : cases) {
        CheckFormat format;
        format.present[kLengthSetting] = format.present[kWidthSetting] = true;
        format.settings[kLengthSetting] = c.length;
        format.settings[kWidthSetting] = c.width;
        EXPECT_EQ(formLength(format), c.lines) << c.length;
        EXPECT_EQ(formWidth(format), c.columns) << c.width;
        EXPECT_EQ(composeCheckPage(format, "", false).size(), static_cast<std::size_t>(c.lines)) << c.length;
    }
    // A setting that is absent differs from one that is present but empty: the empty width above
    // gives 0, the absent one 80.
    CheckFormat shortFile;  // ended after line 67: the second-page defaults
    EXPECT_EQ(formLength(shortFile), 33);
    EXPECT_EQ(formWidth(shortFile), 80);
}

// The number's text starts with a blank, which the cut to six characters drops first: 999999 loses
// only that blank, 1234567 also its leading 1. Shorter numbers keep it and are padded on the
// right.
TEST_F(ChecksCompose, CheckNumberKeepsItsLastSixCharacters) {
    const std::pair<float, const char*> cases[] = {
        {999999.0f, "999999  "}, {1044.0f, " 1044   "}, {1234567.0f, "234567  "}, {0.0f, " 0      "},
    };
    for (const auto& [number, text] : cases) {
        CheckFormat format = emptyFormat(1);
        place(format, FormPart::Top, kCheckNumberItem, 6, 1, 1);
        setCheck(1);
        dataFiles.workRecord.checkNumber = number;
        EXPECT_EQ(columns(composeCheckPage(format, "", false)[0], 1, 8), text) << number;
    }
}

}  // namespace
}  // namespace qv
