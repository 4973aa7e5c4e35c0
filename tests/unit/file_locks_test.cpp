// Two copies of the program on the same files: every function that changes
// a file holds its lock for the whole change and every walk holds a shared
// one; a copy that cannot get a lock is told at once in the error box and
// writes nothing. The "other copy" is a real second process holding a lock.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "data/data_files.h"
#include "data/record.h"
#include "exchange/export_data.h"
#include "exchange/import_data.h"
#include "exchange/transfer_data.h"
#include "frame/error_traps.h"
#include "frame/program_state.h"
#include "platform/files.h"
#include "exchange_test_support.h"
#include "fault_test_support.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using platform::Lock;
using test::LockedByAnotherProgram;
using test::makeRecord;

std::vector<record> ledger(int count, int firstCheck = 100) {
    std::vector<record> out;
    for (int i = 0; i < count; ++i)
        out.push_back(makeRecord({.kind = 'C', .month = 1 + i % 12, .day = 1 + i % 28, .year = 91, .amount = 10.0 + i,
                                  .payee = "Payee " + std::to_string(firstCheck + i), .group = 1,
                                  .check = static_cast<float>(firstCheck + i)}));
    return out;
}

std::string importFile(const std::vector<record>& records) {
    std::string text;
    for (const record& r : records) text += exportLine(r, true, false);
    return text;
}

TEST(FileLocks, LocksOfAnotherProgram) {
    char pattern[] = "/tmp/qvlocks-XXXXXX";
    const fs::path dir = ::mkdtemp(pattern);
    const std::string path = (dir / "7CHECK1.DAT").string();
    test::ProgramFixture::writeFile(path, std::string(3 * kRecordLength, 'x'));
    struct Case {
        const char* other;  // what the other program holds
        Lock wanted;
        int expected;
    };
    const Case cases[] = {
        {"nothing", Lock::Shared, 0},          {"nothing", Lock::Exclusive, 0},
        {"shared", Lock::Shared, 0},           {"shared", Lock::Exclusive, platform::kFileInUse},
        {"exclusive", Lock::Shared, platform::kFileInUse}, {"exclusive", Lock::Exclusive, platform::kFileInUse},
    };
    for (const Case& c : cases) {
        const std::string other = c.other;
        std::unique_ptr<LockedByAnotherProgram> holder;
        if (other != "nothing") holder = std::make_unique<LockedByAnotherProgram>(path, other == "exclusive");
        ASSERT_TRUE(!holder || holder->holds()) << c.other;
        platform::File file;
        ASSERT_EQ(platform::openFile(file, path, platform::OpenMode::Random, kRecordLength), 0);
        EXPECT_EQ(platform::lockFile(file, c.wanted), c.expected)
            << "other holds " << c.other << ", wanted " << (c.wanted == Lock::Shared ? "shared" : "exclusive");
        if (holder) {
            // The kernel drops the lock of a program that is killed.
            holder->end();
            EXPECT_EQ(platform::lockFile(file, c.wanted), 0) << "after the other ended, " << c.other;
        }
        platform::closeFile(file);
    }

    // A missing random file: a shared lock has nothing to cover, an
    // exclusive one creates the file so that it covers it.
    const std::string missing = (dir / "7CHECK2.DAT").string();
    platform::File file;
    ASSERT_EQ(platform::openFile(file, missing, platform::OpenMode::Random, kRecordLength), 0);
    EXPECT_EQ(platform::lockFile(file, Lock::Shared), 0);
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(platform::lockFile(file, Lock::Exclusive), 0);
    EXPECT_TRUE(fs::exists(missing));
    EXPECT_TRUE(file.createdHere);
    {
        LockedByAnotherProgram other(missing, false);
        EXPECT_FALSE(other.holds()) << "the lock stands while the file is open";
    }
    platform::closeFile(file);

    // A file that another program holds is not replaced under it.
    const std::string macro = (dir / "A.CGM").string();
    test::ProgramFixture::writeFile(macro, "old");
    {
        LockedByAnotherProgram other(macro, false);
        ASSERT_TRUE(other.holds());
        EXPECT_EQ(platform::replaceFile(macro, "new"), platform::kFileInUse);
        EXPECT_EQ(test::ProgramFixture::readFile(macro), "old");
    }
    EXPECT_EQ(platform::replaceFile(macro, "new"), 0);
    EXPECT_EQ(test::ProgramFixture::readFile(macro), "new");
    fs::remove_all(dir);
}

struct FileLocksOfFunctions : test::ExchangeFixture {
    test::WatchingConsole* watch = nullptr;

    void SetUp() override {
        ExchangeFixture::SetUp();
        watch = &test::installWatchingConsole();
        console = watch;
    }
    static std::string startImage() {
        std::string image(kRecordLength, '\x11');
        image[0] = 26;
        return image;
    }
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> out;
        for (const auto& entry : fs::recursive_directory_iterator("."))
            if (entry.is_regular_file()) out[entry.path().string()] = readFile(entry.path().string());
        return out;
    }
};

// A record written outside a function's lock (a check marked printed) takes
// the lock for that write: refused while another program reads the file.
TEST_F(FileLocksOfFunctions, ARecordWriteWaitsForNoOne) {
    writeFile("7CHECK1.DAT", test::dataImage(ledger(3)));
    const std::string before = readFile("7CHECK1.DAT");
    TrapScope trap(Trap::File);
    ASSERT_TRUE(openDataFile(1, 1));
    ASSERT_EQ(readWorkRecord(4), 0);
    g.workRecord.printMark = 'y';
    {
        LockedByAnotherProgram other("7CHECK1.DAT", false);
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
    EXPECT_EQ(g.files[2].lock, Lock::None) << "the write's own lock is let go";
}

// Each function against another copy that holds one of its files: the error
// box at once, back to the menu, and no file changed. Once the other copy
// has ended, the same keys do the work.
TEST_F(FileLocksOfFunctions, AFileInUseByAnotherCopy) {
    fs::create_directories("archive");
    auto importKeys = [] { return test::formKeys(FieldTable::Import, {{5, "IN.TXT"}}); };
    auto exportKeys = [](std::string erase) {
        return test::formKeys(FieldTable::Export,
                              {{5, "OUT.TXT"}, {6, "ALL"}, {12, erase}, {13, "1"}, {14, "99999"}});
    };
    auto moveKeys = [] {
        return test::formKeys(FieldTable::Transfer,
                              {{3, "1"}, {4, "archive"}, {5, "ALL"}, {11, "Y"}, {12, "1"}, {13, "99999"}});
    };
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
        {"move into an archive the other appends to", TransferData, moveKeys(), "archive/7CHECK1.DAT", true},
        {"move from a file the other reads", TransferData, moveKeys(), "7CHECK1.DAT", false},
        {"export and delete from a file the other reads", ExportData, exportKeys("Y"), "7CHECK1.DAT", false},
        {"export from a file the other changes", ExportData, exportKeys("N"), "7CHECK1.DAT", true},
    };
    for (const Case& c : cases) {
        writeFile("7CHECK1.DAT", test::dataImage(ledger(4)));
        writeFile("7INITC1.DAT", startImage());
        writeFile("archive/7CHECK1.DAT", test::dataImage(ledger(2, 500)));
        writeFile("IN.TXT", importFile(ledger(3, 800)));
        fs::remove("OUT.TXT");
        const auto before = files();
        {
            LockedByAnotherProgram other(c.held, c.exclusive);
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
    LockedByAnotherProgram reader("7CHECK1.DAT", false);
    ASSERT_TRUE(reader.holds());
    fs::remove("OUT.TXT");
    EXPECT_EQ(run(ExportData, exportKeys("N")), "returned");
    EXPECT_EQ(readFile("OUT.TXT"), importFile(test::recordsOf(readFile("7CHECK1.DAT"))));
}

}  // namespace
}  // namespace qv
