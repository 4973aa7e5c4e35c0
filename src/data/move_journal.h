// The journal of a move (a transfer or an export that deletes what it
// copied): written and synced beside the source data file before the move
// deletes anything there, removed once the deletion is on the disk. A move
// cut short meanwhile (a kill, a power cut) is finished by the program, or
// by quorvale-data, when it next opens that data file.
#pragma once

#include <string>
#include <vector>

namespace qv {

// Where the copies of a move are: bytes [from, to) of a file. A device or a
// printer command keeps nothing to look at again: file is then empty.
struct MoveCopies {
    std::string file;  // from the root
    long long from = 0;
    long long to = 0;
};

// The journal beside a data file: "7CHECK1.DAT" gives "7CHECK1.JNL", a
// name no program takes for a data file.
std::string moveJournalPath(const std::string& dataFile);

// Writes the journal of a move that is to delete `records` (record numbers,
// in order) of the data file, which is sourceLength bytes long, with a
// checksum of the copies as the disk holds them now; it is synced and takes
// its name in one step. Returns the system's error number.
int writeMoveJournal(const std::string& dataFile, long long sourceLength, const std::vector<long>& records,
                     const MoveCopies& copies);
void removeMoveJournal(const std::string& dataFile);

enum class MoveRecovery {
    None,      // no journal: no move was cut short
    Finished,  // the deletion was done now, the journal is gone
    Left,      // not done: the copies are gone or changed, the source is not the
               // file the journal names, or the deletion failed; both files and
               // the journal stay as they are
    Busy,      // another program holds the data file (the move itself, still at work)
};

struct MoveRecoveryResult {
    MoveRecovery outcome = MoveRecovery::None;
    long records = 0;   // records deleted (Finished)
    int error = 0;      // what stopped a deletion that was begun (Left)
    std::string said;   // one sentence for people, empty for None and Busy
};

// Finishes the move that a journal beside the data file tells of, under an
// exclusive lock of the data file taken without waiting. It is finished
// only while the copies are still what the journal's checksum says and the
// data file is at least as long as the journal found it; deleting a record
// twice leaves it as once, so a move cut short again is finished again.
MoveRecoveryResult finishInterruptedMove(const std::string& dataFile);

}  // namespace qv
