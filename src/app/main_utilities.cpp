// UTILQV7.OVL: the utilities program.
#include <iostream>

#include "app/command_line.h"
#include "app/startup.h"
#include "platform/console.h"

int main(int argc, char** argv) {
    // --version and --help are answered before the terminal is taken.
    if (const auto status = qv::answerArguments({argv + 1, argv + argc}, std::cout, std::cerr)) return *status;
    return qv::runToTheEnd(
        [] {
            // The terminal first: one that cannot be used is refused before
            // anything else happens.
            qv::platform::console();
            qv::startUp();
            qv::dispatchLoop();
        },
        std::cerr);
}
