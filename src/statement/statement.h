// A bank statement as the readers give it (an OFX or QFX download, a CSV
// read through its rules): accounts with their transactions, money in
// cents, dates as yyyymmdd numbers, texts in UTF-8. Nothing here reads a
// file or makes a record.
#pragma once

#include <string>
#include <vector>

namespace qv::statement {

enum class AccountKind { Bank, CreditCard, Investment };

// What a transaction of an investment statement does.
enum class Trade {
    None,                // a bank or credit-card transaction
    Buy,                 // shares bought at a price
    Sell,                // shares sold at a price
    DividendPaid,        // paid out of the account
    DividendReinvested,  // shares bought with it
    InterestPaid,
    InterestReinvested,
    Fee,                 // taken from the account
    Other,               // a transfer, a split, a move of cash: not kept
};

struct Transaction {
    int line = 0;        // where it stands in its file (CSV row, or position in the statement)
    long date = 0;       // yyyymmdd; 0 when the file gave none that reads
    long long cents = 0; // money in positive, money out negative
    std::string id;      // the bank's transaction id; empty when none
    std::string check;   // check number as given; empty when none
    std::string name;    // payee as the bank names it
    std::string memo;
    bool interest = false;  // the bank calls it interest
    // Investment statements.
    Trade trade = Trade::None;
    std::string security;  // the security's name (or its id when it has none)
    double units = 0;      // shares, always positive
    double unitPrice = 0;
};

struct Account {
    std::string id;
    AccountKind kind = AccountKind::Bank;
    bool hasBalance = false;
    long long balanceCents = 0;  // the closing (ledger) balance
    long balanceDate = 0;
    std::vector<Transaction> transactions;
};

struct Statement {
    std::vector<Account> accounts;
};

}  // namespace qv::statement
