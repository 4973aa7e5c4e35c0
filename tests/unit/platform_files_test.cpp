#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fault_test_support.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/memory_backend.h"
#include "platform/pdf_renderer.h"
#include "test_support.h"

namespace qv::platform {
namespace {

namespace fs = std::filesystem;

struct PlatformFiles : test::ProgramFixture {
    void TearDown() override {
        for (const char* v : {"QV7LPT1", "QV7LPT2", "QV7LPT3"}) unsetenv(v);
        ProgramFixture::TearDown();
    }

    static std::vector<std::string> lines(const std::string& contents) {
        writeFile("in.txt", contents);
        File f;
        EXPECT_EQ(openFile(f, "in.txt", OpenMode::Input), 0);
        std::vector<std::string> out;
        std::string line;
        while (readLine(f, line) == 0) out.push_back(line);
        EXPECT_EQ(readLine(f, line), 62);
        closeFile(f);
        return out;
    }
    static std::vector<std::string> items(const std::string& contents) {
        writeFile("in.txt", contents);
        File f;
        EXPECT_EQ(openFile(f, "in.txt", OpenMode::Input), 0);
        std::vector<std::string> out;
        std::string item;
        while (!endOfFile(f)) {
            EXPECT_EQ(readItem(f, item), 0);
            out.push_back(item);
        }
        EXPECT_EQ(readItem(f, item), 62);
        closeFile(f);
        return out;
    }
    static std::vector<std::string> filesHere() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(PlatformFiles, OpenErrorsAreTheSystemNumbers) {
    fs::create_directory("sub");
    writeFile("plain", "x");
    ASSERT_EQ(::mkfifo("fifo", 0644), 0);
    fs::create_symlink("/dev/zero", "zero");
    struct Case { std::string path; OpenMode mode; int expected; };
    const Case cases[] = {
        // Input that could block for ever or never end.
        {"fifo", OpenMode::Input, 64},
        {"zero", OpenMode::Input, 64},
        {"fifo", OpenMode::Random, 64},
        {"zero", OpenMode::Random, 64},
        {"missing.txt", OpenMode::Input, 53},
        {"sub/missing.txt", OpenMode::Input, 53},
        {"nodir/missing.txt", OpenMode::Input, 76},
        {"nodir/new.txt", OpenMode::Output, 76},
        {"plain/inside.txt", OpenMode::Input, 76},
        {"", OpenMode::Input, 64},
        {std::string(300, 'N'), OpenMode::Output, 64},
        {"sub", OpenMode::Input, 75},
        {"nodir/7CHECK1.DAT", OpenMode::Random, 76},
        {"SCRN:", OpenMode::Input, 54},
        {"LPT2:", OpenMode::Random, 54},
    };
    for (const auto& c : cases) {
        File f;
        EXPECT_EQ(openFile(f, c.path, c.mode, 64), c.expected) << c.path.substr(0, 40);
        EXPECT_FALSE(f.isOpen()) << c.path.substr(0, 40);
    }
}

TEST_F(PlatformFiles, ErrnoTable) {
    struct Case { int err; int expected; };
    const Case cases[] = {
        {ENOENT, 53}, {ENOTDIR, 76}, {ENAMETOOLONG, 64}, {EINVAL, 64}, {EACCES, 70},
        {EPERM, 70},  {EROFS, 70},   {ENOSPC, 61},       {EDQUOT, 61}, {EIO, 57},
        {EMFILE, 67}, {ENFILE, 67},  {ENXIO, 68},        {ENODEV, 68}, {EPIPE, 57}, {EPROTO, 57},
    };
    for (const auto& c : cases) EXPECT_EQ(errorNumberOf(c.err), c.expected) << "errno " << c.err;
}

TEST_F(PlatformFiles, WritingToAFullDeviceIsDiskFull) {
    File f;
    ASSERT_EQ(openFile(f, "/dev/full", OpenMode::Output), 0);
    EXPECT_EQ(writeText(f, "data\r\n"), 61);
    closeFile(f);
}

TEST_F(PlatformFiles, ReadLineAcceptsEveryLineEnd) {
    struct Case { std::string contents; std::vector<std::string> expected; };
    const Case cases[] = {
        {"", {}},
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"one\ntwo\n", {"one", "two"}},
        {"one\r\ntwo", {"one", "two"}},
        {"\r\n\n", {"", ""}},
        {"a\rb\r\n", {"a\rb"}},
        {"ends in cr\r", {"ends in cr\r"}},
        {"\"quoted, kept\"\r\n", {"\"quoted, kept\""}},
        {std::string("\xCD\xB3\x00z\n", 5), {std::string("\xCD\xB3\x00z", 4)}},
    };
    for (const auto& c : cases) EXPECT_EQ(lines(c.contents), c.expected) << testing::PrintToString(c.contents);
}

TEST_F(PlatformFiles, LineEndsAcrossReadChunks) {
    // Sequential input is read in 64 KiB chunks; the CR of a line end can be
    // the last byte of one chunk.
    const std::string first(65534, 'x');
    EXPECT_EQ(lines(first + "\n\r\nlast"), (std::vector<std::string>{first, "", "last"}));
    EXPECT_EQ(lines(first + "\n\rz\n"), (std::vector<std::string>{first, "\rz"}));
}

TEST_F(PlatformFiles, ReadItemSplitsLikeTheSystemsTextFiles) {
    struct Case { std::string contents; std::vector<std::string> expected; };
    const Case cases[] = {
        {"\"\",\"\",\"1:\",1,1\r\n15\r\n", {"", "", "1:", "1", "1", "15"}},
        {"\"a, b\",c\n", {"a, b", "c"}},
        {"  lead and trail   ,  x  \r\n", {"lead and trail", "x"}},
        {"\"q\"junk,next\r\n", {"q", "next"}},
        {"\"q\"   \r\nnext", {"q", "next"}},
        {"a,,b\n", {"a", "", "b"}},
        {"\"unclosed, to line end\r\nnext\r\n", {"unclosed, to line end", "next"}},
        {"last without end", {"last without end"}},
        {"-12.5,\"[MM/DD/YY]\"", {"-12.5", "[MM/DD/YY]"}},
    };
    for (const auto& c : cases) EXPECT_EQ(items(c.contents), c.expected) << testing::PrintToString(c.contents);
}

TEST_F(PlatformFiles, OverlongLinesAreCutAndMemoryStaysBounded) {
    const std::size_t huge = 10u * 1024 * 1024;
    writeFile("big.txt", std::string(huge, 'A') + "\r\n\"" + std::string(huge, 'B') + "\",after\r\nend\r\n");
    File f;
    ASSERT_EQ(openFile(f, "big.txt", OpenMode::Input), 0);
    std::string text;
    ASSERT_EQ(readLine(f, text), 0);
    EXPECT_EQ(text, std::string(65536, 'A'));
    EXPECT_LE(f.input.buffer.capacity(), 256u * 1024);
    ASSERT_EQ(readItem(f, text), 0);
    EXPECT_EQ(text, std::string(65536, 'B'));
    ASSERT_EQ(readItem(f, text), 0);
    EXPECT_EQ(text, "after");
    ASSERT_EQ(readLine(f, text), 0);
    EXPECT_EQ(text, "end");
    EXPECT_LE(f.input.buffer.capacity(), 256u * 1024);
    EXPECT_TRUE(endOfFile(f));
    closeFile(f);
}

// A caller that reads a long line is asked between blocks whether to go on.
TEST_F(PlatformFiles, ALongLineStopsWhenTheCallerSaysSo) {
    writeFile("big.txt", std::string(10u * 1024 * 1024, '\0'));
    static int asked;
    asked = 0;
    File f;
    ASSERT_EQ(openFile(f, "big.txt", OpenMode::Input), 0);
    std::string text;
    EXPECT_EQ(readLine(f, text, [] { return ++asked < 3; }), kStopped);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(text.size(), 65536u);
    closeFile(f);
}

// Staged output is the old file until it is committed whole; one never
// committed (closed, or its writer killed) leaves the old file and nothing
// else. A link to a file stays a link; a device is written directly.
TEST_F(PlatformFiles, StagedOutputTakesItsNameOnlyWhenWhole) {
    writeFile("OUT.TXT", "old");
    ::chmod("OUT.TXT", 0640);
    File f;
    ASSERT_EQ(openFile(f, "OUT.TXT", OpenMode::Staged), 0);
    ASSERT_EQ(writeText(f, "new lines\r\n"), 0);
    EXPECT_EQ(readFile("OUT.TXT"), "old");
    closeFile(f);
    EXPECT_EQ(readFile("OUT.TXT"), "old") << "not committed";
    EXPECT_EQ(filesHere(), std::vector<std::string>{"OUT.TXT"});

    const pid_t child = ::fork();
    if (child == 0) {
        File g;
        if (openFile(g, "OUT.TXT", OpenMode::Staged) != 0) ::_exit(1);
        for (int i = 0; i < 1000; ++i) writeText(g, std::string(1000, 'x'));
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(readFile("OUT.TXT"), "old") << "a killed writer";
    EXPECT_EQ(filesHere(), std::vector<std::string>{"OUT.TXT"});

    // The commit writes nothing of its own: the write after the data is
    // still the next one the fault seam counts.
    ASSERT_EQ(openFile(f, "OUT.TXT", OpenMode::Staged), 0);
    failWriteAfter(2);
    ASSERT_EQ(writeText(f, "new lines\r\n"), 0);
    ASSERT_EQ(commitFile(f), 0);
    EXPECT_EQ(writeText(f, "ab"), 61) << "the seam was left armed for this write";
    failWriteAfter(0);
    EXPECT_EQ(closeFile(f), 0);
    EXPECT_EQ(readFile("OUT.TXT"), "new lines\r\na") << "what went after the commit reached the file";
    EXPECT_EQ(fs::status("OUT.TXT").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(filesHere(), std::vector<std::string>{"OUT.TXT"});

    fs::create_directory("real");
    writeFile("real/R.TXT", "old");
    fs::create_symlink("real/R.TXT", "LINK.TXT");
    fs::create_symlink("/dev/null", "NULL.TXT");
    for (const char* name : {"LINK.TXT", "NULL.TXT"}) {
        ASSERT_EQ(openFile(f, name, OpenMode::Staged), 0) << name;
        ASSERT_EQ(writeText(f, "through"), 0) << name;
        ASSERT_EQ(commitFile(f), 0) << name;
        closeFile(f);
        EXPECT_TRUE(fs::is_symlink(name)) << name;
    }
    EXPECT_EQ(readFile("real/R.TXT"), "through");
}

// Locks against another program: shared ones go together, an exclusive one
// with none; the kernel drops them when that program is killed.
// What a failed output leaves is removed, but never a device: a file that
// happens to be named like one stays, as does a special file.
TEST_F(PlatformFiles, DiscardedOutputSparesDevices) {
    struct Case {
        const char* name;
        bool removed;
    };
    const Case cases[] = {{"OUT.TXT", true}, {"PRN", false}, {"lpt2:", false}, {"SCRN:", false}};
    for (const Case& c : cases) {
        writeFile(c.name, "half an export");
        EXPECT_EQ(discardOutput(c.name), 0) << c.name;
        EXPECT_EQ(fs::exists(c.name), !c.removed) << c.name;
    }
    fs::create_symlink("/dev/null", "NULL.TXT");
    EXPECT_EQ(discardOutput("NULL.TXT"), 0);
    EXPECT_TRUE(fs::exists("/dev/null"));
}

TEST_F(PlatformFiles, LocksOfAnotherProgram) {
    const std::string path = "7CHECK1.DAT";
    writeFile(path, std::string(3 * 64, 'x'));
    struct Case {
        const char* other;  // what the other program holds
        Lock wanted;
        int expected;
    };
    const Case cases[] = {
        {"nothing", Lock::Shared, 0},          {"nothing", Lock::Exclusive, 0},
        {"shared", Lock::Shared, 0},           {"shared", Lock::Exclusive, kFileInUse},
        {"exclusive", Lock::Shared, kFileInUse}, {"exclusive", Lock::Exclusive, kFileInUse},
    };
    for (const Case& c : cases) {
        const std::string other = c.other;
        std::unique_ptr<test::LockedByAnotherProgram> holder;
        if (other != "nothing") holder = std::make_unique<test::LockedByAnotherProgram>(path, other == "exclusive");
        ASSERT_TRUE(!holder || holder->holds()) << c.other;
        File file;
        ASSERT_EQ(openFile(file, path, OpenMode::Random, 64), 0);
        EXPECT_EQ(lockFile(file, c.wanted), c.expected)
            << "other holds " << c.other << ", wanted " << (c.wanted == Lock::Shared ? "shared" : "exclusive");
        if (holder) {
            // The kernel drops the lock of a program that is killed.
            holder->end();
            EXPECT_EQ(lockFile(file, c.wanted), 0) << "after the other ended, " << c.other;
        }
        closeFile(file);
    }

    // A missing random file: a shared lock has nothing to cover, an
    // exclusive one creates the file so that it covers it.
    const std::string missing = "7CHECK2.DAT";
    File file;
    ASSERT_EQ(openFile(file, missing, OpenMode::Random, 64), 0);
    EXPECT_EQ(lockFile(file, Lock::Shared), 0);
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(lockFile(file, Lock::Exclusive), 0);
    EXPECT_TRUE(fs::exists(missing));
    EXPECT_TRUE(file.records.createdHere);
    {
        test::LockedByAnotherProgram other(missing, false);
        EXPECT_FALSE(other.holds()) << "the lock stands while the file is open";
    }
    closeFile(file);

    // A file that another program holds is not replaced under it.
    const std::string macro = "A.CGM";
    writeFile(macro, "old");
    {
        test::LockedByAnotherProgram other(macro, false);
        ASSERT_TRUE(other.holds());
        EXPECT_EQ(replaceFile(macro, "new"), kFileInUse);
        EXPECT_EQ(readFile(macro), "old");
    }
    EXPECT_EQ(replaceFile(macro, "new"), 0);
    EXPECT_EQ(readFile(macro), "new");
}

TEST_F(PlatformFiles, RandomRecordsBeyondTheEndAndGaps) {
    File f;
    ASSERT_EQ(openFile(f, "7CHECK1.DAT", OpenMode::Random, 64), 0);
    EXPECT_TRUE(f.isOpen());
    EXPECT_FALSE(fileExists("7CHECK1.DAT")) << "a missing data file is created by the first write only";
    long long length = -1;
    EXPECT_EQ(fileLength(f, length), 0);
    EXPECT_EQ(length, 0);
    std::string bytes = "stale";
    EXPECT_EQ(readRecord(f, 3, bytes), 0);
    EXPECT_EQ(bytes, "");

    ASSERT_EQ(writeRecord(f, 5, std::string(64, 'R')), 0);
    EXPECT_EQ(fileLength(f, length), 0);
    EXPECT_EQ(length, 5 * 64);
    EXPECT_EQ(readRecord(f, 4, bytes), 0);
    EXPECT_EQ(bytes, std::string(64, '\0'));
    EXPECT_EQ(readRecord(f, 5, bytes), 0);
    EXPECT_EQ(bytes, std::string(64, 'R'));
    EXPECT_EQ(readRecord(f, 6, bytes), 0);
    EXPECT_EQ(bytes, "");
    EXPECT_EQ(readRecord(f, 0, bytes), 63);

    ASSERT_EQ(writeRecord(f, 2, "short"), 0);
    EXPECT_EQ(readRecord(f, 2, bytes), 0);
    EXPECT_EQ(bytes, "short" + std::string(59, '\0'));
    EXPECT_EQ(closeFile(f), 0);

    // A record cut short by the end of the file reads zero-filled.
    writeFile("7INVEST.DAT", std::string(64, 'a') + "tail");
    ASSERT_EQ(openFile(f, "7INVEST.DAT", OpenMode::Random, 64), 0);
    EXPECT_EQ(readRecord(f, 2, bytes), 0);
    EXPECT_EQ(bytes, "tail" + std::string(60, '\0'));
    closeFile(f);
}

// Read and write system calls of this process so far (/proc/self/io).
struct SystemCalls {
    long long reads = 0, writes = 0;
    static SystemCalls now() {
        SystemCalls c;
        std::ifstream io("/proc/self/io");
        std::string name;
        long long value = 0;
        while (io >> name >> value) {
            if (name == "syscr:") c.reads = value;
            if (name == "syscw:") c.writes = value;
        }
        return c;
    }
};

std::string numberedRecord(long n) {
    std::string r = "record " + std::to_string(n);
    r.resize(64, '.');
    return r;
}

// Under a lock a walk costs a read per 64 KiB block, appends are written
// in blocks, and every read and length through the handle sees what was
// written through it, gathered or not.
TEST_F(PlatformFiles, RecordBlocksUnderALock) {
    constexpr long kRecords = 3000;  // three blocks of reads
    std::string image;
    for (long n = 1; n <= kRecords; ++n) image += numberedRecord(n);
    writeFile("7CHECK1.DAT", image);
    File f;
    ASSERT_EQ(openFile(f, "7CHECK1.DAT", OpenMode::Random, 64), 0);
    ASSERT_EQ(lockFile(f, Lock::Exclusive), 0);
    std::string bytes;
    SystemCalls before = SystemCalls::now();
    for (long n = 1; n <= kRecords; ++n) {
        ASSERT_EQ(readRecord(f, n, bytes), 0);
        ASSERT_EQ(bytes, numberedRecord(n)) << n;
    }
    EXPECT_LE(SystemCalls::now().reads - before.reads, 8) << "a walk of " << kRecords << " records";

    // A write in place is seen by the block already read, and on the disk.
    ASSERT_EQ(writeRecord(f, 10, std::string(64, 'w')), 0);
    ASSERT_EQ(readRecord(f, 10, bytes), 0);
    EXPECT_EQ(bytes, std::string(64, 'w'));
    EXPECT_EQ(readFile("7CHECK1.DAT").substr(9 * 64, 64), std::string(64, 'w'));

    // Appends gathered: counted and read at once, on the disk in blocks.
    gatherAppends(f);
    before = SystemCalls::now();
    constexpr long kAppended = 1500;  // one full block of 1024 records and a rest
    for (long n = kRecords + 1; n <= kRecords + kAppended; ++n) ASSERT_EQ(writeRecord(f, n, numberedRecord(n)), 0);
    EXPECT_EQ(SystemCalls::now().writes - before.writes, 1) << "one full block went to the disk";
    long long length = 0;
    EXPECT_EQ(fileLength(f, length), 0);
    EXPECT_EQ(length, (kRecords + kAppended) * 64);
    EXPECT_EQ(readFile("7CHECK1.DAT").size(), static_cast<std::size_t>(kRecords + 1024) * 64);
    ASSERT_EQ(readRecord(f, kRecords + kAppended, bytes), 0);
    EXPECT_EQ(bytes, numberedRecord(kRecords + kAppended));
    ASSERT_EQ(writeRecord(f, kRecords + kAppended, std::string(64, 'g')), 0);  // over a gathered record
    ASSERT_EQ(readRecords(f, kRecords + kAppended - 1, 5, bytes), 0) << "a bulk read writes the block first";
    EXPECT_EQ(bytes, numberedRecord(kRecords + kAppended - 1) + std::string(64, 'g'));

    // Records gathered and then cut away never reach the disk.
    for (long n = kRecords + kAppended + 1; n <= kRecords + kAppended + 3; ++n)
        ASSERT_EQ(writeRecord(f, n, numberedRecord(n)), 0);
    before = SystemCalls::now();
    ASSERT_EQ(truncateFile(f, (kRecords + kAppended) * 64), 0);
    EXPECT_EQ(SystemCalls::now().writes, before.writes);
    EXPECT_EQ(fileLength(f, length), 0);
    EXPECT_EQ(length, (kRecords + kAppended) * 64);

    // Another program that cuts the file while records are gathered: the
    // block is not written after the cut.
    ASSERT_EQ(writeRecord(f, kRecords + kAppended + 1, numberedRecord(1)), 0);
    ASSERT_EQ(::truncate("7CHECK1.DAT", 64), 0);
    EXPECT_EQ(flushRecords(f), 63);
    EXPECT_EQ(readFile("7CHECK1.DAT").size(), 64u);

    // Unlocking writes what is gathered; without a lock every read asks the disk.
    ASSERT_EQ(lockFile(f, Lock::Exclusive), 0);
    gatherAppends(f);
    ASSERT_EQ(writeRecord(f, 2, numberedRecord(2)), 0);
    EXPECT_EQ(readFile("7CHECK1.DAT").size(), 64u);
    unlockFile(f);
    EXPECT_EQ(readFile("7CHECK1.DAT"), numberedRecord(1) + numberedRecord(2));
    writeFile("7CHECK1.DAT", std::string(128, 'o'));
    ASSERT_EQ(readRecord(f, 2, bytes), 0);
    EXPECT_EQ(bytes, std::string(64, 'o'));
    closeFile(f);
}

// A block that fails half-way keeps its whole records on the disk, cuts the
// half one and reports the error; a cut-off last record that the block was
// to replace comes back when none of it stayed.
TEST_F(PlatformFiles, AGatheredBlockThatFails) {
    struct Case {
        const char* what;
        std::string before;   // the file before the appends
        long first;           // the first record appended
        int records;          // appended, then flushed
        std::size_t kept;     // bytes of the file afterwards
    };
    const Case cases[] = {
        {"into an empty file", "", 1, 5, 2 * 64},  // half of 320 bytes: two whole records
        {"after two records", std::string(128, 'a'), 3, 4, 4 * 64},
        {"over a cut-off record", std::string(64, 'a') + "cut", 2, 1, 67},
    };
    for (const Case& c : cases) {
        writeFile("7CHECK1.DAT", c.before);
        File f;
        ASSERT_EQ(openFile(f, "7CHECK1.DAT", OpenMode::Random, 64), 0);
        ASSERT_EQ(lockFile(f, Lock::Exclusive), 0);
        gatherAppends(f);
        for (int i = 0; i < c.records; ++i) ASSERT_EQ(writeRecord(f, c.first + i, numberedRecord(c.first + i)), 0);
        failWriteAfter(1);
        EXPECT_EQ(flushRecords(f), 61) << c.what;
        failWriteAfter(0);
        const std::string after = readFile("7CHECK1.DAT");
        EXPECT_EQ(after.size(), c.kept) << c.what;
        EXPECT_EQ(after.substr(0, std::min(after.size(), c.before.size())), c.before.substr(0, after.size()))
            << c.what;
        long long length = 0;
        EXPECT_EQ(fileLength(f, length), 0);
        EXPECT_EQ(length, static_cast<long long>(c.kept)) << c.what;
        closeFile(f);
    }
}

TEST_F(PlatformFiles, OutputReplacesAppendAppends) {
    File f;
    ASSERT_EQ(openFile(f, "out.txt", OpenMode::Output), 0);
    ASSERT_EQ(writeText(f, "one\r\n"), 0);
    closeFile(f);
    ASSERT_EQ(openFile(f, "out.txt", OpenMode::Append), 0);
    ASSERT_EQ(writeText(f, "two\r\n"), 0);
    closeFile(f);
    EXPECT_EQ(readFile("out.txt"), "one\r\ntwo\r\n");
    ASSERT_EQ(openFile(f, "out.txt", OpenMode::Output), 0);
    closeFile(f);
    EXPECT_EQ(readFile("out.txt"), "");
    File in;
    ASSERT_EQ(openFile(in, "out.txt", OpenMode::Input), 0);
    EXPECT_EQ(writeText(in, "x"), 54);
    closeFile(in);
}

TEST_F(PlatformFiles, ReplaceFileLeavesNoTemporaryAndKeepsTheMode) {
    writeFile("CONFIG.QV7", "old");
    ::chmod("CONFIG.QV7", 0640);
    ASSERT_EQ(replaceFile("CONFIG.QV7", "new\r\n"), 0);
    EXPECT_EQ(readFile("CONFIG.QV7"), "new\r\n");
    EXPECT_EQ(filesHere(), std::vector<std::string>{"CONFIG.QV7"});
    struct stat st{};
    ASSERT_EQ(::stat("CONFIG.QV7", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    EXPECT_EQ(replaceFile("nodir/CONFIG.QV7", "x"), 76);
    // Renaming over a directory fails after the temporary was written.
    fs::create_directory("ADIR");
    fs::create_directory("ADIR/inside");
    EXPECT_NE(replaceFile("ADIR", "x"), 0);
    EXPECT_EQ(filesHere(), (std::vector<std::string>{"ADIR", "CONFIG.QV7"}));
}

TEST_F(PlatformFiles, DeleteExistsAndListing) {
    writeFile("B.CGM", "");
    writeFile("A.CGM", "");
    fs::create_directory("D");
    EXPECT_TRUE(fileExists("A.CGM"));
    EXPECT_FALSE(fileExists("D"));
    EXPECT_FALSE(fileExists("none"));
    std::vector<std::string> names;
    EXPECT_EQ(listDirectory("", names), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"A.CGM", "B.CGM", "D"}));
    EXPECT_EQ(listDirectory("D/", names), 0);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(listDirectory("nodir/", names), 76);
    EXPECT_EQ(deleteFile("A.CGM"), 0);
    EXPECT_FALSE(fileExists("A.CGM"));
    EXPECT_EQ(deleteFile("A.CGM"), 53);
    EXPECT_EQ(deleteFile("nodir/A.CGM"), 76);
}

TEST_F(PlatformFiles, ScreenDeviceWritesAtTheCursorAndScrolls) {
    File scrn;
    ASSERT_EQ(openFile(scrn, "scrn:", OpenMode::Output), 0);
    EXPECT_TRUE(scrn.kind == FileKind::Screen);
    screenBuffer().cursorRow = 24;
    screenBuffer().cursorColumn = 5;
    ASSERT_EQ(writeText(scrn, "AB\r\nCD\r\n"), 0);
    EXPECT_EQ(screenText(23, 5, 2), "AB") << "the screen scrolled up one row";
    EXPECT_EQ(screenText(24, 1, 2), "CD");
    EXPECT_EQ(screenRow(25), std::string(80, ' '));
    EXPECT_EQ(screenBuffer().cursorRow, 25);
    EXPECT_EQ(screenBuffer().cursorColumn, 1);
    EXPECT_EQ(screenBuffer().at(24, 1).attr, 7);

    // A full 80-character line followed by its line end takes one row.
    ASSERT_EQ(writeText(scrn, std::string(80, 'F') + "\r\nG"), 0);
    EXPECT_EQ(screenRow(24), std::string(80, 'F'));
    EXPECT_EQ(screenText(25, 1, 1), "G");
    ASSERT_EQ(writeText(scrn, std::string(80, 'H')), 0);
    EXPECT_EQ(screenText(24, 1, 2), "GH") << "a longer text runs on to the next row";
    EXPECT_EQ(screenText(25, 1, 2), "H ");
    closeFile(scrn);
}

TEST_F(PlatformFiles, PrinterDestinations) {
    struct Case { const char* device; const char* variable; std::string value; const char* file; };
    const Case cases[] = {
        {"PRN", "QV7LPT1", "printed.txt", "printed.txt"},
        {"lpt1:", "QV7LPT1", "printed.txt", "printed.txt"},
        {"LPT2", "QV7LPT2", "|cat >> 'piped out.txt'", "piped out.txt"},
        {"LPT3:", "QV7LPT3", "", "LPT3.PRN"},
    };
    for (const auto& c : cases) {
        if (c.value.empty()) {
            unsetenv(c.variable);
        } else {
            setenv(c.variable, c.value.c_str(), 1);
        }
        for (int copy = 0; copy < 2; ++copy) {
            File p;
            ASSERT_EQ(openFile(p, c.device, OpenMode::Output), 0) << c.device;
            ASSERT_EQ(writeText(p, std::string("\x1B@\xC9\r\n", 5)), 0) << c.device;
            EXPECT_EQ(closeFile(p), 0) << c.device;
        }
        EXPECT_EQ(readFile(c.file), std::string("\x1B@\xC9\r\n\x1B@\xC9\r\n", 10)) << c.device << " appends";
        fs::remove(c.file);
    }
}

TEST_F(PlatformFiles, PrinterCommandFailuresDoNotEndTheProgram) {
    setenv("QV7LPT1", "|exit 0", 1);
    File p;
    ASSERT_EQ(openFile(p, "PRN", OpenMode::Output), 0);
    int result = 0;
    for (int i = 0; i < 64 && result == 0; ++i) result = writeText(p, std::string(64 * 1024, 'x'));
    EXPECT_EQ(result, 57) << "a command that stopped reading is an I/O error";
    closeFile(p);

    setenv("QV7LPT1", "|no-such-printer-command-qv7", 1);
    ASSERT_EQ(openFile(p, "PRN", OpenMode::Output), 0);
    EXPECT_EQ(closeFile(p), 68);

    setenv("QV7LPT1", "nodir/printer", 1);
    EXPECT_EQ(openFile(p, "PRN", OpenMode::Output), 68);
}

// A printer command that does not take its input, or never ends: the waits
// ask keepWaiting, and its "stop" ends the command with all its shell
// started (the pid file's process is gone), as kStopped.
TEST_F(PlatformFiles, APrinterCommandThatNeverEndsCanBeStopped) {
    struct Case {
        const char* what;
        const char* command;
        std::size_t sent;
    };
    const Case cases[] = {
        {"never reads", "|echo $$ > pid; exec sleep 600", 1024 * 1024},
        {"reads, then never ends", "|cat > /dev/null; sleep 600 & echo $! > pid; wait", 1024},
    };
    for (const Case& c : cases) {
        fs::remove("pid");
        setenv("QV7LPT1", c.command, 1);
        File p;
        ASSERT_EQ(openFile(p, "PRN", OpenMode::Output), 0) << c.what;
        int asked = 0;
        p.command.keepWaiting = [&] { return ++asked < 3; };
        const int written = writeText(p, std::string(c.sent, 'x'));
        EXPECT_EQ(closeFile(p), kStopped) << c.what;
        EXPECT_EQ(written == kStopped, c.sent > 64 * 1024) << c.what << ": stopped in the write";
        EXPECT_EQ(asked, 3) << c.what;
        // An orphan that was ended stays a zombie until its new parent reaps it.
        const std::string left = "/proc/" + readFile("pid").substr(0, readFile("pid").find('\n')) + "/stat";
        auto running = [&] {
            const std::string stat = readFile(left);
            const std::size_t close = stat.rfind(')');
            return close != std::string::npos && stat.size() > close + 2 && stat[close + 2] != 'Z';
        };
        for (int i = 0; i < 100 && running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(running()) << c.what << ": what the command started is gone";
    }
}

// What a printer command says on its standard error is kept for a failure:
// its first line with text, with the error of how it ended. Its exit status
// decides over the input it left unread; a success says nothing.
TEST_F(PlatformFiles, PrinterCommandFailureComesWithItsFirstLine) {
    struct Case {
        const char* command;
        int error;
        const char* said;  // the first line, or for "not found" a part of it
    };
    const Case cases[] = {
        {"cat >/dev/null; echo 'lp: printer on fire' >&2; exit 1", 57, "lp: printer on fire"},
        {"cat >/dev/null; printf '\\n  \\r\\nlp: second line\\r\\nthird\\n' >&2; exit 2", 57, "lp: second line"},
        {"cat >/dev/null; echo 'lp: stopped' >&2; kill -KILL $$", 57, "lp: stopped"},
        {"echo 'lp: not reading' >&2", 57, "lp: not reading"},  // status 0, input left
        {"cat >/dev/null; exit 1", 57, ""},
        {"no-such-printer-command-qv7", 68, "no-such-printer-command-qv7"},
        {"cat >/dev/null; echo 'lp: only a warning' >&2; echo 'on the output'", 0, ""},
    };
    for (const auto& c : cases) {
        setenv("QV7LPT1", (std::string("|") + c.command).c_str(), 1);
        File p;
        ASSERT_EQ(openFile(p, "PRN", OpenMode::Output), 0) << c.command;
        EXPECT_TRUE(p.printsAsOneJob());
        writeText(p, std::string(4096, 'x'));  // refused by a command that is gone already
        std::string said = "left over";
        EXPECT_EQ(closeFile(p, said), c.error) << c.command;
        if (c.error == 68) {
            EXPECT_NE(said.find(c.said), std::string::npos) << c.command << ": " << said;
        } else {
            EXPECT_EQ(said, c.said) << c.command;
        }
        EXPECT_FALSE(p.isOpen() || p.printsAsOneJob());
    }
}

// A PDF destination: nothing is written before the close; then a file that
// never replaces an earlier document (the next free name with -2, -3 ...
// before the extension, named in `written`), or a command that gets the
// document and fails as any printer command.
TEST_F(PlatformFiles, PdfPrinterDestinations) {
    struct Case {
        const char* value;
        int openError;
        int closeError;
        const char* written;  // the file closeFile names
        const char* said;
    };
    fs::create_directory("out");
    const Case cases[] = {
        {"pdf:out/report.pdf", 0, 0, "out/report.pdf", ""},
        {"pdf:out/report.pdf", 0, 0, "out/report-2.pdf", ""},
        {"pdf:out/report.pdf", 0, 0, "out/report-3.pdf", ""},
        {"pdf:out/plain", 0, 0, "out/plain", ""},
        {"pdf:out/plain", 0, 0, "out/plain-2", ""},
        {"pdf:out/v1.2/plain", 68, 0, "", ""},
        {"pdf:no-such-dir/report.pdf", 68, 0, "", ""},
        {"pdf:", 64, 0, "", ""},
        {"pdf:|cat > out/piped.pdf", 0, 0, "", ""},
        {"pdf:|cat > /dev/null; echo 'lp: no printer' >&2; exit 1", 0, 57, "", "lp: no printer"},
        {"pdf:|false", 0, 57, "", ""},
        {"pdf:|no-such-printer-command-qv7", 0, 68, "", ""},
    };
    for (const Case& c : cases) {
        setenv("QV7LPT1", c.value, 1);
        File p;
        ASSERT_EQ(openFile(p, "LPT1:", OpenMode::Append), c.openError) << c.value;
        if (c.openError != 0) continue;
        EXPECT_TRUE(p.printsAsOneJob()) << c.value << ": printed as one job";
        EXPECT_EQ(writeText(p, "\x1b" "EHello\x1b" "F\r\n\x0c" "Page 2\r\n"), 0) << c.value;
        EXPECT_EQ(syncFile(p), 0);
        EXPECT_FALSE(fs::exists(c.written)) << c.value << ": written before the close";
        std::string said, written;
        EXPECT_EQ(closeFile(p, said, written), c.closeError) << c.value;
        EXPECT_EQ(written, c.written) << c.value;
        if (c.closeError != 68) {
            EXPECT_EQ(said, c.said) << c.value;
        }
        if (*c.written) {
            EXPECT_EQ(readFile(c.written).substr(0, 5), "%PDF-") << c.value;
        }
    }
    EXPECT_EQ(readFile("out/piped.pdf").substr(0, 5), "%PDF-");
    EXPECT_FALSE(fs::exists("LPT1.PRN"));
}

// The renderer beside the program, else in the bin directory of an
// installation (PREFIX/lib/quorvale beside PREFIX/bin); one that may not be
// run does not count, and without any the one beside is named.
TEST_F(PlatformFiles, PdfRendererIsFoundBesideTheProgramOrInTheInstallation) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, mode_t>> renderers;
        const char* found;
    };
    const Case cases[] = {
        {"beside", {{"lib/quorvale/quorvale-pdf", 0755}, {"bin/quorvale-pdf", 0755}}, "lib/quorvale/quorvale-pdf"},
        {"installed", {{"bin/quorvale-pdf", 0755}}, "bin/quorvale-pdf"},
        {"beside, not runnable", {{"lib/quorvale/quorvale-pdf", 0644}, {"bin/quorvale-pdf", 0755}}, "bin/quorvale-pdf"},
        {"none", {}, "lib/quorvale/quorvale-pdf"},
    };
    for (const Case& c : cases) {
        fs::remove_all("tree");
        fs::create_directories("tree/lib/quorvale");
        fs::create_directories("tree/bin");
        for (const auto& [path, mode] : c.renderers) {
            writeFile(std::string("tree/") + path, "#!/bin/sh\n");
            ::chmod((std::string("tree/") + path).c_str(), mode);
        }
        const std::string root = (fs::current_path() / "tree").string();
        EXPECT_EQ(findPdfRenderer(root + "/lib/quorvale"), root + "/" + c.found) << c.what;
    }
}

// A renderer that cannot be started, or fails, is the device fault with
// why; nothing is written, and the next document is made again.
TEST_F(PlatformFiles, PdfRendererThatFailsIsADeviceFault) {
    struct Case {
        const char* renderer;
        const char* said;
    };
    writeFile("failing", "#!/bin/sh\ncat > /dev/null; echo 'quorvale-pdf: no font' >&2; exit 1\n");
    ::chmod("failing", 0755);
    writeFile("silent", "#!/bin/sh\nexit 0\n");
    ::chmod("silent", 0755);
    const Case cases[] = {
        {"no-such-directory/quorvale-pdf", "quorvale-pdf: No such file or directory"},
        {"failing", "quorvale-pdf: no font"},
        {"silent", "quorvale-pdf made no document"},
    };
    setenv("QV7LPT1", "pdf:out.pdf", 1);
    for (const Case& c : cases) {
        usePdfRenderer((fs::current_path() / c.renderer).string());
        File p;
        ASSERT_EQ(openFile(p, "LPT1:", OpenMode::Append), 0);
        EXPECT_EQ(writeText(p, std::string(100000, 'x')), 0);
        std::string said, written;
        EXPECT_EQ(closeFile(p, said, written), kIoError) << c.renderer;
        EXPECT_EQ(said, c.said) << c.renderer;
        EXPECT_EQ(written, "") << c.renderer;
        EXPECT_FALSE(fs::exists("out.pdf")) << c.renderer;
    }
    usePdfRenderer(QV_PDF_RENDERER);
    File p;
    ASSERT_EQ(openFile(p, "LPT1:", OpenMode::Append), 0);
    std::string said, written;
    EXPECT_EQ(closeFile(p, said, written), 0);
    EXPECT_EQ(written, "out.pdf");
}

// A command that writes a megabyte to its standard error before it reads
// its input does not stall the writes to it: its standard error never
// fills up. The writes run in a child process, ended if they stall.
TEST_F(PlatformFiles, PrinterCommandsLongStandardErrorCannotStallTheWrites) {
    setenv("QV7LPT1", "|yes 'lp: chatter' | head -c 1048576 >&2; cat > taken.prn; exit 3", 1);
    constexpr std::size_t kSent = 8 * 64 * 1024;
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        File p;
        int error = openFile(p, "PRN", OpenMode::Output);
        for (std::size_t at = 0; at < kSent && error == 0; at += 64 * 1024) error = writeText(p, std::string(64 * 1024, 'x'));
        std::string said;
        const int closed = closeFile(p, said);
        std::ofstream("result.txt") << error << "," << closed << "," << said;
        ::_exit(0);
    }
    int status = 0;
    pid_t done = 0;
    for (int waited = 0; waited < 2000 && done == 0; ++waited) {
        done = ::waitpid(writer, &status, WNOHANG);
        if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (done == 0) {
        ::kill(writer, SIGKILL);
        ::waitpid(writer, &status, 0);
        FAIL() << "the writes to the printer command stalled";
    }
    EXPECT_EQ(readFile("result.txt"), "0,57,lp: chatter");
    EXPECT_EQ(fs::file_size("taken.prn"), kSent);
}

}  // namespace
}  // namespace qv::platform
