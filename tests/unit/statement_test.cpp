// The statement room: OFX and QFX downloads through libofx, CSV through its
// rules, and a statement turned into records (kinds, payees in code page
// 437, groups, the bank's id at offset 53, duplicates).
#include <gtest/gtest.h>

#include <fstream>

#include "companion_test_support.h"
#include "statement/csv_reader.h"
#include "statement/ofx_reader.h"
#include "statement/statement_records.h"

namespace qv {
namespace {

using namespace statement;

// Checks the way from a bank's download to stored records. Rules text and CSV or OFX input are
// read into a Statement, planStatement turns one of its accounts into a Plan of entries, and
// numberRecords then numbers them, so it has to run after planning. Bad input is checked by the
// exact problem text, bad rows and single transactions by their place. The record tests build
// transactions with tx and mostly run them through planned, which also returns the file as it
// would stand afterwards, so that one import can be fed to the next.
const std::string kFixtures = std::string(QV_TEST_DATA) + "/statement/";

// Reads in binary, so that Latin-1 bytes and line ends reach the readers unchanged. A file that
// cannot be opened gives empty text, not an error, and shows only in the checks that follow.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The result is filled with blanks or cut to exactly the given width. The ellipsis becomes three
// dots before the cut: the diner text has 15 characters ahead of it, so a width of 16 keeps one
// dot. Leading blanks go, and inner runs shrink to one. When adding a case, mind that a \x escape
// in C++ swallows every hex digit after it, so a letter from a to f may not follow directly.
TEST(StatementText, PayeesInCodePage437) {
    struct Case {
        const char* utf8;
        std::size_t width;
        const char* stored;
    } cases[] = {
        {"Café Müller", 12, "Caf\x82 M\x81ller "},
        {"Šťastný Łukasz", 14, "Stastny Lukasz"},         // letters the page lacks
        {"“Joe’s” – diner…", 16, "\"Joe's\" - diner."},
        {"€5 at 日本", 10, "E5 at ??  "},
        {"  two   blanks ", 12, "two blanks  "},
        {"A very long payee name that is cut", 25, "A very long payee name th"},
        {"tab\there", 8, "tab here"},
    };
    for (const Case& c : cases) EXPECT_EQ(codePageText(c.utf8, c.width), c.stored) << c.utf8;
}

// Eight zero bytes stand for "no id", whatever the account. An id must therefore give other bytes
// even when the account has no number, which the last check covers.
TEST(StatementText, BankIdBytes) {
    EXPECT_EQ(idBytes("acct", ""), (std::array<char, 8>{})) << "no id: the unused bytes stay zero";
    EXPECT_EQ(idBytes("acct", "A1"), idBytes("acct", "A1"));
    EXPECT_NE(idBytes("acct", "A1"), idBytes("acct", "A2"));
    EXPECT_NE(idBytes("one", "A1"), idBytes("two", "A1")) << "the same id of another account";
    EXPECT_NE(idBytes("", "1"), (std::array<char, 8>{}));
}

// Lines count from 1, and blank lines and comments count too, so a fault after one leading line is
// reported at 2. A missing column is reported at the fields line itself.
TEST(StatementRules, BadLinesNameFileAndLine) {
    struct Case {
        const char* text;
        const char* problem;
    } cases[] = {
        {"skip x", "r.rules:1: skip takes a number of lines"},
        {"\nfields payee, amount", "r.rules:2: fields names no date"},
        {"fields date, payee", "r.rules:1: fields names no amount, debit or credit"},
        {"fields date, date, amount", "r.rules:1: the field date is named twice"},
        {"date-format dd/mm", "r.rules:1: date-format takes a strftime form such as %d/%m/%Y"},
        {"delimiter |", "r.rules:1: delimiter takes , ; or tab"},
        {"decimal-mark ;", "r.rules:1: decimal-mark takes . or ,"},
        {"encoding ebcdic", "r.rules:1: encoding takes utf-8, latin1 or cp1252"},
        {"if coffee", "r.rules:1: if takes PATTERN group NAME"},
        {"# fine\nif (open group Food", "r.rules:2: not a regular expression: (open"},
        {"account1 assets:bank", "r.rules:1: unknown rule account1"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so that nothing a failed read left behind can reach the next one.
        Rules rules;
        std::string problem;
        EXPECT_FALSE(readRulesText("r.rules", c.text, rules, problem)) << c.text;
        EXPECT_EQ(problem, c.problem) << c.text;
    }
}

// A CSV of a European bank: ";" between fields, decimal commas, Latin-1,
// debit and credit in two columns, a quoted payee holding the delimiter.
TEST(StatementCsv, SemicolonsDecimalCommasLatin1) {
    Rules rules;
    std::string problem;
    ASSERT_TRUE(readRulesText("bank.csv.rules", fileText(kFixtures + "latin1-semicolon.csv.rules"), rules, problem))
        << problem;
    Statement st;
    ASSERT_TRUE(readCsvText("bank.csv", fileText(kFixtures + "latin1-semicolon.csv"), rules, st, problem)) << problem;
    ASSERT_EQ(st.accounts.size(), 1u);
    const auto& t = st.accounts[0].transactions;
    ASSERT_EQ(t.size(), 5u);
    // Dates are plain numbers, year * 10000 + month * 100 + day: 20260302 is 2 March 2026.
    EXPECT_EQ(t[0].date, 20260302);
    EXPECT_EQ(t[0].name, "Bäckerei Müller");
    // Amounts are whole cents, negative for money that leaves the account: -345 is 3.45 paid out.
    EXPECT_EQ(t[0].cents, -345);
    EXPECT_EQ(t[1].name, "Miete; März") << "the delimiter inside quotes";
    EXPECT_EQ(t[1].cents, -125000) << "a thousands point";
    EXPECT_EQ(t[2].cents, 320050) << "a credit";
    // The reader keeps equal rows apart; whether a row is already in the file is decided later,
    // when the statement is planned.
    EXPECT_EQ(t[3].cents, t[4].cents) << "two equal rows stay two";
    EXPECT_EQ(t[0].line, 2) << "the line of the file, the header skipped";
}

TEST(StatementCsv, RowsThatCannotBeRead) {
    Rules rules;
    std::string problem;
    ASSERT_TRUE(readRulesText("r", "skip 1\nfields date, payee, amount\ndate-format %m/%d/%Y", rules, problem));
    struct Case {
        const char* csv;
        const char* problem;
    } cases[] = {
        {"h\n13/01/2026,Shop,-1.00\n", "s.csv:2: \"13/01/2026\" is no date of the form %m/%d/%Y"},
        {"h\n01/13/2026,Shop,lots\n", "s.csv:2: \"lots\" is no amount"},
        {"h\n01/13/2026,Shop\n", "s.csv:2: fewer fields than the rules name"},
        {"h\n01/13/2026,\"two\nlines\",-1\n01/14/2026,Shop,x\n", "s.csv:4: \"x\" is no amount"},
    };
    for (const Case& c : cases) {
        Statement st;
        EXPECT_FALSE(readCsvText("s.csv", c.csv, rules, st, problem)) << c.csv;
        EXPECT_EQ(problem, c.problem) << c.csv;
    }
}

// The downloads of tests/data/statement through libofx.
TEST(StatementOfx, DownloadsOfEveryKind) {
    struct Case {
        const char* file;
        std::size_t accounts;
        AccountKind kind;
        std::size_t transactions;  // of the first account
        long long cents;           // their sum
        // The -1 works as a mark because no download here closes at minus one cent.
        long long balance;         // its closing balance, -1 for none
    } cases[] = {
        {"checking-sgml.ofx", 1, AccountKind::Bank, 5, 119223, 119223},
        {"card-v2.qfx", 1, AccountKind::CreditCard, 3, 11783, 11783},
        {"two-accounts.ofx", 2, AccountKind::Bank, 1, -2500, 97500},
        {"invest-v2.ofx", 1, AccountKind::Investment, 6, 56515, -1},
    };
    for (const Case& c : cases) {
        Statement st;
        std::string problem;
        ASSERT_TRUE(readOfxFile(kFixtures + c.file, st, problem)) << c.file << ": " << problem;
        ASSERT_EQ(st.accounts.size(), c.accounts) << c.file;
        const Account& a = st.accounts[0];
        EXPECT_EQ(a.kind, c.kind) << c.file;
        ASSERT_EQ(a.transactions.size(), c.transactions) << c.file;
        long long sum = 0;
        for (const Transaction& t : a.transactions) sum += t.cents;
        EXPECT_EQ(sum, c.cents) << c.file;
        // The balance is read from the download, not added up: in two-accounts.ofx the first
        // account's transactions sum to -2500 while its balance is 97500.
        EXPECT_EQ(a.hasBalance ? a.balanceCents : -1, c.balance) << c.file;
        EXPECT_TRUE(looksLikeOfx(fileText(kFixtures + c.file))) << c.file;
    }
    Statement st;
    std::string problem;
    ASSERT_TRUE(readOfxFile(kFixtures + "checking-sgml.ofx", st, problem));
    // A reference into st, good only until the next readOfxFile fills st again; check it before
    // that call.
    const Transaction& check = st.accounts[0].transactions[0];
    EXPECT_EQ(check.date, 20260105);
    EXPECT_EQ(check.check, "1042");
    EXPECT_EQ(check.id, "A1001");
    EXPECT_EQ(check.memo, "January rent");
    EXPECT_EQ(st.accounts[0].transactions[2].name, "Café Müller") << "code page 1252 letters";
    EXPECT_TRUE(st.accounts[0].transactions[4].interest);
    // The same st is read into again, and the indexes below count from the new file's first
    // account, so a read has to replace the old accounts, not append to them.
    ASSERT_TRUE(readOfxFile(kFixtures + "two-accounts.ofx", st, problem));
    EXPECT_EQ(st.accounts[1].transactions[1].id, "") << "an empty id";
    EXPECT_EQ(st.accounts[1].transactions[1].name, "") << "an empty name";
    ASSERT_TRUE(readOfxFile(kFixtures + "invest-v2.ofx", st, problem));
    const Transaction& buy = st.accounts[0].transactions[0];
    EXPECT_EQ(buy.trade, Trade::Buy);
    EXPECT_EQ(buy.security, "Growth Index Fund");
    EXPECT_DOUBLE_EQ(buy.units, 10.5);
    EXPECT_DOUBLE_EQ(buy.unitPrice, 40);
    EXPECT_EQ(buy.date, 20260105);

    EXPECT_FALSE(readOfxFile(kFixtures + "latin1-semicolon.csv", st, problem)) << "a CSV is no download";
    EXPECT_FALSE(looksLikeOfx(fileText(kFixtures + "latin1-semicolon.csv")));
}

// ---- a statement turned into records -------------------------------------

Transaction tx(long date, long long cents, const char* name, const char* id = "", const char* check = "",
               const char* memo = "") {
    // Fields not set here, such as interest, keep their defaults; a test that needs them sets them
    // on the result.
    Transaction t;
    t.date = date;
    t.cents = cents;
    t.name = name;
    t.id = id;
    t.check = check;
    t.memo = memo;
    return t;
}

// Brings the names to the stored form, code page 437 at the full name length. A name's place in
// the list, counted from 1, is the group number the records carry.
std::vector<std::string> names(std::initializer_list<const char*> list) {
    std::vector<std::string> out;
    for (const char* n : list) out.push_back(codePageText(n, kNameLength));
    return out;
}

// The plan's entries point into an account that planned keeps, so a Planned may outlive the call
// that made it.
struct Planned {
    Plan plan;
    std::string images;  // what the file holds after it
};

Planned planned(const std::vector<Transaction>& transactions, const std::string& existing, const Target& target,
                const char* accountId = "acct") {
    Account account;
    account.id = accountId;
    account.transactions = transactions;
    static std::vector<Account> keep;  // the entries point at the transactions
    // The plan must be made from the kept copy, not from the local account, which ends with this
    // call. When the vector grows, earlier plans stay valid only if the accounts are moved with
    // their transaction buffers, not copied.
    keep.push_back(account);
    Planned p;
    std::string problem;
    // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and this
    // function returns one.
    EXPECT_TRUE(planStatement(keep.back(), target, existing, p.plan, problem)) << problem;
    // Numbering starts at 3 for an empty file and goes up by one for each record already there:
    // three existing records make the first new one 6.
    numberRecords(p.plan, 3 + static_cast<long>(existing.size() / kRecordLength), target.investment);
    p.images = existing;
    // Only added entries are written, each memo right behind its record, which is the order the
    // numbers assume.
    for (const Entry& e : p.plan.entries)
        if (e.fate == Fate::Add) p.images += encodeRecord(e.r) + (e.hasMemo ? encodeRecord(e.memo) : "");
    return p;
}

TEST(StatementRecords, KindsMarksAndMemos) {
    // The kind follows from the transaction: a usable check number gives C, the interest flag I,
    // otherwise the sign decides between W and D. The stored amount has no sign and is in whole
    // units, so -95000 cents becomes 950.
    Target target;
    target.subAccount = 2;
    target.names = names({"Food", "Not yet sorted"});
    Transaction interest = tx(20260131, 123, "INTEREST");
    interest.interest = true;
    const Planned p = planned({tx(20260105, -95000, "Landlord", "1", "1042", "January rent"),
                               tx(20260106, -450, "Cafe", "2", "N/A"), tx(20260107, 215000, "Payroll", "3"),
                               interest, tx(20260108, -100, "", "5", "", "Only a memo")},
                              "", target);
    struct Case {
        char kind;
        float check;
        char markA, printMark;
        double amount;
        const char* payee;
    } cases[] = {
        {'C', 1042, 'Y', 'y', 950, "Landlord"},  // paid by the bank: cleared and printed
        {'W', 0, 'Y', 'N', 4.5, "Cafe"},         // a check number that is none
        {'D', 0, 'Y', 'N', 2150, "Payroll"},
        {'I', 0, 'Y', 'N', 1.23, "INTEREST"},
        {'W', 0, 'Y', 'N', 1, "Only a memo"},    // the memo is the payee, no memo record
    };
    ASSERT_EQ(p.plan.entries.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const record& r = p.plan.entries[i].r;
        const Case& c = cases[i];
        EXPECT_EQ(r.kind, c.kind) << c.payee;
        EXPECT_EQ(r.checkNumber, c.check) << c.payee;
        EXPECT_EQ(r.markA, c.markA) << c.payee;
        EXPECT_EQ(r.printMark, c.printMark) << c.payee;
        EXPECT_DOUBLE_EQ(r.amount, c.amount) << c.payee;
        EXPECT_EQ(storedText(r.payee), c.payee);
        EXPECT_EQ(r.subAccount, 2) << c.payee;
        // The fifth transaction has a memo as well, but its name is empty, so the memo moves into
        // the payee and no second record is made.
        EXPECT_EQ(p.plan.entries[i].hasMemo, i == 0) << c.payee;
    }
    const Entry& first = p.plan.entries[0];
    EXPECT_EQ(first.memo.kind, 'M');
    EXPECT_EQ(storedText(first.memo.payee), "January rent");
    EXPECT_EQ(first.r.quantity, 3) << "the record number, as the import stores it";
    // The memo uses up a number of its own, so the next entry gets 5 and not 4.
    EXPECT_EQ(first.memo.quantity, 4);
    EXPECT_EQ(p.plan.entries[1].r.quantity, 5);
    EXPECT_EQ(first.r.unused53, idBytes("acct", "1"));
    EXPECT_EQ(decodeRecord(encodeRecord(first.r)).unused53, first.r.unused53) << "kept at offset 53";
    // Looks at the raw bytes, because the round trip above would also pass if encoding and
    // decoding agreed on a wrong place. The length of 8 is given since the id bytes may hold
    // zeros.
    EXPECT_EQ(encodeRecord(first.r).substr(offset::unused53, 8), std::string(first.r.unused53.data(), 8));
}

// A pattern of many nested repeats, as the fuzzer wrote it, is matched in
// time that grows with the text; a backtracking matcher takes minutes here.
TEST(StatementRules, ManyRepeatsMatchAtOnce) {
    Rules rules;
    std::string problem;
    // The second text below holds no match, which is the costly case: a backtracking matcher would
    // try every way to share the text among the 56 repeats before giving up.
    const std::string pattern = "c" + std::string(56, '*') + "offee";
    ASSERT_TRUE(readRulesText("r", "if " + pattern + " group Fun", rules, problem)) << problem;
    ASSERT_NE(matchingRule(rules, "Coffee", ""), nullptr);
    EXPECT_EQ(matchingRule(rules, "oCffee" + std::string(200, 'f'), ""), nullptr);
}

TEST(StatementRecords, GroupsByRuleThenHistoryThenNotYetSorted) {
    // The first rule is anchored to the start and matches without regard to case. The second finds
    // "Rent" in the memo, as the payee is only "Pay". Cinema takes the group used most often for
    // it, 3 twice against 1 once, and an unknown payee falls to "Not yet sorted", here number 4.
    Rules rules;
    std::string problem;
    ASSERT_TRUE(readRulesText("r", "if ^green valley group Food\nif rent|landlord group Housing", rules, problem));
    Target target;
    target.names = names({"Food", "Housing", "Fun", "Not yet sorted"});
    // The target holds only a pointer, so the rules must live as long as the target is used for
    // planning.
    target.rules = &rules;
    // The file's history: Cinema twice under Fun, once under Food.
    const std::string history = encodeRecord(test::toRecord({.kind = 'W', .group = 3, .payee = "Cinema"})) +
                                encodeRecord(test::toRecord({.kind = 'W', .group = 1, .payee = "CINEMA"})) +
                                encodeRecord(test::toRecord({.kind = 'W', .group = 3, .payee = "cinema"}));
    const Planned p = planned({tx(20260201, -100, "GREEN VALLEY MARKET"), tx(20260202, -100, "Pay", "", "", "Rent"),
                               tx(20260203, -100, "Cinema"), tx(20260204, -100, "Somewhere new")},
                              history, target);
    struct Case {
        int group;
        const char* why;
    } cases[] = {{1, "rules line 1"}, {2, "rules line 2"}, {3, "history"}, {4, "none"}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(p.plan.entries[i].r.groupNumber, cases[i].group) << i;
        EXPECT_EQ(p.plan.entries[i].why, cases[i].why) << i;
    }

    Rules unknown;
    ASSERT_TRUE(readRulesText("u.rules", "\nif x group Travel", unknown, problem));
    target.rules = &unknown;
    target.namesFile = "7GROUP1.DAT";
    Plan plan;
    Account account;
    // The account has no transactions, yet planning fails: a rule's group must exist even if the
    // rule matches nothing.
    EXPECT_FALSE(planStatement(account, target, "", plan, problem));
    EXPECT_EQ(problem, "u.rules:2: no purchase group \"Travel\" in 7GROUP1.DAT");
}

// Each statement imported in turn into the file the ones before it left.
TEST(StatementRecords, DuplicatesByIdOrCountedAlike) {
    Target target;
    target.names = names({"Not yet sorted"});
    const Transaction coffee1 = tx(20260116, -450, "Coffee", "C1"), coffee2 = tx(20260116, -450, "Coffee", "C2");
    // Without an id, a row can only be told by its contents, so equal rows are compared by count:
    // with two in the file, a statement of three adds one and finds two present.
    const Transaction row = tx(20260116, -450, "Coffee");  // a CSV row: no id
    struct Step {
        std::vector<Transaction> statement;
        long added, present;
    } steps[] = {
        {{coffee1, coffee2}, 2, 0},        // two real coffees, each with its id
        {{coffee1, coffee2}, 0, 2},        // the same statement again
        {{coffee2, tx(20260117, -100, "Bus", "B1")}, 1, 1},  // an overlapping one
    };
    std::string file;
    for (const Step& s : steps) {
        const Planned p = planned(s.statement, file, target);
        EXPECT_EQ(p.plan.added, s.added) << &s - steps;
        EXPECT_EQ(p.plan.present, s.present) << &s - steps;
        // Carries the result over as the next step's existing file, so the steps depend on their
        // order.
        file = p.images;
    }
    Step rows[] = {
        {{row, row}, 2, 0},       // two equal rows into a file that has none
        {{row, row}, 0, 2},       // the same again
        {{row, row, row}, 1, 2},  // a later statement with three
    };
    // The coffees with ids are alike in date, amount and payee, so the rows without ids start from
    // an empty file.
    file.clear();
    for (const Step& s : rows) {
        const Planned p = planned(s.statement, file, target);
        EXPECT_EQ(p.plan.added, s.added) << &s - rows;
        EXPECT_EQ(p.plan.present, s.present) << &s - rows;
        file = p.images;
    }
    // Alike but in another sub-account, or of another amount: not present.
    Target other = target;
    other.subAccount = 2;
    // The file holds three such rows by now, so an addition here comes from the difference alone.
    EXPECT_EQ(planned({row}, file, other).plan.added, 1);
    EXPECT_EQ(planned({tx(20260116, -451, "Coffee")}, file, target).plan.added, 1);
}

TEST(StatementRecords, WhatNoRecordHolds) {
    Target target;
    // The dates sit just outside the accepted years, one day before 1950 and the first day of
    // 2050, with 0 for no date. The amounts are one cent apart: 10,000,000.00 is refused and
    // 9,999,999.99 fits. A refused transaction does not fail the plan; its entry stays in its
    // place with a message and is not counted as added.
    const Planned p = planned({tx(0, -100, "No date"), tx(20500101, -100, "Too late"), tx(19491231, 100, "Too early"),
                               tx(20260101, -1000000000, "Too much"), tx(20260101, -999999999, "Just right")},
                              "", target);
    const char* messages[] = {"INVALID DATE", "INVALID DATE", "INVALID DATE", "INVALID DOLLAR AMOUNT", ""};
    for (std::size_t i = 0; i < std::size(messages); ++i) EXPECT_EQ(p.plan.entries[i].message, messages[i]) << i;
    EXPECT_EQ(p.plan.refused, 4);
    EXPECT_EQ(p.plan.added, 1);
}

TEST(StatementRecords, InvestmentsUnderTheirSecurities) {
    Statement st;
    std::string problem;
    ASSERT_TRUE(readOfxFile(kFixtures + "invest-v2.ofx", st, problem)) << problem;
    Target target;
    target.investment = true;
    // Only one of the two securities is known, as number 1; the other is added during planning and
    // becomes number 2.
    target.names = names({"Orchard Computer Inc"});
    Plan plan;
    ASSERT_TRUE(planStatement(st.accounts[0], target, "", plan, problem)) << problem;
    // With the investment flag, numbering must leave quantity alone: it holds the number of shares
    // here, while bank records keep their record number in it.
    numberRecords(plan, 3, true);
    struct Case {
        char kind;
        int account;
        double quantity, amount;
    } cases[] = {
        {'P', 2, 10.5, 40},    // bought at a price per share
        {'S', 1, 5, 200},      // sold
        {'V', 1, 0, 12},       // a dividend paid
        {'D', 2, 0.2, 42},     // a dividend reinvested
        {'N', 2, 0, 1.5},      // interest paid
        {'E', 2, 0, 15},       // a fee from the account
    };
    ASSERT_EQ(plan.entries.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const record& r = plan.entries[i].r;
        EXPECT_EQ(r.kind, cases[i].kind) << i;
        EXPECT_EQ(r.groupNumber, cases[i].account) << i;
        EXPECT_DOUBLE_EQ(r.quantity, cases[i].quantity) << i;
        EXPECT_DOUBLE_EQ(r.amount, cases[i].amount) << i;
    }
    // Several entries use account 2, but its name may be added only once.
    ASSERT_EQ(plan.newNames.size(), 1u) << "one new investment account, named like the security";
    EXPECT_EQ(storedText(plan.newNames[0]), "Growth Index Fund");
}

}  // namespace
}  // namespace qv
