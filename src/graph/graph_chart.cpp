/*
 * Turns the gathered value table into a text chart and writes it to the chart channel. In
 * DrawChart, prepareChartValues first alters the table and finds its range; chartScale and
 * barLayout then derive the axis and the column widths, and the rows are written from top to
 * bottom. Bucket 0 is the newest and stands at the right, so loops that write buckets count down.
 * Time labels, caption, units and legend follow. The table serves one chart only and is cleared at
 * the end.
 */
#include "graph/graph_chart.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "common/numbers.h"
#include "common/picture.h"
#include "common/settings.h"
#include "data/data_files.h"
#include "data/dates.h"
#include "data/name_files.h"
#include "graph/chart_output.h"
#include "graph/graph_legend.h"
#include "platform/console.h"
#include "platform/glyphs.h"
#include "screen/toolkit.h"

namespace qv {

namespace {

constexpr int kChartWidth = 73;
// Rows 2 to 22 are twenty half steps, so the axis spans ten steps. chartScale relies on this when
// it accepts a range of at most 10 * step.
constexpr int kTopRow = 2;
constexpr int kBottomRow = 22;
// The repeated scale pass converges within a few rounds; the bound only
// guards against values no record can produce.
constexpr int kMaxScalePasses = 12;

const char kGridLine = platform::cp437Char("─");
const char kZeroLine = platform::cp437Char("▀");
const char kYearlyMarker = platform::cp437Char("≡");
const char kMonthlyMarker = platform::cp437Char("≈");

std::string lastCharacters(const std::string& text, std::size_t n) {
    return text.size() > n ? text.substr(text.size() - n) : text;
}

std::string twoCharacters(long number) { return lastCharacters(numberText(number), 2); }

std::string repeated(char ch, int count) { return count > 0 ? std::string(static_cast<std::size_t>(count), ch) : ""; }

// Month (1-12) and two-digit year of the month `back` months before a month.
void monthsBefore(int& month, int& year, int back) {
    // Three months before month 2 of year 26: 12 * 26 + 1 - 3 = 310, which is year 25, month 11.
    // floor keeps the month within 1 to 12 for a negative serial: -1 gives month 12, where integer
    // division would give 0.
    const int serial = 12 * year + (month - 1) - back;
    year = static_cast<int>(std::floor(serial / 12.0));
    month = serial - 12 * year + 1;
}

// The date `back` days before a date, across month ends.
GraphDate daysBefore(GraphDate date, int back) {
    // March 3 less 5 days is day -2; adding February's 28 days gives the 26th. The loop goes on
    // when the distance covers several months.
    date.day -= back;
    while (date.day < 1) {
        int month = date.month, year = date.year;
        monthsBefore(month, year, 1);
        date.month = month;
        date.year = year;
        date.day += daysInMonth(month, year);
    }
    return date;
}

std::string dayText(const GraphDate& date) {
    int m = date.month, d = date.day, y = date.year, first = 0, second = 0, third = 0;
    OrderDateParts(m, d, y, first, second, third);
    return twoCharacters(first) + "/" + twoCharacters(second) + "/" + twoCharacters(third);
}

std::string dateText(char unit, const GraphDate& date) {
    switch (unit) {
    case 'M': return twoCharacters(date.month) + "/" + twoCharacters(date.year);
    case 'Y': return std::to_string(fourDigitYear(date.year));
    default: return dayText(date);
    }
}

float& cell(ValueTable& values, int series, int bucket) {
    return values[static_cast<std::size_t>(series)][static_cast<std::size_t>(bucket)];
}

}  // namespace

// Repeats until the range fits into ten steps. A two-sided pass leaves the limits in units of
// 10^(exponent - 1), and the next pass scales those numbers again. For -2900 to 3100 the steps are
// 6, 7 and 8 and the tops 36, 42 and 48; the third fits, since 48 + 29 = 77 is within 80.
ChartScale chartScale(double minimum, double maximum) {
    ChartScale s;
    double mn = std::isfinite(minimum) ? minimum : 0;
    double mx = std::isfinite(maximum) ? maximum : 0;
    for (int pass = 0; pass < kMaxScalePasses; ++pass) {
        double range;
        long mark = 0;
        bool twoSided = false;
        if (mx <= 0) {
            range = -mn;
            mx = 0;
        } else {
            range = mx - mn;
            twoSided = true;
        }
        // Zero has no logarithm; 10 gives a chart without amounts an axis from 0 to 10.
        if (range == 0) range = 10;
        // 2.3 is a little less than ln 10, so a range just under a power of ten already counts as
        // that power: 995 gives e = 3.
        const int e = static_cast<int>(std::floor(std::log(range) / 2.3));
        s.exponent = pass == 0 ? e : s.exponent + e - 1;
        // Adding 0.4999 makes the rounding go up for all but a tiny excess: 4500 gives 4.9999 and
        // step 5, while 4000 keeps step 4. The minimum of 1 keeps the remainder below defined.
        s.step = std::max(1L, nearestInteger(range / std::pow(10.0, e) + 0.4999));
        if (twoSided) {
            mx = static_cast<double>(nearestInteger(mx / std::pow(10.0, e - 1)));
            mn = static_cast<double>(nearestInteger(mn / std::pow(10.0, e - 1)));
            const long remainder = static_cast<long>(mx) % s.step;
            // The top is raised to a multiple of the step, which puts zero on an even, numbered
            // row. With step 6, a top of 32 has remainder 2 and becomes 36; for remainder 0 the
            // mark equals the step and nothing is added.
            mark = remainder == 0 ? s.step : remainder;
        }
        if (mx >= 0 && mn >= 0) {
            // With nothing below zero, ten steps put zero on the bottom row: 0 to 4500 gives step
            // 5 and top 50 in units of 100.
            s.top = 10.0 * static_cast<double>(s.step);
            return s;
        }
        if (!twoSided) {
            s.top = mx;
            return s;
        }
        mx += static_cast<double>(s.step - mark);
        range = mx - mn;
        s.top = mx;
        if (range <= 10.0 * static_cast<double>(s.step)) return s;
    }
    return s;
}

// w is the width one bucket may take. With 12 buckets and one plot it is 5: bars two wide and a
// gap of 3. With 30 buckets it is 2: bars one wide, a gap of 1, and a label under every second
// bucket, since two-digit labels would otherwise touch.
BarLayout barLayout(int buckets, int plots) {
    BarLayout layout;
    const int w = kChartWidth / (std::max(buckets, 0) + 1);
    int gap = 1;
    if (plots == 1 && w < 3) {
        layout.labelStep = 2;
        gap = 2;
    } else if (w >= 2 * plots + 1) {
        layout.cellLength = 2;
        gap = w - 2 * plots;
    } else if (w >= plots + 1) {
        gap = w - plots;
    }
    layout.fillWidth = static_cast<int>(nearestInteger(static_cast<double>(gap) / layout.labelStep));
    return layout;
}

std::string axisLabel(int row, long value) {
    const std::string tail = platform::cp437("─▐");
    // Two rows make one step, so only even rows carry a number: with top 50 and step 5 they read
    // 50, 45, 40.
    if (row % 2 == 1) return "   " + tail;
    if (value == 0) return "  0" + tail;
    if (value < -9 || value > 9) return lastCharacters(numberText(value), 3) + tail;
    return " " + lastCharacters(numberText(value), 2) + tail;
}

std::vector<int> timeAxisLabels(const GraphRequest& request, int buckets, int labelStep) {
    std::vector<int> labels;
    for (int o = buckets - 1; o >= 0; o -= std::max(labelStep, 1)) {
        if (request.rolling > 0 || request.unit == 'W') {
            labels.push_back(o);
            continue;
        }
        const GraphDate& end = request.end;
        switch (request.unit) {
        case 'D': labels.push_back(daysBefore(end, o).day); break;
        case 'M': {
            int month = end.month, year = end.year;
            monthsBefore(month, year, o);
            labels.push_back(month);
            break;
        }
        default: {
            // Adding 100 to years below 20 carries the count back over the turn of the century: 5
            // less 7 becomes 105 - 7 = 98.
            const int year = (end.year < 20 ? end.year + 100 : end.year) - o;
            labels.push_back((year % 100 + 100) % 100);
            break;
        }
        }
    }
    return labels;
}

std::string chartCaption(const GraphRequest& request, int buckets, const GraphDate& today) {
    static constexpr std::string_view kUnitWords = "Days  Weeks MonthsYears";
    const std::size_t unit = std::string_view("DWMY").find(request.unit);
    // Each word takes six characters, so M, at position 2, is found at offset 12. An unknown unit
    // falls back to Months.
    std::string word(kUnitWords.substr(6 * (unit == std::string_view::npos ? 2 : unit), 6));
    word.erase(word.find_last_not_of(' ') + 1);
    word = " " + word + " ";

    const bool rolling = request.rolling > 0;
    const GraphDate& end = rolling ? today : request.end;
    const std::string endText = dateText(request.unit, end);
    if (rolling || request.unit == 'W') return word + " Prior to " + endText;

    const int back = std::max(buckets, 1) - 1;
    GraphDate first = end;
    if (request.unit == 'D') {
        first = daysBefore(end, back);
    } else if (request.unit == 'M') {
        monthsBefore(first.month, first.year, back);
    } else {
        first.year = end.year - back;
    }
    return word + " from " + dateText(request.unit, first) + " to " + endText;
}

std::string unitsLine(int exponent) {
    std::string line = platform::cp437(" └── Dollars");
    if (exponent >= -2) line += " in" + numberTextSingle(static_cast<float>(std::pow(10.0, exponent - 1))) + "'s";
    return line;
}

ChartValues prepareChartValues(const GraphRequest& request, ValueTable& values, long lastBucket) {
    ChartValues shown;
    const int p = std::clamp(request.plotCount, 1, kMaxPlots);
    // Two buckets are held back, because the accumulation below reads bucket n + 1.
    int n = static_cast<int>(std::clamp<long>(lastBucket + 1, 0, kBuckets - 2));
    n = std::min(n, kChartWidth / (p + 1));
    if (request.accumulate == 'Y') {
        // Runs from old to new, so that each bucket gets the total of itself and the older ones:
        // 5, 3, 2 from the newest become 10, 5, 2. A rolling frame is cut only afterwards, so
        // older buckets that are not drawn still count in the totals.
        for (int k = 1; k <= p; ++k)
            for (int o = n; o >= 0; --o) cell(values, dataSeries(k), o) += cell(values, dataSeries(k), o + 1);
    }
    if (request.rolling > 0 && request.rolling < n) n = request.rolling + 1;

    // Both limits start at 0, so zero stays within the range even when the values run from 40 to
    // 90.
    for (int s = 0; s <= p + 7; ++s) {
        for (int o = 0; o < n; ++o) {
            float& v = cell(values, s, o);
            if (request.polarity == '-') v = -v;
            else if (request.polarity == '0' && v < 0) v = -v;
            shown.minimum = std::min(shown.minimum, static_cast<double>(v));
            shown.maximum = std::max(shown.maximum, static_cast<double>(v));
        }
    }
    shown.buckets = n;
    return shown;
}

void DrawChart(const GraphRequest& request) {
    GraphWork& w = graphWork();
    ValueTable& values = w.values;
    ChartChannel& out = chartChannel();
    const int p = std::clamp(request.plotCount, 1, kMaxPlots);

    ClearScreen();
    // The channel was opened before the gathering; it is opened here only
    // when that did not happen.
    if (!out.open && !openChartChannel(request)) {
        // Cleared on failure too, so that the next chart does not start from these values.
        clearGraphTables();
        return;
    }
    if (!out.screen) {
        ClearScreen();
        DrawBox(9, 13, 27, 54, 6, 7);
        PutText("PRINTING TO " + lastCharacters(out.name, 12), 11, 29, 6, 7);
        // Seen while the printer, or a printer command, takes the chart.
        platform::presentScreen();
    }

    if (request.investment()) {
        out.tab(30);
        out.write("Investment Account");
    } else {
        out.tab(20);
        const int account = std::clamp(request.account, 1, 16);
        out.write("Checking Account:  " + nameFiles.accountNames[static_cast<std::size_t>(account)]);
    }
    out.endLine();

    const ChartValues shown = prepareChartValues(request, values, w.frame.lastBucket);
    const int n = shown.buckets;
    const ChartScale scale = chartScale(shown.minimum, shown.maximum);
    const BarLayout layout = barLayout(n, p);
    const double unit = std::pow(10.0, scale.exponent - 1);
    const unsigned char normal = attributeOf(0, 1);

    for (int u = kTopRow; u <= kBottomRow; ++u) {
        const double v = scale.top - (u - kTopRow) * static_cast<double>(scale.step) / 2;
        const long level = nearestInteger(v);
        // hi and lo lie half a row above and below v. One row's lo equals the next row's hi, and
        // the marker tests include lo but not hi, so a marker appears on one row at most.
        const long hi = nearestInteger(v + static_cast<double>(scale.step) / 4);
        const long lo = nearestInteger(v - static_cast<double>(scale.step) / 4);
        char fill = request.grid == 'Y' && u % 2 == 0 ? kGridLine : ' ';
        const std::string label = axisLabel(u, level);
        if (u % 2 == 0 && level == 0) fill = kZeroLine;
        out.write(label);
        out.write(repeated(fill, layout.fillWidth));
        for (int o = n - 1; o >= 0; --o) {
            for (int k = 1; k <= p; ++k) {
                const GraphPlot& plot = request.plots[static_cast<std::size_t>(k - 1)];
                const long bar = nearestInteger(cell(values, dataSeries(k), o) / unit);
                const long monthly = nearestInteger(cell(values, monthlyBudgetSeries(k), o) / unit);
                const long yearly = nearestInteger(cell(values, yearlyBudgetSeries(k), o) / unit);
                const int after = k == p ? layout.fillWidth : 0;
                char shown = 0;
                // A positive bar stops above the zero row, while a negative one includes it. With
                // units of 100, an amount of 4500 gives bar 45 and fills the rows whose level is 1
                // to 45.
                if ((0 < level && level <= bar) || (bar <= level && level < 0) || (level == 0 && bar < 0))
                    shown = barCharacter(plot.style);
                // The later test wins: a yearly marker covers the bar, and a monthly marker covers
                // both. A value that rounds to zero draws no marker.
                if (yearly != 0 && lo <= yearly && yearly < hi) shown = kYearlyMarker;
                if (monthly != 0 && lo <= monthly && monthly < hi) shown = kMonthlyMarker;
                if (shown == 0) {
                    out.write(repeated(fill, layout.cellLength + after));
                    continue;
                }
                out.write(repeated(shown, layout.cellLength),
                          rawAttribute(plot.colourNumber(), settings.colourTable[1]));
                out.write(repeated(fill, after), normal);
            }
        }
        out.endLine();
    }

    int month = 0, day = 0, year = 0;
    GetDateParts(month, day, year, 0);
    const GraphDate today{month, day, year};
    out.write(platform::cp437(" │   "));
    const std::vector<int> labels = timeAxisLabels(request, n, layout.labelStep);
    // Half the width of the other plots moves the first label towards the middle of its bucket.
    if (!labels.empty()) out.write(repeated(' ', layout.fillWidth + (p - 1) * layout.cellLength / 2));
    // Each label takes the columns of its label step's buckets, so that it
    // stays under its own bucket across the whole axis.
    const int between = std::max(1, layout.labelStep * (layout.cellLength * p + layout.fillWidth) - 2);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        out.write(formatPicture("##", {labels[i]}));
        if (i + 1 < labels.size()) out.write(repeated(' ', between));
    }

    out.lineEndText();
    out.write(platform::cp437(" │"));
    out.tab(24);
    out.write(chartCaption(request, n, today));
    if (out.screen)
        out.locate(25, 1);
    else
        out.endLine();
    out.write(unitsLine(scale.exponent));
    if (out.screen) {
        out.locate(25, 57);
        out.write(platform::cp437("L = Legend │ F1 = Help"));
    } else {
        out.lineEndText();
        out.lineEndText();
        out.write(" LEGEND:");
        out.endLine();
    }

    // The legend must come before the close, which writes out the pending text of a printer or
    // file chart.
    ShowChartLegend(request);
    closeChartChannel();
    clearGraphTables();
}

}  // namespace qv
