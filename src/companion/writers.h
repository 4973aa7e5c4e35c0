// The writers of quorvale-data: each prints the model of data_model.h in
// one format and reads no file. The journal and beancount writers declare
// each account and commodity before its first use, so that the strict
// checks of hledger, ledger and bean-check pass.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "companion/data_model.h"
#include "companion/text_output.h"

namespace qv::companion {

// A left-out record, told on the error stream in one line.
void tellLeftOut(std::ostream& err, const Fault& f);

// Which accounts or commodities (by number) a writer has declared so far.
void declare(std::vector<bool>& declared, int number);
bool isDeclared(const std::vector<bool>& declared, int number);

// A comment entry of the journal or beancount file, and a left-out record
// told both there and on the error stream.
void writeNote(TextOutput& text, const std::string& line);
void writeLeftOut(TextOutput& text, std::ostream& err, const Fault& f);

// A posting's account and amount, the number ending at column 60 where the
// account leaves room for it: money "12.50 USD", shares "10.000 SYM @ 12.50
// USD" (symbol as the format writes the commodity).
void appendPosting(std::string& s, std::string_view indent, std::string_view account, const Posting& p,
                   std::string_view symbol, std::string_view money);

// The journal that hledger and ledger read.
struct JournalWriter {
    TextOutput text;
    std::ostream& err;
    const Chart& chart;
    std::vector<bool> accountsDeclared, commoditiesDeclared;

    JournalWriter(std::ostream& out, std::ostream& error, const Chart& c) : text(out), err(error), chart(c) {}
    void header(bool investments);
    ModelSink sink();

    void note(const std::string& line);
    void transaction(const Transaction& t);
    void price(const Price& p);
    void balance(const BalanceCheck& b);
    void fault(const Fault& f);
};

// The same transactions as a beancount file that bean-check accepts.
struct BeancountWriter {
    TextOutput text;
    std::ostream& err;
    const Chart& chart;
    std::vector<std::string> names;  // beancount name of each account of the chart ("" not yet opened)
    std::vector<bool> commoditiesDeclared;
    std::vector<std::string> taken;  // the names given, so that two accounts never share one

    BeancountWriter(std::ostream& out, std::ostream& error, const Chart& c) : text(out), err(error), chart(c) {}
    void header(bool investments);
    ModelSink sink();

    const std::string& account(int number);
    void note(const std::string& line);
    void transaction(const Transaction& t);
    void price(const Price& p);
    void balance(const BalanceCheck& b);
    void fault(const Fault& f);
};

// Records as CSV rows (RFC 4180, UTF-8); a text that a spreadsheet would
// take for a formula begins with "'".
struct CsvWriter {
    TextOutput text;
    std::ostream& err;

    CsvWriter(std::ostream& out, std::ostream& error) : text(out), err(error) {}
    void header();
    void row(const RecordRow& r);
    void fault(const Fault& f);
};

// The accounts, their names, files and start records.
struct ListWriter {
    TextOutput text;
    explicit ListWriter(std::ostream& out) : text(out) {}
    void account(const AccountSummary& a);
};

// One line per fault; warnings are counted apart.
struct CheckWriter {
    TextOutput text;
    long faults = 0, warnings = 0;
    explicit CheckWriter(std::ostream& out) : text(out) {}
    void fault(const Fault& f);
};

}  // namespace qv::companion
