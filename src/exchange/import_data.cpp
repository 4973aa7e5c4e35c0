/*
 * Runs the import form, checks its fields and hands the file to one of two engines,
 * importStatement or importRecords. The engines draw nothing here themselves: they reach the
 * screen through four callbacks, for progress, Esc while reading, the question about a bad line
 * and clearing that question. A field error or a file that cannot be opened brings the form back
 * and every check starts over. Other endings go back to the menu.
 */
#include "exchange/import_data.h"

#include <string>

#include "common/numbers.h"
#include "common/text.h"
#include "data/data_files.h"
#include "exchange/exchange_screen.h"
#include "exchange/export_data.h"
#include "exchange/statement_import_engine.h"
#include "platform/console.h"
#include "platform/files.h"
#include "screen/form_engine.h"
#include "screen/toolkit.h"

namespace qv {

namespace {

// These numbers index form.fieldText and also tell reportAtField where to show a message, so they
// must match the order of the fields in FieldTable::Import.
constexpr int kReceivingAccountField = 1;
constexpr int kReceivingPathField = 2;
constexpr int kFormatField = 3;
constexpr int kInputPathField = 4;
constexpr int kFileNameField = 5;


void putDialogText(long lineNumber, const std::string& message) {
    PutText("Data error in input record" + numberText(lineNumber) + ":  " + message, 14, 3, 0, 1);
    PutText("Enter S to skip and continue or", 16, 3, 0, 1);
    PutText("press Esc to dump data and exit.", 17, 3, 0, 1);
    Tone(1000, 2);
}

// An empty reply becomes '\0', which is neither S nor Esc, so askOnScreen has the line checked
// again.
char readDialogKey() {
    setSingleField(17, 37, 37);
    int field = 1;
    EditForm("!", field);
    return reply().empty() ? '\0' : reply()[0];
}

bool isSkip(char key) { return key == 'S' || key == 's'; }
// The one-key form returns Esc as the key itself.
bool isEsc(char key) { return key == 27 || key == kEscMark; }

// The data-error dialog: S skips the line, Esc abandons the import, any
// other key has the line checked again.
LineAnswer askOnScreen(long lineNumber, const std::string& message) {
    // Recheck can succeed on an unchanged line: a main line whose kind differs from its open split
    // group fails once, the group's parts are deleted, and the second check takes it as an
    // ordinary record.
    putDialogText(lineNumber, message);
    const char key = readDialogKey();
    if (isEsc(key)) return LineAnswer::Abandon;
    return isSkip(key) ? LineAnswer::Skip : LineAnswer::Recheck;
}

// Rows 14 to 17 cover all that putDialogText writes and the key field in row 17.
void clearDialog() {
    for (int row = 14; row <= 17; ++row) PutText(std::string(70, ' '), row, 3, 0, 1);
}

// The completion line of a statement's import: what went in and what the
// file held already.
void showStatementImport(const StatementImport& done) {
    if (done.result.end != ExchangeEnd::Done) return;
    WaitKeyMessage(std::to_string(done.result.records) + " IMPORTED, " + std::to_string(done.present) +
                       " ALREADY IN FILE.  PRESS SOMETHING",
                   23);
}

// Inverted because the reader wants true to go on; false ends the import as stopped.
bool keepReadingOnScreen() { return !platform::escapeDuringWork(); }


}  // namespace

void ImportData() {
    toolkit.screenTitle = "     IMPORT DATA";
    DrawExchangeScreen();
    toolkit.helpPages = "404142";
    PutText("Send data to:   " + activeAccountText(), 5, 3, 0, 1);
    DrawFormatBlock("  Data format:");
    runForm(FieldTable::Import);
    if (formLeft()) return;

    const ImportCallbacks callbacks{progressOnScreen, keepReadingOnScreen, askOnScreen, clearDialog};
    DataPathScope dataPath;
    for (;;) {
        // Each round starts from the menu's path, since the round before may have left the
        // receiving path in use.
        dataPath.reset();
        auto check = FieldCheck::Good;
        ImportRequest request;
        std::string inputPath;
        if ((check = CheckAccountField(kReceivingAccountField, request.account)) == FieldCheck::Good &&
            (check = CheckPathField(kReceivingPathField, request.receivingPath)) == FieldCheck::Good &&
            (check = CheckPathField(kInputPathField, inputPath)) == FieldCheck::Good) {
            request.delimited = delimitedFormat(form.fieldText[kFormatField]);
            dataPath.use(request.receivingPath);
            // Needs the receiving path set just before, as the account's file is opened in the
            // current data path.
            check = OpenAccountFile(request.account, kReceivingAccountField);
        }
        // Both the data file and its start record are written: the import
        // starts only when both can take it.
        if (check == FieldCheck::Good)
            check = CheckWritable(dataFileWritable() && startFileWritable(request.account != 0),
                                  kReceivingAccountField);
        if (check == FieldCheck::Good) {
            const std::string name = trimmedRight(form.fieldText[kFileNameField]);
            // Stands for a blank name too, which is then reported as NONEXISTENT without trying to
            // open anything.
            int error = platform::kFileNotFound;
            if (!name.empty()) {
                // The engine works in the receiving path from the path of the menu.
                dataPath.reset();
                // The path is empty or ends with "/", so "in/" and "a.txt" simply join to
                // "in/a.txt".
                request.inputName = inputPath + name;
                request.receivingOpen = true;
                if (isStatementFile(request.inputName)) {
                    const StatementImport done = importStatement(request, callbacks);
                    platform::endWork();
                    // No refusal text means the statement was dealt with, whether finished or not;
                    // only a finished one shows its counts.
                    if (!done.refusal) return showStatementImport(done);
                    dataPath.use(request.receivingPath);
                    check = reportAtField(done.refusal, done.refusedAtAccount ? kReceivingAccountField : kFileNameField);
                    if (check == FieldCheck::Left) return;
                    continue;
                }
                const ExchangeResult result = importRecords(request, callbacks);
                platform::endWork();
                // A stopped or failed import also leaves here; only an input that did not open
                // asks for the name again.
                if (result.end != ExchangeEnd::NotOpened) return;
                error = result.error;
                dataPath.use(request.receivingPath);
            } else {
                platform::closeFile(dataFiles.files[3]);
            }
            // A device or a pipe would be read for ever.
            check = reportAtField(error == platform::kBadFileName ? "BAD FILE NAME" : "NONEXISTENT", kFileNameField);
        }
        if (check == FieldCheck::Left) return;
    }
}

}  // namespace qv
