// Gathering (the engine, without the status window) and drawing one graph in
// this process over a data file of 32,698 records: the first graph reads the
// file into the graph index, the second one uses the index. CPU time
// (CLOCK_PROCESS_CPUTIME_ID) beside the floor: the C program
// bench/floors/graph_floor, which reads the same file into an index of the
// same fields, buckets the same request and prints the table, as a whole
// process (CPU time from wait4); for the second graph, the floor's own CPU
// time of its bucketing. The floor and the two graphs run in turn, the
// ratios taken run by run. The chart goes to a .QVG file so that no key is
// needed.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/startup.h"
#include "bench_graph.h"
#include "bench_support.h"
#include "data/data_files.h"
#include "data/record.h"
#include "graph/graph_chart.h"
#include "graph/graph_engine.h"
#include "graph/graph_request.h"
#include "platform/memory_backend.h"

namespace {

using namespace qv;

constexpr int kRuns = 9;
constexpr double kTargetSecondToFirst = 0.2;

double cpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double timedCpu(const std::function<void()>& prepare, const std::function<void()>& step) {
    prepare();
    const double start = cpuMilliseconds();
    step();
    return cpuMilliseconds() - start;
}

// The value table after gathering, as the floor prints it.
std::string valueTable(const GraphRequest& request) {
    const GraphWork& w = graphWork();
    const long buckets = std::min<long>(w.frame.lastBucket + 1, kBuckets);
    std::string text;
    static const char* const kNames[] = {"monthly budget", "yearly budget", "values"};
    for (int p = 0; p < request.plotCount; ++p) {
        const int series[] = {p, p + 4, p + 8};
        for (int s = 0; s < 3; ++s) {
            text += "plot " + std::to_string(p + 1) + " " + kNames[s] + ":";
            for (long b = buckets - 1; b >= 0; --b) {
                char value[64];
                std::snprintf(value, sizeof value, " %.2f",
                              static_cast<double>(w.values[static_cast<std::size_t>(series[s])][static_cast<std::size_t>(b)]));
                text += value;
            }
            text += "\n";
        }
    }
    return text;
}

}  // namespace

int main() {
    const std::string floorProgram = bench::floorProgram("graph_floor");
    if (!std::filesystem::exists(floorProgram)) {
        std::fprintf(stderr, "graph_throughput: %s is missing\n", floorProgram.c_str());
        return 1;
    }
    char pattern[] = "/tmp/qvbench-XXXXXX";
    const std::filesystem::path directory = mkdtemp(pattern);
    std::filesystem::current_path(directory);
    resetProgramState();
    platform::installMemoryConsole().clock = {1992, 1, 15, 10, 0, 0};
    bench::writeCheckingFile("7CHECK1.DAT", bench::kRecords);

    const GraphRequest request = bench::benchGraphRequest();
    auto openFile = [] {
        if (!openDataFile(1, 1)) std::exit(1);
    };
    auto graph = [&] {
        if (gatherGraphValues(request) == 0) DrawChart(request);
    };
    openFile();
    gatherGraphValues(request);
    const long inFrame = graphWork().frame.recordCount;
    const std::string table = valueTable(request);

    bench::Pairs first, second;
    std::vector<double> secondToFirst;
    long floorInFrame = -1;
    bool sameTable = true;
    for (int run = 0; run < kRuns && sameTable; ++run) {
        const bench::FloorRun r = bench::runFloor({floorProgram, "7CHECK1.DAT", "010189", "123191", "E:CDW", "3:MCP"});
        floorInFrame = static_cast<long>(bench::printedNumber(r.output, "records in time frame:"));
        sameTable = r.status == 0 && floorInFrame == inFrame && r.output.find(table) != std::string::npos;
        const double firstGraph = timedCpu(
            [&] {
                releaseGraphIndex();
                openFile();
            },
            graph);
        const double secondGraph = timedCpu(openFile, graph);
        first.add(firstGraph, r.cpuMs);
        second.add(secondGraph, bench::printedNumber(r.output, "bucketing:") / 1e6);
        secondToFirst.push_back(secondGraph / firstGraph);
    }
    std::filesystem::current_path("/");
    std::filesystem::remove_all(directory);

    // The floor must have taken the records the program took, into the
    // same value table.
    if (!sameTable) {
        std::printf("graphs: the floor took %ld records into the time frame (the program %ld), another value table "
                    "or failed; no figure\n",
                    floorInFrame, inFrame);
        return 1;
    }
    bench::printPairs("first graph, " + std::to_string(bench::kRecords) + " records, in process", first, "ms CPU", "",
                      "2");
    bench::printPairs("second graph, from the index, in process", second, "ms CPU", " bucketing", "2");
    std::printf("second graph to first graph, in process: ratio %.2f, median of %zu runs (target %.1f)\n",
                bench::median(secondToFirst), secondToFirst.size(), kTargetSecondToFirst);
    return 0;
}
