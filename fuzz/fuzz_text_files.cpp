// Sequential text files from outside, through the file layer: lines, items,
// and the two interleaved as readers mix them. The first input byte picks
// the order of the calls; the rest is the file. Every call must consume
// something or report the end, so no reader can loop for ever.
#include <string>

#include "fuzz_support.h"
#include "platform/files.h"

namespace {

using namespace qv;

// Reads the whole file with the calls picked by the pattern's bits.
void readAll(std::size_t size, unsigned pattern) {
    platform::File file;
    fuzz::require(platform::openFile(file, "INPUT.TXT", platform::OpenMode::Input) == 0, "the file opens");
    std::size_t calls = 0;
    std::size_t bytes = 0;
    for (;;) {
        std::string text;
        const bool line = (pattern >> (calls % 8)) & 1;
        const int error = line ? platform::readLine(file, text) : platform::readItem(file, text);
        if (error == platform::kInputPastEnd) {
            fuzz::require(platform::endOfFile(file), "at the end after the last read");
            break;
        }
        fuzz::require(error == 0, "a readable file reads without error");
        bytes += text.size();
        fuzz::require(bytes <= size, "no more text than bytes");
        fuzz::require(++calls <= size + 1, "every read consumes a byte");
    }
    platform::closeFile(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    fuzz::freshRun();
    const std::string_view bytes = fuzz::bytesOf(data + 1, size - 1);
    fuzz::writeFile("INPUT.TXT", bytes);
    readAll(bytes.size(), 0xFF);   // lines only
    readAll(bytes.size(), 0x00);   // items only
    readAll(bytes.size(), data[0]);
    return 0;
}
