/*
 * Adds one check, deposit or withdrawal to an account's data file from the command line. runAdd
 * first tests the arguments, then reads the names of groups and sub-accounts, and only after that
 * opens the data file and the start file, in that order, each under its exclusive lock. The record
 * goes through the statement planner as a statement of one transaction, and some of its fields are
 * then set over. The data file is appended to before the last check number in the start record
 * moves; when either step fails, what was written is taken back.
 */
#include <algorithm>
#include <cmath>

#include "common/text.h"
#include "companion/book_files.h"
#include "companion/data_reader.h"
#include "companion/text_output.h"
#include "companion/write_commands.h"
#include "data/data_files.h"
#include "data/dates.h"
#include "data/name_files.h"
#include "data/record.h"
#include "statement/statement_records.h"

namespace qv::companion {

namespace {

struct AddArguments {
    int account = 0;
    int sub = 1;
    long date = 0;
    std::string payee, memo, group;
    long long cents = 0;
    bool amountGiven = false;
    char kind = 'C';
    long check = 0;  // 0: the next one
    std::string dir;
};

bool isNumber(const std::string& text) {
    // Nine digits at most keep std::stol within a 32-bit long; a sign or a longer run of digits
    // makes it a text.
    return !text.empty() && text.size() <= 9 && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The number of a purchase group named (as stored, without regard to case)
// or given by its number; 0 when the names lack it.
int groupNumber(const std::vector<std::string>& names, const std::string& wanted) {
    // Digits always mean a position: with 12 names, "3" gives 3 and "15" gives 0, without a look
    // for a group whose name is made of digits.
    if (isNumber(wanted)) {
        const long n = std::stol(wanted);
        return n >= 1 && n <= static_cast<long>(names.size()) ? static_cast<int>(n) : 0;
    }
    // Padding and case are taken off both sides, so a typed "food" finds the stored "Food   ".
    auto key = [](const std::string& s) { return upperCase(trimmedRight(s)); };
    const std::string k = key(statement::codePageText(wanted, kNameLength));
    // The first match wins: of two groups with the same name the lower number is returned.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (key(names[i]) == k) return static_cast<int>(i) + 1;
    return 0;
}

}  // namespace

int runAdd(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    AddArguments q;
    bool dirGiven = false, kindGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool more = i + 1 < args.size();
        // Takes the kind once: a second kind option is refused, even the same one again. Without
        // any, q.kind stays 'C' and the check gets the next number.
        auto kind = [&](char k) {
            if (kindGiven) return false;
            kindGiven = true;
            q.kind = k;
            return true;
        };
        if (a == "--account" || a == "--sub") {
            // A missing value becomes an empty text, which numberArgument refuses, so the range
            // message serves that case too.
            const std::string v = more ? args[++i] : std::string();
            const int high = a == "--account" ? 16 : 255;
            if (!numberArgument(v, 1, high, a == "--account" ? q.account : q.sub))
                return problem(err, a + " takes a number 1 to " + std::to_string(high) + (v.empty() ? "" : ": " + v), 1);
        } else if (a == "--date") {
            int month = 0, day = 0, year = 0;
            const std::string v = more ? args[++i] : std::string();
            if (!readTypedDate(v, month, day, year))
                return problem(err, "--date takes a date YYYY-MM-DD or MM/DD/YY (1950 to 2049): " + v, 1);
            q.date = dateNumber(month, day, year);
        } else if (a == "--amount") {
            const std::string v = more ? args[++i] : std::string();
            // The limit is rounded to whole cents because a floating-point product can land just
            // below the whole number. The typed amount must be positive; its sign comes from the
            // kind later.
            if (!typedCents(v, q.cents) || q.cents <= 0 || q.cents > std::llround(kAmountLimit * 100))
                return problem(err, "--amount takes an amount 0.01 to 9999999.99: " + v, 1);
            q.amountGiven = true;
        } else if (a == "--payee" || a == "--memo" || a == "--group") {
            if (!more) return problem(err, a + " takes a text");
            std::string& into = a == "--payee" ? q.payee : a == "--memo" ? q.memo : q.group;
            into = args[++i];
            std::string stored;
            // Only a test: q.payee and q.memo keep the typed UTF-8 text, and stored is dropped. A
            // group is looked up later, when its names file has been read.
            if (a != "--group" && !storedNameOf(into, kPayeeLength, stored))
                return problem(err, a + " takes 1 to 25 characters, no quote: " + into, 1);
        } else if (a == "--check") {
            if (!kind('C')) return problem(err, "one of --check, --deposit and --withdrawal");
            // The number is optional: "--check 1201" takes it, while in "--check books" the next
            // argument stays for the loop and becomes the directory.
            if (more && isNumber(args[i + 1])) {
                q.check = std::stol(args[++i]);
                if (q.check < 1 || q.check > kCheckNumberLimit)
                    return problem(err, "--check takes a check number 1 to 999999: " + args[i], 1);
            }
        } else if (a == "--deposit" || a == "--withdrawal") {
            if (!kind(a == "--deposit" ? 'D' : 'W')) return problem(err, "one of --check, --deposit and --withdrawal");
        } else if (!a.empty() && a[0] == '-') {
            return problem(err, "unknown option " + a + " of add");
        } else if (!dirGiven) {
            q.dir = a;
            dirGiven = true;
        } else {
            return problem(err, "one directory only: " + a);
        }
    }
    // 0 stands for an account not given, since numberArgument lets nothing below 1 through.
    if (q.account == 0) return problem(err, "add needs --account N");
    if (q.date == 0) return problem(err, "add needs --date");
    if (q.payee.empty()) return problem(err, "add needs --payee");
    if (!q.amountGiven) return problem(err, "add needs --amount");

    DataDirectory d;
    if (openDirectory(q.dir, d, err) < 0) return 1;
    const std::string prefix = directoryPrefix(q.dir);
    const std::string n = std::to_string(q.account);
    const std::string dataName = "7CHECK" + n + ".DAT", startName = "7INITC" + n + ".DAT",
                      groupsName = "7GROUP" + n + ".DAT", subsName = "7SUBNM" + n + ".DAT";
    StoredNames groups, subs;
    if (const int error = readStoredNames(prefix + groupsName, groups); error != 0) return tellError(groupsName, error, err);
    if (const int error = readStoredNames(prefix + subsName, subs); error != 0) return tellError(subsName, error, err);
    // Sub-account 1 is accepted even when the names file lists none.
    if (q.sub != 1 && q.sub > static_cast<int>(subs.names.size()))
        return problem(err, "--sub " + std::to_string(q.sub) + ": " + subsName + " names " +
                                std::to_string(subs.names.size()) + " sub-accounts",
                       1);
    int group = 0;
    if (!q.group.empty() && (group = groupNumber(groups.names, q.group)) == 0)
        return problem(err, "--group: no purchase group \"" + q.group + "\" in " + groupsName, 1);

    LockedFile data, start;
    std::string existing, startImage;
    // Has to come before data.open(), which notes the length that undo() cuts the file back to.
    finishMoveBeforeWriting(prefix + dataName, err);
    int error = data.open(prefix + dataName, kRecordLength);
    if (error == 0) error = data.readFrom(kFirstDataRecord, existing);
    if (error != 0) return tellError(dataName, error, err);
    if ((error = start.open(prefix + startName, kRecordLength)) == 0)
        error = platform::readRecord(start.file, q.sub, startImage);
    if (error != 0) {
        data.undo();
        return tellError(startName, error, err);
    }
    int month = 0;
    const StartValues values = startValuesOf(startImage, month);
    // A last number of 1041 gives 1042 unless --check named one; 0 means no check number. Only the
    // counted number can pass the limit below, as a typed one was tested above.
    const long check = q.kind != 'C' ? 0 : q.check ? q.check : std::lround(values.lastCheckNumber) + 1;
    if (check > kCheckNumberLimit) {
        data.undo();
        return problem(err, startName + ": the last check number is 999999; give --check NUMBER", 1);
    }

    // The record is made as an import makes one, without a bank id: the
    // payee's history gives the group when --group does not.
    statement::Account account;
    statement::Transaction t;
    t.date = q.date;
    // The sign carries the direction: 25.00 is 2500 for a deposit and -2500 for a check or a
    // withdrawal.
    t.cents = q.kind == 'D' ? q.cents : -q.cents;
    t.check = check ? std::to_string(check) : std::string();
    t.name = q.payee;
    t.memo = q.memo;
    account.transactions.push_back(t);
    statement::Target target;
    target.subAccount = q.sub;
    target.names = groups.names;
    target.namesFile = groupsName;
    statement::Plan plan;
    std::string why;
    statement::planStatement(account, target, existing, plan, why);
    // Held by reference, so that the fields set below are in the plan when numberRecords gets it.
    statement::Entry& e = plan.entries.front();
    // Not cleared, and a check not yet printed: the check writer lists it.
    e.fate = statement::Fate::Add;
    e.r.kind = q.kind;
    e.r.markA = 'N';
    e.r.printMark = 'N';
    // --group outranks the group that the planner chose.
    if (group != 0) e.r.groupNumber = static_cast<std::uint8_t>(group), e.why = "--group";
    if (!q.memo.empty() && !e.hasMemo) {
        e.hasMemo = true;
        // The memo record starts as a copy, made after the marks are set, so it shares them and
        // the date; amount, check number and group are cleared so that they count once.
        e.memo = e.r;
        e.memo.kind = 'M';
        e.memo.amount = 0;
        e.memo.checkNumber = 0;
        e.memo.groupNumber = 0;
        e.memo.unused53 = {};
        e.memo.payee = statement::codePageText(q.memo, kPayeeLength);
    }
    // With 640 bytes in existing, 10 records precede the new one, so it gets kFirstDataRecord +
    // 10, the place that append() works out from the file's length.
    const long first = kFirstDataRecord + static_cast<long>(existing.size() / kRecordLength);
    statement::numberRecords(plan, first, false);
    // Record and memo go out in one append, so the memo directly follows its record.
    std::string images = encodeRecord(e.r);
    if (e.hasMemo) images += encodeRecord(e.memo);

    long written = 0;
    error = data.append(images, kFirstDataRecord, written);
    // The last check number only rises: check 900 typed after 1041 leaves the start record alone.
    if (error == 0 && q.kind == 'C' && check > values.lastCheckNumber) {
        // A start record that is not there yet is made with a balance of 0
        // (not known) and no balance date.
        if (startImage.size() < static_cast<std::size_t>(kRecordLength)) {
            startImage.assign(kRecordLength, '\0');
            putStartValues(startImage, StartValues{});
        }
        // A single holds whole numbers exactly up to 16777216, so no check number up to the limit
        // is rounded.
        putSingle(startImage, offset::checkNumber, static_cast<float>(check));
        error = start.put(q.sub, startImage);
        if (error == 0) error = start.sync();
        if (error != 0) {
            start.undo();
            tellError(startName, error, err);
        }
    } else if (error != 0) {
        tellError(dataName, error, err);
    }
    // error may come from either file here; a start record that failed takes the appended data
    // records back too.
    if (error != 0) {
        data.undo();
        err << "quorvale-data: nothing written\n";
        return 1;
    }

    // The number told is two less than the record's place in the file: place 12 is shown as REC
    // 10.
    std::string line = dataName + " REC " + std::to_string(written - 2) + ": ";
    line += q.kind == 'C' ? "check " + std::to_string(check) : q.kind == 'D' ? "deposit" : "withdrawal";
    line += " of ";
    appendIsoDate(line, q.date);
    line += ", " + statement::payeeText(e.r) + ", ";
    appendMoney(line, q.cents);
    // Group numbers count from 1; 0 or a number beyond the names leaves the group out of the line.
    const int g = e.r.groupNumber;
    if (g >= 1 && g <= static_cast<int>(groups.names.size())) line += ", " + statement::storedText(groups.names[g - 1]);
    out << line << "\n";
    return 0;
}

}  // namespace qv::companion
