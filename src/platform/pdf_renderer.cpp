/*
 * Runs the renderer as a child process, with one pipe to its standard input, one from its standard
 * output and a file in memory for its standard error. renderPdfDocument picks the executable,
 * which is the override if one is set and otherwise the result of findPdfRenderer, then spawns it,
 * lets exchange move the data both ways and reaps it. The result counts only if every byte was
 * taken, the exit status is 0 and the output begins with %PDF-. The override path is the one piece
 * of state kept between calls.
 */
#include "platform/pdf_renderer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/files.h"

extern char** environ;

namespace qv::platform {

namespace {

constexpr const char* kRendererName = "quorvale-pdf";

std::string& rendererOverride() {
    static std::string path;
    return path;
}

// Leaves -1 behind, so a second call on the same variable does nothing.
void closeIfOpen(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// The printer bytes written to the renderer while its document is read
// back, so that neither side waits for the other whatever it does first.
// False when the renderer stopped reading before it had every byte.
bool exchange(int toRenderer, int fromRenderer, std::string_view bytes, std::string& document) {
    ::fcntl(toRenderer, F_SETFL, ::fcntl(toRenderer, F_GETFL) | O_NONBLOCK);
    bool taken = true;
    // Closing the pipe is what tells the renderer that its input is complete.
    if (bytes.empty()) closeIfOpen(toRenderer);
    char buffer[64 * 1024];
    for (;;) {
        pollfd fds[2] = {{fromRenderer, POLLIN, 0}, {toRenderer, POLLOUT, 0}};
        if (::poll(fds, toRenderer >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // An error event counts too: once the reader is gone, write fails with EPIPE and taken
        // turns false. A short write keeps the rest, so 65536 bytes taken of 100000 leave 34464
        // for later rounds.
        if (toRenderer >= 0 && fds[1].revents != 0) {
            const ssize_t n = ::write(toRenderer, bytes.data(), bytes.size());
            if (n > 0) bytes.remove_prefix(static_cast<std::size_t>(n));
            if (n < 0 && errno != EAGAIN && errno != EINTR) taken = false;
            if (bytes.empty() || !taken) closeIfOpen(toRenderer);
        }
        // A hang-up can arrive without POLLIN, so any event leads to a read; a read of 0 bytes is
        // the end of the document.
        if (fds[0].revents != 0) {
            const ssize_t n = ::read(fromRenderer, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            document.append(buffer, static_cast<std::size_t>(n));
        }
    }
    // Still open here means that the output ended while bytes were left to send.
    if (toRenderer >= 0) taken = false;
    closeIfOpen(toRenderer);
    return taken;
}

}  // namespace

std::string findPdfRenderer(const std::string& programDirectory) {
    namespace fs = std::filesystem;
    const fs::path beside = fs::path(programDirectory) / kRendererName;
    const fs::path installed = fs::path(programDirectory) / ".." / ".." / "bin" / kRendererName;
    // With programs in /usr/lib/quorvale, the second candidate normalises to
    // /usr/bin/quorvale-pdf.
    for (const fs::path& candidate : {beside, installed})
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.lexically_normal().string();
    return beside.string();
}

void usePdfRenderer(const std::string& path) { rendererOverride() = path; }

int renderPdfDocument(std::string_view printerBytes, std::string& document, std::string& said) {
    document.clear();
    said.clear();
    std::string renderer = rendererOverride();
    if (renderer.empty()) {
        std::error_code error;
        const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
        renderer = findPdfRenderer(error ? std::string(".") : self.parent_path().string());
    }
    int input[2] = {-1, -1}, output[2] = {-1, -1};
    // O_CLOEXEC leaves the child only its copies on 0, 1 and 2. If it inherited input[1] as well,
    // it would hold its own input open and not see the end of it.
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) {
        said = std::string(kRendererName) + ": " + std::strerror(errno);
        for (int* fd : {&input[0], &input[1], &output[0], &output[1]}) closeIfOpen(*fd);
        return kIoError;
    }
    // What it says goes into a file in memory, which never fills up as a
    // pipe would.
    int message = ::memfd_create("pdf-renderer-stderr", MFD_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    if (message >= 0) {
        posix_spawn_file_actions_adddup2(&actions, message, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    // The program ignores SIGPIPE and SIGXFSZ, and blocks signals while
    // children own the terminal; the renderer starts with the defaults.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    char* argv[] = {const_cast<char*>(kRendererName), nullptr};
    pid_t pid = -1;
    const int started = ::posix_spawn(&pid, renderer.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The child's ends must be closed here: with output[1] still open in this process, exchange
    // would wait forever for the end of the document.
    closeIfOpen(input[0]);
    closeIfOpen(output[1]);
    // posix_spawn returns its error number, so errno is not consulted.
    if (started != 0) {
        said = std::string(kRendererName) + ": " + std::strerror(started);
        closeIfOpen(input[1]);
        closeIfOpen(output[0]);
        closeIfOpen(message);
        return kIoError;
    }
    // exchange closes input[1] on every way out, through its own copy of the number, so it must
    // not be closed again here.
    const bool taken = exchange(input[1], output[0], printerBytes, document);
    closeIfOpen(output[0]);
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    const bool ended = r == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    int result = 0;
    // An empty or shorter document fails the comparison as well.
    if (!ended || !taken || document.compare(0, 5, "%PDF-") != 0) {
        result = kIoError;
        document.clear();
        if (message >= 0) said = firstLineWithText(message);
        if (said.empty()) said = std::string(kRendererName) + " made no document";
    }
    closeIfOpen(message);
    return result;
}

}  // namespace qv::platform
