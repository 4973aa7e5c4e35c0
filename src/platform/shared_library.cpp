/*
 * Finds symbols through one table of dlopen handles, keyed by library name and never closed.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

#include <map>

namespace qv::platform {

void* librarySymbol(const std::string& library, const char* name, std::string& problem) {
    static std::map<std::string, void*> loaded;
    void*& handle = loaded[library];
    // A failed load stays null in the table, so the next call tries again.
    if (handle == nullptr) handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        problem = why ? why : library + " could not be loaded";
        return nullptr;
    }
    dlerror();
    void* symbol = dlsym(handle, name);
    // On success problem keeps its earlier text.
    if (symbol == nullptr) problem = library + " has no " + name;
    return symbol;
}

}  // namespace qv::platform
