/*
 * A console driven by a script instead of a keyboard. type() splits a script into keys and queues
 * them, readKey() hands them out in order, and the screen functions read back what the shared
 * screen buffer holds.
 */
#include "platform/memory_backend.h"

#include <map>

namespace qv::platform {

// Never waits, and ignores its argument. Once the queue is empty, each call uses up one idle poll
// and returns an empty string; after the last, it throws, which ends a loop that would otherwise
// ask for keys for ever.
std::string MemoryConsole::readKey(int) {
    if (!keys.empty()) {
        std::string k = keys.front();
        keys.pop_front();
        return k;
    }
    if (idlePollsLeft > 0) {
        --idlePollsLeft;
        return "";
    }
    throw KeyScriptEnded();
}

// Takes from a queue of its own, which type() does not fill; when that is empty it neither throws
// nor uses up idle polls.
std::string MemoryConsole::pollKey() {
    if (keysDuringWork.empty()) return "";
    std::string k = keysDuringWork.front();
    keysDuringWork.pop_front();
    return k;
}

namespace {
std::string extended(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }
}  // namespace

void MemoryConsole::type(const std::string& script) {
    static const std::map<std::string, std::string> names = {
        {"Enter", "\r"}, {"Esc", "\x1b"}, {"Tab", "\t"}, {"BS", "\b"}, {"<", "<"},
        {"F1", extended(59)}, {"F2", extended(60)}, {"F3", extended(61)},
        {"F4", extended(62)}, {"F5", extended(63)}, {"F6", extended(64)},
        {"F7", extended(65)}, {"F8", extended(66)}, {"F9", extended(67)},
        {"F10", extended(68)}, {"Home", extended(71)}, {"Up", extended(72)},
        {"PgUp", extended(73)}, {"Left", extended(75)}, {"Right", extended(77)},
        {"End", extended(79)}, {"Down", extended(80)}, {"PgDn", extended(81)},
        {"Ins", extended(82)}, {"Del", extended(83)}, {"S-F7", extended(90)},
        {"C-Left", extended(115)}, {"C-Right", extended(116)},
    };
    for (std::size_t i = 0; i < script.size(); ++i) {
        if (script[i] == '<') {
            // Searching from i + 2 requires a name of at least one character. An unknown name is
            // typed literally, starting with its "<".
            std::size_t close = script.find('>', i + 2);
            if (close != std::string::npos) {
                auto it = names.find(script.substr(i + 1, close - i - 1));
                if (it != names.end()) {
                    keys.push_back(it->second);
                    i = close;
                    continue;
                }
            }
        }
        keys.push_back(std::string(1, script[i]));
    }
}

MemoryConsole& installMemoryConsole() {
    auto backend = std::make_unique<MemoryConsole>();
    // Taken before the move hands over ownership; it is valid only while that console exists.
    MemoryConsole& ref = *backend;
    installConsole(std::move(backend));
    screenBuffer() = ScreenBuffer{};
    return ref;
}

std::string screenText(int row, int column, int length) {
    std::string s;
    // Columns count from 1; text running past the right edge is cut short, not padded.
    for (int c = column; c < column + length && c <= kColumns; ++c) {
        s += static_cast<char>(screenBuffer().at(row, c).ch);
    }
    return s;
}

std::string screenRow(int row) { return screenText(row, 1, kColumns); }

}  // namespace qv::platform
