// The check format as values: where each item of a check prints and the
// settings of the form, with the defaults of CHEKFORM.CFM.
#pragma once

#include <array>
#include <string>

namespace qv {

// The eleven items of a check, numbered as on the editor's grid.
enum CheckItem {
    kCheckNumberItem = 1, kAmountFiguresItem, kAmountWordsItem, kLongDateItem, kShortDateItem,
    kFigureDateItem, kPayeeItem, kMemoItem, kNote1Item, kNote2Item, kNote3Item,
};
constexpr int kCheckItems = 11;
constexpr int kGridValues = 66;
constexpr int kSettings = 16;

// Settings by number (1-16).
constexpr int kNote1Setting = 1;
constexpr int kFirstSetupCode = 4;
constexpr int kLastSetupCode = 13;
constexpr int kFillSetting = 14;
constexpr int kLengthSetting = 15;
constexpr int kWidthSetting = 16;

constexpr int kMaxFormLength = 128;
constexpr int kMaxFormWidth = 136;

enum class FormPart { Top = 0, Bottom = 1 };

struct CheckFormat {
    // File order: top lengths, rows and columns of items 1-11, then the
    // same for the bottom part.
    std::array<int, kGridValues> grid{};
    // Settings 1-16 as stored; `present` is false for a line the file lacks.
    std::array<std::string, kSettings + 1> settings{};
    std::array<bool, kSettings + 1> present{};

    int length(FormPart part, int item) const { return grid[index(part, 0, item)]; }
    int row(FormPart part, int item) const { return grid[index(part, 1, item)]; }
    int column(FormPart part, int item) const { return grid[index(part, 2, item)]; }
    static std::size_t index(FormPart part, int what, int item) {
        return static_cast<std::size_t>(static_cast<int>(part) * 33 + what * 11 + item - 1);
    }
};

// The 66 values of the default CHEKFORM.CFM in file order.
extern const std::array<int, kGridValues> kDefaultGrid;
// Initial texts of the second page, used for settings a file lacks.
extern const std::array<const char*, kSettings + 1> kDefaultSettings;

// Integer of a stored number: blanks ignored, rounded, 0 for no number,
// bounded so that garbage cannot overflow.
int storedInteger(const std::string& text);

// Form length and width of a format, within 0-128 and 0-136.
int formLength(const CheckFormat& format);
int formWidth(const CheckFormat& format);

}  // namespace qv
