// Check formats from outside: the check writer's load of a .CFM file and a
// check composed and printed from it. The first input byte picks the test
// print (bit 0) or a real check; the next 64 bytes are the check's record
// (record 3 of the data file, also its memo text); the rest is the format.
//
// The page has the form length of the format (0-128 lines of 136
// characters); the printer receives the set-up codes, then each line end
// and line cut to the form width, nothing else; a real check sent whole is
// marked printed and its record keeps every other byte.
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "checks/check_format.h"
#include "checks/check_printing.h"
#include "common/settings.h"
#include "data/data_files.h"
#include "data/record.h"
#include "fuzz_support.h"
#include "platform/glyphs.h"
#include "screen/form_engine.h"

namespace {

using namespace qv;

bool finiteNumbers(std::string_view image) {
    auto finite = [&](int at, int width) {
        if (width == 4) {
            float f;
            std::memcpy(&f, image.data() + at, 4);
            return std::isfinite(f);
        }
        double d;
        std::memcpy(&d, image.data() + at, 8);
        return std::isfinite(d);
    };
    return finite(offset::checkNumber, 4) && finite(offset::amount, 8) && finite(offset::quantity, 8);
}

std::string setupCodes(const CheckFormat& format) {
    std::string codes;
    for (int k = kFirstSetupCode; k <= kLastSetupCode; ++k) {
        if (!format.present[k]) continue;
        const int code = storedInteger(format.settings[k]);
        if (code >= 0 && code <= 255) codes += static_cast<char>(code);
    }
    return codes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 + kRecordLength) return 0;
    const bool test = data[0] & 1;
    const std::string image(reinterpret_cast<const char*>(data + 1), kRecordLength);
    platform::MemoryConsole& console = fuzz::freshRun(0);
    ::setenv("QV7LPT1", "out.prn", 1);
    fuzz::writeFile("FZ.CFM", fuzz::bytesOf(data + 1 + kRecordLength, size - 1 - kRecordLength));
    fuzz::writeFile("7CHECK1.DAT", std::string(2 * kRecordLength, '\0') + image);
    settings.printerDevice = "LPT1:";
    checkWriter.printerPrepared = checkWriter.alignmentPromptShown = false;

    fuzz::run([&] {
        CheckFormat format;
        form.fieldText[1] = "FZ";
        fuzz::require(LoadCheckFormat(1, format), "an existing format loads");
        const int lines = formLength(format), width = formWidth(format);
        fuzz::require(lines >= 0 && lines <= kMaxFormLength && width >= 0 && width <= kMaxFormWidth,
                      "form length and width within their limits");

        fuzz::require(openDataFile(1, 1) && readWorkRecord(3) == 0, "the check's record reads");
        if (test) setTestCheck();
        const std::string memo = image;  // any bytes, control characters included
        const std::vector<std::string> page = composeCheckPage(format, memo, test);
        fuzz::require(static_cast<int>(page.size()) == lines, "a page of the form's length");
        for (const std::string& line : page) fuzz::require(line.size() == kPageWidth, "lines of 136 characters");

        // The alignment warning, then a poll for Esc after every line.
        console.keys.clear();
        console.keys.push_back("x");
        for (int i = 0; i < lines; ++i) console.keys.push_back("");
        CheckRun run;
        run.format = format;
        run.recordNumber = 3;
        const bool whole = PrintCheck(run, test);
        finishCheckRun(run);

        const std::string printed = fuzz::readFile("out.prn");
        const std::string after = fuzz::readFile("7CHECK1.DAT").substr(2 * kRecordLength);
        if (lines == 0 || width == 0) {
            fuzz::require(printed.empty(), "a form without lines or width prints nothing");
            fuzz::require(after == image, "and marks nothing");
            return;
        }
        fuzz::require(whole, "a check without Esc is sent whole");
        const std::vector<std::string> sentPage = composeCheckPage(format, test ? memo : checkMemo(3), test);
        std::string expected = setupCodes(format);
        for (const std::string& line : sentPage)
            expected += "\r\n" + platform::utf8(line.substr(0, static_cast<std::size_t>(width)));
        fuzz::require(printed == expected, "the printer receives the set-up codes and the page lines");
        if (test) {
            fuzz::require(after == image, "the test print changes no record");
        } else if (finiteNumbers(image)) {
            std::string marked = image;
            marked[offset::printMark] = 'y';
            fuzz::require(after == marked, "a printed check is marked and keeps every other byte");
        } else {
            fuzz::require(after[offset::printMark] == 'y', "a printed check is marked");
        }
    });
    return 0;
}
