// The DOS Portal menu: temporary data-path and system-path changes, the
// listings of both directories, and a command shell.
#pragma once

#include <string>

namespace qv {

// Runs one DOS-portal function by its sub letter ("D", "P", "d", "p", "E").
// A path change rewrites CONFIG.QV7 with the new path as a temporary one,
// which also reloads the active accounts stored there.
void dosPortal(char subLetter, int& activeAccount, int& activeSubAccount);

// Asks for a new path under the prompt (its fixed part is 28 characters, any
// current path after it becomes the field's initial content). Returns false
// when the user gave none (Esc or a blank entry); otherwise prompt holds the
// new path, as typed and ending with "/".
bool enterPath(std::string& prompt);

}  // namespace qv
