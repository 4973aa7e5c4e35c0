// Error numbers of failed operations on a named path (internal to the
// platform layer).
#pragma once

#include <string>

namespace qv::platform {

// As errorNumberOf, except that a missing name is 53 (file not found) when
// its directory exists and 76 (path not found) when it does not.
int errorForPath(int errnoValue, const std::string& path);

}  // namespace qv::platform
