// The check format kept as a ".CFM" macro file in the data path: loading it
// from a run's form, the default file, and its two-page editor.
#pragma once

#include "checks/check_format_values.h"

namespace qv {

// Loads the check format named in field nameField of the form on screen
// (blank: CHEKFORM) into `format`. False when nothing was loaded: the name
// was LISTMAC (the formats were listed) or the file does not exist ("No
// macro found" shown); the caller then goes to the editor.
bool LoadCheckFormat(int nameField, CheckFormat& format);

// Creates CHEKFORM.CFM with the default grid when it cannot be read; true
// when it was created.
bool ensureDefaultCheckFormat();

// The two-page editor ("Change configuration"); returns to the menu bar.
void EditCheckFormat();

}  // namespace qv
