// The check runs of the check-writer menu: batch, selected from a list,
// and the test print. Each loops on its form until Esc.
#pragma once

#include <string>

namespace qv {

// "WB": every check of a record range and sub-accounts, printed or not.
void BatchCheckPrint();
// "WS": the checks chosen on a scrolling list.
void SelectedCheckPrint();
// "WT": a made-up check, to align the forms; no record changes.
void TestCheckPrint();

// True when the sub-account byte is in the selection list ("\0": all).
bool inSubAccountSelection(const std::string& selection, unsigned char subAccount);

}  // namespace qv
