// The reports of quorvale-data on a data directory: the accounts and files
// (list), an hledger journal, a CSV table of the records, and a check of
// every file. They only read, under shared locks, and write to the streams
// they are given.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace qv::companion {

// Which records a report takes: every checking account (account 0 and not
// investments), one main account, or the investment file; and an optional
// date range as yyyymmdd numbers (0: open).
struct Selection {
    int account = 0;
    bool investments = false;
    long from = 0, to = 0;
};

// Each report returns 0, or 1 when a file could not be read (told on err
// in one line with the file name). check returns 1 when it found anything.
int listData(const std::string& dir, std::ostream& out, std::ostream& err);
int writeJournal(const std::string& dir, const Selection& sel, std::ostream& out, std::ostream& err);
int writeCsv(const std::string& dir, const Selection& sel, std::ostream& out, std::ostream& err);
int checkData(const std::string& dir, std::ostream& out, std::ostream& err);

// The command line of quorvale-data: 0, 1, or 2 on bad usage.
int runDataCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace qv::companion
