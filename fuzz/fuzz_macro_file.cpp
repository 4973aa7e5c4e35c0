// Form macro files from outside, through FormMacroFile. The first input
// byte picks the form (bit 0: the second check-format page, 16 fields after
// line 67; else the 68 fields of the checking graph); the rest is the file.
//
// Mode 0 writes each line's value, cut or padded to its field, into that
// field and nowhere else on the screen. Mode 2 saves the fields and keeps
// the other lines, so that loading the saved file shows the same fields.
// Mode 3 reads lines 1-67 into the field texts and 68-83 into the second
// page, and nothing more.
#include <string>
#include <vector>

#include "app/startup.h"
#include "fuzz_support.h"
#include "platform/console.h"
#include "platform/files.h"
#include "screen/form_engine.h"
#include "screen/macro_files.h"

namespace {

using namespace qv;

constexpr int kFormatLines = 67;
const platform::Cell kMarker{0xFA, 0x5C};
const std::string kUnset = "\x01unset";

// The value a stored line stands for: inside its quotes, or the line itself.
std::string valueOf(const std::string& line) {
    if (line.empty() || line[0] != '"') return line;
    const std::size_t close = line.find('"', 1);
    return line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
}

std::string fieldCells(int k) {
    std::string text;
    for (int column = form.fieldFirst[k]; column <= form.fieldLast[k]; ++column)
        text += static_cast<char>(platform::screenBuffer().at(form.fieldRow[k], column).ch);
    return text;
}

// The cells of the form's fields.
std::vector<bool> fieldMask() {
    std::vector<bool> mask(platform::kCells, false);
    for (int k = 1; k <= form.fieldCount; ++k)
        for (int column = form.fieldFirst[k]; column <= form.fieldLast[k]; ++column)
            mask[static_cast<std::size_t>((form.fieldRow[k] - 1) * platform::kColumns + column - 1)] = true;
    return mask;
}

std::string fitted(std::string value, int k) {
    value.resize(static_cast<std::size_t>(form.fieldLast[k] - form.fieldFirst[k] + 1), ' ');
    return value;
}

// What a save keeps of a field's cells: a NUL reads as a blank, quotes go.
std::string saved(const std::string& cells) {
    std::string out;
    for (char c : cells)
        if (c != '"') out += c == '\0' ? ' ' : c;
    return out;
}

void load(int offset) {
    int mode = 0;
    FormMacroFile(mode, offset, ".CGM", 1);
}

void checkFormLoad(const std::vector<std::string>& lines, int offset) {
    const std::vector<bool> mask = fieldMask();
    for (std::size_t cell = 0; cell < mask.size(); ++cell)
        if (!mask[cell]) fuzz::require(platform::screenBuffer().cells[cell] == kMarker, "nothing outside the fields");
    for (int k = 1; k <= form.fieldCount; ++k) {
        const std::size_t line = static_cast<std::size_t>(offset + k);
        if (line <= lines.size()) {
            fuzz::require(fieldCells(k) == fitted(valueOf(lines[line - 1]), k), "a line's value in its field");
        } else {
            for (char c : fieldCells(k)) fuzz::require(c == static_cast<char>(kMarker.ch), "a field without a line");
        }
    }
}

void checkSaveAndReload(const std::vector<std::string>& before, int offset) {
    std::vector<std::string> shown(static_cast<std::size_t>(form.fieldCount) + 1);
    for (int k = 1; k <= form.fieldCount; ++k) shown[static_cast<std::size_t>(k)] = fieldCells(k);
    int mode = 2;
    FormMacroFile(mode, offset, ".CGM", 1);

    const std::vector<std::string> after = fuzz::linesOf("FZ.CGM");
    const std::size_t count = std::max(before.size(), static_cast<std::size_t>(offset + form.fieldCount));
    fuzz::require(after.size() == count, "the saved file has the old lines or those of the form");
    for (std::size_t i = 0; i < count; ++i) {
        const bool field =
            i >= static_cast<std::size_t>(offset) && i < static_cast<std::size_t>(offset + form.fieldCount);
        if (field || i >= before.size()) continue;
        const std::string value = valueOf(before[i]);
        // A value holding a quote cannot be stored as one (values never do).
        if (value.find('"') == std::string::npos)
            fuzz::require(valueOf(after[i]) == value, "the other lines keep their values");
    }
    fuzz::require(fuzz::readFile("FZ.CGM").find("\r\n") != std::string::npos || count == 0, "CR LF line ends");

    for (auto& cell : platform::screenBuffer().cells) cell = kMarker;
    load(offset);
    for (int k = 1; k <= form.fieldCount; ++k)
        fuzz::require(fieldCells(k) == fitted(saved(shown[static_cast<std::size_t>(k)]), k),
                      "the saved form loads back as it was shown");
}

void checkFormatLoad(const std::vector<std::string>& lines) {
    for (int k = 2; k <= kMaxFields; ++k) form.fieldText[k] = kUnset;
    for (int k = 1; k <= 16; ++k) macros.secondPageTexts[k] = kUnset;
    form.fieldText[1] = "FZ";
    int mode = 3;
    FormMacroFile(mode, 0, ".CGM", 1);
    fuzz::require(mode == 3, "an existing format loads");
    for (int k = 1; k <= kFormatLines + 16; ++k) {
        const std::size_t line = static_cast<std::size_t>(k);
        const std::string expected = line <= lines.size() ? valueOf(lines[line - 1]) : kUnset;
        const std::string& got = k <= kFormatLines ? form.fieldText[k] : macros.secondPageTexts[k - kFormatLines];
        fuzz::require(got == expected || (k == 1 && line > lines.size() && got == "FZ"), "line k in its text");
    }
    for (int k = kFormatLines + 1; k <= kMaxFields; ++k) fuzz::require(form.fieldText[k] == kUnset, "no text past 67");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool secondPage = data[0] & 1;
    const int offset = secondPage ? kFormatLines : 0;
    fuzz::freshRun();
    fuzz::writeFile("FZ.CGM", fuzz::bytesOf(data + 1, size - 1));
    const std::vector<std::string> lines = fuzz::linesOf("FZ.CGM");

    fuzz::run([&] {
        loadFieldTable(secondPage ? FieldTable::CheckFormat2 : FieldTable::CheckingGraph);
        for (auto& cell : platform::screenBuffer().cells) cell = kMarker;
        macros.macroName = "FZ";
        load(offset);
        checkFormLoad(lines, offset);
        checkSaveAndReload(lines, offset);

        fuzz::writeFile("FZ.CGM", fuzz::bytesOf(data + 1, size - 1));
        checkFormatLoad(lines);
    });
    return 0;
}
