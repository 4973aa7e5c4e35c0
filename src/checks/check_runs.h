// The check runs of the check-writer menu: batch, selected from a list,
// and the test print, on the screen: their forms and the list with its keys.
// Each loops on its form until Esc; the print engine does the printing.
#pragma once

namespace qv {

// "WB": every check of a record range and sub-accounts, printed or not.
void BatchCheckPrint();
// "WS": the checks chosen on a scrolling list.
void SelectedCheckPrint();
// "WT": a made-up check, to align the forms; no record changes.
void TestCheckPrint();

}  // namespace qv
