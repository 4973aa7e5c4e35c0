// The check writer's printing without the screen: the page composed from
// the check format and the check in the working record, sent to the
// printer destination, the records marked, and the record walks of the
// runs. What the user is to see or answer meanwhile goes through the
// hooks of the run; errors go through the error traps.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "checks/check_format_values.h"
#include "data/record.h"
#include "platform/files.h"

namespace qv {

// The check writer's run values, reset by the dispatcher on its entry.
struct CheckWriterState {
    double checkTotal1 = 0, checkTotal2 = 0;
    int checkCounter = 0;
    bool printerPrepared = false;       // the format's set-up codes were sent this run
    bool alignmentPromptShown = false;  // the first check's alignment was asked for
};

extern CheckWriterState checkWriter;

void resetCheckWriter();

constexpr int kPageWidth = 136;
constexpr int kMemoLength = 65;
constexpr long kFirstCheckRecord = 3;

// What printing asks of whoever shows the run. A hook left empty does
// nothing: no box, no warning, no stop, no error passed over.
struct CheckRunHooks {
    std::function<void()> printingShown;     // a check is about to be sent
    std::function<void()> printingDone;      // it was sent (whole or not)
    std::function<void()> alignmentWarning;  // once a run, before its first line with text
    std::function<bool()> stopAsked;         // after each check is sent: true ends the run
    std::function<void()> screenSeen;        // before waiting on the printer
    // Asked now and then while a printer command still has the job (it has
    // not taken all of it, or not ended): false stops the command, and
    // nothing of the job is marked.
    std::function<bool()> jobWait;
    // An error the error report would pass over silently; the printer steps
    // show such an error as the printer error it is instead.
    std::function<bool(int error)> passesSilently;
    // A job ended well in a PDF file of this name (which may not be the
    // destination's own name, when that was taken).
    std::function<void(const std::string& file)> documentWritten;
};

// What one check-writer function holds while it prints: the format in
// use, the printer destination, the record number of the check being
// printed and the hooks of its screen. A printer file or device stays open
// from the first check until the function ends. A printer command prints
// its input as one job once the input is closed, so it is open for one
// print action (endPrinterJob), and the checks it was sent are held here
// until it has exited well.
struct CheckRun {
    CheckFormat format;
    platform::File printer;
    long recordNumber = 0;
    std::vector<long> heldMarks;  // records sent whole to the printer command
    CheckRunHooks hooks;
    bool printingShown = false;   // the hooks' "Printing Checks" box is up

    CheckRun() = default;
    CheckRun(const CheckRun&) = delete;
    CheckRun& operator=(const CheckRun&) = delete;
    ~CheckRun();
};

// The run flags of checkWriter, which the dispatcher clears on entry to a
// check-writer function.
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

// Sends the check in the working record (record run.recordNumber) and,
// unless this is the test print, marks it printed once the destination has
// taken it: a printer file at once, a printer command when its job ends
// well. False when a stop was asked or the printer failed: the run is to
// stop.
bool sendCheck(CheckRun& run, bool test);

// Ends the job of a printer command at the end of a print action: closes
// it, waits for it (the "Printing Checks" box shown meanwhile, the jobWait
// hook asked), and marks the checks of the job printed when it exited with
// status 0; otherwise none is marked and its failure is shown with the
// first line it wrote to its standard error (a command that jobWait
// stopped shows nothing). The next check prepares the printer again. A
// printer file or device stays open.
void endPrinterJob(CheckRun& run);

// Closes whatever printer destination is open when the function ends, as
// endPrinterJob does for a command.
void finishCheckRun(CheckRun& run);

// True when the sub-account byte is in the selection list ("\0": all).
bool inSubAccountSelection(const std::string& selection, unsigned char subAccount);

// What a print action did: the checks it sent whole without being stopped,
// and whether it ended early (a stop asked, a printer that failed, a record
// that could not be read).
struct CheckRunResult {
    int sent = 0;
    bool stopped = false;
};

// A print action holds the data file under an exclusive lock from its first
// check sent until the marks of its job are written, so that another copy
// of the program cannot move or change the checks meanwhile (it is refused
// with error 55); one that cannot have the lock sends nothing.

// The checks of a batch run: every check from record `first` to `last`
// (kept within the file) of the sub-accounts in the selection list,
// printed or not, in the data file of the account, as one print action.
// `opened` is false when that data file could not be opened (nothing sent).
struct CheckBatchRequest {
    int account = 1;
    int subAccount = 1;
    long first = kFirstCheckRecord;
    long last = 0;
    std::string subAccounts = std::string(1, '\0');
};
struct CheckBatchResult : CheckRunResult {
    bool opened = false;
};
CheckBatchResult printCheckBatch(CheckRun& run, const CheckBatchRequest& request);

// Every check of the open data file flagged "Y" ("selected"), of any
// sub-account, as one print action.
CheckRunResult printSelectedChecks(CheckRun& run);

// The check at record n of the open data file, whatever its flag, as one
// print action. Refused (nothing sent) when the record, read under the
// action's lock, is no longer one that `stillTaken` accepts (another copy
// moved or changed it since it was listed); Marked when it is now marked
// printed.
enum class OneCheck { Marked, Unmarked, Refused };
OneCheck printOneCheck(CheckRun& run, long n, const std::function<bool(const record&)>& stillTaken);

// The test check as one print action of its own: a printer command gets it
// as its job. No record changes.
void printTestCheck(CheckRun& run);

// Sets the print flags of records to the given flags, as far as the records
// lie in the open data file; stops at the first that cannot be read or
// written.
struct PrintFlag {
    long record;
    char flag;
};
void setPrintFlags(const std::vector<PrintFlag>& flags);

}  // namespace qv
