// quorvale-data's subcommands that write: new, import and add, each all or
// nothing (a full disk, a file in use, a bad value leave every file as it
// was).
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "companion/data_command.h"
#include "companion_test_support.h"
#include "data/data_files.h"
#include "platform/files.h"

namespace qv {
namespace {

// Ends in a slash, so a test adds just the statement's file name to it.
const std::string kStatements = std::string(QV_TEST_DATA) + "/statement/";

// The tests name their files relative to the working directory ("books/..."), while files() goes
// through the fixture's directory. Both have to be the same place, or a snapshot would compare
// other files than the command touched.
struct CompanionWrite : test::ProgramFixture {
    struct Run {
        std::string out, err;
        int status = 0;
    };
    // The command runs inside the test process, so the write failures and locks that a test sets
    // up through platform act on it directly. Nothing is checked here: a test reads the status and
    // both texts itself, because most runs here are meant to fail.
    static Run run(const std::vector<std::string>& args) {
        std::ostringstream out, err;
        Run r;
        r.status = companion::runDataCommand(args, out, err);
        r.out = out.str();
        r.err = err.str();
        return r;
    }
    // Every file of the directory and its bytes.
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> all;
        // The iterator promises no order; the map sorts by file name, so two snapshots are equal
        // exactly when the same names hold the same bytes. It throws when books is not there, so
        // newBooks comes before the first call unless the test makes the books itself.
        for (const auto& entry : std::filesystem::directory_iterator(directory / "books"))
            all[entry.path().filename()] = readFile(entry.path());
        return all;
    }
    // An ASSERT in a helper leaves only the helper: after a failure here the calling test still
    // runs on. The account gets no --sub and so has one sub-account.
    void newBooks() {
        const Run r = run({"new", "books", "--account", "Checking"});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    // Starts at the third record of the file, since the first two are reserved and zero. Index 0
    // here is therefore what the command calls REC 1. A tail shorter than a record is not decoded.
    static std::vector<record> records(const std::string& file) {
        // Held in a variable because the string_view below points into it.
        const std::string bytes = readFile(file);
        std::vector<record> out;
        for (std::size_t at = 2 * kRecordLength; at + kRecordLength <= bytes.size(); at += kRecordLength)
            out.push_back(decodeRecord(std::string_view(bytes).substr(at, kRecordLength)));
        return out;
    }
    // Start records have no reserved ones before them: sub 1 begins at byte 0, sub 2 at
    // kRecordLength. A sub of 0 or one past the end of the file makes substr throw.
    static float lastCheckNumber(const std::string& startFile, int sub) {
        return getSingle(readFile(startFile).substr((sub - 1) * kRecordLength, kRecordLength), offset::checkNumber);
    }
};

// Options apply to what stands before them: both --sub to Family, the balance and its date to
// Savings, the groups file to Business. The empty line in groups.txt uses up no number, so Food is
// group 2 and Épicerie group 3.
TEST_F(CompanionWrite, NewWritesEveryFileOnce) {
    writeFile("groups.txt", "Rent\n\nFood\nÉpicerie\n");
    const Run r = run({"new", "books", "--account", "Family", "--sub", "Joint", "--sub", "Savings", "--balance",
                       "500.25", "--date", "2026-01-31", "--account", "Business", "--groups", "groups.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto made = files();
    // The last digit before .DAT is the account's number. The three investment files have none and
    // are made although no option asks for them.
    for (const char* name : {"ACCOUNT.QV7", "CONFIG.QV7", "7SUBNM1.DAT", "7GROUP1.DAT", "7CHECK1.DAT", "7INITC1.DAT",
                             "7SUBNM2.DAT", "7GROUP2.DAT", "7CHECK2.DAT", "7INITC2.DAT", "7INVEST.DAT", "7INVCAT.DAT",
                             "7INITI.DAT"})
        EXPECT_TRUE(made.count(name)) << name;
    EXPECT_EQ(made.at("7CHECK1.DAT"), std::string(2 * kRecordLength, '\0')) << "records 1 and 2 reserved";
    EXPECT_EQ(made.at("7INITC1.DAT").size(), 2u * kRecordLength) << "a start record per sub-account";

    const Run list = run({"list", "books"});
    EXPECT_EQ(list.status, 0) << list.err;
    // Each text is looked for by itself, so neither their order nor the account that a group is
    // listed under is checked.
    for (const char* shown : {"Account 1: Family", "1 Joint", "2 Savings", "Account 2: Business", "1 Business",
                              "1 Groceries", "16 Not yet sorted", "1 Rent", "2 Food", "3 Épicerie",
                              "start record 2 (Savings): balance 500.25 on 2026-01-31"})
        EXPECT_NE(list.out.find(shown), std::string::npos) << shown << "\n" << list.out;

    // Once there, nothing is written over.
    const Run again = run({"new", "books", "--account", "Other"});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "quorvale-data: books/ACCOUNT.QV7 exists already; nothing written\n");
    // The whole snapshot is compared, so an added file would show as well as a changed byte.
    EXPECT_EQ(files(), made);
}

TEST_F(CompanionWrite, NewRefusesBadValues) {
    struct Case {
        std::vector<std::string> args;
        // 2 where an option is missing or stands in the wrong place, 1 where its value or a file
        // it names is bad.
        int status;
        const char* line;
    } cases[] = {
        {{"new", "b", "--account", "A name longer than 20 characters"}, 1,
         "quorvale-data: --account takes a name of 1 to 20 characters, no quote"},
        {{"new", "b", "--sub", "X"}, 2, "quorvale-data: --sub belongs to an --account before it"},
        {{"new", "b", "--account", "A", "--balance", "12,50", "--date", "2026-01-01"}, 1,
         "quorvale-data: --balance takes an amount such as 1234.56 or -20 (at most 9999999.99): 12,50"},
        {{"new", "b", "--account", "A", "--balance", "10"}, 2,
         "quorvale-data: --balance and --date go together (the balance on that date)"},
        {{"new", "b", "--account", "A", "--groups", "missing.txt"}, 1, "quorvale-data: missing.txt: file not found"},
    };
    for (const Case& c : cases) {
        const Run r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.line;
        // Only the first line of the error text counts here. Without any line end, npos + 1 wraps
        // to 0 and the empty text fails the comparison.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), std::string(c.line) + "\n");
        // ACCOUNT.QV7 is the file whose presence makes new refuse, so one left behind would also
        // block the next attempt.
        EXPECT_FALSE(std::filesystem::exists("b/ACCOUNT.QV7")) << c.line;
    }
}

// Matching goes by the bank id that the first import stored. Holding back all five transactions is
// no failure: the second run still ends with 0 and leaves the files byte for byte alone.
TEST_F(CompanionWrite, TheSameStatementTwiceAddsItOnce) {
    newBooks();
    const Run first = run({"import", "--account", "1", kStatements + "checking-sgml.ofx", "books"});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find("5 transactions into 7CHECK1.DAT, 0 held back as already there; the balance of "
                             "sub-account 1 is 1192.23, the statement's closing balance 1192.23 of 2026-01-31\n"),
              std::string::npos)
        << first.out;
    const auto once = files();
    const std::vector<record> stored = records("books/7CHECK1.DAT");
    // A memo is a record of its own, directly after the transaction it belongs to: the rent is
    // stored[0], its memo stored[1].
    ASSERT_EQ(stored.size(), 6u) << "five and the memo of the rent";
    EXPECT_EQ(stored[0].kind, 'C');
    EXPECT_EQ(stored[1].kind, 'M');

    const Run second = run({"import", "--account", "1", kStatements + "checking-sgml.ofx", "books"});
    ASSERT_EQ(second.status, 0) << second.err;
    // A transaction held back is still listed, marked = and with the reason, so the user can see
    // what it was matched with.
    EXPECT_NE(second.out.find("= 2026-01-16  W       Café Müller                      -4.50  Not yet sorted       "
                              "already there: bank id A1004\n"),
              std::string::npos)
        << second.out;
    EXPECT_NE(second.out.find("0 transactions into 7CHECK1.DAT, 5 held back"), std::string::npos) << second.out;
    EXPECT_EQ(files(), once);

    // Another statement, because the first one has nothing left to add: a dry run of it could not
    // show that transactions which would go in are kept out of the file.
    const Run dry = run({"import", "--account", "1", "--dry-run", kStatements + "card-v2.qfx", "books"});
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_NE(dry.out.find("dry run: 3 transactions would go into 7CHECK1.DAT"), std::string::npos) << dry.out;
    EXPECT_EQ(files(), once);
}

// A full disk, or the file in use by a copy of the program, leave the data
// file byte for byte as it was.
TEST_F(CompanionWrite, AnImportThatFailsWritesNothing) {
    newBooks();
    // The data file holds records before the failure, so losing or cutting those would show too,
    // not just a part of the new ones.
    ASSERT_EQ(run({"import", "--account", "1", kStatements + "card-v2.qfx", "books"}).status, 0);
    const auto before = files();

    platform::gatherLimit(kRecordLength);  // a block per record: the second write fails
    // The number is the write that fails, counted from 1. With one record a block, the first
    // record has been written by then and has to be taken back.
    platform::failWriteAfter(2);
    Run r = run({"import", "--account", "1", kStatements + "checking-sgml.ofx", "books"});
    // Both switches act on the whole process; they are set back before the checks, so that later
    // runs in this test and other tests write normally.
    platform::failWriteAfter(0);
    platform::gatherLimit(0);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("7CHECK1.DAT: disk full"), std::string::npos) << r.err;
    EXPECT_EQ(files(), before);

    platform::File program;
    ASSERT_EQ(platform::openFile(program, "books/7CHECK1.DAT", platform::OpenMode::Random, kRecordLength), 0);
    // The open handle stands in for a running copy of the program. A shared lock is already enough
    // to make the import refuse.
    ASSERT_EQ(platform::lockFile(program, platform::Lock::Shared), 0);
    r = run({"import", "--account", "1", kStatements + "checking-sgml.ofx", "books"});
    platform::closeFile(program);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quorvale-data: 7CHECK1.DAT: in use by another program\n");
    EXPECT_EQ(files(), before);
}

// The statement's kind must suit the account number: 0 is the investment file, 1 to 16 are
// checking accounts. Each refusal comes before any write, so one snapshot serves all cases.
TEST_F(CompanionWrite, ImportRefusals) {
    newBooks();
    // plain.csv gets no plain.csv.rules beside it, the name that import looks for when --rules is
    // not given.
    writeFile("plain.csv", "date,amount\n2026-01-01,1\n");
    writeFile("bad.csv", "2026-01-01,1\n");
    writeFile("bad.csv.rules", "fields date, amount\n");
    // 12345678.00 is above 9999999.99, the largest amount that new and add accept.
    writeFile("big.csv", "2026-01-01,-12345678.00\n");
    writeFile("big.csv.rules", "fields date, amount\n");
    const auto before = files();
    struct Case {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {{"import", "--account", "1", kStatements + "two-accounts.ofx", "books"},
         "two-accounts.ofx holds 2 accounts: 011000015 1111, 011000015 2222; name one with --statement-account ID\n"},
        {{"import", "--account", "1", kStatements + "invest-v2.ofx", "books"},
         "quorvale-data: an investment statement goes to the investment file: --account 0\n"},
        {{"import", "--account", "0", kStatements + "card-v2.qfx", "books"},
         "quorvale-data: a bank or credit-card statement goes to a checking account: --account 1 to 16\n"},
        {{"import", "--account", "1", "plain.csv", "books"},
         "quorvale-data: plain.csv.rules: file not found\nquorvale-data: a CSV is read through its rules file (--rules FILE)\n"},
        {{"import", "--account", "1", "--sub", "2", kStatements + "card-v2.qfx", "books"},
         "quorvale-data: --sub 2: 7SUBNM1.DAT names 1 sub-accounts\n"},
        {{"import", "--account", "1", "big.csv", "books"},
         "quorvale-data: big.csv:1: INVALID DOLLAR AMOUNT (2026-01-01 -12345678.00 )\nquorvale-data: nothing written\n"},
    };
    for (const Case& c : cases) {
        const Run r = run(c.args);
        EXPECT_EQ(r.status, 1) << c.err;
        // A search, not a comparison of the whole text: the refusal of two accounts, for one, does
        // not begin with the program's name in its expected text.
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(files(), before) << c.err;
    }
    // The statement refused in the loop goes in once an account is named. The number 2222 is
    // enough, without the 011000015 that the refusal lists before it.
    const Run chosen =
        run({"import", "--account", "1", "--statement-account", "2222", kStatements + "two-accounts.ofx", "books"});
    EXPECT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_NE(chosen.out.find("2 transactions into 7CHECK1.DAT"), std::string::npos) << chosen.out;
}

// An investment statement: each security an investment account of its own;
// a new one is added to 7INVCAT.DAT, or nothing is when the records fail.
TEST_F(CompanionWrite, InvestmentsAddTheirAccounts) {
    newBooks();
    const auto before = files();
    // The very first write fails. The snapshot includes 7INVCAT.DAT, so a new name left there
    // without its records would be found.
    platform::failWriteAfter(1);
    Run r = run({"import", "--account", "0", kStatements + "invest-v2.ofx", "books"});
    platform::failWriteAfter(0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(files(), before);

    r = run({"import", "--account", "0", kStatements + "invest-v2.ofx", "books"});
    ASSERT_EQ(r.status, 0) << r.err;
    StoredNames names;
    ASSERT_EQ(readStoredNames("books/7INVCAT.DAT", names), 0);
    ASSERT_EQ(names.names.size(), 2u);
    // Stored names are filled with spaces to 20 characters: Growth Index Fund has 17 and gets 3,
    // Orchard Computer Inc fills the field exactly.
    EXPECT_EQ(names.names[0], "Growth Index Fund   ");
    EXPECT_EQ(names.names[1], "Orchard Computer Inc");
    EXPECT_EQ(records("books/7INVEST.DAT").size(), 6u);
    const Run journal = run({"journal", "--investments", "books"});
    EXPECT_EQ(journal.status, 0) << journal.err;
    EXPECT_NE(journal.out.find("assets:investments:Growth Index Fund"), std::string::npos) << journal.out;
}

TEST_F(CompanionWrite, AddNumbersChecksFromTheStartRecord) {
    newBooks();
    // The start record's last check number: 1041.
    std::string start = readFile("books/7INITC1.DAT");
    // The offset counts from the start of a record; used on the whole file it hits the first one,
    // that of sub-account 1.
    putSingle(start, offset::checkNumber, 1041);
    writeFile("books/7INITC1.DAT", start);
    // --check has no number after it, so the next one is taken: 1041 + 1 = 1042, which is then
    // stored as the last. The memo takes REC 2, so the following entry becomes REC 3.
    Run r = run({"add", "--account", "1", "--check", "--date", "2026-02-01", "--payee", "Landlord", "--amount", "950",
                 "--group", "housing", "--memo", "February", "books"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "7CHECK1.DAT REC 1: check 1042 of 2026-02-01, Landlord, 950.00, Housing\n");
    EXPECT_EQ(lastCheckNumber("books/7INITC1.DAT", 1), 1042);
    r = run({"add", "--account", "1", "--check", "17", "--date", "02/02/26", "--payee", "Old book", "--amount", "5",
             "books"});
    EXPECT_EQ(r.out, "7CHECK1.DAT REC 3: check 17 of 2026-02-02, Old book, 5.00, Not yet sorted\n") << r.err;
    EXPECT_EQ(lastCheckNumber("books/7INITC1.DAT", 1), 1042) << "a lower number leaves it";
    // No --group here: Landlord was entered under Housing above and gets it again, while Old book,
    // a new payee, came out as Not yet sorted.
    r = run({"add", "--account", "1", "--deposit", "--date", "2026-02-03", "--payee", "Landlord", "--amount",
             "0.5", "books"});
    EXPECT_EQ(r.out, "7CHECK1.DAT REC 4: deposit of 2026-02-03, Landlord, 0.50, Housing\n") << "the payee's history";

    const std::vector<record> stored = records("books/7CHECK1.DAT");
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[0].kind, 'C');
    EXPECT_EQ(stored[0].printMark, 'N') << "listed by the check writer as not printed";
    EXPECT_EQ(stored[0].markA, 'N');
    EXPECT_EQ(stored[0].quantity, 3);
    EXPECT_EQ(stored[1].kind, 'M');
    EXPECT_EQ(stored[3].kind, 'D');
}

TEST_F(CompanionWrite, AddWritesNothingOnABadValueOrAFullDisk) {
    newBooks();
    const auto before = files();
    const std::vector<std::string> good = {"add", "--account", "1", "--date", "2026-02-01", "--payee", "Shop",
                                           "--amount", "10", "books"};
    // Gives the good command with one value changed: --amount and -5 replace the 10. --group is
    // not in it, so it is inserted with its value before the last argument, which must stay the
    // directory. An option that is neither would change nothing and the case would run as the good
    // command.
    auto with = [&](const std::string& option, const std::string& value) {
        std::vector<std::string> args = good;
        for (std::size_t i = 1; i + 1 < args.size(); ++i)
            if (args[i] == option) args[i + 1] = value;
        if (option == "--group") args.insert(args.end() - 1, {option, value});
        return args;
    };
    struct Case {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {with("--date", "2026-02-30"), "quorvale-data: --date takes a date YYYY-MM-DD or MM/DD/YY (1950 to 2049): 2026-02-30\n"},
        {with("--amount", "10000000"), "quorvale-data: --amount takes an amount 0.01 to 9999999.99: 10000000\n"},
        {with("--amount", "-5"), "quorvale-data: --amount takes an amount 0.01 to 9999999.99: -5\n"},
        {with("--payee", "A payee much longer than twenty-five"),
         "quorvale-data: --payee takes 1 to 25 characters, no quote: A payee much longer than twenty-five\n"},
        {with("--group", "Yachts"), "quorvale-data: --group: no purchase group \"Yachts\" in 7GROUP1.DAT\n"},
        {with("--account", "17"), "quorvale-data: --account takes a number 1 to 16: 17\n"},
    };
    for (const Case& c : cases) {
        const Run r = run(c.args);
        EXPECT_EQ(r.status, 1) << c.err;
        // Compared whole, so a bad value must give exactly one message, which repeats the value it
        // refuses.
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(files(), before) << c.err;
    }
    // The record goes in but the start record's new check number does not:
    // both stay as they were.
    std::vector<std::string> check = good;
    // --check ends up directly before books, which still has to be taken as the directory and not
    // as a check number.
    check.insert(check.end() - 1, "--check");
    platform::failWriteAfter(2);
    const Run r = run(check);
    platform::failWriteAfter(0);
    EXPECT_EQ(r.status, 1);
    // The error names the start file: the write to 7CHECK1.DAT had already succeeded and must be
    // undone for the snapshots to match.
    EXPECT_NE(r.err.find("7INITC1.DAT: disk full"), std::string::npos) << r.err;
    EXPECT_EQ(files(), before);
}

}  // namespace
}  // namespace qv
