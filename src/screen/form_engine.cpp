/*
 * Runs one form at a time on the text screen: the cells themselves hold what is typed, and field
 * texts are copied from them only when the form is accepted. EditForm picks a mode from the
 * message, then loops: wait for a key, pass it to extendedKey or ordinaryKey, and act on the Step
 * that comes back. The field table in the shared form state must be filled before EditForm starts.
 * Pop-ups may run forms of their own on that same table, so its first entry and count are saved
 * around those that do.
 */
#include "screen/form_engine.h"

#include <cctype>
#include <cstdio>
#include <string_view>

#include "common/error_traps.h"
#include "common/settings.h"
#include "common/text.h"
#include "data/name_files.h"
#include "platform/console.h"
#include "platform/glyphs.h"
#include "screen/builtin_tables.h"
#include "screen/name_lists.h"
#include "screen/toolkit.h"

namespace qv {

FormState form;

namespace {

FormPopups popups;

}  // namespace

// Also drops the installed pop-ups, so they have to be installed again afterwards or their keys do
// nothing.
void resetForm() {
    form = FormState{};
    popups = FormPopups{};
}

FormPopups& formPopups() { return popups; }

namespace {

constexpr int kMessageRow = 25;
constexpr int kMessageColumn = 33;
constexpr int kMessageWidth = 23;
// At most a second, so the clock can move on while no key comes.
constexpr int kKeyPollMs = 1000;

// Scan codes of the extended keys.
enum Scan {
    // These arrive as the second byte of a key whose first byte is 0.
    kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF8 = 66, kF9 = 67, kF10 = 68,
    kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
    kPgDn = 81, kIns = 82, kDel = 83, kShiftF7 = 90, kCtrlLeft = 115, kCtrlRight = 116,
};

// SingleKey and Menu end at the first ordinary key. Calculator takes digits and the point and ends
// on a command key. Page edits like Normal, but PgUp, PgDn and Home end it.
enum class Mode { SingleKey, Menu, Calculator, Page, Normal };

// What follows a key: show the cursor and wait (step 2), only wait (step 3),
// or the form has ended.
enum class Step { ShowCursor, WaitKey, Ended };

// Belongs to one EditForm call, so a form run inside a pop-up has its own cursor and mode although
// it shares the field table.
struct EditState {
    Mode mode = Mode::Normal;
    std::string message;       // as shown in the status area
    std::string asideMessage;  // single-key mode: the caller's message
    int field = 1;   // the field the cursor is in
    // A screen column, not an offset: the position in the field is column - fieldFirst + 1.
    int column = 1;  // the cursor's column
    // Turned off when the last column of the last field has been typed, until a key such as Left
    // or Backspace turns it on again.
    bool typingAllowed = true;
    int lastClockMinute = 0;
};

const std::string& blankMessage() {
    static const std::string blanks(kMessageWidth, ' ');
    return blanks;
}

// Both ends belong to the field: columns 10 to 14 give 5.
int width(int k) { return form.fieldLast[k] - form.fieldFirst[k] + 1; }

std::string fitted(std::string t, int w) {
    t.resize(static_cast<std::size_t>(w > 0 ? w : 0), ' ');
    return t;
}

// Reads the cells and writes them back in the current field's colours; a character 0 becomes a
// real blank on the way.
void drawAsCurrent(int k) { PutTextRaw(ReadFieldText(k), form.fieldRow[k], form.fieldFirst[k], rawAttribute(0, 7)); }

void drawAsLeft(int k) { PutText(ReadFieldText(k), form.fieldRow[k], form.fieldFirst[k], 2, 1); }

// Texts written at a field's start are cut to the field so that a
// neighbouring field or label is never overwritten.
void putInField(int k, std::string t) {
    if (static_cast<int>(t.size()) > width(k)) t.resize(static_cast<std::size_t>(width(k)));
    PutText(t, form.fieldRow[k], form.fieldFirst[k], 2, 1);
}

// The old field has to be redrawn before s.field changes, since its text and place are found
// through that number.
void moveToField(EditState& s, int k) {
    drawAsLeft(s.field);
    s.field = k;
    drawAsCurrent(k);
    s.column = form.fieldFirst[k];
}

// --- field searches ---

Step nextFieldSearch(EditState& s) {
    if (s.field >= form.fieldCount) {
        Tone(350, 2);
        return Step::ShowCursor;
    }
    // The next field by number is the fallback; a later field on the same row goes first. With
    // fields 1 and 3 on row 5 and field 2 on row 6, the search from 1 lands on 3.
    int target = s.field + 1;
    for (int k = s.field + 1; k <= form.fieldCount; ++k) {
        if (form.fieldRow[k] == form.fieldRow[s.field]) {
            target = k;
            break;
        }
    }
    moveToField(s, target);
    return Step::ShowCursor;
}

// Mirrors nextFieldSearch downwards and puts the cursor at the start of the field found. From
// field 1 it only sounds the tone, but typing is allowed again even then.
Step previousFieldSearch(EditState& s) {
    s.typingAllowed = true;
    if (s.field < 2) {
        Tone(400, 2);
        return Step::ShowCursor;
    }
    int target = s.field - 1;
    for (int k = s.field - 1; k >= 1; --k) {
        if (form.fieldRow[k] == form.fieldRow[s.field]) {
            target = k;
            break;
        }
    }
    moveToField(s, target);
    return Step::ShowCursor;
}

// Shared end columns count: 10 to 20 overlaps 20 to 25.
bool spansOverlap(int a, int b) {
    return form.fieldFirst[a] <= form.fieldLast[b] && form.fieldLast[a] >= form.fieldFirst[b];
}

// The nearest row above (step -1) or below (step +1) fixes the target row;
// on it the first field overlapping the current one wins, else the first
// field met on that row.
int verticalTarget(int q, int step) {
    int targetRow = 0;
    // Stands if no field lies in that direction. Callers must rule out the first field going up
    // and the last going down, or this would fall outside the table.
    int target = q + step;
    for (int k = q + step; k >= 1 && k <= form.fieldCount; k += step) {
        const int row = form.fieldRow[k];
        if (targetRow == 0) {
            if (step < 0 ? row >= form.fieldRow[q] : row <= form.fieldRow[q]) continue;
            targetRow = row;
            target = k;
        }
        // From columns 30 to 40, with the row below holding 5 to 10 and then 35 to 50, the second
        // field is returned.
        if (row == targetRow && spansOverlap(q, k)) return k;
    }
    return target;
}

// --- editing ---

Step typeCharacter(EditState& s, char key) {
    // Blocked typing leaves the field as it is, even on a one-column field.
    if (!s.typingAllowed) return Step::WaitKey;
    const int q = s.field;
    const int w = width(q);
    const int r = s.column - form.fieldFirst[q] + 1;
    // Typing in the first column starts the field afresh. This comes before the insert branch
    // reads the field, so inserting there also begins with an empty one.
    if (r == 1)
        PutTextRaw(std::string(static_cast<std::size_t>(w), ' '), form.fieldRow[q], form.fieldFirst[q],
                   rawAttribute(0, 7));

    if (settings.insertMode != 0) {
        std::string t = ReadFieldText(q);
        // A typed blank is kept as character 0 so the trimming cannot drop it.
        const char typed = key == ' ' ? '\0' : key;
        // The text read has one character for each column, so r - 1 is within it. Typing X at r =
        // 3 turns "ABCDEF" into "ABXCDEF", which the next line cuts to "ABXCDE".
        t = t.substr(0, r - 1) + typed + t.substr(r - 1);
        t = trimmedRight(t.substr(0, w));
        putInField(q, t);
        // The character pushed off the field's end must not stay on screen.
        for (int col = form.fieldFirst[q] + static_cast<int>(t.size()); col <= form.fieldLast[q]; ++col) {
            if (ScreenCharacter(form.fieldRow[q], col) != ' ')
                PutTextRaw(" ", form.fieldRow[q], col, platform::screenBuffer().at(form.fieldRow[q], col).attr);
        }
    } else {
        PutText(std::string(1, key), form.fieldRow[q], s.column, 2, 1);
    }

    if (s.column < form.fieldLast[q]) {
        ++s.column;
    } else if (q < form.fieldCount) {
        // A full field runs on into the next by number, whatever its row, unlike Tab, which
        // prefers the same row.
        moveToField(s, q + 1);
    } else {
        HideCursor(kMessageRow, kMessageColumn);
        PutText("    Press ENTER Key    ", kMessageRow, kMessageColumn, 0, 1);
        s.typingAllowed = false;
        // WaitKey keeps the main loop from showing the cursor again, so it stays hidden while the
        // hint stands.
        return Step::WaitKey;
    }
    return Step::ShowCursor;
}

Step backspace(EditState& s) {
    const int q = s.field;
    s.typingAllowed = true;
    if (s.column > form.fieldFirst[q]) {
        const int r = s.column - form.fieldFirst[q] + 1;
        std::string t = ReadFieldText(q);
        // Takes out the character before the cursor: with r = 3, "ABCD" becomes "ACD". r is at
        // least 2 here, so r - 2 cannot go negative.
        t = trimmedRight(t.substr(0, r - 2) + t.substr(static_cast<std::size_t>(r - 1)));
        // The added blanks wipe the old last character; putInField cuts them at the field's end.
        putInField(q, t + "  ");
        --s.column;
        return Step::ShowCursor;
    }
    if (q < 2) return previousFieldSearch(s);
    // At a field's start Backspace steps into the last column of the field numbered before and
    // blanks that cell.
    s.field = q - 1;
    s.column = form.fieldLast[s.field];
    PutText(" ", form.fieldRow[s.field], s.column, 0, 1);
    return Step::ShowCursor;
}

void deleteAtCursor(EditState& s) {
    const int q = s.field;
    const int w = width(q);
    if (w < 2) return;
    const int r = s.column - form.fieldFirst[q] + 1;
    std::string t = ReadFieldText(q);
    // With r = 2, "ABCD" becomes "ACD". In the last column r equals the width, and the second part
    // is simply empty.
    t = trimmedRight(t.substr(0, r - 1) + t.substr(static_cast<std::size_t>(r)));
    putInField(q, t + "  ");
}

// --- ends ---

Step accept(EditState& s) {
    // Texts are stored at full field width with their trailing blanks, so callers trim them as
    // needed.
    for (int k = 1; k <= form.fieldCount; ++k) form.fieldText[k] = ReadFieldText(k);
    drawAsLeft(s.field);
    return Step::Ended;
}

Step escape(EditState& s) {
    // The other field texts are not read back, so they keep what they held before the form.
    form.fieldText[s.mode == Mode::Calculator ? 2 : 1] = std::string(1, kEscMark);
    PutText(ReadFieldText(s.field), form.fieldRow[s.field], form.fieldFirst[s.field], 0, 1);
    return Step::Ended;
}

Step endWith(const std::string& mark) {
    form.fieldText[1] = mark;
    return Step::Ended;
}

// --- pop-ups ---

// Entry 0 receives entry 1 as the pop-ups expect, but the values are put
// back from this copy: a pop-up opened inside another (F2 in the F4 list)
// overwrites entry 0 with its own field.
struct PopupState {
    // Covers entry 1, the count and listShown; entries from 2 up stay as the pop-up leaves them.
    int row, first, last, fieldCount, listShown;
};

PopupState pushPopupState() {
    form.fieldRow[0] = form.fieldRow[1];
    form.fieldFirst[0] = form.fieldFirst[1];
    form.fieldLast[0] = form.fieldLast[1];
    return {form.fieldRow[1], form.fieldFirst[1], form.fieldLast[1], form.fieldCount, toolkit.listShown};
}

void popPopupState(const PopupState& saved) {
    form.fieldRow[1] = saved.row;
    form.fieldFirst[1] = saved.first;
    form.fieldLast[1] = saved.last;
    form.fieldCount = saved.fieldCount;
    toolkit.listShown = saved.listShown;
}

void calculatorPopup(EditState& s) {
    auto calculator = formPopups().calculator;
    // The calculator's own form handles F2 through this same code, so the flag keeps a second
    // calculator from opening inside the first.
    if (form.calculatorActive != 0 || !calculator) return;
    form.calculatorActive = 1;
    PopupState saved = pushPopupState();
    std::string result = calculator();
    // Must come before width(s.field): the pop-up may have moved field 1, and the result belongs
    // in the caller's field.
    popPopupState(saved);
    const int w = width(s.field);
    // Padding wipes the old contents: "12.50" in a field of 8 gets three blanks after it, and a
    // longer result is cut.
    if (!result.empty() && w > 1) PutText(fitted(result, w), form.fieldRow[s.field], form.fieldFirst[s.field], 2, 1);
    form.calculatorActive = 0;
}

void subAccountListPopup(const EditState& s) {
    auto list = formPopups().subAccountList;
    if (form.listOpen != 0 || s.mode == Mode::Calculator || !list) return;
    // A message of "!" alone refuses the list; one with more text after the mark allows it.
    if (s.mode == Mode::SingleKey && s.asideMessage == "!") return;
    form.listOpen = 1;
    PopupState saved = pushPopupState();
    list();
    form.listOpen = 0;
    popPopupState(saved);
}

void mainAccountsPopup(const EditState& s) {
    auto showMainAccounts = formPopups().showMainAccounts;
    if (form.listOpen != 0 || s.mode == Mode::Calculator || !showMainAccounts) return;
    PopupState saved = pushPopupState();
    // The form's texts exist on the screen until accepted, so it must be saved before the frame is
    // drawn over it.
    SaveScreen(1);
    DrawScreenFrame();
    PutText("Checking (Main) Account Names", 5, 30, 0, 1);
    showMainAccounts(7);
    WaitKeyMessage("Press Something", 25);
    RestoreScreen(1);
    popPopupState(saved);
}

// --- keys ---

Step extendedKey(EditState& s, int scan, const std::string& key) {
    // Keys handled in this first switch act before the menu test below, so the pop-ups, Ins and
    // Del work in menu mode too.
    const FormPopups& popups = formPopups();
    const bool calculatorMode = s.mode == Mode::Calculator;
    const bool menuMode = s.mode == Mode::Menu;
    switch (scan) {
    case kF1:
        if (form.listOpen == 0 && popups.help) popups.help();
        return Step::ShowCursor;
    case kF2:
        calculatorPopup(s);
        return Step::ShowCursor;
    case kF3:
        if (!calculatorMode && popups.nameListNextPage) popups.nameListNextPage();
        return Step::ShowCursor;
    case kF4:
        subAccountListPopup(s);
        return Step::ShowCursor;
    case kF5:
        mainAccountsPopup(s);
        return Step::ShowCursor;
    case kF6:
    case kF8:
        return Step::WaitKey;
    case kShiftF7:
        if (popups.animation) popups.animation(form.fieldRow[s.field], s.column);
        return Step::ShowCursor;
    case kF10:
        if (form.listOpen == 0 && popups.memoryScreen) {
            popups.memoryScreen();
            // Puts the cursor back at the start of its field, so the next character typed replaces
            // the whole text.
            s.column = form.fieldFirst[s.field];
            s.typingAllowed = true;
        }
        return Step::ShowCursor;
    // The menu bar needs its Home key; in menu mode the engine leaves these
    // three to the caller.
    case kPgUp:
        if (s.mode == Mode::SingleKey || s.mode == Mode::Page) return endWith(std::string(1, kPgUpMark));
        if (!menuMode) return Step::WaitKey;
        break;
    case kPgDn:
        if (s.mode == Mode::SingleKey || s.mode == Mode::Page) return endWith(std::string(1, kPgDnMark));
        if (!menuMode) return Step::WaitKey;
        break;
    case kHome:
        if (s.mode == Mode::Page) return endWith(std::string(1, kHomeMark));
        if (!menuMode) return Step::WaitKey;
        break;
    case kIns:
        // The setting is shared, so the choice carries over to later forms.
        settings.insertMode = settings.insertMode != 0 ? 0 : 1;
        ShowInsertMode();
        return Step::ShowCursor;
    case kDel:
        deleteAtCursor(s);
        return Step::ShowCursor;
    default:
        break;
    }

    // Both bytes go into field text 1, so the menu's caller can tell an arrow key from an ordinary
    // character.
    if (menuMode) return endWith(key);

    const int q = s.field;
    switch (scan) {
    case kUp:
        s.typingAllowed = true;
        if (q < 2) {
            s.column = form.fieldFirst[q];
            Tone(100, 2);
        } else {
            moveToField(s, verticalTarget(q, -1));
        }
        return Step::ShowCursor;
    case kLeft:
        // After the last field has filled up, the first Left only unblocks typing and stays on the
        // last column, so that character can be typed over.
        if (!s.typingAllowed) {
            s.typingAllowed = true;
            s.column = form.fieldLast[q];
        } else if (s.column > form.fieldFirst[q]) {
            --s.column;
        } else {
            return previousFieldSearch(s);
        }
        return Step::ShowCursor;
    case kRight:
        if (s.column < form.fieldLast[q]) {
            ++s.column;
            return Step::ShowCursor;
        }
        return nextFieldSearch(s);
    case kDown:
        if (q == form.fieldCount) {
            s.column = form.fieldLast[q];
            Tone(300, 2);
        } else {
            moveToField(s, verticalTarget(q, +1));
        }
        return Step::ShowCursor;
    case kEnd:
    case kF9:
        // F9 and End count as Enter, which isCalculatorCommand also accepts as a command.
        if (calculatorMode) form.fieldText[2] = "\r";
        return accept(s);
    case kCtrlLeft:
        return previousFieldSearch(s);
    case kCtrlRight:
        return nextFieldSearch(s);
    default:
        s.column = form.fieldFirst[q];
        s.typingAllowed = true;
        return Step::ShowCursor;
    }
}

bool isCalculatorCommand(unsigned char ch) {
    static constexpr std::string_view commands = "+-/*=ACDEIMNQRSTVX";
    // Letters match in either case, but the key is handed on as typed.
    return ch == 13 || commands.find(static_cast<char>(std::toupper(ch))) != std::string_view::npos;
}

Step ordinaryKey(EditState& s, const std::string& key) {
    const unsigned char ch = static_cast<unsigned char>(key[0]);
    // Tested first, so Esc comes back from these modes as character 27, not as kEscMark.
    if (s.mode == Mode::SingleKey || s.mode == Mode::Menu) return endWith(key);
    if (s.mode == Mode::Calculator && isCalculatorCommand(ch)) {
        // accept then copies the fields over the texts, so the command in text 2 survives only
        // while the table has a single field.
        form.fieldText[2] = key;
        return accept(s);
    }
    switch (ch) {
    case 8:
        return backspace(s);
    case 9:
        return nextFieldSearch(s);
    case 13:
        if (s.field < form.fieldCount) {
            moveToField(s, s.field + 1);
            return Step::ShowCursor;
        }
        return accept(s);
    case 27:
        return escape(s);
    default:
        break;
    }
    // In the calculator a letter that is no command, such as B, is ignored.
    const bool inRange = s.mode == Mode::Calculator ? (ch >= 48 && ch <= 57) : (ch >= 32 && ch <= 127);
    if (!inRange && ch != '.') return Step::WaitKey;
    return typeCharacter(s, key[0]);
}

void showClock(EditState& s) {
    if (settings.clockFlag != "Y" || toolkit.frameShown != 1 || form.clockEnabled == 0) return;
    platform::ClockTime t = platform::now();
    // Redraws only when the minute changes, although the key wait comes round about once a second.
    if (t.minute == s.lastClockMinute) return;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", t.hour, t.minute);
    PutText(text, 2, 64, 0, 1);
    s.lastClockMinute = t.minute;
}

std::string waitForKey(EditState& s) {
    for (;;) {
        showClock(s);
        std::string key = platform::readKey(kKeyPollMs);
        // An empty key means the wait timed out; going round again lets the clock move on.
        if (!key.empty()) return key;
    }
}

Mode modeOf(const std::string& message) {
    if (message.empty()) return Mode::Normal;
    switch (message[0]) {
    case '!': return Mode::SingleKey;
    case '@': return Mode::Menu;
    case '#': return Mode::Calculator;
    case '$': return Mode::Page;
    default: return Mode::Normal;
    }
}

std::string activeAccountName() {
    const int a = settings.activeAccount;
    // An account number of 0 or past the end of the list shows as blanks.
    const std::string name =
        (a >= 1 && a < static_cast<int>(nameFiles.accountNames.size())) ? nameFiles.accountNames[a] : "";
    return fitted(name, kMessageWidth);
}

}  // namespace

std::string ReadFieldText(int k) {
    std::string t;
    if (k >= 0 && k <= kMaxFields) {
        const int row = form.fieldRow[k];
        for (int col = form.fieldFirst[k]; col <= form.fieldLast[k]; ++col) {
            const bool onScreen = row >= 1 && row <= platform::kRows && col >= 1 && col <= platform::kColumns;
            // Cells outside the screen read as blanks, so the text keeps the full width that the
            // editing code counts on.
            const char ch = onScreen ? static_cast<char>(ScreenCharacter(row, col)) : ' ';
            t += ch == '\0' ? ' ' : ch;
        }
    }
    form.fieldText[0] = t;
    return t;
}

void setSingleField(int row, int first, int last) {
    form.fieldCount = 1;
    form.fieldRow[1] = row;
    form.fieldFirst[1] = first;
    form.fieldLast[1] = last;
}

namespace {
std::string statusNote;  // shown by the next form without a message
}  // namespace

void showStatusNote(const std::string& note) {
    statusNote = CentreText(kMessageWidth, note.substr(0, kMessageWidth));
    PutText(statusNote, kMessageRow, kMessageColumn, 2, 1);
}

void EditForm(std::string& message, int& fieldIndex) {
    ShowInsertMode();

    EditState s;
    s.mode = modeOf(message);
    switch (s.mode) {
    case Mode::SingleKey:
        s.asideMessage = message;
        s.message = blankMessage();
        break;
    case Mode::Menu:
        // Coming back to a menu releases the guard, so F2 can open the calculator again.
        form.calculatorActive = 0;
        s.message = activeAccountName();
        break;
    case Mode::Calculator:
    case Mode::Page:
        s.message = blankMessage();
        break;
    case Mode::Normal:
        s.message = message;
        break;
    }
    // Exactly 23 blanks mean no message; a shorter run of blanks would be framed like text. BAD
    // DATE with three marks on each side takes 14 of the 23 places.
    if (s.message != blankMessage() && s.mode != Mode::Menu) {
        s.message = CentreText(kMessageWidth, platform::cp437("█▐│") + s.message + platform::cp437("│▌█"));
        // A long message must not run over the rest of the status bar.
        if (s.message.size() > static_cast<std::size_t>(kMessageWidth)) s.message.resize(kMessageWidth);
    }
    if (!statusNote.empty() && s.mode != Mode::Menu && s.message == blankMessage()) s.message = statusNote;
    // Cleared even when it was not used, so a note never reaches a second form.
    statusNote.clear();
    // Single-key forms leave the status area alone, so what the caller or showStatusNote put there
    // stays.
    if (s.mode != Mode::SingleKey) PutText(s.message, kMessageRow, kMessageColumn, 2, 1);

    errors.errorLevel = 3;
    const int count = form.fieldCount < 1 ? 1 : (form.fieldCount > kMaxFields ? kMaxFields : form.fieldCount);
    // Brings the start field into the table: with 4 fields, 0 becomes 1 and 9 becomes 4.
    s.field = fieldIndex < 1 ? 1 : (fieldIndex > count ? count : fieldIndex);
    drawAsCurrent(s.field);
    s.column = form.fieldFirst[s.field];
    s.typingAllowed = true;

    Step step = Step::ShowCursor;
    while (step != Step::Ended) {
        if (step == Step::ShowCursor) ShowCursor(form.fieldRow[s.field], s.column);
        const std::string key = waitForKey(s);
        // The message stands until the first key, then gives way to blanks before that key is
        // handled, so a hint set by the key remains visible.
        if (s.mode != Mode::SingleKey) PutText(blankMessage(), kMessageRow, kMessageColumn, 2, 1);
        if (key.size() >= 2 && key[0] == '\0')
            step = extendedKey(s, static_cast<unsigned char>(key[1]), key);
        else
            step = ordinaryKey(s, key);
    }

    HideCursor(1, 1);
    message = blankMessage();
    fieldIndex = s.field;
}

void loadFieldTable(FieldTable table) {
    auto list = builtinFieldTable(table);
    // The list holds the count, then row, first and last column for each field: field 2 is at 4, 5
    // and 6. The count must not exceed kMaxFields, the size of the arrays.
    form.fieldCount = list[0];
    for (int k = 1; k <= form.fieldCount; ++k) {
        form.fieldRow[k] = list[3 * k - 2];
        form.fieldFirst[k] = list[3 * k - 1];
        form.fieldLast[k] = list[3 * k];
    }
}

void runForm(FieldTable table) {
    loadFieldTable(table);
    // A first field of 8 columns, such as 10 to 17, is skipped at the start unless startField is
    // 999. EditForm brings the 2 back to 1 if there is no second field.
    int start = (form.fieldLast[1] - form.fieldFirst[1] == 7 && form.startField != 999) ? 2 : 1;
    std::string message(23, ' ');
    EditForm(message, start);
    // Overwrites a 999 as well, so that request holds for one run.
    form.startField = start;
}

}  // namespace qv
