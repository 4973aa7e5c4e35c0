/*
 * Reads a bank, credit-card or investment statement, as OFX or as CSV through a rules file, and
 * appends what it holds to one data file as records. runImport settles the arguments, the rules
 * and the one account to take, has the transactions planned against the records already stored,
 * lists the plan and only then writes. Outside a dry run the data file is opened as a LockedFile
 * before its records are read and kept until the append, so that the plan fits the file it is
 * written to. An error while writing undoes the names file and the data file together. A dry run
 * takes the same path under a shared lock and returns after the listing.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "companion/book_files.h"
#include "companion/data_reader.h"
#include "companion/text_output.h"
#include "companion/write_commands.h"
#include "data/data_files.h"
#include "data/dates.h"
#include "data/name_files.h"
#include "data/record.h"
#include "data/record_kinds.h"
#include "platform/glyphs.h"
#include "statement/csv_reader.h"
#include "statement/ofx_reader.h"
#include "statement/statement_records.h"

namespace qv::companion {

namespace {

struct ImportArguments {
    // -1 means not given, since 0 is a valid answer: the investment file.
    int account = -1;
    int sub = 1;
    std::string rules;
    bool dryRun = false;
    // Empty is enough only for a statement that holds a single account; see chosenAccount.
    std::string statementAccount;
    std::string file;
    std::string dir;
};

// A text file whole, its lines joined by LF; 1 after telling why not. A
// rules file is small: one larger than the small files' bound is refused.
int readText(const std::string& path, std::string& text, std::ostream& err, bool small = false) {
    text.clear();
    platform::File file;
    // The result of opening starts the loop below: a failed open skips the reading and reaches the
    // same close and message as a failed read.
    int error = small ? platform::openSmallText(file, path) : platform::openFile(file, path, platform::OpenMode::Input);
    std::string line;
    while (error == 0) {
        error = platform::readLine(file, line);
        if (error != 0) break;
        // A line of exactly kMaxLineLength is refused too. The lines before it stay in text, so a
        // caller must drop text on any result but 0, as runImport does.
        if (line.size() >= platform::kMaxLineLength) {
            platform::closeFile(file);
            return problem(err, path + ": a line longer than 64 KiB", 1);
        }
        // Each line gets its LF, also a last line that had none in the file.
        text += line;
        text += '\n';
    }
    platform::closeFile(file);
    // The end of the input is the normal way out of the loop; any other code came from the open or
    // a read and is told.
    return error == platform::kInputPastEnd ? 0 : tellError(path, error, err);
}

// The id for showing and comparing: leading blanks go and a run of blanks becomes one, so "  1234
// 5678" gives "1234 5678". That single blank is where chosenAccount splits off the account number.
std::string idText(const std::string& id) {
    std::string out;
    for (char c : id)
        if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
    return out.empty() ? "(no id)" : out;
}

// The account of the statement that the import takes: the only one, or the
// one --statement-account names (its whole id or its account number).
const statement::Account* chosenAccount(const statement::Statement& s, const ImportArguments& q, std::ostream& err) {
    // A lone account is taken without being named. If --statement-account is given, it must match
    // even then, so that a wrong download is noticed.
    if (q.statementAccount.empty() && s.accounts.size() == 1) return &s.accounts[0];
    for (const statement::Account& a : s.accounts) {
        const std::string id = idText(a.id);
        // The last word of the id counts as the account number: "1234 5678" is found by "1234
        // 5678" or by "5678". If two accounts end in the same number, the first one in the
        // statement is taken.
        const std::size_t blank = id.find_last_of(' ');
        if (!q.statementAccount.empty() &&
            (id == q.statementAccount || (blank != std::string::npos && id.substr(blank + 1) == q.statementAccount)))
            return &a;
    }
    // Both messages show the ids in the form that --statement-account accepts.
    std::string ids;
    for (const statement::Account& a : s.accounts) ids += (ids.empty() ? "" : ", ") + idText(a.id);
    if (q.statementAccount.empty())
        err << "quorvale-data: " << q.file << " holds " << s.accounts.size() << " accounts: " << ids
            << "; name one with --statement-account ID\n";
    else
        err << "quorvale-data: " << q.file << " holds no account " << q.statementAccount << " (it holds " << ids
            << ")\n";
    // The reason is already on err, so the caller only has to return. A pointer that is not null
    // points into s.accounts and is good only as long as the statement is.
    return nullptr;
}

// Text wider than the column is not cut; it pushes the rest of the line to the right. A payee of 5
// bytes that shows 4 characters gets 22 blanks in a column of 26.
std::string padded(std::string text, std::size_t width, std::size_t shown) {
    // shown: the characters the text shows (UTF-8 takes more bytes).
    if (shown < width) text.append(width - shown, ' ');
    return text;
}

// Counts the bytes that do not continue a UTF-8 sequence (those not of the form 10xxxxxx), which
// is one per code point.
std::size_t shownLength(const std::string& utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// One line per transaction: "+" goes in, "=" held back as present, "-" a
// move no record keeps; date, kind and check, payee, amount, group and why.
void listEntry(std::ostream& out, const statement::Entry& e, const std::vector<std::string>& names) {
    // A refused entry does not get this far: runImport stops before the listing when the plan has
    // one.
    const char mark = e.fate == statement::Fate::Add ? '+' : e.fate == statement::Fate::Present ? '=' : '-';
    const std::string payee = e.fate == statement::Fate::Left ? e.transaction->name + e.transaction->memo
                                                              : statement::payeeText(e.r);
    // Group numbers count from 1, so group 1 is names[0]. With 20 names, 20 still shows a name and
    // 21 shows as "group 21"; 0 shows as "-".
    const int g = e.r.groupNumber;
    const std::string group = g >= 1 && g <= static_cast<int>(names.size()) ? statement::storedText(names[g - 1])
                              : g == 0 ? std::string("-") : "group " + std::to_string(g);
    std::string line(1, mark);
    // "no date" is filled up to the 10 characters of an ISO date, which keeps the columns in line.
    line += " " + (e.transaction->date ? isoText(e.transaction->date) : std::string("no date   "));
    line += "  " + padded(e.fate == statement::Fate::Left ? std::string("?") : statement::kindText(e.r), 8,
                          e.fate == statement::Fate::Left ? 1 : statement::kindText(e.r).size());
    line += padded(payee, 26, shownLength(payee));
    char amount[32];
    std::snprintf(amount, sizeof amount, "%12s", statement::amountText(e).c_str());
    line += amount;
    line += "  " + padded(e.fate == statement::Fate::Left ? std::string() : group, 21,
                          e.fate == statement::Fate::Left ? 0 : shownLength(group));
    // An entry without a reason would end in the blanks that pad the group column; they are taken
    // off.
    line += e.fate == statement::Fate::Present ? "already there: " + e.why : e.why;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << "\n";
}

// The balance of a sub-account as the journal reckons it: a start balance
// that is not 0 from its date on, the records after it; otherwise all its
// records.
long long subAccountBalance(const std::string& images, int sub, const std::string& startImage) {
    int month = 0;
    const StartValues start = startValuesOf(startImage, month);
    int m = 0, d = 0, y = 0;
    storedDateParts(start.balanceDate, m, d, y);
    // Both conditions are needed: a balance of 0 counts as not known, and without a valid date
    // there is no telling which records it already covers. If either fails, the sum starts at 0
    // and takes in all records.
    const bool fromStart = start.balance != 0 && isRecordDate(m, d, y);
    const long startDate = fromStart ? dateNumber(m, d, y) : 0;
    // Rounded, not cut: a decimal amount times 100 can land just below the whole cent. From here
    // on the sum is in whole cents, so no error adds up.
    long long cents = fromStart ? std::llround(start.balance * 100) : 0;
    for (std::size_t at = 0; at + kRecordLength <= images.size(); at += kRecordLength) {
        const record r = decodeRecord(std::string_view(images).substr(at, kRecordLength));
        if (r.subAccount != sub || r.kind == 'S' || !isRecordDate(r.month, r.day, r.year)) continue;
        // Records on the balance date itself belong to the start balance. With a start balance
        // dated 20240331, a record of March 31 is skipped and one of April 1 is added.
        if (fromStart && dateNumber(r.month, r.day, r.year) <= startDate) continue;
        cents += checkingMovement(r) * std::llround(r.amount * 100);
    }
    return cents;
}

}  // namespace

// The order of the steps matters: whatever can be refused, from the arguments to the plan, is
// refused before the first record is appended.
int runImport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    ImportArguments q;
    bool dirGiven = false;
    // Options may stand anywhere among the plain words, of which the first is the statement and
    // the second the directory: "bank.csv --account 2 books" reads bank.csv into account 2 of
    // books.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool more = i + 1 < args.size();
        if (a == "--account") {
            // The test of more comes first, so that ++i stays within args; an option at the very
            // end gets the same message as a bad value.
            if (!more || !numberArgument(args[++i], 0, 16, q.account))
                return problem(err, "--account takes a main account number 1 to 16 (0: the investment file)", 1);
        } else if (a == "--sub") {
            if (!more || !numberArgument(args[++i], 1, 255, q.sub)) return problem(err, "--sub takes a number 1 to 255", 1);
        } else if (a == "--rules" || a == "--statement-account") {
            if (!more) return problem(err, a + " takes a value");
            (a == "--rules" ? q.rules : q.statementAccount) = args[++i];
        } else if (a == "--dry-run") {
            q.dryRun = true;
        } else if (!a.empty() && a[0] == '-') {
            return problem(err, "unknown option " + a + " of import");
        } else if (q.file.empty()) {
            q.file = a;
        } else if (!dirGiven) {
            q.dir = a;
            // The flag, not an empty q.dir, tells that a directory was given: an empty word counts
            // as one too, and a further word is then refused.
            dirGiven = true;
        } else {
            return problem(err, "one statement and one directory only: " + a);
        }
    }
    if (q.account < 0) return problem(err, "import needs --account N");
    if (q.file.empty()) return problem(err, "import needs the statement FILE");

    DataDirectory d;
    if (openDirectory(q.dir, d, err) < 0) return 1;
    std::string text;
    if (readText(q.file, text, err) != 0) return 1;

    // The rules: --rules, else the statement's name with ".rules", which a
    // CSV needs and an OFX download may have.
    statement::Statement st;
    statement::Rules rules;
    std::string why;
    // The content decides between OFX and CSV, not the ending of the file name.
    const bool ofx = statement::looksLikeOfx(text);
    const std::string rulesPath = q.rules.empty() ? q.file + ".rules" : q.rules;
    // A CSV always needs rules. An OFX file takes them when --rules names a file, which must then
    // be readable, or when the default file exists. The default for bank.csv is bank.csv.rules,
    // not bank.rules.
    const bool haveRules = !ofx || !q.rules.empty() || platform::fileExists(rulesPath);
    if (haveRules) {
        std::string rulesText;
        if (readText(rulesPath, rulesText, err, true) != 0) {
            // The hint is given only when the name was derived here; a user who gave --rules knows
            // the option.
            if (!ofx && q.rules.empty()) err << "quorvale-data: a CSV is read through its rules file (--rules FILE)\n";
            return 1;
        }
        if (!statement::readRulesText(rulesPath, rulesText, rules, why)) return problem(err, why, 1);
    }
    // The OFX reader goes back to the file by its path, while the CSV reader works on the text
    // already read. Only the OFX message gets the file name put in front here.
    if (ofx ? !statement::readOfxFile(q.file, st, why) : !statement::readCsvText(q.file, text, rules, st, why))
        return problem(err, ofx ? q.file + ": " + why : why, 1);
    // Points into st, which therefore has to stay unchanged until the closing balance is compared
    // at the end.
    const statement::Account* account = chosenAccount(st, q, err);
    if (account == nullptr) return 1;

    const bool investment = account->kind == statement::AccountKind::Investment;
    // Account 0 and an investment statement go together, as do 1 to 16 and the other kinds; a
    // mixed pair would put records of one kind into a file of the other.
    if (investment != (q.account == 0))
        return problem(err, investment ? "an investment statement goes to the investment file: --account 0"
                                       : "a bank or credit-card statement goes to a checking account: --account 1 to 16",
                       1);
    const std::string prefix = directoryPrefix(q.dir);
    const std::string n = std::to_string(q.account);
    const std::string dataName = dataFileName(q.account) + ".DAT";
    const std::string namesName = investment ? "7INVCAT.DAT" : "7GROUP" + n + ".DAT";

    statement::Target target;
    target.investment = investment;
    target.subAccount = q.sub;
    target.namesFile = namesName;
    // target keeps a pointer, so rules must live as long as target is in use.
    target.rules = haveRules ? &rules : nullptr;
    StoredNames stored;
    if (!investment) {
        StoredNames subs;
        if (const int error = readStoredNames(prefix + "7SUBNM" + n + ".DAT", subs); error != 0)
            return tellError("7SUBNM" + n + ".DAT", error, err);
        // Sub-account 1 passes even when the file names none. With 3 names, 2 and 3 pass and 4 is
        // refused.
        if (q.sub != 1 && q.sub > static_cast<int>(subs.names.size()))
            return problem(err, "--sub " + std::to_string(q.sub) + ": 7SUBNM" + n + ".DAT names " +
                                    std::to_string(subs.names.size()) + " sub-accounts",
                           1);
    }

    // Under the exclusive lock from the reading of the file to the last
    // write: no copy of the program appends meanwhile. A dry run only reads.
    LockedFile data, names;
    std::string existing;
    finishMoveBeforeWriting(prefix + dataName, err);
    int error = q.dryRun ? 0 : data.open(prefix + dataName, kRecordLength);
    if (q.dryRun) {
        platform::File file;
        // Each step runs only while error is 0, so the code told below is that of the first step
        // that failed.
        error = platform::openExistingRecords(file, prefix + dataName, kRecordLength);
        if (error == 0) error = platform::lockFile(file, platform::Lock::Shared);
        long long length = 0;
        if (error == 0) error = platform::fileLength(file, length);
        // The first two records of the file hold no transactions: a length of 10 records leaves 8
        // to read. An empty file gives -2, and the test of count then skips the read.
        const long count = static_cast<long>(length / kRecordLength) - 2;
        if (error == 0 && count > 0) error = platform::readRecords(file, kFirstDataRecord, count, existing);
        // For a dry run, a data file that does not exist is one without records.
        if (error == platform::kFileNotFound) error = 0;
        platform::closeFile(file);
    } else if (error == 0) {
        error = data.readFrom(kFirstDataRecord, existing);
    }
    if (error != 0) return tellError(dataName, error, err);
    if (investment && !q.dryRun) {
        // The investment accounts may grow: their file is locked too.
        std::string bytes;
        // The names must come from the locked file: the numbers of new investment accounts follow
        // from how many are stored, and that must not change before they are written.
        if ((error = names.open(prefix + namesName, kNameLength)) == 0) error = names.readFrom(1, bytes);
        stored = storedNamesOf(bytes);
    } else {
        error = readStoredNames(prefix + namesName, stored);
    }
    if (error != 0) {
        data.undo();
        return tellError(namesName, error, err);
    }
    target.names = stored.names;

    statement::Plan plan;
    if (!statement::planStatement(*account, target, existing, plan, why)) return problem(err, why, 1);
    // One refused transaction stops the whole import. All of them are told first, each with its
    // line in the statement, so they can be dealt with in one go.
    if (plan.refused > 0) {
        for (const statement::Entry& e : plan.entries)
            if (e.fate == statement::Fate::Refused)
                err << "quorvale-data: " << q.file << ":" << e.transaction->line << ": " << e.message << " ("
                    << (e.transaction->date ? isoText(e.transaction->date) : std::string("no date")) << " "
                    << statement::amountText(e) << " " << e.transaction->name << ")\n";
        err << "quorvale-data: nothing written\n";
        return 1;
    }
    // The number the first appended record will get: after 8 existing records it is
    // kFirstDataRecord + 8. The records are numbered before they are encoded below.
    const long first = kFirstDataRecord + static_cast<long>(existing.size() / kRecordLength);
    statement::numberRecords(plan, first, investment);
    // New names go behind the stored ones, in the order in which they are written later, so that
    // listEntry finds a name for a group that this import creates.
    std::vector<std::string> shownNames = stored.names;
    shownNames.insert(shownNames.end(), plan.newNames.begin(), plan.newNames.end());
    for (const statement::Entry& e : plan.entries) listEntry(out, e, shownNames);

    // The memo record directly follows the record it belongs to.
    std::string images;
    for (const statement::Entry& e : plan.entries)
        if (e.fate == statement::Fate::Add) {
            images += encodeRecord(e.r);
            if (e.hasMemo) images += encodeRecord(e.memo);
        }
    const std::string heldText = std::to_string(plan.present) + " held back as already there" +
                                 (plan.left ? ", " + std::to_string(plan.left) + " left out" : std::string());
    if (q.dryRun) {
        out << "dry run: " << plan.added << (plan.added == 1 ? " transaction" : " transactions") << " would go into "
            << dataName << ", " << heldText << "; nothing written\n";
        return 0;
    }

    long written = 0;
    if (!images.empty()) error = data.append(images, kFirstDataRecord, written);
    // The names file is touched only after the records have been appended without error.
    if (error == 0 && !plan.newNames.empty()) {
        std::vector<std::string> all = stored.names;
        all.insert(all.end(), plan.newNames.begin(), plan.newNames.end());
        const std::string image = nameFileImage(stored.label, all);
        error = names.put(1, image.substr(0, kNameLength));
        // Only the heading record and the added names are written. The name at index k is record k
        // + 3, which begins at (k + 2) * kNameLength in the image: with 5 names stored, the first
        // new one has k = 5 and becomes record 8.
        for (std::size_t k = stored.names.size(); error == 0 && k < all.size(); ++k)
            error = names.put(static_cast<long>(k) + 3, image.substr((k + 2) * kNameLength, kNameLength));
        if (error == 0) error = names.sync();
    }
    if (error != 0) {
        // Undone in the reverse order of writing, names before data.
        names.undo();
        data.undo();
        tellError(written ? dataName : namesName, error, err);
        err << "quorvale-data: nothing written (" << dataName << " is as it was)\n";
        return 1;
    }

    out << plan.added << (plan.added == 1 ? " transaction" : " transactions") << " into " << dataName << ", "
        << heldText;
    if (account->hasBalance && !investment) {
        // The import is already done here, so a start record that cannot be read is not told and
        // does not change the result of 0.
        std::string start;
        platform::File file;
        if (platform::openExistingRecords(file, prefix + "7INITC" + n + ".DAT", kRecordLength) == 0 &&
            platform::lockFile(file, platform::Lock::Shared) == 0)
            platform::readRecord(file, q.sub, start);
        platform::closeFile(file);
        // The old records and the appended images together are the file as it now stands, with no
        // need to read it again.
        const long long balance = subAccountBalance(existing + images, q.sub, start);
        const std::string closing = "the statement's closing balance " + moneyText(account->balanceCents) +
                                    (account->balanceDate ? " of " + isoText(account->balanceDate) : std::string());
        // The difference is the balance of the records less that of the statement: 12000 cents
        // against 12550 gives -550, so a negative figure means that the records come to less.
        out << "; the balance of sub-account " << q.sub << " is " << moneyText(balance);
        if (balance == account->balanceCents)
            out << ", " << closing;
        else
            out << ", " << closing << " differs by " << moneyText(balance - account->balanceCents);
    }
    out << "\n";
    return 0;
}

}  // namespace qv::companion
