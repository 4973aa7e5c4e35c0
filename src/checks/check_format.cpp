/*
 * Loads, creates and edits check formats. A format is 66 grid values behind a name, edited on the
 * first page, and 16 settings edited on the second; FormMacroFile moves them between the ".CFM"
 * file and the shared form and macros state. LoadCheckFormat copies that state into a CheckFormat
 * for a print run, while EditCheckFormat leads the user through both pages. Esc is noticed through
 * reply(), so it must be tested right after the step that may have set it.
 */
#include "checks/check_format.h"

#include <algorithm>

#include "checks/check_print_engine.h"
#include "common/error_traps.h"
#include "common/numbers.h"
#include "common/picture.h"
#include "common/settings.h"
#include "data/data_files.h"
#include "platform/files.h"
#include "platform/glyphs.h"
#include "screen/builtin_tables.h"
#include "screen/form_engine.h"
#include "screen/macro_files.h"
#include "screen/toolkit.h"

namespace qv {

namespace {

constexpr int kLocationProbeDefault = 5101;
constexpr int kLocationCreateDefault = 5102;

// The name in field 1 and the 66 grid values in fields 2 to 67.
constexpr int kFormatLines = 67;
constexpr int kLengthField = 15;
constexpr int kWidthField = 16;

const std::string kExtension = ".CFM";
const std::string kDefaultName = "CHEKFORM.CFM";

constexpr const char* kItemLabels[kCheckItems] = {
    "Check Number", "Amount (numeric)", "Amount (text)", "Date (December 31, 1989)", "Date (Dec. 31, 1989)",
    "Date (12/31/89)", "Payee", "Memo", "Note 1", "Note 2", "Note 3",
};

// Six text fields: top length, row, column, bottom length, row, column.
constexpr const char* kGridPicture = R"(║     \\     │  \\ │ \ \ ║    \\      │  \\ │ \ \ ║)";

bool escaped() { return reply() == std::string(1, kEscMark); }

// One line of a format file: the value in quotes, ended by CR and LF.
std::string quotedLine(const std::string& value) { return "\"" + value + "\"\r\n"; }

void drawFirstPage() {
    DrawScreenFrame();
    auto put = [](const char* utf8Text, int row, int column) { PutText(platform::cp437(utf8Text), row, column, 0, 1); };
    put("┌────────────Use F1 for help in calling default configuration", 5, 19);
    put("Check Macro: CHEKFORM.CFM ╔══CHECK/STUB, TOP PART══╦═STUB/CHECK, BOTTOM PART╗ ", 6, 3);
    PutText(platform::cp437("╔") + platform::cp437Run("═", 27) +
                platform::cp437("╬FIELD LENGTH╤═ROW═╤═COL═╬FIELD LENGTH╤═ROW═╤═COL═╣"),
            7, 1, 0, 1);
    for (int item = 1; item <= kCheckItems; ++item)
        PutText(platform::cp437("║ ") + kItemLabels[item - 1], 7 + item, 1, 0, 1);
    PutText(platform::cp437("╚") + platform::cp437Run("═", 27) +
                platform::cp437("╩══════╤═════╧══╤══╧══╤══╩═════╤══════╧══╤══╧══╤══╝"),
            19, 1, 0, 1);
    put("Length of field to be printed ───┘        │     │        │         │     │", 20, 3);
    put("Row for printing the field ───────────────┘     │        │         │     │", 21, 3);
    put("Starting column for printing the field ─────────┘        │         │     │", 22, 3);
    put("Ditto, but on the bottom part of the check or stub ──────┴─────────┴─────┘ ", 23, 3);
}

// The grid rows, with the default values or empty.
void showGrid(bool withDefaults) {
    const std::string picture = platform::cp437(kGridPicture);
    for (int item = 1; item <= kCheckItems; ++item) {
        std::vector<PictureValue> values;
        for (int part = 0; part < 2; ++part)
            for (int what = 0; what < 3; ++what) {
                // Same order as CheckFormat::index: 33 values for each part, 11 for each kind. The
                // bottom row of item 2 is 33 + 11 + 2 - 1 = 45, which holds 18.
                const int value = kDefaultGrid[static_cast<std::size_t>(part * 33 + what * 11 + item - 1)];
                values.emplace_back(withDefaults ? std::to_string(value) : std::string());
            }
        PutText(formatPicture(picture, values), 7 + item, 29, 0, 1);
    }
}

void drawSecondPage() {
    DrawScreenFrame();
    PutText("Note 1:             Dollars", 10, 21, 0, 1);
    PutText("Note 2:             $", 11, 21, 0, 1);
    PutText("Note 3:", 12, 21, 0, 1);
    PutText("Printer Setup:", 13, 21, 0, 1);
    PutText("Fill AMOUNT Field?  Y", 14, 21, 0, 1);
    PutText("Form Length:        33", 15, 21, 0, 1);
    PutText("Form Width:         80", 16, 21, 0, 1);
}

// Runs the form again at the field while its value lies outside 0..limit;
// false when the user left with Esc.
bool valueInRange(int field, int limit, const char* message) {
    while (!escaped()) {
        // An empty or non-numeric entry reads as 0 and so passes.
        const int value = storedInteger(form.fieldText[field]);
        if (value >= 0 && value <= limit) return true;
        // A fresh copy in each round, so the form reopens at the field in question whatever
        // EditForm leaves in start.
        int start = field;
        EditForm(message, start);
    }
    return false;
}

// The second page; false when it was left with Esc.
bool editSecondPage() {
    drawSecondPage();
    loadFieldTable(FieldTable::CheckFormat2);
    if (!macros.macroName.empty()) {
        int mode = 0;
        FormMacroFile(mode, kFormatLines, kExtension, 1);
    }
    runForm(FieldTable::CheckFormat2);
    // Both limits must hold at the same time. If the width 200 is corrected to 80 but the length
    // becomes 150 in the same edit, the width passes, the test at the end fails and the length is
    // asked for again.
    for (;;) {
        if (!valueInRange(kLengthField, kMaxFormLength, "0 TO 128 ONLY")) return false;
        // The message names the limit the check enforces.
        if (!valueInRange(kWidthField, kMaxFormWidth, "0 TO 136 ONLY")) return false;
        // A corrected width may come with a length changed again.
        const int length = storedInteger(form.fieldText[kLengthField]);
        if (length >= 0 && length <= kMaxFormLength) break;
    }
    int mode = 2;
    FormMacroFile(mode, kFormatLines, kExtension, 1);
    // The setup codes may have changed, so the next check has to go through PreparePrinter again.
    setPrinterPrepared(false);
    return true;
}

}  // namespace

bool LoadCheckFormat(int nameField, CheckFormat& format) {
    // The lines a file lacks must not leave the form's own texts behind as
    // grid values, nor earlier settings: the name goes to field 1 and all
    // else is cleared or marked as missing (no stored value holds a quote).
    const std::string missing(1, '"');
    const std::string name = nameField >= 1 && nameField <= kMaxFields ? form.fieldText[nameField] : std::string();
    for (int k = 2; k <= kFormatLines; ++k) form.fieldText[k].clear();
    form.fieldText[1] = name;
    for (int k = 1; k <= kSettings; ++k) macros.secondPageTexts[k] = missing;

    int mode = 3;
    FormMacroFile(mode, 0, kExtension, 1);
    // Mode 4 coming back means that nothing was loaded; format has not been touched by then and
    // keeps its former values.
    if (mode == 4) return false;

    // Field 1 holds the name, so field 2 is grid[0] and field 67 is grid[65].
    for (int k = 0; k < kGridValues; ++k)
        format.grid[static_cast<std::size_t>(k)] = storedInteger(form.fieldText[k + 2]);
    for (int k = 1; k <= kSettings; ++k) {
        // Keeps an absent line apart from an empty one. A missing length falls back to the default
        // 33, while an empty one counts as 0, and a form of length 0 prints nothing.
        format.present[k] = macros.secondPageTexts[k] != missing;
        format.settings[k] = format.present[k] ? macros.secondPageTexts[k] : std::string();
    }
    return true;
}

bool ensureDefaultCheckFormat() {
    const std::string path = settings.dataPath + kDefaultName;
    platform::File& file = dataFiles.files[4];
    errors.errorLevel = 3;
    // Opening is the whole test: any failure, not just an absent file, leads to a new default
    // file. The file slot is closed again in both cases.
    const int probe =
        attempt(kLocationProbeDefault, [&] { return platform::openFile(file, path, platform::OpenMode::Input); });
    platform::closeFile(file);
    if (probe == 0) return false;

    // The file gets the name and the 66 grid values but no settings. A later load therefore marks
    // all 16 settings as missing, and the defaults stand in for them.
    std::string contents = quotedLine(kDefaultName);
    for (int value : kDefaultGrid) contents += quotedLine(std::to_string(value));
    errors.errorLevel = 3;
    return attempt(kLocationCreateDefault, [&] { return platform::replaceFile(path, contents); }) == 0;
}

void EditCheckFormat() {
    for (;;) {
        drawFirstPage();
        // The default values are shown only when the default file has just been created; otherwise
        // the cells start empty.
        showGrid(ensureDefaultCheckFormat());
        toolkit.helpPages = "5227282967";
        runForm(FieldTable::CheckFormat1);
        if (escaped()) return;
        int mode = 1;
        FormMacroFile(mode, 0, kExtension, 1);
        // Tested between the two calls, so that Esc during the first returns to the menu bar
        // before the second is made.
        if (escaped()) return;
        mode = 2;
        FormMacroFile(mode, 0, kExtension, 1);
        // Esc on the second page does not leave the editor but starts again with the first page;
        // only a completed second page ends the loop here.
        if (editSecondPage()) return;
    }
}

}  // namespace qv
