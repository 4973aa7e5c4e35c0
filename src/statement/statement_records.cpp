#include "statement/statement_records.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

#include "common/checksum.h"
#include "common/text.h"
#include "data/dates.h"
#include "data/name_files.h"
#include "platform/glyphs.h"

namespace qv::statement {

namespace {

// The plain letter of each code point from U+00C0 to U+017F, for the
// letters code page 437 lacks.
constexpr std::string_view kPlainLetters =
    "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty"
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";

struct Plain {
    char32_t from;
    char to;
};
constexpr Plain kPlainMarks[] = {
    {0x00A0, ' '}, {0x2018, '\''}, {0x2019, '\''}, {0x201A, '\''}, {0x201C, '"'}, {0x201D, '"'},
    {0x201E, '"'}, {0x2013, '-'},  {0x2014, '-'},  {0x2212, '-'},  {0x2026, '.'}, {0x20AC, 'E'},
};

// The next code point of a UTF-8 text; a byte that begins none is U+FFFD.
char32_t nextCodePoint(std::string_view s, std::size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    const int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    char32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

char codePageChar(char32_t cp) {
    if (cp < 0x20 || cp == 0x7F) return ' ';
    if (cp >= 0xC0 && cp < 0x180 && platform::cp437Of(cp) < 0) return kPlainLetters[cp - 0xC0];
    for (const Plain& p : kPlainMarks)
        if (p.from == cp) return p.to;
    const int b = platform::cp437Of(cp);
    return b < 0 ? '?' : static_cast<char>(b);
}

bool isDateInRange(long date) {
    const int year = static_cast<int>(date / 10000), month = static_cast<int>(date / 100 % 100),
              day = static_cast<int>(date % 100);
    return year >= 1950 && year <= 2049 && isRecordDate(month, day, year % 100);
}

// A check number the record can hold: digits only, 1 to 999999.
long checkNumberOf(const std::string& text) {
    if (text.empty() || text.size() > 6 || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return 0;
    return std::stol(text);
}

bool hasId(const record& r) {
    return std::any_of(r.unused53.begin(), r.unused53.end(), [](char c) { return c != 0; });
}

// What makes two transactions without an id alike.
using Key = std::tuple<char, int, int, int, long long, long, std::string, int>;
Key keyOf(const record& r) {
    return {r.kind, r.month, r.day, r.year, std::llround(r.amount * 100), std::lround(r.checkNumber),
            trimmedUpper(r.payee), r.subAccount};
}

// The money kinds whose payee tells its group.
bool keepsGroup(char kind) { return std::string_view("CDWIPR").find(kind) != std::string_view::npos; }

// The purchase groups used for each payee in the file: how often, and the
// record where last.
struct History {
    std::map<std::string, std::map<int, std::pair<long, long>>> byPayee;
    void add(const record& r, long at) {
        if (!keepsGroup(r.kind) || r.groupNumber == 0) return;
        auto& use = byPayee[trimmedUpper(r.payee)][r.groupNumber];
        ++use.first;
        use.second = at;
    }
    int groupOf(const std::string& payee) const {
        const auto it = byPayee.find(trimmedUpper(payee));
        if (it == byPayee.end()) return 0;
        int best = 0;
        std::pair<long, long> most{0, 0};
        for (const auto& [group, use] : it->second)
            if (use > most) most = use, best = group;
        return best;
    }
};

int nameNumber(const std::vector<std::string>& names, std::string_view utf8Name) {
    const std::string wanted = trimmedUpper(codePageText(utf8Name, kNameLength));
    for (std::size_t i = 0; i < names.size(); ++i)
        if (trimmedUpper(names[i]) == wanted) return static_cast<int>(i) + 1;
    return 0;
}

record blankOf(const Target& target) {
    record r;
    r.markA = 'N';
    r.markB = 'N';
    r.payee.assign(kPayeeLength, ' ');
    r.mainKind = ' ';
    r.printMark = target.investment ? ' ' : 'N';
    r.subAccount = static_cast<std::uint8_t>(target.investment ? 0 : target.subAccount);
    return r;
}

void putDate(record& r, long date) {
    r.year = static_cast<std::uint8_t>(date / 10000 % 100);
    r.month = static_cast<std::uint8_t>(date / 100 % 100);
    r.day = static_cast<std::uint8_t>(date % 100);
}

// The kind, amount and shares of an investment transaction; false for a
// move that no kind keeps.
bool investmentRecord(const Transaction& t, record& r) {
    const double money = std::llabs(t.cents) / 100.0;
    auto shares = [&](char kind) {
        r.kind = kind;
        if (t.units > 0 && t.unitPrice > 0) {
            r.quantity = t.units;
            r.amount = t.unitPrice;
        } else {
            r.amount = money;
        }
    };
    switch (t.trade) {
    case Trade::Buy: shares('P'); return true;
    case Trade::Sell: shares('S'); return true;
    case Trade::DividendReinvested: shares('D'); return true;
    case Trade::DividendPaid: r.kind = 'V', r.amount = money; return true;
    case Trade::InterestPaid: r.kind = 'N', r.amount = money; return true;
    case Trade::InterestReinvested: r.kind = 'I', r.amount = money; return true;
    case Trade::Fee: r.kind = 'E', r.amount = money; return true;
    default: return false;
    }
}

}  // namespace

std::string codePageText(std::string_view utf8, std::size_t width) {
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size() && out.size() < width) {
        const char c = codePageChar(nextCodePoint(utf8, i));
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    out.resize(width, ' ');
    return out;
}

std::array<char, 8> idBytes(std::string_view accountId, std::string_view transactionId) {
    std::array<char, 8> bytes{};
    if (transactionId.empty()) return bytes;
    std::uint64_t h = checksumOf(transactionId, checksumOf("\n", checksumOf(accountId)));
    if (h == 0) h = 1;
    for (int k = 0; k < 8; ++k) bytes[k] = static_cast<char>((h >> (8 * k)) & 0xFF);
    return bytes;
}

bool planStatement(const Account& account, const Target& target, std::string_view existing, Plan& plan,
                   std::string& problem) {
    plan = Plan{};
    std::vector<std::string> names = target.names;
    if (target.rules && !target.investment)
        for (const GroupRule& rule : target.rules->groups)
            if (nameNumber(names, rule.group) == 0) {
                problem = target.rules->file + ":" + std::to_string(rule.line) + ": no purchase group \"" + rule.group +
                          "\" in " + target.namesFile;
                return false;
            }

    std::set<std::array<char, 8>> ids;
    std::map<Key, long> alike;
    History history;
    for (std::size_t at = 0; at + kRecordLength <= existing.size(); at += kRecordLength) {
        const record r = decodeRecord(existing.substr(at, kRecordLength));
        if (r.kind == 'Z' || r.kind == 0) continue;
        if (hasId(r)) ids.insert(r.unused53);
        ++alike[keyOf(r)];
        if (!target.investment) history.add(r, static_cast<long>(at / kRecordLength));
    }
    const int lastGroup = static_cast<int>(names.size());
    std::map<Key, long> seen;

    for (const Transaction& t : account.transactions) {
        Entry e;
        e.transaction = &t;
        record& r = e.r;
        r = blankOf(target);
        const std::string& payee = !t.name.empty() ? t.name : t.memo;
        r.payee = codePageText(payee, kPayeeLength);
        const double money = std::llabs(t.cents) / 100.0;
        if (target.investment) {
            if (!investmentRecord(t, r)) {
                e.fate = Fate::Left;
                e.why = "a move no record keeps";
                ++plan.left;
                plan.entries.push_back(std::move(e));
                continue;
            }
            const std::string security = t.security.empty() ? payee : t.security;
            if (!t.memo.empty() && !t.name.empty()) r.payee = codePageText(t.name, kPayeeLength);
            else if (!t.memo.empty()) r.payee = codePageText(t.memo, kPayeeLength);
            else r.payee = codePageText(security, kPayeeLength);
            int number = nameNumber(names, security);
            if (number == 0) {
                if (names.size() >= 255) {
                    problem = target.namesFile + " holds 255 names: no room for \"" + security + "\"";
                    return false;
                }
                names.push_back(codePageText(security, kNameLength));
                plan.newNames.push_back(names.back());
                number = static_cast<int>(names.size());
                e.why = "new investment account";
            } else {
                e.why = "investment account";
            }
            r.groupNumber = static_cast<std::uint8_t>(number);
        } else {
            const long check = checkNumberOf(t.check);
            if (t.cents < 0) {
                r.kind = check > 0 ? 'C' : 'W';
                r.checkNumber = static_cast<float>(check);
            } else {
                r.kind = t.interest ? 'I' : 'D';
            }
            r.amount = money;
            // The bank has paid it: cleared, and a check printed, so that the
            // check writer never selects it.
            r.markA = 'Y';
            if (r.kind == 'C') r.printMark = 'y';
            if (const GroupRule* rule = target.rules ? matchingRule(*target.rules, payee, t.memo) : nullptr) {
                r.groupNumber = static_cast<std::uint8_t>(nameNumber(names, rule->group));
                e.why = "rules line " + std::to_string(rule->line);
            } else if (const int g = history.groupOf(r.payee); g != 0) {
                r.groupNumber = static_cast<std::uint8_t>(g);
                e.why = "history";
            } else {
                r.groupNumber = static_cast<std::uint8_t>(std::min(lastGroup, 255));
                e.why = "none";
            }
            const std::string memo = trimmedUpper(codePageText(t.memo, kPayeeLength));
            if (!t.name.empty() && !memo.empty() && trimmedUpper(r.payee).find(memo) == std::string::npos) {
                e.hasMemo = true;
                e.memo = blankOf(target);
                e.memo.kind = 'M';
                e.memo.payee = codePageText(t.memo, kPayeeLength);
            }
        }
        if (t.date == 0 || !isDateInRange(t.date)) {
            e.fate = Fate::Refused;
            e.message = "INVALID DATE";
        } else if (money > kAmountLimit || (target.investment && r.quantity > kQuantityLimit)) {
            e.fate = Fate::Refused;
            e.message = money > kAmountLimit ? "INVALID DOLLAR AMOUNT" : "INVALID SHARE VALUE";
        }
        if (e.fate == Fate::Refused) {
            ++plan.refused;
            plan.entries.push_back(std::move(e));
            continue;
        }
        putDate(r, t.date);
        if (e.hasMemo) putDate(e.memo, t.date);
        r.unused53 = idBytes(account.id, t.id);
        if (!t.id.empty()) {
            if (!ids.insert(r.unused53).second) {
                e.fate = Fate::Present;
                e.why = "bank id " + t.id;
            }
        } else {
            const Key key = keyOf(r);
            if (seen[key]++ < alike[key]) {
                e.fate = Fate::Present;
                e.why = "same date, amount, check and payee";
            }
        }
        (e.fate == Fate::Present ? plan.present : plan.added) += 1;
        plan.entries.push_back(std::move(e));
    }
    return true;
}

void numberRecords(Plan& plan, long recordNumber, bool investment) {
    for (Entry& e : plan.entries) {
        if (e.fate != Fate::Add) continue;
        if (!investment) e.r.quantity = static_cast<double>(recordNumber);
        ++recordNumber;
        if (e.hasMemo) e.memo.quantity = static_cast<double>(recordNumber++);
    }
}

std::string kindText(const record& r) {
    std::string text(1, r.kind);
    if (r.kind == 'C') text += " " + std::to_string(std::lround(r.checkNumber));
    return text;
}

std::string storedText(std::string_view stored) {
    return platform::utf8(trimmedRight(stored));
}

std::string payeeText(const record& r) { return storedText(r.payee); }

std::string amountText(const Entry& e) {
    char text[64];
    const Transaction& t = *e.transaction;
    std::snprintf(text, sizeof text, "%s%lld.%02lld", t.cents < 0 ? "-" : "", std::llabs(t.cents) / 100,
                  std::llabs(t.cents) % 100);
    return text;
}

}  // namespace qv::statement
