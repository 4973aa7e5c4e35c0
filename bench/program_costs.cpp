// What the real program costs on a terminal, each beside its floor:
//  - the time from start to the first menu frame (floor: starting a trivial
//    program on the same kind of terminal and receiving its output);
//  - the CPU time used while it waits 10 s at the menu bar (floor: 0), and
//    how often it wakes up meanwhile;
//  - its peak memory (ru_maxrss) when run to the menu bar and quit (floor: a
//    trivial ncurses program that starts, draws once and ends).
// UTILQV7.OVL from the build's bin directory runs on a pseudo-terminal in a
// temporary directory, with QV7=589 and no configuration.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRuns = 5;

struct Child {
    pid_t pid = -1;
    int master = -1;
    Clock::time_point started;
};

// Starts the program on a fresh 80 x 25 pseudo-terminal that is its
// controlling terminal.
Child start(const std::vector<std::string>& argv, const fs::path& directory) {
    Child child;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    std::vector<char*> args;
    std::vector<std::string> words = argv;
    for (auto& w : words) args.push_back(w.data());
    args.push_back(nullptr);
    child.started = Clock::now();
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
// first output (or until it ends); returns the time of the last byte read.
Clock::time_point drainUntilQuiet(const Child& child, int quietMs) {
    Clock::time_point last{};
    char buffer[4096];
    for (;;) {
        pollfd p{child.master, POLLIN, 0};
        const int timeout = last == Clock::time_point{} ? 5000 : quietMs;
        const int r = ::poll(&p, 1, timeout);
        if (r <= 0) break;
        const ssize_t n = ::read(child.master, buffer, sizeof buffer);
        if (n <= 0) break;
        last = Clock::now();
    }
    return last;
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

long finish(Child& child) {
    int status = 0;
    rusage usage{};
    ::wait4(child.pid, &status, 0, &usage);
    ::close(child.master);
    return usage.ru_maxrss;
}

void type(const Child& child, const char* keys) {
    ssize_t ignored = ::write(child.master, keys, std::strlen(keys));
    (void)ignored;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The trivial ncurses program of the memory floor: this file, run again.
int plainCurses() {
    setlocale(LC_ALL, "");
    initscr();
    raw();
    noecho();
    mvaddstr(0, 0, "ready");
    refresh();
    endwin();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--plain-curses") == 0) return plainCurses();

    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path program = self.parent_path().parent_path() / "bin" / "UTILQV7.OVL";
    if (!fs::exists(program)) {
        std::fprintf(stderr, "program_costs: %s is missing\n", program.c_str());
        return 1;
    }
    const fs::path directory = fs::temp_directory_path() / ("qvcosts-" + std::to_string(::getpid()));
    fs::create_directories(directory);

    std::vector<double> startTimes, floorTimes;
    std::vector<double> peaks, floorPeaks;
    double idleCpuMs = 0;
    long long idleWakeups = 0;
    for (int run = 0; run < kRuns; ++run) {
        fs::remove(directory / "CONFIG.QV7");
        Child child = start({program.string()}, directory);
        const auto firstFrame = drainUntilQuiet(child, 300);
        startTimes.push_back(milliseconds(firstFrame - child.started));
        if (run == 0) {
            const long long cpu0 = cpuNanoseconds(child.pid);
            const long long switches0 = switches(child.pid);
            drainFor(child, std::chrono::seconds(10));
            idleCpuMs = static_cast<double>(cpuNanoseconds(child.pid) - cpu0) / 1e6;
            idleWakeups = switches(child.pid) - switches0;
        }
        type(child, "q");  // the Quit menu
        drainUntilQuiet(child, 200);
        type(child, "\r");
        drainUntilQuiet(child, 200);
        peaks.push_back(static_cast<double>(finish(child)));

        Child trivial = start({"/bin/echo", "ready"}, directory);
        const auto output = drainUntilQuiet(trivial, 100);
        floorTimes.push_back(milliseconds(output - trivial.started));
        finish(trivial);

        Child curses = start({self.string(), "--plain-curses"}, directory);
        drainUntilQuiet(curses, 100);
        floorPeaks.push_back(static_cast<double>(finish(curses)));
    }
    fs::remove_all(directory);

    std::printf("start_to_first_menu_frame: %.1f ms (floor: %.1f ms)\n", median(startTimes), median(floorTimes));
    std::printf("menu_idle_cpu_10s: %.2f ms (floor: 0.00 ms)\n", idleCpuMs);
    std::printf("menu_idle_wakeups_10s: %lld wakeups (floor: 0 wakeups)\n", idleWakeups);
    std::printf("peak_memory_menu_and_quit: %.0f KiB (floor: %.0f KiB)\n", median(peaks), median(floorPeaks));
    return 0;
}
