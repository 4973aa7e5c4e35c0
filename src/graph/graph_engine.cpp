/*
 * Turns a graph request into the value table in graphWork(), reporting progress through the
 * callbacks of GatherShow. gatherGraphValues clears the series, reads the open data file into a
 * compact index unless the one in memory still fits, fixes the time frame and lets bucketRecords
 * walk the index in file order. Records inside the frame are added to the plots' series or applied
 * to running investment positions; budget records from before it set starting levels. Bucket 0 is
 * the end of the frame, and higher buckets lie further back in time.
 */
#include "graph/graph_engine.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <functional>
#include <string>
#include <string_view>

#include "data/data_files.h"
#include "data/dates.h"
#include "data/record.h"
#include "data/record_kinds.h"
#include "graph/graph_work.h"

namespace qv {

namespace {

constexpr long kCountShown = 256;
// The index is read in blocks of this many records (64 KiB), so that the
// index itself is most of the memory the first graph takes.
constexpr long kIndexBlock = 1024;

// No amount or quantity the program accepts comes near these; they keep a
// damaged record from overflowing the singles of the index and the table.
constexpr double kIndexLimit = 1.0e15;
constexpr double kTableLimit = 1.0e30;

// NaN has to be caught first, because std::clamp cannot order it and so would not bound it.
// Infinities end at the limit.
float boundedSingle(double value, double limit) {
    if (std::isnan(value)) return 0.0f;
    return static_cast<float>(std::clamp(value, -limit, limit));
}

// Each sum passes through here before it is stored, so a cell stops at 1e30 instead of growing to
// infinity.
float tableValue(double value) { return boundedSingle(value, kTableLimit); }

void tell(const std::function<void()>& what) {
    if (what) what();
}

// A selection of one NUL character stands for all sub-accounts; an empty selection is different
// and matches none.
bool allSubAccounts(const std::string& selection) { return selection.size() == 1 && selection[0] == '\0'; }

bool contains(std::string_view letters, char kind) { return kind != '\0' && letters.find(kind) != std::string_view::npos; }

// The group byte is read unsigned, so that groups 128 to 255 do not turn negative where char is
// signed.
int groupOf(const std::array<char, 5>& key) { return static_cast<unsigned char>(key[1]); }

// What bucketing asks of every record of a checking graph, worked out once
// per graph: the kinds each plot takes, whether it plots the entire
// account, and the sub-accounts selected.
struct CheckingTests {
    std::array<std::bitset<256>, kMaxPlots> accepted;
    std::array<bool, kMaxPlots> entire{};
    std::bitset<256> subAccounts;
};

CheckingTests checkingTests(const GraphRequest& request) {
    CheckingTests t;
    for (int k = 1; k <= request.plotCount; ++k) {
        const GraphPlot& plot = request.plots[static_cast<std::size_t>(k - 1)];
        const std::size_t p = static_cast<std::size_t>(k - 1);
        const std::string_view kinds = contains(plot.kinds, 'B') ? std::string_view("CDIW") : plot.kinds;
        for (const char c : kinds)
            if (c != '\0') t.accepted[p].set(static_cast<unsigned char>(c));
        t.entire[p] = plot.entire();
    }
    if (allSubAccounts(request.selection)) {
        t.subAccounts.set();
    } else {
        for (const char c : request.selection) t.subAccounts.set(static_cast<unsigned char>(c));
    }
    return t;
}

// Sets a series from bucket b down to bucket 0.
void setThroughEnd(std::array<float, kBuckets>& series, int bucket, float value) {
    // Buckets run back in time, so counting down to 0 carries the value forward to the end of the
    // frame. A bucket past the table starts at the oldest cell.
    for (int b = std::min(bucket, kBuckets - 1); b >= 0; --b) series[static_cast<std::size_t>(b)] = value;
}

// Resolves the record's kind, then offers the record to each plot. Ordinary amounts add up in
// their own bucket, but a budget sets a level from its bucket to the frame's end, so the next
// budget in the file replaces the rest: -200 from bucket 5, then -300 from bucket 2, leave -200 in
// 5 to 3 and -300 in 2 to 0.
void accumulateChecking(const GraphRequest& request, const CheckingTests& tests, long n, int bucket) {
    GraphWork& w = graphWork();
    const auto& key = w.index.keyBytes[static_cast<std::size_t>(n)];
    char kind = key[0];
    const char markA = key[2];
    const char mainKind = key[3];
    const char subAccount = key[4];
    if (mainKind == 'S' || mainKind == 'B' || kind == 'Z') return;
    // Kind S takes its real kind from mainKind, and kind B from its mark, M or Y for a budget.
    // This has to come before the accepted test, which looks up the resolved letter.
    if (kind == 'S') kind = mainKind;
    else if (kind == 'B') kind = markA;
    const float amount = w.index.amount[static_cast<std::size_t>(n)];
    const bool budget = kind == 'M' || kind == 'Y';

    if (!tests.subAccounts.test(static_cast<unsigned char>(subAccount))) return;
    for (int k = 1; k <= request.plotCount; ++k) {
        const std::size_t p = static_cast<std::size_t>(k - 1);
        const GraphPlot& plot = request.plots[p];
        if (!tests.accepted[p].test(static_cast<unsigned char>(kind))) continue;
        // Plots of the entire account skip the group test but take no budgets: a budget is a level
        // of one group, not an amount to add up.
        if (!tests.entire[p]) {
            if (groupOf(key) != plot.groupNumber) continue;
            if (budget) {
                setThroughEnd(w.values[static_cast<std::size_t>(kind == 'M' ? monthlyBudgetSeries(k) : yearlyBudgetSeries(k))], bucket, -amount);
                continue;
            }
        } else if (budget) {
            continue;
        }
        // C, W and P lower the sum and the other kinds raise it: a C of 40 and a D of 100 in one
        // bucket give 60.
        const bool expense = kind == 'C' || kind == 'W' || kind == 'P';
        float& cell = w.values[static_cast<std::size_t>(dataSeries(k))][static_cast<std::size_t>(bucket)];
        cell = tableValue(static_cast<double>(cell) + (expense ? -amount : amount));
    }
}

// Brings a plot's position up to record m and shows its value from the
// bucket on.
void applyToPosition(int k, long m, int bucket) {
    GraphWork& w = graphWork();
    const std::size_t i = static_cast<std::size_t>(m);
    Position& position = w.positions[static_cast<std::size_t>(k - 1)];
    // valueStep is passed the position alone, so the record reaches it through the shared working
    // record. These three fields are overwritten each time.
    dataFiles.workRecord.kind = w.index.keyBytes[i][0];
    dataFiles.workRecord.amount = w.index.amount[i];
    // The quantity column is filled for investment indexes only; without it the quantity counts as
    // 0.
    dataFiles.workRecord.quantity = i < w.index.quantity.size() ? w.index.quantity[i] : 0.0f;
    valueStep(position.value, position.price, position.shares);
    setThroughEnd(w.values[static_cast<std::size_t>(dataSeries(k))], bucket, tableValue(position.value));
}

void accumulateInvestment(const GraphRequest& request, long n, int bucket) {
    GraphWork& w = graphWork();
    const std::size_t i = static_cast<std::size_t>(n);
    const auto& key = w.index.keyBytes[i];
    const char kind = key[0];
    for (int k = 1; k <= request.plotCount; ++k) {
        const GraphPlot& plot = request.plots[static_cast<std::size_t>(k - 1)];
        if (!plot.entire()) {
            // C is the last of the investment kind letters, so it is looked for at the end of the
            // plot's kinds.
            const bool currentValue = !plot.kinds.empty() && plot.kinds.back() == 'C';
            if (currentValue) {
                Position& position = w.positions[static_cast<std::size_t>(k - 1)];
                // A position depends on the group's whole history, so the first framed record, of
                // whatever group, replays the group's records from the start of the file up to and
                // including itself into the current bucket. After that, the group's framed records
                // are applied one at a time.
                if (!position.caughtUp) {
                    position.caughtUp = true;
                    for (long m = kFirstDataRecord; m <= n; ++m)
                        if (groupOf(w.index.keyBytes[static_cast<std::size_t>(m)]) == plot.groupNumber)
                            applyToPosition(k, m, bucket);
                } else if (groupOf(key) == plot.groupNumber) {
                    applyToPosition(k, n, bucket);
                }
                continue;
            }
            if (groupOf(key) != plot.groupNumber) continue;
        }
        if (!contains(plot.kinds, kind)) continue;
        const double amount = w.index.amount[i];
        const double quantity = w.index.quantity[i];
        // With a quantity, the amount counts per unit: 25.50 with quantity 10 gives 255, or -255
        // for kinds S and F. A quantity of 0 leaves the amount as the total.
        double value = quantity != 0 ? amount * quantity : amount;
        if (kind == 'S' || kind == 'F') value = -value;
        float& cell = w.values[static_cast<std::size_t>(dataSeries(k))][static_cast<std::size_t>(bucket)];
        cell = tableValue(static_cast<double>(cell) + value);
    }
}

void showRecordCount(const GatherShow& show) {
    if (show.recordCount) show.recordCount(graphWork().frame.recordCount);
}

void accumulateRecord(const GraphRequest& request, const CheckingTests& tests, long n, int bucket,
                      const GatherShow& show) {
    // Counting comes before the plots' own tests, so the number includes framed records that no
    // plot takes.
    GraphWork& w = graphWork();
    // The count moves on the screen as the records are taken; the terminal
    // shows it at most every 100 ms anyway.
    if (++w.frame.recordCount % kCountShown == 0) showRecordCount(show);
    if (request.investment())
        accumulateInvestment(request, n, bucket);
    else
        accumulateChecking(request, tests, n, bucket);
}

// A budget record before the frame gives its plots' level at the frame's
// start; it is negated like the levels inside the frame, so that both lie
// on the side of the plot's expenses.
void budgetCarryIn(const GraphRequest& request, long n) {
    GraphWork& w = graphWork();
    const auto& key = w.index.keyBytes[static_cast<std::size_t>(n)];
    if (key[0] != 'B') return;
    const char mark = key[2];
    const float level = -w.index.amount[static_cast<std::size_t>(n)];
    for (int k = 1; k <= request.plotCount; ++k) {
        const GraphPlot& plot = request.plots[static_cast<std::size_t>(k - 1)];
        if (plot.entire() || plot.groupNumber != groupOf(key)) continue;
        // Filling the whole series lets the last such record before the frame win, and budgets
        // inside the frame then overwrite it from their bucket on. A budget of 500 starts each
        // cell at -500.
        if (contains(plot.kinds, 'M') && mark == 'M')
            w.values[static_cast<std::size_t>(monthlyBudgetSeries(k))].fill(level);
        else if (contains(plot.kinds, 'Y') && mark == 'Y')
            w.values[static_cast<std::size_t>(yearlyBudgetSeries(k))].fill(level);
    }
}

// The index in memory fits if it was read for the same account and nextRecord has not changed
// since. The size test also turns down an index whose columns do not have that length.
bool indexHolds(int account) {
    const GraphIndex& x = graphWork().index;
    return graphSession.graphIndexAccount == account && x.nextRecord == dataFiles.nextRecord &&
           x.dateKey.size() == static_cast<std::size_t>(dataFiles.nextRecord + 1);
}

}  // namespace

long timeNumber(char unit, int month, int day, int year) {
    // Units M and Y count months: March of year 94 is 12 x 94 + 3 = 1131.
    if (unit == 'M' || unit == 'Y') return 12L * year + month;
    // The floor matters for year 0, where (0 - 1) / 4.0 has to give -1; integer division would
    // give 0.
    if (month == 0) {
        // dayNumber reads the working record's date for month 0; a damaged
        // record's own date is counted by the same rule instead.
        return 365L * year - 31 + day + static_cast<long>(std::floor((year - 1) / 4.0));
    }
    int m = month, d = day, y = year;
    return std::lround(dayNumber(m, d, y));
}

GraphFrame graphFrame(char unit, int rolling, const GraphDate& today, const GraphDate& start,
                      const GraphDate& end) {
    GraphFrame f;
    const bool dates = rolling == 0;
    const GraphDate& last = dates ? end : today;
    switch (unit) {
    case 'D':
        f.end = timeNumber('D', last.month, last.day, last.year);
        // The bound of 0 keeps a rolling start from going negative. End 1000 with rolling 36 gives
        // start 963 and lastBucket 37.
        f.start = dates ? timeNumber('D', start.month, start.day, start.year) + 1 : std::max(0L, f.end - rolling - 1);
        f.lastBucket = f.end - f.start;
        break;
    case 'W':
        f.end = timeNumber('W', last.month, last.day, last.year);
        // Rolling weeks are whole blocks of seven days: end 1000 with rolling 1 gives start 987,
        // so that days 994 to 1000 make bucket 0 and 987 to 993 bucket 1.
        f.start = dates ? timeNumber('W', start.month, start.day, start.year) : f.end - (7L * rolling + 7) + 1;
        f.lastBucket = static_cast<long>(std::floor((f.end - f.start) / 7.0));
        break;
    case 'Y':
        // The end is December of the last year, so that dividing by 12 splits the buckets at the
        // turn of the year. Year 94 with rolling 2 gives end 1140 and start 1105, January 92,
        // hence lastBucket 2.
        f.end = 12L * (last.year + 1);
        f.start = dates ? 12L * start.year + 1 : f.end - 11 - 12L * rolling;
        f.lastBucket = static_cast<long>(std::floor((f.end - f.start) / 12.0));
        break;
    default:  // M
        f.end = timeNumber('M', last.month, last.day, last.year);
        // March 94 (1131) with rolling 36 starts at 1094, February 91, and gives lastBucket 37.
        f.start = dates ? timeNumber('M', start.month, start.day, start.year) : f.end - rolling - 1;
        f.lastBucket = f.end - f.start;
        break;
    }
    return f;
}

void readGraphIndex(bool investment, const GatherShow& show) {
    GraphIndex& x = graphWork().index;
    const long next = std::max<long>(dataFiles.nextRecord, kFirstDataRecord);
    // The columns are sized so that a record number is its own index; the cells below
    // kFirstDataRecord stay 0.
    const std::size_t size = static_cast<std::size_t>(next + 1);
    // The old index is dropped whole, so that no quantity column of an investment index stays
    // behind under a checking account.
    x = GraphIndex{};
    x.nextRecord = next;
    x.dateKey.assign(size, 0.0f);
    x.amount.assign(size, 0.0f);
    if (investment) x.quantity.assign(size, 0.0f);
    x.keyBytes.assign(size, {'\0', '\0', '\0', '\0', '\0'});

    float previous = 0;
    bool warned = false;
    std::string images;
    for (long first = kFirstDataRecord; first < next; first += kIndexBlock) {
        // A block that cannot be read has been reported; its records stay out.
        if (readDataRecords(first, std::min(kIndexBlock, next - first), images) != 0) continue;
        // The count comes from the bytes delivered, so a short block leaves its remaining records
        // at key 0.
        const long count = static_cast<long>(images.size() / kRecordLength);
        for (long k = 0; k < count; ++k) {
            const std::string_view image(images.data() + k * kRecordLength, kRecordLength);
            const std::size_t i = static_cast<std::size_t>(first + k);
            const char kind = image[offset::kind];
            const auto byte = [&](int at) { return static_cast<unsigned char>(image[static_cast<std::size_t>(at)]); };
            // Kinds Z and M get date key 0, the mark by which bucketRecords passes a record over.
            const bool gone = kind == 'Z' || kind == 'M';
            // The date is packed as year, month, day: 15 March 94 becomes 940315. Even three bytes
            // of 255 make just 2,575,755, below 2^24, so a float holds the key exactly.
            const float key = gone ? 0.0f
                                   : static_cast<float>(byte(offset::day) + 100 * byte(offset::month) +
                                                        10000 * byte(offset::year));
            x.dateKey[i] = key;
            x.amount[i] = gone ? 0.0f : boundedSingle(getDouble(image, offset::amount), kIndexLimit);
            if (investment) x.quantity[i] = boundedSingle(getDouble(image, offset::quantity), kIndexLimit);
            x.keyBytes[i] = {kind, image[offset::groupNumber], image[offset::markA], image[offset::mainKind],
                             image[offset::subAccount]};
            if (warned) continue;
            if (key != 0 && key < previous) {
                tell(show.outOfOrder);
                warned = true;
            }
            previous = key;
        }
    }
}

void bucketRecords(const GraphRequest& request, const GatherShow& show) {
    GraphWork& w = graphWork();
    const GraphIndex& x = w.index;
    // This copy supplies the bounds, while the running count goes on in w.frame.recordCount.
    const GraphFrame f = w.frame;
    const long last = std::min<long>(x.nextRecord, static_cast<long>(x.dateKey.size()));
    const CheckingTests tests = checkingTests(request);
    for (long n = kFirstDataRecord; n < last; ++n) {
        const float key = x.dateKey[static_cast<std::size_t>(n)];
        if (key == 0) continue;
        const long k = std::lround(key);
        const int year = static_cast<int>(k / 10000);
        const int month = static_cast<int>(k / 100 % 100);
        const int day = static_cast<int>(k % 100);
        const long time = timeNumber(request.unit, month, day, year);
        if (time > f.end) continue;
        if (time >= f.start) {
            long bucket = f.end - time;
            // Distances of 0 to 6 days share bucket 0, and 7 opens bucket 1. For years the
            // distance is in months from December.
            if (request.unit == 'W') bucket /= 7;
            if (request.unit == 'Y') bucket /= 12;
            // Records whose bucket lies beyond the table are neither added nor counted.
            if (bucket >= 0 && bucket < kBuckets) accumulateRecord(request, tests, n, static_cast<int>(bucket), show);
        } else if (!request.investment()) {
            budgetCarryIn(request, n);
        }
    }
    if (w.frame.recordCount > 0) showRecordCount(show);
}

int gatherGraphValues(const GraphRequest& request, const GatherShow& show) {
    GraphWork& w = graphWork();
    for (auto& series : w.values) series.fill(0.0f);
    w.frame.recordCount = 0;
    // Investment graphs file their index under account 0, whatever account the request holds.
    const int account = request.investment() ? 0 : request.account;

    if (indexHolds(account)) {
        tell(show.indexKept);
    } else {
        tell(show.readingFile);
        // Another copy changing the file meanwhile would leave an index of
        // neither the old file nor the new one.
        DataFileLock lock;
        constexpr int kLocationLockData = 6201;
        // A failed lock returns before the index and graphIndexAccount are touched, so the two
        // still belong together.
        if (const int error = lock.take(DataUse::Walk, kLocationLockData); error != 0) return error;
        graphSession.graphIndexAccount = account;
        tell(show.fileLocked);
        readGraphIndex(request.investment(), show);
    }

    int month = 0, day = 0, year = 0;
    GetDateParts(month, day, year, 0);
    const GraphDate today{month, day, year};
    // graphFrame returns a fresh frame, so the count is kept aside and put back. The frame must be
    // in place before bucketRecords, which takes its bounds from there.
    const long count = w.frame.recordCount;
    w.frame = graphFrame(request.unit, request.rolling, today, request.start, request.end);
    w.frame.recordCount = count;
    tell(show.countingStarts);
    bucketRecords(request, show);
    return 0;
}

}  // namespace qv
