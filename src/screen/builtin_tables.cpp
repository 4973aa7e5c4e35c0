// The built-in tables of the program: data only.
#include "screen/builtin_tables.h"

#include <array>
#include <string_view>

#include "platform/error_numbers.h"

namespace qv {

// ---------------------------------------------------------------------------
// Defaults of the program-wide values, in the order start-up reads them.
namespace {
// Holds the program's fixed data as read-only arrays: start values, colours, input field
// positions, menus with their help lines, and message texts. The accessors hand out spans or
// pointers into these arrays without copying, so what a caller gets stays valid until the program
// ends and no set-up call has to come first. Much of the meaning lies in position: a default is
// known by its place in the list, a field by its number on the screen, a menu item by one index
// shared by its label, hot letter and help line. Inserting or removing an entry therefore shifts
// the meaning of those after it.
constexpr DefaultValue kDefaults[] = {
    {300, "", false},  // first dimension of the working arrays
    {1, "", false},    // second dimension
    {1, "", false},    // not used
    {1, "", false},    // active main account
    {1, "", false},    // start field of runForm
    {0, "", false},    // screen-toolkit state
    {0, "", false},    // name-list-loaded flag
    {100, "", false},  // graph index account (none)
    {3, "", false},    // errorLevel
    {0, "PRN", true},  // printer device name
    {0, "$", true},    // currency text
    {0, "N", true},    // line-13 item 6
    {0, "Y", true},    // clock flag
    {0, "■■■■■■■■ Quorvale 7 ■■■■■■■■", true},  // screenTitle
    {0, "[MM/DD/YY]", true},  // date format text
    {0, "", false},    // date order code
    {1, "", false},    // active sub-account
    {1, "", false},    // insert-mode flag
    {0, "1", true},    // account number text
    {3, "", false},    // form-engine state
    {0, "", true},     // pending selection code
    {0, "F", true},    // screen mode letter
};
// An entry is known only by its place. The values cannot identify it, since 15, 4, 7 and 0 each
// occur twice.
constexpr int kColours[] = {15, 1, 14, 4, 7, 5, 9, 7, 15, 0, 4, 0};
}  // namespace

// The entries carry no key, so even the one marked as not used has to stay: without it the active
// main account would move from the fourth place to the third. isText decides which member counts.
// The pending selection code {0, "", true} is an empty text, while the date order code {0, "",
// false} is the number 0, and nothing but the flag tells them apart.
std::span<const DefaultValue> builtinDefaults() { return kDefaults; }
std::span<const int> builtinColours() { return kColours; }

// ---------------------------------------------------------------------------
// Screen field tables: count, then (row, first column, last column) triples.
namespace {
// graph display: the key field under the chart
constexpr int kGraphDisplayFields[] = {1, 25, 57, 57};
// transfer data
constexpr int kTransferFields[] = {
    19, 5, 20, 22, 5, 38, 79, 8, 20, 22, 8, 38, 79,
    12, 59, 61, 12, 63, 65, 12, 67, 69, 12, 71, 73, 12, 75, 77,  // sub-accounts
    14, 59, 61, 17, 61, 61,                                      // group, delete flag
    21, 33, 37, 21, 71, 75,                                      // REC range
    22, 30, 31, 22, 33, 34, 22, 36, 37, 22, 68, 69, 22, 71, 72, 22, 74, 75,  // dates
};
// export data
constexpr int kExportFields[] = {
    20, 5, 20, 22, 5, 38, 79, 8, 20, 20, 8, 38, 79, 10, 38, 49,
    12, 59, 61, 12, 63, 65, 12, 67, 69, 12, 71, 73, 12, 75, 77,  // sub-accounts
    14, 59, 61, 17, 61, 61,                                      // group, delete flag
    21, 33, 37, 21, 71, 75,                                      // REC range
    22, 30, 31, 22, 33, 34, 22, 36, 37, 22, 68, 69, 22, 71, 72, 22, 74, 75,  // dates
};
// import data
constexpr int kImportFields[] = {5, 5, 20, 22, 5, 38, 79, 8, 20, 20, 8, 38, 79, 10, 38, 49};
// check format, first page
constexpr int kCheckFormat1Fields[] = {67, 6, 16, 23,
    8, 35, 36, 9, 35, 36, 10, 35, 36, 11, 35, 36, 12, 35, 36, 13, 35, 36,
    14, 35, 36, 15, 35, 36, 16, 35, 36, 17, 35, 36, 18, 35, 36,
    8, 45, 46, 9, 45, 46, 10, 45, 46, 11, 45, 46, 12, 45, 46, 13, 45, 46,
    14, 45, 46, 15, 45, 46, 16, 45, 46, 17, 45, 46, 18, 45, 46,
    8, 50, 52, 9, 50, 52, 10, 50, 52, 11, 50, 52, 12, 50, 52, 13, 50, 52,
    14, 50, 52, 15, 50, 52, 16, 50, 52, 17, 50, 52, 18, 50, 52,
    8, 59, 60, 9, 59, 60, 10, 59, 60, 11, 59, 60, 12, 59, 60, 13, 59, 60,
    14, 59, 60, 15, 59, 60, 16, 59, 60, 17, 59, 60, 18, 59, 60,
    8, 70, 71, 9, 70, 71, 10, 70, 71, 11, 70, 71, 12, 70, 71, 13, 70, 71,
    14, 70, 71, 15, 70, 71, 16, 70, 71, 17, 70, 71, 18, 70, 71,
    8, 75, 77, 9, 75, 77, 10, 75, 77, 11, 75, 77, 12, 75, 77, 13, 75, 77,
    14, 75, 77, 15, 75, 77, 16, 75, 77, 17, 75, 77, 18, 75, 77};
// check format, second page
constexpr int kCheckFormat2Fields[] = {16, 10, 41, 70, 11, 41, 70, 12, 41, 70,
    13, 41, 43, 13, 45, 47, 13, 49, 51, 13, 53, 55, 13, 57, 59,
    13, 61, 63, 13, 65, 67, 13, 69, 71, 13, 73, 75, 13, 77, 79,
    14, 41, 41, 15, 41, 43, 16, 41, 43};
// batch check print: record range, account, sub-accounts, macro name
constexpr int kBatchCheckPrintFields[] = {9, 14, 60, 64, 15, 60, 64, 16, 60, 61, 17, 60, 62,
    17, 64, 66, 17, 68, 70, 17, 72, 74, 17, 76, 78, 18, 60, 67};
// check run: macro name only
constexpr int kCheckRunMacroFields[] = {1, 17, 60, 67};
// selected check print: account, sub-accounts, macro name
constexpr int kSelectedCheckPrintFields[] = {7, 15, 59, 60, 16, 59, 61, 16, 63, 65, 16, 67, 69,
    16, 71, 73, 16, 75, 77, 17, 59, 66};
// investment graph setup
constexpr int kInvestmentGraphFields[] = {
    62,
    // macro name, time unit, rolling frame
    5, 17, 24, 7, 28, 28, 9, 27, 28,
    // start and end dates
    11, 21, 22, 11, 24, 25, 11, 27, 28, 12, 21, 22, 12, 24, 25, 12, 27, 28,
    // output, disk file, accumulate, polarity, grid
    15, 28, 28, 18, 17, 24, 20, 28, 28, 21, 28, 28, 22, 28, 28,
    // plot groups
    9, 57, 59, 9, 63, 65, 9, 69, 71, 9, 75, 77,
    // plot 1: record kinds
    12, 57, 57, 13, 57, 57, 14, 57, 57, 15, 57, 57, 16, 57, 57, 17, 57, 57, 18, 57, 57, 19, 57, 57, 20, 57, 57,
    // plot 1: colour, style
    22, 57, 58, 23, 57, 57,
    // plot 2: record kinds
    12, 63, 63, 13, 63, 63, 14, 63, 63, 15, 63, 63, 16, 63, 63, 17, 63, 63, 18, 63, 63, 19, 63, 63, 20, 63, 63,
    // plot 2: colour, style
    22, 63, 64, 23, 63, 63,
    // plot 3: record kinds
    12, 69, 69, 13, 69, 69, 14, 69, 69, 15, 69, 69, 16, 69, 69, 17, 69, 69, 18, 69, 69, 19, 69, 69, 20, 69, 69,
    // plot 3: colour, style
    22, 69, 70, 23, 69, 69,
    // plot 4: record kinds
    12, 75, 75, 13, 75, 75, 14, 75, 75, 15, 75, 75, 16, 75, 75, 17, 75, 75, 18, 75, 75, 19, 75, 75, 20, 75, 75,
    // plot 4: colour, style
    22, 75, 76, 23, 75, 75,
};
// checking graph setup
constexpr int kCheckingGraphFields[] = {
    68,
    // macro name, time unit, rolling frame
    5, 17, 24, 7, 28, 28, 9, 27, 28,
    // start and end dates
    11, 21, 22, 11, 24, 25, 11, 27, 28, 12, 21, 22, 12, 24, 25, 12, 27, 28,
    // output, disk file, accumulate, polarity, grid
    15, 28, 28, 18, 17, 24, 20, 28, 28, 21, 28, 28, 22, 28, 28,
    // main account and sub-accounts
    5, 51, 52, 6, 51, 53, 6, 57, 59, 6, 63, 65, 6, 69, 71, 6, 75, 77,
    // plot groups
    9, 57, 59, 9, 63, 65, 9, 69, 71, 9, 75, 77,
    // plot 1: record kinds
    12, 57, 57, 13, 57, 57, 14, 57, 57, 15, 57, 57, 16, 57, 57, 17, 57, 57, 18, 57, 57, 19, 57, 57, 20, 57, 57,
    // plot 1: colour, style
    22, 57, 58, 23, 57, 57,
    // plot 2: record kinds
    12, 63, 63, 13, 63, 63, 14, 63, 63, 15, 63, 63, 16, 63, 63, 17, 63, 63, 18, 63, 63, 19, 63, 63, 20, 63, 63,
    // plot 2: colour, style
    22, 63, 64, 23, 63, 63,
    // plot 3: record kinds
    12, 69, 69, 13, 69, 69, 14, 69, 69, 15, 69, 69, 16, 69, 69, 17, 69, 69, 18, 69, 69, 19, 69, 69, 20, 69, 69,
    // plot 3: colour, style
    22, 69, 70, 23, 69, 69,
    // plot 4: record kinds
    12, 75, 75, 13, 75, 75, 14, 75, 75, 15, 75, 75, 16, 75, 75, 17, 75, 75, 18, 75, 75, 19, 75, 75, 20, 75, 75,
    // plot 4: colour, style
    22, 75, 76, 23, 75, 75,
};
}  // namespace

// The span covers the whole array, with the count in element 0, so its size is 3n + 1: Transfer
// has 19 fields and 58 elements. Fields are numbered from 1, and field f has its row, first column
// and last column at elements 3f-2, 3f-1 and 3f. Both columns belong to the field, so 17 to 24 is
// eight characters wide. The count is typed by hand and must be changed together with the triples.
std::span<const int> builtinFieldTable(FieldTable table) {
    // There is no default label, so a compiler that checks switches over enums can report a table
    // added to FieldTable but not handled here.
    switch (table) {
        case FieldTable::GraphDisplay: return kGraphDisplayFields;
        // Fields 1 to 4 are the entries of rows 5 and 8, 5 to 9 the sub-accounts, 10 the group, 11
        // the delete flag, 12 and 13 the REC range, 14 to 19 the two dates in three parts each.
        case FieldTable::Transfer: return kTransferFields;
        // Nearly the Transfer layout, but the first field of row 8 is one column wide instead of
        // three and a field on row 10 is added as number 5. Everything after it is numbered one
        // higher than in Transfer: the sub-accounts are 6 to 10 and the dates 15 to 20.
        case FieldTable::Export: return kExportFields;
        // The five triples equal the first five of Export, so those fields have the same numbers
        // and places on both screens. A change to one table does not reach the other.
        case FieldTable::Import: return kImportFields;
        // After the single field on row 6 come six columns of eleven fields, rows 8 to 18,
        // numbered down each column before moving right. With columns counted from 0, the field in
        // column k on row r is 2 + 11k + (r - 8): the one at columns 59 to 60 on row 10 has k = 3
        // and is field 2 + 33 + 2 = 37. 1 + 6 * 11 gives the count 67.
        case FieldTable::CheckFormat1: return kCheckFormat1Fields;
        // Fields 4 to 13 share row 13, each three columns wide with one blank between, so field f
        // starts at column 41 + 4(f - 4). Field 13 starts at 77 and ends at 79.
        case FieldTable::CheckFormat2: return kCheckFormat2Fields;
        // Fields 1 and 2 are the record range, 3 the account, 4 to 8 the sub-accounts and 9 the
        // macro name.
        case FieldTable::BatchCheckPrint: return kBatchCheckPrintFields;
        case FieldTable::CheckRunMacro: return kCheckRunMacroFields;
        // The account, sub-account and macro fields have the widths of the batch table but lie one
        // row higher and one column further left. With no record range before them they are also
        // numbered two lower: the account is field 1 here and field 3 there.
        case FieldTable::SelectedCheckPrint: return kSelectedCheckPrintFields;
        // Fields 1 to 14 are the general settings, 15 to 18 the plot groups, then each plot takes
        // eleven: nine record kinds on rows 12 to 20, the colour, the style. Item i of plot p is
        // field 18 + 11(p - 1) + i, so the colour of plot 3 (i = 10) is 18 + 22 + 10 = 50. 18 + 4
        // * 11 gives the count 62.
        case FieldTable::InvestmentGraph: return kInvestmentGraphFields;
        // The first 14 fields match the investment table. The main account and five sub-accounts
        // then come in as 15 to 20, which moves the plot groups and all plot fields up by six: the
        // colour of plot 3 is field 56 here, not 50. Code serving both screens has to allow for
        // that offset.
        case FieldTable::CheckingGraph: return kCheckingGraphFields;
    }
    // Reached only by a value without a case, such as an integer cast to FieldTable. Without this
    // return the function would run off its end, which is undefined behaviour. The caller then
    // gets a valid table with one field.
    return kGraphDisplayFields;
}

// ---------------------------------------------------------------------------
// Menu table with the help line of every item. A help line is the item's
// description padded to 74 columns (71 before a seven-character mark) and
// the mark of the program that carries the function out.
namespace {

using sv = std::string_view;

// Item i of a menu is label i, help line i and character i of the hot letters in kMenus, so an
// item has to be added, moved or removed in all three. The array size is written out: too many
// texts do not compile, but too few leave empty ones at the end without an error.
constexpr std::array<sv, 10> kLabelsC = {"Add data", "Edit data", "Reports", "Balance", "Pay bills",
                                         "New account", "Group names", "Organize", "Check writer",
                                         "Warning flag"};
// The texts are stored without their padding, and 74 columns is the most a description may take.
// The lines for Reports and Warning flag use all 74, so their mark follows with no blank between.
constexpr std::array<sv, 10> kHelpC = {
    "Add checks, deposits, unpaid bills, etc., to active SubAccount.|▌QV▐",
    "Browse files, change or delete any entry.|▌QV▐",
    "Print checking account, budget and tax reports to screen, disk or printer.|▌QV▐",
    "Balance the active checking account.  Enter interest and charges first!|▌QV▐",
    "Automatic selection and display (for editing) of bills to be paid.|▌QV▐",
    "Activate a new main or SubAccount.  Add or change names of accounts.|▌QV▐",
    "Purchase/Deposit Groups--add, change, etc.--must exist to enter purchases.|▌QV▐",
    "Organize (sort) entries by date.  Use Reports to print by check number.|▌QV▐",
    "Write form-feed checks.|■UT■",
    "Set minimum balance warning. Highlights balance on reports and data entry.|▌QV▐",
};

constexpr std::array<sv, 5> kLabelsI = {"Add data", "Edit data", "Reports", "Investment names",
                                        "Organize data"};
constexpr std::array<sv, 5> kHelpI = {
    "Add new investment purchases, savings deposits, share value updates, etc.|▌QV▐",
    "Change any part of, or delete existing entries.|▌QV▐",
    "Print investment reports to disk, screen, or printer.|▌QV▐",
    "Account names--add, change, etc.  These must exist to accept data.|▌QV▐",
    "Organize (sort) entries by date.|▌QV▐",
};

// The capital inside a label shows its hot letter where that is not the first one: iMport data
// goes with M. The letters themselves come from the string in kMenus, so the capital and that
// string have to agree.
constexpr std::array<sv, 5> kLabelsU = {"iMport data", "Export data", "Transfer data", "Graphing",
                                        "New data disk"};
// The last line has the seven-column mark. Its description is 69 columns long and gets two blanks
// to reach 71, and 71 + 7 ends at column 78, just as 74 + 4 does for the other marks here.
constexpr std::array<sv, 5> kHelpU = {
    "Import data from data bases and spreadsheets.|■UT■",
    "Export data to data bases and spreadsheets.|■UT■",
    "Transfer between accounts, block delete, speeds up reports and searches.|■UT■",
    "Print graphs on disk, printer or screen.|■UT■",
    "Use this option to close all data files prior to changing data disks.|▌QV&UT▐",
};

// Two labels begin with D and two with P, so the second of each pair takes a later letter, A and
// R, to keep the hot letters distinct within the menu.
constexpr std::array<sv, 5> kLabelsD = {"Data path change", "dAta directory", "Program path change",
                                        "pRogram directory", "Execute DOS commands"};
// Padding has to count characters, not bytes. The last description fills 74 columns, but each of
// its four block characters takes three bytes in UTF-8, so its size() is 82.
constexpr std::array<sv, 5> kHelpD = {
    "TEMPORARILY change the Quorvale data drive:\\path.|▌ANY",
    "Display a DOS DIR of the current default Quorvale data disk:\\path.|▌ANY",
    "TEMPORARILY change the Quorvale system (program & help) disk:\\path.|▌ANY",
    "Display a DOS DIR of the current default Quorvale system disk:\\path.|▌ANY",
    "Execute DOS commands, run programs.  ██ TYPE EXIT TO RETURN TO QUORVALE ██|▌ANY",
};

constexpr std::array<sv, 5> kLabelsS = {"Set colors", "Other defaults", "Print Manual", "Reformat data",
                                        "Name disk"};
// The mark belongs to the single item, not to the menu: the last line here differs from the four
// above it.
constexpr std::array<sv, 5> kHelpS = {
    "Set default colors.|≡SU≡",
    "Set default drives, paths, currency, date format, accounts, etc.|≡SU≡",
    "Print Quorvale manual to disk or printer, when manual is provided on disk.|≡SU≡",
    "Convert pre-version 7 data to version 7 format (or data will be ignored).|≡SU≡",
    "Name the current data disk or directory for identification purposes.|▌QV▐",
};

constexpr std::array<sv, 1> kLabelsQ = {"Press Enter to quit"};
constexpr std::array<sv, 1> kHelpQ = {
    "Press ENTER or END key to save all data, quit Quorvale and return to DOS.|▌ANY",
};

// Shared by the menus G and A, so a change of wording or order shows in both and has to be matched
// in both sets of help lines and both hot letter strings.
constexpr std::array<sv, 5> kLabelsNames = {"Add new name", "Edit names", "Insert name", "Renumber", "Quit"};
constexpr std::array<sv, 5> kHelpG = {
    "Add a new Purchase Group name. Group names must exist prior to data entry.|▌QV▐",
    "Change or delete a Group name. DELETION REMOVES ALL DATA IN THAT GROUP!|▌QV▐",
    "Insert new Group between two old Groups. Renumbers data as necessary.|▌QV▐",
    "Renumber all checking transactions in one Group to another Group.|▌QV▐",
    "Quit submenu and return to main menu.|ANY",
};
constexpr std::array<sv, 5> kHelpA = {
    "Add Investment Account name. Account names must exist prior to data entry.|▌QV▐",
    "Change or delete Account name. DELETION REMOVES ALL DATA IN THAT ACCOUNT!|▌QV▐",
    "Insert new Account between two old Groups. Renumbers data as necessary.|▌QV▐",
    "Reassign all transactions in one Account to another Account.|▌QV▐",
    "Quit submenu and return to main menu.|ANY",
};

constexpr std::array<sv, 3> kLabelsO = {"Checking account", "Unpaid bills", "Quit"};
// The mark of the Quit line has no bar in front and is three columns wide, so the finished line
// ends at column 77 instead of 78. Its 37-column description gets 37 blanks.
constexpr std::array<sv, 3> kHelpO = {
    "Sort checking account first by date, then by transaction.|▌QV▐",
    "Sort unpaid bills by date and transaction type.|▌QV▐",
    "Quit submenu and return to main menu.|ANY",
};

constexpr std::array<sv, 5> kLabelsW = {"Batch check print", "Selected check print", "Test print",
                                        "Change configuration", "Quit"};
constexpr std::array<sv, 5> kHelpW = {
    "Write all checks between any two check numbers, inclusive.|■UT■",
    "Select and write any check that has first been entered from Add data menu.|■UT■",
    "Print a test check according to the existing check configuration.|■UT■",
    "Change the check format to any form. Add printer control strings.|■UT■",
    "Quit submenu and return to main menu.|ANY",
};

constexpr std::array<sv, 3> kLabelsP = {"Checking account", "Investment account", "Quit"};
constexpr std::array<sv, 3> kHelpP = {
    "Graph checking account data for any account, record type and Group.|■UT■",
    "Graph investments; any Account, record type, or composite of entire file.|■UT■",
    "Quit submenu and return to main menu.|ANY",
};

constexpr std::array<sv, 3> kLabelsN = {"Main Account- change and rename", "Subaccount- change and rename",
                                        "Quit"};
constexpr std::array<sv, 3> kHelpN = {
    "Change to another main (independent) account, or rename accounts.|▌QV▐",
    "Make one or more SubAccounts active, or rename accounts.|▌QV▐",
    "Quit submenu and return to main menu.|ANY",
};

// The first four items have the same hot letters as kLabelsNames, but Select Sub-account comes
// before Quit. Quit therefore has index 5 here and 4 there, and cannot be recognised by a fixed
// index.
constexpr std::array<sv, 6> kLabelsM = {"Add account", "Edit name", "Insert name", "Renumber account",
                                        "Select Sub-account", "Quit"};
constexpr std::array<sv, 6> kHelpM = {
    "Add a new SubAccount name. Names must exist prior to data entry.|▌QV▐",
    "Change/delete SubAccount name. DELETE REMOVES ALL DATA IN THAT SubACCOUNT!|▌QV▐",
    "Insert new SubAacc't between 2 old SubAacc'ts, renumber data as necessary.|▌QV▐",
    "Renumber all checking transactions in one SubAcc't to another SubAcc't.|▌QV▐",
    "Select the SubAccount to be active within the main checking account.|▌QV▐",
    "Quit submenu and return to main menu.|ANY",
};

// The first six entries have no Quit item; the seven after them are the submenus, each ending in
// Quit with the hot letter Q. The width must hold the longest label: 31 in menu N is exactly the
// length of its first label. Menu letters and hot letters are separate sets: P as a menu letter is
// the graphing submenu, while P as a hot letter in menu C is Pay bills.
const std::array<MenuDefinition, 13> kMenus = {{
    {'C', 3, 12, "AERBPNGOCW", kLabelsC, kHelpC},
    {'I', 16, 16, "AERIO", kLabelsI, kHelpI},
    {'U', 29, 13, "METGN", kLabelsU, kHelpU},
    {'D', 42, 20, "DAPRE", kLabelsD, kHelpD},
    {'S', 55, 15, "SOPRN", kLabelsS, kHelpS},
    {'Q', 59, 19, "P", kLabelsQ, kHelpQ},
    {'G', 18, 12, "AEIRQ", kLabelsNames, kHelpG},
    {'A', 35, 12, "AEIRQ", kLabelsNames, kHelpA},
    {'O', 17, 16, "CUQ", kLabelsO, kHelpO},
    {'W', 18, 20, "BSTCQ", kLabelsW, kHelpW},
    {'P', 45, 18, "CIQ", kLabelsP, kHelpP},
    {'N', 18, 31, "MSQ", kLabelsN, kHelpN},
    {'M', 18, 18, "AEIRSQ", kLabelsM, kHelpM},
}};

}  // namespace

std::span<const MenuDefinition> menuTable() { return kMenus; }

// Searches by exact match, so a lower-case letter finds nothing. Each menu letter occurs once in
// the table, which makes the first match the only one.
const MenuDefinition* findMenu(char letter) {
    // The loop variable has to be a reference: the address returned is then that of the table
    // entry, not of a copy that ends with the loop.
    for (const auto& m : kMenus)
        if (m.letter == letter) return &m;
    // An unknown letter gives a null pointer, so a caller that cannot vouch for its letter has to
    // test the result.
    return nullptr;
}

// ---------------------------------------------------------------------------
// Message table: error number, the two lines, the kind and side effects.
namespace {
using K = MessageKind;
using namespace platform;
// Several numbers may share one text, as the two out-of-memory entries do, so the text does not
// tell which error occurred. Silent entries have two empty lines. The two flags at the end are
// both plain bools, so swapping them would still compile; no entry sets both, and those that set
// one are of kind Error. The blanks after "check the configuration." bring that line to 31
// characters, the length of the line above it.
constexpr MessageEntry kMessages[] = {
    {kIllegalOperation, "ILLEGAL OPERATION. SEE MANUAL", "FOR CORRECT METHOD", K::Error, false, false},
    {kOutOfMemory, "OUT OF MEMORY, CAN'T CONTINUE", "ADD MEMORY/REMOVE UTILITIES", K::Error, false, false},
    {kOutOfTextSpace, "OUT OF MEMORY, CAN'T CONTINUE", "ADD MEMORY/REMOVE UTILITIES", K::Error, false, false},
    {kDivideByZero, "DIVIDE BY ZERO", "", K::Error, false, false},
    {kPrinterTimeOut, "PRINTER IS OFF, JAMMED", "OR NOT SELECTED.", K::Error, false, false},
    {kDeviceFault, "PRINTER IS OFF, JAMMED", "OR NOT SELECTED.", K::Error, false, false},
    {kOutOfPaper, "PRINTER IS OUT OF PAPER", "", K::Retry, false, false},
    {kBadFileNumber, "BAD DRIVE, PATH OR FILE NAME", "RESET SYSTEM & DATA PATHS", K::Error, true, false},
    {kPathFileAccess, "BAD DRIVE, PATH OR FILE NAME", "RESET SYSTEM & DATA PATHS", K::Error, true, false},
    {kFileNotFound, "", "", K::Silent, false, false},
    {kBadFileName, "", "", K::Silent, false, false},
    {kPathNotFound, "", "", K::Silent, false, false},
    {kBadFileMode, "SYSTEM DISK IS WRITE PROTECTED", "OR OTHER FILE ERROR", K::Error, false, true},
    {kFileInUse, "SYSTEM DISK IS WRITE PROTECTED", "OR OTHER FILE ERROR", K::Error, false, true},
    {kTooManyRecords, "TOO MANY RECORDS TO ARCHIVE", "", K::Error, false, false},
    {kIoError, "FAULTY DEVICE INPUT/OUTPUT", "(EITHER DISK OR PRINTER)", K::Error, false, false},
    {kDiskFull, "DISK FULL.  START NEW DISK", "OR ARCHIVE SOME DATA", K::Error, false, false},
    {kInputPastEnd, "", "", K::Silent, false, false},
    {kBadFileData, "INVALID FILE DATA, RETRY", "", K::Error, false, false},
    {kTooManyFiles, "BAD PATH OR TOO MANY FILES", "RESET SYSTEM &DATA PATHS", K::Error, true, false},
    {kDeviceUnavailable, "WRONG PRINTER SELECTED", "", K::Error, false, false},
    {kPermissionDenied, "", "", K::Silent, false, false},
    {kDiskNotReady, "DRIVE DOOR OPEN", "", K::Retry, false, false},
    {kDiskMediaError, "BAD DISK. QV-7 CAN'T FIX. USE", "CHKDSK. BACK UP YOUR DATA!", K::Error, false, false},
    {kMainAmountRefused, "Can't change main rec. amount.", "Change the split rec. instead.", K::Warning, false, false},
    {kOperationFailed, "This operation has failed.", "Please notify Marrowgate.", K::Error, false, false},
    {kPostDated, "Transaction is post-dated and", "may not print on some reports.", K::Warning, false, false},
    {kNoMacroFound, "No macro found.  Try again or", "make new macro (configuration).", K::Warning, false, false},
    {kHelpFileMissing, "Help file wasn't found.  Please", "check the configuration.       ", K::Warning, false, false},
    {kAlignCheck, "Printing will start here. Align", "check in printer if necessary.", K::Warning, false, false},
    {kImproperInstallation, "Improper Quorvale installation.", "Put SET QV7=589 in AUTOEXEC.BAT.", K::Warning, false, false},
};
}  // namespace

// There is no catch-all entry at the end, so a search by error number can come up empty and the
// searching code has to deal with that.
std::span<const MessageEntry> messageTable() { return kMessages; }

}  // namespace qv
