// The subcommands of quorvale-data that write: new (a fresh data
// directory), import (a bank statement into a data file) and add (one
// record). Each takes its own arguments (the subcommand's name left out)
// and returns the exit status: 0, 1 when it wrote nothing because of a
// fault it names on err, 2 on bad usage (the problem on err; the caller
// adds the usage).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace qv::companion {

int runNew(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int runImport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int runAdd(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace qv::companion
