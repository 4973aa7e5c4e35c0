// Shared pieces of the quorvale-data tests: data and start files
// written from short descriptions, and the model a reader gives, one line a
// piece, so that a table can say what it expects.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "companion/data_model.h"
#include "companion/data_reader.h"
#include "data/data_files.h"
#include "data/record.h"
#include "test_support.h"

namespace qv::test {

// A record by its fields; the rest as an import stores them.
struct R {
    char kind = 'D';
    int month = 1, day = 1, year = 24;
    double amount = 0;
    int sub = 1;
    int group = 0;
    float check = 0;
    char mainKind = ' ';
    const char* payee = "";
    char markA = 'N';
    char printMark = 'N';
    double quantity = 0;
};

inline record toRecord(const R& x) {
    record r;
    r.kind = x.kind;
    r.month = static_cast<std::uint8_t>(x.month);
    r.day = static_cast<std::uint8_t>(x.day);
    r.year = static_cast<std::uint8_t>(x.year);
    r.amount = x.amount;
    r.subAccount = static_cast<std::uint8_t>(x.sub);
    r.groupNumber = static_cast<std::uint8_t>(x.group);
    r.checkNumber = x.check;
    r.mainKind = x.mainKind;
    r.payee = x.payee;
    r.payee.resize(kPayeeLength, ' ');
    r.markA = x.markA;
    r.markB = 'N';
    r.printMark = x.printMark;
    r.quantity = x.quantity;
    return r;
}

inline std::string recordsImage(const std::vector<R>& records) {
    std::vector<record> converted;
    for (const R& x : records) converted.push_back(toRecord(x));
    return dataFileImage(converted);
}

// A start record: its number, balance and balance date text.
struct S {
    int number;
    double balance;
    const char* date = "        ";
};

inline std::string startImage(const std::vector<S>& starts) {
    int last = 0;
    for (const S& s : starts) last = std::max(last, s.number);
    std::string bytes(static_cast<std::size_t>(last) * kRecordLength, '\0');
    for (const S& s : starts) {
        std::string image(kRecordLength, '\0');
        image[0] = kStartRecordMark;
        putDouble(image, offset::amount, s.balance);
        std::string date = s.date;
        date.resize(kPayeeLength, ' ');
        image.replace(offset::payee, kPayeeLength, date);
        bytes.replace(static_cast<std::size_t>(s.number - 1) * kRecordLength, kRecordLength, image);
    }
    return bytes;
}

// The model as lines: "T date status (code) payee | account cents [shares
// @ price] [= balance] [; comment] | ...", "P date commodity price",
// "B date account = balance", "N note", "F where: what [left out]".
struct ModelLines {
    companion::Chart chart;
    std::vector<std::string> lines;

    companion::ModelSink sink() {
        using namespace companion;
        return {[this](const Transaction& t) {
                    std::ostringstream s;
                    s << "T " << t.date;
                    if (t.status) s << " " << t.status;
                    if (!t.code.empty()) s << " (" << t.code << ")";
                    s << " " << t.payee;
                    for (const std::string& c : t.comments) s << " ;" << c;
                    for (const Posting& p : t.postings) {
                        s << " | " << chart.accounts[static_cast<std::size_t>(p.account)] << " " << p.cents;
                        if (p.commodity != kMoney)
                            s << " " << p.shares << " " << chart.commodities[static_cast<std::size_t>(p.commodity)]
                              << " @ " << p.price;
                        if (p.asserts) s << " = " << p.balance;
                        if (!p.comment.empty()) s << " ;" << p.comment;
                    }
                    lines.push_back(s.str());
                },
                [this](const Price& p) {
                    std::ostringstream s;
                    s << "P " << p.date << " " << chart.commodities[static_cast<std::size_t>(p.commodity)] << " "
                      << p.price;
                    lines.push_back(s.str());
                },
                [this](const BalanceCheck& b) {
                    lines.push_back("B " + std::to_string(b.date) + " " +
                                    chart.accounts[static_cast<std::size_t>(b.account)] + " = " +
                                    std::to_string(b.balance));
                },
                [this](const std::string& n) { lines.push_back("N " + n); },
                [this](const Fault& f) {
                    lines.push_back("F " + f.where + ": " + f.what + (f.leftOut ? " [left out]" : ""));
                }};
    }
};

inline std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

}  // namespace qv::test
