// ACCOUNT.QV7 from outside: the sixteen main-account names of start-up.
#include <algorithm>

#include "data/name_files.h"
#include "fuzz_support.h"
#include "screen/name_lists.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::freshRun();
    fuzz::writeFile("ACCOUNT.QV7", fuzz::bytesOf(data, size));
    fuzz::run([&] {
        readAccounts(1, 1);
        // Names are kept as stored (an empty item is an empty name); only
        // their length is bounded, by the file.
        for (int account = 1; account <= 16; ++account)
            fuzz::require(nameFiles.accountNames[account].size() <= std::max<std::size_t>(size, 20),
                          "a name is never longer than the file");
        showMainAccounts(7);
    });
    return 0;
}
