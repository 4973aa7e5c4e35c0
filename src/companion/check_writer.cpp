// The lines of check: one a fault.
#include "companion/writers.h"

namespace qv::companion {

void CheckWriter::fault(const Fault& f) {
    text << f.where << ": " << (f.warning ? "warning: " : "") << f.what << "\n";
    ++(f.warning ? warnings : faults);
}

}  // namespace qv::companion
