/*
 * Turns the arguments of quorvale-data into a run of one subcommand and gives back its exit
 * status. A table of subcommands drives it: runDataCommand finds the row by name, hands a writing
 * subcommand its raw arguments, and for a reading one parses the options that the row's bits allow
 * into a Request. A reading function then opens the directory, builds a writer on the output
 * stream and gives the writer's callbacks to a reader, so that what is read passes straight on to
 * the writer. The usage text is built from the same table, so parsing and help cannot name
 * different subcommands.
 */
#include "companion/data_command.h"

#include <cstdlib>
#include <string_view>

#include "companion/book_files.h"
#include "companion/data_reader.h"
#include "companion/write_commands.h"
#include "companion/writers.h"
#include "data/dates.h"

namespace qv::companion {

namespace {

// What a command line asks of a subcommand.
struct Request {
    Selection sel;
    bool strict = false;
    // Empty means the current directory, both when no DIR is given and when DIR is an empty
    // argument.
    std::string dir;
};

// The options a subcommand takes.
enum Option : unsigned {
    // Each value is one bit, so that a row can join them with |: the journal's kSelecting | kDates
    // is 3.
    kSelecting = 1,  // --account N | --investments
    kDates = 2,      // --from DATE, --to DATE
    kStrict = 4,     // --strict
};

// openDirectory answers below 0 when there is no directory to read, which ends the run. A 1 means
// that just the account names could not be read: the report is still made, and the 1 stays in the
// exit status. The other run functions do the same.
int runList(const Request& q, std::ostream& out, std::ostream& err) {
    DataDirectory d;
    int status = openDirectory(q.dir, d, err);
    if (status < 0) return 1;
    ListWriter writer(out);
    return status | summarizeDirectory(d, [&](const AccountSummary& a) { writer.account(a); }, err);
}

// The journal and the beancount file: the same transactions.
template <typename Writer>
int runTransactions(const Request& q, std::ostream& out, std::ostream& err) {
    DataDirectory d;
    int status = openDirectory(q.dir, d, err);
    if (status < 0) return 1;
    Chart chart;
    // The writer and the readers share one chart. The readers number accounts and commodities in
    // it as they meet them, and the postings carry nothing but those numbers.
    Writer writer(out, err, chart);
    writer.header(q.sel.investments);
    const ModelSink sink = writer.sink();
    if (q.sel.investments) return status | readInvestments(d, q.sel, chart, sink, err);
    // One chart and one writer serve all sixteen accounts, so a name that two of them use, such as
    // the opening balances, has one number throughout.
    for (int a = 1; a <= 16; ++a)
        if (q.sel.account == 0 || q.sel.account == a) status |= readCheckingAccount(d, a, q.sel, chart, sink, err);
    return status;
}

// A left-out record is told on err through the writer and not among the rows, so that out stays a
// plain table.
int runCsv(const Request& q, std::ostream& out, std::ostream& err) {
    DataDirectory d;
    int status = openDirectory(q.dir, d, err);
    if (status < 0) return 1;
    CsvWriter writer(out, err);
    writer.header();
    return status | readRecordRows(d, q.sel, [&](const RecordRow& r) { writer.row(r); },
                                   [&](const Fault& f) { writer.fault(f); }, err);
}

int runCheck(const Request& q, std::ostream& out, std::ostream& err) {
    DataDirectory d;
    const int status = openDirectory(q.dir, d, err);
    if (status < 0) return 1;
    CheckWriter writer(out);
    const int read = checkDirectory(d, [&](const Fault& f) { writer.fault(f); }, err);
    // The exit status is brought down to 0 or 1. Two warnings and no fault give 0, and with
    // --strict 1.
    return status || read || writer.faults || (q.strict && writer.warnings) ? 1 : 0;
}

// A row sets either run or write. runDataCommand tests write first and calls run without a test,
// so a row with neither would call a null pointer. The option bits matter for run alone.
struct Command {
    std::string_view name;
    std::string_view arguments;
    std::string_view summary;
    unsigned options;
    int (*run)(const Request&, std::ostream&, std::ostream&);
    // A subcommand that writes takes its own arguments.
    int (*write)(const std::vector<std::string>&, std::ostream&, std::ostream&) = nullptr;
};

// The order here is the order in the usage text. A name may have at most 11 characters, because
// usageText pads it to that width with an unsigned subtraction.
constexpr Command kCommands[] = {
    {"list", "[DIR]", "the accounts, sub-accounts, groups, data files and start balances", 0, runList},
    {"journal", "[--account N | --investments]\n[--from DATE] [--to DATE] [DIR]",
     "a journal of the checking accounts (or the investment file) for\nhledger and ledger", kSelecting | kDates,
     runTransactions<JournalWriter>},
    {"beancount", "[--account N | --investments] [DIR]", "the same transactions as a beancount file", kSelecting,
     runTransactions<BeancountWriter>},
    {"csv", "[--account N | --investments] [DIR]", "every record as a CSV row", kSelecting, runCsv},
    {"check", "[--strict] [DIR]",
     "every fault found in the files, one a line; exit status 1 when any\n(with --strict, also when a doubt is warned of)", kStrict,
     runCheck},
    {"new", "[DIR] --account NAME [--sub NAME]... [--groups FILE]\n[--balance AMOUNT --date DATE] [--account NAME ...]",
     "writes a fresh data directory (DIR is made when missing)", 0, nullptr, runNew},
    {"import", "--account N [--sub N] [--rules FILE] [--dry-run]\n[--statement-account ID] FILE [DIR]",
     "appends a bank statement (OFX, QFX, or CSV through FILE.rules)\nto account N (0: an investment statement)", 0,
     nullptr, runImport},
    {"add", "--account N [--sub N] --date DATE --payee TEXT\n--amount AMOUNT [--check [NUMBER] | --deposit |\n--withdrawal] [--group NAME] [--memo TEXT] [DIR]",
     "appends one check (the next number by default), deposit or\nwithdrawal", 0, nullptr, runAdd},
};

// A text whose further lines (after each "\n") are indented by `indent`.
std::string indented(std::string_view text, std::size_t indent) {
    std::string out(text);
    // The search goes on at the first inserted blank, so each line break is met once.
    for (std::size_t nl = out.find('\n'); nl != std::string::npos; nl = out.find('\n', nl + 1))
        out.insert(nl + 1, std::string(indent, ' '));
    return out;
}

std::string usageText() {
    std::string text;
    for (const Command& c : kCommands) {
        // An empty text marks the first row. Both beginnings are 7 characters long, which lines up
        // the names, and the length of start is the column for further argument lines: 7 + 14 + 4
        // + 1 = 26 for "list".
        const std::string start = std::string(text.empty() ? "usage: " : "       ") + "quorvale-data " +
                                  std::string(c.name) + " ";
        text += start + indented(c.arguments, start.size()) + "\n";
    }
    text += "       quorvale-data --help | --version\n"
            "\n"
            "Reads the data files in DIR (default: the current directory) and writes\n"
            "to standard output, or writes to them:\n";
    // Two blanks and a name padded to 11 put the summary in column 13, the indent of its further
    // lines.
    for (const Command& c : kCommands)
        text += "  " + std::string(c.name) + std::string(11 - c.name.size(), ' ') + indented(c.summary, 13) + "\n";
    text += "DATE is MM/DD/YY or YYYY-MM-DD.\n"
            "\n"
            "The manual: man quorvale-data (man/quorvale-data.1 in the sources).\n";
    return text;
}

// Returns 2 so that a caller can tell the problem and end with the status of bad usage in one
// statement.
int usage(std::ostream& err, const std::string& problem = {}) {
    if (!problem.empty()) err << "quorvale-data: " << problem << "\n";
    err << usageText();
    return 2;
}

}  // namespace

// QV_VERSION has to be a string literal, as it is joined to the text before it at compile time.
std::string dataVersionLine() { return "quorvale-data " QV_VERSION; }

int runDataCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // --version counts only when it stands alone; beside other arguments it is parsed like any
    // unknown word.
    if (args.size() == 1 && args[0] == "--version") {
        out << dataVersionLine() << "\n";
        return 0;
    }
    // Help is looked for in the whole line before anything is parsed, so it wins even where it
    // stands as the value of an option.
    for (const auto& a : args)
        if (a == "--help" || a == "-h") {
            out << usageText();
            return 0;
        }
    if (args.empty()) return usage(err);
    const Command* command = nullptr;
    for (const Command& c : kCommands)
        if (c.name == args[0]) command = &c;
    if (!command) return usage(err, "unknown command " + args[0]);
    if (command->write) {
        // The subcommand's own name is dropped. When the status is 2, the usage text is added
        // here; other statuses pass through unchanged.
        const int status = command->write({args.begin() + 1, args.end()}, out, err);
        if (status == 2) err << usageText();
        return status;
    }

    Request q;
    bool dirGiven = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Steps i past the value, so that the loop does not take it for an argument of its own. It
        // fails at the end of the line and leaves v empty. A value may begin with "-".
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        std::string v;
        // An option that the row does not allow fails these tests and falls through to the
        // "unknown option" branch.
        if ((command->options & kSelecting) && a == "--account") {
            if (!value(v)) return usage(err, "--account takes a main account number 1 to 16");
            // Account 0 stands for "not given", which works because the numbers taken start at 1.
            if (q.sel.investments || q.sel.account) return usage(err, "one --account or --investments");
            if (!numberArgument(v, 1, 16, q.sel.account))
                return usage(err, "--account takes a main account number 1 to 16");
        } else if ((command->options & kSelecting) && a == "--investments") {
            if (q.sel.account || q.sel.investments) return usage(err, "one --account or --investments");
            q.sel.investments = true;
        } else if ((command->options & kDates) && (a == "--from" || a == "--to")) {
            int month = 0, day = 0, year = 0;
            if (!value(v) || !readTypedDate(v, month, day, year))
                return usage(err, a + " takes a date MM/DD/YY or YYYY-MM-DD (1950 to 2049): " + v);
            (a == "--from" ? q.sel.from : q.sel.to) = dateNumber(month, day, year);
        } else if ((command->options & kStrict) && a == "--strict") {
            q.strict = true;
        } else if (!a.empty() && a[0] == '-') {
            return usage(err, "unknown option " + a + " of " + args[0]);
        } else if (!dirGiven) {
            // dirGiven, not an empty dir, tells whether DIR was seen, so a second one is refused
            // even after an empty argument.
            q.dir = a;
            dirGiven = true;
        } else {
            return usage(err, "one directory only: " + a);
        }
    }
    return command->run(q, out, err);
}

}  // namespace qv::companion
