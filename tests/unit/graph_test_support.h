// Shared pieces of the graph tests: data and name files written from
// records, requests built by hand, and chart files read back as lines.
#pragma once

#include <string>
#include <vector>

#include "data/name_files.h"
#include "data/record.h"
#include "graph/graph_request.h"
#include "platform/glyphs.h"
#include "test_support.h"

namespace qv::test {

struct Rec {
    char kind;
    int month, day, year;
    double amount;
    int group = 0;
    int sub = 1;
    char markA = 'N';
    char mainKind = 0;
    double quantity = 0;
};

inline record toRecord(const Rec& r) {
    record out;
    out.kind = r.kind;
    out.month = static_cast<std::uint8_t>(r.month);
    out.day = static_cast<std::uint8_t>(r.day);
    out.year = static_cast<std::uint8_t>(r.year);
    out.amount = r.amount;
    out.groupNumber = static_cast<std::uint8_t>(r.group);
    out.subAccount = static_cast<std::uint8_t>(r.sub);
    out.markA = r.markA;
    out.mainKind = r.mainKind;
    out.quantity = r.quantity;
    return out;
}

// Records 1 and 2 are reserved; the records given become 3, 4, ...
inline std::string dataImage(const std::vector<Rec>& records) {
    std::vector<record> converted;
    for (const Rec& r : records) converted.push_back(toRecord(r));
    return dataFileImage(converted);
}

inline GraphPlot plot(const std::string& group, const std::string& kinds, const std::string& colour = "15",
                      char style = 'A') {
    GraphPlot p;
    p.group = group;
    p.groupNumber = group == "E" ? 0 : std::stoi(group);
    p.kinds = kinds;
    p.colour = colour;
    p.style = style;
    return p;
}

inline GraphRequest request(const GraphKind& kind, char unit, std::vector<GraphPlot> plots) {
    GraphRequest r;
    r.kind = &kind;
    r.unit = unit;
    r.rolling = 0;
    r.account = kind.letter == 'I' ? 0 : 1;
    r.selection = std::string(1, '\0');
    r.diskFile = std::string(8, ' ');
    r.device = "SCRN:";
    r.plotCount = static_cast<int>(plots.size());
    for (std::size_t i = 0; i < plots.size(); ++i) r.plots[i] = plots[i];
    return r;
}

// The lines of a chart file, each converted back to code page 437 so that
// its columns can be counted; the CR LF ends are checked on the way.
inline std::vector<std::string> chartLines(const std::string& bytes, bool* allCrLf = nullptr) {
    std::vector<std::string> lines;
    bool crlf = true;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string::npos) {
            crlf = false;
            end = bytes.size();
        }
        std::string line = bytes.substr(at, end - at);
        if (line.empty() || line.back() != '\r') crlf = false;
        else line.pop_back();
        if (line.find('\r') != std::string::npos) crlf = false;
        lines.push_back(platform::cp437(line));
        at = end + 1;
    }
    if (allCrLf) *allCrLf = crlf;
    return lines;
}

inline std::string cp(const char* utf8) { return platform::cp437(utf8); }

}  // namespace qv::test
