// UTILQV7.OVL: the utilities program.
#include <cstdio>
#include <sstream>

#include "app/command_line.h"
#include "app/startup.h"
#include "platform/console.h"

int main(int argc, char** argv) {
    // --version and --help are answered before the terminal is taken. The
    // standard streams are not used otherwise: making them would cost every
    // start.
    if (argc > 1) {
        std::ostringstream out, err;
        const auto status = qv::answerArguments({argv + 1, argv + argc}, out, err);
        std::fputs(out.str().c_str(), stdout);
        std::fputs(err.str().c_str(), stderr);
        return status.value_or(2);
    }
    std::string said;
    const int status = qv::runToTheEnd(
        [] {
            // The terminal first: one that cannot be used is refused before
            // anything else happens.
            qv::platform::console();
            qv::startUp();
            qv::dispatchLoop();
        },
        said);
    std::fputs(said.c_str(), stderr);
    return status;
}
