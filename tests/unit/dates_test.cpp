/*
 * Pins down date texts and date parts by fixing the two places they come from: the clock of an
 * in-memory console and the date held in the work record. Each test starts with 1 May 1990 as
 * today and 31 December 1989 in the record, dates that differ in every part, so a result shows
 * which one was read. Tests then change the clock, settings.dateOrder or dataFiles.balanceDate,
 * all shared program state, and compare whole strings, padding included. Typed input is checked on
 * its own at the end.
 */
#include <gtest/gtest.h>

#include <array>

#include "app/startup.h"
#include "common/settings.h"
#include "data/data_files.h"
#include "data/dates.h"
#include "platform/memory_backend.h"

namespace qv {
namespace {

struct DatesTest : ::testing::Test {
    // Not owned here: it points at the console SetUp installs, and tests move today by writing its
    // clock.
    platform::MemoryConsole* console = nullptr;
    void SetUp() override {
        resetProgramState();
        console = &platform::installMemoryConsole();
        // Year, month and day come first, then the time; the record date below is month, day and
        // two-digit year.
        console->clock = {1990, 5, 1, 10, 30, 0};
        setWorkRecordDate(12, 31, 89);
    }
    void TearDown() override { setWorkRecordDate(0, 0, 0); }
};

TEST_F(DatesTest, SystemDateTextIsZeroPadded) {
    // Month and day both get a leading zero here, while style 4 of FormatDate writes the same
    // month as a blank and a 5.
    EXPECT_EQ(systemDateText(), "05-01-1990");
    console->clock = {2024, 12, 31, 0, 0, 0};
    EXPECT_EQ(systemDateText(), "12-31-2024");
}

TEST_F(DatesTest, GetDatePartsFromTodayOrTheStoredDate) {
    struct Case { const char* stored; int useStored; int month, day, year; };
    // The stored date counts when useStored is 1 and it has a numeric value; blanks, zeros and
    // bare slashes all end in 1/1/20.
    const Case cases[] = {
        {"        ", 0, 5, 1, 90},
        {"03/15/91", 0, 5, 1, 90},  // today, whatever is stored
        {"03/15/91", 1, 3, 15, 91},
        {"12/31/89", 1, 12, 31, 89},
        {"        ", 1, 1, 1, 20},  // no numeric value: the fallback date
        {"00/00/00", 1, 1, 1, 20},
        {"  /  /  ", 1, 1, 1, 20},
    };
    for (const auto& c : cases) {
        dataFiles.balanceDate = c.stored;
        // No case expects -1, so a part left unset fails the comparison.
        int month = -1, day = -1, year = -1;
        GetDateParts(month, day, year, c.useStored);
        EXPECT_EQ(month, c.month) << '"' << c.stored << "\" " << c.useStored;
        EXPECT_EQ(day, c.day) << '"' << c.stored << "\" " << c.useStored;
        EXPECT_EQ(year, c.year) << '"' << c.stored << "\" " << c.useStored;
    }
    // The century is dropped from the parts: 2024 must come back as 24.
    console->clock = {2024, 11, 9, 0, 0, 0};
    int month = 0, day = 0, year = 0;
    GetDateParts(month, day, year, 0);
    EXPECT_EQ(year, 24);
}

TEST_F(DatesTest, OrderDatePartsByTheConfiguredOrder) {
    struct Case { int order; int first, second, third; };
    // Order 0 is month, day, year; 1 is day, month, year; 2 is year, month, day. An unknown order
    // such as 5 falls back to 0.
    const Case cases[] = {{0, 7, 4, 91}, {1, 4, 7, 91}, {2, 91, 7, 4}, {5, 7, 4, 91}};
    for (const auto& c : cases) {
        settings.dateOrder = c.order;
        int month = 7, day = 4, year = 91, a = 0, b = 0, d = 0;
        OrderDateParts(month, day, year, a, b, d);
        EXPECT_EQ(a, c.first) << "order " << c.order;
        EXPECT_EQ(b, c.second) << "order " << c.order;
        EXPECT_EQ(d, c.third) << "order " << c.order;
        EXPECT_EQ(month, 7);
    }
}

TEST_F(DatesTest, OrderDatePartsTakesTheRecordDateWhenMonthAndYearAreZero) {
    settings.dateOrder = 0;
    int month = 0, day = 9, year = 0, a = 0, b = 0, c = 0;
    OrderDateParts(month, day, year, a, b, c);  // day 9 does not stop it
    // The input parts are references and are replaced themselves, so the caller finds the record
    // date in both sets of variables.
    EXPECT_EQ((std::array{month, day, year}), (std::array{12, 31, 89}));
    EXPECT_EQ((std::array{a, b, c}), (std::array{12, 31, 89}));

    month = 0, day = 9, year = 5;  // only month 0: the parts are kept
    OrderDateParts(month, day, year, a, b, c);
    EXPECT_EQ((std::array{a, b, c}), (std::array{0, 9, 5}));
}

TEST_F(DatesTest, StylesInEveryOrder) {
    struct Case { int order; int style; const char* text; };
    // Styles 2, 3 and 5 use the record date, style 4 uses today. In style 4 the padding belongs to
    // the part and not to its position: the month is blank-padded and the day zero-padded, so
    // order 1 gives "01/ 5/90".
    const Case cases[] = {
        {0, 2, "Dec. 31, 1989"},     {0, 3, "December 31, 1989"}, {0, 5, "12/31/89"},
        {1, 2, "31 Dec., 1989"},     {1, 3, "31 December, 1989"}, {1, 5, "31/12/89"},
        {2, 2, "1989, Dec. 31"},     {2, 3, "1989, December 31"}, {2, 5, "89/12/31"},
        {0, 4, " 5/01/90"},          {1, 4, "01/ 5/90"},          {2, 4, "90/ 5/01"},
    };
    for (const auto& c : cases) {
        settings.dateOrder = c.order;
        // The old text must be replaced, not added to.
        std::string text = "old";
        int style = c.style;
        FormatDate(text, style);
        EXPECT_EQ(text, c.text) << "order " << c.order << " style " << c.style;
        // The style is a reference too; it stays as passed here, whereas style 6 is rewritten to
        // 4.
        EXPECT_EQ(style, c.style);
        EXPECT_EQ(FormatDate(c.style), c.text) << "order " << c.order << " style " << c.style;
    }
}

TEST_F(DatesTest, MonthNamesAndAbbreviations) {
    // May is the one abbreviation without a period, because it is already the full name.
    const char* abbreviations[] = {"Jan.", "Feb.", "Mar.", "Apr.", "May", "Jun.",
                                   "Jul.", "Aug.", "Sep.", "Oct.", "Nov.", "Dec."};
    const char* names[] = {"January", "February", "March",     "April",   "May",      "June",
                           "July",    "August",   "September", "October", "November", "December"};
    for (int m = 1; m <= 12; ++m) {
        setWorkRecordDate(m, 15, 90);
        EXPECT_EQ(FormatDate(2), std::string(abbreviations[m - 1]) + " 15, 1990") << m;
        EXPECT_EQ(FormatDate(3), std::string(names[m - 1]) + " 15, 1990") << m;
    }
    setWorkRecordDate(0, 0, 0);  // a blank record: no name, no crash
    // The name is empty, but the space after it and the two-column day " 0" remain, which makes
    // the two leading blanks; year 0 reads as 2000.
    EXPECT_EQ(FormatDate(3), "  0, 2000");
    // Month 13 lies past the twelve names and must give an empty name as month 0 does.
    setWorkRecordDate(13, 1, 90);
    EXPECT_EQ(FormatDate(2), "  1, 1990");
}

TEST_F(DatesTest, RecordPartsAreTwoCharacterNumbers) {
    setWorkRecordDate(5, 3, 90);
    EXPECT_EQ(FormatDate(2), "May  3, 1990");
    EXPECT_EQ(FormatDate(3), "May  3, 1990");
    EXPECT_EQ(FormatDate(5), " 5/ 3/90");
    setWorkRecordDate(9, 3, 5);
    // Style 5 pads the year with a blank as well, so year 5 is " 5" and not "05".
    EXPECT_EQ(FormatDate(5), " 9/ 3/ 5");
}

TEST_F(DatesTest, LongStylesWriteFourDigitYears) {
    struct Case { int year; const char* style2; const char* style5; };
    // Years 50 to 99 belong to the 1900s and 0 to 49 to the 2000s, so 49 and 50 are the edges. The
    // two-digit style 5 is unaffected.
    const Case cases[] = {
        {89, "Jun. 30, 1989", " 6/30/89"}, {50, "Jun. 30, 1950", " 6/30/50"},
        {99, "Jun. 30, 1999", " 6/30/99"}, {0, "Jun. 30, 2000", " 6/30/ 0"},
        {5, "Jun. 30, 2005", " 6/30/ 5"},  {26, "Jun. 30, 2026", " 6/30/26"},
        {49, "Jun. 30, 2049", " 6/30/49"},
    };
    for (const auto& c : cases) {
        setWorkRecordDate(6, 30, c.year);
        EXPECT_EQ(FormatDate(2), c.style2) << c.year;
        EXPECT_EQ(FormatDate(5), c.style5) << c.year;
    }
    struct YearCase { int twoDigit, fourDigit; };
    // A year count past 99 is accepted: 105 gives 2005.
    const YearCase years[] = {{0, 2000}, {49, 2049}, {50, 1950}, {99, 1999}, {105, 2005}};
    for (const auto& y : years) EXPECT_EQ(fourDigitYear(y.twoDigit), y.fourDigit) << y.twoDigit;
}

TEST_F(DatesTest, TodayInTheTwentyFirstCentury) {
    console->clock = {2024, 11, 9, 0, 0, 0};
    EXPECT_EQ(FormatDate(4), "11/09/24");
    console->clock = {2005, 1, 2, 0, 0, 0};
    // Today's year is zero-padded, unlike the record year in style 5.
    EXPECT_EQ(FormatDate(4), " 1/02/05");
}

TEST_F(DatesTest, StoredDateStyleBecomesStyleFour) {
    struct Case { const char* stored; int order; const char* text; };
    // The stored text goes through the same ordering: 12/01/89 in order 1 puts the day first and
    // gives 01/12/89.
    const Case cases[] = {
        {"03/15/91", 0, " 3/15/91"},
        {"12/01/89", 1, "01/12/89"},
        {"        ", 0, " 1/  /  "},  // month from the fallback, day and year stay blank
        {"        ", 2, "  / 1/  "},
    };
    for (const auto& c : cases) {
        dataFiles.balanceDate = c.stored;
        settings.dateOrder = c.order;
        std::string text;
        int style = 6;
        FormatDate(text, style);
        EXPECT_EQ(text, c.text) << '"' << c.stored << "\" order " << c.order;
        // The caller's style is changed from 6 to 4, so a second call with the same variable would
        // show today.
        EXPECT_EQ(style, 4);
        EXPECT_EQ(FormatDate(6), c.text);
    }
}

// Typed dates: MM/DD/YY, or an ISO date in the years two digits hold;
// the date is the day of the record bytes and orders as yyyymmdd.
TEST_F(DatesTest, TypedDates) {
    struct Case {
        const char* text;
        long date;  // 0: no date
    };
    // Slash dates take one-digit months and days but need a two-digit year; ISO dates need every
    // digit. Days are checked against the month, so 29 February passes in 2024 and fails in 2023.
    // For 12/31/99 the year becomes 1999, and 1999 * 10000 + 1231 is 19991231.
    const Case cases[] = {
        {"01/31/26", 20260131}, {"1/5/24", 20240105},   {"12/31/99", 19991231}, {"2026-01-31", 20260131},
        {"2024-02-29", 20240229}, {"1950-01-01", 19500101}, {"2049-12-31", 20491231},
        {"2023-02-29", 0},      {"02/30/24", 0},        {"13/01/24", 0},        {"1949-12-31", 0},
        {"2050-01-01", 0},      {"01/31/2026", 0},      {"2026-1-31", 0},       {"2026/01/31", 0},
        {"", 0},                {"1//24", 0},           {"a1/01/24", 0},        {"01/01/24 ", 0},
    };
    for (const Case& c : cases) {
        int m = 0, d = 0, y = 0;
        const bool good = readTypedDate(c.text, m, d, y);
        EXPECT_EQ(good, c.date != 0) << c.text;
        // What the parts hold after a rejected text is not part of the contract tested here.
        if (good) {
            EXPECT_EQ(dateNumber(m, d, y), c.date) << c.text;
        }
    }
}

}  // namespace
}  // namespace qv
