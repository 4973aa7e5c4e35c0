// What the data functions of the real program cost, end to end, each beside
// its floor. UTILQV7.OVL from the build's bin directory runs on an 80 x 25
// pseudo-terminal in a temporary directory with the configuration of the
// end-to-end tests, on a checking file of 32,698 records (32,694 for the
// transfer, the most an empty destination takes). Each run starts the
// program at the function (QV7), types every key of the form but the one
// that starts the work, and waits until the program is idle (no output for
// 300 ms and the process asleep, twice); then it reads the program's CPU
// time (/proc/<pid>/schedstat), peak memory (VmHWM) and own memory
// (RssAnon: heap and stack, without the pages of code that a function runs
// for the first time), types the key, waits until the program is idle
// again at the end of the work and reads them again. The figure is the
// difference.
//
// The floors are the C programs of bench/floors/, doing the same job on the
// same file as whole processes (CPU time from wait4, start-up included).
// Floor and program run alternately; the ratio is taken pair by pair and
// the median printed. A run whose result is not the floor's, byte for
// byte, gives no figure.
//
//   export: delimited, every sub-account, REC 1 to 99999
//   import: the delimited export back into the empty account 2
//   transfer: account 1 to account 1 of the empty directory archive/
//   first graph: months over the whole file, to the screen
//   second graph: Esc from the chart, the same request again (the index is
//     still in memory); its floor is the floor's own CPU time of bucketing
//   check batch: 100 checks (half of them with a memo) of the default
//     format to the printer file LPT1.PRN, each marked printed; measured
//     from the key that ends the alignment warning of the first check
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "screen/builtin_tables.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRuns = 7;
constexpr int kQuietMs = 300;
constexpr int kIdleTimeoutMs = 60000;
constexpr double kTargetRatio = 2;
constexpr long kTargetGrowthKb = 1024;
constexpr double kTargetSecondToFirst = 0.2;
constexpr int kBatchChecks = 100;
constexpr double kTargetCheckMs = 0.1;

const std::string kEnter = "\r";
const std::string kEsc = "\x1b";
const std::string kF9 = "\x1b[20~";  // xterm

// The configuration that tests/e2e/lib.sh writes: empty paths, so data and
// programs are looked for in the current directory.
constexpr const char* kConfiguration =
    "\"\",\"\",\"1:\",1,1\r\n15\r\n1\r\n14\r\n4\r\n7\r\n5\r\n9\r\n7\r\n15\r\n0\r\n4\r\n"
    "\"F\",\"[MM/DD/YY]\",0,\"$\",\"Y\",\"N\",1,\"\",\"\",0,0,66,55\r\n";

struct Program {
    pid_t pid = -1;      // the child
    pid_t watched = -1;  // the program: the child, or the child's child under a tracer
    int master = -1;
    bool ended = false;
    std::string output;  // what it wrote since the output was last cleared
};

// The program's pid under a tracer: the tracer's only child.
pid_t tracedChild(pid_t tracer) {
    for (int i = 0; i < 500; ++i) {
        std::ifstream in("/proc/" + std::to_string(tracer) + "/task/" + std::to_string(tracer) + "/children");
        pid_t child = -1;
        if (in >> child && child > 0) return child;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return tracer;
}

// Starts the program (after the words of `prefix`, a tracer, when given)
// on a fresh pseudo-terminal that is its controlling terminal.
Program start(const fs::path& program, const fs::path& directory, const std::string& qv7,
              const std::vector<std::string>& prefix) {
    Program p;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    std::vector<std::string> words = prefix;
    words.push_back(program.string());
    std::vector<char*> args = bench::execArguments(words);
    p.pid = ::forkpty(&p.master, nullptr, nullptr, &size);
    if (p.pid == 0) {
        if (::chdir(directory.c_str()) != 0) ::_exit(126);
        ::setenv("TERM", "xterm-256color", 1);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        ::setenv("QV7", qv7.c_str(), 1);
        ::unsetenv("QV7LPT1");
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    p.watched = prefix.empty() ? p.pid : tracedChild(p.pid);
    return p;
}

// True when the program wrote nothing for ms; what it wrote is kept.
bool quietFor(Program& p, int ms) {
    pollfd fd{p.master, POLLIN, 0};
    if (::poll(&fd, 1, ms) == 0) return true;
    char buffer[65536];
    const ssize_t n = ::read(p.master, buffer, sizeof buffer);
    if (n <= 0) p.ended = true;
    else p.output.append(buffer, static_cast<std::size_t>(n));
    return false;
}

char processState(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const std::size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

// Idle: nothing written for kQuietMs while asleep, and still so 100 ms later.
bool waitIdle(Program& p) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(kIdleTimeoutMs);
    while (!p.ended && Clock::now() < deadline) {
        if (!quietFor(p, kQuietMs) || processState(p.watched) != 'S') continue;
        if (!quietFor(p, 100) || processState(p.watched) != 'S') continue;
        return true;
    }
    return false;
}

long long cpuNanoseconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    long long onCpu = -1;
    in >> onCpu;
    return onCpu;
}

// A kB figure of /proc/<pid>/status.
long statusKilobytes(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + field.size());
    return -1;
}

long peakKilobytes(pid_t pid) { return statusKilobytes(pid, "VmHWM:"); }

// The program's own memory (heap and stack), without the pages of its code
// and libraries that a function runs for the first time.
long anonymousKilobytes(pid_t pid) { return statusKilobytes(pid, "RssAnon:"); }

void type(const Program& p, const std::string& keys) {
    const ssize_t ignored = ::write(p.master, keys.data(), keys.size());
    (void)ignored;
}

// Ends the program (SIGTERM, then SIGKILL after 5 s), reading what it
// writes meanwhile; a tracer ends with it.
void stop(Program& p) {
    if (p.pid <= 0) return;
    ::kill(p.watched, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (::waitpid(p.pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            ::kill(p.watched, SIGKILL);
            if (p.watched != p.pid) ::kill(p.pid, SIGKILL);
            ::waitpid(p.pid, &status, 0);
            break;
        }
        if (!p.ended) quietFor(p, 20);
        else std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::close(p.master);
    p.pid = -1;
}

// The keys that fill fields first..last of a form: a text where one is
// given (Enter after it unless it fills its field), Enter elsewhere.
std::string formKeys(qv::FieldTable table, const std::map<int, std::string>& texts, int first = 1, int last = 0) {
    const auto list = qv::builtinFieldTable(table);
    if (last == 0) last = list[0];
    std::string keys;
    for (int k = first; k <= last; ++k) {
        const int width = list[3 * k] - list[3 * k - 1] + 1;
        auto it = texts.find(k);
        if (it == texts.end()) {
            keys += kEnter;
            continue;
        }
        keys += it->second;
        if (static_cast<int>(it->second.size()) < width || k == list[0]) keys += kEnter;
    }
    return keys;
}

// One measured piece of work: the keys before it (typed in turn, with the
// program idle after each), then the key that starts it (none: the program
// ends there).
struct Step {
    std::vector<std::string> before;
    std::string go;
};

struct Figure {
    double cpuMs = 0;
    long growthKb = 0;
    long anonymousGrowthKb = 0;
    std::string output;  // what the program wrote from the key on
};

// Runs the program from QV7 through the steps; empty when it never came to
// rest.
std::vector<Figure> session(const fs::path& program, const fs::path& directory, const std::string& qv7,
                            const std::vector<Step>& steps, const std::vector<std::string>& prefix = {}) {
    std::vector<Figure> figures;
    Program p = start(program, directory, qv7, prefix);
    bool ok = waitIdle(p);
    for (const Step& step : steps) {
        for (const std::string& keys : step.before) {
            if (!ok) break;
            type(p, keys);
            ok = waitIdle(p);
        }
        if (!ok || step.go.empty()) break;
        const long long cpu0 = cpuNanoseconds(p.watched);
        const long peak0 = peakKilobytes(p.watched);
        const long anonymous0 = anonymousKilobytes(p.watched);
        p.output.clear();
        type(p, step.go);
        if (!(ok = waitIdle(p))) break;
        Figure f;
        f.cpuMs = static_cast<double>(cpuNanoseconds(p.watched) - cpu0) / 1e6;
        f.growthKb = peakKilobytes(p.watched) - peak0;
        f.anonymousGrowthKb = anonymousKilobytes(p.watched) - anonymous0;
        f.output = p.output;
        figures.push_back(f);
    }
    stop(p);
    if (!ok) figures.clear();
    return figures;
}

// The keys of a form without its last Enter, which starts the work.
Step formStep(const std::string& keys) { return Step{{keys.substr(0, keys.size() - kEnter.size())}, kEnter}; }

struct Result {
    bench::Pairs cpu;
    std::vector<double> growth, anonymousGrowth;
    bool broken = false;
    const char* why = "";
};

void add(Result& r, const Figure& f, double floorMs) {
    r.cpu.add(f.cpuMs, floorMs);
    r.growth.push_back(static_cast<double>(f.growthKb));
    r.anonymousGrowth.push_back(static_cast<double>(f.anonymousGrowthKb));
}

void removeFiles(const fs::path& directory, std::initializer_list<const char*> names) {
    for (const char* name : names) fs::remove(directory / name);
}

// A floor: how to make its input ready, and its command line.
struct Floor {
    std::function<void()> prepare;
    std::vector<std::string> argv;
};

// One run of the floor; its CPU time, or -1 when it failed. `printed`, when
// given, receives what it printed.
double runFloor(const Floor& floor, std::string* printed = nullptr) {
    if (floor.prepare) floor.prepare();
    const bench::FloorRun f = bench::runFloor(floor.argv);
    if (printed) *printed = f.output;
    return f.status == 0 ? f.cpuMs : -1;
}

// The pairs of a function of one step: the floor, then the program after
// `prepare` (removing what its last run made); a run whose result `right`
// refuses gives no figure.
Result measure(const fs::path& program, const fs::path& d, const char* qv7, const Step& step, const Floor& floor,
               const std::function<void()>& prepare, const std::function<bool()>& right, const char* why) {
    Result r;
    for (int run = 0; run < kRuns && !r.broken; ++run) {
        const double floorMs = runFloor(floor);
        prepare();
        const auto figures = session(program, d, qv7, {step});
        if (floorMs < 0 || figures.size() != 1 || !right()) {
            r.broken = true;
            r.why = floorMs < 0 ? "the floor failed" : why;
            break;
        }
        add(r, figures[0], floorMs);
    }
    return r;
}

int failures = 0;

// scale: the figures divided by it (a figure per check of a batch).
void report(const std::string& name, const std::string& what, const Result& r, const char* floorNote = "",
            double scale = 1, const char* target = "2", const char* unit = "ms CPU") {
    if (r.broken || r.cpu.size() != static_cast<std::size_t>(kRuns)) {
        std::printf("%s: no figure (%s)\n", name.c_str(), r.broken ? r.why : "a run or its floor failed");
        ++failures;
        return;
    }
    bench::Pairs scaled;
    for (std::size_t i = 0; i < r.cpu.size(); ++i) scaled.add(r.cpu.program[i] / scale, r.cpu.floor[i] / scale);
    bench::printPairs(name + what + ", end to end", scaled, unit, floorNote, target, scale == 1 ? 2 : 4);
    std::printf("%s, peak memory growth: %.0f kB, of it the program's own memory %.0f kB (target %ld kB)\n",
                name.c_str(), bench::median(r.growth), bench::median(r.anonymousGrowth), kTargetGrowthKb);
}

// The default check format of the demo (its grid only), and a data file of
// kBatchChecks checks of sub-account 1, every second one followed by a memo
// record: CHECKS.DAT, which each run copies.
void writeCheckBatch(const fs::path& d) {
    static constexpr int kGrid[] = {6,  11, 70, 18, 13, 8,  25, 65, 7,  1,  30, 0,  3,  1,  0,  3,  0,
                                    3,  4,  1,  3,  0,  0,  66, 9,  0,  49, 35, 9,  9,  73, 65, 0,  6,
                                    11, 70, 18, 13, 8,  25, 65, 30, 1,  30, 18, 18, 0,  0,  0,  18, 18,
                                    19, 0,  18, 0,  9,  30, 0,  0,  0,  17, 45, 10, 0,  29, 0};
    std::string format = "\"CHEKFORM.CFM\"\r\n";
    for (int v : kGrid) format += "\"" + std::to_string(v) + "\"\r\n";
    std::ofstream(d / "CHEKFORM.CFM", std::ios::binary) << format;
    std::string image(2 * qv::kRecordLength, '\0');
    for (int i = 0; i < kBatchChecks; ++i) {
        qv::record check;
        check.kind = 'C';
        check.month = static_cast<std::uint8_t>(1 + i % 12);
        check.day = static_cast<std::uint8_t>(1 + i % 28);
        check.year = 92;
        check.checkNumber = static_cast<float>(2001 + i);
        check.amount = static_cast<double>((i * 7919) % 1000000 + 1) / 100.0;
        check.payee = "Payee number " + std::to_string(i + 1);
        check.payee.resize(qv::kPayeeLength, ' ');
        check.printMark = 'N';
        check.subAccount = 1;
        image += qv::encodeRecord(check);
        if (i % 2 == 0) continue;
        qv::record memo;
        memo.kind = 'M';
        memo.subAccount = 1;
        std::string bytes = qv::encodeRecord(memo);
        std::string text = "Invoice " + std::to_string(4000 + i) + ", paid in full";
        text.resize(33, ' ');
        bytes.replace(qv::offset::payee, qv::kPayeeLength, text.substr(0, qv::kPayeeLength));
        bytes.replace(qv::offset::amount, 8, text.substr(qv::kPayeeLength, 8));
        image += bytes;
    }
    std::ofstream(d / "CHECKS.DAT", std::ios::binary) << image;
}

// Calls per system call of a summary of strace -c.
std::map<std::string, long> straceCalls(const fs::path& summary) {
    std::map<std::string, long> calls;
    std::istringstream in(bench::readFile(summary));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::vector<std::string> words;
        for (std::string w; row >> w;) words.push_back(w);
        // % time, seconds, usecs/call, calls, [errors,] name
        if (words.size() < 5 || words[0].find_first_not_of("0123456789.") != std::string::npos) continue;
        calls[words.back()] = std::atol(words[3].c_str());
    }
    return calls;
}

// The system calls of one export and one import under strace -c -f: each
// function's session, less the same session ended before the key that
// starts the work (start-up and form), is what the work itself calls.
int syscallCounts(const fs::path& program, const fs::path& d) {
    struct Function {
        std::string name;
        const char* qv7;
        Step step;
        std::function<void()> prepare;
        std::function<bool()> right;
    };
    writeCheckBatch(d);
    const std::vector<Function> functions = {
        {"export delimited, " + std::to_string(bench::kRecords) + " records", "FUE",
         formStep(formKeys(qv::FieldTable::Export, {{3, "1"}, {5, "OUT.TXT"}, {6, "ALL"}, {13, "1"}, {14, "99999"}})),
         [&] { removeFiles(d, {"OUT.TXT"}); }, [&] { return bench::sameBytes(d / "OUT.TXT", d / "FLOOR.TXT"); }},
        {"import delimited, " + std::to_string(bench::kRecords) + " records", "FUi",
         formStep(formKeys(qv::FieldTable::Import, {{1, "2"}, {3, "1"}, {5, "IN.TXT"}})),
         [&] { removeFiles(d, {"7CHECK2.DAT", "7INITC2.DAT"}); },
         [&] { return bench::sameBytes(d / "7CHECK2.DAT", d / "FLOOR.DAT"); }},
        {"check batch, " + std::to_string(kBatchChecks) + " checks to a printer file", "FWB",
         Step{{formKeys(qv::FieldTable::BatchCheckPrint, {{1, "0"}, {2, "99999"}, {4, "ALL"}})}, "x"},
         [&] {
             fs::copy_file(d / "CHECKS.DAT", d / "7CHECK1.DAT", fs::copy_options::overwrite_existing);
             removeFiles(d, {"LPT1.PRN"});
         },
         [&] { return bench::sameBytes(d / "LPT1.PRN", d / "FLOOR.PRN"); }},
    };
    bench::runFloor({bench::floorProgram("export_floor"), (d / "7CHECK1.DAT").string(), (d / "FLOOR.TXT").string(),
                     "delimited"});
    fs::copy_file(d / "FLOOR.TXT", d / "IN.TXT");
    bench::runFloor({bench::floorProgram("import_floor"), (d / "IN.TXT").string(), (d / "FLOOR.DAT").string(),
                     (d / "FLOORINIT.DAT").string(), "delimited"});
    fs::copy_file(d / "CHECKS.DAT", d / "FLOORCHECKS.DAT");
    bench::runFloor({bench::floorProgram("check_floor"), (d / "FLOORCHECKS.DAT").string(),
                     (d / "CHEKFORM.CFM").string(), (d / "FLOOR.PRN").string()});
    for (const Function& f : functions) {
        std::map<std::string, long> counts[2];
        for (int whole = 0; whole < 2; ++whole) {
            f.prepare();
            const fs::path summary = d / "strace.txt";
            Step step = f.step;
            if (!whole) step.go.clear();
            const auto figures =
                session(program, d, f.qv7, {step}, {"strace", "-f", "-c", "-o", summary.string()});
            if (whole && (figures.size() != 1 || !f.right())) {
                std::printf("%s under strace: the result is not the floor's; no counts\n", f.name.c_str());
                return 1;
            }
            counts[whole] = straceCalls(summary);
        }
        std::printf("%s, system calls of the work (session less the session ended before the key):\n",
                    f.name.c_str());
        for (const auto& [name, calls] : counts[1]) {
            const long work = calls - (counts[0].count(name) ? counts[0][name] : 0);
            if (name != "total" && work != 0) std::printf("  %-20s %8ld\n", name.c_str(), work);
        }
        const long total = counts[1]["total"] - counts[0]["total"];
        std::printf("  %-20s %8ld (whole session %ld)\n", "total", total, counts[1]["total"]);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const bool syscalls = argc > 1 && std::strcmp(argv[1], "--syscalls") == 0;
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path program = self.parent_path().parent_path() / "bin" / "UTILQV7.OVL";
    const fs::path exportFloor = bench::floorProgram("export_floor"), importFloor = bench::floorProgram("import_floor"),
                   transferFloor = bench::floorProgram("transfer_floor"), graphFloor = bench::floorProgram("graph_floor"),
                   checkFloor = bench::floorProgram("check_floor");
    for (const auto& file : {program, exportFloor, importFloor, transferFloor, graphFloor, checkFloor})
        if (!fs::exists(file)) {
            std::fprintf(stderr, "data_function_costs: %s is missing\n", file.c_str());
            return 1;
        }
    char pattern[] = "/tmp/qvdata-XXXXXX";
    const fs::path d = mkdtemp(pattern);
    std::ofstream(d / "CONFIG.QV7", std::ios::binary) << kConfiguration;
    bench::writeCheckingFile(d / "7CHECK1.DAT", bench::kRecords);
    const std::string records = ", " + std::to_string(bench::kRecords) + " records";
    auto at = [&](const char* name) { return (d / name).string(); };
    if (syscalls) {
        const int status = syscallCounts(program, d);
        fs::remove_all(d);
        return status;
    }

    // Export.
    {
        const Floor floor{{}, {exportFloor, at("7CHECK1.DAT"), at("FLOOR.TXT"), "delimited"}};
        const Step step = formStep(formKeys(qv::FieldTable::Export, {{3, "1"}, {5, "OUT.TXT"}, {6, "ALL"},
                                                                     {13, "1"}, {14, "99999"}}));
        const Result r = measure(program, d, "FUE", step, floor, [&] { removeFiles(d, {"OUT.TXT"}); },
                                 [&] { return bench::sameBytes(d / "OUT.TXT", d / "FLOOR.TXT"); },
                                 "the export is not the floor's text");
        report("export delimited", records, r);
        fs::rename(d / "OUT.TXT", d / "IN.TXT");
    }

    // Import of that export into the empty account 2.
    {
        const Floor floor{[&] { removeFiles(d, {"FLOOR.DAT", "FLOORINIT.DAT"}); },
                          {importFloor, at("IN.TXT"), at("FLOOR.DAT"), at("FLOORINIT.DAT"), "delimited"}};
        const Step step = formStep(formKeys(qv::FieldTable::Import, {{1, "2"}, {3, "1"}, {5, "IN.TXT"}}));
        const Result r = measure(program, d, "FUi", step, floor, [&] { removeFiles(d, {"7CHECK2.DAT", "7INITC2.DAT"}); },
                                 [&] {
                                     return bench::sameBytes(d / "7CHECK2.DAT", d / "FLOOR.DAT") &&
                                            bench::sameBytes(d / "7INITC2.DAT", d / "FLOORINIT.DAT");
                                 },
                                 "the data or start file is not the floor's");
        report("import delimited", records, r);
    }

    // The graphs: months from 01/01/89 to 12/31/91, every sub-account; plot
    // 1 the entire account's checks, deposits and withdrawals, plot 2 group
    // 3's monthly budget, checks and cash purchases. The cursor starts on
    // the time unit (field 2); the keys end on the last answer of plot 2.
    {
        const Floor floor{{}, {graphFloor, at("7CHECK1.DAT"), "010189", "123191", "E:CDW", "3:MCP"}};
        const std::string keys = formKeys(qv::FieldTable::CheckingGraph,
                                          {{3, "0"}, {4, "01"}, {5, "01"}, {6, "89"}, {7, "12"}, {8, "31"}, {9, "91"},
                                           {16, "ALL"}, {22, "3"}, {27, "Y"}, {28, "Y"}, {32, "Y"}, {36, "Y"},
                                           {38, "Y"}, {41, "Y"}},
                                          2, 41);
        Result first, second;
        std::vector<double> secondToFirst;
        for (int run = 0; run < kRuns && !first.broken; ++run) {
            std::string printed;
            const double floorMs = runFloor(floor, &printed);
            const double bucketingMs = bench::printedNumber(printed, "bucketing:") / 1e6;
            const auto figures = session(program, d, "FPC", {Step{{keys}, kF9}, Step{{kEsc, keys}, kF9}});
            // Both charts drawn; the status window of reading the file (shown
            // before the file is read) only for the first.
            auto drawn = [](const Figure& f) { return f.output.find("Months  from") != std::string::npos; };
            auto read = [](const Figure& f) { return f.output.find("Reading entire file") != std::string::npos; };
            if (floorMs < 0 || figures.size() != 2 || !drawn(figures[0]) || !drawn(figures[1]) || !read(figures[0]) ||
                read(figures[1])) {
                first.broken = second.broken = true;
                first.why = second.why = "the graphs were not drawn from the file and then from the index";
                break;
            }
            add(first, figures[0], floorMs);
            add(second, figures[1], bucketingMs);
            secondToFirst.push_back(figures[1].cpuMs / figures[0].cpuMs);
        }
        report("first graph", records, first);
        report("second graph", ", from the index", second, " bucketing");
        if (!first.broken)
            std::printf("second graph to first graph, end to end: ratio %.2f, median of %zu runs (target %.1f)\n",
                        bench::median(secondToFirst), secondToFirst.size(), kTargetSecondToFirst);
    }

    // Transfer of every record into the empty directory archive/.
    {
        bench::writeCheckingFile(d / "7CHECK1.DAT", bench::kTransferRecords);
        fs::create_directories(d / "archive");
        fs::create_directories(d / "floor");
        const Floor floor{[&] { removeFiles(d, {"floor/7CHECK1.DAT"}); },
                          {transferFloor, at("7CHECK1.DAT"), at("floor/7CHECK1.DAT")}};
        const Step step = formStep(formKeys(qv::FieldTable::Transfer, {{3, "1"}, {4, "archive"}, {5, "ALL"},
                                                                       {12, "1"}, {13, "99999"}}));
        const Result r = measure(program, d, "FUT", step, floor,
                                 [&] { removeFiles(d, {"archive/7CHECK1.DAT", "archive/7INITC1.DAT"}); },
                                 [&] { return bench::sameBytes(d / "archive/7CHECK1.DAT", d / "floor/7CHECK1.DAT"); },
                                 "the destination is not the floor's");
        report("transfer", ", " + std::to_string(bench::kTransferRecords) + " records", r);
    }

    // A batch of checks to the printer file. The alignment warning of the
    // first check waits for its key: the work measured is from that key to
    // the form again.
    {
        writeCheckBatch(d);
        const Floor floor{[&] {
                              fs::copy_file(d / "CHECKS.DAT", d / "FLOOR.DAT", fs::copy_options::overwrite_existing);
                              removeFiles(d, {"FLOOR.PRN"});
                          },
                          {checkFloor, at("FLOOR.DAT"), at("CHEKFORM.CFM"), at("FLOOR.PRN")}};
        const Step step{{formKeys(qv::FieldTable::BatchCheckPrint, {{1, "0"}, {2, "99999"}, {4, "ALL"}})}, "x"};
        const Result r = measure(
            program, d, "FWB", step, floor,
            [&] {
                fs::copy_file(d / "CHECKS.DAT", d / "7CHECK1.DAT", fs::copy_options::overwrite_existing);
                removeFiles(d, {"LPT1.PRN"});
            },
            [&] {
                return bench::sameBytes(d / "LPT1.PRN", d / "FLOOR.PRN") &&
                       bench::sameBytes(d / "7CHECK1.DAT", d / "FLOOR.DAT");
            },
            "the printer file or the marks are not the floor's");
        char target[32];
        std::snprintf(target, sizeof target, "%.1f ms a check", kTargetCheckMs);
        report("check batch", ", " + std::to_string(kBatchChecks) + " checks to a printer file, a check", r, "",
               kBatchChecks, target, "ms CPU");
    }

    fs::remove_all(d);
    return failures == 0 ? 0 : 1;
}
