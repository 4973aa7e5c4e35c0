// The plain model that quorvale-data reads the data files into and its
// writers print: the accounts of a chart, transactions with their postings,
// prices of investments, records as rows, faults found, and the summary of
// a directory. Nothing here reads a file or formats a line.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/record.h"

namespace qv::companion {

// Which records a report takes: every checking account (account 0 and not
// investments), one main account, or the investment file; and an optional
// date range as yyyymmdd numbers (0: open).
struct Selection {
    int account = 0;
    bool investments = false;
    long from = 0, to = 0;
};

// The accounts and commodities that postings name by number. Account names
// are the journal's, levels divided by ":" ("assets:checking:Family:Joint");
// commodity 0 is money, the others are the shares of an investment account.
struct Chart {
    std::vector<std::string> accounts;
    std::vector<std::string> commodities{"USD"};
    std::unordered_map<std::string, int> numbers;
    // The number of an account, given the first time it is named.
    int account(const std::string& name);
};
constexpr int kMoney = 0;

struct Posting {
    int account = 0;
    long long cents = 0;  // money moved; with shares, what they cost
    // Shares of a commodity moved at a price per share (an investment
    // purchase, reinvested dividend or sale); commodity kMoney for money.
    int commodity = kMoney;
    double shares = 0, price = 0;
    // A balance the account holds after this posting, asserted.
    bool asserts = false;
    long long balance = 0;
    std::string comment;
};

// One transaction: a record, or a split record with its parts, or a start
// record's balance. date is yyyymmdd.
struct Transaction {
    long date = 0;
    char status = 0;   // '*' cleared, '!' a check printed and not cleared, 0 neither
    std::string code;  // the check number
    std::string payee;
    std::vector<std::string> comments;
    std::vector<Posting> postings;
    void clear();
};

// The market price per share of an investment account's commodity from a
// date on.
struct Price {
    long date = 0;
    int commodity = 0;
    double price = 0;
};

// A balance that an account holds at the end of a date, with nothing to
// post: a start record that the records agree with.
struct BalanceCheck {
    long date = 0;
    int account = 0;
    long long balance = 0;
    std::string comment;
};

// A fault of a file: where ("7CHECK1.DAT REC 5", "7INITC1.DAT record 2")
// and what. A left-out record is missing from the transactions and rows; a
// warning is a doubt rather than a fault.
struct Fault {
    std::string where, what;
    bool leftOut = false;
    bool warning = false;
};

// One record of a data file as a row: names instead of numbers, money out
// negative, a split part with the check number of its main record.
struct RecordRow {
    std::string file;
    long rec = 0;
    record r;
    bool investment = false;
    long date = 0;  // yyyymmdd; 0 when the date bytes are none
    long check = 0;
    std::string account, subAccount, group, payee;
    long long cents = 0;
};

// What the transactions of a report are given to, in file order. A note is
// a line of its own (a file's heading, a memo without a transaction, a
// start record that asserts nothing).
struct ModelSink {
    std::function<void(const Transaction&)> transaction;
    std::function<void(const Price&)> price;
    std::function<void(const BalanceCheck&)> balance;
    std::function<void(const std::string&)> note;
    std::function<void(const Fault&)> fault;
};

// ---- the summary of a directory (list) ------------------------------------

struct NameSummary {
    std::string file;
    bool present = false;
    std::vector<std::string> names;
};

struct FileSummary {
    std::string file;
    bool present = false;
    long records = 0;
    long first = 0, last = 0;  // dates of the records, 0 when none has one
};

struct StartSummary {
    int number = 0;
    std::string label;
    long long cents = 0;
    long date = 0;  // 0: no balance date
};

struct AccountSummary {
    int number = 0;  // 0: the investments
    std::string name;
    NameSummary subAccounts, groups;
    FileSummary data, bills;
    std::vector<StartSummary> starts;
};

}  // namespace qv::companion
