// What export, import and transfer share without a screen: the records
// they take from a source data file, the walk over them (and their
// deletion after a move), the data path a function works in, and how a
// function tells where it is and how it ended.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data/move_journal.h"

namespace qv {

// Told where long work is, at each record or line: what it counts ("REC",
// "LINE") and the number reached. False stops the work (the user pressed
// Esc). An empty one is never asked and never stops.
using ProgressReport = std::function<bool(const std::string& what, long number)>;

// How a function on files ended.
enum class ExchangeEnd {
    Done,       // the work is done
    NotOpened,  // the file it was to write or read did not open; nothing changed
    Stopped,    // stopped by the progress report or the user's answer
    Failed,     // an error, reported as it happened, cut it short
};

struct ExchangeResult {
    ExchangeEnd end = ExchangeEnd::Done;
    int error = 0;     // the system's error number of NotOpened or Failed, when there was one
    long records = 0;  // records written: lines exported, records imported or transferred
};

// The records that export and transfer take from their source.
struct Selection {
    int account = 0;                 // source account; 0 the investment file
    std::string subAccounts{'\0'};   // account selection list; "\0" for all
    int group = 0;                   // purchase group or investment account, 0 all
    bool deleteRecords = false;
    bool byRecordNumber = false;     // a record range, otherwise a date range
    long firstRecord = 3;            // record range, both ends included
    long lastRecord = 2;
    float firstDay = 0;              // date range (day numbers), both ends included
    float lastDay = 0;
};

// The day number of the date in the working record.
float workRecordDay();

// How a walk ended: every record visited, the action said stop, or the
// progress report said stop (only a walk that may stop there asks it).
enum class WalkEnd { Done, Stopped, Escaped };
enum class EscDuringWalk { Stops, Ignored };

// Visits the selected records of the open data file (number 2) in record
// order; the working record holds each one as read when the action runs.
// The action returns false to stop the walk. Each record reached ("REC")
// goes to the progress report.
WalkEnd WalkRecords(const Selection& selection, const std::function<bool(long recordNumber)>& action,
                    EscDuringWalk esc = EscDuringWalk::Stops, const ProgressReport& progress = {});

// A move deletes the records it took in the open data file only once their
// copies have safely reached the destination, under the move's exclusive
// lock, and to the end: a move stopped half-way would leave copies that a
// second move copies again. So first the records to delete (their numbers,
// in order) and where the copies are go into a journal on the disk
// (move_journal); journalMove returns the error of one that could not be
// written, and then nothing may be deleted.
int journalMove(const std::vector<long>& records, const MoveCopies& copies);
// Leaves those records as deleted records (kind "Z", date, amount, marks,
// group, check number and payee cleared), then removes the journal once the
// deletion is on the disk; a kill meanwhile leaves it for the next open of
// the data file to finish.
void deleteMovedRecords(const std::vector<long>& records, const ProgressReport& progress = {});

// Puts the data path back when the function ends, however it ends; a path
// that an error display emptied meanwhile stays empty.
struct DataPathScope {
    DataPathScope();
    ~DataPathScope();
    DataPathScope(const DataPathScope&) = delete;
    DataPathScope& operator=(const DataPathScope&) = delete;
    // Makes path the current data path until the scope ends or reset().
    void use(const std::string& path);
    void reset();
    std::string saved;
    std::string current;
    bool active = false;
};

}  // namespace qv
