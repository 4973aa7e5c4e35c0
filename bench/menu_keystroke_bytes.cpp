// Bytes that reach the terminal for one Down keystroke in a pull-down menu,
// for a full redraw of a form screen (after a window resize) and for the
// first menu frame, each beside its floor: the same screens drawn by a
// plain ncurses loop in monochrome (the glyphs and reverse video, nothing
// else), so the difference is what the colours and the program cost.
//
// The real start-up and dispatch run on the terminal backend over a
// pseudo-terminal; a second thread types the keys on the master side and
// counts everything the program writes there.
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "app/startup.h"
#include "platform/console.h"
#include "platform/glyphs.h"
#include "platform/terminal_backend.h"

namespace {

using Clock = std::chrono::steady_clock;

// Reads the master side continuously (a full redraw is larger than the
// pseudo-terminal's buffer) and counts the bytes.
struct Drain {
    int master;
    std::atomic<long> bytes{0};
    std::atomic<bool> stop{false};
    std::atomic<Clock::rep> lastRead{0};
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
            lastRead = Clock::now().time_since_epoch().count();
        }
    }
    // Waits until the program has written something and then been quiet for
    // a while (it waits for a key), and returns the bytes since the last call.
    long take() {
        using namespace std::chrono;
        const auto start = Clock::now();
        for (;;) {
            std::this_thread::sleep_for(milliseconds(50));
            const auto last = Clock::time_point(Clock::duration(lastRead.load()));
            const bool wrote = last > start - milliseconds(1000);
            if (Clock::now() - last > milliseconds(200) && (wrote || Clock::now() - start > seconds(2))) break;
        }
        return bytes.exchange(0);
    }
};

int openTerminal(int& master, int& slave, int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    return ::openpty(&master, &slave, nullptr, nullptr, &size);
}

// Monochrome: text darker than its field is reverse video.
constexpr int kLuminance[16] = {0, 7, 39, 47, 20, 27, 40, 67, 33, 40, 73, 80, 53, 60, 93, 100};

void paint(const qv::platform::ScreenBuffer& screen) {
    for (int i = 0; i < qv::platform::kCells; ++i) {
        const auto& cell = screen.cells[static_cast<std::size_t>(i)];
        const bool reverse = kLuminance[(cell.attr >> 4) & 7] > kLuminance[cell.attr & 15];
        wchar_t text[2] = {static_cast<wchar_t>(qv::platform::glyphOf(cell.ch)), L'\0'};
        cchar_t cc;
        setcchar(&cc, text, reverse ? A_REVERSE : A_NORMAL, 0, nullptr);
        mvadd_wch(i / qv::platform::kColumns, i % qv::platform::kColumns, &cc);
    }
}

struct Floors {
    long start = 0, step = 0, redraw = 0;
};

Floors floorBytes(const qv::platform::ScreenBuffer& menu, const qv::platform::ScreenBuffer& afterDown,
                  const qv::platform::ScreenBuffer& form) {
    Floors result;
    int master = -1, slave = -1;
    if (openTerminal(master, slave, 25, 80) != 0) return result;
    {
        Drain drain(master);
        FILE* out = ::fdopen(slave, "w");
        FILE* in = ::fdopen(::dup(slave), "r");
        SCREEN* screen = newterm("xterm-256color", out, in);
        set_term(screen);
        raw();
        noecho();
        leaveok(stdscr, TRUE);
        curs_set(0);
        paint(menu);
        refresh();
        result.start = drain.take();
        paint(afterDown);
        refresh();
        result.step = drain.take();
        paint(form);
        clearok(stdscr, TRUE);
        refresh();
        result.redraw = drain.take();
        endwin();
        drain.take();
        delscreen(screen);
        std::fclose(out);
        std::fclose(in);
    }
    ::close(master);
    return result;
}

void type(int master, const std::string& keys) {
    ssize_t ignored = ::write(master, keys.data(), keys.size());
    (void)ignored;
}

}  // namespace

int main() {
    using namespace qv;
    namespace fs = std::filesystem;
    const fs::path directory = fs::temp_directory_path() / ("qvbench-" + std::to_string(::getpid()));
    fs::create_directories(directory);
    fs::current_path(directory);

    int master = -1, slave = -1;
    if (openTerminal(master, slave, 25, 80) != 0) {
        std::perror("openpty");
        return 1;
    }
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::setenv("QV7", "589", 1);
    ::unsetenv("LINES");
    ::unsetenv("COLUMNS");
    Drain drain(master);

    FILE* out = ::fdopen(slave, "w");
    FILE* in = ::fdopen(::dup(slave), "r");
    platform::installConsole(platform::makeTerminalBackend(out, in, "xterm-256color"));

    long startBytes = 0, stepBytes = 0, redrawBytes = 0;
    platform::ScreenBuffer menu, afterDown, form;
    const pthread_t programThread = ::pthread_self();
    std::thread keyboard([&] {
        startBytes = drain.take();
        menu = platform::screenBuffer();
        type(master, "\x1bOB");  // Down in the Checking menu
        stepBytes = drain.take();
        afterDown = platform::screenBuffer();

        type(master, "dd");  // DOS Portal, Data path change: a form
        drain.take();
        form = platform::screenBuffer();
        winsize larger{};
        larger.ws_row = 30;
        larger.ws_col = 100;
        ::ioctl(master, TIOCSWINSZ, &larger);
        ::pthread_kill(programThread, SIGWINCH);
        redrawBytes = drain.take();
        type(master, "\x1b");  // leaves the form and the function
    });

    startUp();
    dispatchOnce();
    keyboard.join();
    platform::console().suspend();
    drain.take();
    fs::current_path("/");
    fs::remove_all(directory);

    const Floors floors = floorBytes(menu, afterDown, form);
    std::printf("menu_keystroke_bytes: %ld bytes (floor: %ld bytes)\n", stepBytes, floors.step);
    std::printf("form_full_redraw_bytes: %ld bytes (floor: %ld bytes)\n", redrawBytes, floors.redraw);
    std::printf("first_menu_frame_bytes: %ld bytes (floor: %ld bytes)\n", startBytes, floors.start);
    return 0;
}
