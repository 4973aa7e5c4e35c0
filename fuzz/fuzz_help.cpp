// The help file from outside: the page decoder on any bytes, and the viewer
// on a QUORVALE.HLP made of them, turned page by page. The first input byte
// picks the page list of the screen, the second the keys; the rest is the
// file.
#include <string>

#include "fuzz_support.h"
#include "screen/help_viewer.h"
#include "screen/toolkit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    if (size < 2) return 0;
    const std::string_view file = fuzz::bytesOf(data + 2, size - 2);
    decodeHelpPage(file);
    if (file.size() > kHelpRecordSize) decodeHelpPage(file.substr(kHelpRecordSize));

    platform::MemoryConsole& console = fuzz::freshRun(0);
    fuzz::writeFile("QUORVALE.HLP", file);
    // Pages 1-6 lie inside the file (when it is that long), 0 and 99 never.
    static const char* const kPageLists[] = {"01", "0102", "010203040506", "00", "99", "", "0x", "0201"};
    toolkit.helpPages = kPageLists[data[0] % std::size(kPageLists)];
    const char* const keys[] = {"<PgDn>", "<PgUp>", "Q", "I"};
    std::string script;
    for (int k = 0; k < 4; ++k) script += keys[(data[1] >> (2 * k)) & 3];
    console.type(script + "<PgDn><PgDn><PgDn><PgDn><PgDn><PgDn><PgDn><PgDn><PgUp><Esc>");
    fuzz::run([&] {
        ShowHelpPages();
        fuzz::require(console.keys.empty(), "the viewer reads every key up to Esc");
    });
    return 0;
}
