// Form macro files (named sets of form answers, check formats) and the F4
// sub-account list.
#pragma once

#include <array>
#include <string>

namespace qv {

// The macro last named, and the texts of a form's second page (1..16).
struct MacroState {
    std::string macroName;
    std::array<std::string, 17> secondPageTexts{};
};

extern MacroState macros;

void resetMacros();

// The current macro name: set by load requests (modes 1 and 3), used by
// modes 0 and 2, cleared on Esc or a blank name.
std::string& macroName();

// The 16 texts of the second check-format page, filled by mode 3 from
// lines 68-83 (index 1..16).
std::array<std::string, 17>& secondPageTexts();

// mode 0 load into the form, 1 choose/load/create/list, 2 save, 3 load a
// check format for use (mode becomes 4 when nothing was loaded), other:
// clear the name. offset: line offset; extension with its point (".CGM");
// fieldIndex: the field holding the macro name (modes 1 and 3).
void FormMacroFile(int& mode, int offset, const std::string& extension, int fieldIndex);

// The F4 pop-up: sub-accounts of the active main account with their
// balances; returns on Esc.
void ShowSubAccountList();

}  // namespace qv
