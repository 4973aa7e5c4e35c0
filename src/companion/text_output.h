// The text the writers of quorvale-data print: gathered in a buffer and
// handed to the stream in blocks of 64 KiB, with the numbers and dates of
// the model written without a format string.
#pragma once

#include <charconv>
#include <ostream>
#include <string>
#include <string_view>

namespace qv::companion {

struct TextOutput {
    static constexpr std::size_t kBlock = 64 * 1024;
    std::ostream& out;
    std::string text;

    explicit TextOutput(std::ostream& o) : out(o) { text.reserve(kBlock + 4096); }
    ~TextOutput() { flush(); }
    TextOutput(const TextOutput&) = delete;
    TextOutput& operator=(const TextOutput&) = delete;

    void flush() {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        text.clear();
    }
    // Called after each whole entry, so that a block ends between entries.
    void entryDone() {
        if (text.size() >= kBlock) flush();
    }
    TextOutput& operator<<(std::string_view s) {
        text.append(s);
        return *this;
    }
    TextOutput& operator<<(char c) {
        text.push_back(c);
        return *this;
    }
};

inline void appendDigits(std::string& s, unsigned long long v) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    s.append(digits, end);
}

// Cents as a decimal amount: "-1234.50".
inline void appendMoney(std::string& s, long long cents) {
    unsigned long long a = cents < 0 ? 0ULL - static_cast<unsigned long long>(cents) : static_cast<unsigned long long>(cents);
    if (cents < 0) s.push_back('-');
    appendDigits(s, a / 100);
    s.push_back('.');
    s.push_back(static_cast<char>('0' + a % 100 / 10));
    s.push_back(static_cast<char>('0' + a % 10));
}

// A yyyymmdd date as YYYY-MM-DD.
inline void appendIsoDate(std::string& s, long date) {
    char text[10] = {'0', '0', '0', '0', '-', '0', '0', '-', '0', '0'};
    long y = date / 10000 % 10000, m = date / 100 % 100, d = date % 100;
    for (int i = 3; i >= 0; --i, y /= 10) text[i] = static_cast<char>('0' + y % 10);
    text[5] = static_cast<char>('0' + m / 10);
    text[6] = static_cast<char>('0' + m % 10);
    text[8] = static_cast<char>('0' + d / 10);
    text[9] = static_cast<char>('0' + d % 10);
    s.append(text, sizeof text);
}

// The same two as texts of their own, for messages.
inline std::string moneyText(long long cents) {
    std::string text;
    appendMoney(text, cents);
    return text;
}

inline std::string isoText(long date) {
    std::string text;
    appendIsoDate(text, date);
    return text;
}

// A number as the shortest decimal text that reads back as it, with at
// least `decimals` digits after the point: 12.5 -> "12.50" (2), 10 -> "10.000" (3).
inline void appendDecimal(std::string& s, double v, int decimals) {
    char text[400];
    const auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed).ptr;
    const std::string_view t(text, static_cast<std::size_t>(end - text));
    s.append(t);
    const std::size_t point = t.find('.');
    int have = point == std::string_view::npos ? -1 : static_cast<int>(t.size() - point - 1);
    if (have < 0 && decimals > 0) {
        s.push_back('.');
        have = 0;
    }
    for (; have < decimals; ++have) s.push_back('0');
}

}  // namespace qv::companion
