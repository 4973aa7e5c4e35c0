// What the data benchmarks share: the checking file they work on, the C
// floor programs of build/bench/floors/ run as whole processes, and small
// file and statistics helpers.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "data/record.h"

namespace bench {

namespace fs = std::filesystem;

// The largest file a graph takes, and the largest source a transfer into an
// empty file takes (nextRecord 32697 at most).
constexpr long kRecords = 32698;
constexpr long kTransferRecords = 32694;

// Record i (from 0) of the benchmark file: three years in date order
// (01/01/89 to 12/28/91) in blocks of ten records of one date: a check
// (every fourth block cleared), a deposit, a check split in two parts and
// its main record, a withdrawal, a cash purchase, interest, a monthly budget
// level and another check; three sub-accounts and five purchase groups by
// block. The records are as an import stores them (quantity the record
// number, print mark N), so that an import of their export gives them back.
inline qv::record benchRecord(long i) {
    const long block = i / 10, position = i % 10, base = block * 10;
    const long inYear = base % 10900;
    auto cents = [](long k) { return static_cast<double>((k * 7919) % 250000 + 100) / 100.0; };
    qv::record r;
    static constexpr char kKinds[] = {'C', 'D', 'S', 'S', 'C', 'W', 'P', 'I', 'B', 'C'};
    r.kind = kKinds[position];
    r.year = static_cast<std::uint8_t>(89 + base / 10900);
    r.month = static_cast<std::uint8_t>(1 + inYear / 909);
    r.day = static_cast<std::uint8_t>(1 + inYear % 909 / 33);
    r.markA = r.kind == 'B' ? 'M' : (r.kind == 'C' && block % 4 == 0) ? 'Y' : 'N';
    r.markB = r.kind == 'P' || r.kind == 'B' ? 'Y' : 'N';
    if (position == 0) r.checkNumber = static_cast<float>(1000 + 3 * block);
    if (position >= 2 && position <= 4) r.checkNumber = static_cast<float>(1001 + 3 * block);
    if (position == 9) r.checkNumber = static_cast<float>(1002 + 3 * block);
    r.groupNumber = static_cast<std::uint8_t>(1 + block % 5);
    r.amount = position == 4 ? cents(i - 2) + cents(i - 1) : cents(i);
    r.payee = position == 2 || position == 3 ? "Split part" : "Payee number " + std::to_string(i);
    r.payee.resize(qv::kPayeeLength, ' ');
    r.mainKind = position == 2 || position == 3 ? 'C' : position == 4 ? 'S' : ' ';
    r.quantity = static_cast<double>(i + 3);
    r.printMark = 'N';
    r.subAccount = static_cast<std::uint8_t>(1 + block % 3);
    return r;
}

// A checking data file of n records after the two header records.
inline void writeCheckingFile(const fs::path& path, long n) {
    std::string image(2 * qv::kRecordLength, '\0');
    image.reserve(static_cast<std::size_t>(n + 2) * qv::kRecordLength);
    for (long i = 0; i < n; ++i) image += qv::encodeRecord(benchRecord(i));
    std::ofstream(path, std::ios::binary) << image;
}

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool sameBytes(const fs::path& a, const fs::path& b) {
    return fs::exists(a) && fs::exists(b) && readFile(a) == readFile(b);
}

inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Paired runs: the floor and the program run alternately, and the ratio is
// taken pair by pair, so that a drift of the machine's speed during the
// benchmark moves both sides of a ratio alike. The figures printed are the
// medians of each side and the median of the ratios.
struct Pairs {
    std::vector<double> program, floor;

    void add(double programValue, double floorValue) {
        program.push_back(programValue);
        floor.push_back(floorValue);
    }
    std::size_t size() const { return program.size(); }
    double ratio() const {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < program.size(); ++i)
            if (floor[i] > 0) ratios.push_back(program[i] / floor[i]);
        return median(ratios);
    }
};

// "NAME: 1.23 ms CPU (floor: 0.98 ms CPU NOTE) ratio 1.26, median of 7 pairs (target 2)"
inline void printPairs(const std::string& name, const Pairs& p, const char* unit, const std::string& floorNote,
                       const std::string& target, int precision = 2) {
    std::printf("%s: %.*f %s (floor: %.*f %s%s) ratio %.2f, median of %zu pairs%s%s%s\n", name.c_str(), precision,
                median(p.program), unit, precision, median(p.floor), unit, floorNote.c_str(), p.ratio(), p.size(),
                target.empty() ? "" : " (target ", target.c_str(), target.empty() ? "" : ")");
}

// The floor programs sit in floors/ beside the benchmark programs.
inline fs::path floorProgram(const char* name) {
    return fs::read_symlink("/proc/self/exe").parent_path() / "floors" / name;
}

// One run of a floor program (or any other): its CPU time (user + system of
// the whole process, from wait4), its exit status and what it printed.
struct FloorRun {
    double cpuMs = 0;
    int status = -1;
    std::string output;
};

// The argv of an exec: pointers into `words`, which must outlive them.
inline std::vector<char*> execArguments(std::vector<std::string>& words) {
    std::vector<char*> args;
    for (auto& w : words) args.push_back(w.data());
    args.push_back(nullptr);
    return args;
}

// `input`, when given, is its standard input.
inline FloorRun runFloor(const std::vector<std::string>& argv, const fs::path& input = {}) {
    FloorRun run;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return run;
    std::vector<std::string> words = argv;
    std::vector<char*> args = execArguments(words);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!input.empty()) {
            const int in = ::open(input.c_str(), O_RDONLY);
            if (in < 0) ::_exit(126);
            ::dup2(in, 0);
        }
        ::dup2(pipeEnds[1], 1);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid) {
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        run.cpuMs = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                    static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    }
    if (run.status != 0) std::fprintf(stderr, "%s ended with status %d\n", argv[0].c_str(), run.status);
    return run;
}

// The number after `label` in a floor's output (0 when missing).
inline double printedNumber(const std::string& output, const std::string& label) {
    const std::size_t at = output.find(label);
    if (at == std::string::npos) return 0;
    std::istringstream in(output.substr(at + label.size()));
    double value = 0;
    in >> value;
    return value;
}

}  // namespace bench
