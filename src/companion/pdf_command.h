// quorvale-pdf: printer output (check runs, charts, an LPT1.PRN) laid out
// as PDF pages, as the pdf: printer destinations print it; the printer
// bytes come from standard input and the document goes to standard output.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace qv::companion {

// Answers --version and --help; otherwise renders `in` onto `out`. The exit
// status: 0, 1 when no document could be made or written, 2 for a wrong
// argument.
int runPdfCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace qv::companion
