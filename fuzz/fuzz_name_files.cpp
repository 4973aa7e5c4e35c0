// Name files from outside (20-byte records; record 1 claims the name
// count): opening, loading and showing a list page by page, and the titles
// of start-up. The first input byte picks the list, the second the top row
// of the list on the screen and the sub-account of the titles; the rest is
// the file.
#include <string>

#include "data/name_files.h"
#include "fuzz_support.h"
#include "screen/name_lists.h"

namespace {

struct ListFile {
    int list;
    const char* name;
};
const ListFile kLists[] = {
    {qv::kInvestmentList, "7INVCAT.DAT"}, {qv::groupList(1), "7GROUP1.DAT"},  {qv::groupList(16), "7GROUP16.DAT"},
    {qv::subAccountList(1), "7SUBNM1.DAT"}, {qv::subAccountList(16), "7SUBNM16.DAT"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    if (size < 2) return 0;
    const ListFile& file = kLists[data[0] % std::size(kLists)];
    const int topRow = data[1] % 24;
    const int subAccount = data[1];
    fuzz::freshRun();
    fuzz::writeFile(file.name, fuzz::bytesOf(data + 2, size - 2));
    fuzz::run([&] {
        std::string title;
        loadNameList(file.list, title);
        fuzz::require(!title.empty(), "a list has a title");
        const int count = file.list > 16 ? nameFiles.subNameCount : nameFiles.groupNameCount;
        fuzz::require(count >= 3 && count <= kMaxNameCount, "name count 3-258");
        for (int i = 3; i < count; ++i) fuzz::require(nameFiles.names[i].size() == kNameLength, "names are 20 bytes");

        int list = file.list;
        showNameList(topRow, list);
        // More pages than any list has, then the first page again.
        for (int page = 0; page < 30; ++page) {
            int next = kNextPage;
            showNameList(0, next);
        }
        int first = kFirstPage;
        showNameList(0, first);

        const int account = file.list > 16 ? file.list - 16 : 1;
        readTitles(account, subAccount);
    });
    return 0;
}
