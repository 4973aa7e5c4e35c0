// The export, import and transfer engines run in this process, without a
// screen, on the largest files a transfer takes: the CPU time of each
// (CLOCK_PROCESS_CPUTIME_ID) beside its floor, the C program of
// bench/floors/ that does the same job on the same file as a whole process
// (CPU time from wait4, start-up included); the two run alternately and the
// ratio is taken pair by pair. The floor's output must equal the function's
// byte for byte, or the figure is not printed. Also the growth of the peak
// memory during the first run, which stays flat because every function
// streams.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/startup.h"
#include "bench_support.h"
#include "common/settings.h"
#include "data/data_files.h"
#include "data/record.h"
#include "exchange/export_engine.h"
#include "exchange/import_engine.h"
#include "exchange/transfer_engine.h"
#include "platform/files.h"
#include "platform/memory_backend.h"

namespace fs = std::filesystem;
using namespace qv;

namespace {

constexpr int kRuns = 7;

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double cpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Timing {
    bench::Pairs cpu;
    long growth = 0;  // kB of peak memory added by the first run
    bool floorFailed = false;
};

// Runs the floor (after prepareFloor) and the work (after prepare) in turn.
Timing timed(const std::function<void()>& prepare, const std::function<void()>& work,
             const std::function<void()>& prepareFloor, const std::vector<std::string>& floorArgv) {
    Timing t;
    for (int run = 0; run < kRuns; ++run) {
        prepareFloor();
        const bench::FloorRun f = bench::runFloor(floorArgv);
        t.floorFailed = t.floorFailed || f.status != 0;
        prepare();
        const long before = peakKilobytes();
        const double start = cpuMilliseconds();
        work();
        t.cpu.add(cpuMilliseconds() - start, f.cpuMs);
        if (run == 0) t.growth = peakKilobytes() - before;
    }
    return t;
}

// Every record of the file of checking account 1 in the current directory.
Selection everyRecord() {
    Selection selection;
    selection.account = 1;
    selection.byRecordNumber = true;
    selection.firstRecord = 3;
    selection.lastRecord = bench::kRecords + 2;
    return selection;
}

// An engine that did not finish is told; its figure means nothing.
void mustBeDone(const char* what, const ExchangeResult& result) {
    if (result.end != ExchangeEnd::Done) std::printf("the %s did not finish: error %d\n", what, result.error);
}

int failures = 0;

// One figure, or why there is none: a floor whose output differs from the
// function's would make the ratio meaningless.
void report(const std::string& name, const Timing& t, bool same, const char* what) {
    if (!same || t.floorFailed) {
        std::printf("%s: the floor's %s differs from the program's; no figure\n", name.c_str(), what);
        ++failures;
        return;
    }
    bench::printPairs(name + ", in process", t.cpu, "ms CPU", "", "2");
    std::printf("%s, in process, peak memory growth: %ld kB\n", name.c_str(), t.growth);
}

void removeFiles(std::initializer_list<const char*> names) {
    for (const char* name : names) fs::remove(name);
}

}  // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string exportFloor = bench::floorProgram("export_floor");
    const std::string importFloor = bench::floorProgram("import_floor");
    const std::string transferFloor = bench::floorProgram("transfer_floor");
    for (const auto& floor : {exportFloor, importFloor, transferFloor})
        if (!fs::exists(floor)) {
            std::fprintf(stderr, "exchange_throughput: %s is missing\n", floor.c_str());
            return 1;
        }
    char pattern[] = "/tmp/qvbench-XXXXXX";
    const fs::path directory = mkdtemp(pattern);
    const fs::path old = fs::current_path();
    fs::current_path(directory);
    resetProgramState();
    // Nothing is drawn, but the clock that dates the start records is the console's.
    platform::installMemoryConsole();
    fs::create_directories("archive");
    bench::writeCheckingFile("7CHECK1.DAT", bench::kRecords);
    const std::string records = std::to_string(bench::kRecords) + " records";

    for (const bool delimited : {true, false}) {
        const char* format = delimited ? "delimited" : "undelimited";
        const ExportRequest exportRequest{
            .selection = everyRecord(), .sourcePath = settings.dataPath, .delimited = delimited, .outputName = "OUT.TXT"};
        const Timing t = timed([] {}, [&] { mustBeDone("export", exportRecords(exportRequest)); }, [] {},
                               {exportFloor, "7CHECK1.DAT", "FLOOR.TXT", format});
        report(std::string("export ") + format + ", " + records, t, bench::sameBytes("OUT.TXT", "FLOOR.TXT"), "text");

        const std::string input = delimited ? "IN1.TXT" : "IN0.TXT";
        fs::rename("OUT.TXT", input);
        const ImportRequest importRequest{
            .account = 2, .receivingPath = settings.dataPath, .delimited = delimited, .inputName = input};
        const Timing i = timed([] { removeFiles({"7CHECK2.DAT", "7INITC2.DAT"}); },
                               [&] { mustBeDone("import", importRecords(importRequest)); },
                               [] { removeFiles({"FLOOR.DAT", "FLOORINIT.DAT"}); },
                               {importFloor, input, "FLOOR.DAT", "FLOORINIT.DAT", format});
        const bool same = fs::file_size("7CHECK2.DAT") ==
                              static_cast<std::uintmax_t>(bench::kRecords + 2) * kRecordLength &&
                          bench::sameBytes("7CHECK2.DAT", "FLOOR.DAT") &&
                          bench::sameBytes("7INITC2.DAT", "FLOORINIT.DAT");
        report(std::string("import ") + format + ", " + records, i, same, "data or start file");
    }

    bench::writeCheckingFile("7CHECK1.DAT", bench::kTransferRecords);
    const TransferRequest transferRequest{.selection = everyRecord(),
                                          .sourcePath = settings.dataPath,
                                          .destinationAccount = 1,
                                          .destinationPath = settings.dataPath + "archive/"};
    const Timing t = timed([] { removeFiles({"archive/7CHECK1.DAT", "archive/7INITC1.DAT"}); },
                           [&] { mustBeDone("transfer", transferRecords(transferRequest)); },
                           [] { removeFiles({"archive/FLOOR.DAT"}); },
                           {transferFloor, "7CHECK1.DAT", "archive/FLOOR.DAT"});
    const bool same = fs::file_size("archive/7CHECK1.DAT") ==
                          static_cast<std::uintmax_t>(bench::kTransferRecords + 2) * kRecordLength &&
                      bench::sameBytes("archive/7CHECK1.DAT", "archive/FLOOR.DAT");
    report("transfer, " + std::to_string(bench::kTransferRecords) + " records", t, same, "data file");

    for (auto& f : dataFiles.files) platform::closeFile(f);
    fs::current_path(old);
    fs::remove_all(directory);
    return failures == 0 ? 0 : 1;
}
