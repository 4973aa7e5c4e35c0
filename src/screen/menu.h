// The menu bar of the whole manager with its pull-downs, family menus and
// help lines.
#pragma once

#include <string>

namespace qv {

// startMode not 0: menuLetter = second character of text, return at once.
// startMode 0: run the menu; reply() holds the chosen selection code.
void RunMenu(int activeAccount, const std::string& text, int startMode);

}  // namespace qv
