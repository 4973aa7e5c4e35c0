// Export, import and transfer under faults: a destination that is a link to
// /dev/full, a disk that fills up in the middle of a record, a read-only
// data directory or data file, inputs that never end, another copy of the
// program holding a file (a real second process), and a data file cut short
// or deleted by another program while the function waits for a key. The message of the error table shows,
// the program goes on, and every data file keeps whole records.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/error_traps.h"
#include "data/data_files.h"
#include "data/move_journal.h"
#include "data/record.h"
#include "exchange/exchange_screen.h"
#include "exchange/export_data.h"
#include "exchange/import_data.h"
#include "exchange/transfer_data.h"
#include "exchange_test_support.h"
#include "fault_test_support.h"
#include "platform/files.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::makeRecord;

const std::string kInvalidFileData = "INVALID FILE DATA, RETRY";

std::vector<record> ledger(int count, int firstCheck = 100) {
    std::vector<record> out;
    for (int i = 0; i < count; ++i)
        out.push_back(makeRecord({.kind = i % 3 == 1 ? 'D' : 'C', .month = 1 + i % 12, .day = 1 + i % 28, .year = 91,
                                  .amount = 10.0 + i, .payee = "Payee " + std::to_string(i), .group = 1 + i % 4,
                                  .check = static_cast<float>(firstCheck + i)}));
    return out;
}

// A delimited checking line of the export for each record.
std::string importFile(const std::vector<record>& records) {
    std::string text;
    for (const record& r : records) text += exportLine(r, true, false);
    return text;
}

// What an import stores for a line: the printed mark "N" and its record number.
record imported(record r, long number) {
    r.quantity = static_cast<double>(number);
    r.printMark = 'N';
    r.markB = r.kind == 'P' || r.kind == 'R' || r.kind == 'O' ? 'Y' : 'N';
    return r;
}

record deleted(record r) {
    r.kind = 'Z';
    r.month = r.day = r.year = 0;
    r.markA = r.markB = 'N';
    r.amount = 0;
    r.groupNumber = 0;
    r.checkNumber = 0;
    r.payee.assign(kPayeeLength, ' ');
    return r;
}

std::string startImage() {
    std::string image(kRecordLength, '\x11');
    image[0] = 26;
    return image;
}

struct FaultExchange : test::ExchangeFixture {
    test::WatchingConsole* watch = nullptr;

    void SetUp() override {
        ExchangeFixture::SetUp();
        watch = &test::installWatchingConsole();
        console = watch;
    }
    void TearDown() override {
        platform::failWriteAfter(0);
        platform::failOpenForWrite(0);
        platform::gatherLimit(0);
        ExchangeFixture::TearDown();
    }
    // Every file below the directory with its bytes.
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> out;
        for (const auto& entry : fs::recursive_directory_iterator("."))
            if (entry.is_regular_file()) out[entry.path().string()] = readFile(entry.path().string());
        return out;
    }
    static std::string importKeys(std::map<int, std::string> texts = {}) {
        texts.emplace(5, "IN.TXT");
        return test::formKeys(FieldTable::Import, texts);
    }
    static std::string exportKeys(std::map<int, std::string> texts) {
        texts.emplace(5, "OUT.TXT");
        texts.emplace(13, "1");
        texts.emplace(14, "99999");
        return test::formKeys(FieldTable::Export, texts);
    }
    static std::string transferKeys(std::map<int, std::string> texts) {
        texts.emplace(12, "1");
        texts.emplace(13, "99999");
        return test::formKeys(FieldTable::Transfer, texts);
    }
};

// A failed export leaves no half export under its name, and a link stays a
// link: one to a device is left alone, and the file that one to a file
// leads to keeps the older export it held.
TEST_F(FaultExchange, ExportThroughALinkToAFullDevice) {
    const std::string source = test::dataImage(ledger(40));
    writeFile("7CHECK1.DAT", source);
    fs::create_symlink("/dev/full", "OUT.TXT");
    EXPECT_EQ(run(ExportData, exportKeys({{6, "ALL"}, {12, "Y"}}) + "x"), "menu");
    EXPECT_TRUE(watch->shown(test::kDiskFull));
    EXPECT_EQ(readFile("7CHECK1.DAT"), source) << "the move deleted nothing";
    ASSERT_TRUE(fs::is_symlink("OUT.TXT")) << "the link to the device stays";
    EXPECT_EQ(fs::read_symlink("OUT.TXT"), "/dev/full");

    fs::remove("OUT.TXT");
    fs::create_directories("shared");
    writeFile("shared/REAL.TXT", "an older export");
    fs::create_symlink("shared/REAL.TXT", "OUT.TXT");
    std::string result;
    {
        test::FileSizeLimit limit(1000);
        result = run(ExportData, exportKeys({{6, "ALL"}, {12, "Y"}}) + "x");
    }
    EXPECT_EQ(result, "menu");
    EXPECT_EQ(readFile("7CHECK1.DAT"), source);
    EXPECT_TRUE(fs::is_symlink("OUT.TXT"));
    EXPECT_EQ(readFile("shared/REAL.TXT"), "an older export") << "no half export where the link leads";

    ASSERT_EQ(run(ExportData, exportKeys({{6, "ALL"}})), "returned") << "the next export goes through the link";
    EXPECT_EQ(readFile("shared/REAL.TXT"), importFile(ledger(40)));
}

// The n-th write of the import fails half-way, as on a disk that fills up:
// the records stored before it stay (of the block that failed, the whole
// ones that reached the disk), none is left half, and the start record is
// written whole or not at all.
TEST_F(FaultExchange, ImportOnADiskThatFillsUpMidRecord) {
    const std::vector<record> old = ledger(2, 10);
    const std::vector<record> lines = ledger(6);
    writeFile("IN.TXT", importFile(lines));
    // Blocks of two records: three block writes, then the start record.
    platform::gatherLimit(2 * kRecordLength);
    for (bool existing : {false, true}) {
        for (int n = 1; n <= 4; ++n) {
            const std::string what = (existing ? "into 2 records, write " : "into no file, write ") + std::to_string(n);
            fs::remove("7CHECK1.DAT");
            if (existing) writeFile("7CHECK1.DAT", test::dataImage(old));
            writeFile("7INITC1.DAT", startImage());
            watch->boxes.clear();
            platform::failWriteAfter(n);
            // A record that fails ends the import; the start record's failure
            // is shown under the file trap, and the import ends after it.
            EXPECT_EQ(run(ImportData, importKeys() + "x"), n <= 3 ? "menu" : "returned") << what;
            platform::failWriteAfter(0);
            EXPECT_TRUE(watch->shown(test::kDiskFull)) << what;

            const std::string image = fs::exists("7CHECK1.DAT") ? readFile("7CHECK1.DAT") : "";
            ASSERT_TRUE(test::wholeRecords(image)) << what << ": " << image.size() << " bytes";
            std::vector<record> expected = existing ? old : std::vector<record>{};
            const long first = static_cast<long>(expected.size()) + 3;
            // Half of the failing block is its first record.
            for (int i = 0; i < std::min(2 * (n - 1) + 1, 6); ++i) expected.push_back(imported(lines[i], first + i));
            EXPECT_EQ(test::described(test::recordsOf(image)), test::described(expected)) << what;
            EXPECT_EQ(readFile("7INITC1.DAT"), startImage()) << what << ": the start record is not written half";
        }
    }
}

// A block lost to a full disk takes a split group's main record with it:
// the group's parts already on the disk are deleted, not left without it.
TEST_F(FaultExchange, ASplitGroupWhoseMainRecordWasLost) {
    writeFile("IN.TXT", "\"C\",3,1,91,7,\"N\",\"N\",1,1,\"Before\",5,\"\"\r\n"
                        "\"S\",3,2,91,8,\"N\",\"N\",1,1,\"Part one\",10,\"C\"\r\n"
                        "\"S\",3,2,91,8,\"N\",\"N\",2,1,\"Part two\",20,\"C\"\r\n"
                        "\"S\",3,2,91,8,\"N\",\"N\",3,1,\"Part three\",30,\"C\"\r\n"
                        "\"C\",3,2,91,8,\"N\",\"N\",0,1,\"Main\",0,\"\"\r\n"
                        "\"D\",3,3,91,0,\"N\",\"N\",4,1,\"After\",5,\"\"\r\n");
    writeFile("7INITC1.DAT", startImage());
    // The first block (the check and the parts) fits, the second not.
    platform::gatherLimit(4 * kRecordLength);
    std::string result;
    {
        test::FileSizeLimit limit(6 * kRecordLength + 30);
        result = run(ImportData, importKeys() + "x");
    }
    EXPECT_EQ(result, "menu");
    EXPECT_TRUE(watch->shown(test::kDiskFull));
    const std::vector<record> stored = test::recordsOf(readFile("7CHECK1.DAT"));
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[0].kind, 'C');
    for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(stored[i].kind, 'Z') << "part " << i;
    EXPECT_EQ(readFile("7INITC1.DAT"), startImage());
}

// The n-th write of a move fails half-way: while the copies or the journal
// are written the destination takes them all back; while the source records
// are deleted, each is deleted whole or kept whole, every record deleted has
// its copy, and the journal left finishes the move at the next open.
TEST_F(FaultExchange, MoveOnADiskThatFillsUpMidRecord) {
    fs::create_directories("archive");
    const std::vector<record> source = ledger(5);
    const std::vector<record> kept = ledger(2, 500);
    // Copies in blocks of two records (three writes), the journal, then five
    // deletions.
    platform::gatherLimit(2 * kRecordLength);
    for (int n = 1; n <= 8; ++n) {
        const std::string what = "write " + std::to_string(n);
        writeFile("7CHECK1.DAT", test::dataImage(source));
        writeFile("archive/7CHECK1.DAT", test::dataImage(kept));
        watch->boxes.clear();
        platform::failWriteAfter(n);
        EXPECT_EQ(run(TransferData, transferKeys({{3, "1"}, {4, "archive"}, {5, "ALL"}, {11, "Y"}}) + "x"), "menu")
            << what;
        platform::failWriteAfter(0);
        EXPECT_TRUE(watch->shown(test::kDiskFull)) << what;

        const std::string from = readFile("7CHECK1.DAT");
        const std::string to = readFile("archive/7CHECK1.DAT");
        ASSERT_TRUE(test::wholeRecords(from) && test::wholeRecords(to)) << what;
        std::vector<record> expectedTo = kept;
        std::vector<record> expectedFrom = source;
        if (n > 4) {
            expectedTo.insert(expectedTo.end(), source.begin(), source.end());
            for (int i = 0; i < n - 5; ++i) expectedFrom[static_cast<std::size_t>(i)] = deleted(source[i]);
        }
        EXPECT_EQ(test::described(test::recordsOf(to)), test::described(expectedTo)) << what;
        EXPECT_EQ(test::described(test::recordsOf(from)), test::described(expectedFrom)) << what;
        ASSERT_EQ(fs::exists("7CHECK1.JNL"), n > 4) << what;
        if (n <= 4) continue;
        EXPECT_EQ(finishInterruptedMove("7CHECK1.DAT").outcome, MoveRecovery::Finished) << what;
        for (record& r : expectedFrom) r = deleted(r);
        EXPECT_EQ(test::described(test::recordsOf(readFile("7CHECK1.DAT"))), test::described(expectedFrom)) << what;
        EXPECT_FALSE(fs::exists("7CHECK1.JNL")) << what;
    }
}

// A real full disk (a small file system of its own): the import keeps the
// whole records it stored, the move takes back what it appended and deletes
// nothing, the export leaves no half file; the disk-full box every time.
TEST_F(FaultExchange, AFullFileSystem) {
    if (!test::privateMounts()) GTEST_SKIP() << "no mounts here; the seam tests cover a disk that fills up";
    const std::vector<record> many = ledger(1500);  // 96 KB of records
    writeFile("IN.TXT", importFile(many));
    writeFile("7CHECK1.DAT", test::dataImage(many));
    const std::string source = readFile("7CHECK1.DAT");
    struct Case {
        const char* what;
        void (*function)();
        std::string keys;
    };
    const Case cases[] = {
        {"import into it", ImportData, importKeys({{2, "small"}})},
        {"move into it", TransferData, transferKeys({{3, "1"}, {4, "small"}, {5, "ALL"}, {11, "Y"}})},
        {"export into it", ExportData, exportKeys({{4, "small"}, {6, "ALL"}, {12, "Y"}})},
    };
    for (const Case& c : cases) {
        test::SmallFileSystem small("small", 64 * 1024);
        ASSERT_TRUE(small.mounted) << c.what;
        // The archive and the receiving file hold two records, and a start record.
        writeFile("small/7CHECK1.DAT", test::dataImage(ledger(2, 700)));
        writeFile("small/7INITC1.DAT", startImage());
        watch->boxes.clear();
        EXPECT_EQ(run(c.function, c.keys + "x"), "menu") << c.what;
        EXPECT_TRUE(watch->shown(test::kDiskFull)) << c.what;
        EXPECT_EQ(readFile("7CHECK1.DAT"), source) << c.what << ": the source keeps every record";
        EXPECT_EQ(readFile("small/7INITC1.DAT"), startImage()) << c.what;
        const std::string there = readFile("small/7CHECK1.DAT");
        ASSERT_TRUE(test::wholeRecords(there)) << c.what << ": " << there.size() << " bytes";
        std::vector<record> expected = ledger(2, 700);
        if (c.function == ImportData) {
            const auto stored = test::recordsOf(there);
            ASSERT_GT(stored.size(), 2u) << c.what;
            for (std::size_t i = 2; i < stored.size(); ++i) expected.push_back(imported(many[i - 2], static_cast<long>(i) + 3));
        }
        EXPECT_EQ(test::described(test::recordsOf(there)), test::described(expected)) << c.what;
        EXPECT_FALSE(fs::exists("small/OUT.TXT")) << c.what;
    }
}

// A read-only data directory takes no new file: each function says so at
// its path field and goes on, and nothing changes.
TEST_F(FaultExchange, ReadOnlyDataDirectory) {
    fs::create_directories("archive");
    writeFile("7CHECK1.DAT", test::dataImage(ledger(4)));
    writeFile("archive/7CHECK1.DAT", test::dataImage(ledger(1)));
    writeFile("IN.TXT", importFile(ledger(3)));
    const std::string data = readFile("7CHECK1.DAT");
    struct Case {
        const char* what;
        void (*function)();
        std::string keys;
        int field;
    };
    const Case cases[] = {
        {"import into it", ImportData, importKeys(), 2},
        {"export and delete from it", ExportData, exportKeys({{6, "ALL"}, {12, "Y"}}), 2},
        {"move from it", TransferData, transferKeys({{3, "1"}, {4, "archive"}, {5, "ALL"}, {11, "Y"}}), 2},
    };
    test::ReadOnlyDirectory readOnly(directory);
    RecordProperty("read_only_directory", readOnly.way());
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.function, c.keys), "waiting") << c.what << " (" << readOnly.way() << ")";
        EXPECT_EQ(statusMessage(), "BAD PATH") << c.what;
        EXPECT_EQ(cursorField(), c.field) << c.what;
        EXPECT_EQ(run(c.function, c.keys + "<Esc>"), "returned") << c.what;
        EXPECT_EQ(readFile("7CHECK1.DAT"), data) << c.what;
    }
    EXPECT_FALSE(fs::exists("OUT.TXT"));
    EXPECT_FALSE(fs::exists("ERASE.ME"));
}

// Another program cuts the receiving file short (inside a record) or deletes
// it while the import waits in its data-error dialog. The import must then
// neither leave a gap of zero records nor write into a file no longer there:
// it stops with the error box, and the start record is not written.
TEST_F(FaultExchange, ReceivingFileCutOrDeletedDuringTheDialog) {
    std::vector<record> lines = ledger(4);
    lines[1].month = 13;  // the dialog stops at line 2
    writeFile("IN.TXT", importFile(lines));
    struct Case {
        const char* what;
        std::function<void()> change;
        std::size_t size;  // of 7CHECK1.DAT afterwards, 0 when it is gone
    };
    const Case cases[] = {
        {"cut inside record 4", [] { fs::resize_file("7CHECK1.DAT", 3 * kRecordLength + 20); },
         3 * kRecordLength + 20},
        {"cut to record 3", [] { fs::resize_file("7CHECK1.DAT", 3 * kRecordLength); }, 3 * kRecordLength},
        {"deleted", [] { fs::remove("7CHECK1.DAT"); }, 0},
    };
    for (const Case& c : cases) {
        writeFile("7CHECK1.DAT", test::dataImage(ledger(3, 900)));
        writeFile("7INITC1.DAT", startImage());
        watch->boxes.clear();
        watch->trigger = "Data error in input record 2";
        watch->action = c.change;
        EXPECT_EQ(run(ImportData, importKeys() + "Sx"), "menu") << c.what;
        EXPECT_TRUE(watch->shown(kInvalidFileData)) << c.what;
        EXPECT_EQ(fs::exists("7CHECK1.DAT") ? fs::file_size("7CHECK1.DAT") : 0u, c.size) << c.what;
        for (const record& r : test::recordsOf(fs::exists("7CHECK1.DAT") ? readFile("7CHECK1.DAT") : ""))
            EXPECT_NE(r.kind, '\0') << c.what << ": no record of zeros";
        EXPECT_EQ(readFile("7INITC1.DAT"), startImage()) << c.what;
    }
}

// The exchange screen opens the source again after every pass of its form,
// so a source cut short while the form waits is walked as it is then: only
// its whole records are moved, and nothing is written past its end.
TEST_F(FaultExchange, SourceCutWhileTheScreenWaits) {
    fs::create_directories("archive");
    const std::vector<record> source = ledger(5);
    writeFile("7CHECK1.DAT", test::dataImage(source));
    const long cut = 5 * kRecordLength + 30;  // records 3-5 whole, record 6 half
    watch->trigger = "MUST BE 1 TO 255";
    watch->action = [cut] { fs::resize_file("7CHECK1.DAT", static_cast<std::uintmax_t>(cut)); };
    // Group 999 shows the group list; the group is then corrected to ALL.
    const std::string keys =
        transferKeys({{3, "1"}, {4, "archive"}, {5, "ALL"}, {10, "999"}, {11, "Y"}}) + "x" + "ALL<End>";
    ASSERT_EQ(run(TransferData, keys), "returned");
    EXPECT_EQ(test::described(test::recordsOf(readFile("archive/7CHECK1.DAT"))),
              test::described({source[0], source[1], source[2]}));
    const std::string after = readFile("7CHECK1.DAT");
    EXPECT_EQ(after.size(), static_cast<std::size_t>(cut)) << "nothing written past the end";
    const auto left = test::recordsOf(after);
    ASSERT_EQ(left.size(), 3u);
    for (const record& r : left) EXPECT_EQ(r.kind, 'Z');
}

// A data file that the function would change but may only read: the error
// at its account field before anything is copied, and no file changed. A
// function that only reads it goes on.
TEST_F(FaultExchange, ReadOnlyDataFiles) {
    fs::create_directories("archive");
    writeFile("7CHECK1.DAT", test::dataImage(ledger(4)));
    writeFile("7INITC1.DAT", startImage());
    writeFile("archive/7CHECK1.DAT", test::dataImage(ledger(1)));
    writeFile("IN.TXT", importFile(ledger(3)));
    const std::string data = readFile("7CHECK1.DAT");
    const std::string archive = readFile("archive/7CHECK1.DAT");
    struct Case {
        const char* what;
        const char* readOnly;
        void (*function)();
        std::string keys;
        int field;  // 0: the function goes on
    };
    const std::string move = transferKeys({{3, "1"}, {4, "archive"}, {5, "ALL"}, {11, "Y"}});
    const Case cases[] = {
        {"import into it", "7CHECK1.DAT", ImportData, importKeys(), 1},
        {"import beside a read-only start file", "7INITC1.DAT", ImportData, importKeys(), 1},
        {"export and delete from it", "7CHECK1.DAT", ExportData, exportKeys({{6, "ALL"}, {12, "Y"}}), 1},
        {"move from it", "7CHECK1.DAT", TransferData, move, 1},
        {"move into it", "archive/7CHECK1.DAT", TransferData, move, 3},
        {"export from it", "7CHECK1.DAT", ExportData, exportKeys({{6, "ALL"}}), 0},
    };
    for (const Case& c : cases) {
        fs::remove("OUT.TXT");
        test::ReadOnlyFile readOnly(c.readOnly);
        if (!readOnly.made) GTEST_SKIP() << "no read-only file can be made here";
        if (c.field == 0) {
            EXPECT_EQ(run(c.function, c.keys), "returned") << c.what;
            EXPECT_TRUE(fs::exists("OUT.TXT")) << c.what;
            continue;
        }
        EXPECT_EQ(run(c.function, c.keys), "waiting") << c.what;
        EXPECT_EQ(statusMessage(), "READ-ONLY FILE") << c.what;
        EXPECT_EQ(cursorField(), c.field) << c.what;
        EXPECT_EQ(readFile("7CHECK1.DAT"), data) << c.what;
        EXPECT_EQ(readFile("7INITC1.DAT"), startImage()) << c.what;
        EXPECT_EQ(readFile("archive/7CHECK1.DAT"), archive) << c.what;
        EXPECT_FALSE(fs::exists("OUT.TXT")) << c.what;
    }
}

// Inputs that are no ordinary file: an import file that is a pipe or a link
// to an endless device is refused at its field at once, and a data file
// that is a pipe cannot be read: told at the account field.
TEST_F(FaultExchange, InputsThatAreNoOrdinaryFile) {
    ASSERT_EQ(::mkfifo("PIPE.TXT", 0644), 0);
    fs::create_symlink("/dev/zero", "ZERO.TXT");
    for (const char* name : {"PIPE.TXT", "ZERO.TXT"}) {
        EXPECT_EQ(run(ImportData, test::formKeys(FieldTable::Import, {{5, name}})), "waiting") << name;
        EXPECT_EQ(statusMessage(), "BAD FILE NAME") << name;
        EXPECT_EQ(cursorField(), 5) << name;
    }
    EXPECT_FALSE(fs::exists("7CHECK1.DAT")) << "the receiving file was not made";

    ASSERT_EQ(::mkfifo("7CHECK1.DAT", 0644), 0);
    writeFile("IN.TXT", importFile(ledger(2)));
    EXPECT_EQ(run(ImportData, importKeys()), "waiting");
    EXPECT_EQ(statusMessage(), "CAN'T READ FILE");
    EXPECT_EQ(cursorField(), 1);
    EXPECT_EQ(run(ExportData, exportKeys({{6, "ALL"}})), "waiting");
    EXPECT_EQ(statusMessage(), "CAN'T READ FILE");
    EXPECT_FALSE(fs::exists("OUT.TXT"));
}

// Esc typed while a long function works stops it as the function's own Esc
// does: the import keeps the records it stored (the start record is not
// written), the move and the export take back everything.
TEST_F(FaultExchange, EscWhileTheWorkGoesOn) {
    fs::create_directories("archive");
    const std::vector<record> many = ledger(1000);
    writeFile("IN.TXT", importFile(many));
    writeFile("7INITC1.DAT", startImage());
    // The first look at the keyboard finds nothing, the second Esc.
    console->keysDuringWork = {"", "\x1b"};
    EXPECT_EQ(run(ImportData, importKeys()), "returned");
    const auto stored = test::recordsOf(readFile("7CHECK1.DAT"));
    EXPECT_EQ(stored.size(), 1u) << "stopped at the second look, at line 2";
    EXPECT_EQ(readFile("7INITC1.DAT"), startImage());

    writeFile("7CHECK1.DAT", test::dataImage(many));
    const std::string source = readFile("7CHECK1.DAT");
    writeFile("archive/7CHECK1.DAT", test::dataImage(ledger(2, 700)));
    const std::string archive = readFile("archive/7CHECK1.DAT");
    writeFile("OUT.TXT", "an older export");
    struct Case {
        const char* what;
        void (*function)();
        std::string keys;
    };
    const Case cases[] = {
        {"move", TransferData, transferKeys({{3, "1"}, {4, "archive"}, {5, "ALL"}, {11, "Y"}})},
        {"move into a new file", TransferData, transferKeys({{3, "2"}, {4, "archive"}, {5, "ALL"}, {11, "Y"}})},
        {"export", ExportData, exportKeys({{6, "ALL"}, {12, "Y"}})},
    };
    for (const Case& c : cases) {
        console->keysDuringWork = {"", "\x1b"};
        EXPECT_EQ(run(c.function, c.keys), "returned") << c.what;
        EXPECT_EQ(readFile("7CHECK1.DAT"), source) << c.what;
        EXPECT_EQ(readFile("archive/7CHECK1.DAT"), archive) << c.what;
        EXPECT_FALSE(fs::exists("archive/7CHECK2.DAT")) << c.what;
        EXPECT_EQ(readFile("OUT.TXT"), "an older export") << c.what;
    }
}

// A move into a destination file that it creates, failing at its first
// write: no empty data file is left behind.
TEST_F(FaultExchange, AFailedMoveLeavesNoNewFile) {
    fs::create_directories("archive");
    writeFile("7CHECK1.DAT", test::dataImage(ledger(5)));
    const std::string source = readFile("7CHECK1.DAT");
    platform::failWriteAfter(1);
    EXPECT_EQ(run(TransferData, transferKeys({{3, "1"}, {4, "archive"}, {5, "ALL"}, {11, "Y"}}) + "x"), "menu");
    platform::failWriteAfter(0);
    EXPECT_TRUE(watch->shown(test::kDiskFull));
    EXPECT_FALSE(fs::exists("archive/7CHECK1.DAT"));
    EXPECT_EQ(readFile("7CHECK1.DAT"), source);
}

// A record written outside a function's lock (a check marked printed) takes
// the lock for that write: refused while another program reads the file.
TEST_F(FaultExchange, ARecordWriteWaitsForNoOne) {
    writeFile("7CHECK1.DAT", test::dataImage(ledger(3)));
    const std::string before = readFile("7CHECK1.DAT");
    TrapScope trap(Trap::File);
    ASSERT_TRUE(openDataFile(1, 1));
    ASSERT_EQ(readWorkRecord(4), 0);
    dataFiles.workRecord.printMark = 'y';
    {
        test::LockedByAnotherProgram other("7CHECK1.DAT", false);
        ASSERT_TRUE(other.holds());
        console->type("x");
        EXPECT_EQ(writeWorkRecord(4), platform::kFileInUse);
        EXPECT_TRUE(watch->shown(test::kFileInUse));
        ASSERT_EQ(watch->wholeBoxes.size(), 1u);
        EXPECT_EQ(watch->wholeBoxes[0].detail, "7CHECK1.DAT IS IN USE");
        EXPECT_EQ(readFile("7CHECK1.DAT"), before);
    }
    // The error closed every file, as its entry in the table says.
    ASSERT_TRUE(openDataFile(1, 1));
    EXPECT_EQ(writeWorkRecord(4), 0);
    EXPECT_EQ(dataFiles.files[2].lock, platform::Lock::None) << "the write's own lock is let go";
}

// Each function against another copy that holds one of its files: the error
// box at once, back to the menu, and no file changed. Once the other copy
// has ended, the same keys do the work.
TEST_F(FaultExchange, AFileInUseByAnotherCopy) {
    fs::create_directories("archive");
    const std::string move = transferKeys({{3, "1"}, {4, "archive"}, {5, "ALL"}, {11, "Y"}});
    const std::string exportAndDelete = exportKeys({{6, "ALL"}, {12, "Y"}});
    const std::string exportOnly = exportKeys({{6, "ALL"}});
    struct Case {
        const char* what;
        void (*function)();
        std::string keys;
        const char* held;
        bool exclusive;
    };
    const Case cases[] = {
        {"import while the other reads the file", ImportData, importKeys(), "7CHECK1.DAT", false},
        {"import while the other imports", ImportData, importKeys(), "7CHECK1.DAT", true},
        {"move into an archive the other appends to", TransferData, move, "archive/7CHECK1.DAT", true},
        {"move from a file the other reads", TransferData, move, "7CHECK1.DAT", false},
        {"export and delete from a file the other reads", ExportData, exportAndDelete, "7CHECK1.DAT", false},
        {"export from a file the other changes", ExportData, exportOnly, "7CHECK1.DAT", true},
    };
    for (const Case& c : cases) {
        writeFile("7CHECK1.DAT", test::dataImage(ledger(4)));
        writeFile("7INITC1.DAT", startImage());
        writeFile("archive/7CHECK1.DAT", test::dataImage(ledger(2, 500)));
        writeFile("IN.TXT", importFile(ledger(3, 800)));
        fs::remove("OUT.TXT");
        const auto before = files();
        {
            test::LockedByAnotherProgram other(c.held, c.exclusive);
            ASSERT_TRUE(other.holds()) << c.what;
            watch->boxes.clear();
            watch->wholeBoxes.clear();
            EXPECT_EQ(run(c.function, c.keys + "x"), "menu") << c.what;
            EXPECT_TRUE(watch->shown(test::kFileInUse)) << c.what;
            const std::string held = fs::path(c.held).filename().string();
            ASSERT_EQ(watch->wholeBoxes.size(), 1u) << c.what;
            EXPECT_EQ(watch->wholeBoxes[0].detail, held + " IS IN USE") << c.what;
            EXPECT_EQ(files(), before) << c.what << ": nothing written";
        }
        EXPECT_EQ(run(c.function, c.keys), "returned") << c.what << ", once the other has ended";
        EXPECT_NE(files(), before) << c.what;
    }

    // Two readers share the file.
    test::LockedByAnotherProgram reader("7CHECK1.DAT", false);
    ASSERT_TRUE(reader.holds());
    fs::remove("OUT.TXT");
    EXPECT_EQ(run(ExportData, exportOnly), "returned");
    EXPECT_EQ(readFile("OUT.TXT"), importFile(test::recordsOf(readFile("7CHECK1.DAT"))));
}

}  // namespace
}  // namespace qv
