// Reads a data directory into the plain model of data_model.h: the names,
// the records of each data file as transactions, rows or faults, the start
// records, a summary. Every file is read under a shared lock, and the data
// files in blocks, so that what a report holds does not grow with its
// records. A file that cannot be read is told on err in one line with its
// name; each function then returns 1 (and 0 otherwise, unless it says).
#pragma once

#include <array>
#include <functional>
#include <ostream>
#include <string>

#include "companion/data_model.h"

namespace qv::companion {

// A line on err that names the file with the text of its error number
// (platform::errorText): 1; 0 and nothing when error is 0.
int tellError(const std::string& name, int error, std::ostream& err);

// A data directory: its path ("" or ending in "/") and the names of the 16
// main accounts (ACCOUNT.QV7, or "Checking Account n").
struct DataDirectory {
    std::string dir;
    std::array<std::string, 17> accounts{};
};

// Opens a directory for the reports. Returns 0; 1 when ACCOUNT.QV7 could not
// be read (the default names are taken); -1 when the path is no directory
// that can be read, and nothing more is to be done.
int openDirectory(const std::string& path, DataDirectory& d, std::ostream& err);

// The transactions of one checking account: its records in file order, and
// where a start record holds a balance that is not 0, that balance on its
// balance date (an opening balance for what the records up to that date do
// not reach, or a check that they reach it). A start record of balance 0,
// as every import leaves it, is not known and only a note. Records that are
// faulty are left out (a left-out fault each) and make the result 1.
int readCheckingAccount(const DataDirectory& d, int account, const Selection& sel, Chart& chart,
                        const ModelSink& sink, std::ostream& err);

// The transactions of the investment file: each investment account holds
// its shares as a commodity of the chart and money; after each record that
// sets its price per share (the system's value step) a price, so that
// shares at that price plus the money are the account's value.
int readInvestments(const DataDirectory& d, const Selection& sel, Chart& chart, const ModelSink& sink,
                    std::ostream& err);

// Every record of the data files the selection takes (each checking file
// with its unpaid bills, or the investment file) as a row; a faulty record
// is a left-out fault instead and makes the result 1.
int readRecordRows(const DataDirectory& d, const Selection& sel, const std::function<void(const RecordRow&)>& row,
                   const std::function<void(const Fault&)>& fault, std::ostream& err);

// Every fault of every file of the directory, file by file: sizes, kinds,
// dates out of range or order, values no record can hold, split groups,
// name counts, start records (their values, and a balance the records do
// not reach at its date; a balance of 0 where the records give another is
// a warning).
int checkDirectory(const DataDirectory& d, const std::function<void(const Fault&)>& fault, std::ostream& err);

// A summary of each main account (1-16) and then of the investments.
int summarizeDirectory(const DataDirectory& d, const std::function<void(const AccountSummary&)>& account,
                       std::ostream& err);

}  // namespace qv::companion
