// The command line of quorvale-data: the subcommand, its options and the
// data directory.
#include <cstdio>

#include "companion/data_report.h"
#include "data/data_files.h"

namespace qv::companion {
namespace {

constexpr const char* kUsage =
    "usage: quorvale-data list [DIR]\n"
    "       quorvale-data journal [--account N | --investments] [--from MM/DD/YY] [--to MM/DD/YY] [DIR]\n"
    "       quorvale-data csv [--account N | --investments] [DIR]\n"
    "       quorvale-data check [DIR]\n"
    "Reads the data files in DIR (default: the current directory) and writes to standard output:\n"
    "  list     the accounts, sub-accounts, purchase groups and data files\n"
    "  journal  an hledger journal of the checking accounts (or the investment file)\n"
    "  csv      every record as a CSV row\n"
    "  check    every fault found in the files, one a line; exit status 1 when any\n";

int usage(std::ostream& err) {
    err << kUsage;
    return 2;
}

// "MM/DD/YY" as a yyyymmdd number, 0 when it is not a date.
long dateOption(const std::string& text) {
    int m = 0, d = 0, y = 0;
    char s1 = 0, s2 = 0, extra = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c%d%c", &m, &s1, &d, &s2, &y, &extra) != 5 || s1 != '/' || s2 != '/')
        return 0;
    if (y < 0 || y > 99 || m < 1 || m > 12 || d < 1 || d > daysInMonth(m, y)) return 0;
    return (y < 50 ? 2000 + y : 1900 + y) * 10000L + m * 100L + d;
}

}  // namespace

int runDataCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    for (const auto& a : args)
        if (a == "--help" || a == "-h") {
            out << kUsage;
            return 0;
        }
    if (args.empty()) return usage(err);
    const std::string& command = args[0];
    const bool selecting = command == "journal" || command == "csv";
    if (!selecting && command != "list" && command != "check") {
        err << "quorvale-data: unknown command " << command << "\n";
        return usage(err);
    }
    Selection sel;
    std::string dir;
    bool dirGiven = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        std::string v;
        if (selecting && a == "--account") {
            if (!value(v) || sel.investments || sel.account) return usage(err);
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end || n < 1 || n > 16) {
                err << "quorvale-data: --account takes a main account number 1 to 16\n";
                return usage(err);
            }
            sel.account = static_cast<int>(n);
        } else if (selecting && a == "--investments") {
            if (sel.account) return usage(err);
            sel.investments = true;
        } else if (command == "journal" && (a == "--from" || a == "--to")) {
            if (!value(v)) return usage(err);
            const long date = dateOption(v);
            if (!date) {
                err << "quorvale-data: " << a << " takes a date MM/DD/YY: " << v << "\n";
                return usage(err);
            }
            (a == "--from" ? sel.from : sel.to) = date;
        } else if (!a.empty() && a[0] == '-') {
            err << "quorvale-data: unknown option " << a << "\n";
            return usage(err);
        } else if (!dirGiven) {
            dir = a;
            dirGiven = true;
        } else {
            return usage(err);
        }
    }
    if (command == "list") return listData(dir, out, err);
    if (command == "journal") return writeJournal(dir, sel, out, err);
    if (command == "csv") return writeCsv(dir, sel, out, err);
    return checkData(dir, out, err);
}

}  // namespace qv::companion
