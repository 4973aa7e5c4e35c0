// UTILQV7.OVL: the utilities program.
#include <cstdio>
#include <exception>

#include "app/startup.h"
#include "platform/console.h"

int main() {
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
