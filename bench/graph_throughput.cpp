// Gathering and drawing one graph over a data file of 32,698 records: the
// first graph reads the file into the graph index, the second one uses the
// index; beside them the time to read the file alone and to bucket the
// index alone. The chart goes to a .QVG file so that no key is needed.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "data/data_files.h"
#include "data/record.h"
#include "frame/program_state.h"
#include "graph/graph_chart.h"
#include "graph/graph_gather.h"
#include "graph/graph_request.h"
#include "platform/memory_backend.h"

namespace {

using namespace qv;

constexpr int kRecords = 32698;
constexpr int kRuns = 15;

// Three years of records in date order: checks, deposits, split parts and
// monthly budgets of a few groups.
void writeDataFile() {
    std::string image(2 * kRecordLength, '\0');
    for (int i = 0; i < kRecords; ++i) {
        record r;
        const int inYear = i % 10900;
        r.year = static_cast<std::uint8_t>(89 + i / 10900);
        r.month = static_cast<std::uint8_t>(1 + inYear / 909);
        r.day = static_cast<std::uint8_t>(1 + inYear % 909 / 33);
        static constexpr char kKinds[] = {'C', 'C', 'D', 'S', 'W', 'B', 'P', 'C'};
        r.kind = kKinds[i % 8];
        r.mainKind = r.kind == 'S' ? 'C' : ' ';
        r.markA = r.kind == 'B' ? 'M' : 'N';
        r.groupNumber = static_cast<std::uint8_t>(1 + i % 5);
        r.subAccount = static_cast<std::uint8_t>(1 + i % 2);
        r.amount = 10.0 + (i % 997) * 1.25;
        image += encodeRecord(r);
    }
    std::ofstream("7CHECK1.DAT", std::ios::binary) << image;
}

GraphPlot plot(const char* group, const char* kinds, char style) {
    GraphPlot p;
    p.group = group;
    p.groupNumber = p.group == "E" ? 0 : std::atoi(group);
    p.kinds = kinds;
    p.colour = "15";
    p.style = style;
    return p;
}

GraphRequest benchRequest() {
    GraphRequest r;
    r.kind = &checkingGraph();
    r.unit = 'M';
    r.rolling = 0;
    r.start = {1, 1, 89};
    r.end = {12, 31, 91};
    r.account = 1;
    r.selection = std::string(1, '\0');
    r.diskFile = "BENCH   ";
    r.device = "SCRN:";
    r.plotCount = 2;
    r.plots[0] = plot("E", "CDW", 'A');
    r.plots[1] = plot("3", "MCP", 'B');
    return r;
}

double milliseconds(const std::function<void()>& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The best of several runs: the least disturbed by the rest of the machine.
double best(const std::function<void()>& prepare, const std::function<void()>& step) {
    double result = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        prepare();
        result = std::min(result, milliseconds(step));
    }
    return result;
}

}  // namespace

int main() {
    char pattern[] = "/tmp/qvbench-XXXXXX";
    const std::filesystem::path directory = mkdtemp(pattern);
    std::filesystem::current_path(directory);
    resetProgramState();
    platform::installMemoryConsole().clock = {1992, 1, 15, 10, 0, 0};
    writeDataFile();

    const GraphRequest request = benchRequest();
    auto openFile = [] {
        if (!openDataFile(1, 1)) std::exit(1);
    };

    const double readAlone = best(openFile, [] {
        for (long n = 3; n < g.nextRecord; ++n) readWorkRecord(n);
    });
    const double firstGraph = best(
        [&] {
            releaseGraphIndex();
            openFile();
        },
        [&] {
            if (GatherGraphData(request)) DrawChart(request);
        });
    const double secondGraph = best(openFile, [&] {
        if (GatherGraphData(request)) DrawChart(request);
    });
    const double bucketing = best([] { clearGraphTables(); }, [&] { bucketRecords(request); });

    std::printf("records in the data file: %ld\n", g.nextRecord - 3);
    std::printf("graph_read_file: %.2f ms\n", readAlone);
    std::printf("graph_first: %.2f ms (floor: %.2f ms)\n", firstGraph, readAlone);
    std::printf("graph_second_from_index: %.2f ms (floor: %.2f ms)\n", secondGraph, bucketing);

    std::filesystem::current_path("/");
    std::filesystem::remove_all(directory);
    return 0;
}
