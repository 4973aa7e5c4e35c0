// The arguments of UTILQV7.OVL: --version and --help, read before the
// terminal is taken; the full screen starts only without arguments.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace qv {

// "quorvale x.y.z", the line of --version.
std::string versionLine();

// The short usage of --help.
std::string usageText();

// Answers the arguments (the program name left out): nothing when the
// program is to start, else the exit status after the answer was written
// (0 for --version and --help, 2 for anything else, with the usage on err).
std::optional<int> answerArguments(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace qv
