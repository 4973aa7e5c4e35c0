/*
 * Runs the transfer form, checks its fields and hands a filled request to transferRecords. The
 * checks run in a fixed order and stop at the first that is not Good; Left ends the function, and
 * another outcome starts them all again, since a correction may touch an earlier field. Both data
 * files go through the shared dataFiles state, destination first and source last, so the source is
 * the one still open when the engine starts.
 */
#include "exchange/transfer_data.h"

#include <cstdlib>
#include <string>

#include "common/error_traps.h"
#include "data/data_files.h"
#include "data/name_files.h"
#include "exchange/exchange_screen.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/glyphs.h"
#include "screen/form_engine.h"
#include "screen/toolkit.h"

namespace qv {

namespace {

constexpr int kLocationTooManyRecords = 4301;


constexpr int kSourceAccountField = 1;
constexpr int kSourcePathField = 2;
constexpr int kDestinationAccountField = 3;
constexpr int kDestinationPathField = 4;
constexpr int kFirstSelectionField = 5;

// Compares signs only: 3 and 7 match, while 3 and 0 or 3 and -3 do not.
bool sameKind(int a, int b) { return (a == 0 && b == 0) || (a > 0 && b > 0) || (a < 0 && b < 0); }

}  // namespace

void TransferData() {
    toolkit.screenTitle = "     TRANSFER DATA";
    DrawExchangeScreen();
    DrawSelectionBlock();
    toolkit.helpPages = "6364";
    PutText("Take data from: " + activeAccountText(), 5, 3, 0, 1);
    PutText(platform::cp437("├"), 6, 20, 0, 1);
    PutText(platform::cp437("│"), 7, 20, 0, 1);
    PutText("  Send data to:", 8, 1, 0, 1);
    runForm(FieldTable::Transfer);
    if (formLeft()) return;

    DataPathScope dataPath;
    TransferRequest request;
    Selection& selection = request.selection;
    long counter = 0;
    for (;;) {
        // Each pass starts from the menu's path, because the pass before may have left the path of
        // either directory in force.
        dataPath.reset();
        auto check = FieldCheck::Good;
        int source = 0, destination = 0;
        std::string sourcePath, destinationPath;
        if ((check = CheckAccountField(kSourceAccountField, source)) == FieldCheck::Good &&
            (check = CheckPathField(kSourcePathField, sourcePath)) == FieldCheck::Good &&
            (check = CheckAccountField(kDestinationAccountField, destination)) == FieldCheck::Good) {
            if (!sameKind(source, destination)) check = reportAtField("MISMATCHED FILES", kSourceAccountField);
        }
        if (check == FieldCheck::Good) check = CheckPathField(kDestinationPathField, destinationPath);
        if (check == FieldCheck::Good) {
            dataPath.use(destinationPath);
            check = OpenAccountFile(destination, kDestinationAccountField);
        }
        // This must come before the source is opened, as dataFileWritable takes no argument and
        // goes by the data file now open.
        if (check == FieldCheck::Good) check = CheckWritable(dataFileWritable(), kDestinationAccountField);
        if (check == FieldCheck::Good) {
            // Saved now because opening the source replaces dataFiles.nextRecord with its own
            // count.
            counter = dataFiles.nextRecord;
            request.destinationAccount = destination;
            request.destinationPath = destinationPath;
            dataPath.use(sourcePath);
            request.sourcePath = sourcePath;
            // Makes transferRecords skip its own openDataFile and walk the file opened here.
            request.sourceOpen = true;
            check = OpenAccountFile(source, kSourceAccountField);
        }
        if (check == FieldCheck::Good) {
            if (source != 0) openNameFile(subAccountList(std::abs(source)));
            // With 20000 for the destination, a source at 12700 passes and one at 12701 is
            // refused, which leaves the screen. The engine repeats this test under its lock.
            if (counter + dataFiles.nextRecord > kTransferLimit) {
                dataPath.reset();
                trapError(platform::kTooManyRecords, kLocationTooManyRecords);
                return;
            }
            // Two spellings of one directory are the same directory.
            if (source == destination && platform::sameDirectory(sourcePath, destinationPath)) {
                check = reportAtField("NO CAN DO", kSourceAccountField);
            } else {
                // Cleared so that no choice from an earlier pass, such as deleteRecords, survives
                // into this one.
                selection = Selection{};
                selection.account = source;
                check = CheckSelection(kFirstSelectionField, selection);
            }
        }
        // The records of a move are deleted from the source: it must take that.
        if (check == FieldCheck::Good && selection.deleteRecords)
            check = CheckWritable(dataFileWritable(), kSourceAccountField);
        if (check == FieldCheck::Left) return;
        if (check == FieldCheck::Good) break;
    }

    // The engine works in the paths from the path of the menu.
    dataPath.reset();
    transferRecords(request, progressOnScreen);
    platform::endWork();
}

}  // namespace qv
