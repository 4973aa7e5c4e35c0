// Temporary: replaced by the ncurses backend.
#include "platform/terminal_backend.h"
#include <stdexcept>
namespace qv::platform {
std::unique_ptr<ConsoleBackend> makeTerminalBackend() { throw std::runtime_error("no terminal backend yet"); }
}
