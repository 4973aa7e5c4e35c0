// What the fuzz targets share: every input runs in one working directory
// of the process (emptied before each input) on the memory console, with the
// program state reset, so that nothing carries over from one input to the
// next. Message boxes are answered from a queue of keys; when it runs out,
// the memory console ends the run (KeyScriptEnded), so no input can wait
// for a key for ever.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/startup.h"
#include "common/error_traps.h"
#include "platform/files.h"
#include "platform/memory_backend.h"

namespace qv::fuzz {

// QV_FUZZ_WORKDIR names the directory (make fuzz gives each target one in
// the build directory, since libFuzzer ends without running exit handlers);
// otherwise a temporary directory is made, removed at a normal exit.
inline const std::filesystem::path& workDirectory() {
    static const std::filesystem::path directory = [] {
        if (const char* given = std::getenv("QV_FUZZ_WORKDIR"); given && *given) {
            std::filesystem::path path = given;
            std::filesystem::create_directories(path);
            std::filesystem::current_path(path);
            return path;
        }
        char pattern[] = "/tmp/qvfuzz-XXXXXX";
        if (!::mkdtemp(pattern)) {
            std::perror("mkdtemp");
            std::abort();
        }
        std::filesystem::path path = pattern;
        std::filesystem::current_path(path);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::current_path("/", ignored);
            std::filesystem::remove_all(workDirectory(), ignored);
        });
        return path;
    }();
    return directory;
}

// A clean start for one input; keys answer the message boxes it may show.
inline platform::MemoryConsole& freshRun(int escapeKeys = 32) {
    const auto& directory = workDirectory();
    resetProgramState();
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        std::filesystem::remove_all(entry.path());
    platform::MemoryConsole& console = platform::installMemoryConsole();
    for (int i = 0; i < escapeKeys; ++i) console.keys.push_back("\x1b");
    return console;
}

inline void writeFile(const std::string& name, std::string_view bytes) {
    std::ofstream(name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lines of a text file as the program's readers see them.
inline std::vector<std::string> linesOf(const std::string& name) {
    std::vector<std::string> lines;
    platform::File file;
    if (platform::openFile(file, name, platform::OpenMode::Input) != 0) return lines;
    std::string line;
    while (platform::readLine(file, line) != platform::kInputPastEnd) lines.push_back(line);
    platform::closeFile(file);
    return lines;
}

// Runs a step of the program; the ways a run of it may legitimately end
// early are the key script running out, the program ending and a serious
// error going back to the menu bar.
template <class Step>
void run(Step step) {
    try {
        step();
    } catch (const platform::KeyScriptEnded&) {
    } catch (const platform::ProgramEnded&) {
    } catch (const BackToMenu&) {
    }
}

// A broken promise of the code under test: report it and stop, so that
// libFuzzer keeps the input.
inline void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace qv::fuzz
