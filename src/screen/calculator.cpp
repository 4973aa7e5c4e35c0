#include "screen/calculator.h"

#include <cctype>
#include <cmath>
#include <string_view>

#include "common/error_traps.h"
#include "common/numbers.h"
#include "common/picture.h"
#include "common/text.h"
#include "platform/glyphs.h"
#include "platform/memory_figures.h"
#include "screen/form_engine.h"
#include "screen/macro_files.h"
#include "screen/toolkit.h"

namespace qv {

CalculatorState calculator;

void resetCalculator() { calculator = CalculatorState{}; }

namespace {

constexpr int kInputRow = 4;
constexpr int kInputFirst = 12;
constexpr int kInputLast = 29;
constexpr std::size_t kInputWidth = kInputLast - kInputFirst + 1;
constexpr int kTotalRow = 8;
constexpr int kMemoryRow = 10;
constexpr int kValueColumn = 12;
constexpr int kMessageRow = 19;
constexpr int kMessageColumn = 3;

constexpr int kIllegalOperation = 5;
constexpr int kLocationPower = 3601;

// Largest magnitudes: shown in the exponent form above the first, refused
// ("Out of Range") from the second, the power's ceiling in between.
constexpr double kPlainLimit = 999999999;
constexpr double kRangeLimit = 1e100;
constexpr double kPowerOverflow = 1e110;
constexpr double kPowerLogLimit = 230;

enum class Pending { None, Add, Subtract, Multiply, Divide };

struct Calculator {
    double total = 0;
    double memory = 0;
    Pending pending = Pending::None;
    std::string picture;
    std::string result;
};

std::string blanks(std::size_t n) { return std::string(n, ' '); }

std::string displayPicture(int decimals) {
    return std::string(static_cast<std::size_t>(11 - decimals), '#') + "." +
           std::string(static_cast<std::size_t>(decimals), '#');
}

void rebuildPicture(Calculator& c) { c.picture = displayPicture(calculator.calculatorDecimals); }

void drawPanel() {
    DrawBox(1, 20, 1, 32, 6, 7);
    PutText("CALCULATOR", 2, 12, 6, 7);
    PutText("INPUT:   ", 4, 3, 2, 7);
    PutText("(+ - * / =)", 6, 3, 6, 7);
    PutText("TOTAL:   ", 8, 3, 2, 7);
    PutText("MEMORY:  ", 10, 3, 2, 7);
    static const char* const kCommands[] = {
        "A clear All   │S store + mem.", "M clear Memory│N store - mem.", "T clear Total │I store * mem.",
        "C Change sign │V store / mem.", "D set Decimal │R Recall mem.",  "Q sQuare root │E Exponent",
        "X eXit & put  │Esc to exit",
    };
    int row = 12;
    for (const char* line : kCommands) PutText(platform::cp437(line), row++, 3, 6, 7);
}

// Shows a value on its row by the display rules and returns what the
// register keeps: 0 when it was out of range. A value that is not finite
// (a quotient of a tiny total) counts as out of range too.
double showValue(Calculator& c, double v, int row) {
    PutText(blanks(20), row, kValueColumn, 6, 7);
    const double magnitude = std::fabs(v);
    if (!(magnitude < kRangeLimit)) {
        PutText("Out of Range", row, kValueColumn, 6, 7);
        calculator.calculatorDecimals = 2;
        rebuildPicture(c);
        return 0;
    }
    int& d = calculator.calculatorDecimals;
    if (magnitude > kPlainLimit) {
        const std::string exponentPicture = "##." + std::string(static_cast<std::size_t>(d), '#') + "^^^^";
        PutText(formatPicture(exponentPicture, {v}), row, kValueColumn, 6, 7);
        return v;
    }
    // Fewer decimals for large values; at 0 the last picture built stands.
    while (magnitude > std::pow(10.0, 9 - d) - 1) {
        --d;
        if (d <= 0) break;
        rebuildPicture(c);
    }
    PutText(formatPicture(c.picture, {v}), row, kValueColumn, 6, 7);
    return v;
}

void showTotal(Calculator& c) {
    c.total = showValue(c, c.total, kTotalRow);
    PutText(blanks(20), kInputRow, kInputFirst, 6, 7);
}

void showMemory(Calculator& c) { c.memory = showValue(c, c.memory, kMemoryRow); }

void clearAll(Calculator& c) {
    c.total = 0;
    c.memory = 0;
    c.pending = Pending::None;
    showTotal(c);
    showMemory(c);
}

void startAfresh(Calculator& c) {
    if (calculator.calculatorDecimalsSet == 0) calculator.calculatorDecimals = 2;
    rebuildPicture(c);
    clearAll(c);
}

void applyPending(Calculator& c, double x) {
    switch (c.pending) {
    case Pending::None:
        if (x != 0) c.total = x;
        break;
    case Pending::Add: c.total += x; break;
    case Pending::Subtract: c.total -= x; break;
    case Pending::Multiply: c.total *= x; break;
    case Pending::Divide:
        if (x != 0) c.total /= x;
        break;
    }
    showTotal(c);
}

// A negative total has a real power only for a whole exponent. One between
// -1 and 1 is refused with a tone; any other fraction is an illegal
// operation, reported under the caller's trap: the main trap abandons the
// function, as for any serious error; the others go on with the total kept.
void power(Calculator& c, double x) {
    if (c.total == 0) {
        c.total = 1;
    } else if (std::log(std::fabs(c.total)) * x > kPowerLogLimit) {
        c.total = kPowerOverflow;
    } else if (c.total < 0 && std::fabs(x) < 1) {
        Tone(1000, 1);
    } else if (c.total < 0 && x != std::trunc(x)) {
        trapError(kIllegalOperation, kLocationPower);
    } else {
        c.total = std::pow(c.total, x);
    }
    c.pending = Pending::None;
    showTotal(c);
}

void writeInput(const std::string& text) {
    PutText(blanks(kInputWidth), kInputRow, kInputFirst, 6, 7);
    PutText(text.substr(0, kInputWidth), kInputRow, kInputFirst, 6, 7);
}

// The memory as the next input. A value the display picture cannot hold
// would come out with its "%" mark and read back as 0, so it goes in the
// exponent form instead, with as many digits as the field holds.
void recallMemory(const Calculator& c) {
    std::string text = formatPicture(c.picture, {c.memory});
    if (text.size() > kInputWidth || (!text.empty() && text[0] == '%'))
        text = formatPicture("##." + std::string(kInputWidth - 7, '#') + "^^^^", {c.memory});
    writeInput(text);
}

// A "-" in front of a positive input, otherwise its first character off.
// The input of a negative recalled value is right-aligned: its sign, not
// the blanks before it, is what goes.
void changeSign(Calculator& c, double x, const std::string& input) {
    std::string text = input;
    if (x > 0) {
        text.insert(0, 1, '-');
    } else {
        const std::size_t first = text.find_first_not_of(' ');
        text = first == std::string::npos ? std::string() : text.substr(first + 1);
    }
    text = text.substr(0, kInputWidth);
    writeInput(text);
    c.result = text;
}

std::string totalAsShown() {
    std::string text;
    for (int col = kValueColumn; col <= kInputLast; ++col) text += static_cast<char>(ScreenCharacter(kTotalRow, col));
    return trimmed(text);
}

char upperKey(const std::string& key) {
    if (key.empty()) return '\0';
    const unsigned char ch = static_cast<unsigned char>(key[0]);
    return ch < 128 ? static_cast<char>(std::toupper(ch)) : static_cast<char>(ch);
}

// The commands until X or Esc.
void runCommands(Calculator& c) {
    for (;;) {
        setSingleField(kInputRow, kInputFirst, kInputLast);
        int field = 1;
        EditForm("#", field);
        PutText(blanks(20), kMessageRow, kMessageColumn, 6, 7);
        const std::string input = form.fieldText[1];
        const double x = numericValue(input);
        const char command = upperKey(form.fieldText[2]);
        if (command == kEscMark) return;
        if (command == 'X') {
            c.result = totalAsShown();
            return;
        }
        switch (command) {
        case '\r':
        case '=':
            applyPending(c, x);
            c.pending = Pending::None;
            break;
        case '+':
        case '-':
        case '*':
        case '/':
            applyPending(c, x);
            c.pending = command == '+'   ? Pending::Add
                        : command == '-' ? Pending::Subtract
                        : command == '*' ? Pending::Multiply
                                         : Pending::Divide;
            break;
        case 'E': power(c, x); break;
        case 'Q':
            if (x >= 0) {
                c.total = std::sqrt(x);
                showTotal(c);
            }
            break;
        case 'A':
            // The decimals go back to 2 at once unless they were set with D.
            startAfresh(c);
            break;
        case 'M':
            c.memory = 0;
            showMemory(c);
            break;
        case 'T':
            c.total = 0;
            PutText(blanks(14), kTotalRow, kValueColumn, 6, 7);
            break;
        case 'S':
            c.memory += c.total;
            showMemory(c);
            break;
        case 'N':
            c.memory -= c.total;
            showMemory(c);
            break;
        case 'I':
            c.memory *= c.total;
            showMemory(c);
            break;
        case 'V':
            if (c.total != 0) {
                c.memory /= c.total;
                showMemory(c);
            }
            break;
        case 'R': recallMemory(c); break;
        case 'D':
            if (x < 0 || x > 9) {
                PutText("Must be 0 to 9", kMessageRow, kMessageColumn, 3, 4);
            } else {
                calculator.calculatorDecimals = static_cast<int>(nearestInteger(x));
                calculator.calculatorDecimalsSet = 1;
                rebuildPicture(c);
                showTotal(c);
                showMemory(c);
            }
            break;
        case 'C': changeSign(c, x, input); break;
        default: break;
        }
    }
}

}  // namespace

std::string RunCalculator() {
    SaveScreen(3);
    const std::string callerPages = toolkit.helpPages;
    toolkit.helpPages = "06";
    auto leave = [&] {
        RestoreScreen(3);
        toolkit.helpPages = callerPages;
    };
    Calculator c;
    try {
        drawPanel();
        startAfresh(c);
        runCommands(c);
    } catch (const BackToMenu&) {
        // An illegal power under the main trap: the caller's screen and
        // help pages come back before the menu bar does.
        leave();
        throw;
    }
    leave();
    return c.result;
}

void ShowMemoryScreen() {
    SaveScreen(1);
    DrawBox(16, 21, 42, 78, 0, 1);
    // The program's version on the box's top line.
    PutText(" quorvale " QV_VERSION " ", 16, 44, 0, 1);
    const platform::MemoryFigures figures = platform::memoryFigures();
    const struct {
        const char* label;
        long long figure;
    } lines[] = {
        {"Free Main Memory:          ", figures.freeMain},
        {"Free Stack Space:          ", figures.freeStack},
        {"Size of Next String Block: ", figures.nextHeapBlock},
        {"String Space Remaining:    ", figures.freeHeap},
    };
    int row = 17;
    for (const auto& line : lines) PutText(memoryFigureLine(line.label, line.figure), row++, 44, 0, 1);
    WaitKeyMessage("Press Something", 25);
    RestoreScreen(1);
}

std::string memoryFigureLine(std::string_view label, long long bytes) {
    // Column 44 to 77, the last column inside the box.
    constexpr std::size_t kLineWidth = 34;
    const std::string figure = numberText(static_cast<long>(bytes));
    if (label.size() + figure.size() <= kLineWidth) return std::string(label) + figure;

    // A figure too wide for its place after the label ends at the box's last
    // column and takes the label's padding but one blank; one wider still is
    // the widest figure that fits, marked as a bound.
    const std::string words(label.substr(0, label.find_last_not_of(' ') + 1));
    const std::size_t room = kLineWidth - words.size() - 1;
    std::string number = figure.substr(figure.front() == ' ' ? 1 : 0);
    if (number.size() > room) number = bytes < 0 ? "<-" + std::string(room - 2, '9') : ">" + std::string(room - 1, '9');
    return words + std::string(room + 1 - number.size(), ' ') + number;
}

void PlayAnimation(int row, int column) {
    SaveScreen(4);
    DrawBox(1, 3, 10, 70, 0, 1);
    PutText("And now it's time for . . . Tobble the Wonder Dog!", 2, 15, 0, 1);
    const std::string first[] = {platform::cp437("\\   ◘■∙"), platform::cp437(" ▓▓▓"), "/\\ /\\"};
    const std::string second[] = {platform::cp437("  /  █ ■∙"), platform::cp437("  ▓▓▓▓"), "  \\/\\/"};
    auto draw = [row](const std::string (&picture)[3], int c) {
        for (int line = 0; line < 3; ++line) PutText(picture[line], row + line, c, 0, 1);
    };
    for (int c = column; c <= 73; c += 2) {
        draw(first, c);
        Tone(20000, 2.5);
        draw(second, c);
        Tone(20000, 2.5);
    }
    RestoreScreen(4);
}

void installCalculatorPopups() {
    FormPopups& popups = formPopups();
    popups.calculator = RunCalculator;
    popups.subAccountList = ShowSubAccountList;
    popups.memoryScreen = ShowMemoryScreen;
    popups.animation = PlayAnimation;
}

}  // namespace qv
