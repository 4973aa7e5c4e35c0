/*
 * Makes a fresh data directory from the command line: the arguments are gathered into accounts
 * with their sub-accounts, turned into complete file contents in memory, and only then written.
 * runNew drives all of it, the two structs hold what was typed, and the helpers supply group
 * names, start records and the configuration. The order of the steps matters (read the arguments,
 * complete them, build, look for existing files, write), because a refusal in an earlier step must
 * leave no file behind.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/settings.h"
#include "companion/book_files.h"
#include "companion/data_reader.h"
#include "companion/write_commands.h"
#include "data/data_files.h"
#include "data/dates.h"
#include "data/name_files.h"
#include "data/record.h"
#include "statement/statement_records.h"

namespace qv::companion {

namespace {

// The purchase groups of a new account without --groups: everyday ones,
// and last the group that an import gives what no rule and no history
// sorts.
constexpr const char* kEverydayGroups[] = {
    "Groceries", "Housing",  "Utilities", "Transportation", "Medical", "Insurance",    "Dining out",
    "Household", "Clothing", "Gifts",     "Entertainment",  "Salary",  "Interest",     "Taxes",
    "Transfers", "Not yet sorted",
};

// What was typed for one sub-account. balanceGiven tells a typed balance of 0 from none at all, so
// --balance 0 without a date is still refused.
struct NewSub {
    std::string name;  // stored
    bool balanceGiven = false;
    long long cents = 0;
    // Eight blanks also stand for "no date typed": runNew compares with exactly this text, so both
    // must change together.
    std::string date = "        ";  // MM/DD/YY or blanks
};

struct NewAccount {
    std::string name;  // stored
    std::vector<NewSub> subs;
    // Empty selects the built-in groups; a second --groups for the same account replaces the
    // first.
    std::string groupsFile;
    NewSub first;      // --balance and --date before any --sub: the first sub-account's
};

// The groups of a --groups file: one name a line (UTF-8), blank lines left out.
int readGroupsFile(const std::string& path, std::vector<std::string>& names, std::ostream& err) {
    platform::File file;
    int error = platform::openSmallText(file, path);
    std::string line;
    int number = 0;
    // The end of the file arrives as an error code too, so the loop stops on any error and the
    // test after it tells kInputPastEnd from a real one. A failed open skips the loop and is told
    // there as well.
    while (error == 0) {
        error = platform::readLine(file, line);
        if (error != 0) break;
        // Counted before blank lines are skipped, so that a message names the line as it stands in
        // the file.
        ++number;
        // A UTF-8 byte order mark would otherwise become part of the first group's name.
        if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        std::string stored;
        if (!storedNameOf(line, kNameLength, stored)) {
            platform::closeFile(file);
            return problem(err, path + ":" + std::to_string(number) + ": a group name of 1 to 20 characters, no quote",
                           1);
        }
        names.push_back(stored);
        // Tested after the name is added: 255 names pass, the 256th refuses the file.
        if (names.size() > 255) {
            platform::closeFile(file);
            return problem(err, path + ": more than 255 groups", 1);
        }
    }
    platform::closeFile(file);
    if (error != platform::kInputPastEnd) return tellError(path, error, err);
    if (names.empty()) return problem(err, path + ": no group names", 1);
    return 0;
}

// One start record, zeroed and then filled by putStartValues. Cents become a decimal amount here
// (123456 gives 1234.56); the last check number and the warning level start at 0.
std::string startImage(const NewSub& s) {
    std::string image(kRecordLength, '\0');
    putStartValues(image, {s.cents / 100.0, 0, 0, s.date});
    return image;
}

// The built-in configuration with empty paths: data and programs in the
// directory itself (the launcher fills in the programs' path).
std::string defaultConfiguration() {
    ConfigurationDefaults items;
    items.defaultAccount = 1;
    const Settings defaults;
    return configurationText(items, defaults, defaults.printerDevice, 1, defaults.siblingText);
}

}  // namespace

// --sub, --groups, --balance and --date act on the latest --account, so the order of the arguments
// counts; the directory may stand anywhere among them.
int runNew(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<NewAccount> accounts;
    std::string dir;
    bool dirGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        // Takes the next argument whatever it looks like, so the -20 of "--balance -20" is an
        // amount and not an unknown option. Advancing i keeps the loop from seeing it again.
        auto value = [&] {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        // Found anew for each argument, since a push_back may move the elements it points to.
        // After "--account A" it is A's `first`; after a following "--sub B" it is B.
        NewSub* sub = accounts.empty() ? nullptr : accounts.back().subs.empty() ? &accounts.back().first
                                                                                : &accounts.back().subs.back();
        if (a == "--account") {
            std::string stored;
            if (!value() || !storedNameOf(v, kNameLength, stored))
                return problem(err, "--account takes a name of 1 to 20 characters, no quote", 1);
            if (accounts.size() == 16) return problem(err, "16 main accounts at most", 1);
            accounts.push_back({stored, {}, {}, {}});
        } else if (a == "--sub" || a == "--groups" || a == "--balance" || a == "--date") {
            if (accounts.empty()) return problem(err, a + " belongs to an --account before it");
            if (!value()) return problem(err, a + " takes a value");
            NewAccount& account = accounts.back();
            if (a == "--sub") {
                std::string stored;
                if (!storedNameOf(v, kNameLength, stored))
                    return problem(err, "--sub takes a name of 1 to 20 characters, no quote: " + v, 1);
                if (account.subs.size() == 255) return problem(err, "255 sub-accounts at most", 1);
                account.subs.push_back({stored});
            } else if (a == "--groups") {
                account.groupsFile = v;
            } else if (a == "--balance") {
                long long cents = 0;
                if (!typedCents(v, cents) || std::llabs(cents) > std::llround(kAmountLimit * 100))
                    return problem(err, "--balance takes an amount such as 1234.56 or -20 (at most 9999999.99): " + v, 1);
                sub->balanceGiven = true;
                sub->cents = cents;
            } else {
                int month = 0, day = 0, year = 0;
                if (!readTypedDate(v, month, day, year))
                    return problem(err, "--date takes a date YYYY-MM-DD or MM/DD/YY (1950 to 2049): " + v, 1);
                char text[16];
                std::snprintf(text, sizeof text, "%02d/%02d/%02d", month, day, year);
                sub->date = text;
            }
        } else if (!a.empty() && a[0] == '-') {
            return problem(err, "unknown option " + a + " of new");
        } else if (!dirGiven) {
            dir = a;
            // A flag of its own, because an empty directory argument counts as given too.
            dirGiven = true;
        } else {
            return problem(err, "one directory only: " + a);
        }
    }
    if (accounts.empty()) return problem(err, "new needs an --account \"NAME\"");
    for (NewAccount& account : accounts) {
        // An account without --sub gets one sub-account under its own name, so the code below can
        // rely on front().
        if (account.subs.empty()) account.subs.push_back({account.name});
        NewSub& first = account.subs.front();
        if (account.first.balanceGiven) first.balanceGiven = true, first.cents = account.first.cents;
        if (account.first.date != "        ") first.date = account.first.date;
        // Tested only after the values typed before --sub have moved to the first sub-account:
        // "--account A --balance 5 --sub B --date 01/31/24" passes, as both end up on B.
        for (const NewSub& s : account.subs)
            if (s.balanceGiven != (s.date != "        "))
                return problem(err, "--balance and --date go together (the balance on that date)");
    }

    // Every file is made up first: nothing is written when one is refused.
    std::vector<std::pair<std::string, std::string>> files;
    std::string accountText;
    for (int n = 1; n <= 16; ++n)
        accountText += "\"" + (n <= static_cast<int>(accounts.size()) ? accounts[n - 1].name : std::string(20, ' ')) +
                       "\"\r\n";
    files.emplace_back("ACCOUNT.QV7", accountText);
    for (std::size_t k = 0; k < accounts.size(); ++k) {
        const NewAccount& account = accounts[k];
        const std::string n = std::to_string(k + 1);
        std::vector<std::string> groups;
        if (account.groupsFile.empty())
            for (const char* g : kEverydayGroups) groups.push_back(statement::codePageText(g, kNameLength));
        else if (const int status = readGroupsFile(account.groupsFile, groups, err); status != 0)
            return status;
        std::vector<std::string> subs;
        std::string starts;
        // Names and start records are added in the same order, as accessStartRecord finds a start
        // record by the sub-account's number, counted from 1.
        for (const NewSub& s : account.subs) subs.push_back(s.name), starts += startImage(s);
        files.emplace_back("7SUBNM" + n + ".DAT", nameFileImage("", subs));
        files.emplace_back("7GROUP" + n + ".DAT", nameFileImage(account.name, groups));
        // Two records of zeros stand before the data; with them nextRecordAfter puts the first
        // append at record 3 at the earliest.
        files.emplace_back("7CHECK" + n + ".DAT", std::string(2 * kRecordLength, '\0'));
        files.emplace_back("7INITC" + n + ".DAT", starts);
    }
    files.emplace_back("7INVEST.DAT", std::string(2 * kRecordLength, '\0'));
    files.emplace_back("7INVCAT.DAT", nameFileImage("", {}));
    files.emplace_back("7INITI.DAT", startImage({}));

    const std::string prefix = directoryPrefix(dir);
    if (!dir.empty())
        if (const int error = platform::makeDirectory(dir); error != 0) return tellError(dir, error, err);
    // All names are looked up before the first write, so an existing data directory is not partly
    // replaced. CONFIG.QV7 is not in the list yet: one that exists is kept and does not stop the
    // command.
    for (const auto& [name, bytes] : files)
        if (platform::fileExists(prefix + name))
            return problem(err, prefix + name + " exists already; nothing written", 1);
    const bool writeConfig = !platform::fileExists(prefix + "CONFIG.QV7");
    if (writeConfig) files.emplace_back("CONFIG.QV7", defaultConfiguration());

    for (std::size_t k = 0; k < files.size(); ++k) {
        // On a failure at k = 3, files 0 to 2 are deleted again; the lookup above found none of
        // them, so they come from this run.
        const int error = platform::replaceFile(prefix + files[k].first, files[k].second);
        if (error == 0) continue;
        // A disk that fills up half-way takes back what was written.
        for (std::size_t j = 0; j < k; ++j) platform::deleteFile(prefix + files[j].first);
        return tellError(prefix + files[k].first, error, err);
    }
    out << "quorvale-data: a new data directory " << (dir.empty() ? "." : dir) << ": " << accounts.size()
        << (accounts.size() == 1 ? " account" : " accounts") << ", the investment file"
        << (writeConfig ? ", CONFIG.QV7" : "") << "\n";
    return 0;
}

}  // namespace qv::companion
