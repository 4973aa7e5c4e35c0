// What the fault-injection tests share: a read-only directory (a real
// read-only mount where this process may mount, the file layer's seam
// elsewhere), a console that lets another "program" act while this one
// waits for a key, the messages shown, and checks of whole records.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/record.h"
#include "platform/files.h"
#include "platform/memory_backend.h"

namespace qv::test {

// A mount namespace of this process's own, made once, so that no mount of a
// test outlives the test process however it ends.
inline bool privateMounts() {
    static const bool possible =
        ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return possible;
}

// Makes a directory (absolute path; the current one in these tests) read-only
// while it lives: a read-only bind mount of it onto itself when mounts are
// allowed here, otherwise the file layer's seam (failOpenForWrite).
struct ReadOnlyDirectory {
    std::string path;
    bool mounted = false;

    explicit ReadOnlyDirectory(const std::filesystem::path& directory) : path(directory.string()) {
        mounted = privateMounts() && ::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) == 0;
        if (mounted && ::mount(nullptr, path.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            ::umount2(path.c_str(), MNT_DETACH);
            mounted = false;
        }
        if (mounted) {
            // The working directory still names the directory under the mount.
            std::filesystem::current_path(path);
        } else {
            platform::failOpenForWrite(70);
        }
    }
    ~ReadOnlyDirectory() {
        if (!mounted) {
            platform::failOpenForWrite(0);
            return;
        }
        std::filesystem::current_path("/");
        ::umount2(path.c_str(), MNT_DETACH);
        std::filesystem::current_path(path);
    }
    const char* way() const { return mounted ? "read-only mount" : "file-layer seam"; }
};

// A read-only file while it lives: a read-only bind mount of the file onto
// itself where this process may mount, or its permissions for a user other
// than the superuser. `made` is false where neither works.
struct ReadOnlyFile {
    std::string path;
    bool mounted = false;
    bool made = false;

    explicit ReadOnlyFile(const std::filesystem::path& file) : path(std::filesystem::absolute(file).string()) {
        mounted = privateMounts() && ::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) == 0;
        if (mounted && ::mount(nullptr, path.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            ::umount2(path.c_str(), MNT_DETACH);
            mounted = false;
        }
        made = mounted || (::geteuid() != 0 && ::chmod(path.c_str(), 0444) == 0);
    }
    ~ReadOnlyFile() {
        if (mounted) ::umount2(path.c_str(), MNT_DETACH);
        else if (made) ::chmod(path.c_str(), 0644);
    }
};

// Another program holding a lock on a file (flock, shared or exclusive): a
// child process that opens the file, locks it and waits until it is ended.
struct LockedByAnotherProgram {
    pid_t pid = -1;

    LockedByAnotherProgram(const std::string& path, bool exclusive) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
            const char ok = fd >= 0 && ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0 ? 'y' : 'n';
            if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char ok = 'n';
        if (pid < 0 || ::read(ready[0], &ok, 1) != 1 || ok != 'y') end();
        ::close(ready[0]);
    }
    ~LockedByAnotherProgram() { end(); }
    bool holds() const { return pid > 0; }
    // Kills the other program, as a kill would end a copy of this one.
    void end() {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
};

inline const std::string kFileInUse = "SYSTEM DISK IS WRITE PROTECTED";

// A file system of its own, `bytes` large (tmpfs), mounted on a directory
// while it lives: a real full disk. `mounted` is false where this process
// may not mount.
struct SmallFileSystem {
    std::string path;
    bool mounted = false;

    SmallFileSystem(const std::filesystem::path& directory, std::size_t bytes)
        : path(std::filesystem::absolute(directory).string()) {
        std::filesystem::create_directories(path);
        const std::string options = "size=" + std::to_string(bytes);
        mounted = privateMounts() && ::mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallFileSystem() {
        if (mounted) ::umount2(path.c_str(), MNT_DETACH);
    }
};

inline bool screenShows(const std::string& text) {
    for (int row = 1; row <= platform::kRows; ++row)
        if (platform::screenRow(row).find(text) != std::string::npos) return true;
    return false;
}

// The memory console, which also notes the error and warning boxes shown
// and runs an action once, the first time the program waits for a key while
// the screen shows a text (another program changing the files meanwhile).
struct WatchingConsole : platform::MemoryConsole {
    std::vector<std::string> boxes;  // first line of each box, as shown
    // Each box whole: row 9 (error number and line), row 10 (a detail) and
    // the first line of the message, trailing blanks cut.
    struct Box {
        std::string location, detail, line1;
        bool operator==(const Box&) const = default;
    };
    std::vector<Box> wholeBoxes;
    std::string trigger;
    std::function<void()> action;

    std::string readKey(int timeoutMs) override {
        const std::string heading = platform::screenText(7, 28, 29);
        if (heading.find("ERROR MESSAGE") != std::string::npos ||
            heading.find("Warning Message") != std::string::npos) {
            auto row = [](int r) {
                std::string text = platform::screenText(r, 28, 32);
                text.erase(text.find_last_not_of(' ') + 1);
                return text;
            };
            if (boxes.empty() || boxes.back() != row(11)) boxes.push_back(row(11));
            const Box box{row(9), row(10), row(11)};
            if (wholeBoxes.empty() || !(wholeBoxes.back() == box)) wholeBoxes.push_back(box);
        }
        if (action && screenShows(trigger)) {
            auto run = std::move(action);
            action = nullptr;
            run();
        }
        return MemoryConsole::readKey(timeoutMs);
    }
    bool shown(const std::string& line) const {
        for (const auto& b : boxes)
            if (b == line) return true;
        return false;
    }
};

inline WatchingConsole& installWatchingConsole() {
    auto console = std::make_unique<WatchingConsole>();
    WatchingConsole& ref = *console;
    platform::installConsole(std::move(console));
    return ref;
}

inline const std::string kDiskFull = "DISK FULL.  START NEW DISK";

// Records 3 and up of a data file image, and whether it holds whole ones only.
inline std::vector<record> recordsOf(const std::string& image) {
    std::vector<record> out;
    for (std::size_t at = 2 * kRecordLength; at + kRecordLength <= image.size(); at += kRecordLength)
        out.push_back(decodeRecord(std::string_view(image).substr(at, kRecordLength)));
    return out;
}
inline bool wholeRecords(const std::string& image) { return image.size() % kRecordLength == 0; }

// Records as readable lines, so that a failing comparison shows which differ.
inline std::vector<std::string> described(const std::vector<record>& records) {
    std::vector<std::string> out;
    for (const record& r : records) {
        std::string text = encodeRecord(r), line;
        for (unsigned char c : text) {
            static const char* hex = "0123456789ABCDEF";
            if (c >= 32 && c < 127) {
                line += static_cast<char>(c);
            } else {
                line += '\\';
                line += hex[c >> 4];
                line += hex[c & 15];
            }
        }
        out.push_back(line);
    }
    return out;
}

}  // namespace qv::test
