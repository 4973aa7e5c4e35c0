// mkhelp OUTPUT SOURCE...: compiles help page sources into the help file.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "mkhelp_compiler.h"

// Appends the pages of every source to one list before building, so that a page number used in two
// files is caught by buildHelpFile. Bad usage exits with 2, a failed step with 1.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: mkhelp OUTPUT SOURCE...\n";
        return 2;
    }
    const std::string output = argv[1];
    std::vector<qv::mkhelp::PageSource> pages;
    for (int i = 2; i < argc; ++i) {
        // Binary mode leaves line endings as stored; parseSource drops the carriage returns
        // itself.
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::cerr << "mkhelp: cannot read " << argv[i] << "\n";
            return 1;
        }
        std::ostringstream text;
        // An empty file sets the fail bit on text, which does no harm because just its string is
        // read.
        text << in.rdbuf();
        std::string error;
        if (!qv::mkhelp::parseSource(text.str(), argv[i], pages, error)) {
            std::cerr << "mkhelp: " << error << "\n";
            return 1;
        }
    }
    std::string file, error;
    if (!qv::mkhelp::buildHelpFile(pages, file, error)) {
        std::cerr << "mkhelp: " << error << "\n";
        return 1;
    }
    // Written beside the target and renamed, so a failed run never leaves a
    // half-written help file behind.
    const std::string temporary = output + ".tmp";
    {
        // The enclosing block ends the stream's life, closing the file before it is renamed.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
        // Flushing here brings out write errors that buffering would otherwise hide until the
        // destructor, which cannot report them.
        if (!out.flush()) {
            std::cerr << "mkhelp: cannot write " << temporary << "\n";
            std::remove(temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::cerr << "mkhelp: cannot replace " << output << "\n";
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
