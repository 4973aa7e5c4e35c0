// A shared library loaded only when first needed, so that a program that
// never uses it maps none of its pages (and its dependencies') at start.
#pragma once

#include <string>

namespace qv::platform {

// The address of symbol `name` (a function or a variable) of the library
// whose file name (its soname) is `library`, loaded at the first call and
// kept until the process ends; nullptr when the library or the symbol is
// not there, and then problem says why in one line.
void* librarySymbol(const std::string& library, const char* name, std::string& problem);

}  // namespace qv::platform
