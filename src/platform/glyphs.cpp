// Temporary until the glyph table lands: ASCII only.
#include "platform/glyphs.h"
namespace qv::platform {
std::string cp437(std::string_view s) { return std::string(s); }
}
