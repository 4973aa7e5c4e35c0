// What the real program costs on a terminal, each beside its floor:
//  - start to the first menu frame: the CPU time (user + system, from
//    wait4) of a run that is ended as soon as the frame has come, beside
//    floors/first_frame_floor, a bare ncurses program that draws the same
//    frame; the frame is computed from the program's own start on the
//    memory console, and the floor's output must equal the program's byte
//    for byte;
//  - the peak memory (ru_maxrss) of those runs, beside the floor's;
//  - the CPU time used while it waits 10 s at the menu bar (floor: 0), and
//    how often it wakes up meanwhile.
// UTILQV7.OVL from the build's bin directory runs on a pseudo-terminal in a
// temporary directory, with QV7=589 and no configuration; the floor and the
// program run alternately, the ratio taken pair by pair.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "bench_support.h"
#include "platform/console.h"
#include "platform/glyphs.h"
#include "platform/memory_backend.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPairs = 21;
constexpr double kTargetStartRatio = 1.3;
constexpr double kTargetMemoryAboveKb = 1536;

struct Child {
    pid_t pid = -1;
    int master = -1;
    std::string output;
};

// Starts the program on a fresh 80 x 25 pseudo-terminal that is its
// controlling terminal.
Child start(const std::vector<std::string>& argv, const fs::path& directory) {
    Child child;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    std::vector<std::string> words = argv;
    std::vector<char*> args = bench::execArguments(words);
    child.pid = ::forkpty(&child.master, nullptr, nullptr, &size);
    if (child.pid == 0) {
        if (::chdir(directory.c_str()) != 0) ::_exit(126);
        ::setenv("TERM", "xterm-256color", 1);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        ::setenv("QV7", "589", 1);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    return child;
}

// Reads what the child writes until it has been quiet for quietMs after its
// first output (or until it ends).
void drainUntilQuiet(Child& child, int quietMs) {
    char buffer[4096];
    for (;;) {
        pollfd p{child.master, POLLIN, 0};
        if (::poll(&p, 1, child.output.empty() ? 5000 : quietMs) <= 0) break;
        const ssize_t n = ::read(child.master, buffer, sizeof buffer);
        if (n <= 0) break;
        child.output.append(buffer, static_cast<std::size_t>(n));
    }
}

// Keeps the master side drained for the duration.
void drainFor(const Child& child, std::chrono::milliseconds duration) {
    const auto end = Clock::now() + duration;
    char buffer[4096];
    while (Clock::now() < end) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd p{child.master, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(std::max<long long>(1, left))) > 0 &&
            ::read(child.master, buffer, sizeof buffer) <= 0)
            break;
    }
}

// Nanoseconds the process has spent on a CPU (scheduler statistics).
long long cpuNanoseconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    long long onCpu = -1;
    in >> onCpu;
    return onCpu;
}

long long switches(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    long long total = 0;
    while (std::getline(in, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
            total += std::atoll(line.substr(line.find(':') + 1).c_str());
    return total;
}

struct Ended {
    double cpuMs = 0;
    double peakKb = 0;
};

// Ends the child at once (SIGTERM) and reaps it, reading what it writes
// meanwhile.
Ended end(Child& child) {
    ::kill(child.pid, SIGTERM);
    char buffer[4096];
    pollfd p{child.master, POLLIN, 0};
    while (::poll(&p, 1, 200) > 0 && ::read(child.master, buffer, sizeof buffer) > 0) {
    }
    int status = 0;
    rusage usage{};
    ::wait4(child.pid, &status, 0, &usage);
    ::close(child.master);
    Ended e;
    e.cpuMs = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    e.peakKb = static_cast<double>(usage.ru_maxrss);
    return e;
}

// The program's first menu frame as its start leaves it on the memory
// console, the clock set to now: the cells file of the floor.
void writeFirstFrame(const fs::path& cells) {
    auto& console = qv::platform::installMemoryConsole();
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    console.clock = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
    qv::resetProgramState();
    ::setenv("QV7", "589", 1);
    qv::startUp();
    try {
        qv::dispatchOnce();
    } catch (const qv::platform::KeyScriptEnded&) {
        // waiting at the menu bar: the frame is complete
    }
    const auto& screen = qv::platform::screenBuffer();
    std::string bytes;
    for (const auto& cell : screen.cells) {
        const char32_t glyph = qv::platform::glyphOf(cell.ch);
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<char>((glyph >> (8 * k)) & 0xFF));
        bytes.push_back(static_cast<char>(cell.attr));
    }
    bytes.push_back(static_cast<char>(screen.cursorRow));
    bytes.push_back(static_cast<char>(screen.cursorColumn));
    bytes.push_back(static_cast<char>(screen.cursor == qv::platform::CursorShape::Hidden  ? 0
                                      : screen.cursor == qv::platform::CursorShape::Block ? 1
                                                                                          : 2));
    std::ofstream(cells, std::ios::binary) << bytes;
}

}  // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path program = self.parent_path().parent_path() / "bin" / "UTILQV7.OVL";
    const fs::path floor = bench::floorProgram("first_frame_floor");
    for (const auto& file : {program, floor})
        if (!fs::exists(file)) {
            std::fprintf(stderr, "program_costs: %s is missing\n", file.c_str());
            return 1;
        }
    char pattern[] = "/tmp/qvcosts-XXXXXX";
    const fs::path directory = mkdtemp(pattern);
    const fs::path cells = directory / "frame.cells";
    const fs::path old = fs::current_path();
    fs::current_path(directory);

    bench::Pairs startCpu, peaks;
    int differing = 0;
    for (int pair = 0; pair < kPairs + differing && differing < kPairs; ++pair) {
        fs::remove(directory / "CONFIG.QV7");
        writeFirstFrame(cells);
        Child bare = start({floor.string(), cells.string()}, directory);
        drainUntilQuiet(bare, 100);
        const Ended floorRun = end(bare);

        fs::remove(directory / "CONFIG.QV7");
        Child child = start({program.string()}, directory);
        drainUntilQuiet(child, 100);
        const std::string frame = child.output;
        const Ended programRun = end(child);
        // The same frame, unless the clock of the menu bar turned meanwhile.
        if (frame != bare.output) {
            ++differing;
            continue;
        }
        startCpu.add(programRun.cpuMs, floorRun.cpuMs);
        peaks.add(programRun.peakKb, floorRun.peakKb);
    }

    // Idle at the menu bar.
    fs::remove(directory / "CONFIG.QV7");
    Child idle = start({program.string()}, directory);
    drainUntilQuiet(idle, 300);
    const long long cpu0 = cpuNanoseconds(idle.pid);
    const long long switches0 = switches(idle.pid);
    drainFor(idle, std::chrono::seconds(10));
    const double idleCpuMs = static_cast<double>(cpuNanoseconds(idle.pid) - cpu0) / 1e6;
    const long long idleWakeups = switches(idle.pid) - switches0;
    end(idle);
    fs::current_path(old);
    fs::remove_all(directory);

    if (startCpu.size() == 0) {
        std::printf("start_to_first_menu_frame: no figure (the floor's frame never equalled the program's)\n");
        return 1;
    }
    char target[64];
    std::snprintf(target, sizeof target, "%.1f", kTargetStartRatio);
    bench::printPairs("start_to_first_menu_frame, CPU of a run ended at the frame", startCpu, "ms CPU",
                      " first_frame_floor, the same frame byte for byte", target);
    std::printf("peak_memory_at_the_menu: %.0f KiB (floor: %.0f KiB first_frame_floor) %+.0f KiB, median of %zu "
                "pairs (target at most %+.0f KiB)\n",
                bench::median(peaks.program), bench::median(peaks.floor),
                bench::median([&] {
                    std::vector<double> above;
                    for (std::size_t i = 0; i < peaks.size(); ++i) above.push_back(peaks.program[i] - peaks.floor[i]);
                    return above;
                }()),
                peaks.size(), kTargetMemoryAboveKb);
    std::printf("menu_idle_cpu_10s: %.2f ms (floor: 0.00 ms)\n", idleCpuMs);
    std::printf("menu_idle_wakeups_10s: %lld wakeups (floor: 0 wakeups)\n", idleWakeups);
    return 0;
}
