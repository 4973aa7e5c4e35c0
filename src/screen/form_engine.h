// The form entry engine: typing into the fields of the current field table,
// moving between them, the global function keys, and reading the field texts
// back from the screen.
#pragma once

#include <array>
#include <string>

#include "screen/builtin_tables.h"

namespace qv {

constexpr int kMaxFields = 68;

// The form engine's field table and field texts (1-based), and its flags.
struct FormState {
    int fieldCount = 1;
    std::array<int, kMaxFields + 1> fieldRow{};
    std::array<int, kMaxFields + 1> fieldFirst{};
    std::array<int, kMaxFields + 1> fieldLast{};
    std::array<std::string, kMaxFields + 1> fieldText{};
    int clockEnabled = 1;
    int calculatorActive = 0;
    int listOpen = 0;
    int startField = 1;  // start field of runForm (999: always field 1)
    int formEngineState = 3;
};

extern FormState form;

// `reply` is field text 1.
inline std::string& reply() { return form.fieldText[1]; }

// The form and the pop-ups installed for its function keys.
void resetForm();

// Modes by the first character of the message: "!" single-key, "@" menu,
// "#" calculator, "$" page, anything else normal.
// fieldIndex: start field in, field of the cursor at the end out.
// The message variable is 23 blanks on return.
void EditForm(std::string& message, int& fieldIndex);
// A note (code page 437, at most 23 characters) in the status area of row
// 25, shown now and again by the next EditForm that has no message of its
// own, in place of the blanks.
void showStatusNote(const std::string& note);
inline void EditForm(const char* message, int& fieldIndex) {
    std::string m = message;
    EditForm(m, fieldIndex);
}

// The characters of field k as shown (character 0 read as a blank),
// untrimmed; also left in fieldText(0).
std::string ReadFieldText(int k);

// Sets the field table to one field.
void setSingleField(int row, int first, int last);

// Exit marks placed in fieldText(1) (fieldText(2) in calculator mode).
constexpr char kEscMark = static_cast<char>(223);
constexpr char kPgUpMark = static_cast<char>(224);
constexpr char kPgDnMark = static_cast<char>(225);
constexpr char kHomeMark = static_cast<char>(226);

// The pop-ups that the function keys open. Each is provided by its own part
// of the toolkit; a key whose pop-up is not installed does nothing.
struct FormPopups {
    void (*help)() = nullptr;                            // F1
    std::string (*calculator)() = nullptr;               // F2: result text
    void (*nameListNextPage)() = nullptr;                // F3
    void (*subAccountList)() = nullptr;                  // F4
    void (*showMainAccounts)(int topRow) = nullptr;      // F5 list
    void (*memoryScreen)() = nullptr;                    // F10
    void (*animation)(int row, int column) = nullptr;    // Shift-F7
};
FormPopups& formPopups();


// Loads a built-in field table into the field table of the form engine.
void loadFieldTable(FieldTable table);
// Loads a built-in field table and runs EditForm on it.
void runForm(FieldTable table);

}  // namespace qv
