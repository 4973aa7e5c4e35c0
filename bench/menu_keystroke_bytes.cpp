// How many bytes reach the terminal for one Down keystroke in a pull-down
// menu, against a full redraw: the terminal backend runs on a pseudo-terminal
// and everything it writes is counted on the master side.
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "frame/program_state.h"
#include "platform/console.h"
#include "platform/terminal_backend.h"
#include "screen/toolkit.h"

namespace {

// Reads the master side continuously (a full redraw is larger than the
// pseudo-terminal's buffer) and counts the bytes.
struct Drain {
    int master;
    std::atomic<long> bytes{0};
    std::atomic<bool> stop{false};
    std::atomic<std::chrono::steady_clock::time_point::rep> lastRead{0};
    std::thread reader;

    explicit Drain(int fd) : master(fd), reader([this] { run(); }) {}
    ~Drain() {
        stop = true;
        reader.join();
    }
    void run() {
        char buffer[4096];
        while (!stop) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            bytes += n;
            lastRead = std::chrono::steady_clock::now().time_since_epoch().count();
        }
    }
    // Waits until the terminal output has been quiet for a while and
    // returns the bytes counted since the last call.
    long take() {
        using namespace std::chrono;
        for (;;) {
            std::this_thread::sleep_for(milliseconds(50));
            auto last = steady_clock::time_point(steady_clock::duration(lastRead.load()));
            if (steady_clock::now() - last > milliseconds(150)) break;
        }
        return bytes.exchange(0);
    }
};

void menuRow(int row, const char* label, bool highlighted) {
    qv::PutText(label, row, 27, 0, 1);
    if (highlighted) qv::PaintArea(row, 27, row, 41, 9, 10);
}

}  // namespace

int main() {
    using namespace qv;
    int master = -1, slave = -1;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        std::perror("openpty");
        return 1;
    }
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::unsetenv("LINES");
    ::unsetenv("COLUMNS");
    Drain drain(master);

    FILE* out = ::fdopen(slave, "w");
    FILE* in = ::fdopen(::dup(slave), "r");
    platform::installConsole(platform::makeTerminalBackend(out, in, "xterm-256color"));

    g.frameShown = 1;
    g.contextLabel = "Utilities Program   ";
    DrawScreenFrame();
    PutText("   Checking    Investment   Utilities    DOS Portal     Setup         Quit", 5, 1, 0, 1);
    PaintArea(5, 29, 5, 39, 9, 10);
    DrawBox(6, 12, 26, 42, 0, 1);
    const char* labels[] = {" iMport data   ", " Export data   ", " Transfer data ", " Graphing      ", " New data disk "};
    for (int i = 0; i < 5; ++i) menuRow(7 + i, labels[i], i == 0);
    PutText(" Import data from data bases and spreadsheets.", 22, 1, 9, 10);
    platform::presentScreen();
    const long full = drain.take();

    // Down: the old row back to normal, the next one highlighted, the help
    // line rewritten.
    PaintArea(7, 27, 7, 41, 0, 1);
    PaintArea(8, 27, 8, 41, 9, 10);
    PutText(" Export data to data bases and spreadsheets.  ", 22, 1, 9, 10);
    platform::presentScreen();
    const long step = drain.take();

    platform::console().suspend();
    drain.take();
    std::printf("menu Down keystroke: %ld bytes (full redraw: %ld bytes)\n", step, full);
    return 0;
}
