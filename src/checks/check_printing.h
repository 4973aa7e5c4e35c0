// Printing one check: the page composed from the check format and the
// check in the working record, sent to the printer, the record marked.
#pragma once

#include <string>
#include <vector>

#include "checks/check_format.h"
#include "platform/files.h"

namespace qv {

// The check writer's run values, reset by the dispatcher on its entry.
struct CheckWriterState {
    double checkTotal1 = 0, checkTotal2 = 0;
    int checkCounter = 0;
    std::string checkOption1 = "N", checkOption2 = "N";
};

extern CheckWriterState checkWriter;

void resetCheckWriter();

constexpr int kPageWidth = 136;
constexpr int kMemoLength = 65;

// What one check-writer function holds while it prints: the format in
// use, the printer destination and the record number of the check being
// printed. A printer file or device stays open from the first check until
// the function ends. A printer command prints its input as one job once the
// input is closed, so it is open for one print action (endPrinterJob), and
// the checks it was sent are held here until it has exited well.
struct CheckRun {
    CheckFormat format;
    platform::File printer;
    long recordNumber = 0;
    std::vector<long> heldMarks;  // records sent whole to the printer command

    CheckRun() = default;
    CheckRun(const CheckRun&) = delete;
    CheckRun& operator=(const CheckRun&) = delete;
    ~CheckRun();
};

// The run flags kept in the check-writer option texts, which the
// dispatcher sets to "N" on entry to a check-writer function.
bool printerPrepared();
void setPrinterPrepared(bool prepared);
bool alignmentPromptShown();
void setAlignmentPromptShown(bool shown);

// The memo of the check at recordNumber: the memo records (kind "M") that
// directly follow it, at most two, 33 characters each, cut to 65.
std::string checkMemo(long recordNumber);

// The page of the check in the working record: form-length lines of 136
// characters. The test print places 65 letters "M" as its memo.
std::vector<std::string> composeCheckPage(const CheckFormat& format, const std::string& memo, bool test);

// The made-up check of the test print, put into the working record.
void setTestCheck();

// Opens the printer device of the configuration and sends the set-up codes.
void PreparePrinter(CheckRun& run);

// Prints the check in the working record (record run.recordNumber) and,
// unless this is the test print, marks it printed once the destination has
// taken it: a printer file at once, a printer command when its job ends
// well. False when the user pressed Esc or the printer failed: the run is
// to stop.
bool PrintCheck(CheckRun& run, bool test);

// Ends the job of a printer command at the end of a print action: closes
// it, waits for it, and marks the checks of the job printed when it exited
// with status 0; otherwise none is marked and its failure is shown with the
// first line it wrote to its standard error. The next check prepares the
// printer again. A printer file or device stays open.
void endPrinterJob(CheckRun& run);

// Closes whatever printer destination is open when the function ends, as
// endPrinterJob does for a command.
void finishCheckRun(CheckRun& run);

}  // namespace qv
