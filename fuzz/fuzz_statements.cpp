// Bank statements as CSV from outside, with their rules. The input is a
// rules file, a line "====", and the CSV. What the rules and the CSV
// readers take becomes records against an empty data file and then
// against the file that made: every record is one a data file can hold,
// and the same statement the second time adds nothing.
#include <string>

#include "data/dates.h"
#include "data/record.h"
#include "data/record_kinds.h"
#include "fuzz_support.h"
#include "statement/csv_reader.h"
#include "statement/statement_records.h"

namespace {

using namespace qv;
using namespace qv::statement;

void checkRecord(const record& r) {
    fuzz::require(r.payee.size() == kPayeeLength, "payee of 25 characters");
    fuzz::require(isRecordDate(r.month, r.day, r.year), "a record date");
    fuzz::require(r.amount >= 0 && r.amount <= kAmountLimit, "amount in range");
    fuzz::require(std::string_view("CDWI").find(r.kind) != std::string_view::npos, "a kind of a bank's item");
    fuzz::require(r.checkNumber >= 0 && r.checkNumber <= kCheckNumberLimit, "check number in range");
    fuzz::require(r.markA == 'Y', "cleared");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::bytesOf(data, size);
    const std::size_t split = input.find("\n====\n");
    if (split == std::string_view::npos) return 0;
    Rules rules;
    std::string problem;
    if (!readRulesText("in.rules", input.substr(0, split), rules, problem)) return 0;
    Statement st;
    if (!readCsvText("in.csv", input.substr(split + 6), rules, st, problem)) return 0;
    fuzz::require(st.accounts.size() == 1, "a CSV is one account");

    Target target;
    target.names = {std::string(20, 'A'), "Not yet sorted      "};
    target.namesFile = "7GROUP1.DAT";
    for (GroupRule& rule : rules.groups) rule.group = "Not yet sorted";
    target.rules = &rules;
    Plan first;
    fuzz::require(planStatement(st.accounts[0], target, "", first, problem), "rules of known groups");
    numberRecords(first, 3, false);
    std::string images;
    for (const Entry& e : first.entries) {
        if (e.fate != Fate::Add) continue;
        checkRecord(e.r);
        images += encodeRecord(e.r);
        if (e.hasMemo) images += encodeRecord(e.memo);
    }
    fuzz::require(first.added + first.present + first.refused == static_cast<long>(first.entries.size()),
                  "every transaction counted once");
    Plan second;
    planStatement(st.accounts[0], target, images, second, problem);
    fuzz::require(second.added == 0, "the same statement again adds nothing");
    return 0;
}
