/*
 * Runs the menu bar and turns keys into a selection code left in reply(). RunMenu reads one key at
 * a time and passes it to ordinaryKey or extendedKey, which move the highlight, open another menu
 * or call choose. MenuSession records what is open and highlighted during one call, while
 * toolkit.menuLetter names the open menu and outlives the call. A code is that letter plus the
 * first character of the highlighted label, read back from the screen, so menuLetter, the open
 * menu and the drawn picture must change together.
 */
#include "screen/menu.h"

#include <array>
#include <string_view>

#include "common/text.h"
#include "platform/glyphs.h"
#include "screen/builtin_tables.h"
#include "screen/form_engine.h"
#include "screen/toolkit.h"

namespace qv {
namespace {

// The order sets both the place of an item on the bar and the path of the left and right keys.
constexpr std::string_view kMainLetters = "CIUDSQ";
constexpr int kMainTop = 7;

constexpr char kEnter = 13;
constexpr char kEsc = 27;
// Scan codes come as the second byte after a zero byte. Typed on their own the same values are
// letters (67 is "C"), so RunMenu separates the two kinds before anything is compared.
constexpr char kScanF9 = 67;
constexpr char kScanHome = 71;
constexpr char kScanUp = 72;
constexpr char kScanLeft = 75;
constexpr char kScanRight = 77;
constexpr char kScanEnd = 79;
constexpr char kScanDown = 80;

// Codes that open a family menu instead of being returned, with the row of
// the family's first item (the row of the item that opened it; M takes the
// place of N).
struct Family {
    std::string_view code;
    char letter;
    int firstRow;
    // True when the open pull-down must be erased first: the menus of N and M both start on row
    // 12.
    bool replacesOpenMenu;
};
// The first character of a code is the menu it is chosen in. "NS" can therefore only come up after
// "CN" has opened N.
constexpr std::array<Family, 7> kFamilies = {{
    {"CG", 'G', 13, false},
    {"CO", 'O', 14, false},
    {"CC", 'W', 15, false},
    {"CN", 'N', 12, false},
    {"NS", 'M', 12, true},
    {"II", 'A', 10, false},
    {"UG", 'P', 10, false},
}};

// A null result means that the code opens no family menu.
const Family* familyOfCode(std::string_view code) {
    for (const auto& f : kFamilies)
        if (f.code == code) return &f;
    return nullptr;
}

// The main menu that a menu letter opens on; a family letter gives its
// parent, anything unknown (also an empty letter) gives Checking.
char mainLetterOf(std::string_view letter) {
    const char c = letter.empty() ? 'C' : letter[0];
    switch (c) {
        case 'I': case 'A': return 'I';
        case 'U': case 'P': return 'U';
        case 'D': return 'D';
        case 'S': return 'S';
        case 'Q': return 'Q';
        // Takes C itself, its families G, O, W, N and M, and whatever is unknown.
        default: return 'C';
    }
}

bool belongsToChecking(char letter) {
    return std::string_view("CGOWNM").find(letter) != std::string_view::npos;
}

int itemCount(const MenuDefinition& m) { return static_cast<int>(m.labels.size()); }

// The 78-column help line of an item (77 for the "Quit" items, whose mark
// "ANY" has no leading block).
std::string helpLine(const MenuDefinition& m, int item) {
    std::string_view source = m.helpLines[item];
    // The last bar parts text and mark, so the text may hold bars of its own. Each help line needs
    // at least one; without it the whole line would serve as both parts.
    const std::size_t bar = source.rfind('|');
    std::string text = platform::cp437(source.substr(0, bar));
    const std::string mark = platform::cp437(source.substr(bar + 1));
    // A mark of 6 columns leaves 72 for the text, one of 4 leaves 74. Both sizes are taken after
    // conversion to CP437, where a byte is a column.
    const std::size_t width = mark.size() > 4 ? 78 - mark.size() : 74;
    text.resize(width, ' ');
    return text + mark;
}

// Blanks a pull-down drawn with its first item on row top, shadow included.
void eraseBox(const MenuDefinition& m, int top) {
    // One column wider and one row deeper than the box of drawPullDown. Five items from row 7 have
    // a box on rows 6 to 12, and rows 6 to 13 are blanked.
    const std::string blanks(m.labelWidth + 5, ' ');
    for (int r = top - 1; r <= top + itemCount(m) + 1; ++r) PutText(blanks, r, m.labelColumn - 2, 0, 1);
}

void paintMainItem(char letter, int fg, int bg) {
    // The letter must be one of kMainLetters. For U, k is 3 and the painted columns are 29 to 38,
    // where "Utilities" stands on the bar.
    const int k = static_cast<int>(kMainLetters.find(letter)) + 1;
    PaintArea(5, 13 * k - 10, 5, 13 * k - 1, fg, bg);
}

// What one call of the menu has open and highlighted.
struct MenuSession {
    // The menu that keys apply to, either a main pull-down or a family menu.
    const MenuDefinition* open = nullptr;
    int top = kMainTop;
    // 1 in a main pull-down, 2 in a family menu.
    int level = 1;
    // Kept apart from open, because the old highlight may belong to a menu other than the one just
    // drawn.
    const MenuDefinition* highlightMenu = nullptr;
    int highlightRow = 0;
    char shownMain = 0;  // main menu whose pull-down is on screen, 0 none
};

// Reads s.open and s.top, so both must already describe the menu that holds row.
void highlight(MenuSession& s, int row, bool recolourPrevious) {
    if (recolourPrevious && s.highlightMenu) {
        const MenuDefinition& p = *s.highlightMenu;
        PaintArea(s.highlightRow, p.labelColumn - 1, s.highlightRow, p.labelColumn + p.labelWidth, 0, 1);
    }
    const MenuDefinition& m = *s.open;
    PaintArea(row, m.labelColumn - 1, row, m.labelColumn + m.labelWidth, 9, 10);
    // 78 columns of help and a blank at each end fill the 80 columns of the row.
    PutText(" " + helpLine(m, row - s.top) + " ", 22, 1, 9, 10);
    s.highlightMenu = &m;
    s.highlightRow = row;
}

void drawPullDown(MenuSession& s, const MenuDefinition& m, int top) {
    const int count = itemCount(m);
    const int col = m.labelColumn;
    DrawBox(top - 1, top + count, col - 2, col + m.labelWidth + 1, 0, 1);
    for (int k = 1; k <= count; ++k) PutText(m.labels[k - 1], top + k - 1, col, 0, 1);
    s.open = &m;
    s.top = top;
    // The item that opened a family menu keeps its highlight beside the box.
    highlight(s, top, false);
}

void openMainMenu(MenuSession& s) {
    const char letter = mainLetterOf(toolkit.menuLetter);
    // RunMenu picks the label by the menu that was open before the key, so coming into Checking
    // has to set it here.
    if (letter == 'C') toolkit.contextLabel = toolkit.accountLabel;
    toolkit.menuLetter = std::string(1, letter);

    // Skipped after restart, which has cleared shownMain. An open family box is not erased here;
    // choose does that before it calls.
    if (s.shownMain) {
        paintMainItem(s.shownMain, 0, 1);
        eraseBox(*findMenu(s.shownMain), kMainTop);
    }
    paintMainItem(letter, 9, 10);
    drawPullDown(s, *findMenu(letter), kMainTop);
    s.shownMain = letter;
    s.level = 1;
}

void restart(MenuSession& s) {
    toolkit.pageActive = 0;
    DrawScreenFrame();
    PutText(platform::cp437("Hit first capital letter to choose, or use cursor →↓↑← then press Enter or End."), 23, 2,
            0, 1);
    PutText(" Checking    Investment   Utilities    DOS Portal     Setup         Quit", 5, 3, 0, 1);
    // The session must forget the old picture before openMainMenu runs, or that would erase a
    // pull-down no longer there. From a family menu, openMainMenu goes back to the parent.
    s.shownMain = 0;
    s.highlightMenu = nullptr;
    openMainMenu(s);
}

// Chooses the highlighted item; true when its code is the menu's result.
bool choose(MenuSession& s) {
    std::string code = toolkit.menuLetter;
    // In menu C, a highlighted label that begins with "G" gives "CG", which opens the family G on
    // row 13.
    code += static_cast<char>(ScreenCharacter(s.highlightRow, s.open->labelColumn));
    reply() = code;

    if (const Family* f = familyOfCode(code)) {
        if (f->replacesOpenMenu) eraseBox(*s.open, s.top);
        // Codes chosen in the family menu now start with its own letter.
        toolkit.menuLetter = std::string(1, f->letter);
        drawPullDown(s, *findMenu(f->letter), f->firstRow);
        s.level = 2;
        return false;
    }
    // Q leaves a family menu for its main menu, so from M the way leads to Checking and not to N.
    // At level 1 a code ending in Q is a result like the others.
    if (s.level == 2 && code.size() == 2 && code[1] == 'Q') {
        eraseBox(*s.open, s.top);
        openMainMenu(s);
        return false;
    }
    return true;
}

void moveHighlight(MenuSession& s, int step) {
    const int count = itemCount(*s.open);
    // Adding count keeps the remainder from going negative. With 5 items from row 7, Up on row 7
    // gives (0 - 1 + 5) % 5 = 4, which is row 11.
    const int item = (s.highlightRow - s.top + step + count) % count;
    highlight(s, s.top + item, true);
}

// Works only at level 1, where menuLetter is one of kMainLetters. Right from Q gives (5 + 1 + 6) %
// 6 = 0, back to C.
void cycleMainMenu(MenuSession& s, int step) {
    const int n = static_cast<int>(kMainLetters.size());
    const int k = static_cast<int>(kMainLetters.find(toolkit.menuLetter[0]));
    toolkit.menuLetter = std::string(1, kMainLetters[(k + step + n) % n]);
    openMainMenu(s);
}

// Ordinary key; true when the menu ends.
bool ordinaryKey(MenuSession& s, char key) {
    if (key == kEnter) return choose(s);
    // These three end the menu with a one-character reply that has no menu letter in front.
    if (key == '~' || key == '&' || key == '@') {
        reply() = std::string(1, key);
        return true;
    }
    const std::string_view hot = s.open->hotLetters;
    // Hot letters stand in the order of the labels, as the index gives the row. They are tried
    // before the main letters, so a letter that is both picks the item.
    for (std::size_t i = 0; i < hot.size(); ++i) {
        if (upperCase(hot[i]) == key) {
            // Must come before choose, which takes the code from the highlighted row.
            highlight(s, s.top + static_cast<int>(i), true);
            return choose(s);
        }
    }
    if (s.level == 1 && key >= 'A' && key <= 'Z' && kMainLetters.find(key) != std::string_view::npos) {
        toolkit.menuLetter = std::string(1, key);
        openMainMenu(s);
    }
    return false;
}

bool extendedKey(MenuSession& s, char scan) {
    switch (scan) {
        case kScanUp: moveHighlight(s, -1); break;
        case kScanDown: moveHighlight(s, 1); break;
        case kScanLeft: if (s.level == 1) cycleMainMenu(s, -1); break;
        case kScanRight: if (s.level == 1) cycleMainMenu(s, 1); break;
        case kScanHome: restart(s); break;
        // End and F9 choose the highlighted item just as Enter does.
        case kScanEnd: case kScanF9: return choose(s);
        default: break;
    }
    return false;
}

}  // namespace

void RunMenu(int /*activeAccount*/, const std::string& text, int startMode) {
    if (startMode != 0) {
        // "CG" leaves "G" for the next run to start from. A text of fewer than two characters
        // leaves an empty letter, which opens Checking.
        toolkit.menuLetter = text.size() >= 2 ? text.substr(1, 1) : std::string();
        return;
    }

    toolkit.helpPages = "464748";
    // Set before restart, which replaces it with the account label when Checking opens.
    toolkit.contextLabel = toolkit.programLabel;
    ClearScreen();

    MenuSession s;
    restart(s);
    for (;;) {
        PutText(toolkit.contextLabel, 2, 3, 0, 1);
        setSingleField(23, 1, 1);
        // Opening a family menu leaves its code in reply(), which must not pass for the next key.
        reply().clear();
        int field = 1;
        EditForm("@", field);
        const std::string key = reply();
        if (key.empty()) continue;

        const bool extended = key.size() >= 2 && key[0] == '\0';
        char c = upperCase(key[0]);
        // Esc acts as Q: it picks the open menu's item with that hot letter or, failing that at
        // level 1, opens the Quit menu.
        if (c == kEsc || c == kEscMark) c = 'Q';
        toolkit.contextLabel = belongsToChecking(toolkit.menuLetter[0]) ? toolkit.accountLabel : toolkit.programLabel;

        const bool done = extended ? extendedKey(s, key[1]) : ordinaryKey(s, c);
        if (done) return;
    }
}

}  // namespace qv
