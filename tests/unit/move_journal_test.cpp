// A move cut short between its copy and the end of its deletion: the
// journal it left finishes it at the next open of the source, in the
// program and in quorvale-data, unless the copies are no longer what it says.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/settings.h"
#include "companion/data_command.h"
#include "data/data_files.h"
#include "data/move_journal.h"
#include "data/record.h"
#include "exchange/transfer_engine.h"
#include "exchange_test_support.h"
#include "fault_test_support.h"
#include "platform/memory_backend.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::makeRecord;

// ledger is the source as first written, its first entry being record 3 of the file. archiveBefore
// is the destination without the copies, for the cases that take them back.
struct MoveJournalTest : test::ProgramFixture {
    std::vector<record> ledger;
    std::string archiveBefore;

    // The state a kill leaves just before the deletion: records 3 to 6 of
    // 7CHECK1.DAT copied to the end of archive/7CHECK1.DAT and the journal
    // written; the source as it was.
    void SetUp() override {
        ProgramFixture::SetUp();
        // Five records, numbers 3 to 7, of which the move covers the first four. Record 7 is there
        // to show that the deletion stops where the journal says.
        for (int i = 0; i < 5; ++i)
            ledger.push_back(makeRecord({.kind = "CDCMC"[i], .month = 3, .day = 1 + i, .year = 91, .amount = 10.0 + i,
                                         .payee = "Payee " + std::to_string(i), .check = 100.0f + i}));
        writeFile("7CHECK1.DAT", test::dataImage(ledger));
        fs::create_directory("archive");
        // The destination already holds one record, so the copies begin at record 4 and not at the
        // start of its data. A recovery that ignored the offset in the journal would compare the
        // wrong records.
        writeFile("archive/7CHECK1.DAT", test::dataImage({ledger[4]}));
        archiveBefore = readFile("archive/7CHECK1.DAT");
        // A plain copy, which leaves the source whole. Together with the journal written below it
        // gives the state of a move that has not yet deleted anything.
        TransferRequest copy{.selection = {.account = 1, .byRecordNumber = true, .firstRecord = 3, .lastRecord = 6},
                             .sourcePath = "",
                             .destinationAccount = 1,
                             .destinationPath = "archive/"};
        ASSERT_EQ(transferRecords(copy).end, ExchangeEnd::Done);
        // Closed before the lengths are taken, so that the journal describes finished files and
        // the program itself no longer holds the source.
        closeAllFiles();
        const std::string archive = readFile("archive/7CHECK1.DAT");
        // The journal takes the length of the source, the record numbers to delete, and where the
        // copies lie in the destination. Three records come before the first copy, so it starts at
        // byte 3 * kRecordLength, and the copies run to the end of the file. A result of 0 means
        // it was written.
        ASSERT_EQ(writeMoveJournal("7CHECK1.DAT", static_cast<long long>(readFile("7CHECK1.DAT").size()), {3, 4, 5, 6},
                                   {fs::absolute("archive/7CHECK1.DAT").string(), 3 * kRecordLength,
                                    static_cast<long long>(archive.size())}),
                  0);
    }

    // The source as a finished move leaves it: records 3 to 6 are marked deleted but keep their
    // places, and record 7 is untouched.
    std::vector<record> movedSource() const {
        std::vector<record> moved = ledger;
        for (int i = 0; i < 4; ++i) markDeleted(moved[static_cast<std::size_t>(i)]);
        return moved;
    }
};

TEST_F(MoveJournalTest, TheJournalSaysWhatTheMoveDeletesAndWhereItsCopiesAre) {
    std::string expected = readFile(std::string(QV_TEST_DATA) + "/exchange/move_journal.txt");
    const std::string marker = "<DIRECTORY>";
    // The journal holds the absolute path of the destination, which depends on where the test
    // runs. The stored text has a marker in its place.
    expected.replace(expected.find(marker), marker.size(), fs::current_path().string());
    EXPECT_EQ(readFile("7CHECK1.JNL"), expected);
}

// What the next open finds, each case from the state of a kill before the
// deletion.
TEST_F(MoveJournalTest, TheNextOpenFinishesTheMoveWhileItsCopiesStand) {
    // The three files are kept in memory so that every case can start from the same state,
    // whatever the one before did to them.
    const std::string source = readFile("7CHECK1.DAT");
    const std::string archive = readFile("archive/7CHECK1.DAT");
    const std::string journal = readFile("7CHECK1.JNL");
    // damage is a plain function pointer, so its lambdas can't capture anything. They get the
    // fixture as an argument to reach ledger and archiveBefore.
    struct Case {
        const char* what;
        void (*damage)(MoveJournalTest&);
        MoveRecovery outcome;
    };
    const Case cases[] = {
        {"killed before the deletion", [](MoveJournalTest&) {}, MoveRecovery::Finished},
        {"killed half-way through it",
         [](MoveJournalTest& t) {
             // Two of the four deletions are already done. Finishing must accept records that are
             // marked, delete the other two and still report 4.
             std::vector<record> half = t.ledger;
             markDeleted(half[0]);
             markDeleted(half[1]);
             writeFile("7CHECK1.DAT", test::dataImage(half));
         },
         MoveRecovery::Finished},
        {"a copied record changed since",
         [](MoveJournalTest& t) {
             std::vector<record> changed = test::dataRecords(readFile("archive/7CHECK1.DAT"));
             // Entry 0 is the record the archive held before, so entry 2 is the copy of source
             // record 4. Its amount goes from 11 to 99, and one changed copy is enough to leave
             // the whole source alone.
             changed[2].amount = 99;
             writeFile("archive/7CHECK1.DAT", test::dataImage(changed));
             (void)t;
         },
         MoveRecovery::Left},
        {"the copies taken back", [](MoveJournalTest& t) { writeFile("archive/7CHECK1.DAT", t.archiveBefore); },
         MoveRecovery::Left},
        {"the destination gone", [](MoveJournalTest&) { fs::remove("archive/7CHECK1.DAT"); }, MoveRecovery::Left},
        {"the source cut short",
         [](MoveJournalTest& t) { writeFile("7CHECK1.DAT", test::dataImage({t.ledger[0], t.ledger[1]})); },
         MoveRecovery::Left},
        {"a journal cut short",
         [](MoveJournalTest&) {
             const std::string text = readFile("7CHECK1.JNL");
             // The text is cut before its END mark, so the journal can't be taken as complete and
             // nothing may be deleted on its word.
             writeFile("7CHECK1.JNL", text.substr(0, text.find("END")));
         },
         MoveRecovery::Left},
    };
    for (const Case& c : cases) {
        writeFile("7CHECK1.DAT", source);
        writeFile("archive/7CHECK1.DAT", archive);
        writeFile("7CHECK1.JNL", journal);
        c.damage(*this);
        // Read after the damage and before the recovery, so that the comparisons below show what
        // the recovery did and not what the case did.
        const std::string sourceBefore = readFile("7CHECK1.DAT");
        const std::string archiveNow = fs::exists("archive/7CHECK1.DAT") ? readFile("archive/7CHECK1.DAT") : "";
        const MoveRecoveryResult result = finishInterruptedMove("7CHECK1.DAT");
        EXPECT_EQ(result.outcome, c.outcome) << c.what << ": " << result.said;
        EXPECT_FALSE(result.said.empty()) << c.what;
        if (c.outcome == MoveRecovery::Finished) {
            EXPECT_EQ(test::described(test::dataRecords(readFile("7CHECK1.DAT"))), test::described(movedSource()))
                << c.what;
            EXPECT_EQ(result.records, 4) << c.what;
            EXPECT_FALSE(fs::exists("7CHECK1.JNL")) << c.what;
        } else {
            EXPECT_EQ(readFile("7CHECK1.DAT"), sourceBefore) << c.what << ": the source is left as it is";
            EXPECT_TRUE(fs::exists("7CHECK1.JNL")) << c.what << ": the journal stays";
        }
        // One case removes the destination, so it can be compared only where it exists.
        if (fs::exists("archive/7CHECK1.DAT")) {
            EXPECT_EQ(readFile("archive/7CHECK1.DAT"), archiveNow) << c.what << ": the destination is never written";
        }
    }
    EXPECT_EQ(finishInterruptedMove("7CHECK2.DAT").outcome, MoveRecovery::None) << "no journal";
}

// The move still at work holds the data file: the journal is not its
// business yet.
TEST_F(MoveJournalTest, AJournalOfAFileInUseWaits) {
    const std::string source = readFile("7CHECK1.DAT");
    {
        test::LockedByAnotherProgram mover("7CHECK1.DAT", true);
        // Without the lock the next check would say nothing about a file in use, so the test stops
        // here if it was not obtained.
        ASSERT_TRUE(mover.holds());
        EXPECT_EQ(finishInterruptedMove("7CHECK1.DAT").outcome, MoveRecovery::Busy);
        EXPECT_EQ(readFile("7CHECK1.DAT"), source);
        EXPECT_TRUE(fs::exists("7CHECK1.JNL"));
    }
    // The lock ended with the block above. Busy left the source and the journal as they were, so a
    // later try can still finish the move.
    EXPECT_EQ(finishInterruptedMove("7CHECK1.DAT").outcome, MoveRecovery::Finished) << "once it has ended";
}

// The program says so on row 25 as it opens the file; quorvale-data on its
// standard error.
TEST_F(MoveJournalTest, BothProgramsFinishAndSaySo) {
    const std::string source = readFile("7CHECK1.DAT");
    const std::string journal = readFile("7CHECK1.JNL");
    // Opening the file is what starts the recovery here: the test makes no call of its own to
    // finish the move.
    ASSERT_TRUE(openDataFile(1, 1));
    EXPECT_NE(platform::screenRow(25).find("7CHECK1: MOVE FINISHED"), std::string::npos) << platform::screenRow(25);
    EXPECT_EQ(test::described(test::dataRecords(readFile("7CHECK1.DAT"))), test::described(movedSource()));
    closeAllFiles();

    // The first half deleted the records and removed the journal, so both are put back for the
    // second program. The archive needs no restoring, as a recovery does not write to it.
    writeFile("7CHECK1.DAT", source);
    writeFile("7CHECK1.JNL", journal);
    std::ostringstream out, err;
    companion::runDataCommand({"csv", "."}, out, err);
    EXPECT_NE(err.str().find("quorvale-data: 7CHECK1.DAT: an interrupted move was finished: 4 records deleted"),
              std::string::npos)
        << err.str();
    EXPECT_EQ(test::described(test::dataRecords(readFile("7CHECK1.DAT"))), test::described(movedSource()));

    writeFile("7CHECK1.DAT", source);
    writeFile("7CHECK1.JNL", journal);
    writeFile("archive/7CHECK1.DAT", archiveBefore);
    // With the copies gone the move can't be finished, yet the open itself succeeds. The user gets
    // a note on row 25 and the source keeps all its records.
    ASSERT_TRUE(openDataFile(1, 1));
    EXPECT_NE(platform::screenRow(25).find("7CHECK1: MOVE NOT DONE"), std::string::npos) << platform::screenRow(25);
    EXPECT_EQ(readFile("7CHECK1.DAT"), source);
}

}  // namespace
}  // namespace qv
