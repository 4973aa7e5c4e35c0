// The two layouts of an exchange line, which the export writes and the
// import reads: the checking layout and the investment layout. Each is one
// table of its fields in the order of the line, which is the order of the
// delimited items and of the fixed columns alike.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace qv {

// The values of a record that an exchange line holds.
enum class ExchangeField { Kind, Month, Day, Year, CheckNumber, MarkA, MarkB, Group, SubAccount, Payee, Amount, MainKind, Quantity };

// How a field is written as a delimited item.
enum class ItemForm {
    Character,  // one character in quotes
    Text,       // the payee, all of it, in quotes
    Integer,    // a byte of the record, in digits
    Single,     // the check number: the shortest text of a single
    Double,     // an amount or a quantity: the shortest text of a double
};

struct LayoutField {
    ExchangeField field;
    ItemForm form;
    // Its columns in a fixed-column line (from 1), and the picture that
    // writes it there, beginning with the separator before it.
    std::size_t first, last;
    std::string_view picture;
};

struct ExchangeLayout {
    std::span<const LayoutField> fields;
    // The picture of the whole fixed-column line: the fields' pictures in turn.
    std::string picture;
    // The last column of the last number: a fixed-column line that ends
    // before it was cut inside a number.
    std::size_t lastNumberColumn;
};

const ExchangeLayout& exchangeLayout(bool investment);

// The most items a line of either layout holds.
constexpr std::size_t kMaxExchangeItems = 12;

}  // namespace qv
