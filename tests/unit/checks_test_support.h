// Shared pieces of the check writer's unit tests.
#pragma once

#include <cstdint>
#include <string>

#include "data/record.h"

namespace qv::test {

// A record of the check fixtures, dated April 92, its payee padded.
inline record checkEntry(char kind, int subAccount, char printMark, float number, double amount, int day,
                         const std::string& payee) {
    record r;
    r.kind = kind;
    r.subAccount = static_cast<std::uint8_t>(subAccount);
    r.printMark = printMark;
    r.checkNumber = number;
    r.amount = amount;
    r.month = 4;
    r.day = static_cast<std::uint8_t>(day);
    r.year = 92;
    r.payee = payee;
    r.payee.resize(kPayeeLength, ' ');
    return r;
}

// The print marks of records 3 and up of a data file image.
inline std::string printMarks(const std::string& bytes) {
    std::string result;
    for (std::size_t at = 2 * kRecordLength; at + kRecordLength <= bytes.size(); at += kRecordLength)
        result += bytes[at + offset::printMark];
    return result;
}

}  // namespace qv::test
