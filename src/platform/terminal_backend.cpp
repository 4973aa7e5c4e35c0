#include "platform/terminal_backend.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <signal.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/glyphs.h"

// Last: term.h names every terminfo capability as a macro, and one of them
// would hide the backend's tone().
#include <term.h>
#undef tone

namespace qv::platform {

namespace {

std::string extended(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

constexpr int kDosToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// Brightness of the DOS colours (percent), for monochrome terminals.
constexpr int kLuminance[16] = {0, 7, 39, 47, 20, 27, 40, 67, 33, 40, 73, 80, 53, 60, 93, 100};

// ---- restoring the terminal ------------------------------------------------
//
// One terminal per process. The normal way back is endwin(), once; a fatal
// signal cannot call ncurses, so it writes reset strings prepared at start
// and puts back the terminal modes saved before ncurses changed them. It
// does so in curses mode and also while the terminal is handed over: by the
// time such a signal gets here the program has ended its children, and one
// ended by force may have left the other screen, keypad mode or a hidden
// cursor behind. The cursor style is not part of what endwin() puts back:
// once the program has set one, its reset goes out before endwin().

struct RestoreState {
    volatile sig_atomic_t cursesActive = 0;
    volatile sig_atomic_t handedOver = 0;
    // Stopped (Ctrl-Z) with the terminal given back, and its screen to be
    // drawn whole once it has been taken again.
    volatile sig_atomic_t stopped = 0;
    volatile sig_atomic_t redrawPending = 0;
    int inFd = -1;
    int outFd = -1;
    bool haveModes = false;
    struct termios modes{};
    struct termios programModes{};  // the program's, while it is stopped
    char reset[512] = {};
    std::size_t resetLength = 0;
    char retake[128] = {};  // the other screen and keypad mode again
    std::size_t retakeLength = 0;
    std::string styleReset;  // empty when the terminal has no cursor styles
    bool styleSet = false;
};
RestoreState restoreState;

void writeToTerminal(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(restoreState.outFd, bytes.data(), bytes.size());
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void restoreTerminal() {
    if (!restoreState.cursesActive) return;
    restoreState.cursesActive = 0;
    if (restoreState.styleSet) writeToTerminal(restoreState.styleReset);
    restoreState.styleSet = false;
    endwin();
}

void shrinkBack();

extern "C" void restoreAtExit() {
    restoreTerminal();
    shrinkBack();
}

// The terminal modes, from a signal handler: never stopped for it (SIGTTOU)
// should a child's process group still hold the terminal.
void setModes(const struct termios& modes) {
    struct sigaction ignore{}, old{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGTTOU, &ignore, &old);
    ::tcsetattr(restoreState.inFd, TCSANOW, &modes);
    ::sigaction(SIGTTOU, &old, nullptr);
}

void writeRaw(const char* bytes, std::size_t length) {
    if (length == 0) return;
    ssize_t ignored = ::write(restoreState.outFd, bytes, length);
    (void)ignored;
}

void giveTerminalBack() {
    writeRaw(restoreState.reset, restoreState.resetLength);
    if (restoreState.haveModes) setModes(restoreState.modes);
}

void setDefault(int signal) {
    struct sigaction sa{};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    ::sigaction(signal, &sa, nullptr);
}

extern "C" void onFatalSignal(int signal) {
    if (restoreState.cursesActive || restoreState.handedOver || restoreState.stopped) {
        restoreState.cursesActive = 0;
        restoreState.handedOver = 0;
        restoreState.stopped = 0;
        giveTerminalBack();
    }
    // Raised again with its default action, the signal ends the program as
    // it would have (a fault once the handler returns, for one the program
    // caused).
    setDefault(signal);
    ::raise(signal);
}

void installHandler(int signal, void (*handler)(int), int flags = 0);

// Ctrl-Z: the terminal goes back to the shell as it was, and the program
// stops as it would have.
extern "C" void onStopSignal(int signal) {
    const int savedErrno = errno;
    if (restoreState.cursesActive && !restoreState.stopped) {
        ::tcgetattr(restoreState.inFd, &restoreState.programModes);
        restoreState.stopped = 1;
        giveTerminalBack();
    }
    setDefault(signal);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    // Here once continued.
    installHandler(signal, onStopSignal);
    errno = savedErrno;
}

// fg: the program takes the terminal again and draws its screen whole. In
// the background (bg) the terminal stays the shell's until a later fg.
extern "C" void onContinueSignal(int) {
    const int savedErrno = errno;
    if (restoreState.stopped && ::tcgetpgrp(restoreState.inFd) == ::getpgrp()) {
        setModes(restoreState.programModes);
        writeRaw(restoreState.retake, restoreState.retakeLength);
        restoreState.stopped = 0;
        restoreState.redrawPending = 1;
    }
    errno = savedErrno;
}

void installHandler(int signal, void (*handler)(int), int flags) {
    struct sigaction sa{};
    sa.sa_handler = handler;
    sa.sa_flags = flags;
    sigemptyset(&sa.sa_mask);
    ::sigaction(signal, &sa, nullptr);
}

// A fault caused by a stack overflow has no stack left for its handler.
void useSignalStack() {
    static std::array<char, 64 * 1024> stack;
    stack_t alternate{};
    alternate.ss_sp = stack.data();
    alternate.ss_size = stack.size();
    ::sigaltstack(&alternate, nullptr);
}

void installSignalHandlers() {
    useSignalStack();
    for (int s : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTSTP}) {
        struct sigaction old{};
        ::sigaction(s, nullptr, &old);
        if (old.sa_handler == SIG_IGN) continue;  // e.g. started under nohup
        if (s == SIGTSTP) {
            installHandler(s, onStopSignal);
        } else {
            installHandler(s, onFatalSignal, SA_ONSTACK);
        }
    }
    installHandler(SIGCONT, onContinueSignal);
}

bool capable(const char* capability) {
    return capability != nullptr && capability != reinterpret_cast<const char*>(-1);
}

// A terminfo string without its padding marks ("$<5>").
std::string withoutPadding(const char* value) {
    std::string bytes;
    if (!capable(value)) return bytes;
    for (const char* p = value; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* close = std::strchr(p, '>');
            if (close) {
                p = close;
                continue;
            }
        }
        bytes.push_back(*p);
    }
    return bytes;
}

void appendReset(const std::string& bytes) {
    for (char c : bytes)
        if (restoreState.resetLength + 1 < sizeof restoreState.reset)
            restoreState.reset[restoreState.resetLength++] = c;
}

void appendCapability(const char* name) { appendReset(withoutPadding(tigetstr(name))); }

// What fg sends to take the terminal again after Ctrl-Z.
void appendRetake(const std::string& bytes) {
    for (char c : bytes)
        if (restoreState.retakeLength + 1 < sizeof restoreState.retake)
            restoreState.retake[restoreState.retakeLength++] = c;
}

// Cursor styles (the DECSCUSR parameters of terminfo's extended "Ss"): the
// blinking block and the blinking underline, because the cursor of the PC's
// text screen always blinked; its shapes were a block in insert mode and an
// underline in overwrite mode.
constexpr int kBlockStyle = 1;
constexpr int kUnderlineStyle = 3;

bool localeIsUtf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
}

constexpr char kNotice[] = "Please enlarge the window to at least 80 x 25";

// ---- growing a small window ------------------------------------------------
//
// A window smaller than 80 x 25 is first asked to grow (the xterm window
// operation "resize the text area", CSI 8 ; rows ; columns t, which a
// terminal that does not know it ignores). At exit the size it had is
// asked for again, unless the window was resized since it grew; a fatal
// signal asks for it in any case (with the reset bytes). A program started
// in place of this one (the hand-off to a sibling keeps the process) takes
// that over through QV7WINDOW; the value names the process, so that a
// shell or another program started from here leaves it alone.

constexpr char kGrowthVariable[] = "QV7WINDOW";
constexpr int kGrowWaitMs = 500;

struct WindowGrowth {
    bool grown = false;
    int height = 0, width = 0;            // the size before, rows and columns
    int grownHeight = 0, grownWidth = 0;  // the size it grew to
};
WindowGrowth growth;

std::string resizeRequest(int height, int width) {
    return "\x1b[8;" + std::to_string(height) + ";" + std::to_string(width) + "t";
}

void noteGrowth(const WindowGrowth& g) {
    growth = g;
    // Ctrl-Z gives the shell its window back at the old size; fg grows it again.
    appendReset(resizeRequest(g.height, g.width));
    appendRetake(resizeRequest(g.grownHeight, g.grownWidth));
    char value[80];
    std::snprintf(value, sizeof value, "%ld %d %d %d %d", static_cast<long>(::getpid()), g.height, g.width,
                  g.grownHeight, g.grownWidth);
    ::setenv(kGrowthVariable, value, 1);
}

// The growth of the program this process replaced, if any.
void takeOverGrowth() {
    const char* value = std::getenv(kGrowthVariable);
    if (!value) return;
    long pid = 0;
    WindowGrowth g;
    g.grown = std::sscanf(value, "%ld %d %d %d %d", &pid, &g.height, &g.width, &g.grownHeight, &g.grownWidth) == 5 &&
              pid == static_cast<long>(::getpid()) && g.height > 0 && g.width > 0;
    if (g.grown) noteGrowth(g);
}

void shrinkBack() {
    if (!growth.grown) return;
    growth.grown = false;
    struct winsize size{};
    if (::ioctl(restoreState.outFd, TIOCGWINSZ, &size) == 0 && size.ws_row == growth.grownHeight &&
        size.ws_col == growth.grownWidth)
        writeToTerminal(resizeRequest(growth.height, growth.width));
}

// How a DOS attribute is shown: ANSI colours (none on a monochrome
// terminal), bold for the bright foregrounds a terminal of fewer than 16
// colours lacks, and on a monochrome one reverse video for text darker than
// its field.
struct Look {
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool reverse = false;
    bool blink = false;
};

Look lookOf(unsigned char attribute, bool colour, int colours) {
    const TerminalColour t = terminalColour(attribute);
    Look look;
    if (!colour) {
        const int fg = attribute & 15;
        const int bg = (attribute >> 4) & 7;
        look.reverse = kLuminance[bg] > kLuminance[fg];
        look.bold = fg >= 8;
    } else {
        look.foreground = t.foreground;
        look.background = t.background;
        if (colours < 16 && look.foreground >= 8) {
            look.bold = true;
            look.foreground -= 8;
        }
    }
    look.blink = t.blink;
    return look;
}

// The terminfo strings that show a look, from the normal attributes on.
std::string lookSequence(const Look& look) {
    std::string bytes = withoutPadding(tigetstr("sgr0"));
    if (look.bold) bytes += withoutPadding(tigetstr("bold"));
    if (look.reverse) bytes += withoutPadding(tigetstr("rev"));
    if (look.blink) bytes += withoutPadding(tigetstr("blink"));
    const char* foreground = tigetstr("setaf");
    const char* background = tigetstr("setab");
    if (look.foreground >= 0 && capable(foreground)) bytes += withoutPadding(tiparm(foreground, look.foreground));
    if (look.background >= 0 && capable(background)) bytes += withoutPadding(tiparm(background, look.background));
    return bytes;
}

// A terminal that cannot place the cursor (TERM=dumb, a printing terminal)
// would show the frame as one run of text. Such a terminal is refused before
// ncurses takes it over, with one line on standard error; looking it up in
// the terminal database writes nothing to it.
void refuseUnusableTerminal(const char* termType, int outFd) {
    const char* term = termType && *termType ? termType : std::getenv("TERM");
    int status = 0;
    const char* missing = nullptr;
    if (setupterm(termType && *termType ? termType : nullptr, outFd, &status) != OK) {
        missing = status == 1   ? "it is a printing terminal (terminfo capability \"hc\")"
                  : status == 0 ? "it is not in the terminal database, or too generic"
                                : "no terminal database was found";
    } else {
        if (!capable(tigetstr("cup"))) missing = "it cannot move the cursor (terminfo capability \"cup\" missing)";
        del_curterm(cur_term);
    }
    if (!missing) return;
    std::fprintf(stderr, "Cannot use the terminal type \"%s\": %s.\n", term ? term : "", missing);
    std::exit(1);
}

// The terminal's suspend key (Ctrl-Z) stops the program as in any other
// one; the interrupt and quit keys stay keys of the program.
void keepSuspendKey() {
    struct termios modes{};
    if (::tcgetattr(restoreState.inFd, &modes) != 0 || modes.c_cc[VSUSP] == _POSIX_VDISABLE) return;
    modes.c_lflag |= ISIG;
    modes.c_cc[VINTR] = _POSIX_VDISABLE;
    modes.c_cc[VQUIT] = _POSIX_VDISABLE;
    ::tcsetattr(restoreState.inFd, TCSANOW, &modes);
}

// ---- the backend -----------------------------------------------------------

class TerminalConsole final : public ConsoleBackend {
public:
    TerminalConsole(FILE* out, FILE* in, const char* termType) {
        refuseUnusableTerminal(termType, ::fileno(out));
        std::setlocale(LC_ALL, "");
        utf8_ = localeIsUtf8();

        out_ = out;
        restoreState.inFd = ::fileno(in);
        restoreState.outFd = ::fileno(out);
        restoreState.haveModes = ::tcgetattr(restoreState.inFd, &restoreState.modes) == 0;
        // Installed before ncurses starts, so that ncurses keeps ours.
        installSignalHandlers();
        static bool exitHookInstalled = false;
        if (!exitHookInstalled) {
            std::atexit(restoreAtExit);
            exitHookInstalled = true;
        }

        screen_ = newterm(termType && *termType ? termType : nullptr, out, in);
        if (!screen_) {
            const char* term = termType && *termType ? termType : std::getenv("TERM");
            std::fprintf(stderr, "Cannot use the terminal type \"%s\".\n", term ? term : "");
            std::exit(1);
        }
        set_term(screen_);
        restoreState.cursesActive = 1;
        raw();
        noecho();
        nonl();
        keepSuspendKey();
        def_prog_mode();  // what ncurses puts back after a hand-over
        intrflush(stdscr, FALSE);
        keypad(stdscr, TRUE);
        meta(stdscr, TRUE);
        set_escdelay(25);
        colour_ = has_colors();
        if (colour_) start_color();

        // Without "Ss" the cursor shape is left to cvvis and cnorm; without
        // "Se" the style's own parameter 0 puts the terminal's default back.
        const char* setStyle = tigetstr("Ss");
        if (capable(setStyle)) {
            blockStyle_ = withoutPadding(tiparm(setStyle, kBlockStyle));
            underlineStyle_ = withoutPadding(tiparm(setStyle, kUnderlineStyle));
            const char* resetStyle = tigetstr("Se");
            restoreState.styleReset = withoutPadding(capable(resetStyle) ? resetStyle : tiparm(setStyle, 0));
        }

        appendCapability("sgr0");
        appendCapability("cnorm");
        appendReset(restoreState.styleReset);
        appendCapability("rmkx");
        appendCapability("rmcup");
        for (const char* name : {"smcup", "smkx"}) appendRetake(withoutPadding(tigetstr(name)));

        takeOverGrowth();
        growWindow();
    }

    ~TerminalConsole() override { restoreTerminal(); }

    void suspendShowing(const ScreenBuffer& buffer) override {
        const bool wasActive = restoreState.cursesActive;
        suspend();
        if (wasActive) writeToTerminal(screenForShell(buffer));
    }

    void present(const ScreenBuffer& buffer) override {
        last_ = buffer;
        // Stopped in the background, the terminal is the shell's.
        if (restoreState.cursesActive && !restoreState.stopped) draw();
    }

    std::string readKey(int timeoutMs) override {
        if (!restoreState.cursesActive) resume();
        if (restoreState.redrawPending) draw();
        const auto start = std::chrono::steady_clock::now();
        wtimeout(stdscr, timeoutMs < 0 ? -1 : timeoutMs);
        wint_t ch = 0;
        const int r = wget_wch(stdscr, &ch);
        // Continued after a stop while it waited.
        if (restoreState.redrawPending) draw();
        if (r == ERR) {
            noteEmptyRead(start, timeoutMs);
            return "";
        }
        quickFailures_ = 0;
        if (r == KEY_CODE_YES) {
            if (ch == KEY_RESIZE) {
                fullRedraw_ = true;
                draw();
                return "";
            }
            const char* name = keyname(static_cast<int>(ch));
            return decodeKey(CursesKey{true, static_cast<int>(ch), name ? name : ""});
        }
        if (ch == 27) {
            const std::string sequence = pendingSequence();
            if (!sequence.empty()) return decodeEscapeSequence(sequence);
        }
        return decodeKey(CursesKey{false, static_cast<int>(ch), {}});
    }

    void tone(int frequency, double ticks) override {
        if (frequency < 20000 && restoreState.cursesActive) beep();
        const double ms = std::max(0.0, ticks) / 18.2 * 1000.0;
        napms(static_cast<int>(std::lround(ms)));
    }

    ClockTime now() override {
        std::time_t t = std::time(nullptr);
        std::tm local{};
        localtime_r(&t, &local);
        return ClockTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                         local.tm_hour,        local.tm_min,     local.tm_sec};
    }

    void suspend() override {
        if (!restoreState.cursesActive) return;
        def_prog_mode();
        restoreTerminal();
        restoreState.handedOver = 1;
    }

    void resume() override {
        if (restoreState.cursesActive) return;
        reset_prog_mode();
        restoreState.cursesActive = 1;
        restoreState.handedOver = 0;
        keypad(stdscr, TRUE);
        clearok(curscr, TRUE);
        fullRedraw_ = true;
        shownVisibility_ = -1;
        shownStyle_ = CursorShape::Hidden;
        draw();
    }

    [[noreturn]] void endProgram(int exitCode) override {
        restoreTerminal();
        std::exit(exitCode);
    }

private:
    struct Style {
        bool known = false;
        attr_t attrs = A_NORMAL;
        int pair = 0;
    };

    const Style& styleOf(unsigned char attribute) {
        Style& s = styles_[attribute];
        if (s.known) return s;
        const Look look = lookOf(attribute, colour_, COLORS);
        s.attrs = (look.bold ? A_BOLD : A_NORMAL) | (look.reverse ? A_REVERSE : A_NORMAL) |
                  (look.blink ? A_BLINK : A_NORMAL);
        if (colour_) {
            s.pair = alloc_pair(look.foreground, look.background);
            if (s.pair < 0) s.pair = 0;
        }
        s.known = true;
        return s;
    }

    void putCell(int row, int column, const Cell& cell) {
        const Style& s = styleOf(cell.attr);
        wchar_t text[2] = {utf8_ ? static_cast<wchar_t>(glyphOf(cell.ch)) : static_cast<wchar_t>(asciiFallback(cell.ch)),
                           L'\0'};
        cchar_t cc;
        int pair = s.pair;
        setcchar(&cc, text, s.attrs, 0, &pair);
        // The bottom-right cell cannot advance the cursor; ncurses reports
        // that as an error after it has placed the character.
        mvwadd_wch(stdscr, row, column, &cc);
    }

    // Shows or hides the cursor; only a change of what the terminal shows
    // is sent. With cursor styles the shape is the style, otherwise curs_set
    // 2 (very visible) stands for the block.
    void setCursor(CursorShape shape) {
        const bool styled = !blockStyle_.empty();
        const int visibility = shape == CursorShape::Hidden ? 0 : (styled || shape == CursorShape::Underline ? 1 : 2);
        if (visibility != shownVisibility_) {
            curs_set(visibility);
            shownVisibility_ = visibility;
            // cnorm may take the blinking back (xterm's holds "\E[?12l"),
            // so the style is sent again after it.
            if (visibility != 0) shownStyle_ = CursorShape::Hidden;
        }
        if (!styled || shape == CursorShape::Hidden || shape == shownStyle_) return;
        std::fflush(out_);
        writeToTerminal(shape == CursorShape::Block ? blockStyle_ : underlineStyle_);
        shownStyle_ = shape;
        restoreState.styleSet = true;
    }

    // The terminal cleared, then the buffer's rows down to the last one
    // that is not blank, each up to its last character that is not blank,
    // in their colours; the cursor ends at the start of the next row.
    std::string screenForShell(const ScreenBuffer& buffer) {
        auto blank = [](const Cell& cell) { return cell.ch == ' ' || cell.ch == 0; };
        std::string out = withoutPadding(tigetstr("clear"));
        if (out.empty()) out = withoutPadding(tiparm(tigetstr("cup"), 0, 0)) + withoutPadding(tigetstr("ed"));
        int last = 0;
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kColumns; ++c)
                if (!blank(buffer.at(r, c))) last = r;
        for (int r = 1; r <= last; ++r) {
            int end = kColumns;
            while (end > 0 && blank(buffer.at(r, end))) --end;
            int shown = -1;  // the attribute in force, -1 the normal one
            for (int c = 1; c <= end; ++c) {
                const Cell& cell = buffer.at(r, c);
                if (cell.attr != shown) {
                    out += lookSequence(lookOf(cell.attr, colour_, COLORS));
                    shown = cell.attr;
                }
                if (utf8_) {
                    appendUtf8(out, glyphOf(cell.ch));
                } else {
                    out.push_back(asciiFallback(cell.ch));
                }
            }
            if (shown >= 0) out += withoutPadding(tigetstr("sgr0"));
            out += "\r\n";
        }
        return out;
    }

    // Asks a window smaller than 80 x 25 (in either direction) to grow and
    // waits briefly for the resize; keys typed meanwhile are dropped.
    void growWindow() {
        if (LINES >= kRows && COLS >= kColumns) return;
        WindowGrowth g;
        g.height = LINES;
        g.width = COLS;
        writeToTerminal(resizeRequest(std::max(LINES, kRows), std::max(COLS, kColumns)));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGrowWaitMs);
        while (LINES < kRows || COLS < kColumns) {
            const auto start = std::chrono::steady_clock::now();
            const int left = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(deadline - start).count());
            if (left <= 0) break;
            wtimeout(stdscr, left);
            wint_t ch = 0;
            if (wget_wch(stdscr, &ch) == ERR) noteEmptyRead(start, left);
        }
        if (LINES == g.height && COLS == g.width) return;
        g.grown = true;
        g.grownHeight = LINES;
        g.grownWidth = COLS;
        noteGrowth(g);
    }

    // Until the window holds 80 x 25 cells only the notice is shown, with
    // the size the window has, over as many rows as it takes; keys typed
    // meanwhile are dropped.
    void waitForSize() {
        while (LINES < kRows || COLS < kColumns) {
            werase(stdscr);
            const std::string notice =
                std::string(kNotice) + " (it is " + std::to_string(COLS) + " x " + std::to_string(LINES) + ")";
            const int width = std::max(1, COLS);
            for (int row = 0; row < LINES && row * width < static_cast<int>(notice.size()); ++row)
                mvwaddnstr(stdscr, row, 0, notice.c_str() + row * width, width);
            setCursor(CursorShape::Hidden);
            wrefresh(stdscr);
            wtimeout(stdscr, -1);
            wint_t ch = 0;
            const auto start = std::chrono::steady_clock::now();
            if (wget_wch(stdscr, &ch) == ERR) noteEmptyRead(start, 1000);
            fullRedraw_ = true;
        }
    }

    void draw() {
        if (restoreState.redrawPending) {
            // The terminal showed the shell meanwhile.
            restoreState.redrawPending = 0;
            clearok(curscr, TRUE);
            fullRedraw_ = true;
            shownVisibility_ = -1;
            shownStyle_ = CursorShape::Hidden;
        }
        waitForSize();
        bool changed = fullRedraw_;
        if (fullRedraw_) {
            werase(stdscr);
            clearok(stdscr, TRUE);
        }
        for (int i = 0; i < kCells; ++i) {
            const Cell& cell = last_.cells[static_cast<std::size_t>(i)];
            if (fullRedraw_ || !(cell == shown_[static_cast<std::size_t>(i)])) {
                putCell(i / kColumns, i % kColumns, cell);
                changed = true;
            }
        }
        shown_ = last_.cells;
        fullRedraw_ = false;
        // Nothing to send: a refresh would only look at the keyboard and set
        // the stop signal's disposition twice, on every push during long work.
        const bool cursorMoved = last_.cursor != shownCursor_.cursor ||
                                 (last_.cursor != CursorShape::Hidden && (last_.cursorRow != shownCursor_.cursorRow ||
                                                                          last_.cursorColumn != shownCursor_.cursorColumn));
        if (!changed && !cursorMoved) return;
        shownCursor_.cursor = last_.cursor;
        shownCursor_.cursorRow = last_.cursorRow;
        shownCursor_.cursorColumn = last_.cursorColumn;
        if (last_.cursor == CursorShape::Hidden) {
            setCursor(CursorShape::Hidden);
            leaveok(stdscr, TRUE);
            wrefresh(stdscr);
        } else {
            leaveok(stdscr, FALSE);
            wmove(stdscr, std::clamp(last_.cursorRow, 1, kRows) - 1, std::clamp(last_.cursorColumn, 1, kColumns) - 1);
            wrefresh(stdscr);
            setCursor(last_.cursor);
        }
    }

    // What follows an Esc at once, when it opens a CSI or SS3 sequence that
    // the terminal description lacks (ncurses then delivers it byte by
    // byte, right after the Esc). Anything else is left for the next read.
    std::string pendingSequence() {
        wtimeout(stdscr, 0);
        wint_t ch = 0;
        int r = wget_wch(stdscr, &ch);
        if (r == ERR) return "";
        if (r == KEY_CODE_YES) {
            ungetch(static_cast<int>(ch));
            return "";
        }
        if (ch != '[' && ch != 'O') {
            unget_wch(static_cast<wchar_t>(ch));
            return "";
        }
        std::string sequence(1, static_cast<char>(ch));
        wtimeout(stdscr, 25);
        while (sequence.size() < 16) {
            r = wget_wch(stdscr, &ch);
            if (r != OK) break;
            sequence.push_back(static_cast<char>(ch));
            const bool final = sequence[0] == 'O' ? true
                               : (ch >= 0x40 && ch <= 0x7E && !(sequence.size() == 2 && ch == '['));
            if (final) break;
        }
        return sequence;
    }

    // A blocking read that keeps failing at once means the terminal is gone
    // (end of input, hang-up); end the program instead of spinning.
    void noteEmptyRead(std::chrono::steady_clock::time_point start, int timeoutMs) {
        const auto waited = std::chrono::steady_clock::now() - start;
        const bool quick = timeoutMs != 0 && waited < std::chrono::milliseconds(timeoutMs < 0 ? 100 : timeoutMs / 2);
        if (!quick) {
            quickFailures_ = 0;
            return;
        }
        if (++quickFailures_ >= 100) endProgram(1);
    }

    SCREEN* screen_ = nullptr;
    FILE* out_ = nullptr;
    bool utf8_ = true;
    bool colour_ = true;
    bool fullRedraw_ = true;
    int shownVisibility_ = -1;  // what curs_set last got, -1 unknown
    // The style last sent (Hidden: none or unknown) and the two to send.
    CursorShape shownStyle_ = CursorShape::Hidden;
    std::string blockStyle_, underlineStyle_;
    int quickFailures_ = 0;
    ScreenBuffer last_;
    std::array<Cell, kCells> shown_{};
    // The cursor as it was last refreshed.
    struct {
        CursorShape cursor = CursorShape::Hidden;
        int cursorRow = 0, cursorColumn = 0;
    } shownCursor_;
    std::array<Style, 256> styles_{};
};

}  // namespace

std::unique_ptr<ConsoleBackend> makeTerminalBackend() { return makeTerminalBackend(stdout, stdin, nullptr); }

std::unique_ptr<ConsoleBackend> makeTerminalBackend(FILE* out, FILE* in, const char* termType) {
    return std::make_unique<TerminalConsole>(out, in, termType);
}

std::string decodeKey(const CursesKey& key) {
    if (!key.isKeyCode) {
        const int c = key.code;
        if (c == '\r' || c == '\n') return "\r";
        if (c == 127 || c == 8) return "\b";
        if (c <= 0) return "";
        if (c < 32) return std::string(1, static_cast<char>(c));  // Tab, Esc, Ctrl letters
        const int b = cp437Of(static_cast<char32_t>(c));
        // A typed glyph of a control byte would pose as a Ctrl key.
        if (b < 32 || b == 127) return "";
        return std::string(1, static_cast<char>(b));
    }

    const int code = key.code;
    if (code == KEY_ENTER) return "\r";
    if (code == KEY_BACKSPACE) return "\b";
    if (code >= KEY_F(1) && code <= KEY_F(10)) return extended(58 + (code - KEY_F0));
    if (code == KEY_F(19)) return extended(90);  // Shift-F7

    struct Code { int code; int scan; };
    static constexpr Code codes[] = {
        {KEY_HOME, 71},  {KEY_A1, 71},    {KEY_FIND, 71},  {KEY_SHOME, 71}, {KEY_UP, 72},
        {KEY_PPAGE, 73}, {KEY_A3, 73},    {KEY_LEFT, 75},  {KEY_RIGHT, 77}, {KEY_END, 79},
        {KEY_C1, 79},    {KEY_SELECT, 79}, {KEY_SEND, 79}, {KEY_DOWN, 80},  {KEY_NPAGE, 81},
        {KEY_C3, 81},    {KEY_IC, 82},    {KEY_DC, 83},
    };
    for (const auto& c : codes)
        if (c.code == code) return extended(c.scan);

    // Keys that only terminfo's extended names identify.
    struct Name { std::string_view name; int scan; };
    static constexpr Name names[] = {
        {"kLFT5", 115}, {"kRIT5", 116}, {"kf19", 90}, {"KEY_F(19)", 90}, {"kEND", 79}, {"kHOM", 71},
    };
    for (const auto& n : names)
        if (n.name == key.name) return extended(n.scan);
    return "";
}

std::string decodeEscapeSequence(std::string_view seq) {
    if (seq.size() < 2) return "";
    if (seq[0] == 'O' && seq.size() == 2) {
        switch (seq[1]) {
            case 'P': return extended(59);
            case 'Q': return extended(60);
            case 'R': return extended(61);
            case 'S': return extended(62);
            case 'H': return extended(71);
            case 'F': return extended(79);
            case 'A': return extended(72);
            case 'B': return extended(80);
            case 'C': return extended(77);
            case 'D': return extended(75);
            case 'M': return "\r";
            case 'd': return extended(115);  // rxvt Ctrl-Left
            case 'c': return extended(116);  // rxvt Ctrl-Right
            default: return "";
        }
    }
    if (seq[0] != '[') return "";
    if (seq.size() == 3 && seq[1] == '[' && seq[2] >= 'A' && seq[2] <= 'E')
        return extended(59 + (seq[2] - 'A'));  // Linux console F1-F5

    // CSI parameters ';'-separated, then one final byte.
    const char final = seq.back();
    int params[2] = {0, 1};
    int count = 0;
    int value = -1;
    for (std::size_t i = 1; i + 1 < seq.size(); ++i) {
        const char c = seq[i];
        if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
            if (value > 999) return "";
        } else if (c == ';') {
            if (count < 2) params[count] = value < 0 ? (count == 0 ? 0 : 1) : value;
            ++count;
            value = -1;
        } else {
            return "";
        }
    }
    if (count < 2 && value >= 0) params[count] = value;
    const int number = params[0];
    const int modifier = params[1];  // 1 none, 2 Shift, 5 Ctrl

    switch (final) {
        case 'A': return modifier == 1 ? extended(72) : "";
        case 'B': return modifier == 1 ? extended(80) : "";
        case 'C': return modifier == 1 ? extended(77) : modifier == 5 ? extended(116) : "";
        case 'D': return modifier == 1 ? extended(75) : modifier == 5 ? extended(115) : "";
        case 'H': return modifier <= 2 ? extended(71) : "";
        case 'F': return modifier <= 2 ? extended(79) : "";
        case 'P': case 'Q': case 'R': case 'S':
            return modifier == 1 ? extended(59 + (final - 'P')) : "";
        case '~': break;
        default: return "";
    }
    if (number == 18 && modifier == 2) return extended(90);  // xterm Shift-F7
    if (modifier != 1 && !((number == 1 || number == 4 || number == 7 || number == 8) && modifier == 2)) return "";
    switch (number) {
        case 1: case 7: return extended(71);
        case 2: return extended(82);
        case 3: return extended(83);
        case 4: case 8: return extended(79);
        case 5: return extended(73);
        case 6: return extended(81);
        case 11: case 12: case 13: case 14: case 15: return extended(59 + (number - 11));
        case 17: case 18: case 19: case 20: case 21: return extended(64 + (number - 17));
        case 31: return extended(90);  // rxvt Shift-F7
        default: return "";
    }
}

TerminalColour terminalColour(unsigned char attribute) {
    return TerminalColour{kDosToAnsi[attribute & 7] + (attribute & 8), kDosToAnsi[(attribute >> 4) & 7],
                          (attribute & 0x80) != 0};
}

}  // namespace qv::platform
