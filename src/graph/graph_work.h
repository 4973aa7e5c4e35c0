// What a graph request holds and the working tables of the graph function:
// the value table, the positions, the graph index and the time frame. No
// screen is needed to fill them.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The form's field table of a graph kind (defined with the screen tables).
enum class FieldTable;

// What the graph function keeps between graphs: the account of the graph
// index in memory (100 and 99 mean none) and the output line end.
struct GraphSession {
    int graphIndexAccount = 100;
    std::string lineEnd = "\r";
};

extern GraphSession graphSession;

// Puts the graph session and the graph work (graphWork(): the index and
// the tables) back as they were before the first graph.
void resetGraphSession();

// The fixed differences between the checking and the investment graph.
struct GraphKind {
    char letter;                      // "C" or "I"
    std::string_view kindLetters;     // letters of the nine record-kind rows
    int fieldShift;                   // subtracted from checking field numbers 21-68
    std::string_view title;
    std::string_view extension;       // macro file extension with its point
    int fieldCount;
    FieldTable table;
    std::array<std::string_view, 9> rowLabels;
};

constexpr int kMaxPlots = 4;

struct GraphPlot {
    std::string group;        // "E" or the number as typed (three columns)
    int groupNumber = 0;      // 1-255; 0 for the entire account or file
    std::string kinds;        // letters of the rows answered "Y", in row order
    std::string colour;       // two columns, 0-15 or blank
    char style = 'A';
    bool entire() const { return group == "E"; }
    int colourNumber() const;
};

struct GraphDate {
    int month = 0, day = 0, year = 0;  // two-digit year
};

struct GraphRequest {
    const GraphKind* kind = nullptr;
    char unit = 'M';           // D, W, M or Y
    int rolling = 36;          // 0: the dates below
    GraphDate start, end;
    char output = 'S';         // S screen, P printer
    std::string device;        // "SCRN:" or the printer device
    std::string diskFile;      // field 11 as typed (8 columns)
    char accumulate = 'N';
    char polarity = '+';
    char grid = 'N';
    int account = 0;           // main account; 0 for the investment file
    std::string selection;     // sub-account selection list (checking)
    int plotCount = 0;
    std::array<GraphPlot, kMaxPlots> plots{};
    bool investment() const { return kind && kind->letter == 'I'; }
    bool toDisk() const { return diskFile.find_first_not_of(' ') != std::string::npos; }
};

// Value table: series 0-3 monthly and 4-7 yearly budget levels of plots
// 1-4, 8-11 their data; bucket 0 is the last unit of the frame.
constexpr int kSeries = 12;
constexpr int kBuckets = 38;
using ValueTable = std::array<std::array<float, kBuckets>, kSeries>;

// The series of plot k (1-4) in the value table.
constexpr int monthlyBudgetSeries(int k) { return k - 1; }
constexpr int yearlyBudgetSeries(int k) { return k + 3; }
constexpr int dataSeries(int k) { return k + 7; }

// Running value of an investment plot (current value).
struct Position {
    double value = 0, price = 0, shares = 0;
    bool caughtUp = false;
};

// One data file read into memory: a date key, the amount and (investment
// only) the quantity as singles, and the key bytes of every record number.
struct GraphIndex {
    std::vector<float> dateKey;
    std::vector<float> amount;
    std::vector<float> quantity;
    std::vector<std::array<char, 5>> keyBytes;  // kind, group, markA, mainKind, sub-account
    long nextRecord = 3;
};

// Time frame in time numbers (day numbers for D and W, 12 x year + month
// for M and Y).
struct GraphFrame {
    long start = 0, end = 0;
    long lastBucket = -1;
    long recordCount = 0;
};

struct GraphWork {
    ValueTable values{};
    std::array<Position, kMaxPlots> positions{};
    GraphIndex index;
    GraphFrame frame;
};

GraphWork& graphWork();

// Clears the value table, the positions and their catch-up flags.
void clearGraphTables();
// Discards the graph index (no account is indexed) and clears the tables.
void releaseGraphIndex();

}  // namespace qv
