// Temporary until the file layer lands.
#include "platform/files.h"
namespace qv::platform {
int closeFile(File&) { return 0; }
}
