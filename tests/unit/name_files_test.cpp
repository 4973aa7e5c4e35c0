/*
 * Small data files are written to disk, read through the program's own routines, and the results
 * checked in memory and on the in-memory screen. Opening a name file sets the group or sub-account
 * count, loading it also fills the names, showing it pages through them, and reading a selection
 * checks numbers against the sub-account count. These steps share nameFiles, dataFiles, settings
 * and form, so a count left by one file affects later calls. The tests therefore reset such values
 * first, or leave them in place on purpose to show what stays.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/startup.h"
#include "common/error_traps.h"
#include "common/settings.h"
#include "data/data_files.h"
#include "data/name_files.h"
#include "data/record.h"
#include "platform/console.h"
#include "platform/memory_backend.h"
#include "screen/form_engine.h"
#include "screen/name_lists.h"
#include "screen/toolkit.h"
#include "test_support.h"

namespace qv {
namespace {

using platform::screenText;

// Cuts or pads to the 20 bytes of one name record.
std::string field20(const std::string& text) {
    std::string s = text.substr(0, 20);
    s.resize(20, ' ');
    return s;
}

// A name file: record 1 the count field, record 2 the label, then the names.
std::string nameFileBytes(const std::string& count, const std::string& label, const std::vector<std::string>& names) {
    // The count and the label fill one record each, so the first name is record 3. That is why the
    // names in memory start at names[3].
    std::string bytes = field20(count) + field20(label);
    for (const auto& n : names) bytes += field20(n);
    return bytes;
}

std::string nameFileOf(const std::vector<std::string>& names) {
    // The count is the number of the record after the last name: two names fill records 3 and 4
    // and give 5. An empty list therefore has the count 3, not 0.
    return nameFileBytes(std::to_string(names.size() + 3), "", names);
}

std::vector<std::string> numberedNames(int n, const std::string& stem) {
    std::vector<std::string> names;
    for (int i = 1; i <= n; ++i) names.push_back(stem + std::to_string(i));
    return names;
}

// Turns a row and column counted from 1 into an index into the flat 80-column cell array: row 13,
// column 5 is 12 * 80 + 4 = 964.
unsigned char attributeAt(int row, int column) {
    return platform::screenBuffer().cells[(row - 1) * 80 + (column - 1)].attr;
}

struct NameFiles : test::ProgramFixture {};

TEST_F(NameFiles, NameCountIsBoundedByTheNamesThatCanExist) {
    struct Case {
        std::string bytes;
        int count;
    };
    // Counts are rounded, so 4.6 gives 5, and then held between 3 and 258. Blank, negative and
    // unreadable fields end at 3, the empty list. The upper bound leaves 258 - 3 = 255 names, the
    // highest number that fits the one byte a selection uses for it.
    const Case cases[] = {
        {field20("5"), 5},       {field20("  12  "), 12}, {field20("99999"), 258}, {field20("-5"), 3},
        {field20("0"), 3},       {field20(""), 3},        {"12 ", 12},            {"", 3},
        {field20("4.6"), 5},     {field20("1E999"), 258}, {std::string(20, '\xFF'), 3},
    };
    for (const auto& c : cases) {
        writeFile("7GROUP2.DAT", c.bytes);
        // A value no case expects, so a count that was not set would show.
        nameFiles.groupNameCount = 77;
        openNameFile(2);
        EXPECT_EQ(errors.errorLevel, 3) << c.bytes;
        EXPECT_EQ(nameFiles.groupNameCount, c.count) << c.bytes;
    }
}

TEST_F(NameFiles, ListNumberPicksTheFileAndTheCount) {
    writeFile("7INVCAT.DAT", nameFileOf(numberedNames(1, "inv")));
    writeFile("7GROUP5.DAT", nameFileOf(numberedNames(2, "grp")));
    writeFile("7SUBNM5.DAT", nameFileOf(numberedNames(3, "sub")));
    // The list number selects the kind of file: 0 is the investment file, 5 and -5 the same group
    // file, and numbers above 16 the sub-accounts of the account 16 lower, so 21 opens
    // 7SUBNM5.DAT.
    struct Case {
        int list;
        const char* file;
        int groups, subs;
        const char* title;
        const char* firstName;
    };
    const Case cases[] = {
        {0, "7INVCAT.DAT", 4, 3, "INVESTMENT ACC'TS ", "inv1"},
        {5, "7GROUP5.DAT", 5, 3, "PURCHASE GROUPS ", "grp1"},
        {-5, "7GROUP5.DAT", 5, 3, "PURCHASE GROUPS ", "grp1"},
        {21, "7SUBNM5.DAT", 3, 6, "CHECKING SUB-ACCOUNTS ", "sub1"},
    };
    for (const auto& c : cases) {
        // Both counts start as empty, so that the check of the other one shows it was not touched.
        nameFiles.groupNameCount = nameFiles.subNameCount = 3;
        std::string title;
        loadNameList(c.list, title);
        EXPECT_EQ(dataFiles.files[1].path, c.file) << c.list;
        EXPECT_EQ(nameFiles.groupNameCount, c.groups) << c.list;
        EXPECT_EQ(nameFiles.subNameCount, c.subs) << c.list;
        EXPECT_EQ(title, c.title) << c.list;
        EXPECT_EQ(nameFiles.names[3], field20(c.firstName)) << c.list;
        EXPECT_EQ(nameFiles.nameListLoaded, 1) << c.list;
    }
}

TEST_F(NameFiles, ClaimedCountsBeyondTheFileReadBlankNames) {
    // The names fill records 3 and 4, and the three loose bytes begin record 5. From record 6 on
    // the file has nothing, although the count claims names up to record 257.
    writeFile("7SUBNM1.DAT", nameFileBytes("99999", "", {"Joint", "Sav"}) + "cut");
    std::string title;
    loadNameList(17, title);
    EXPECT_EQ(nameFiles.subNameCount, 258);
    EXPECT_EQ(nameFiles.names[3], field20("Joint"));
    EXPECT_EQ(nameFiles.names[5], "cut" + std::string(17, '\0'));  // a record cut short reads zero-filled
    EXPECT_EQ(nameFiles.names[6], field20(""));
    EXPECT_EQ(nameFiles.names[257], field20(""));

    // A file of 3 bytes: not even a whole count field.
    writeFile("7SUBNM1.DAT", "4\xFF\xFF");
    loadNameList(17, title);
    EXPECT_EQ(nameFiles.subNameCount, 4);
    EXPECT_EQ(nameFiles.names[3], field20(""));
}

// A name file that is missing (or whose directory is) does not open: no
// message, errorLevel 1, and the count and names of the file opened before
// stay. So account 12 without names takes account 1's count of sub-accounts.
TEST_F(NameFiles, AMissingNameFileKeepsTheCountAndTheNames) {
    writeFile("7SUBNM1.DAT", nameFileOf({"Joint", "Savings", "Travel"}));
    writeFile("7GROUP1.DAT", nameFileOf(numberedNames(5, "Group ")));
    writeFile("7INVCAT.DAT", nameFileOf(numberedNames(2, "Fund ")));
    // subs and groups are the counts after both opens. Three names give 6, five give 8 and two
    // give 5, while the count of the kind not opened stays at 3.
    struct Case {
        int list;       // opened first, from its file
        int missing;    // then this one, which has none
        const char* dataPath;
        int subs, groups;
    };
    const Case cases[] = {
        {17, 28, "", 6, 3},     // 7SUBNM12.DAT
        {1, 12, "", 3, 8},      // 7GROUP12.DAT
        {-1, -16, "", 3, 8},    // the groups of the bills
        {0, 12, "", 3, 5},      // after the investment accounts
        {17, 20, "nodir/", 6, 3},
    };
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.list) + " then " + std::to_string(c.missing) + " in [" +
                                 c.dataPath + "]";
        nameFiles.subNameCount = nameFiles.groupNameCount = 3;
        // The first list is opened from the current directory, and the case's path is set only for
        // the second open. With "nodir/" the directory itself is missing.
        settings.dataPath.clear();
        std::string title;
        loadNameList(c.list, title);
        const std::string firstName = nameFiles.names[3];
        console->tones.clear();
        settings.dataPath = c.dataPath;
        openNameFile(c.missing);
        EXPECT_EQ(errors.errorLevel, 1) << what;
        EXPECT_TRUE(console->tones.empty()) << what << ": no message";
        EXPECT_FALSE(dataFiles.files[1].isOpen()) << what;
        EXPECT_EQ(nameFiles.subNameCount, c.subs) << what;
        EXPECT_EQ(nameFiles.groupNameCount, c.groups) << what;
        EXPECT_EQ(nameFiles.names[3], firstName) << what;
    }
    EXPECT_FALSE(std::filesystem::exists("7SUBNM12.DAT")) << "a missing name file is not made";
    EXPECT_FALSE(std::filesystem::exists("7GROUP12.DAT"));

    // Account 1's three sub-accounts are allowed for account 12, a fourth not.
    settings.dataPath.clear();
    // The order matters: the first call sets the count to 6, and the second fails and leaves it
    // there. Sub-account 3 needs a count of at least 3 + 3 = 6, so it passes and 4 does not.
    openNameFile(17);
    openNameFile(28);
    for (const char* n : {"3", "4"}) {
        setSingleField(17, 60, 62);
        form.fieldText[1] = n;
        // A refused number runs the form again, and this key ends it. For the number that is
        // allowed the key stays unused.
        console->type("<Esc>");
        std::string selection;
        int error = 0;
        parseSelection(selection, 1, 1, error);
        EXPECT_EQ(error != 0, n[0] == '4') << n;
        if (error == 0) {
            // A selection holds one byte for each sub-account, the number itself and not its
            // digit.
            EXPECT_EQ(selection, "\3");
        }
    }

    // Names read from the file that did not open are a file error, shown
    // once; the names loaded before stay.
    std::string title;
    console->tones.clear();
    // Answers the error box that loading shows. Opening the same file above gave no message, so
    // the box comes from reading the names.
    console->type("x");
    loadNameList(28, title);
    EXPECT_EQ(title, "CHECKING SUB-ACCOUNTS ");
    EXPECT_EQ(console->tones.size(), 2u) << "one error box, with its two tones";
    EXPECT_EQ(nameFiles.names[3], field20("Joint"));
    EXPECT_EQ(nameFiles.names[5], field20("Travel"));
}

TEST_F(NameFiles, AccountNamesComeFromAccountQv7) {
    std::string text;
    // The third item is quoted blanks, which count as no name: the account then takes its default,
    // "Checking Account 3".
    for (int i = 1; i <= 16; ++i)
        text += i == 3 ? std::string("\"                    \"\r\n") : "\"Account name " + std::to_string(i) + "\"\r\n";
    writeFile("ACCOUNT.QV7", text);
    readAccounts(1, 1);
    EXPECT_EQ(nameFiles.accountNames[1], "Account name 1");
    EXPECT_EQ(nameFiles.accountNames[3], "Checking Account 3");
    EXPECT_EQ(nameFiles.accountNames[16], "Account name 16");
    EXPECT_EQ(errors.errorLevel, 3);
    EXPECT_FALSE(dataFiles.files[3].isOpen());
}

TEST_F(NameFiles, ShortAccountFileEndsAtTheFirstMissingItem) {
    // A comma and a line end both separate items, so two lines give three names.
    writeFile("ACCOUNT.QV7", "Home,Office\r\nSavings\r\n");
    // The file ends where item 4 is looked for, so that entry keeps its earlier value, while
    // entries 5 to 16 take their defaults. Without any file, as tested further down, entry 4 takes
    // its default too.
    nameFiles.accountNames[4] = "before";
    readAccounts(1, 1);
    EXPECT_EQ(nameFiles.accountNames[1], "Home");
    EXPECT_EQ(nameFiles.accountNames[2], "Office");
    EXPECT_EQ(nameFiles.accountNames[3], "Savings");
    EXPECT_EQ(nameFiles.accountNames[4], "before");
    EXPECT_EQ(nameFiles.accountNames[5], "Checking Account 5");
    EXPECT_EQ(nameFiles.accountNames[16], "Checking Account 16");
    EXPECT_EQ(errors.errorLevel, 3);

    std::filesystem::remove("ACCOUNT.QV7");
    readAccounts(1, 1);
    for (int i = 1; i <= 16; ++i) EXPECT_EQ(nameFiles.accountNames[i], "Checking Account " + std::to_string(i));
}

TEST_F(NameFiles, ReadAccountsTakesTheStartRecordOfTheActiveAccount) {
    // Start records are 64 bytes long, one for each sub-account, so the second begins at byte 64.
    // In it the balance takes 8 bytes from offset 11 and the date 8 bytes from offset 19.
    std::string start(64 * 2, '\0');
    start[64] = 26;
    putDouble(start, 64 + 11, 812.4);
    start.replace(64 + 19, 8, "11/05/91");
    writeFile("7INITC3.DAT", start);
    settings.accountNumberText = "7";  // left by an earlier open of another account
    readAccounts(3, 2);
    EXPECT_EQ(dataFiles.balance, 812.4);
    EXPECT_EQ(dataFiles.balanceDate, "11/05/91");
    EXPECT_EQ(dataFiles.workDate1, (std::array<int, 3>{11, 5, 91}));

    // Record 5 would begin at byte 4 * 64 = 256, but the file has 128 bytes. The date comes back
    // as blanks, and a blank date becomes 1, 1, 20 in workDate1.
    readAccounts(3, 5);  // no such record: blank date
    EXPECT_EQ(dataFiles.balanceDate, "        ");
    EXPECT_EQ(dataFiles.workDate1, (std::array<int, 3>{1, 1, 20}));
}

TEST_F(NameFiles, TitlesComeFromTheNameFiles) {
    // The program label is the label record of 7GROUP1.DAT even when account 2 is asked for. The
    // account label is the name of the sub-account, here the second one, "Savings".
    writeFile("7GROUP1.DAT", nameFileBytes("3", "Household Books", {}));
    writeFile("7SUBNM2.DAT", nameFileOf({"Joint", "Savings", "Travel"}));
    readTitles(2, 2);
    EXPECT_EQ(toolkit.programLabel, field20("Household Books"));
    EXPECT_EQ(toolkit.accountLabel, field20("Savings"));
    EXPECT_EQ(toolkit.contextLabel, toolkit.programLabel);

    // Missing name files read as empty, without a message, and stay missing.
    std::filesystem::remove("7GROUP1.DAT");
    std::filesystem::remove("7SUBNM2.DAT");
    readTitles(2, 2);
    EXPECT_EQ(toolkit.programLabel, field20(""));
    EXPECT_EQ(toolkit.accountLabel, field20(""));
    // Unlike opening a name file directly, reading the titles leaves the level at 3 when the files
    // are missing.
    EXPECT_EQ(errors.errorLevel, 3);
    EXPECT_FALSE(std::filesystem::exists("7GROUP1.DAT"));
}

TEST_F(NameFiles, StartUpReadsTheAccountSetUpOfTheConfiguredAccount) {
    std::filesystem::create_directory("data");
    // The 2 and 3 at the end of the first line are the account and sub-account. They lead to
    // 7SUBNM2.DAT and its third name, and to the third start record of 7INITC2.DAT, at byte 2 * 64
    // = 128.
    writeFile("CONFIG.QV7", "\"data/\",\"\",\"1:\",2,3\r\n15\r\n1\r\n14\r\n4\r\n7\r\n5\r\n9\r\n7\r\n15\r\n0\r\n4\r\n"
                            "\"F\",\"[MM/DD/YY]\",0,\"$\",\"Y\",\"N\",1,\"\",\"\",0,0,66,55\r\n");
    writeFile("data/ACCOUNT.QV7", "Household,Business\r\n");
    writeFile("data/7GROUP1.DAT", nameFileBytes("3", "Family Books", {}));
    writeFile("data/7SUBNM2.DAT", nameFileOf({"Payroll", "Petty cash", "Reserve"}));
    std::string start(64 * 3, '\0');
    putDouble(start, 128 + 11, 4321.5);
    writeFile("data/7INITC2.DAT", start);
    // Cleared first, so that the checks for installed pop-ups below prove that startUp set them
    // and not an earlier test.
    formPopups() = FormPopups{};
    setenv("QV7", "FUE", 1);
    startUp();
    // The environment belongs to the whole process, so the variable is removed before later tests
    // can see it.
    unsetenv("QV7");
    EXPECT_EQ(nameFiles.accountNames[1], "Household");
    EXPECT_EQ(nameFiles.accountNames[2], "Business");
    EXPECT_EQ(toolkit.programLabel, field20("Family Books"));
    EXPECT_EQ(toolkit.accountLabel, field20("Reserve"));
    EXPECT_EQ(dataFiles.balance, 4321.5);
    EXPECT_NE(formPopups().nameListNextPage, nullptr);
    EXPECT_NE(formPopups().showMainAccounts, nullptr);
    // The pop-ups outlive the fixture's screen and files, so they are taken out again for the
    // tests that follow.
    formPopups() = FormPopups{};
}

struct NameList : test::ProgramFixture {
    // showNameList may change its list argument and so needs a variable. Taking list by value lets
    // the tests pass constants where the changed number doesn't matter.
    void show(int top, int list) { showNameList(top, list); }
    // The text of name slot j (1-based) of a page with top row 13.
    static std::string slot(int j, int width = 27) {
        // Names run down a column of ten before the next one starts 25 columns to the right: slot
        // 11 is row 13, column 27, and slot 30 is row 22, column 52.
        const int row = 13 + (j - 1) % 10;
        const int column = (j - 1) / 10 * 25 + 2;
        return screenText(row, column, width);
    }
};

TEST_F(NameList, ThirtyNamesAPageFromTopRow13) {
    writeFile("7GROUP1.DAT", nameFileOf(numberedNames(31, "Group ")));
    DrawScreenFrame();
    show(13, 1);
    EXPECT_EQ(screenText(12, 28, 16), "PURCHASE GROUPS ");
    // A number is followed by its name padded to 20 columns. One more digit makes the text one
    // column wider, hence 23 here and 24 from name 10 on.
    EXPECT_EQ(slot(1, 23), " 1 " + field20("Group 1"));
    EXPECT_EQ(slot(10, 24), " 10 " + field20("Group 10"));
    EXPECT_EQ(slot(11, 24), " 11 " + field20("Group 11"));
    EXPECT_EQ(slot(21, 24), " 21 " + field20("Group 21"));
    EXPECT_EQ(slot(30, 24), " 30 " + field20("Group 30"));
    EXPECT_EQ(screenText(23, 3, 17), "Press F3 for more");

    // The next page: name 31 alone, the other slots cleared.
    show(0, kNextPage);
    // Name 31 takes the first slot of page two. The checks after it show that the 29 slots left
    // over are blanked and keep nothing of page one.
    EXPECT_EQ(slot(1, 24), " 31 " + field20("Group 31"));
    EXPECT_EQ(screenText(14, 2, 26), std::string(26, ' '));
    EXPECT_EQ(screenText(13, 28, 26), std::string(26, ' '));

    // Past the last page the list starts over.
    show(0, kNextPage);
    EXPECT_EQ(slot(1, 23), " 1 " + field20("Group 1"));

    // From page two, kFirstPage returns to the first page of the list on the screen and replaces
    // itself in the variable with that list's number, 1.
    int list = kFirstPage;
    show(0, kNextPage);
    showNameList(0, list);
    EXPECT_EQ(list, 1);
    EXPECT_EQ(slot(1, 23), " 1 " + field20("Group 1"));
}

TEST_F(NameList, RowsAndColumnsFollowTheTopRow) {
    writeFile("7SUBNM1.DAT", nameFileOf(numberedNames(12, "Sub ")));
    DrawScreenFrame();
    // Names fill the rows from the top row to row 22, so top row 18 gives 23 - 18 = 5 where row 13
    // gave 10. Twelve names fit on this page, and the F3 hint on row 23 stays away.
    show(18, 17);  // 5 rows a column, 15 names a page
    EXPECT_EQ(screenText(18, 2, 10), " 1 Sub 1  ");
    EXPECT_EQ(screenText(22, 2, 10), " 5 Sub 5  ");
    EXPECT_EQ(screenText(18, 27, 10), " 6 Sub 6  ");
    EXPECT_EQ(screenText(18, 52, 11), " 11 Sub 11 ");
    EXPECT_EQ(screenText(19, 52, 11), " 12 Sub 12 ");
    EXPECT_EQ(screenText(23, 3, 17), std::string(17, ' '));
}

TEST_F(NameList, CaretNamesShowInTheWarningColours) {
    // The caret is a mark and not part of the name: it is left out of the text, and the name still
    // gets its number in the list.
    writeFile("7INVCAT.DAT", nameFileOf({"Broker", "^Closed fund"}));
    DrawScreenFrame();
    show(13, 0);
    EXPECT_EQ(screenText(13, 2, 12), " 1 Broker   ");
    EXPECT_EQ(screenText(14, 2, 16), " 2 Closed fund  ");
    EXPECT_EQ(attributeAt(13, 5), attributeOf(0, 1));
    EXPECT_EQ(attributeAt(14, 5), attributeOf(3, 4));
}

TEST_F(NameList, AnEmptyListAsksForNamesFirst) {
    writeFile("7GROUP4.DAT", nameFileOf({}));
    DrawScreenFrame();
    show(13, 4);
    EXPECT_EQ(screenText(12, 20, 44), "Enter PURCHASE GROUPS prior to entering data");
    EXPECT_EQ(attributeAt(12, 20), attributeOf(3, 4));

    // No name file and no count of another: nothing is read, nothing shown
    // but the request.
    DrawScreenFrame();
    // A missing file keeps the count opened before it, so the count is set to empty here. With an
    // older, larger count the list would not be taken for an empty one.
    nameFiles.groupNameCount = 3;
    show(13, 5);
    EXPECT_EQ(screenText(12, 20, 44), "Enter PURCHASE GROUPS prior to entering data");
    EXPECT_TRUE(console->tones.empty());
}

TEST_F(NameList, NextPageNeedsAListOnThisScreen) {
    writeFile("7GROUP1.DAT", nameFileOf(numberedNames(3, "G")));
    DrawScreenFrame();
    // No list has been shown yet, so there is no next page and the screen stays as it is.
    show(0, kNextPage);
    EXPECT_EQ(screenText(13, 2, 10), std::string(10, ' '));
    show(13, 1);
    DrawScreenFrame();  // a new screen forgets it
    show(0, kNextPage);
    EXPECT_EQ(screenText(13, 2, 10), std::string(10, ' '));
}

TEST_F(NameList, NextPageShowsTheListShownEvenAfterAnotherFileOpened) {
    writeFile("7GROUP1.DAT", nameFileOf(numberedNames(31, "Group ")));
    writeFile("7SUBNM1.DAT", nameFileOf({"Only"}));
    DrawScreenFrame();
    show(13, 1);
    // This puts another file in the place of the list's own. The next page must still come from
    // list 1, so it can't rely on the file or names loaded last.
    openNameFile(17);  // a form checks its sub-account fields
    show(0, kNextPage);
    EXPECT_EQ(screenText(13, 2, 12), " 31 Group 31");
}

TEST_F(NameList, F3AndF5ReachTheListsFromAForm) {
    installDataPopups();
    writeFile("7GROUP1.DAT", nameFileOf(numberedNames(31, "Group ")));
    for (int i = 1; i <= 16; ++i) nameFiles.accountNames[i] = "Name " + std::to_string(i);
    DrawScreenFrame();
    show(13, 1);
    setSingleField(5, 20, 22);
    // F3 turns the page while the form is being edited, and Esc leaves the form so that the screen
    // can be checked.
    console->type("<F3><Esc>");
    int field = 1;
    EditForm("", field);
    EXPECT_EQ(screenText(13, 2, 12), " 31 Group 31");

    console->type("<F5>");
    // The account pop-up waits for a key, and the script has none left. The exception ends the
    // wait with the pop-up still on the screen, which is what the next checks read.
    EXPECT_THROW(EditForm("", field), platform::KeyScriptEnded);  // the pop-up waits
    EXPECT_EQ(screenText(8, 2, 20), "ACCOUNT # 1: Name 1 ");
    EXPECT_EQ(screenText(15, 40, 21), "ACCOUNT #16: Name 16 ");
    formPopups() = FormPopups{};
}

TEST_F(NameList, MainAccountsInTwoColumns) {
    for (int i = 1; i <= 16; ++i) nameFiles.accountNames[i] = "Acct" + std::to_string(i);
    // The screen is filled with x so that cleared cells can be told from cells that were never
    // written.
    PutText(std::string(80 * 23, 'x'), 1, 1, 0, 1);
    showMainAccounts(7);
    EXPECT_EQ(screenText(7, 1, 79), std::string(79, ' '));
    // The text is 13 columns of label, the name and six blanks, 24 in all for "Acct1". The x after
    // it shows that rows with accounts are written over and not cleared first, unlike rows 7 and
    // 16 to 23.
    EXPECT_EQ(screenText(8, 2, 25), "ACCOUNT # 1: Acct1      x");
    EXPECT_EQ(screenText(15, 2, 24), "ACCOUNT # 8: Acct8      ");
    EXPECT_EQ(screenText(8, 40, 24), "ACCOUNT # 9: Acct9      ");
    EXPECT_EQ(screenText(15, 40, 25), "ACCOUNT #16: Acct16      ");
    for (int row = 16; row <= 23; ++row) EXPECT_EQ(screenText(row, 1, 79), std::string(79, ' ')) << row;
}

struct Selection : test::ProgramFixture {
    void setFields(std::initializer_list<const char*> texts) {
        // Form fields are numbered from 4 here, to show that the first field is taken from the
        // argument and not assumed to be 1.
        int k = 4;
        form.fieldCount = 0;
        for (const char* t : texts) {
            form.fieldText[k] = t;
            form.fieldRow[k] = 17;
            form.fieldFirst[k] = 60 + 4 * (k - 4);
            form.fieldLast[k] = 62 + 4 * (k - 4);
            // fieldCount ends as the number of the last field, not how many there are: two fields
            // give 5.
            form.fieldCount = k++;
        }
    }
};

TEST_F(Selection, FieldsBecomeASelectionList) {
    struct Case {
        std::initializer_list<const char*> fields;
        int count;
        std::string selection;
    };
    // Numbers keep the order they were typed in, and a repeated one is dropped. "All" in any
    // field, whatever its case, becomes a single zero byte, and the 9 after it is not refused
    // although the count is 5. Blank fields and 0 give sub-account 1. Fractions are rounded: 1.4
    // gives 1 and 2.6 gives 3.
    const Case cases[] = {
        {{"2  ", "1", "2", "   ", ""}, 5, std::string("\2\1", 2)},
        {{"2", "all", "9"}, 5, std::string(1, '\0')},
        {{" AlL ", "2"}, 3, std::string(1, '\0')},
        {{"", "  ", "0"}, 5, std::string("\1", 1)},
        {{"1", "1"}, 3, std::string("\1", 1)},  // sub-account 1 needs no name
        {{"1.4", "2.6"}, 6, std::string("\1\3", 2)},
        {{"255"}, 258, std::string("\xFF", 1)},
    };
    for (const auto& c : cases) {
        setFields(c.fields);
        nameFiles.subNameCount = c.count;
        // Both start with values no case expects, so the checks show that the call replaces the
        // old text and sets error to 0 itself.
        std::string selection = "junk";
        int error = -1;
        // The last field is 3 plus the number of texts, since they start at field 4: five texts
        // fill fields 4 to 8.
        parseSelection(selection, 4, 3 + static_cast<int>(c.fields.size()), error);
        std::string input;
        for (const char* f : c.fields) input += std::string("[") + f + "]";
        EXPECT_EQ(selection, c.selection) << input;
        EXPECT_EQ(error, 0) << input;
    }
}

TEST_F(Selection, ABadNumberRunsTheFormAgainAtItsField) {
    struct Case {
        std::initializer_list<const char*> fields;
        int error;
    };
    // The error is the number of the field that was refused. With a count of 5 the highest
    // sub-account is 5 - 3 = 2, so the 3 in the third text gives field 6.
    const Case cases[] = {{{"2", "1", "3"}, 6}, {{"-1"}, 4}, {{"1", "99999"}, 5}};
    for (const auto& c : cases) {
        setFields(c.fields);
        nameFiles.subNameCount = 5;
        console->type("<Esc>");
        std::string selection;
        int error = 0;
        parseSelection(selection, 4, 3 + static_cast<int>(c.fields.size()), error);
        EXPECT_EQ(error, c.error) << *c.fields.begin();
    }
    setFields({"3"});
    std::string selection;
    int error = 0;
    // With no key queued the form that runs again has to wait, and the exception ends it there.
    // Its message is then still on row 25, where the next line looks for it.
    EXPECT_THROW(parseSelection(selection, 4, 4, error), platform::KeyScriptEnded);
    EXPECT_NE(platform::screenRow(25).find("BAD ACCOUNT #"), std::string::npos);
}

TEST_F(Selection, ShownBackIntoTheForm) {
    struct Case {
        std::string selection;
        int spacing;
        int column;   // first column written
        std::string text;
    };
    // Numbers are shown three columns wide with a blank between them, so three of them take 3 * 3
    // + 2 = 11 columns, 60 to 70. The last byte is octal 14, which is 12.
    const Case cases[] = {
        {std::string(1, '\0'), 0, 60, "ALL"},
        {std::string(1, '\0'), 1, 58, "ALL"},
        {std::string("\2\1\14", 3), 1, 60, "  2   1  12"},   // ends at column 70
        {std::string("\2\1\14", 3), -1, 60, "  2   1  12"},  // starts at column 59 + 1
        {std::string("\7", 1), 0, 60, "  7"},
    };
    for (const auto& c : cases) {
        // The row is blanked for each case, so that text from the one before can't satisfy a
        // check.
        PutText(std::string(30, ' '), 17, 50, 0, 1);
        // With positive spacing the column given for the three numbers is where the text ends.
        // Otherwise it is the column before its start, so 59 makes it begin at 60.
        const int given = c.spacing > 0 && c.selection.size() == 3 ? 70 : 59;
        showSelection(c.selection, 17, c.selection[0] == '\0' ? 59 : given, c.spacing);
        EXPECT_EQ(screenText(17, c.column, static_cast<int>(c.text.size())), c.text)
            << static_cast<int>(c.selection[0]) << " spacing " << c.spacing;
    }
}

TEST(CleanFileStem, KeepsLettersDigitsAndUnderscore) {
    struct Case {
        std::string stem, clean;
    };
    // Letters are turned to capitals and other characters dropped, except that a stem of eight
    // blanks stays as it is. The signs in the sixth case lie next to the letter ranges in ASCII,
    // such as @ before A and { after z, so a range that is one too wide would let them through.
    const Case cases[] = {
        {"my-file 1", "MYFILE1"}, {"a_b.c", "A_BC"}, {"", ""},           {"        ", "        "},
        {"  x  ", "X"},           {"@[]^`{}", ""},  {"Z9_~\x81\xFF", "Z9_"}, {"checks", "CHECKS"},
    };
    for (const auto& c : cases) {
        std::string stem = c.stem;
        cleanFileStem(stem);
        EXPECT_EQ(stem, c.clean) << "[" << c.stem << "]";
    }
}

}  // namespace
}  // namespace qv
