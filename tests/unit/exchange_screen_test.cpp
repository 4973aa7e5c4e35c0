/*
 * Drives the export, transfer and import forms on an in-memory console and checks what their field
 * checks make of the typed text. A test draws the export form, puts texts straight into the form's
 * fields, runs one check and looks at its result, or at the message and cursor when it stops for a
 * key. Later tests walk a small data file with the selections such checks produce. Settings, the
 * form, the open data file and the console are shared state, so the order of drawing, setting
 * texts and checking matters within each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/startup.h"
#include "common/settings.h"
#include "data/data_files.h"
#include "data/record.h"
#include "exchange/exchange_screen.h"
#include "exchange/export_data.h"
#include "exchange/import_data.h"
#include "exchange/transfer_data.h"
#include "exchange_test_support.h"
#include "platform/glyphs.h"
#include "platform/memory_backend.h"
#include "screen/form_engine.h"
#include "screen/toolkit.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using platform::screenText;

struct ExchangeScreen : test::ExchangeFixture {
    // The export form as the screen draws it, with the texts set as if typed.
    void exportForm(const std::map<int, std::string>& texts = {}) {
        // Drawing comes first because the fields start with whatever the screen shows, and the
        // field table comes before the loop because its count sets the loop's end. Field numbers
        // start at 1. The given texts replace the stored ones last and are not drawn, so the
        // screen still shows the original form.
        toolkit.screenTitle = "     EXPORT DATA";
        DrawExchangeScreen();
        DrawSelectionBlock();
        loadFieldTable(FieldTable::Export);
        for (int k = 1; k <= form.fieldCount; ++k) form.fieldText[k] = ReadFieldText(k);
        for (const auto& [k, text] : texts) form.fieldText[k] = text;
    }

    struct Outcome {
        std::string result;   // "good", "again", "left", or "waiting" with the form's message
        std::string message;
        int field = 0;
    };
    // Runs one check with a fixed script of keys. A check that asks for more keys than the script
    // holds is interrupted by KeyScriptEnded, which is how a test sees a form that has shown a
    // message and waits. With no keys given, the first wait ends the run; message and field are
    // filled in for that result alone.
    template <class Check>
    Outcome outcome(Check check, const std::string& keys = "") {
        console->keys.clear();
        console->type(keys);
        Outcome out;
        try {
            const FieldCheck c = check();
            out.result = c == FieldCheck::Good ? "good" : c == FieldCheck::Again ? "again" : "left";
        } catch (const platform::KeyScriptEnded&) {
            out.result = "waiting";
            out.message = statusMessage();
            out.field = cursorField();
        }
        return out;
    }
};

TEST_F(ExchangeScreen, FieldTablesLineUpWithTheirScreens) {
    settings.dataPath = "data/";
    // The sub-account is kept as a byte with that value, not as a digit: byte 2 appears in the
    // form as "  2", right-aligned in three columns.
    settings.subAccountCode = std::string(1, '\2');
    struct Case {
        const char* what;
        void (*function)();
        std::map<int, std::string> fields;  // field -> text shown at the start
    };
    // The path fields are 42 columns wide and show the data path without its final slash, hence
    // "data" and 38 blanks. The transfer form has the same selection block as the export form but
    // one field earlier: sub-accounts start at 5 instead of 6, and the group is 10 instead of 11.
    const Case cases[] = {
        {"export", ExportData,
         {{1, "1  "}, {2, "data" + std::string(38, ' ')}, {3, "1"}, {4, "data" + std::string(38, ' ')},
          {5, std::string(12, ' ')}, {6, "  2"}, {7, "   "}, {11, "ALL"}, {12, "N"}, {13, "     "},
          {15, "  "}, {20, "  "}}},
        {"transfer", TransferData,
         {{1, "1  "}, {3, "   "}, {4, "data" + std::string(38, ' ')}, {5, "  2"}, {10, "ALL"}, {11, "N"},
          {13, "     "}, {19, "  "}}},
        {"import", ImportData, {{1, "1  "}, {2, "data" + std::string(38, ' ')}, {3, "1"}, {5, std::string(12, ' ')}}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run(c.function, ""), "waiting") << c.what;
        EXPECT_EQ(cursorField(), 1) << c.what;
        for (const auto& [k, text] : c.fields) EXPECT_EQ(ReadFieldText(k), text) << c.what << " field " << k;
    }
    // These lines look at the form the loop drew last, so import has to stay the final case.
    EXPECT_EQ(form.fieldCount, 5);
    EXPECT_EQ(screenText(5, 3, 19), "Send data to:    1 ");
    EXPECT_EQ(screenText(10, 1, 35), "  0  Undelimited        File name: ");
    ASSERT_EQ(run(TransferData, ""), "waiting");
    EXPECT_EQ(form.fieldCount, 19);
    EXPECT_EQ(screenText(6, 20, 6), platform::cp437("├────("));
    EXPECT_EQ(screenText(7, 20, 1), platform::cp437("│"));
    EXPECT_EQ(screenText(22, 3, 71),
              "Starting on [MM/DD/YY]:      /  /   and Ending on [MM/DD/YY]       /  /");
    EXPECT_EQ(toolkit.helpPages, "6364");
}

TEST_F(ExchangeScreen, AccountField) {
    struct Case {
        const char* text;
        const char* result;
        int account;
    };
    // The number is cut, not rounded, so "2.5" gives 2, and text without a number gives 0, which
    // is a valid account. The limits are inclusive: 16 and -16 pass, 17 and -17 stop with the
    // message.
    const Case cases[] = {
        {"16 ", "good", 16}, {"-16", "good", -16}, {" 3 ", "good", 3}, {"2.5", "good", 2},
        {"abc", "good", 0},  {"17 ", "waiting", 0}, {"-17", "waiting", 0},
    };
    for (const Case& c : cases) {
        exportForm({{1, c.text}});
        // 99 lies outside the valid range, so a check that reports success without storing an
        // account is caught.
        int account = 99;
        const Outcome o = outcome([&] { return CheckAccountField(1, account); });
        EXPECT_EQ(o.result, c.result) << c.text;
        if (o.result == "good") {
            EXPECT_EQ(account, c.account) << c.text;
        } else if (o.result == "waiting") {
            EXPECT_EQ(o.message, "-16 TO 16") << c.text;
            EXPECT_EQ(o.field, 1) << c.text;
        }
    }
    // An account of 40 brings up the message, and the key that answers it decides the result: Esc
    // leaves the form, End has the checks asked again.
    exportForm({{1, "40 "}});
    int account = 0;
    EXPECT_EQ(outcome([&] { return CheckAccountField(1, account); }, "<Esc>").result, "left");
    exportForm({{1, "40 "}});
    EXPECT_EQ(outcome([&] { return CheckAccountField(1, account); }, "<End>").result, "again");
}

TEST_F(ExchangeScreen, PathField) {
    fs::create_directories("data");
    fs::create_directories("Mixed Case");
    // Fifty letters alone exceed the 42 columns of the path field. The field can show only part of
    // this path, so the full one expected below has to come from the settings and not from the
    // form's text.
    const std::string longPath = fs::current_path().string() + "/" + std::string(50, 'x') + "/";
    fs::create_directories(longPath);
    writeFile("plain", "not a directory");
    struct Case {
        const char* what;
        std::string dataPath;
        std::string typed;  // the field text; "(shown)" leaves it as drawn
        const char* result;
        std::string path;
    };
    // The data path is set even where the typed text is blank, to show that a cleared field means
    // the current directory and does not fall back on the setting. "plain/x" leads through an
    // ordinary file, so it fails as a directory just as a missing one does.
    const Case cases[] = {
        {"a blank field is the current directory", "data/", "", "good", ""},
        {"a final / is added", "", "data", "good", "data/"},
        {"case and blanks are kept", "", "Mixed Case", "good", "Mixed Case/"},
        {"a field left as shown is the data path", "data/", "(shown)", "good", "data/"},
        {"even a data path too long for the field", longPath, "(shown)", "good", longPath},
        {"a missing directory", "", "missing", "waiting", ""},
        {"a file is no directory", "", "plain/x", "waiting", ""},
    };
    for (const Case& c : cases) {
        settings.dataPath = c.dataPath;
        exportForm();
        // Typed text is padded to the full field width, as a field read from the screen would be.
        // The text must not exceed 42 characters, or the subtraction wraps around.
        if (c.typed != "(shown)") form.fieldText[2] = c.typed + std::string(42 - c.typed.size(), ' ');
        std::string path = "unchanged";
        const Outcome o = outcome([&] { return CheckPathField(2, path); });
        EXPECT_EQ(o.result, c.result) << c.what;
        if (o.result == "good") {
            EXPECT_EQ(path, c.path) << c.what;
        } else if (o.result == "waiting") {
            EXPECT_EQ(o.message, "BAD PATH") << c.what;
            EXPECT_EQ(o.field, 2) << c.what;
        }
        // For a refused path the expected path is empty, so this looks in the current directory.
        EXPECT_FALSE(fs::exists(c.path + "ERASE.ME")) << c.what << ": the probe is removed";
    }
    // Since the form drops a final slash, the root would be drawn as nothing and then be read as
    // the current directory. The slash has to stay visible in this one case.
    settings.dataPath = "/";
    exportForm();
    EXPECT_EQ(screenText(5, 38, 2), "/ ") << "the root does not look like a blank field";
}

TEST_F(ExchangeScreen, RecordAndDateRanges) {
    // The number is that of the next free record, one past the last. The user counts from 1 while
    // the data starts at record 3, so typed numbers move up by 2: 1 to 10 becomes 3 to 12. An end
    // of 99999 is cut to 19.
    dataFiles.nextRecord = 20;  // records 3-19
    struct Case {
        const char* what;
        std::map<int, std::string> texts;
        const char* result;
        const char* message;
        int field;
        long first, last;  // record range, or -1 for a date range
    };
    // Fields 13 and 14 hold the record range, 15 to 17 the starting month, day and year, and 18 to
    // 20 the ending ones. The two kinds differ at equality: records 5 to 5 are refused, while a
    // single day is accepted. A bad date puts the cursor on the part at fault, so February 30
    // points to the day in field 16 and month 13 to field 18. With no range at all the dates are
    // tried, and the blank starting month is reported.
    const Case cases[] = {
        {"REC 1 to 10", {{13, "1"}, {14, "10"}}, "good", "", 0, 3, 12},
        {"REC 0 to 10", {{13, "0"}, {14, "10"}}, "good", "", 0, 3, 12},
        {"a start below 0 counts as 0", {{13, "-5"}, {14, "3"}}, "good", "", 0, 3, 5},
        {"an end beyond the file stops at its last record", {{13, "1"}, {14, "99999"}}, "good", "", 0, 3, 19},
        {"a range of one record", {{13, "5"}, {14, "5"}}, "waiting", "SILLY RANGE", 13, 0, 0},
        {"an end before the start", {{13, "9"}, {14, "4"}}, "waiting", "SILLY RANGE", 13, 0, 0},
        {"one day", {{15, "3"}, {16, "1"}, {17, "91"}, {18, "3"}, {19, "1"}, {20, "91"}}, "good", "", 0, -1, -1},
        {"dates in the wrong order", {{15, "3"}, {16, "2"}, {17, "91"}, {18, "3"}, {19, "1"}, {20, "91"}},
         "waiting", "SILLY RANGE", 15, 0, 0},
        {"no such starting day", {{15, "2"}, {16, "30"}, {17, "91"}, {18, "3"}, {19, "1"}, {20, "91"}},
         "waiting", "BAD DATE", 16, 0, 0},
        {"no such ending month", {{15, "2"}, {16, "1"}, {17, "91"}, {18, "13"}, {19, "1"}, {20, "91"}},
         "waiting", "BAD DATE", 18, 0, 0},
        {"neither records nor dates", {}, "waiting", "BAD DATE", 15, 0, 0},
    };
    for (const Case& c : cases) {
        exportForm(c.texts);
        Selection s;
        s.account = 1;
        // The argument is the field where the selection block starts, 6 on the export form.
        const Outcome o = outcome([&] { return CheckSelection(6, s); });
        ASSERT_EQ(o.result, c.result) << c.what;
        if (o.result == "waiting") {
            EXPECT_EQ(o.message, c.message) << c.what;
            EXPECT_EQ(o.field, c.field) << c.what;
            // Where a case expects a message, its range is a filler and is not compared.
            continue;
        }
        EXPECT_EQ(s.byRecordNumber, c.first >= 0) << c.what;
        if (c.first >= 0) {
            EXPECT_EQ(s.firstRecord, c.first) << c.what;
            EXPECT_EQ(s.lastRecord, c.last) << c.what;
        } else {
            int m = 3, d = 1, y = 91;
            EXPECT_EQ(s.firstDay, dayNumber(m, d, y)) << c.what;
            EXPECT_EQ(s.lastDay, s.firstDay) << c.what;
        }
    }
}

TEST_F(ExchangeScreen, GroupDeleteFlagAndSubAccounts) {
    dataFiles.nextRecord = 10;
    // Every case needs a valid range, or the blank dates would stop the check with a message of
    // their own.
    const std::map<int, std::string> range = {{13, "1"}, {14, "5"}};
    struct Case {
        const char* what;
        int account;
        std::map<int, std::string> texts;
        const char* result;
        int group;
        bool deleteRecords;
        std::string subAccounts;
    };
    // Sub-accounts are a string with one byte for each, so "\1" is sub-account 1, here taken from
    // the form as drawn. A single zero byte stands for all of them; it is built with a count
    // because the literal "\0" would convert to an empty string. Group 0 likewise means every
    // group.
    const Case cases[] = {
        {"ALL is every group", 1, {{11, "ALL"}}, "good", 0, false, "\1"},
        {"0 is every group", 1, {{11, "0  "}}, "good", 0, false, "\1"},
        {"one group", 1, {{11, "255"}}, "good", 255, false, "\1"},
        {"y deletes", 1, {{12, "y"}}, "good", 0, true, "\1"},
        {"anything but Y keeps", 1, {{12, "x"}}, "good", 0, false, "\1"},
        {"all sub-accounts", 1, {{6, "all"}}, "good", 0, false, std::string(1, '\0')},
        {"sub-account fields are ignored for the investment file", 0, {{6, "99 "}}, "good", 0, false,
         std::string(1, '\0')},
        {"a sub-account without a name", 1, {{6, "9  "}}, "waiting", 0, false, ""},
    };
    for (const Case& c : cases) {
        std::map<int, std::string> texts = range;
        // insert keeps entries that are already there, so a case that wanted its own record range
        // would not get it this way.
        texts.insert(c.texts.begin(), c.texts.end());
        exportForm(texts);
        Selection s;
        s.account = c.account;
        const Outcome o = outcome([&] { return CheckSelection(6, s); });
        ASSERT_EQ(o.result, c.result) << c.what;
        if (o.result == "waiting") {
            EXPECT_EQ(o.message, "BAD ACCOUNT #") << c.what;
            EXPECT_EQ(o.field, 6) << c.what;
            continue;
        }
        EXPECT_EQ(s.group, c.group) << c.what;
        EXPECT_EQ(s.deleteRecords, c.deleteRecords) << c.what;
        EXPECT_EQ(s.subAccounts, c.subAccounts) << c.what;
    }
}

TEST_F(ExchangeScreen, AGroupOutsideTheNamesShowsTheListThenAsksAgain) {
    // Group names of main account 1: record 1 holds the count (next free record).
    std::string names = "6" + std::string(19, ' ') + std::string(20, ' ');
    for (const char* n : {"Groceries", "Housing", "Auto"}) names += std::string(n) + std::string(20 - std::strlen(n), ' ');
    writeFile("7GROUP1.DAT", names);
    dataFiles.nextRecord = 10;
    exportForm({{11, "999"}, {13, "1"}, {14, "5"}});
    // This row of the form is kept so that the end of the test can tell whether the list was
    // cleared away.
    const std::string before = screenText(12, 1, 80);
    Selection s;
    s.account = 1;
    console->keys.clear();
    // With an empty script the list's first wait for a key throws, which leaves the list on the
    // screen to be examined.
    console->type("");
    try {
        CheckSelection(6, s);
        FAIL() << "the list waits for a key";
    } catch (const platform::KeyScriptEnded&) {
    }
    // Each group takes a row in order of its number: group 1 is on row 13 and group 3 on row 15.
    EXPECT_EQ(screenText(13, 2, 12), " 1 Groceries");
    EXPECT_EQ(screenText(15, 2, 7), " 3 Auto");
    EXPECT_EQ(screenText(25, 4, 19), "PRESS Esc TO RETURN");

    exportForm({{11, "-1 "}, {13, "1"}, {14, "5"}});
    // The one Esc closes the list, and the message that follows finds no key left, so the outcome
    // is a wait and not a departure from the form.
    const Outcome o = outcome([&] { return CheckSelection(6, s); }, "<Esc>");
    EXPECT_EQ(o.result, "waiting");
    EXPECT_EQ(o.message, "MUST BE 1 TO 255");
    EXPECT_EQ(o.field, 11);
    EXPECT_EQ(screenText(12, 1, 80), before) << "the form is back under the list";
}

TEST_F(ExchangeScreen, WalkVisitsTheSelectedRecordsInOrder) {
    using test::makeRecord;
    // The first record given becomes record 3 of the file. Record 5 has a zero date and stands for
    // a deleted record; record 7 falls in April, outside the date range used below.
    writeFile("7CHECK1.DAT", test::dataImage({
                                 makeRecord({.kind = 'C', .month = 3, .day = 1, .group = 2, .subAccount = 1}),  // 3
                                 makeRecord({.kind = 'D', .month = 3, .day = 2, .group = 3, .subAccount = 2}),  // 4
                                 makeRecord({.kind = 'Z', .month = 0, .day = 0, .year = 0}),                  // 5
                                 makeRecord({.kind = 'W', .month = 3, .day = 5, .group = 2, .subAccount = 3}),  // 6
                                 makeRecord({.kind = 'M', .month = 4, .day = 1, .group = 2, .subAccount = 1}),  // 7
                             }));
    ASSERT_TRUE(openDataFile(1, 1));
    auto dayOf = [](int m, int d) {
        int y = 91;
        return dayNumber(m, d, y);
    };
    struct Case {
        const char* what;
        Selection s;
        std::vector<long> visited;
    };
    // The string of sub-accounts is a set, not an order: "\3\2" still visits record 4, of
    // sub-account 2, before record 6, of sub-account 3. An end of 99 lies past the data, and the
    // walk stops at record 7. Account 0 switches off the sub-account test but leaves the open file
    // as it is, so all five records are visited.
    const Case cases[] = {
        {"a date range skips the deleted record's zero date",
         {.account = 1, .firstDay = dayOf(3, 1), .lastDay = dayOf(3, 31)}, {3, 4, 6}},
        {"a record range tests no dates", {.account = 1, .byRecordNumber = true, .firstRecord = 4, .lastRecord = 6},
         {4, 5, 6}},
        {"one group", {.account = 1, .group = 2, .byRecordNumber = true, .firstRecord = 3, .lastRecord = 99},
         {3, 6, 7}},
        {"sub-accounts 3 and 2", {.account = 1, .subAccounts = "\3\2", .byRecordNumber = true, .firstRecord = 3,
                                  .lastRecord = 7}, {4, 6}},
        {"no sub-account test for the investment file",
         {.account = 0, .subAccounts = "\3", .byRecordNumber = true, .firstRecord = 3, .lastRecord = 7},
         {3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        std::vector<long> visited;
        EXPECT_EQ(WalkRecords(c.s, [&](long n) {
            visited.push_back(n);
            return true;
        }), WalkEnd::Done) << c.what;
        EXPECT_EQ(visited, c.visited) << c.what;
    }
    std::vector<long> visited;
    Selection all{.account = 1, .byRecordNumber = true, .firstRecord = 3, .lastRecord = 7};
    EXPECT_EQ(WalkRecords(all, [&](long n) {
        visited.push_back(n);
        // The action answers true for record 3 and false for record 4. Record 4 is therefore still
        // visited, and the walk reports that it was stopped, not that it was done.
        return n < 4;
    }), WalkEnd::Stopped);
    EXPECT_EQ(visited, (std::vector<long>{3, 4})) << "the action stops the walk";

    // Keys typed while the walk works: Esc stops a walk that may stop, and
    // any other key waits for the next read.
    auto walkWith = [&](std::vector<std::string> typed, EscDuringWalk esc) {
        // Both the keys and the visited list are replaced for each walk, so the checks after a
        // call see that walk alone.
        console->keysDuringWork.assign(typed.begin(), typed.end());
        visited.clear();
        return WalkRecords(all, [&](long n) {
            visited.push_back(n);
            return true;
        }, esc, progressOnScreen);
    };
    EXPECT_EQ(walkWith({"\x1b"}, EscDuringWalk::Stops), WalkEnd::Escaped);
    // The key is noticed before the first record is handed to the action, so an escaped walk may
    // have done nothing at all.
    EXPECT_TRUE(visited.empty());
    EXPECT_EQ(walkWith({"\x1b"}, EscDuringWalk::Ignored), WalkEnd::Done);
    EXPECT_EQ(visited.size(), 5u) << "a walk that must finish ignores Esc";
    EXPECT_EQ(walkWith({"S"}, EscDuringWalk::Stops), WalkEnd::Done);
    console->type("T");
    EXPECT_EQ(platform::readKey(0), "S") << "the key typed during the walk comes first";
    EXPECT_EQ(platform::readKey(0), "T");
    // Progress uses the user's numbering, so the last record, 7 in the file, is shown as 5.
    EXPECT_NE(platform::screenText(25, 33, 23).find("REC 5"), std::string::npos) << "the walk shows the record it is at";

    // A walk not shown since its first record leaves its last text for the
    // next show; ended, the text goes into the buffer, and what is drawn
    // after the work covers it.
    console->workInterval = 60000;
    // The long interval keeps the progress text from being shown again during this walk, so its
    // last text is still pending when the work ends.
    EXPECT_EQ(walkWith({}, EscDuringWalk::Stops), WalkEnd::Done);
    platform::endWork();
    PutText("AFTER THE WORK", 25, 33, 2, 1);
    platform::presentScreen();
    EXPECT_EQ(platform::screenText(25, 33, 14), "AFTER THE WORK");
    console->workInterval = 0;
}

TEST_F(ExchangeScreen, DataPathScopePutsThePathBack) {
    settings.dataPath = "home/";
    {
        // The inner block matters: the path is put back when the scope object is destroyed, so the
        // check has to come after the closing brace.
        DataPathScope scope;
        scope.use("source/");
        EXPECT_EQ(settings.dataPath, "source/");
    }
    EXPECT_EQ(settings.dataPath, "home/");
    {
        DataPathScope scope;
        scope.use("source/");
        // Putting "home/" back here would undo the emptying, so the scope restores the saved path
        // only if the current one has not been cleared meanwhile.
        settings.dataPath.clear();  // an error display emptied the paths
    }
    EXPECT_EQ(settings.dataPath, "") << "an emptied path stays empty";
}

}  // namespace
}  // namespace qv
