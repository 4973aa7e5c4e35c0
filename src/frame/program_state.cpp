/*
 * Holds the shared program state; its reset closes the files before defaults overwrite them.
 */
#include "frame/program_state.h"

namespace qv {

ProgramState g;

void resetProgramState() {
    for (auto& f : g.files) platform::closeFile(f);
    g = ProgramState{};
}

}  // namespace qv
