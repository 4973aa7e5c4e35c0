// Graph set-up macros and data files from outside: a whole graph run from
// the dispatcher, the macro loaded by name, checked, saved, the data file
// read into the graph index and bucketed, and the chart drawn on the screen,
// the printer or a chart file, with its legend.
//
// Input: byte 0 bit 0 picks the investment graph (else checking); bytes 1-2
// are the length of the macro (little-endian) that follows; the rest is the
// data file (records 1 and 2 included), of checking account 1 and of the
// investment file alike. A graph only reads its data file, and it ends
// (at the latest when its keys run out) however odd the macro or records.
#include <string>

#include "app/startup.h"
#include "common/settings.h"
#include "fuzz_support.h"
#include "graph/graph_request.h"
#include "platform/system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    if (size < 3) return 0;
    const bool investment = data[0] & 1;
    const std::size_t macroLength = std::min<std::size_t>(data[1] | (data[2] << 8), size - 3);
    const std::string_view macro = fuzz::bytesOf(data + 3, macroLength);
    const std::string_view records = fuzz::bytesOf(data + 3 + macroLength, size - 3 - macroLength);

    platform::MemoryConsole& console = fuzz::freshRun(0);
    console.clock = {1991, 6, 15, 10, 0, 0};
    platform::setCommandRunner([](const std::string&, const std::string&) { return 0; });
    fuzz::writeFile(investment ? "FZ.IGM" : "FZ.CGM", macro);
    fuzz::writeFile("7CHECK1.DAT", records);
    fuzz::writeFile("7INVEST.DAT", records);
    settings.subAccountCode = std::string(1, '\1');
    settings.printerDevice = "LPT1:";
    settings.activeAccount = 1;
    settings.accountNumberText = "1";
    releaseGraphIndex();
    dispatch.pendingCode = investment ? "PI" : "PC";
    // The name typed into field 1, the form accepted (again after the macro
    // is loaded), then keys for the chart, its legend and what follows.
    console.type("<Left>fz<F9><F9><F9><Enter>x<Esc><F9><Esc><Esc>");

    fuzz::run([] { dispatchOnce(); });
    fuzz::require(fuzz::readFile("7CHECK1.DAT") == records && fuzz::readFile("7INVEST.DAT") == records,
                  "a graph leaves its data file as it was");
    releaseGraphIndex();
    platform::setCommandRunner(nullptr);
    return 0;
}
