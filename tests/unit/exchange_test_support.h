// Shared pieces of the exchange tests: records, data files, and a form
// filled in by keys.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <map>
#include <string>
#include <vector>

#include "app/startup.h"
#include "common/error_traps.h"
#include "common/settings.h"
#include "data/record.h"
#include "platform/memory_backend.h"
#include "screen/builtin_tables.h"
#include "screen/form_engine.h"
#include "screen/toolkit.h"
#include "test_support.h"

namespace qv::test {

struct RecordFields {
    char kind = 'C';
    int month = 1, day = 1, year = 91;
    double amount = 0;
    std::string payee = "";
    int group = 0;
    int subAccount = 1;
    float check = 0;
    char markA = 'N', markB = 'N', mainKind = ' ';
    double quantity = 0;
    char printMark = 'N';
};

inline record makeRecord(const RecordFields& s) {
    record r;
    r.kind = s.kind;
    r.month = static_cast<std::uint8_t>(s.month);
    r.day = static_cast<std::uint8_t>(s.day);
    r.year = static_cast<std::uint8_t>(s.year);
    r.markA = s.markA;
    r.markB = s.markB;
    r.checkNumber = s.check;
    r.groupNumber = static_cast<std::uint8_t>(s.group);
    r.amount = s.amount;
    r.payee = s.payee;
    r.payee.resize(kPayeeLength, ' ');
    r.mainKind = s.mainKind;
    r.quantity = s.quantity;
    r.printMark = s.printMark;
    r.subAccount = static_cast<std::uint8_t>(s.subAccount);
    return r;
}

inline std::string dataImage(const std::vector<record>& records) { return dataFileImage(records); }

inline std::vector<record> dataRecords(const std::string& bytes) {
    std::vector<record> out;
    for (std::size_t at = 2 * kRecordLength; at + kRecordLength <= bytes.size(); at += kRecordLength)
        out.push_back(decodeRecord(std::string_view(bytes).substr(at, kRecordLength)));
    return out;
}

// The keys that fill a form: each field gets its text (or keeps what it
// shows), Enter moves on; a text that fills its field moves on by itself.
inline std::string formKeys(FieldTable table, const std::map<int, std::string>& texts) {
    const auto list = builtinFieldTable(table);
    const int count = list[0];
    std::string keys;
    for (int k = 1; k <= count; ++k) {
        const int width = list[3 * k] - list[3 * k - 1] + 1;
        auto it = texts.find(k);
        if (it == texts.end()) {
            keys += "<Enter>";
            continue;
        }
        for (char c : it->second) keys += c == '<' ? std::string("<<>") : std::string(1, c);
        if (static_cast<int>(it->second.size()) < width || k == count) keys += "<Enter>";
    }
    return keys;
}

// Lets files grow to at most `bytes` while it lives, as on a full disk.
// (A write past the limit then fails with "file too large" instead of the
// signal that would end the process.)
struct FileSizeLimit {
    rlimit old{};
    void (*oldHandler)(int) = SIG_DFL;
    explicit FileSizeLimit(rlim_t bytes) {
        oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old);
        rlimit limit = old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::signal(SIGXFSZ, oldHandler);
    }
};

struct ExchangeFixture : ProgramFixture {
    void SetUp() override {
        ProgramFixture::SetUp();
        toolkit.frameShown = 1;
        settings.clockFlag = "N";
        settings.subAccountCode = std::string(1, '\1');
    }

    // Runs a function of the screen on the keys. "returned": it came back
    // by itself; "waiting": it still waited for a key when they ran out;
    // "menu": a serious error sent it back to the menu bar.
    template <class Function>
    std::string run(Function function, const std::string& keys) {
        console->keys.clear();
        console->type(keys);
        try {
            function();
            return "returned";
        } catch (const platform::KeyScriptEnded&) {
            return "waiting";
        } catch (const BackToMenu&) {
            return "menu";
        }
    }

    // The message of the status area while the form waits.
    static std::string statusMessage() {
        std::string text = platform::screenText(25, 33, 23);
        const std::size_t first = text.find_first_not_of(" \xDB\xDE\xB3\xDD");
        const std::size_t last = text.find_last_not_of(" \xDB\xDE\xB3\xDD");
        return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    }
    // The field that has the cursor.
    static int cursorField() {
        const auto& b = platform::screenBuffer();
        for (int k = 1; k <= form.fieldCount; ++k)
            if (form.fieldRow[k] == b.cursorRow && form.fieldFirst[k] <= b.cursorColumn &&
                b.cursorColumn <= form.fieldLast[k])
                return k;
        return 0;
    }
};

}  // namespace qv::test
