// What printing a chart as PDF costs: the CPU time of DrawChart to the
// printer with QV7LPT1=pdf:FILE, the renderer included, each run in a
// process of its own (this program run again), so that every run pays what
// the first PDF of a session pays. The request is the one of the graph
// benchmarks (months over a file of 32,698 records, two plots); gathering
// the values is not timed. The floor is the renderer alone, quorvale-pdf,
// run on the printer bytes of the same chart (printed once to a plain
// file), whose document must be the program's, byte for byte but for the
// creation date. Floor and program run alternately, the ratio taken pair by
// pair.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "app/startup.h"
#include "bench_graph.h"
#include "bench_support.h"
#include "data/data_files.h"
#include "graph/graph_chart.h"
#include "graph/graph_engine.h"
#include "graph/graph_request.h"
#include "platform/files.h"
#include "platform/memory_backend.h"
#include "platform/pdf_renderer.h"

namespace fs = std::filesystem;
using namespace qv;

namespace {

constexpr int kPairs = 7;
// What the first PDF of a chart cost in this benchmark while the renderer
// ran inside the program (commit 98717b8, docs/performance.md).
constexpr double kTargetMs = 8.1;

// The graph benchmarks' chart, to the printer.
GraphRequest chartRequest() {
    GraphRequest r = bench::benchGraphRequest();
    r.output = 'P';
    r.device = "PRN";
    r.diskFile = "        ";
    return r;
}

// CPU time of this process and of its children that have ended.
double cpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6 +
           static_cast<double>(children.ru_utime.tv_sec + children.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(children.ru_utime.tv_usec + children.ru_stime.tv_usec) / 1e3;
}

// The chart printed once to the printer destination in the directory;
// prints the CPU time it took. A child of the benchmark.
int printChart(const fs::path& renderer, const fs::path& directory, const char* destination) {
    platform::usePdfRenderer(renderer);
    fs::current_path(directory);
    resetProgramState();
    platform::installMemoryConsole().clock = {1992, 1, 15, 10, 0, 0};
    ::setenv("QV7LPT1", destination, 1);
    if (!openDataFile(1, 1)) return 1;
    const GraphRequest request = chartRequest();
    if (gatherGraphValues(request) != 0) return 1;
    const double start = cpuMilliseconds();
    DrawChart(request);
    std::printf("chart: %.4f ms\n", cpuMilliseconds() - start);
    return 0;
}

// The document without its creation date.
std::string withoutDate(const std::string& pdf) {
    return std::regex_replace(pdf, std::regex("/CreationDate \\([^)]*\\)"), "");
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path renderer = self.parent_path().parent_path() / "bin" / "quorvale-pdf";
    if (argc == 4 && std::strcmp(argv[1], "--print-chart") == 0) return printChart(renderer, argv[2], argv[3]);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    char pattern[] = "/tmp/qvprint-XXXXXX";
    const fs::path d = mkdtemp(pattern);
    bench::writeCheckingFile(d / "7CHECK1.DAT", bench::kRecords);

    int status = 0;
    if (bench::runFloor({self.string(), "--print-chart", d.string(), "chart.prn"}).status != 0 ||
        !fs::exists(d / "chart.prn")) {
        std::printf("first PDF of a chart: no figure (the chart was not printed)\n");
        status = 1;
    } else {
        bench::Pairs pairs;
        std::vector<double> alone;
        bool same = true;
        for (int run = 0; run < kPairs && same; ++run) {
            double floorMs = 0;
            std::string floorPdf;
            if (fs::exists(renderer)) {
                const bench::FloorRun f = bench::runFloor({renderer.string()}, d / "chart.prn");
                floorMs = f.status == 0 ? f.cpuMs : -1;
                floorPdf = f.output;
            }
            fs::remove(d / "chart.pdf");
            const bench::FloorRun p = bench::runFloor({self.string(), "--print-chart", d.string(), "pdf:chart.pdf"});
            const double programMs = bench::printedNumber(p.output, "chart:");
            const std::string pdf = bench::readFile(d / "chart.pdf");
            same = p.status == 0 && floorMs >= 0 && pdf.compare(0, 5, "%PDF-") == 0 &&
                   (floorPdf.empty() || withoutDate(pdf) == withoutDate(floorPdf));
            pairs.add(programMs, floorMs);
            alone.push_back(programMs);
        }
        char target[128];
        std::snprintf(target, sizeof target, "at most %.1f ms, the first PDF with the renderer inside the program",
                      kTargetMs);
        if (!same) {
            std::printf("first PDF of a chart: no figure (no document, or not the renderer's)\n");
            status = 1;
        } else if (fs::exists(renderer)) {
            bench::printPairs("first PDF of a chart, the renderer included", pairs, "ms CPU",
                              " quorvale-pdf alone on the chart's printer bytes", target);
        } else {
            std::printf("first PDF of a chart: %.2f ms CPU, median of %zu runs (target %s)\n", bench::median(alone),
                        alone.size(), target);
        }
    }
    fs::remove_all(d);
    return status;
}
