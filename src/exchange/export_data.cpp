#include "exchange/export_data.h"

#include <cstdlib>

#include "common/numbers.h"
#include "common/text.h"
#include "data/data_files.h"
#include "data/name_files.h"
#include "exchange/exchange_screen.h"
#include "platform/console.h"
#include "platform/files.h"
#include "screen/form_engine.h"
#include "screen/toolkit.h"

namespace qv {

namespace {

constexpr int kSourceAccountField = 1;
constexpr int kSourcePathField = 2;
constexpr int kFormatField = 3;
constexpr int kOutputPathField = 4;
constexpr int kFileNameField = 5;
constexpr int kFirstSelectionField = 6;

}  // namespace

bool delimitedFormat(const std::string& fieldText) { return nearestInteger(numericValue(fieldText)) != 0; }

void ExportData() {
    toolkit.screenTitle = "     EXPORT DATA";
    DrawExchangeScreen();
    DrawSelectionBlock();
    toolkit.helpPages = "313233";
    PutText("Take data from: " + activeAccountText(), 5, 3, 0, 1);
    DrawFormatBlock("  Output format:");
    runForm(FieldTable::Export);
    if (formLeft()) return;

    DataPathScope dataPath;
    for (;;) {
        dataPath.reset();
        auto check = FieldCheck::Good;
        int account = 0;
        std::string sourcePath, outputPath;
        ExportRequest request;
        if ((check = CheckAccountField(kSourceAccountField, account)) == FieldCheck::Good &&
            (check = CheckPathField(kSourcePathField, sourcePath)) == FieldCheck::Good &&
            (check = CheckPathField(kOutputPathField, outputPath)) == FieldCheck::Good) {
            request.delimited = delimitedFormat(form.fieldText[kFormatField]);
            dataPath.use(sourcePath);
            check = OpenAccountFile(account, kSourceAccountField);
        }
        Selection& selection = request.selection;
        if (check == FieldCheck::Good) {
            if (account != 0) openNameFile(subAccountList(std::abs(account)));
            selection.account = account;
            check = CheckSelection(kFirstSelectionField, selection);
        }
        // The records of a move are deleted from the source: it must take that.
        if (check == FieldCheck::Good && selection.deleteRecords)
            check = CheckWritable(dataFileWritable(), kSourceAccountField);
        if (check == FieldCheck::Good) {
            const std::string name = trimmedRight(form.fieldText[kFileNameField]);
            // Creating the export file over the data file it is made from
            // would empty that file before a record is read.
            const bool overSource = platform::sameDirectory(outputPath, sourcePath) &&
                                    name == dataFileName(selection.account) + ".DAT";
            if (name.empty() || overSource) check = reportAtField("BAD FILE NAME", kFileNameField);
            request.outputName = outputPath + name;
        }
        if (check == FieldCheck::Left) return;
        if (check != FieldCheck::Good) continue;

        // The engine works in the source's path from the path of the menu.
        dataPath.reset();
        request.sourcePath = sourcePath;
        request.sourceOpen = true;
        const ExchangeEnd end = exportRecords(request, progressOnScreen).end;
        platform::endWork();
        if (end != ExchangeEnd::NotOpened) return;
        // Writing to a file that did not open would only fail again: the
        // name is asked for anew.
        dataPath.use(sourcePath);
        if (reportAtField("BAD FILE NAME", kFileNameField) == FieldCheck::Left) return;
    }
}

}  // namespace qv
