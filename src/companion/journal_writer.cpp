// The journal of hledger and ledger.
#include <algorithm>

#include "companion/writers.h"

namespace qv::companion {

namespace {

// The column at which amounts end.
constexpr std::size_t kAmountColumn = 60;

// A commodity symbol as both readers take it: letters alone stand bare, any
// other one is quoted.
std::string symbolText(const std::string& symbol) {
    // Only the capitals A to Z count as letters here: ABC stands bare, while abc and BRK.B are
    // quoted.
    const bool letters = std::all_of(symbol.begin(), symbol.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    return letters ? symbol : "\"" + symbol + "\"";
}

// ";" would begin a comment.
void appendText(std::string& s, std::string_view text) {
    // Only the part added here is changed, since s may already hold a ";" that is meant to begin a
    // comment.
    const std::size_t from = s.size();
    s.append(text);
    if (text.find(';') != std::string_view::npos) std::replace(s.begin() + static_cast<std::ptrdiff_t>(from), s.end(), ';', ',');
}

}  // namespace

void tellLeftOut(std::ostream& err, const Fault& f) { err << "quorvale-data: " << f.where << ": " << f.what << ", left out\n"; }

// number is an index and must not be negative. The list grows as needed: declaring 7 in an empty
// one makes 8 entries, of which only the last is true.
void declare(std::vector<bool>& declared, int number) {
    if (declared.size() <= static_cast<std::size_t>(number)) declared.resize(static_cast<std::size_t>(number) + 1);
    declared[static_cast<std::size_t>(number)] = true;
}

// A number beyond the end was not declared yet, so the lists can start out empty.
bool isDeclared(const std::vector<bool>& declared, int number) {
    return static_cast<std::size_t>(number) < declared.size() && declared[static_cast<std::size_t>(number)];
}

void writeNote(TextOutput& text, const std::string& line) {
    text << "; " << line << "\n\n";
    text.entryDone();
}

// A fault that left nothing out is passed over here. Any other is told twice, on err and as a
// comment in the output, so that the written file itself shows what it lacks.
void writeLeftOut(TextOutput& text, std::ostream& err, const Fault& f) {
    if (!f.leftOut) return;
    tellLeftOut(err, f);
    writeNote(text, f.where + ": " + f.what + ", left out");
}

// Appends a posting up to its amount and leaves the line open, so that transaction can add the
// assertion, the comment and the line end. symbol is used only for shares and must already be
// quoted where needed.
void appendPosting(std::string& s, std::string_view indent, std::string_view account, const Posting& p,
                   std::string_view symbol, std::string_view money) {
    const std::size_t start = s.size();
    s.append(indent);
    s.append(account);
    std::string amount;
    if (p.commodity != kMoney) appendDecimal(amount, p.shares, 3);
    else appendMoney(amount, p.cents);
    const std::size_t at = s.size() - start;
    // With 4 characters of indent, an account of 20 and the amount "125.00", 60 - 24 - 6 = 30
    // blanks make the amount end at column 60. A long account name still gets two blanks: with
    // fewer, hledger and ledger would read the amount as part of the name.
    s.append(at + 2 + amount.size() < kAmountColumn ? kAmountColumn - at - amount.size() : 2, ' ');
    s.append(amount);
    s.push_back(' ');
    // Shares are followed by their price per unit, from which the readers reckon the cost in
    // money.
    if (p.commodity != kMoney) {
        s.append(symbol);
        s.append(" @ ");
        appendDecimal(s, p.price, 2);
        s.push_back(' ');
    }
    s.append(money);
}

void JournalWriter::header(bool investments) {
    text << "; Written by quorvale-data from the data files of the manager, for hledger and ledger.\n";
    if (investments) {
        text << "; Each investment account holds its shares as a commodity of its own and money; a price (P)\n"
                "; follows each record that sets the price per share, so that the value (-V) of an account is\n"
                "; its shares at that price and its money.\n";
    } else {
        text << "; One transaction per record; a split check is one transaction with a posting per part.\n"
                "; Left out: unpaid bills, budget levels (kind B) and deleted records (kind Z).\n"
                "; Status: * cleared (mark A \"Y\"), ! printed check not yet cleared (print mark \"y\" or \"n\").\n"
                "; The balance of a sub-account is what its records give. A start record (7INITCn.DAT) whose\n"
                "; balance is not 0 asserts it on its balance date, and what the records up to that date do not\n"
                "; reach goes to equity:opening balances; a balance of 0 is not known (every import leaves it).\n";
    }
    text << "\n";
    const std::string& money = chart.commodities[kMoney];
    text << "commodity " << money << "\n    format 1000.00 " << money << "\n\n";
    // Marks the directive just written. transaction passes over kMoney by itself, but price goes
    // by this mark alone.
    declare(commoditiesDeclared, kMoney);
}

// The callbacks hold this, so the writer must outlive the sink and stay where it is.
ModelSink JournalWriter::sink() {
    return {[this](const Transaction& t) { transaction(t); }, [this](const Price& p) { price(p); },
            [this](const BalanceCheck& b) { balance(b); }, [this](const std::string& n) { note(n); },
            [this](const Fault& f) { fault(f); }};
}

void JournalWriter::note(const std::string& line) { writeNote(text, line); }

void JournalWriter::fault(const Fault& f) { writeLeftOut(text, err, f); }

// Accounts and commodities are declared at their first use. All postings are looked through before
// the entry begins, because a directive cannot stand between the lines of a transaction.
void JournalWriter::transaction(const Transaction& t) {
    bool declared = false;
    for (const Posting& p : t.postings) {
        if (p.commodity != kMoney && !isDeclared(commoditiesDeclared, p.commodity)) {
            const std::string symbol = symbolText(chart.commodities[static_cast<std::size_t>(p.commodity)]);
            text << "commodity " << symbol << "\n    format 1000.000 " << symbol << "\n";
            declare(commoditiesDeclared, p.commodity);
            declared = true;
        }
        if (!isDeclared(accountsDeclared, p.account)) {
            text << "account " << chart.accounts[static_cast<std::size_t>(p.account)] << "\n";
            declare(accountsDeclared, p.account);
            declared = true;
        }
    }
    // The blank line parts the directives from the entry; without new ones the entry follows
    // directly.
    if (declared) text << "\n";
    std::string& s = text.text;
    appendIsoDate(s, t.date);
    // A status of 0 means none.
    if (t.status) s.append({' ', t.status});
    if (!t.code.empty()) {
        s.append(" (");
        s.append(t.code);
        s.push_back(')');
    } else if (!t.payee.empty() && std::string_view("*!(").find(t.payee[0]) != std::string_view::npos) {
        // A description that begins like a status or a code follows an empty code.
        s.append(" ()");
    }
    if (!t.payee.empty()) {
        s.push_back(' ');
        appendText(s, t.payee);
    }
    s.push_back('\n');
    // Standing before the first posting, these comments belong to the transaction and not to a
    // posting.
    for (const std::string& c : t.comments) {
        s.append("    ; ");
        s.append(c);
        s.push_back('\n');
    }
    const std::string& money = chart.commodities[kMoney];
    for (const Posting& p : t.postings) {
        appendPosting(s, "    ", chart.accounts[static_cast<std::size_t>(p.account)], p,
                      p.commodity != kMoney ? symbolText(chart.commodities[static_cast<std::size_t>(p.commodity)]) : "",
                      money);
        // "= amount" after a posting is a balance assertion: the reader stops with an error if the
        // account does not hold that amount at this point.
        if (p.asserts) {
            s.append(" = ");
            appendMoney(s, p.balance);
            s.push_back(' ');
            s.append(money);
        }
        if (!p.comment.empty()) {
            s.append("  ; ");
            appendText(s, p.comment);
        }
        s.push_back('\n');
    }
    s.push_back('\n');
    text.entryDone();
}

// Writes a P directive, the market price from that date on, which valuing with -V relies on.
void JournalWriter::price(const Price& p) {
    const std::string symbol = symbolText(chart.commodities[static_cast<std::size_t>(p.commodity)]);
    // A commodity can turn up in a price before any posting uses it, so it is declared here too.
    if (!isDeclared(commoditiesDeclared, p.commodity)) {
        text << "commodity " << symbol << "\n    format 1000.000 " << symbol << "\n\n";
        declare(commoditiesDeclared, p.commodity);
    }
    std::string& s = text.text;
    s.append("P ");
    appendIsoDate(s, p.date);
    s.push_back(' ');
    s.append(symbol);
    s.push_back(' ');
    appendDecimal(s, p.price, 2);
    s.push_back(' ');
    s.append(chart.commodities[kMoney]);
    s.append("\n\n");
    text.entryDone();
}

// A balance that the records reach: a posting of nothing that asserts it.
void JournalWriter::balance(const BalanceCheck& b) {
    // Going through transaction gets the account declared if this is its first use. The single
    // posting moves 0, so the entry balances without a second one.
    Transaction t;
    t.date = b.date;
    t.payee = "Start record balance";
    t.comments.push_back(b.comment);
    t.postings.push_back({b.account, 0, kMoney, 0, 0, true, b.balance, ""});
    transaction(t);
}

}  // namespace qv::companion
