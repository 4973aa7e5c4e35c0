/*
 * Runs the graph set-up form and the cycle around it. Each pass paints and runs the form, checks
 * the fields into a GraphRequest, gathers the values and draws the chart, then returns to the form
 * until it is left with Esc. The checks work on the shared form.fieldText, correcting some answers
 * in place and running the form again for others. They also open the data and names files that the
 * later steps read, and change the active account, which a guard puts back.
 */
#include "graph/graph_setup.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "common/error_traps.h"
#include "common/numbers.h"
#include "common/settings.h"
#include "common/text.h"
#include "data/data_files.h"
#include "data/name_files.h"
#include "data/record_kinds.h"
#include "graph/chart_output.h"
#include "graph/graph_chart.h"
#include "graph/graph_gather.h"
#include "platform/glyphs.h"
#include "platform/system.h"
#include "screen/form_engine.h"
#include "screen/form_values.h"
#include "screen/macro_files.h"
#include "screen/name_lists.h"
#include "screen/toolkit.h"

namespace qv {

namespace {

constexpr int kLocationListCharts = 6101;

// The fields of the set-up form before the plots' (the checking graphs'
// account and selection only there).
constexpr int kUnitField = 2;        // D, W, M or Y
constexpr int kRollingField = 3;     // units back from today; 0: the dates below
constexpr int kStartMonthField = 4;  // month, day, year
constexpr int kEndMonthField = 7;    // month, day, year
constexpr int kOutputField = 10;     // S screen, P printer
constexpr int kDiskFileField = 11;
constexpr int kAccumulateField = 12;
constexpr int kPolarityField = 13;
constexpr int kGridField = 14;
constexpr int kAccountField = 15;
constexpr int kFirstSelectionField = 16;
constexpr int kLastSelectionField = 20;

const std::string kBlankMessage(23, ' ');
// A group field of three blanks marks an unused plot column; the checks bring other empty answers
// to this form, so that a plain comparison finds them.
const std::string kUnusedGroup(3, ' ');

// Texts come in as UTF-8 and are converted here. Text already in code page 437 must go to PutText
// directly instead.
void put(std::string_view utf8Text, int row, int column) { PutText(platform::cp437(utf8Text), row, column, 0, 1); }

// Pads but does not cut: 5 in width 2 becomes " 5", while 123 stays "123".
std::string rightAligned(long number, std::size_t width) {
    std::string text = std::to_string(number);
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// Runs the form again with a message and the cursor on a field.
SetupCheck again(const std::string& message, int field) {
    std::string shown = message;
    EditForm(shown, field);
    return SetupCheck::Again;
}

// "E" with two blanks, in any order.
bool isEntireMark(const std::string& text) {
    return text.size() == 3 && std::count(text.begin(), text.end(), 'E') == 1 &&
           std::count(text.begin(), text.end(), ' ') == 2;
}

void listChartFiles() {
    SaveScreen(2);
    ClearScreen();
    // The listing runs under attempt, so the key message and the restoring of the screen follow
    // it.
    attempt(kLocationListCharts, [] { return platform::showPatternListing(settings.dataPath, ".QVG"); });
    WaitKeyMessage("Press any key to return to Quorvale", 25);
    RestoreScreen(2);
}

// The groups or investment accounts, shown for a group number out of range.
void showGroupList(const GraphKind& kind, int account) {
    SaveScreen(4);
    DrawBox(11, 24, 1, 80, 0, 1);
    int list = account;
    showNameList(13, list);
    PutText("PRESS Esc TO RETURN", 25, 4, 3, 4);
    // This one-field form takes the place of the set-up's field table, which is why the table is
    // loaded again at the end.
    setSingleField(23, 71, 71);
    std::string message = kBlankMessage;
    int field = 1;
    EditForm(message, field);
    RestoreScreen(4);
    loadFieldTable(kind.table);
}

// Moves the plot columns to the left over blank group columns, so that the
// used plots are 1..p.
void closeUpPlots(const GraphKind& kind) {
    // Groups blank, 5, blank, 7 become 5, 7, 7, 7: the last column is copied but not cleared, so
    // the number of used plots has to be taken before this runs. The limit on steps ends the loop
    // when the columns are all blank, where column would not advance.
    auto& t = form.fieldText;
    int column = 1;
    for (int step = 0; step < 5 && column <= kMaxPlots; ++step) {
        if (t[groupField(kind, column)] != kUnusedGroup) {
            ++column;
            continue;
        }
        for (int c = column; c < kMaxPlots; ++c) {
            t[groupField(kind, c)] = t[groupField(kind, c + 1)];
            // The 11 fields of a plot are its nine Y or N answers, its colour and its style, which
            // have to move together with the group.
            for (int i = 0; i < 11; ++i) t[plotFirstField(kind, c) + i] = t[plotFirstField(kind, c + 1) + i];
        }
    }
}

// Puts back the active account and its start values that the graph's data
// file replaced, and releases the graph index when the function ends.
struct ActiveAccountGuard {
    // The members take their values when the guard is created, so it has to exist before a set-up
    // check opens another account.
    int account = settings.activeAccount;
    std::string accountNumberText = settings.accountNumberText;
    double balance = dataFiles.balance;
    std::string balanceDate = dataFiles.balanceDate;
    float lastCheckNumber = dataFiles.lastCheckNumber;
    int warningLevel = dataFiles.warningLevel;

    void restore() const {
        settings.activeAccount = account;
        settings.accountNumberText = accountNumberText;
        dataFiles.balance = balance;
        dataFiles.balanceDate = balanceDate;
        dataFiles.lastCheckNumber = lastCheckNumber;
        dataFiles.warningLevel = warningLevel;
    }
    // Runs on whichever way the function is left, an exception that unwinds it included.
    ~ActiveAccountGuard() {
        restore();
        closeChartChannel();
        releaseGraphIndex();
        toolkit.frameShown = 1;
    }
};

}  // namespace

void paintGraphSetup(const GraphKind& kind) {
    // The kind's extension begins with a dot that the painted text already has, so it is dropped.
    const std::string extension(kind.extension.substr(1));
    std::string picture = settings.dateFormatText;
    // The date picture is brought to 10 characters, so that the frame line after it stays in
    // column 31.
    picture.resize(10, ' ');

    put("╤", 3, 31);
    put("│", 4, 31);
    put("Macro Name:  [        ." + extension + "] │", 5, 3);
    put("│", 6, 31);
    put("Time Units (D, W, M, Y) [M] │", 7, 3);
    put("Rolling Time Frame:    [36] │ for up to 4 plots:     [  E] [   ] [   ] [   ]", 9, 3);
    put("-or-" + std::string(18, ' ') + "│", 10, 9);
    // Only the frame part is converted here; the date picture is passed on as it is set.
    PutText("Start Date:      " + picture + platform::cp437(" │ Select transactions to be plotted (Y or N):"), 11,
            3, 0, 1);
    PutText("End   Date:      " + picture + platform::cp437(" │"), 12, 3, 0, 1);
    put("│", 13, 31);
    put("Print to Screen             │", 14, 3);
    put("or Printer (S or P):    [S] │", 15, 3);
    put("│", 16, 31);
    put("Enter File Name to print    │", 17, 3);
    put("to disk:     [        .QVG] │", 18, 3);
    put("│", 19, 31);
    put("Accumulate Totals?      [N] │", 20, 3);
    put("Polarity (+0-):         [+] │", 21, 3);
    put("Show Grid Lines? (Y/N)  [N] │ Color:                 [15]  [  ]  [  ]  [  ]", 22, 3);
    put("│", 22, 31);
    put("│ Style: A=█ B=░ C=▒ D=▓ [A]   [ ]   [ ]   [ ]", 23, 31);

    int column = 38;
    const int background = settings.colourTable[1];
    for (int n = 0; n <= 15; ++n) {
        // Each number is shown in its own colour. The blank from 9 on keeps the two-digit numbers
        // apart; nine samples of two characters and seven of three take up 39 columns.
        const std::string sample = rightAligned(n, 2) + (n >= 9 ? " " : "");
        PutTextRaw(sample, 21, column, rawAttribute(n, background));
        column += static_cast<int>(sample.size());
    }

    // Investment graphs have no account or sub-account fields, which is also why their plot fields
    // are numbered 6 lower.
    if (kind.letter == 'I') {
        put("│ Select Investment Account or E for entire file", 8, 31);
    } else {
        put("Account Number:  [" + rightAligned(settings.activeAccount, 2) + "]", 5, 33);
        put("SubAccount Nos.: [   ] [   ] [   ] [   ] [   ]", 6, 33);
        showSelection(settings.subAccountCode, 6, 50, -3);
        put("│ Select Purchase Group or E for entire account", 8, 31);
    }
    // The nine rows follow the order of the kind letters, and the field numbers of the answers
    // rely on that order.
    for (int i = 0; i < 9; ++i) {
        PutText(kind.rowLabels[static_cast<std::size_t>(i)], 12 + i, 33, 0, 1);
        PutText("[N]   [N]   [N]   [N]", 12 + i, 56, 0, 1);
    }
}

SetupCheck checkGraphSetup(const GraphKind& kind, GraphRequest& request) {
    auto& t = form.fieldText;
    if (!t[1].empty() && t[1][0] == kEscMark) return SetupCheck::Leave;
    // The tests below compare with capitals, so this has to come before them; it lets y, e or
    // listqvg pass as well.
    for (int k = 1; k <= kMaxFields; ++k) t[k] = upperCase(t[k]);

    // The request starts afresh on each check, so that nothing from a rejected attempt is left in
    // it.
    request = GraphRequest{};
    request.kind = &kind;

    if (t[kUnitField].size() != 1 || std::string_view("DWMY").find(t[kUnitField][0]) == std::string_view::npos)
        return again("USE D, W, M, Y", kUnitField);
    request.unit = t[kUnitField][0];

    // A rolling value of 0 switches to the two dates; 1 to 37 leave the date fields unread.
    const long rolling = nearestInteger(numericValue(t[kRollingField]));
    if (rolling < 0 || rolling > 37) return again("O TO 37, OK?", kRollingField);
    request.rolling = static_cast<int>(rolling);
    if (rolling == 0) {
        int errorField = 0;
        dateFromFields(errorField, kStartMonthField, kStartMonthField + 1, kStartMonthField + 2);
        if (errorField != 0) return SetupCheck::Again;
        // Both dates arrive in the same working record, so the start has to be copied out before
        // the end date is read.
        request.start = {dataFiles.workRecord.month, dataFiles.workRecord.day, dataFiles.workRecord.year};
        dateFromFields(errorField, kEndMonthField, kEndMonthField + 1, kEndMonthField + 2);
        if (errorField != 0) return SetupCheck::Again;
        request.end = {dataFiles.workRecord.month, dataFiles.workRecord.day, dataFiles.workRecord.year};
    }

    // An unknown output letter falls back to the screen without a message, as the yes or no
    // answers and the polarity below fall back to their defaults.
    if (t[kOutputField] != "P" && t[kOutputField] != "S") t[kOutputField] = "S";
    request.output = t[kOutputField][0];
    request.device = request.output == 'S' ? std::string("SCRN:") : settings.printerDevice;

    // Comparing seven characters lets anything typed after LISTQVG pass; a shorter entry simply
    // does not match.
    if (t[kDiskFileField].compare(0, 7, "LISTQVG") == 0) {
        listChartFiles();
        return again(kBlankMessage, kDiskFileField);
    }
    request.diskFile = t[kDiskFileField];

    if (t[kAccumulateField] != "Y") t[kAccumulateField] = "N";
    if (t[kPolarityField] != "+" && t[kPolarityField] != "0" && t[kPolarityField] != "-") t[kPolarityField] = "+";
    if (t[kGridField] != "Y") t[kGridField] = "N";
    request.accumulate = t[kAccumulateField][0];
    request.polarity = t[kPolarityField][0];
    request.grid = t[kGridField][0];

    if (kind.letter == 'I') {
        request.account = 0;
    } else {
        const long account = nearestInteger(numericValue(t[kAccountField]));
        if (account < 1 || account > 16) return again("NO SUCH ACCOUNT", kAccountField);
        request.account = static_cast<int>(account);
        // The active account changes already here, even if a later check fails. runGraphFunction
        // restores it before the next pass and at the end.
        settings.activeAccount = request.account;
    }
    if (!openDataFile(request.account, settings.activeSubAccount))
        return again(kBlankMessage, kind.letter == 'I' ? kUnitField : kAccountField);
    if (kind.letter == 'C') {
        // The sub-account names are opened for the selection and then give way to the account's
        // own list. The latter has to be opened last, because the legend later reads the group
        // names from it.
        openNameFile(subAccountList(request.account));
        int errorField = 0;
        parseSelection(request.selection, kFirstSelectionField, kLastSelectionField, errorField);
        if (errorField != 0) return SetupCheck::Again;
    }
    openNameFile(request.account);

    int badGroup = 0;
    for (int k = 1; k <= kMaxPlots; ++k) {
        std::string& group = t[groupField(kind, k)];
        const long v = nearestInteger(numericValue(group));
        if (v < 0 || v > 255) {
            // Checking goes on after a bad group, so with several of them the cursor goes to the
            // last.
            badGroup = groupField(kind, k);
        } else if (v == 0) {
            // A value of 0 means that no number was given: "  E" becomes "E" for the entire
            // account, and anything else, a typed 0 included, becomes unused.
            group = isEntireMark(group) ? "E" : kUnusedGroup;
        }
    }
    if (badGroup != 0) {
        showGroupList(kind, request.account);
        return again(kBlankMessage, badGroup);
    }

    int badColour = 0, badStyle = 0;
    for (int k = 1; k <= kMaxPlots; ++k) {
        for (int i = 0; i < 9; ++i) {
            std::string& answer = t[plotFirstField(kind, k) + i];
            // Anything but Y counts as N, in unused columns too.
            if (answer != "Y") answer = "N";
        }
        const std::string& colour = t[colourField(kind, k)];
        const long c = nearestInteger(numericValue(colour));
        if (c < 0 || c > 15) badColour = colourField(kind, k);
        const std::string& style = t[styleField(kind, k)];
        // With a blank colour the style is not tested here, so that untouched plot columns do not
        // raise an error.
        if (colour != "  " && (style.size() != 1 || std::string_view("ABCD").find(style[0]) == std::string_view::npos))
            badStyle = styleField(kind, k);
    }
    if (badColour != 0) return again("MUST BE 0-15", badColour);
    if (badStyle != 0) return again("WRONG STYLE", badStyle);

    // Counted before closeUpPlots, because closing up leaves copies behind in the last columns
    // that would be counted as plots.
    int plots = 0;
    for (int k = 1; k <= kMaxPlots; ++k)
        if (t[groupField(kind, k)] != kUnusedGroup) ++plots;
    closeUpPlots(kind);
    request.plotCount = plots;
    for (int k = 1; k <= plots; ++k) {
        GraphPlot& plot = request.plots[static_cast<std::size_t>(k - 1)];
        plot.group = t[groupField(kind, k)];
        plot.groupNumber = plot.entire() ? 0 : static_cast<int>(nearestInteger(numericValue(plot.group)));
        const int first = plotFirstField(kind, k);
        // The nine answers run parallel to kindLetters: on the checking form, Y in the third and
        // fourth rows stands for C and D.
        selectedLetters(kind.kindLetters, plot.kinds, first, first + 8);
        plot.colour = t[colourField(kind, k)];
        // A used plot with a blank colour may carry any style; it is drawn
        // with the first one.
        const std::string& style = t[styleField(kind, k)];
        plot.style = style.size() == 1 && std::string_view("ABCD").find(style[0]) != std::string_view::npos
                         ? style[0]
                         : 'A';
    }
    return SetupCheck::Passed;
}

bool graphSetupPass(const GraphKind& kind, GraphRequest& request) {
    toolkit.helpPages = "5213141516";
    toolkit.screenTitle = std::string(kind.title);
    DrawScreenFrame();
    paintGraphSetup(kind);
    runForm(kind.table);
    // The macro step comes once after the first run of the form, not after each correction;
    // GatherGraphData calls it again in mode 2 when the request has passed.
    int mode = 1;
    FormMacroFile(mode, 0, std::string(kind.extension), 1);
    for (;;) {
        switch (checkGraphSetup(kind, request)) {
        case SetupCheck::Leave: return false;
        case SetupCheck::Passed: return true;
        // The loop does not run the form itself, so it has to have been run again by the time
        // Again is returned; otherwise the same answers would be checked over and over.
        case SetupCheck::Again: break;
        }
    }
}

void runGraphFunction(const GraphKind& kind) {
    toolkit.helpPages = "5213141516";
    ActiveAccountGuard guard;
    // Done once per run and not in each pass, so that a second chart of the same account can use
    // the index already in memory.
    releaseGraphIndex();
    for (;;) {
        // The last pass may have switched the account, so the form is painted with the user's own
        // active account again.
        guard.restore();
        toolkit.frameShown = 1;
        clearGraphTables();
        GraphRequest request;
        if (!graphSetupPass(kind, request)) return;
        // A failed gathering leads back to a new form, not out of the function.
        if (!GatherGraphData(request)) continue;
        DrawChart(request);
    }
}

void RunCheckingGraph() { runGraphFunction(checkingGraph()); }
void RunInvestmentGraph() { runGraphFunction(investmentGraph()); }

}  // namespace qv
