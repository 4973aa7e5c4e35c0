// Record kinds: their short names, the investment value step, the mark rules
// of checking and unpaid-bill records, and the letters chosen on a form.
#pragma once

#include <string>
#include <string_view>

#include "data/record.h"

namespace qv {

// The kinds that checking and unpaid-bill files, and the investment file, accept.
constexpr std::string_view kCheckingKinds = "BCDIMOPRUWSZ";
constexpr std::string_view kInvestmentKinds = "PSINDVFECZ";
constexpr std::string_view kRepeatCodes = "DWBMQSY1234567890";

// Letters of the graph set-up answers, in the order of their fields.
constexpr std::string_view kCheckingGraphLetters = "MYCDIPRWB";
constexpr std::string_view kInvestmentGraphLetters = "PSNIVDFEC";

// Long labels of the graph set-up screens.
struct KindLabel {
    char kind;
    std::string_view label;
};
constexpr KindLabel kCheckingLabels[] = {
    {'C', "Checks:"}, {'D', "Deposits:"}, {'I', "Interest:"}, {'P', "cash Purchases:"},
    {'R', "cRedits:"}, {'W', "Withdrawals:"},
};
constexpr std::string_view kMonthlyBudgetLabel = "Monthly budget levels:";
constexpr std::string_view kYearlyBudgetLabel = "Yearly  budget levels:";
constexpr KindLabel kInvestmentLabels[] = {
    {'P', "Purchases:"}, {'S', "Sales:"}, {'C', "Current value:"}, {'F', "Fees:"},
    {'I', "Interest (rollover):"}, {'N', "iNterest (paid):"}, {'D', "Dividend (rollover):"},
    {'V', "diVidend (paid):"}, {'E', "fEes:"},
};

// Short name of the working record's kind (investment flag: the investment
// names, 7 characters; otherwise the checking names, 6 characters).
void kindName(std::string& name, int investment);
std::string kindName(int investment);

// Applies the working record to a running investment value v, price per
// share q and shares h.
void valueStep(double& value, double& price, double& shares);
// The same step for a record of that kind, amount and quantity, wherever it
// was read.
void valueStep(char kind, double amount, double quantity, double& value, double& price, double& shares);

// How a checking record moves its sub-account: -1 money out (checks,
// withdrawals, cash purchases), +1 money in (deposits, interest, credits,
// opening balances, whose amount carries its sign), 0 none (budget levels,
// memos, deleted records, unpaid bills). A split part moves as its main kind.
int checkingMovement(const record& r);

// The marks that a checking or unpaid-bill record of a kind may hold.
char markAFor(char kind, char markA);
char markBFor(char kind, char markB);

}  // namespace qv
