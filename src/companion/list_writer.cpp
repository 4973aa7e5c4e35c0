// The list of the accounts, their names, files and start records.
#include "companion/writers.h"

namespace qv::companion {

namespace {

// A file that is not present gives no lines at all, while one without names says "none". The
// numbers shown count from 1, as the group numbers in the records do.
void names(TextOutput& text, const char* what, const NameSummary& list) {
    if (!list.present) return;
    text << "  " << what << " (" << list.file << "):";
    if (list.names.empty()) text << " none";
    text << "\n";
    for (std::size_t i = 0; i < list.names.size(); ++i) {
        text << "    ";
        appendDigits(text.text, i + 1);
        text << " " << list.names[i] << "\n";
    }
}

void file(TextOutput& text, const FileSummary& f) {
    if (!f.present) return;
    text << "  " << f.file << ": ";
    appendDigits(text.text, static_cast<unsigned long long>(f.records));
    text << (f.records == 1 ? " record" : " records");
    // Without a first date there is no range to show, only the count.
    if (f.first) {
        text << ", ";
        appendIsoDate(text.text, f.first);
        text << " to ";
        appendIsoDate(text.text, f.last);
    }
    text << "\n";
}

void starts(TextOutput& text, const AccountSummary& a) {
    for (const StartSummary& s : a.starts) {
        text << "    start record ";
        appendDigits(text.text, static_cast<unsigned long long>(s.number));
        text << " (" << s.label << "): balance ";
        appendMoney(text.text, s.cents);
        // A stored 0 cannot be told from a balance that was never entered, so it is marked instead
        // of shown as a fact.
        if (s.cents == 0) text << " (not known)";
        if (s.date) {
            text << " on ";
            appendIsoDate(text.text, s.date);
        } else {
            text << ", no balance date";
        }
        text << "\n";
    }
}

}  // namespace

void ListWriter::account(const AccountSummary& a) {
    // Number 0 is the investment file. It has no sub-accounts and no bills, and its groups are the
    // investment accounts.
    if (a.number == 0) {
        text << a.name << "\n";
        names(text, "investment accounts", a.groups);
        file(text, a.data);
        starts(text, a);
        return;
    }
    text << "Account ";
    appendDigits(text.text, static_cast<unsigned long long>(a.number));
    text << ": " << a.name << "\n";
    names(text, "sub-accounts", a.subAccounts);
    names(text, "purchase groups", a.groups);
    file(text, a.data);
    starts(text, a);
    file(text, a.bills);
}

}  // namespace qv::companion
