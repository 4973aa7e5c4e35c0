// What each report of quorvale-data costs, as a whole process, beside its
// floor: report_floor of bench/floors/, a plain C program that prints the
// same text from the same directory. The directory holds the benchmark's
// checking file (bench_support.h) as account 1, with names for its
// sub-accounts and groups and a start record of each sub-account whose
// balance the records do not reach (so that the journal carries opening
// balances). Program and floor run alternately, each pair's CPU times
// (user + system from wait4) give a ratio, and the figure is the median
// ratio; a pair whose outputs differ by a byte gives no figure. The peak
// memory of the program (VmHWM, read as it is about to exit) on 1,000 and
// on 32,698 records shows that each report streams.
#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "data/data_files.h"
#include "data/name_files.h"
#include "data/record.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPairs = 11;
constexpr long kSmall = 1000;
constexpr double kTargetRatio = 1.5;
constexpr long kTargetGrowthKb = 1024;

std::string nameFile(const std::vector<std::string>& names) {
    auto padded = [](std::string s) {
        s.resize(qv::kNameLength, ' ');
        return s;
    };
    std::string bytes = padded(std::to_string(names.size() + 3)) + padded("");
    for (const auto& n : names) bytes += padded(n);
    return bytes;
}

void writeDirectory(const fs::path& d, long records) {
    fs::create_directories(d);
    bench::writeCheckingFile(d / "7CHECK1.DAT", records);
    std::ofstream(d / "ACCOUNT.QV7", std::ios::binary) << "\"Household\"\r\n\"Business\"\r\n";
    std::ofstream(d / "7SUBNM1.DAT", std::ios::binary) << nameFile({"Joint", "Savings", "Holiday"});
    std::ofstream(d / "7GROUP1.DAT", std::ios::binary) << nameFile({"Groceries", "Housing", "Salary", "Car", "Leisure"});
    std::string start;
    for (int sub = 1; sub <= 3; ++sub) {
        std::string image(qv::kRecordLength, '\0');
        image[0] = qv::kStartRecordMark;
        qv::putDouble(image, qv::offset::amount, 1000.0 * sub);
        std::string date = "06/30/89";
        date.resize(qv::kPayeeLength, ' ');
        image.replace(qv::offset::payee, qv::kPayeeLength, date);
        start += image;
    }
    std::ofstream(d / "7INITC1.DAT", std::ios::binary) << start;
}

// The peak resident memory (VmHWM, kB) of one run, read at ptrace's exit
// event: the memory of the program after its exec alone, not that of the
// copy of this process that it was forked from.
long peakOfRun(const std::vector<std::string>& argv) {
    std::vector<std::string> words = argv;
    std::vector<char*> args = bench::execArguments(words);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::execv(args[0], args.data());  // stops at the exec
        ::_exit(127);
    }
    long peak = -1;
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return peak;
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT));
    ::ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    while (::waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
        int signal = WSTOPSIG(status);
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            std::ifstream in("/proc/" + std::to_string(pid) + "/status");
            for (std::string line; std::getline(in, line);)
                if (line.rfind("VmHWM:", 0) == 0) peak = std::atol(line.c_str() + 6);
            signal = 0;
        } else if (signal == SIGTRAP) {
            signal = 0;
        }
        ::ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? peak : -1;
}

fs::path program() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "quorvale-data"; }

int failures = 0;

void measure(const std::string& report, const fs::path& small, const fs::path& large) {
    std::vector<double> ratios, cpu, floorCpu;
    long peakSmall = 0, peakLarge = 0;
    for (int pair = 0; pair < kPairs; ++pair) {
        const bench::FloorRun p = bench::runFloor({program().string(), report, large.string()});
        const bench::FloorRun f = bench::runFloor({bench::floorProgram("report_floor").string(), report, large.string()});
        if (p.status != 0 || f.status != 0 || p.output != f.output || p.output.empty()) {
            std::printf("%s: no figure (%s)\n", report.c_str(),
                        p.status != 0 || f.status != 0 ? "a run failed" : "the output is not the floor's");
            ++failures;
            return;
        }
        ratios.push_back(p.cpuMs / f.cpuMs);
        cpu.push_back(p.cpuMs);
        floorCpu.push_back(f.cpuMs);
    }
    for (int run = 0; run < 3; ++run) {
        peakSmall = std::max(peakSmall, peakOfRun({program().string(), report, small.string()}));
        peakLarge = std::max(peakLarge, peakOfRun({program().string(), report, large.string()}));
    }
    if (peakSmall <= 0 || peakLarge <= 0) {
        std::printf("%s: no memory figure (a traced run failed)\n", report.c_str());
        ++failures;
    }
    const double ratio = bench::median(ratios);
    std::printf("%s, %ld records: %.1f ms CPU (floor: %.1f ms CPU) ratio %.2f, median of %d pairs (target %.1f)%s\n",
                report.c_str(), bench::kRecords, bench::median(cpu), bench::median(floorCpu), ratio, kPairs,
                kTargetRatio, ratio > kTargetRatio ? " OVER THE TARGET" : "");
    std::printf("%s, peak memory: %ld kB at %ld records, %ld kB at %ld records: growth %ld kB (target %ld kB)%s\n",
                report.c_str(), peakSmall, kSmall, peakLarge, bench::kRecords, peakLarge - peakSmall, kTargetGrowthKb,
                peakLarge - peakSmall > kTargetGrowthKb ? " OVER THE TARGET" : "");
}

}  // namespace

int main() {
    char pattern[] = "/tmp/qvbench-reports-XXXXXX";
    const fs::path d = mkdtemp(pattern);
    const fs::path small = d / "small", large = d / "large";
    writeDirectory(small, kSmall);
    writeDirectory(large, bench::kRecords);
    for (const char* report : {"journal", "beancount", "csv", "check", "list"}) measure(report, small, large);
    fs::remove_all(d);
    return failures == 0 ? 0 : 1;
}
