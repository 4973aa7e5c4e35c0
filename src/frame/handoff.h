// Hand-off to the sibling programs through QV7.
#pragma once

#include <string>

namespace qv {

// The program file for a selection code ("UTILQV7.OVL", "QUORVALE",
// "SETUPQV7.OVL" or "QUORVALE.EXE").
std::string programFileFor(char mainLetter, char subLetter);

// Sets QV7, shows the loading box and starts the program; returns only when
// the start failed. Returns false when the user pressed Esc at the failure
// message (the pending code is to be dropped).
bool handOff(char mainLetter, char subLetter);

}  // namespace qv
