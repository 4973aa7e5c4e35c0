// The beancount file.
#include <algorithm>

#include "common/text.h"
#include "companion/writers.h"
#include "data/data_files.h"

namespace qv::companion {

namespace {

// Accounts are opened on the first day that two-digit years reach, so that
// an account is open for every record wherever the file declares it.
constexpr const char* kOpenDate = "1950-01-01";

// A component of a beancount account name: letters, digits and "-" (and
// any letter beyond ASCII), beginning with a capital or a digit.
std::string component(std::string_view name) {
    // A run of other characters becomes one "-", and none is kept at either end: "Food & Drink"
    // gives "Food-Drink" and "401(k) plan" gives "401-k-plan". A name with nothing to keep becomes
    // "X", as a component must not be empty.
    std::string out;
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || u >= 128;
        if (kept) out.push_back(c);
        else if (!out.empty() && out.back() != '-') out.push_back('-');
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    if (out.empty()) return "X";
    out[0] = upperCase(out[0]);
    return out;
}

// A text between double quotes.
void appendString(std::string& s, std::string_view text) {
    // A quote or a backslash gets a backslash before it; otherwise a quote in a payee would end
    // the string early.
    s.push_back('"');
    for (char c : text) {
        if (c == '"' || c == '\\') s.push_back('\\');
        s.push_back(c);
    }
    s.push_back('"');
}

// The day after a yyyymmdd date.
long nextDay(long date) {
    // For 19991231 the day becomes 32, so day 1 of month 13, which turns into month 1 of the next
    // year: 20000101. Only daysInMonth gets the two-digit year; the result keeps all four digits.
    long y = date / 10000, m = date / 100 % 100, d = date % 100 + 1;
    if (d > daysInMonth(static_cast<int>(m), static_cast<int>(y % 100))) {
        d = 1;
        if (++m > 12) m = 1, ++y;
    }
    return y * 10000 + m * 100 + d;
}

}  // namespace

void BeancountWriter::header(bool investments) {
    text << "; Written by quorvale-data from the data files of the manager, for beancount.\n";
    if (investments)
        text << "; Each investment account holds its shares as a commodity of its own and money, with a price\n"
                "; after each record that sets the price per share.\n";
    else
        text << "; One transaction per record; a split check is one transaction with a posting per part.\n"
                "; A start record whose balance is not 0 is a balance check at the end of its balance date.\n";
    text << "\noption \"operating_currency\" \"" << chart.commodities[kMoney] << "\"\n\n";
}

// The lambdas hold this, so the writer must outlive the sink and stay where it is.
ModelSink BeancountWriter::sink() {
    return {[this](const Transaction& t) { transaction(t); }, [this](const Price& p) { price(p); },
            [this](const BalanceCheck& b) { balance(b); }, [this](const std::string& n) { note(n); },
            [this](const Fault& f) { fault(f); }};
}

// Returns the beancount name of an account, made at its first use, when the open line is written
// as well. Since that line goes straight into the text, call this between entries, not in the
// middle of one.
const std::string& BeancountWriter::account(int number) {
    const std::size_t n = static_cast<std::size_t>(number);
    if (names.size() <= n) names.resize(n + 1);
    std::string& name = names[n];
    if (!name.empty()) return name;
    const std::string& journal = chart.accounts[n];
    std::size_t at = 0;
    // Each part between colons is converted by itself, so the levels of the name stay. With <=, an
    // empty part at the end still counts: "A:" gives "A:X", and an empty journal name gives "X".
    while (at <= journal.size()) {
        const std::size_t end = std::min(journal.find(':', at), journal.size());
        if (!name.empty()) name.push_back(':');
        name += component(std::string_view(journal).substr(at, end - at));
        at = end + 1;
    }
    // Names that differ in the journal stay apart.
    const std::string base = name;
    // "Food & Drink" and "Food/Drink" both come out as "Food-Drink"; the second becomes
    // "Food-Drink-2" and a third "Food-Drink-3".
    for (int k = 2; std::find(taken.begin(), taken.end(), name) != taken.end(); ++k) name = base + "-" + std::to_string(k);
    taken.push_back(name);
    text << kOpenDate << " open " << name << "\n";
    return name;
}

void BeancountWriter::note(const std::string& line) { writeNote(text, line); }

void BeancountWriter::fault(const Fault& f) { writeLeftOut(text, err, f); }

// Goes over the postings three times: first to declare commodities and open accounts, whose lines
// must stand before the entry, then to write the postings, and last to write the balance checks
// they ask for.
void BeancountWriter::transaction(const Transaction& t) {
    bool opened = false;
    for (const Posting& p : t.postings) {
        if (p.commodity != kMoney && !isDeclared(commoditiesDeclared, p.commodity)) {
            declare(commoditiesDeclared, p.commodity);
            text << kOpenDate << " commodity " << chart.commodities[static_cast<std::size_t>(p.commodity)] << "\n";
            opened = true;
        }
        const std::size_t n = static_cast<std::size_t>(p.account);
        // Tested before the call so that opened tells whether a line was written, and a blank line
        // follows only then.
        if (n >= names.size() || names[n].empty()) {
            account(p.account);
            opened = true;
        }
    }
    if (opened) text << "\n";
    std::string& s = text.text;
    appendIsoDate(s, t.date);
    // Beancount wants a flag or the word txn after the date, so a record with neither mark gets
    // txn.
    s.append(t.status == '*' ? " * " : t.status == '!' ? " ! " : " txn ");
    appendString(s, t.payee);
    s.push_back('\n');
    // Metadata belongs to the line it follows: placed before the postings, the number is the
    // transaction's and not a posting's.
    if (!t.code.empty()) {
        s.append("  check: ");
        appendString(s, t.code);
        s.push_back('\n');
    }
    for (const std::string& c : t.comments) {
        s.append("  ; ");
        s.append(c);
        s.push_back('\n');
    }
    const std::string& money = chart.commodities[kMoney];
    for (const Posting& p : t.postings) {
        appendPosting(s, "  ", names[static_cast<std::size_t>(p.account)], p,
                      chart.commodities[static_cast<std::size_t>(p.commodity)], money);
        if (!p.comment.empty()) {
            s.append("  ; ");
            s.append(p.comment);
        }
        s.push_back('\n');
    }
    s.push_back('\n');
    // Waits until the entry and its blank line are complete, because balance() writes an entry of
    // its own. The accounts are open by now, so it adds no open line here.
    for (const Posting& p : t.postings)
        if (p.asserts) balance({t.date, p.account, p.balance, ""});
    text.entryDone();
}

void BeancountWriter::price(const Price& p) {
    const std::size_t c = static_cast<std::size_t>(p.commodity);
    // A price can come before any posting in its commodity, so the declaration may have to be made
    // here.
    if (!isDeclared(commoditiesDeclared, p.commodity)) {
        text << kOpenDate << " commodity " << chart.commodities[c] << "\n\n";
        declare(commoditiesDeclared, p.commodity);
    }
    std::string& s = text.text;
    appendIsoDate(s, p.date);
    s.append(" price ");
    s.append(chart.commodities[c]);
    s.push_back(' ');
    appendDecimal(s, p.price, 2);
    s.push_back(' ');
    s.append(chart.commodities[kMoney]);
    s.append("\n\n");
    text.entryDone();
}

// Beancount checks a balance at the start of its date: the balance at the
// end of a date is checked on the day after.
void BeancountWriter::balance(const BalanceCheck& b) {
    const std::size_t n = static_cast<std::size_t>(b.account);
    // A balance check can name an account that no posting has used yet; it is opened first, since
    // names[n] is read below.
    if (n >= names.size() || names[n].empty()) {
        account(b.account);
        text << "\n";
    }
    std::string& s = text.text;
    if (!b.comment.empty()) {
        s.append("; ");
        s.append(b.comment);
        s.push_back('\n');
    }
    // A balance at the end of 20240331 is written with the date 2024-04-01.
    appendIsoDate(s, nextDay(b.date));
    s.append(" balance ");
    s.append(names[n]);
    s.append("  ");
    appendMoney(s, b.balance);
    s.push_back(' ');
    s.append(chart.commodities[kMoney]);
    s.append("\n\n");
    text.entryDone();
}

}  // namespace qv::companion
