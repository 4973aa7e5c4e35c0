#include "common/settings.h"

namespace qv {

Settings settings;

void resetSettings() { settings = Settings{}; }

}  // namespace qv
