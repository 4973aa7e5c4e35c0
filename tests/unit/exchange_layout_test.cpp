/*
 * Sends records out as export lines and reads them back, so that writer and readers are checked
 * against each other. Each record passes through exportLine, loses its line end, and goes to the
 * delimited or the fixed-column reader. Two switch functions turn the record's and the imported
 * line's fields into text, so one comparison serves every field type. The layout under test also
 * decides which fields have to match, so a field lost from it could slip through the round trips;
 * the last test therefore pins the pictures and columns to literal values.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "exchange/exchange_layout.h"
#include "exchange/export_engine.h"
#include "exchange/import_engine.h"
#include "exchange_test_support.h"

namespace qv {
namespace {

using test::makeRecord;

// Seventeen significant digits tell any two different doubles apart, so equal texts mean equal
// values and the round trip is compared exactly, with no tolerance. The longest such text, with
// sign, point and exponent, has 24 characters and fits the buffer.
std::string number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// A field's value as the record holds it and as an imported line holds it,
// as text, so that a failure shows both.
std::string inRecord(const record& r, ExchangeField field) {
    switch (field) {
    // The braces build a string of one character, so a blank mark compares as a blank and not as
    // an empty string.
    case ExchangeField::Kind: return {r.kind};
    case ExchangeField::Month: return number(r.month);
    case ExchangeField::Day: return number(r.day);
    case ExchangeField::Year: return number(r.year);
    case ExchangeField::CheckNumber: return number(r.checkNumber);
    case ExchangeField::MarkA: return {r.markA};
    case ExchangeField::MarkB: return {r.markB};
    case ExchangeField::Group: return number(r.groupNumber);
    case ExchangeField::SubAccount: return number(r.subAccount);
    case ExchangeField::Payee: return r.payee;
    case ExchangeField::Amount: return number(r.amount);
    case ExchangeField::MainKind: return {r.mainKind};
    case ExchangeField::Quantity: return number(r.quantity);
    }
    return {};
}

std::string inLine(const ImportLine& l, ExchangeField field) {
    switch (field) {
    case ExchangeField::Kind: return {l.kind};
    case ExchangeField::Month: return number(l.month);
    case ExchangeField::Day: return number(l.day);
    case ExchangeField::Year: return number(l.year);
    case ExchangeField::CheckNumber: return number(l.checkNumber);
    case ExchangeField::MarkA: return {l.markA};
    case ExchangeField::MarkB: return {l.markB};
    case ExchangeField::Group: return number(l.group);
    case ExchangeField::SubAccount: return number(l.subAccount);
    case ExchangeField::Payee: return l.payee;
    case ExchangeField::Amount: return number(l.amount);
    case ExchangeField::MainKind: return {l.mainKind};
    case ExchangeField::Quantity: return number(l.quantity);
    }
    return {};
}

// A field missing from this list is never compared, so a new enumerator has to be added here as
// well as to both switches, where it would otherwise give an empty string on both sides and match.
constexpr ExchangeField kEveryField[] = {
    ExchangeField::Kind,  ExchangeField::Month,      ExchangeField::Day,   ExchangeField::Year,
    ExchangeField::CheckNumber, ExchangeField::MarkA, ExchangeField::MarkB, ExchangeField::Group,
    ExchangeField::SubAccount, ExchangeField::Payee, ExchangeField::Amount, ExchangeField::MainKind,
    ExchangeField::Quantity,
};

bool inLayout(const ExchangeLayout& layout, ExchangeField field) {
    for (const LayoutField& f : layout.fields)
        if (f.field == field) return true;
    return false;
}

// Every field of the layout that the export writes, delimited and in fixed
// columns, the import reads back as the record held it; a field that is
// not in the layout the import leaves as an empty line has it.
void expectRoundTrips(bool investment, const std::vector<record>& records) {
    const ExchangeLayout& layout = exchangeLayout(investment);
    // Supplies the expected values for fields outside the layout: a checking line has no quantity
    // column, so its quantity must equal the one in this untouched line.
    const ImportLine empty;
    for (const record& r : records) {
        for (const bool delimited : {true, false}) {
            std::string line = exportLine(r, delimited, investment);
            // A failed assertion leaves this function only: the remaining records are skipped, but
            // the calling test goes on.
            ASSERT_EQ(line.substr(line.size() - 2), "\r\n");
            line.resize(line.size() - 2);
            SCOPED_TRACE(line);
            const ImportLine read = delimited ? readDelimitedLine(line, investment) : readUndelimitedLine(line, investment);
            EXPECT_TRUE(read.complete);
            for (const ExchangeField field : kEveryField) {
                SCOPED_TRACE("field " + std::to_string(static_cast<int>(field)));
                if (inLayout(layout, field)) {
                    EXPECT_EQ(inLine(read, field), inRecord(r, field));
                } else {
                    EXPECT_EQ(inLine(read, field), inLine(empty, field));
                }
            }
        }
    }
}

TEST(ExchangeLayout, TheCheckingLayoutRoundTripsEveryField) {
    // The second record fills its columns: 9999999.99 takes all ten of #######.##, the payee all
    // 25, the check number all six. The third tries the other end, with an empty payee, check
    // number 0, a blank main kind and a negative amount.
    expectRoundTrips(false, {
        makeRecord({.kind = 'C', .month = 3, .day = 15, .year = 91, .amount = 45.5, .payee = "Corner Grocery",
                    .group = 12, .subAccount = 3, .check = 1024, .markA = 'Y', .mainKind = 'C'}),
        makeRecord({.kind = 'S', .month = 12, .day = 31, .year = 99, .amount = 9999999.99,
                    .payee = "Twenty-five columns, full", .group = 255, .subAccount = 255, .check = 999999,
                    .markA = 'Y', .markB = 'Y', .mainKind = 'W'}),
        makeRecord({.kind = 'O', .month = 1, .day = 1, .year = 20, .amount = -50.25, .payee = "", .group = 0,
                    .subAccount = 1, .check = 0, .markA = 'N', .markB = 'N', .mainKind = ' '}),
    });
}

TEST(ExchangeLayout, TheInvestmentLayoutRoundTripsEveryField) {
    // Quantity has three decimals here, so 9999999.999 fills the eleven columns of #######.### and
    // 0.001 is the smallest step they can show.
    expectRoundTrips(true, {
        makeRecord({.kind = 'P', .month = 1, .day = 16, .year = 89, .amount = 12.5, .payee = "Opening purchase",
                    .group = 1, .quantity = 200}),
        makeRecord({.kind = 'D', .month = 12, .day = 31, .year = 99, .amount = 9999999.99,
                    .payee = "Twenty-five columns, full", .group = 255, .quantity = 9999999.999}),
        makeRecord({.kind = 'S', .month = 1, .day = 1, .year = 20, .amount = 0.05, .payee = "", .group = 0,
                    .quantity = 0.001}),
    });
}

// The pictures of the fixed-column lines, field after field, are those the
// export has always written.
TEST(ExchangeLayout, TheFixedColumnPictures) {
    EXPECT_EQ(exchangeLayout(false).picture,
              "! ##/##/## ###### ! ! ### ### \\                       \\ #######.## !");
    EXPECT_EQ(exchangeLayout(true).picture, "! ##/##/## ### \\                       \\ #######.## #######.###");
    // Columns count from 1 and the number meant is the last numeric one. In the checking picture
    // the amount starts at column 57 and is ten wide, so it ends at 66, before the final mark; in
    // the investment picture the quantity runs from 53 to 63.
    EXPECT_EQ(exchangeLayout(false).lastNumberColumn, 66u);
    EXPECT_EQ(exchangeLayout(true).lastNumberColumn, 63u);
}

}  // namespace
}  // namespace qv
