// CONFIG.QV7 from outside: start-up's read (mode 0), then the quit's read
// and rewrite (mode 3). The first rewrite may normalise what it read (line
// ends and quotes cannot be stored in an item; an empty date format reads
// as the default one); from then on the file must read back to the same
// settings, so every further rewrite gives the same bytes.
#include <string>

#include "common/settings.h"
#include "frame/configuration.h"
#include "fuzz_support.h"

namespace {

using namespace qv;

void configureWithProgramValues(int mode) {
    configure(static_cast<ConfigureMode>(mode), settings.printerDevice, settings.activeAccount, settings.activeSubAccount, settings.siblingText);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::freshRun();
    fuzz::writeFile("CONFIG.QV7", fuzz::bytesOf(data, size));
    fuzz::run([&] {
        configureWithProgramValues(0);
        fuzz::require(settings.activeAccount >= 1 && settings.activeAccount <= 16, "active account 1-16");
        fuzz::require(settings.activeSubAccount >= 1 && settings.activeSubAccount <= 255, "active sub-account 1-255");
        fuzz::require(settings.dataPath.empty() || settings.dataPath.back() == '/', "data path empty or ending in /");
        fuzz::require(settings.systemPath.empty() || settings.systemPath.back() == '/',
                      "system path empty or ending in /");
        for (int entry = 0; entry <= 10; ++entry)
            fuzz::require(settings.colourTable[entry] >= 0 && settings.colourTable[entry] <= 31, "colour 0-31");

        configureWithProgramValues(3);
        fuzz::require(!fuzz::readFile("CONFIG.QV7").empty(), "the quit wrote CONFIG.QV7");
        configureWithProgramValues(3);
        const std::string second = fuzz::readFile("CONFIG.QV7");
        configureWithProgramValues(3);
        const std::string third = fuzz::readFile("CONFIG.QV7");
        fuzz::require(second == third, "a CONFIG.QV7 of this program reads and writes back the same");
    });
    return 0;
}
