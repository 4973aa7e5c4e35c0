// Sequential output: replacing a file, appending to it, or staged, written
// to an unnamed file of the same directory that takes the name only once
// it is whole (commitFile), so that an output cut short never looks like a
// complete one.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/file_kinds.h"
#include "platform/path_errors.h"

namespace qv::platform {

namespace {

int mode0666() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~static_cast<int>(mask);
}

// Gives a temporary file the mode of the file it replaces (new files get
// 0666 less the umask) and puts it on the disk.
int settleTemporary(int fd, const std::string& path) {
    struct stat old{};
    int mode = ::stat(path.c_str(), &old) == 0 ? static_cast<int>(old.st_mode & 07777) : mode0666();
    if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) return errorNumberOf(errno);
    if (::fsync(fd) != 0) return errorNumberOf(errno);
    return 0;
}

// A writer killed between naming its temporary and the rename leaves
// "<name>.<pid>-<n>"; such files of processes that no longer exist go.
void removeStaleTemporaries(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".";
    DIR* dir = ::opendir(directoryOf(path).c_str());
    if (!dir) return;
    auto digits = [](const std::string& t) {
        return !t.empty() && t.size() <= 9 && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        const std::size_t dash = rest.find('-');
        if (dash == std::string::npos || !digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1))) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(rest.substr(0, dash)));
        if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        ::unlinkat(::dirfd(dir), name.c_str(), 0);
    }
    ::closedir(dir);
}

bool unnamedFilesCanBeNamed() { return ::access("/proc/self/fd", X_OK) == 0; }

// An unnamed file of the directory of path (O_TMPFILE); -1 when the file
// system has none, -2 with the error in `error` when the directory refuses.
int createUnnamedFile(const std::string& path, int& error) {
    error = 0;
    if (!unnamedFilesCanBeNamed()) return -1;
    const std::string directory = directoryOf(path);
    const int fd = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return -1;
    error = errorForPath(errno, path);
    return -2;
}

int renameTemporary(const std::string& temp, const std::string& path) {
    if (::rename(temp.c_str(), path.c_str()) != 0) return errorForPath(errno, path);
    return 0;
}

// Gives a whole unnamed file its name, replacing the old file in one step:
// it is linked under an instant-long name of this process and renamed.
int nameUnnamedFile(int fd, const std::string& path) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    std::string temp;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = path + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
        temp.clear();
        if (errno != EEXIST) return errorForPath(errno, path);
    }
    if (temp.empty()) return kFileExists;
    const int error = renameTemporary(temp, path);
    if (error) ::unlink(temp.c_str());
    if (!error) removeStaleTemporaries(path);
    return error;
}

// The file that staged output replaces: the name itself, or the ordinary
// file a link leads to (the link stays). Empty when the output goes
// directly: to a device, a pipe or a link that leads nowhere.
std::string stagingTarget(const std::string& path) {
    struct stat link{}, target{};
    if (::lstat(path.c_str(), &link) != 0) return errno == ENOENT ? path : std::string();
    if (S_ISREG(link.st_mode)) return path;
    if (!S_ISLNK(link.st_mode) || ::stat(path.c_str(), &target) != 0 || !S_ISREG(target.st_mode)) return {};
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

int openStaged(File& file, const std::string& target) {
    int error = 0;
    int fd = createUnnamedFile(target, error);
    if (fd == -2) return error;
    if (fd < 0) {
        std::string temp = target + ".XXXXXX";
        fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0) return errorForPath(errno, target);
        file.staged.temporary = temp;
    }
    file.fd = fd;
    file.staged.active = true;
    file.staged.target = target;
    return 0;
}

}  // namespace

int openOutput(File& file, const std::string& path) {
    if (file.mode == OpenMode::Staged) {
        const std::string target = stagingTarget(path);
        if (!target.empty()) {
            if (const int error = openStaged(file, target); error != 0) return error;
            file.kind = FileKind::Output;
            return 0;
        }
        file.mode = OpenMode::Output;
    }
    const int flags = O_CLOEXEC | O_WRONLY | O_CREAT | (file.mode == OpenMode::Output ? O_TRUNC : O_APPEND);
    // A directory is refused by the open itself (EISDIR).
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return errorForPath(errno, path);
    file.fd = fd;
    file.kind = FileKind::Output;
    return 0;
}

int writeToOutput(File& file, std::string_view bytes) { return writeAll(file.fd, bytes); }

int closeOutput(File& file) {
    const int result = closeDescriptor(file, 0);
    // Staged output that was not committed leaves the file under its name
    // as it was.
    if (file.staged.active && !file.staged.temporary.empty()) ::unlink(file.staged.temporary.c_str());
    return result;
}

int commitFile(File& file) {
    if (!file.staged.active) return syncFile(file);
    int error = settleTemporary(file.fd, file.staged.target);
    if (!error) {
        error = file.staged.temporary.empty() ? nameUnnamedFile(file.fd, file.staged.target)
                                              : renameTemporary(file.staged.temporary, file.staged.target);
    }
    if (error) return error;
    file.staged.temporary.clear();
    file.staged.active = false;
    return 0;
}

int replaceFile(const std::string& path, std::string_view contents) {
    ignoreWriteSignals();
    if (path.empty()) return kBadFileName;
    if (const int error = injectedOpenError(); error != 0) return error;
    // Another copy of the program replacing the same file meanwhile holds
    // the old one: its change and this one would overwrite each other.
    File old;
    old.fd = ::open(path.c_str(), O_RDONLY | kInputFlags);
    old.mode = OpenMode::Input;
    if (old.fd >= 0) {
        old.kind = FileKind::TextInput;
        if (const int error = lockFile(old, Lock::Exclusive); error != 0) {
            closeFile(old);
            return error;
        }
    }
    // Staged output onto the name itself: a link there is replaced too.
    File replacement;
    replacement.mode = OpenMode::Staged;
    int error = openStaged(replacement, path);
    if (!error) {
        replacement.kind = FileKind::Output;
        error = writeAll(replacement.fd, contents);
    }
    if (!error) error = commitFile(replacement);
    if (const int closeError = closeFile(replacement); !error) error = closeError;
    closeFile(old);
    return error;
}

}  // namespace qv::platform
