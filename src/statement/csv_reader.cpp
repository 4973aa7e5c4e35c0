#include "statement/csv_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>

#include "platform/glyphs.h"

namespace qv::statement {

namespace {

std::string trimmed(std::string_view s) {
    const std::size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return std::string(s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1));
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Code points of the bytes 0x80-0x9F of code page 1252 (0 where it has none).
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The column names the rules know; any other name is a column left alone.
constexpr std::string_view kFieldNames[] = {"date", "payee", "memo", "amount", "debit", "credit", "check"};

bool fail(std::string& problem, const std::string& name, int line, const std::string& what) {
    problem = name + ":" + std::to_string(line) + ": " + what;
    return false;
}

// The rows of a CSV text (RFC 4180: quoted fields may hold the delimiter,
// doubled quotes and line ends), each with the line it begins on.
struct Row {
    int line = 0;
    std::vector<std::string> fields;
};

std::vector<Row> rowsOf(std::string_view text, char delimiter) {
    std::vector<Row> rows;
    Row row;
    std::string field;
    bool quoted = false, any = false;
    int line = 1;
    row.line = 1;
    auto endField = [&] {
        row.fields.push_back(field);
        field.clear();
    };
    auto endRow = [&] {
        endField();
        if (any) rows.push_back(std::move(row));
        row = Row{};
        any = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                if (c == '\n') ++line;
                field += c;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == delimiter) {
            endField();
            any = true;
        } else if (c == '\n') {
            endRow();
            row.line = ++line;
        } else if (c != '\r') {
            field += c;
            if (c != ' ' && c != '\t') any = true;
        }
    }
    endRow();
    return rows;
}

// A money text with the rules' decimal mark: currency signs and codes,
// blanks and the other mark (thousands) are passed over; "-" before or
// after the figures or parentheses around them make it negative; a third
// decimal rounds.
bool centsOf(std::string_view text, char decimalMark, long long& cents) {
    const char thousands = decimalMark == '.' ? ',' : '.';
    std::string whole, fraction;
    bool negative = false, point = false;
    for (unsigned char c : text) {
        if (std::isdigit(c)) {
            (point ? fraction : whole) += static_cast<char>(c);
        } else if (c == static_cast<unsigned char>(decimalMark)) {
            if (point) return false;
            point = true;
        } else if (c == '-' || c == '(' || c == ')') {
            negative = true;
        } else if (!(c == static_cast<unsigned char>(thousands) || c == ' ' || c == '+' || c == '$' || c >= 0x80 ||
                     std::isalpha(c))) {
            return false;
        }
    }
    if (whole.empty() && fraction.empty()) return false;
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    if (whole.size() > 13) return false;
    fraction.resize(3, '0');
    cents = (whole.empty() ? 0 : std::stoll(whole)) * 100 + (fraction[0] - '0') * 10 + (fraction[1] - '0') +
            (fraction[2] >= '5' ? 1 : 0);
    if (negative) cents = -cents;
    return true;
}

// A date by the rules' strftime form; the whole text must be read.
bool dateOf(const std::string& text, const std::string& format, long& date) {
    std::tm parts{};
    const char* end = strptime(text.c_str(), format.c_str(), &parts);
    if (end == nullptr || !trimmed(end).empty()) return false;
    const int year = parts.tm_year + 1900, month = parts.tm_mon + 1, day = parts.tm_mday;
    if (month < 1 || month > 12 || day < 1 || day > 31) return false;
    date = year * 10000L + month * 100L + day;
    return true;
}

}  // namespace

std::string utf8Of(std::string_view bytes, Encoding encoding) {
    if (encoding == Encoding::Utf8) {
        if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
        return std::string(bytes);
    }
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) {
        char32_t cp = c;
        if (encoding == Encoding::Cp1252 && c >= 0x80 && c < 0xA0) cp = kCp1252High[c - 0x80] ? kCp1252High[c - 0x80] : U'?';
        platform::appendUtf8(out, cp);
    }
    return out;
}

bool readRulesText(const std::string& name, std::string_view text, Rules& rules, std::string& problem) {
    rules.file = name;
    int number = 0;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t nl = text.find('\n', at);
        const std::string line = trimmed(text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at));
        at = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++number;
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        const std::size_t blank = line.find_first_of(" \t");
        const std::string word = line.substr(0, blank);
        const std::string value = blank == std::string::npos ? std::string() : trimmed(line.substr(blank));
        if (word == "skip") {
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end || n < 0 || n > 1000000) return fail(problem, name, number, "skip takes a number of lines");
            rules.skip = static_cast<int>(n);
        } else if (word == "fields") {
            rules.fields.clear();
            std::size_t from = 0;
            for (;;) {
                const std::size_t comma = value.find(',', from);
                rules.fields.push_back(lower(trimmed(value.substr(from, comma == std::string::npos ? std::string::npos : comma - from))));
                if (comma == std::string::npos) break;
                from = comma + 1;
            }
            auto has = [&](std::string_view f) { return std::find(rules.fields.begin(), rules.fields.end(), f) != rules.fields.end(); };
            for (std::string_view f : kFieldNames)
                if (std::count(rules.fields.begin(), rules.fields.end(), f) > 1)
                    return fail(problem, name, number, "the field " + std::string(f) + " is named twice");
            if (!has("date")) return fail(problem, name, number, "fields names no date");
            if (!has("amount") && !has("debit") && !has("credit"))
                return fail(problem, name, number, "fields names no amount, debit or credit");
        } else if (word == "date-format") {
            if (value.empty() || value.find('%') == std::string::npos)
                return fail(problem, name, number, "date-format takes a strftime form such as %d/%m/%Y");
            rules.dateFormat = value;
        } else if (word == "delimiter") {
            const std::string v = value.size() >= 2 && value.front() == '"' && value.back() == '"' ? value.substr(1, value.size() - 2) : value;
            if (v == ",") rules.delimiter = ',';
            else if (v == ";") rules.delimiter = ';';
            else if (v == "tab" || v == "\\t") rules.delimiter = '\t';
            else return fail(problem, name, number, "delimiter takes , ; or tab");
        } else if (word == "decimal-mark") {
            if (value != "." && value != ",") return fail(problem, name, number, "decimal-mark takes . or ,");
            rules.decimalMark = value[0];
        } else if (word == "encoding") {
            const std::string v = lower(value);
            if (v == "utf-8" || v == "utf8") rules.encoding = Encoding::Utf8;
            else if (v == "latin1" || v == "latin-1" || v == "iso-8859-1") rules.encoding = Encoding::Latin1;
            else if (v == "cp1252" || v == "windows-1252") rules.encoding = Encoding::Cp1252;
            else return fail(problem, name, number, "encoding takes utf-8, latin1 or cp1252");
        } else if (word == "if") {
            const std::size_t g = value.rfind(" group ");
            const std::string pattern = g == std::string::npos ? std::string() : trimmed(value.substr(0, g));
            const std::string group = g == std::string::npos ? std::string() : trimmed(value.substr(g + 7));
            if (pattern.empty() || group.empty()) return fail(problem, name, number, "if takes PATTERN group NAME");
            GroupRule rule;
            rule.line = number;
            rule.pattern = pattern;
            rule.group = group;
            // A pattern that did not compile holds nothing to free.
            auto compiled = std::make_unique<regex_t>();
            if (::regcomp(compiled.get(), pattern.c_str(), REG_EXTENDED | REG_ICASE | REG_NOSUB) != 0)
                return fail(problem, name, number, "not a regular expression: " + pattern);
            rule.regex = std::shared_ptr<regex_t>(compiled.release(), [](regex_t* r) {
                ::regfree(r);
                delete r;
            });
            rules.groups.push_back(std::move(rule));
        } else {
            return fail(problem, name, number, "unknown rule " + word);
        }
    }
    return true;
}

const GroupRule* matchingRule(const Rules& rules, const std::string& payee, const std::string& memo) {
    for (const GroupRule& r : rules.groups)
        if (::regexec(r.regex.get(), payee.c_str(), 0, nullptr, 0) == 0 ||
            (!memo.empty() && ::regexec(r.regex.get(), memo.c_str(), 0, nullptr, 0) == 0))
            return &r;
    return nullptr;
}

bool readCsvText(const std::string& name, std::string_view bytes, const Rules& rules, Statement& out,
                 std::string& problem) {
    if (rules.fields.empty()) return fail(problem, rules.file, 1, "no fields line: which column holds what");
    const std::string text = utf8Of(bytes, rules.encoding);
    Account account;
    account.kind = AccountKind::Bank;
    auto column = [&](std::string_view f) {
        const auto it = std::find(rules.fields.begin(), rules.fields.end(), f);
        return it == rules.fields.end() ? -1 : static_cast<int>(it - rules.fields.begin());
    };
    const int date = column("date"), payee = column("payee"), memo = column("memo"), amount = column("amount"),
              debit = column("debit"), credit = column("credit"), check = column("check");
    const std::vector<Row> rows = rowsOf(text, rules.delimiter);
    for (std::size_t n = static_cast<std::size_t>(rules.skip); n < rows.size(); ++n) {
        const Row& row = rows[n];
        auto field = [&](int i) { return i >= 0 && i < static_cast<int>(row.fields.size()) ? trimmed(row.fields[i]) : std::string(); };
        if (static_cast<int>(row.fields.size()) <= std::max({date, amount, debit, credit}))
            return fail(problem, name, row.line, "fewer fields than the rules name");
        Transaction t;
        t.line = row.line;
        if (!dateOf(field(date), rules.dateFormat, t.date))
            return fail(problem, name, row.line, "\"" + field(date) + "\" is no date of the form " + rules.dateFormat);
        long long cents = 0, sum = 0;
        bool found = false;
        for (const auto& [index, sign] : {std::pair{amount, 1}, std::pair{debit, -1}, std::pair{credit, 1}}) {
            const std::string value = field(index);
            if (index < 0 || value.empty()) continue;
            if (!centsOf(value, rules.decimalMark, cents))
                return fail(problem, name, row.line, "\"" + value + "\" is no amount");
            sum += sign < 0 ? -std::llabs(cents) : (index == credit ? std::llabs(cents) : cents);
            found = true;
        }
        if (!found) return fail(problem, name, row.line, "no amount");
        t.cents = sum;
        t.name = field(payee);
        t.memo = field(memo);
        t.check = field(check);
        account.transactions.push_back(std::move(t));
    }
    out.accounts.clear();
    out.accounts.push_back(std::move(account));
    return true;
}

}  // namespace qv::statement
