// Error numbers of failed operations on a named path (internal to the
// platform layer).
#pragma once

#include <string>

namespace qv::platform {

// As errorNumberOf, except that a missing name is kFileNotFound when its
// directory exists and kPathNotFound when it does not (kBadFileName when
// there is no name).
int errorForPath(int errnoValue, const std::string& path);

}  // namespace qv::platform
