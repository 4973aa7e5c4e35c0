/*
 * Defines the fields of both exchange line layouts and derives from each table the whole-line
 * picture and the last number column. The columns are written out by hand but checked against the
 * pictures at compile time, so a changed width stops the build until the later columns are moved
 * too. The finished layouts are built once during static initialisation and handed out by
 * reference.
 */
#include "exchange/exchange_layout.h"

namespace qv {

namespace {

using F = ExchangeField;
using I = ItemForm;

// One separating blank, then 25 columns counting both backslashes.
constexpr std::string_view kPayeePicture = " \\                       \\";  // 25 columns

constexpr LayoutField kCheckingFields[] = {
    {F::Kind, I::Character, 1, 1, "!"},
    {F::Month, I::Integer, 3, 4, " ##"},
    {F::Day, I::Integer, 6, 7, "/##"},
    {F::Year, I::Integer, 9, 10, "/##"},
    {F::CheckNumber, I::Single, 12, 17, " ######"},
    {F::MarkA, I::Character, 19, 19, " !"},
    {F::MarkB, I::Character, 21, 21, " !"},
    {F::Group, I::Integer, 23, 25, " ###"},
    {F::SubAccount, I::Integer, 27, 29, " ###"},
    {F::Payee, I::Text, 31, 55, kPayeePicture},
    {F::Amount, I::Double, 57, 66, " #######.##"},
    {F::MainKind, I::Character, 68, 68, " !"},
};

// Without a check number and marks, the group follows the date directly, at column 12.
constexpr LayoutField kInvestmentFields[] = {
    {F::Kind, I::Character, 1, 1, "!"},
    {F::Month, I::Integer, 3, 4, " ##"},
    {F::Day, I::Integer, 6, 7, "/##"},
    {F::Year, I::Integer, 9, 10, "/##"},
    {F::Group, I::Integer, 12, 14, " ###"},
    {F::Payee, I::Text, 16, 40, kPayeePicture},
    {F::Amount, I::Double, 42, 51, " #######.##"},
    {F::Quantity, I::Double, 53, 63, " #######.###"},
};

// Each field's columns are where its picture puts it, after the separator
// ahead of it.
constexpr bool columnsMatchPictures(std::span<const LayoutField> fields) {
    // next is the column where the coming picture starts. After "!" it is 2; " ##" then has one
    // separator, so its digits must be declared as 3 to 4, and next becomes 5.
    std::size_t next = 1;
    for (const LayoutField& f : fields) {
        const std::size_t separator = f.picture.find_first_not_of(" /");
        if (next + separator != f.first || next + f.picture.size() - 1 != f.last) return false;
        next += f.picture.size();
    }
    return true;
}
static_assert(columnsMatchPictures(kCheckingFields));
static_assert(columnsMatchPictures(kInvestmentFields));
// The checking table fills all 12 items, so another field there needs a larger limit.
static_assert(std::size(kCheckingFields) <= kMaxExchangeItems && std::size(kInvestmentFields) <= kMaxExchangeItems);

ExchangeLayout layoutOf(std::span<const LayoutField> fields) {
    ExchangeLayout layout{fields, {}, 0};
    for (const LayoutField& f : fields) {
        layout.picture += f.picture;
        // Later numbers overwrite earlier ones, giving 66 for checking, where only a character
        // follows the amount, and 63 for investments.
        if (f.form == I::Integer || f.form == I::Single || f.form == I::Double) layout.lastNumberColumn = f.last;
    }
    return layout;
}

// The spans refer to the tables above without copying them, which works because those last as long
// as the program.
const ExchangeLayout kCheckingLayout = layoutOf(kCheckingFields);
const ExchangeLayout kInvestmentLayout = layoutOf(kInvestmentFields);

}  // namespace

const ExchangeLayout& exchangeLayout(bool investment) { return investment ? kInvestmentLayout : kCheckingLayout; }

}  // namespace qv
