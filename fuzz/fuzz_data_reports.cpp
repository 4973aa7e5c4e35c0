// The reports of quorvale-data on data files from outside: the same bytes
// as a checking file with its start, sub-account and group files, as the
// investment file with its names, and as ACCOUNT.QV7. The model balances
// every transaction in cents no record overflows, every price is a number,
// and each report ends with status 0 or 1 and never prints an overflowed
// figure.
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "companion/data_command.h"
#include "companion/data_reader.h"
#include "fuzz_support.h"

namespace {

using namespace qv;

// No amount a record may hold, times the most shares, comes near this.
constexpr long long kCentsBound = 1000000000000000000LL;
// The digits of a double beyond the cents a long long holds.
constexpr std::string_view kOverflowed = "92233720368547758";

void checkModel() {
    companion::DataDirectory d;
    std::ostringstream err;
    if (companion::openDirectory("", d, err) < 0) return;
    companion::Chart chart;
    companion::ModelSink sink;
    sink.transaction = [](const companion::Transaction& t) {
        long long sum = 0;
        for (const companion::Posting& p : t.postings) {
            fuzz::require(p.cents > -kCentsBound && p.cents < kCentsBound, "a posting within the bound");
            fuzz::require(std::isfinite(p.shares) && std::isfinite(p.price), "shares and prices are numbers");
            sum += p.cents;
        }
        fuzz::require(sum == 0, "a transaction balances");
    };
    sink.price = [](const companion::Price& p) { fuzz::require(std::isfinite(p.price), "a price is a number"); };
    sink.balance = [](const companion::BalanceCheck&) {};
    sink.note = [](const std::string&) {};
    sink.fault = [](const companion::Fault& f) { fuzz::require(f.leftOut, "a fault of a report leaves a record out"); };
    companion::readCheckingAccount(d, 1, {}, chart, sink, err);
    companion::readInvestments(d, {}, chart, sink, err);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::bytesOf(data, size);
    fuzz::freshRun();
    for (const char* name : {"7CHECK1.DAT", "7INITC1.DAT", "7SUBNM1.DAT", "7GROUP1.DAT", "7INVEST.DAT", "7INVCAT.DAT",
                             "ACCOUNT.QV7"})
        fuzz::writeFile(name, bytes);
    checkModel();
    const std::vector<std::vector<std::string>> reports = {
        {"list"},      {"journal"},          {"journal", "--investments"}, {"beancount"},
        {"beancount", "--investments"}, {"csv"}, {"csv", "--investments"}, {"check", "--strict"},
    };
    for (const auto& args : reports) {
        std::ostringstream out, err;
        const int status = companion::runDataCommand(args, out, err);
        fuzz::require(status == 0 || status == 1, "a report ends with status 0 or 1");
        // (A text of the files may hold those digits themselves.)
        fuzz::require(out.str().find(kOverflowed) == std::string::npos || bytes.find(kOverflowed) != std::string_view::npos,
                      "no overflowed figure");
    }
    return 0;
}
