// The program-wide values shared by every routine, from start-up to quit.
// Texts are code-page-437 byte strings.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "data/record.h"
#include "platform/files.h"

namespace qv {

constexpr int kMaxFields = 68;

struct ProgramState {
    // --- values of the built-in defaults table, in its order ---
    int workRows = 300;             // working arrays: entries 0..workRows
    int workColumns = 1;            // second dimension 0..workColumns
    int unusedDefault = 1;
    int activeAccount = 1;          // active main account, 1-16
    int startField = 1;             // start field of runForm (999: always field 1)
    int toolkitState = 0;
    int nameListLoaded = 0;
    int graphIndexAccount = 100;    // 100 and 99 mean none
    int errorLevel = 3;             // 3 no error; lower set by ReportError
    std::string printerDevice = "PRN";
    std::string currency = "$";
    std::string configItem6 = "N";  // line-13 item 6, carried for the siblings
    std::string clockFlag = "Y";
    std::string screenTitle;
    std::string dateFormatText = "[MM/DD/YY]";
    int dateOrder = 0;              // 0 M/D/Y, 1 D/M/Y, 2 Y/M/D
    int activeSubAccount = 1;
    int insertMode = 1;             // 1 insert, 0 overwrite
    std::string accountNumberText = "1";
    int formEngineState = 3;
    std::string pendingCode;
    std::string screenMode = "F";   // "S", "D" or "F"

    std::array<int, 12> colourTable{15, 1, 14, 4, 7, 5, 9, 7, 15, 0, 4, 0};

    // --- further configuration values (CONFIG.QV7 line 13) ---
    int moneyCharacter = 0;         // item 11
    int configItem12 = 66;
    int configItem13 = 55;

    // --- paths: empty or ending with "/" ---
    std::string dataPath;
    std::string systemPath;

    // --- working arrays, created per function ---
    std::vector<std::vector<float>> workReals;
    std::vector<double> workDoubles;
    std::vector<short> workIntegers;
    std::vector<std::string> workTexts;
    int workCounter1 = 1, workCounter2 = 1;

    std::string lineEnd = "\r";     // output line-end text
    std::string subAccountCode;     // the byte of the active sub-account

    // Working dates: default start and end date of the graphs (month, day, year).
    std::array<int, 3> workDate1{0, 0, 0};
    std::array<int, 3> workDate2{0, 0, 0};

    // --- screen toolkit ---
    int frameShown = 0;
    std::string contextLabel;
    std::string programLabel;
    std::string accountLabel;
    int cursorStartLine = 1;        // set by ShowInsertMode
    std::string helpPages;
    std::string menuLetter = "C";

    // --- form engine ---
    int fieldCount = 1;
    std::array<int, kMaxFields + 1> fieldRow{};
    std::array<int, kMaxFields + 1> fieldFirst{};
    std::array<int, kMaxFields + 1> fieldLast{};
    std::array<std::string, kMaxFields + 1> fieldText{};
    int clockEnabled = 1;
    int calculatorActive = 0;
    int listOpen = 0;

    // --- calculator decimals (kept for the run once set with D) and form macros ---
    int calculatorDecimals = 2;
    int calculatorDecimalsSet = 0;
    std::string macroName;
    std::array<std::string, 17> secondPageTexts{};  // 1..16

    // --- name lists and accounts (data files) ---
    std::array<std::string, 17> accountNames{};  // 1..16
    int listShown = 0;              // a name list has been shown on this screen
    int pageActive = 0;             // a page of it is active

    // --- account start values of the active account ---
    double balance = 0;
    std::string balanceDate = "        ";
    float lastCheckNumber = 0;
    int warningLevel = 0;

    // --- check writer state reset by the dispatcher ---
    double checkTotal1 = 0, checkTotal2 = 0;
    int checkCounter = 0;
    std::string checkOption1 = "N", checkOption2 = "N";

    // --- files open by number: 1 name files and CONFIG.QV7, 2 data file,
    // 3 output/export/import/archive and ACCOUNT.QV7, 4 start file and macros
    std::array<platform::File, 5> files{};
    long nextRecord = 3;

    // --- data layer: working record, name files, name list display ---
    record workRecord{};
    record saveArea{};
    int subNameCount = 3;           // name count of the sub-account file last opened
    int groupNameCount = 3;         // of the group or investment-account file
    std::array<std::string, 258> names{};  // the list last loaded, by record number
    int loadedList = -1;            // list number of those names
    std::string listTitle;
    int shownList = 0;              // list number and top row of the list shown last
    int shownTopRow = 0;
    int nextNameRecord = 3;         // next record of that list to show
};

extern ProgramState g;

// `reply` is field text 1.
inline std::string& reply() { return g.fieldText[1]; }

// Puts every program-wide value back to its state before start-up step 1.
void resetProgramState();

}  // namespace qv
