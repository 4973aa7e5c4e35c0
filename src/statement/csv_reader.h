// Bank statements as CSV, read through a rules file in the form hledger
// users know (the CSV's name plus ".rules"): which column holds what, the
// date format, delimiter, decimal mark and character set, and the purchase
// group of the payees a pattern matches (for OFX downloads too).
#pragma once

#include <regex.h>

#include <memory>
#include <string>
#include <vector>

#include "statement/statement.h"

namespace qv::statement {

enum class Encoding { Utf8, Latin1, Cp1252 };

// "if PATTERN group NAME": a case-insensitive extended regular expression
// on the payee and the memo; the first rule that matches gives the group.
// The C library's POSIX matcher takes it: its time grows with the text, not
// exponentially with the nesting of a pattern, whatever the user wrote.
struct GroupRule {
    int line = 0;
    std::string pattern;
    std::shared_ptr<regex_t> regex;
    std::string group;
};

struct Rules {
    std::string file;  // the rules file's name, for messages
    int skip = 0;
    std::vector<std::string> fields;
    std::string dateFormat = "%Y-%m-%d";
    char delimiter = ',';
    char decimalMark = '.';
    Encoding encoding = Encoding::Utf8;
    std::vector<GroupRule> groups;
};

// Reads the text of a rules file. False with "NAME:LINE: what" in problem
// for the first line it cannot take.
bool readRulesText(const std::string& name, std::string_view text, Rules& rules, std::string& problem);

// The group of the first rule that matches the payee or the memo, or null.
const GroupRule* matchingRule(const Rules& rules, const std::string& payee, const std::string& memo);

// Reads the bytes of a CSV statement through its rules: one account
// without an id, whose transactions have no bank id. False with
// "NAME:LINE: what" in problem for the first row it cannot take.
bool readCsvText(const std::string& name, std::string_view bytes, const Rules& rules, Statement& out,
                 std::string& problem);

// The bytes of a text in one of the rules' character sets as UTF-8.
std::string utf8Of(std::string_view bytes, Encoding encoding);

}  // namespace qv::statement
