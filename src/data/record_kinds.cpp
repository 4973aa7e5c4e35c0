/*
 * Interprets the kind letter of a record: its short name, its effect on an investment's value or a
 * checking balance, and the marks it may carry. Names come from pairs of strings, where a letter's
 * position selects a fixed-width slot. The kindName functions and the shorter valueStep read the
 * shared working record, so it must be filled first; the others use only their arguments.
 */
#include "data/record_kinds.h"

#include <algorithm>

#include "common/numbers.h"
#include "common/text.h"
#include "data/data_files.h"
#include "data/record.h"

namespace qv {

namespace {

// Slot 0 of the names is for unknown letters, and letter n owns slot n, 7 characters wide. 'S' is
// at position 2, so its name starts at 14. Letters and names must change together.
constexpr std::string_view kInvestmentLetters = "PSCFINDVZE";
constexpr std::string_view kInvestmentNames =
    "UNKNOWNPURCHASSALE   CHG VALBKR FeeINT-rnvINT-pd DIV-rnvDIV-pd **DEL**Bkr fEe";
// Slots here are 6 wide. 'C' and 'S' are absent because kindName handles them before the lookup.
constexpr std::string_view kCheckingLetters = "WIDPZRBMO";
constexpr std::string_view kCheckingNames = "UNKNWNWDRAWLINTRSTDPOSITCASH PDELETDCREDITBUDGETMEMO  OPNBAL";

// 1-based position of a letter in a table, 0 when absent.
std::size_t positionIn(std::string_view letters, char k) {
    const auto p = letters.find(k);
    return p == std::string_view::npos ? 0 : p + 1;
}

bool isOneOf(char k, std::string_view letters) { return letters.find(k) != std::string_view::npos; }

}  // namespace

void kindName(std::string& name, int investment) {
    const record& r = dataFiles.workRecord;
    char k = r.kind;
    if (investment != 0) {
        name = std::string(kInvestmentNames.substr(7 * positionIn(kInvestmentLetters, k), 7));
        return;
    }
    // A split names the kind of its main record; a split of a split has no
    // main record to name.
    if (k == 'S') k = r.mainKind == 'S' ? '\0' : r.mainKind;
    // A check shows its number instead of a name, cut to the last six characters; a shorter text
    // is not padded.
    if (k == 'C') {
        const std::string text = numberTextSingle(r.checkNumber);
        name = text.size() > 6 ? text.substr(text.size() - 6) : text;
        return;
    }
    name = std::string(kCheckingNames.substr(6 * positionIn(kCheckingLetters, k), 6));
}

std::string kindName(int investment) {
    std::string name;
    kindName(name, investment);
    return name;
}

void valueStep(double& value, double& price, double& shares) {
    const record& r = dataFiles.workRecord;
    valueStep(r.kind, r.amount, r.quantity, value, price, shares);
}

// Value may hold more than price times shares, because interest and fees change it alone. The
// share kinds therefore take the old product out, change price or shares, and add the new product
// back.
void valueStep(char k, double a, double n, double& value, double& price, double& shares) {
    if (isOneOf(k, "FNVZ")) return;
    if (n == 0) {
        value = isOneOf(k, "PDI") ? value + a : value - a;
        return;
    }
    switch (k) {
    case 'P':
    case 'D': {
        // The new price is the average weighted by shares: 10 shares at 5 plus 10 at 8 give 130 /
        // 20 = 6.5. A total below 0.0001 is replaced by 1 to avoid dividing by zero or nearly so.
        value -= price * shares;
        double d = shares + n;
        if (d < 0.0001) d = 1;
        price = (shares * price + a * n) / d;
        shares += n;
        value += price * shares;
        break;
    }
    case 'C':
        value -= price * shares;
        price = a;
        value += price * shares;
        break;
    // A sale leaves the price alone and ignores the amount: selling 4 of 20 shares at 6.5 takes
    // value from 130 to 104.
    case 'S':
        value -= price * shares;
        shares -= n;
        value += price * shares;
        break;
    case 'I': value += a; break;
    case 'E': value -= a; break;
    default: break;
    }
}

// Letter case counts here, unlike in markBFor: 'y' becomes 'N', or 'M' for kind 'B'.
char markAFor(char kind, char markA) {
    if (kind == 'B') return markA == 'M' || markA == 'Y' ? markA : 'M';
    return markA == 'Y' ? 'Y' : 'N';
}

char markBFor(char kind, char markB) {
    if (isOneOf(kind, "PBRO")) return 'Y';
    if (kind == 'U') {
        const char code = upperCase(markB);
        return code != '\0' && isOneOf(code, kRepeatCodes) ? code : 'N';
    }
    return 'N';
}

// The main kind is looked up just once, so a split whose main kind is itself 'S' matches neither
// list and gives 0.
int checkingMovement(const record& r) {
    const char k = r.kind == 'S' ? r.mainKind : r.kind;
    if (k == 'C' || k == 'W' || k == 'P') return -1;
    if (k == 'D' || k == 'I' || k == 'R' || k == 'O') return 1;
    return 0;
}

}  // namespace qv
