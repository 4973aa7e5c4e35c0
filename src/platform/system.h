// Environment, program loader and command shell.
#pragma once

#include <functional>
#include <string>

namespace qv::platform {

std::string getEnvironment(const char* name);
// Returns an error number (0 on success).
int setEnvironment(const char* name, const std::string& value);

// Replaces this process with the program file (exec), whose environment holds
// the current QV7. A name without an extension gets ".EXE". Returns only on a
// failed start, with kFileNotFound for a missing file and another error
// number for a file that cannot be run.
int startProgram(const std::string& path);

// Test seam: a loader called instead of exec (returns what startProgram
// would on failure, or 0 to report that the start succeeded).
void setProgramLoader(std::function<int(const std::string&)> loader);

// "DIR " + path + "/P": `ls -l` of the directory on the screen, a page at a
// time as DIR /P showed it: "Press any key to continue . . ." under every
// full page (Esc ends the listing there); the last page stays on the screen.
// Paths are passed as arguments, never through a shell.
int showDirectoryListing(const std::string& path);
// "DIR " + path + "*" + extension: the matching files, scrolling on screen.
int showPatternListing(const std::string& path, const std::string& extension);
// The user's $SHELL (or /bin/sh) with the terminal restored; returns when the
// user leaves it.
int runInteractiveShell();

// Test seam: replaces the three commands above with a recorder. It receives
// ("directory", path), ("pattern", path + "*" + extension) or ("shell", "")
// and returns what the command would.
void setCommandRunner(std::function<int(const std::string& what, const std::string& arg)> runner);

}  // namespace qv::platform
