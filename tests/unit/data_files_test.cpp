/*
 * Checks how data files and their start records are opened, read, written and appended, and the
 * date arithmetic and date entry beside them. Tests put byte images on disk, call the program's
 * functions and inspect the shared globals dataFiles, settings, errors and form, through which
 * most results come back. Records are 64 bytes numbered from 1, so record n begins at byte 64 * (n
 * - 1). An open must precede work on data records, since it picks the file and sets nextRecord.
 * Where a call waits for a key, the memory console supplies it, and KeyScriptEnded is thrown once
 * the typed keys run out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "app/startup.h"
#include "common/error_traps.h"
#include "common/settings.h"
#include "data/data_files.h"
#include "data/record.h"
#include "platform/memory_backend.h"
#include "screen/form_engine.h"
#include "screen/form_values.h"
#include "screen/messages.h"
#include "screen/toolkit.h"
#include "test_support.h"

namespace qv {
namespace {

using platform::screenText;

// A start record image as the sibling programs write it.
std::string startImage(double balance, float check, int warning, const std::string& date) {
    // Bytes not set below stay zero. The fields sit at fixed offsets: warning level at 2, check
    // number at 6, balance at 11, date text at 19 to 43.
    std::string image(64, '\0');
    image[0] = 26;
    putInteger16(image, 2, warning);
    putSingle(image, 6, check);
    putDouble(image, 11, balance);
    std::string text = date;
    // Padding or cutting to exactly 25 keeps the image at 64 bytes; an empty date becomes 25
    // spaces, not zero bytes.
    text.resize(25, ' ');
    image.replace(19, 25, text);
    return image;
}

// A file of start records, record n = sub-account n.
std::string startFile(std::initializer_list<std::string> records) {
    // Records are joined without separators, so each string must be exactly 64 bytes or the later
    // ones shift.
    std::string bytes;
    for (const auto& r : records) bytes += r;
    return bytes;
}

struct DataFiles : test::ProgramFixture {
    // Puts zero records before the image so that it lands at the sub-account's place: sub-account
    // 3 gets 128 bytes in front. The sub-account must be at least 1, or the length goes negative.
    // Returns the month that the read found in the date.
    int readStart(const std::string& image, int subAccount = 1) {
        writeFile("7INITC1.DAT", std::string(64 * (subAccount - 1), '\0') + image);
        return accessStartRecord(StartAccess::Read, true, subAccount);
    }
};

TEST_F(DataFiles, NextRecordFollowsTheFileLength) {
    struct Case {
        long long bytes;  // -1: no file
        long next;
    };
    // The next record is the count of whole records plus one, but at least 3, as records 1 and 2
    // are reserved: 64 bytes give 2, raised to 3; 650 bytes hold 10 whole records and give 11.
    const Case cases[] = {{-1, 3}, {0, 3}, {63, 3}, {64, 3}, {128, 3}, {192, 4}, {640, 11}, {650, 11}};
    for (const auto& c : cases) {
        std::filesystem::remove("7INVEST.DAT");
        if (c.bytes >= 0) writeFile("7INVEST.DAT", std::string(static_cast<std::size_t>(c.bytes), 'x'));
        // 99 matches no case, so a value left over from before the open would show.
        dataFiles.nextRecord = 99;
        EXPECT_TRUE(openDataFile(0, 1)) << c.bytes;
        EXPECT_EQ(dataFiles.nextRecord, c.next) << c.bytes;
        EXPECT_EQ(errors.errorLevel, 3) << c.bytes;
    }
    // A missing file is not created by opening it.
    std::filesystem::remove("7INVEST.DAT");
    openDataFile(0, 1);
    EXPECT_FALSE(std::filesystem::exists("7INVEST.DAT"));
}

TEST_F(DataFiles, AccountNumberPicksTheFileInTheDataPath) {
    std::filesystem::create_directory("d");
    settings.dataPath = "d/";
    struct Case {
        int account;
        const char* name;
    };
    // The sign picks the name and the magnitude the number: below zero 7UNPDB, zero 7INVEST, above
    // zero 7CHECK. Six records in each file make the next one 7, which proves that this file was
    // measured.
    const Case cases[] = {{-3, "7UNPDB3.DAT"}, {0, "7INVEST.DAT"}, {12, "7CHECK12.DAT"}, {-16, "7UNPDB16.DAT"}};
    for (const auto& c : cases) {
        writeFile(std::string("d/") + c.name, std::string(64 * 6, 'x'));
        EXPECT_TRUE(openDataFile(c.account, 1)) << c.account;
        EXPECT_EQ(dataFiles.nextRecord, 7) << c.account;
        EXPECT_EQ(dataFiles.files[2].path, std::string("d/") + c.name) << c.account;
        std::filesystem::remove(std::string("d/") + c.name);
    }
    // Opening stores the number without its sign, here from the last case, -16. The naming
    // functions in the next test must leave this setting alone.
    EXPECT_EQ(settings.accountNumberText, "16");
}

TEST_F(DataFiles, TheNameOfADataFileChangesNoSetting) {
    struct Case {
        int account;
        const char* name;
        const char* numberText;
    };
    // Numbers above 16 start again at 1: 17 gives 1 and -20 gives 4, while 16 itself stays 16.
    const Case cases[] = {{1, "7CHECK1", "1"},   {16, "7CHECK16", "16"}, {17, "7CHECK1", "1"},
                          {-3, "7UNPDB3", "3"},  {-20, "7UNPDB4", "4"},  {0, "7INVEST", "0"}};
    for (const auto& c : cases) {
        settings.accountNumberText = "9";
        EXPECT_EQ(dataFileName(c.account), c.name) << c.account;
        EXPECT_EQ(accountNumberText(c.account), c.numberText) << c.account;
        EXPECT_EQ(settings.accountNumberText, "9") << c.account;
    }
}

TEST_F(DataFiles, AFailedOpenKeepsNextRecordAndLowersTheErrorLevel) {
    // The missing directory makes the open fail, unlike a missing file in an existing directory,
    // which opens successfully.
    settings.dataPath = "no-such-directory/";
    dataFiles.nextRecord = 42;
    EXPECT_FALSE(openDataFile(-2, 1));
    EXPECT_LT(errors.errorLevel, 3);
    EXPECT_EQ(dataFiles.nextRecord, 42);
}

TEST_F(DataFiles, CheckingOpenReadsTheStartRecordOfTheSubAccount) {
    // The two records differ in each field, so reading sub-account 1 instead of 2 would be
    // noticed.
    writeFile("7INITC4.DAT", startFile({startImage(10, 1, 1, "01/01/90"), startImage(250.25, 1077, 50, "03/15/91")}));
    writeFile("7CHECK4.DAT", std::string(64 * 3, '\0'));
    ASSERT_TRUE(openDataFile(4, 2));
    EXPECT_EQ(dataFiles.balance, 250.25);
    EXPECT_EQ(dataFiles.lastCheckNumber, 1077.0f);
    EXPECT_EQ(dataFiles.warningLevel, 50);
    EXPECT_EQ(dataFiles.balanceDate, "03/15/91");
    EXPECT_EQ(dataFiles.nextRecord, 4);
}

TEST_F(DataFiles, StartRecordBalanceIsClamped) {
    struct Case {
        double stored, read;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Beyond 100000000 in either direction the balance reads as 99999999.99, while the limit
    // itself passes. Amounts under a cent, such as 0.004, become 0, and so do infinity and NaN,
    // which are not clamped.
    const Case cases[] = {
        {123456789.5, 99999999.99}, {-123456789.5, 99999999.99}, {100000000.0, 100000000.0},
        {0.004, 0},  {-0.004, 0},  {0.01, 0.01}, {-1500.75, -1500.75},
        {inf, 0},    {std::nan(""), 0},
    };
    for (const auto& c : cases) {
        readStart(startImage(c.stored, 0, 0, "01/01/90"));
        EXPECT_EQ(dataFiles.balance, c.read) << c.stored;
    }
}

TEST_F(DataFiles, StartRecordCheckNumberOutOfRangeIsZero) {
    struct Case {
        float stored, read;
    };
    // Numbers from 0 to 999999 are kept. NaN must be turned into 0 explicitly, since it fails
    // ordinary range comparisons.
    const Case cases[] = {{-1, 0}, {1000000, 0}, {999999, 999999}, {0, 0}, {1041, 1041},
                          {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        readStart(startImage(0, c.stored, 0, "01/01/90"));
        EXPECT_EQ(dataFiles.lastCheckNumber, c.read) << c.stored;
    }
}

TEST_F(DataFiles, StartRecordBalanceDateNeedsAMonth) {
    struct Case {
        std::string stored, read;
        int month;
    };
    // The returned month is the number as read, even when it is invalid: 13 comes back as 13 while
    // the date becomes eight spaces. A month padded with a space is accepted.
    const Case cases[] = {
        {"12/31/89", "12/31/89", 12}, {" 1/ 1/20", " 1/ 1/20", 1}, {"13/01/90", "        ", 13},
        {"00/01/90", "        ", 0},  {"  /  /  ", "        ", 0},  {"", "        ", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readStart(startImage(5, 0, 0, c.stored)), c.month) << c.stored;
        EXPECT_EQ(dataFiles.balanceDate, c.read) << c.stored;
    }
}

TEST_F(DataFiles, StartRecordsBeyondTheEndOrFullOfFFReadAsEmpty) {
    // Leftover values from an earlier read must be replaced by the empty record, not kept.
    dataFiles.balance = 7;
    dataFiles.balanceDate = "01/01/90";
    writeFile("7INITC1.DAT", startImage(5, 9, 9, "02/02/90"));
    int month = accessStartRecord(StartAccess::Read, true, 3);
    EXPECT_EQ(dataFiles.balance, 0);
    EXPECT_EQ(dataFiles.lastCheckNumber, 0);
    EXPECT_EQ(dataFiles.warningLevel, 0);
    EXPECT_EQ(dataFiles.balanceDate, "        ");
    EXPECT_EQ(month, 0);

    dataFiles.balance = 7;
    accessStartRecord(StartAccess::Read, true, 0);  // no sub-account 0: empty, without a message
    EXPECT_EQ(dataFiles.balance, 0);
    EXPECT_TRUE(console->tones.empty());

    // With all bits set, both floating-point fields are NaN and read as 0, but the 16-bit warning
    // level is a valid integer, -1.
    readStart(std::string(64, '\xFF'));
    EXPECT_EQ(dataFiles.balance, 0);
    EXPECT_EQ(dataFiles.lastCheckNumber, 0);
    EXPECT_EQ(dataFiles.warningLevel, -1);
    EXPECT_EQ(dataFiles.balanceDate, "        ");
}

TEST_F(DataFiles, StartRecordWriteKeepsTheWorkingRecordAndItsBytes) {
    // The marks, group number, main kind and sub-account lie in bytes the start record does not
    // use. Distinct values here show below that the write carries them over from the working
    // record.
    record work;
    work.kind = 'C';
    work.month = 7;
    work.markA = 'Y';
    work.markB = 'Q';
    work.groupNumber = 9;
    work.mainKind = 'W';
    work.subAccount = 3;
    dataFiles.workRecord = work;
    dataFiles.balance = -250.5;
    dataFiles.lastCheckNumber = 1500;
    dataFiles.warningLevel = -100;
    dataFiles.balanceDate = "06/30/91";
    settings.accountNumberText = "2";
    accessStartRecord(StartAccess::Write, true, 2);
    EXPECT_EQ(dataFiles.workRecord, work);

    const std::string file = readFile("7INITC2.DAT");
    // Writing record 2 of a missing file creates it with room for record 1, hence 2 * 64 bytes.
    ASSERT_EQ(file.size(), 128u);
    const std::string image = file.substr(64);
    EXPECT_EQ(image[0], 26);
    EXPECT_EQ(image[1], 7);  // not significant: what the working record held
    EXPECT_EQ(getInteger16(image, 2), -100);
    EXPECT_EQ(image.substr(4, 2), "YQ");
    EXPECT_EQ(getSingle(image, 6), 1500.0f);
    EXPECT_EQ(image[10], 9);
    EXPECT_EQ(getDouble(image, 11), -250.5);
    EXPECT_EQ(image.substr(19, 25), "06/30/91" + std::string(17, ' '));
    EXPECT_EQ(image[44], 'W');
    EXPECT_EQ(image[62], 3);

    // Cleared so that the values checked next can only come from the file.
    dataFiles.balance = 0;
    dataFiles.balanceDate.clear();
    const int read = accessStartRecord(StartAccess::Read, true, 2);
    EXPECT_EQ(read, 6);
    EXPECT_EQ(dataFiles.balance, -250.5);
    EXPECT_EQ(dataFiles.lastCheckNumber, 1500.0f);
    EXPECT_EQ(dataFiles.warningLevel, -100);
    EXPECT_EQ(dataFiles.balanceDate, "06/30/91");
}

TEST_F(DataFiles, InvestmentStartFileIgnoresTheAccountText) {
    settings.accountNumberText = "5";
    writeFile("7INITI.DAT", startImage(12.5, 0, 0, "04/04/92"));
    // The false argument selects 7INITI.DAT; with true, the account text would be part of the
    // name.
    const int month = accessStartRecord(StartAccess::Read, false, 1);
    EXPECT_EQ(dataFiles.balance, 12.5);
    EXPECT_EQ(month, 4);
}

TEST_F(DataFiles, WorkingRecordReadsWritesAndAppends) {
    writeFile("7CHECK1.DAT", std::string(64 * 3, '\0'));
    ASSERT_TRUE(openDataFile(1, 1));
    ASSERT_EQ(dataFiles.nextRecord, 4);
    record r;
    r.kind = 'D';
    r.amount = 99.5;
    r.payee = "Salary";
    dataFiles.workRecord = r;
    // The append writes at nextRecord, here 4, and then advances it to 5.
    EXPECT_EQ(appendWorkRecord(), 0);
    EXPECT_EQ(dataFiles.nextRecord, 5);
    dataFiles.workRecord = record{};
    EXPECT_EQ(readWorkRecord(4), 0);
    EXPECT_EQ(dataFiles.workRecord.amount, 99.5);
    // Text fields are stored at full width: 6 letters and 19 spaces make 25.
    EXPECT_EQ(dataFiles.workRecord.payee, "Salary" + std::string(19, ' '));
    // Beyond the end: the record of zero bytes.
    EXPECT_EQ(readWorkRecord(40), 0);
    EXPECT_EQ(dataFiles.workRecord, record{});
    // Four records remain: reading record 40 succeeded without lengthening the file.
    EXPECT_EQ(readFile("7CHECK1.DAT").size(), 64u * 4);
}

TEST_F(DataFiles, DamagedRecordsReadWithoutHarm) {
    // Three records full of 0xFF, then a last record cut short.
    std::string tail(64, '\0');
    tail[0] = 'D';
    putDouble(tail, offset::amount, 12.5);
    // 19 bytes keep the kind and the whole amount but drop the payee. The file is 128 + 192 + 19 =
    // 339 bytes, or 5 whole records, so the next is 6.
    writeFile("7CHECK1.DAT", std::string(128, '\0') + std::string(3 * 64, '\xFF') + tail.substr(0, 19));
    ASSERT_TRUE(openDataFile(1, 1));
    EXPECT_EQ(dataFiles.nextRecord, 6);  // the cut record is not counted
    for (long n = 3; n <= 5; ++n) {
        ASSERT_EQ(readWorkRecord(n), 0) << n;
        EXPECT_EQ(dataFiles.workRecord.amount, 0) << n;
        EXPECT_EQ(dataFiles.workRecord.checkNumber, 0) << n;
        EXPECT_EQ(dataFiles.workRecord.kind, '\xFF') << n;
    }
    // The cut record can still be read by number; its absent bytes count as zero, as the payee
    // shows.
    ASSERT_EQ(readWorkRecord(6), 0);
    EXPECT_EQ(dataFiles.workRecord.kind, 'D');
    EXPECT_EQ(dataFiles.workRecord.amount, 12.5);
    EXPECT_EQ(dataFiles.workRecord.payee, std::string(25, '\0'));
}

TEST_F(DataFiles, AppendCreatesAMissingFile) {
    ASSERT_TRUE(openDataFile(0, 1));
    dataFiles.workRecord.kind = 'P';
    EXPECT_EQ(appendWorkRecord(), 0);
    // The first append goes to record 3, so the new file has 3 * 64 bytes and the record begins at
    // byte 128.
    EXPECT_EQ(readFile("7INVEST.DAT").size(), 64u * 3);
    EXPECT_EQ(readFile("7INVEST.DAT")[128], 'P');
}

TEST_F(DataFiles, ReservedRecordsAreNeverTouched) {
    const std::string reserved(128, 'R');
    writeFile("7CHECK1.DAT", reserved);
    ASSERT_TRUE(openDataFile(1, 1));
    TrapScope trap(Trap::File);  // an error report continues here
    console->type("xx");  // acknowledges the two reports
    dataFiles.workRecord.kind = 'W';
    // Both reserved records refuse the write with a nonzero result, and the file must stay byte
    // for byte the same.
    EXPECT_NE(writeWorkRecord(1), 0);
    EXPECT_NE(writeWorkRecord(2), 0);
    EXPECT_EQ(readFile("7CHECK1.DAT"), reserved);
}

TEST_F(DataFiles, DaysInMonth) {
    struct Case {
        int month, year, days;
    };
    // Months outside 1 to 12 count 31 days. Year 0 is a leap year here, which the day numbers
    // below depend on.
    const Case cases[] = {{0, 90, 31}, {1, 90, 31}, {2, 90, 28}, {2, 92, 29}, {2, 0, 29}, {4, 90, 30},
                          {7, 90, 31}, {8, 90, 31}, {9, 90, 30}, {11, 90, 30}, {12, 90, 31}, {13, 90, 31}};
    for (const auto& c : cases) EXPECT_EQ(daysInMonth(c.month, c.year), c.days) << c.month << "/" << c.year;
}

TEST_F(DataFiles, DayNumber) {
    struct Case {
        int month, day, year;
        float number;
    };
    // Day 0 is 1/1/0. For 12/31/89, 90 years of 365 days give 32850, plus 23 leap days counting
    // year 0, less 1: 32872.
    const Case cases[] = {
        {3, 1, 90, 32932}, {2, 28, 90, 32931}, {0, 0, 0, 0}, {1, 1, 0, 0}, {12, 31, 89, 32872},
    };
    for (const auto& c : cases) {
        // Copies are needed because dayNumber takes its arguments by reference and may change
        // them.
        int m = c.month, d = c.day, y = c.year;
        // With month 0 the date comes from the working record, so that must be empty for the 0/0/0
        // case to give 0.
        dataFiles.workRecord = record{};
        EXPECT_EQ(dayNumber(m, d, y), c.number) << c.month << "/" << c.day << "/" << c.year;
    }
    // Successive days are successive numbers across month and year ends.
    int m = 2, d = 28, y = 92;
    const float feb28 = dayNumber(m, d, y);
    m = 2, d = 29, y = 92;
    EXPECT_EQ(dayNumber(m, d, y), feb28 + 1);
    m = 3, d = 1, y = 92;
    EXPECT_EQ(dayNumber(m, d, y), feb28 + 2);
    m = 12, d = 31, y = 91;
    const float dec31 = dayNumber(m, d, y);
    m = 1, d = 1, y = 92;
    EXPECT_EQ(dayNumber(m, d, y), dec31 + 1);
}

TEST_F(DataFiles, DayNumberOfTheWorkingRecord) {
    dataFiles.workRecord.month = 3;
    dataFiles.workRecord.day = 1;
    dataFiles.workRecord.year = 90;
    // Month 0 asks for the working record's date; the day 17 and year 5 passed in are ignored and
    // overwritten with it.
    int m = 0, d = 17, y = 5;
    EXPECT_EQ(dayNumber(m, d, y), 32932.0f);
    EXPECT_EQ(m, 3);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(y, 90);
}

struct DateFields : DataFiles {
    // Lays out three two-column fields on row 10, at columns 14, 18 and 22. Field indexes start at
    // 1.
    void setFields(const std::string& a, const std::string& b, const std::string& c) {
        form.fieldCount = 3;
        for (int k = 1; k <= 3; ++k) {
            form.fieldRow[k] = 10;
            form.fieldFirst[k] = 10 + 4 * k;
            form.fieldLast[k] = 11 + 4 * k;
        }
        form.fieldText[1] = a;
        form.fieldText[2] = b;
        form.fieldText[3] = c;
    }
};

TEST_F(DateFields, SilentCheckFindsTheOffendingField) {
    struct Case {
        int order;
        const char *a, *b, *c;
        int error;
        int month, day, year;
    };
    // Order 0 is month, day, year; 1 is day, month, year; 2 is year, month, day. The error is the
    // position of the offending field, not of the date part: in order 1, 29 2 91 fails at field 1,
    // the day. Years below 20 are refused. Parts are stored even when wrong, limited to 255 so
    // that 257 cannot pass as month 1.
    const Case cases[] = {
        {0, "2", "29", "91", 2, 2, 29, 91},   {0, "2", "29", "92", 0, 2, 29, 92},
        {0, "1", "1", "19", 3, 1, 1, 19},     {0, "1", "1", "20", 0, 1, 1, 20},
        {0, "13", "1", "90", 1, 13, 1, 90},   {0, "0", "1", "90", 1, 0, 1, 90},
        {0, "4", "31", "90", 2, 4, 31, 90},   {0, "4", "0", "90", 2, 4, 0, 90},
        {0, "12.6", " 3", "90.4", 1, 13, 3, 90},  // nearest integers
        {0, "-5", "3", "90", 1, 0, 3, 90},    // a negative part is blanked
        {0, "1", "1", "256", 3, 1, 1, 255},   // does not fit a byte
        {0, "257", "1", "90", 1, 255, 1, 90}, // would wrap to month 1
        {0, "1", "1", "99999", 3, 1, 1, 255},
        {1, "29", "2", "91", 1, 2, 29, 91},   {1, "31", "12", "99", 0, 12, 31, 99},
        {1, "1", "13", "90", 2, 13, 1, 90},   {2, "92", "2", "29", 0, 2, 29, 92},
        {2, "91", "2", "29", 3, 2, 29, 91},   {2, "19", "2", "1", 1, 2, 1, 19},
    };
    for (const auto& c : cases) {
        settings.dateOrder = c.order;
        setFields(c.a, c.b, c.c);
        // A nonzero error on entry asks for a silent check: the result is only returned and no
        // form runs. With 0 on entry a bad date opens the form.
        int error = 99;
        dateFromFields(error, 1, 2, 3);
        const std::string input = std::to_string(c.order) + ": " + c.a + " " + c.b + " " + c.c;
        EXPECT_EQ(error, c.error) << input;
        EXPECT_EQ(dataFiles.workRecord.month, c.month) << input;
        EXPECT_EQ(dataFiles.workRecord.day, c.day) << input;
        EXPECT_EQ(dataFiles.workRecord.year, c.year) << input;
    }
    // A wrong but nonnegative entry keeps its text; this is field 1 of the last case.
    EXPECT_EQ(form.fieldText[1], "19");
    // The order is still 2 from the last case, so these are year, month and day. Only the negative
    // texts are blanked; 90 stays, although it is no valid day.
    setFields("-1", "-2", "90");
    int error = 99;
    dateFromFields(error, 1, 2, 3);
    EXPECT_EQ(form.fieldText[1], " ");
    EXPECT_EQ(form.fieldText[2], " ");
    EXPECT_EQ(form.fieldText[3], "90");
}

TEST_F(DateFields, BadDateRunsTheFormAgainAtTheField) {
    setFields("2", "30", "90");
    int error = 0;
    EXPECT_THROW(dateFromFields(error, 1, 2, 3), platform::KeyScriptEnded);  // the form waits
    EXPECT_NE(platform::screenRow(25).find("BAD DATE"), std::string::npos) << platform::screenRow(25);

    // Escape leaves the form with the date uncorrected, so the error still names field 2.
    console->type("<Esc>");
    error = 0;
    dateFromFields(error, 1, 2, 3);
    EXPECT_EQ(error, 2);

    setFields("2", "28", "90");
    error = 0;
    dateFromFields(error, 1, 2, 3);  // a good date runs no form (no keys left)
    EXPECT_EQ(error, 0);
}

TEST_F(DataFiles, OutOfOrderNoticeWaitsAndRestoresTheScreen) {
    PutText("underneath", 9, 17, 0, 1);
    EXPECT_THROW(outOfOrderNotice(), platform::KeyScriptEnded);
    EXPECT_EQ(screenText(9, 17, 31), "RECORDS ARE OUT OF ORDER. SORT!");

    // The thrown wait left the notice on the screen, so the second part starts with fresh state
    // and a new console, and the fixture's pointer must follow it.
    resetProgramState();
    console = &platform::installMemoryConsole();
    PutText("underneath", 9, 17, 0, 1);
    console->type("x");
    outOfOrderNotice();
    EXPECT_EQ(screenText(9, 17, 10), "underneath");
    // The notice must use up exactly the one key it waited for.
    EXPECT_TRUE(console->keys.empty());
}

}  // namespace
}  // namespace qv
