// Records per second of export, import and transfer on the largest files a
// transfer takes, each beside its floor: a plain loop that does the same
// reading and writes fixed text (or fixed records) instead of formatting
// (or parsing) anything. Also the growth of the peak memory during each run,
// which stays flat because every function streams.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "data/data_files.h"
#include "data/record.h"
#include "exchange/export_data.h"
#include "exchange/import_data.h"
#include "exchange/transfer_data.h"
#include "frame/program_state.h"
#include "frame/startup.h"
#include "platform/files.h"
#include "platform/memory_backend.h"
#include "screen/builtin_tables.h"

namespace fs = std::filesystem;
using namespace qv;

namespace {

constexpr long kRecords = 32698;
// An empty destination (nextRecord 3) takes a source of nextRecord 32697 at most.
constexpr long kTransferRecords = kTransferLimit - 3 - 3;
constexpr int kRuns = 3;

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A checking file of n records written record by record.
void writeChecking(const std::string& name, long n) {
    std::ofstream out(name, std::ios::binary);
    out << std::string(2 * kRecordLength, '\0');
    record r;
    r.markA = 'N';
    r.markB = 'N';
    r.printMark = 'N';
    r.subAccount = 1;
    const char kinds[] = "CDPWIC";
    for (long i = 0; i < n; ++i) {
        r.kind = kinds[i % 6];
        r.month = static_cast<std::uint8_t>(1 + i % 12);
        r.day = static_cast<std::uint8_t>(1 + i % 28);
        r.year = static_cast<std::uint8_t>(89 + i % 4);
        r.checkNumber = r.kind == 'C' ? static_cast<float>(1000 + i) : 0;
        r.groupNumber = static_cast<std::uint8_t>(i % 14);
        r.amount = static_cast<double>(i % 100000) / 100.0 + 1;
        r.payee = "Payee number " + std::to_string(i);
        r.payee.resize(kPayeeLength, ' ');
        out << encodeRecord(r);
    }
}

std::string formKeys(FieldTable table, const std::map<int, std::string>& texts) {
    const auto list = builtinFieldTable(table);
    std::string keys;
    for (int k = 1; k <= list[0]; ++k) {
        const int width = list[3 * k] - list[3 * k - 1] + 1;
        auto it = texts.find(k);
        if (it == texts.end()) {
            keys += "<Enter>";
            continue;
        }
        keys += it->second;
        if (static_cast<int>(it->second.size()) < width || k == list[0]) keys += "<Enter>";
    }
    return keys;
}

struct Timing {
    double seconds = 1e30;
    long growth = 0;  // kB of peak memory added by the first run
};

Timing timed(const std::function<void()>& prepare, const std::function<void()>& work) {
    Timing t;
    for (int run = 0; run < kRuns; ++run) {
        prepare();
        const long before = peakKilobytes();
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
        t.seconds = std::min(t.seconds, d.count());
        if (run == 0) t.growth = peakKilobytes() - before;
    }
    return t;
}

void runFunction(void (*function)(), const std::string& keys) {
    auto& console = platform::installMemoryConsole();
    g.frameShown = 1;
    g.clockFlag = "N";
    g.subAccountCode = std::string(1, '\1');
    console.type(keys);
    try {
        function();
    } catch (const platform::KeyScriptEnded&) {
        std::printf("the function waited for a key: %s\n", platform::screenRow(14).c_str());
        std::printf("%s\n", platform::screenRow(25).c_str());
    }
}

// Floor of the export: the same record reads, fixed text of a line's length.
void exportFloor(std::size_t lineLength) {
    openDataFile(1, 1);
    platform::File out;
    platform::openFile(out, "FLOOR.TXT", platform::OpenMode::Output);
    const std::string line(lineLength - 2, 'x');
    std::string block;
    for (long n = 3; n < g.nextRecord; ++n) {
        readWorkRecord(n);
        block += line;
        block += "\r\n";
        if (block.size() >= 64 * 1024) {
            platform::writeText(out, block);
            block.clear();
        }
    }
    platform::writeText(out, block);
    platform::closeFile(out);
}

// Floor of the import: the same line reads, a fixed record appended per line.
void importFloor(const std::string& input) {
    openDataFile(3, 1);
    platform::File in;
    platform::openFile(in, input, platform::OpenMode::Input);
    std::string line;
    g.workRecord = record{};
    while (platform::readLine(in, line) == 0) appendWorkRecord();
    platform::closeFile(in);
}

// Floor of the transfer: the same record reads, each written unchanged.
void transferFloor() {
    openDataFile(1, 1);
    platform::File out;
    platform::openFile(out, "archive/FLOOR.DAT", platform::OpenMode::Random, kRecordLength);
    long counter = 3;
    for (long n = 3; n < g.nextRecord; ++n) {
        readWorkRecord(n);
        platform::writeRecord(out, counter++, encodeRecord(g.workRecord));
    }
    platform::closeFile(out);
}

void report(const char* name, long records, const Timing& t, const Timing& floor) {
    std::printf("%s: %.0f records/s (floor: %.0f records/s)\n", name, records / t.seconds, records / floor.seconds);
    std::printf("%s, peak memory growth: %ld kB (floor: %ld kB)\n", name, t.growth, floor.growth);
}

}  // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    char pattern[] = "/tmp/qvbench-XXXXXX";
    const fs::path directory = mkdtemp(pattern);
    const fs::path old = fs::current_path();
    fs::current_path(directory);
    resetProgramState();
    fs::create_directories("archive");
    writeChecking("7CHECK1.DAT", kRecords);

    for (const bool delimited : {true, false}) {
        const std::string keys = formKeys(FieldTable::Export, {{3, delimited ? "1" : "0"}, {5, "OUT.TXT"},
                                                               {6, "ALL"}, {13, "1"}, {14, "99999"}});
        const Timing t = timed([] {}, [&] { runFunction(ExportData, keys); });
        const std::size_t lineLength = fs::file_size("OUT.TXT") / static_cast<std::size_t>(kRecords);
        const Timing floor = timed([] {}, [&] { exportFloor(lineLength); });
        report(delimited ? "export delimited" : "export undelimited", kRecords, t, floor);

        const std::string input = delimited ? "IN1.TXT" : "IN0.TXT";
        fs::rename("OUT.TXT", input);
        const std::string importKeys =
            formKeys(FieldTable::Import, {{1, "2"}, {3, delimited ? "1" : "0"}, {5, input}});
        const Timing i = timed([] { fs::remove("7CHECK2.DAT"); }, [&] { runFunction(ImportData, importKeys); });
        if (fs::file_size("7CHECK2.DAT") != static_cast<std::uintmax_t>(kRecords + 2) * kRecordLength)
            std::printf("import %s: not every record was stored\n", input.c_str());
        const Timing importFloorTime = timed([] { fs::remove("7CHECK3.DAT"); }, [&] { importFloor(input); });
        report(delimited ? "import delimited" : "import undelimited", kRecords, i, importFloorTime);
    }

    writeChecking("7CHECK1.DAT", kTransferRecords);
    const std::string keys = formKeys(FieldTable::Transfer, {{3, "1"}, {4, "archive"}, {5, "ALL"}, {12, "1"},
                                                             {13, "99999"}});
    const Timing t = timed([] { fs::remove("archive/7CHECK1.DAT"); }, [&] { runFunction(TransferData, keys); });
    if (fs::file_size("archive/7CHECK1.DAT") != static_cast<std::uintmax_t>(kTransferRecords + 2) * kRecordLength)
        std::printf("transfer: not every record was copied\n");
    const Timing floor = timed([] { fs::remove("archive/FLOOR.DAT"); }, transferFloor);
    report("transfer", kTransferRecords, t, floor);

    for (auto& f : g.files) platform::closeFile(f);
    fs::current_path(old);
    fs::remove_all(directory);
    return 0;
}
