// The built-in tables: defaults, field tables, menu table, help lines and
// message table are data kept in builtin_tables.cpp.
#pragma once

#include <span>
#include <string_view>

#include "screen/messages.h"

namespace qv {

// The screen field tables: each is the count n followed by n (row, first
// column, last column) triples. Every screen's table is filled in with the
// screen that uses it.
enum class FieldTable {
    GraphDisplay, Transfer, Export, Import, CheckFormat1, CheckFormat2,
    BatchCheckPrint, CheckRunMacro, SelectedCheckPrint, InvestmentGraph,
    CheckingGraph,
};
std::span<const int> builtinFieldTable(FieldTable table);

struct MenuDefinition {
    char letter;                  // menu letter
    int labelColumn;
    int labelWidth;
    std::string_view hotLetters;  // in item order
    std::span<const std::string_view> labels;
    // UTF-8 "description|mark": the help line is the description padded
    // to 74 columns (71 before the seven-column mark) followed by the mark.
    std::span<const std::string_view> helpLines;
};
// The menus C, I, U, D, S, Q, G, A, O, W, P, N, M.
std::span<const MenuDefinition> menuTable();
const MenuDefinition* findMenu(char letter);

std::span<const MessageEntry> messageTable();

// The 22 built-in defaults in table order (a number or a UTF-8 text) and
// the twelve entries of the colour table.
struct DefaultValue {
    int number;
    std::string_view text;
    bool isText;
};
std::span<const DefaultValue> builtinDefaults();
std::span<const int> builtinColours();

}  // namespace qv
