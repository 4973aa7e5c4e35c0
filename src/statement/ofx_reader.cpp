#include "statement/ofx_reader.h"

#include <libofx/libofx.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>

#include "common/text.h"
#include "platform/shared_library.h"

namespace qv::statement {

namespace {

// The readers' texts are UTF-8; libofx converts the download's character
// set (CHARSET 1252, ISO-8859-1, UTF-8) to it.
std::string textOf(const char* text, int valid) {
    if (!valid || text == nullptr) return {};
    std::string s(text);
    const std::size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// A date of the download as the user's calendar has it. libofx gives a
// date without a time as 10:59 UTC, which is the same day in every zone
// from UTC-10 to UTC+13.
long dateOf(time_t t) {
    std::tm parts{};
    if (localtime_r(&t, &parts) == nullptr) return 0;
    return (parts.tm_year + 1900L) * 10000L + (parts.tm_mon + 1) * 100L + parts.tm_mday;
}

long long centsOf(double amount) { return std::isfinite(amount) ? std::llround(amount * 100) : 0; }

struct Reading {
    Statement statement;
    int count = 0;
    Account& account(const char* id, int valid) {
        const std::string key = textOf(id, valid);
        for (Account& a : statement.accounts)
            if (a.id == key) return a;
        statement.accounts.emplace_back();
        statement.accounts.back().id = key;
        return statement.accounts.back();
    }
};

AccountKind kindOf(OfxAccountData::AccountType type) {
    switch (type) {
    case OfxAccountData::OFX_CREDITCARD: return AccountKind::CreditCard;
    case OfxAccountData::OFX_INVESTMENT:
    case OfxAccountData::OFX_401K: return AccountKind::Investment;
    default: return AccountKind::Bank;
    }
}

int onAccount(const OfxAccountData data, void* context) {
    Reading& r = *static_cast<Reading*>(context);
    Account& a = r.account(data.account_id, data.account_id_valid);
    if (data.account_type_valid) a.kind = kindOf(data.account_type);
    return 0;
}

int onStatement(const OfxStatementData data, void* context) {
    Reading& r = *static_cast<Reading*>(context);
    Account& a = r.account(data.account_id, data.account_id_valid);
    if (data.ledger_balance_valid) {
        a.hasBalance = true;
        a.balanceCents = centsOf(data.ledger_balance);
        if (data.ledger_balance_date_valid) a.balanceDate = dateOf(data.ledger_balance_date);
    }
    return 0;
}

Trade tradeOf(const OfxTransactionData& d) {
    const bool interest = d.income_type_valid && d.income_type == OfxTransactionData::OFX_INTEREST;
    switch (d.invtransactiontype) {
    case OFX_BUYDEBT:
    case OFX_BUYMF:
    case OFX_BUYOPT:
    case OFX_BUYOTHER:
    case OFX_BUYSTOCK: return Trade::Buy;
    case OFX_SELLDEBT:
    case OFX_SELLMF:
    case OFX_SELLOPT:
    case OFX_SELLOTHER:
    case OFX_SELLSTOCK: return Trade::Sell;
    case OFX_INCOME: return interest ? Trade::InterestPaid : Trade::DividendPaid;
    case OFX_REINVEST: return interest ? Trade::InterestReinvested : Trade::DividendReinvested;
    case OFX_INVEXPENSE:
    case OFX_MARGININTEREST: return Trade::Fee;
    default: return Trade::Other;
    }
}

int onTransaction(const OfxTransactionData data, void* context) {
    Reading& r = *static_cast<Reading*>(context);
    Account& a = r.account(data.account_id, data.account_id_valid);
    Transaction t;
    t.line = ++r.count;
    if (data.date_posted_valid)
        t.date = dateOf(data.date_posted);
    else if (data.date_initiated_valid)
        t.date = dateOf(data.date_initiated);
    t.cents = data.amount_valid ? centsOf(data.amount) : 0;
    t.id = textOf(data.fi_id, data.fi_id_valid);
    t.check = textOf(data.check_number, data.check_number_valid);
    t.name = textOf(data.name, data.name_valid);
    t.memo = textOf(data.memo, data.memo_valid);
    t.interest = data.transactiontype_valid && data.transactiontype == OFX_INT;
    if (data.invtransactiontype_valid) {
        a.kind = AccountKind::Investment;
        t.trade = tradeOf(data);
        t.units = data.units_valid && std::isfinite(data.units) ? std::fabs(data.units) : 0;
        t.unitPrice = data.unitprice_valid && std::isfinite(data.unitprice) ? std::fabs(data.unitprice) : 0;
        const OfxSecurityData* s = data.security_data_valid ? data.security_data_ptr : nullptr;
        if (s != nullptr) t.security = textOf(s->secname, s->secname_valid);
        if (t.security.empty() && s != nullptr) t.security = textOf(s->ticker, s->ticker_valid);
        if (t.security.empty()) t.security = textOf(data.unique_id, data.unique_id_valid);
    }
    a.transactions.push_back(std::move(t));
    return 0;
}

// libofx, loaded at the first OFX statement: a program that reads none
// maps neither it nor the SGML parser it brings.
struct Libofx {
    decltype(&libofx_get_new_context) newContext = nullptr;
    decltype(&libofx_free_context) freeContext = nullptr;
    decltype(&ofx_set_account_cb) setAccount = nullptr;
    decltype(&ofx_set_statement_cb) setStatement = nullptr;
    decltype(&ofx_set_transaction_cb) setTransaction = nullptr;
    decltype(&libofx_proc_file) processFile = nullptr;
    std::string problem;
};

template <typename T>
void load(T& slot, const char* name, std::string& problem) {
    if (problem.empty()) slot = reinterpret_cast<T>(platform::librarySymbol(QV_OFX_LIBRARY, name, problem));
}

// libofx tells of every step on the terminal unless told not to: its
// message switches are variables of the library.
void quiet(const char* name, std::string& problem) {
    if (problem.empty())
        if (void* flag = platform::librarySymbol(QV_OFX_LIBRARY, name, problem)) *static_cast<int*>(flag) = 0;
}

const Libofx& libofx() {
    static const Libofx lib = [] {
        Libofx l;
        load(l.newContext, "libofx_get_new_context", l.problem);
        load(l.freeContext, "libofx_free_context", l.problem);
        load(l.setAccount, "ofx_set_account_cb", l.problem);
        load(l.setStatement, "ofx_set_statement_cb", l.problem);
        load(l.setTransaction, "ofx_set_transaction_cb", l.problem);
        load(l.processFile, "libofx_proc_file", l.problem);
        for (const char* flag : {"ofx_PARSER_msg", "ofx_DEBUG_msg", "ofx_DEBUG1_msg", "ofx_DEBUG2_msg",
                                 "ofx_DEBUG3_msg", "ofx_DEBUG4_msg", "ofx_DEBUG5_msg", "ofx_STATUS_msg",
                                 "ofx_INFO_msg", "ofx_WARNING_msg", "ofx_ERROR_msg", "ofx_show_position"})
            quiet(flag, l.problem);
        return l;
    }();
    return lib;
}

}  // namespace

bool looksLikeOfx(std::string_view start) {
    const std::string head = upperCase(start.substr(0, std::min<std::size_t>(start.size(), 4096)));
    const std::size_t first = head.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    if (first == std::string::npos) return false;
    return head.compare(first, 10, "OFXHEADER:") == 0 || head.find("OFXHEADER=") != std::string::npos ||
           head.find("<OFX>") != std::string::npos;
}

bool readOfxFile(const std::string& path, Statement& out, std::string& problem) {
    const Libofx& lib = libofx();
    if (!lib.problem.empty()) {
        problem = "libofx, which reads OFX and QFX, is not there: " + lib.problem;
        return false;
    }
    Reading reading;
    LibofxContextPtr context = lib.newContext();
    lib.setAccount(context, onAccount, &reading);
    lib.setStatement(context, onStatement, &reading);
    lib.setTransaction(context, onTransaction, &reading);
    const int status = lib.processFile(context, path.c_str(), OFX);
    lib.freeContext(context);
    if (status != 0) {
        problem = "not an OFX statement that libofx can read whole";
        return false;
    }
    if (reading.statement.accounts.empty()) {
        problem = "an OFX file without a statement";
        return false;
    }
    out = std::move(reading.statement);
    return true;
}

}  // namespace qv::statement
