// Shared fixtures of the unit tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "data/data_files.h"
#include "data/name_files.h"
#include "data/record.h"
#include "platform/files.h"
#include "platform/memory_backend.h"

namespace qv::test {

// A data file: the two reserved records, then the records from record 3.
inline std::string dataFileImage(const std::vector<record>& records) {
    std::string bytes(2 * kRecordLength, '\0');
    for (const record& r : records) bytes += encodeRecord(r);
    return bytes;
}

// A name file: record 1 the name count, record 2 the label, then the names.
inline std::string nameImage(const std::vector<std::string>& names) {
    auto padded = [](std::string s) {
        s.resize(kNameLength, ' ');
        return s;
    };
    std::string image = padded(std::to_string(names.size() + 3)) + padded("Label");
    for (const auto& n : names) image += padded(n);
    return image;
}

// What a shell command prints on its standard output.
inline std::string outputOf(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// Runs each test in a fresh temporary directory with a memory console and
// the program state reset.
struct ProgramFixture : ::testing::Test {
    platform::MemoryConsole* console = nullptr;
    std::filesystem::path oldDirectory;
    std::filesystem::path directory;

    void SetUp() override {
        oldDirectory = std::filesystem::current_path();
        char pattern[] = "/tmp/qvtest-XXXXXX";
        directory = mkdtemp(pattern);
        std::filesystem::current_path(directory);
        resetProgramState();
        console = &platform::installMemoryConsole();
    }
    void TearDown() override {
        resetProgramState();
        std::filesystem::current_path(oldDirectory);
        std::filesystem::remove_all(directory);
    }

    // Opens files 1-4 on an ordinary file of the directory, for tests of
    // what closes them.
    static ::testing::AssertionResult openEveryFileNumber() {
        writeFile("OPEN.TXT", "");
        for (int n = 1; n <= 4; ++n)
            if (platform::openFile(dataFiles.files[n], "OPEN.TXT", platform::OpenMode::Input) != 0)
                return ::testing::AssertionFailure() << "file " << n << " did not open";
        return ::testing::AssertionSuccess();
    }

    static void writeFile(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    static std::string readFile(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

}  // namespace qv::test
