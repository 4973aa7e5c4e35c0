// The command line of quorvale-data: a subcommand, its options and the data
// directory, each subcommand a reader of the files and a writer of one
// format.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace qv::companion {

// "quorvale-data x.y.z", the line of --version.
std::string dataVersionLine();

// Runs the command line (the program name left out) and returns the exit
// status: 0, 1 when a file could not be read or a report found faults (or
// left a record out), 2 on bad usage (with the usage on err).
int runDataCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace qv::companion
