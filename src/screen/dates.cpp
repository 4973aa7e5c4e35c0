// Temporary: replaced by the dates module.
#include "screen/dates.h"
namespace qv {
std::string FormatDate(int) { return " 1/01/90"; }
}
