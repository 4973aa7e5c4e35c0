// UTILQV7.OVL: the utilities program.
#include <cstdio>
#include <exception>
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
    try {
        // The terminal first: one that cannot be used is refused before
        // anything else happens.
        qv::platform::console();
        qv::startUp();
        qv::dispatchLoop();
    } catch (const std::exception& e) {
        qv::platform::console().suspend();
        std::fprintf(stderr, "UTILQV7.OVL: %s\n", e.what());
        return 70;
    }
}
