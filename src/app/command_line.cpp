/*
 * Answers the command line with ready text and an exit status, or lets the program start.
 * answerArguments builds its replies from versionLine and usageText and writes them to the two
 * streams it is given, so main can collect them before the terminal is taken.
 */
#include "app/command_line.h"

namespace qv {

std::string versionLine() { return "quorvale " QV_VERSION; }

std::string usageText() {
    return "usage: quorvale [--help | --version]\n"
           "\n"
           "The Quorvale 7 utilities program (export, import, transfer, checks,\n"
           "charts, DOS portal) on an 80 x 25 text terminal. Start it without\n"
           "arguments in your data directory, the one that holds CONFIG.QV7:\n"
           "\n"
           "    cd ~/quorvale && quorvale\n"
           "\n"
           "Environment:\n"
           "  QV7              screen mode and function to run (quorvale sets 589, the\n"
           "                   menu bar, when it is missing)\n"
           "  QV7LPT1..QV7LPT3 where ports LPT1..LPT3 print: a file, or |command;\n"
           "                   pdf:file or pdf:|command (pdf:|lp) makes PDF pages;\n"
           "                   unset, LPT1.PRN..LPT3.PRN in the current directory\n"
           "  QV7PDF_PAPER     a4 for A4 PDF pages, otherwise US Letter\n"
           "  QV7PDF_OFFSET    x,y in points added to every place on a PDF page\n"
           "  SHELL            the shell of Execute DOS commands (default /bin/sh)\n"
           "\n"
           "The manual: man quorvale (man/quorvale.1 in the sources).\n";
}

std::optional<int> answerArguments(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // An empty optional, unlike status 0, tells the caller to go on and start the program.
    if (args.empty()) return std::nullopt;
    if (args.size() == 1 && args[0] == "--version") {
        out << versionLine() << '\n';
        return 0;
    }
    if (args.size() == 1 && args[0] == "--help") {
        out << usageText();
        return 0;
    }
    // An option is taken only when it stands alone: two arguments fail both size tests and end
    // here with status 2, and only the first is named.
    err << "quorvale: unknown argument: " << args[0] << "\n\n" << usageText();
    return 2;
}

}  // namespace qv
