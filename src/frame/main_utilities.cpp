// UTILQV7.OVL: the utilities program.
#include <cstdio>
#include <exception>

#include "frame/startup.h"
#include "platform/console.h"

int main() {
    try {
        qv::startUp();
        qv::dispatchLoop();
    } catch (const std::exception& e) {
        // The console is suspended before stderr is written; exceptions not derived from
        // std::exception are not caught here.
        qv::platform::console().suspend();
        std::fprintf(stderr, "UTILQV7.OVL: %s\n", e.what());
        return 70;
    }
}
