// The CSV table of the records.
#include <cstdio>

#include "companion/writers.h"
#include "platform/glyphs.h"

namespace qv::companion {

namespace {

// A field as RFC 4180 writes it. A text that a spreadsheet would take for a
// formula (it begins with "=", "+", "-", "@", a tab or a carriage return)
// gets a "'" before it, so that it stays text; numbers never do.
void appendField(std::string& s, std::string_view field, bool isText) {
    bool quoted = !field.empty() && (field.front() == ' ' || field.back() == ' ');
    bool quotes = false;
    for (const char c : field) {
        if (c == '"') quotes = true;
        else if (c == ',' || c == '\r' || c == '\n') quoted = true;
    }
    quoted |= quotes;
    const bool formula = isText && !field.empty() && std::string_view("=+-@\t\r").find(field[0]) != std::string_view::npos;
    if (quoted) s.push_back('"');
    if (formula) s.push_back('\'');
    if (!quotes) {
        s.append(field);
    } else {
        for (const char c : field) {
            if (c == '"') s.push_back('"');
            s.push_back(c);
        }
    }
    if (quoted) s.push_back('"');
}

// A mark or kind letter; a blank or control byte is none.
void appendLetter(std::string& s, char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= ' ' || u == 127) return;
    if (u < 128) {
        appendField(s, std::string_view(&c, 1), true);
        return;
    }
    std::string letter;
    platform::appendUtf8(letter, platform::glyphOf(u));
    appendField(s, letter, true);
}

}  // namespace

void CsvWriter::header() {
    text << "file,rec,date,kind,main_kind,check,account,sub_account,group,payee,amount,quantity,mark_a,mark_b,"
            "print_mark\r\n";
}

void CsvWriter::fault(const Fault& f) { tellLeftOut(err, f); }

void CsvWriter::row(const RecordRow& row) {
    std::string& s = text.text;
    const record& r = row.r;
    appendField(s, row.file, true);
    s.push_back(',');
    appendDigits(s, static_cast<unsigned long long>(row.rec));
    s.push_back(',');
    if (row.date) {
        appendIsoDate(s, row.date);
    } else {
        // A deleted record keeps no date: its bytes as they stand.
        char date[32];
        std::snprintf(date, sizeof date, "%02d/%02d/%02d", r.month, r.day, r.year % 100);
        s.append(date);
    }
    s.push_back(',');
    appendLetter(s, r.kind);
    s.push_back(',');
    if (!row.investment) appendLetter(s, r.mainKind);
    s.push_back(',');
    if (row.check >= 1) appendDigits(s, static_cast<unsigned long long>(row.check));
    s.push_back(',');
    appendField(s, row.account, true);
    s.push_back(',');
    appendField(s, row.subAccount, true);
    s.push_back(',');
    appendField(s, row.group, true);
    s.push_back(',');
    appendField(s, row.payee, true);
    s.push_back(',');
    appendMoney(s, row.cents);
    s.push_back(',');
    if (row.investment) {
        char quantity[64];
        std::snprintf(quantity, sizeof quantity, "%.3f", r.quantity);
        s.append(quantity);
    }
    s.push_back(',');
    appendLetter(s, r.markA);
    s.push_back(',');
    appendLetter(s, r.markB);
    s.push_back(',');
    if (!row.investment) appendLetter(s, r.printMark);
    s.append("\r\n");
    text.entryDone();
}

}  // namespace qv::companion
