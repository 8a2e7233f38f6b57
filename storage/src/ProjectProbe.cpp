/*
 * Checks a local project file before it is opened. The file first gets a plain read of its page
 * inventory, then a separate probe executable opens it under a time limit that can be cancelled.
 * The probe's stdout and stderr come through one pipe. The pipe is drained until it closes, the
 * child is reaped, and its exit status is turned into a refusal message. An empty string means the
 * file may be opened, which is also the result when no check is possible. A file that was closed
 * cleanly gets only the lighter rows-only probe.
 */
#include "storage/ProjectProbe.h"

#include "storage/CheckedProjects.h"
#include "storage/PageInventory.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace zemvalkorta {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t OutputLimit = std::size_t{64} * 1024;

class Pipe {
public:
    Pipe() {
        // Both ends are close-on-exec; on failure both stay -1, so IsOpen is false.
        if (::pipe2(ends_, O_CLOEXEC) != 0) ends_[0] = ends_[1] = -1;
    }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    bool IsOpen() const { return ends_[0] >= 0; }
    int Read() const { return ends_[0]; }
    int Write() const { return ends_[1]; }
    void CloseRead() { Close(ends_[0]); }
    void CloseWrite() { Close(ends_[1]); }

private:
    static void Close(int& end) {
        if (end >= 0) ::close(end);
        end = -1;
    }
    int ends_[2] = {-1, -1};
};

std::string Trimmed(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    std::size_t first = 0;
    while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    return text.substr(first);
}

std::string Seconds(std::chrono::milliseconds span) {
    // The span is rounded to tenths: 2500 ms gives "2.5 s", 3000 ms gives "3 s" and 1949 ms gives
    // "1.9 s".
    const auto tenths = (span.count() + 50) / 100;
    return std::to_string(tenths / 10) + (tenths % 10 != 0 ? "." + std::to_string(tenths % 10) : "") + " s";
}

// Collects what the probe writes until it closes its end or time runs out.
// Returns false on time-out.
bool Cancelled(const std::atomic<bool>* cancel) { return cancel != nullptr && cancel->load(); }

// Returns true once the pipe reports end of file, meaning every writer has closed, or on a read or
// poll error; it returns false at the deadline or on cancel.
bool Collect(int descriptor, Clock::time_point deadline, std::string& output, const std::atomic<bool>* cancel) {
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || Cancelled(cancel)) return false;
        pollfd wanted{descriptor, POLLIN, 0};
        // Short slices, so that a cancel ends the check at once.
        const int ready = ::poll(&wanted, 1, static_cast<int>(std::min<long long>(left.count(), 50)));
        if (ready < 0 && errno != EINTR) return true;
        if (ready <= 0) continue;
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return true;
        // Reading goes on past the 64 KiB limit so the child never blocks on a full pipe. A chunk
        // is appended whole while below the limit, so the text can exceed it by less than one
        // buffer.
        if (output.size() < OutputLimit) output.append(buffer, static_cast<std::size_t>(got));
    }
}

// Waits for the child until the deadline; false when it is still running then.
bool Reap(pid_t child, Clock::time_point deadline, int& status, const std::atomic<bool>* cancel) {
    for (;;) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) return true;
        // A wait error such as ECHILD counts as finished, and status is then left as it was.
        if (done < 0 && errno != EINTR) return true;
        if (Clock::now() >= deadline || Cancelled(cancel)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace

// Search order: beside this program, then the helper folder of the install prefix, then the build
// path; empty when none of these is executable.
std::string ProbeExecutable() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const auto beside = self.parent_path() / "zemvalkorta-probe";
        if (::access(beside.c_str(), X_OK) == 0) return beside.string();
        // Installed: <prefix>/bin/zemvalkorta finds <prefix>/lib/zemvalkorta/zemvalkorta-probe.
        const auto installed =
            (self.parent_path().parent_path() / ZEMVALKORTA_HELPER_DIR / "zemvalkorta-probe").lexically_normal();
        if (::access(installed.c_str(), X_OK) == 0) return installed.string();
    }
#ifdef ZEMVALKORTA_PROBE_BUILD_PATH
    if (::access(ZEMVALKORTA_PROBE_BUILD_PATH, X_OK) == 0) return ZEMVALKORTA_PROBE_BUILD_PATH;
#endif
    return {};
}

// A refusal counts as "file in use" when it starts with FileInUseText, as the probe's in-use
// status produces.
bool IsFileInUseRefusal(const std::string& refusal) { return refusal.rfind(FileInUseText, 0) == 0; }

bool IsServerPath(const std::string& path) {
    if (path.find("://") != std::string::npos) return true;
    const auto colon = path.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    return path[0] != '/' && path[0] != '.';
}

ProbeOutcome ProbeProjectFile(const std::string& probe, const std::string& path, std::chrono::milliseconds timeLimit,
                              ProbeDepth depth, const std::atomic<bool>* cancel) {
    const auto deadline = Clock::now() + timeLimit;
    Pipe output;
    if (!output.IsOpen())
        return {false, std::string("cannot check the file: ") + std::generic_category().message(errno)};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child gets stdin from /dev/null, and both of its output streams go into the single pipe.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output.Write(), 1);
    posix_spawn_file_actions_adddup2(&actions, output.Write(), 2);
    // The engine keeps its lock files, and the project it has open, without
    // close-on-exec: none of them, nor any other descriptor of ours, goes to
    // the probe, which would hold them as long as it runs.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // The probe receives this process's id as its last argument.
    const std::string parent = std::to_string(::getpid());
    std::vector<char*> argv{const_cast<char*>(probe.c_str())};
    if (depth == ProbeDepth::Rows) argv.push_back(const_cast<char*>("--rows-only"));
    argv.push_back(const_cast<char*>(path.c_str()));
    argv.push_back(const_cast<char*>(parent.c_str()));
    argv.push_back(nullptr);
    // The child starts with no signal blocked and none ignored, whatever this
    // program did with its own.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t child = -1;
    const int spawnError = ::posix_spawn(&child, probe.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // Our copy of the write end must close here; otherwise Collect would never see end of file
    // after the child exits.
    output.CloseWrite();
    if (spawnError != 0)
        return {false, "cannot start " + probe + " to check the file: " + std::generic_category().message(spawnError)};

    std::string text;
    int status = -1;  // stays so if the child cannot be waited for (SIGCHLD ignored)
    // The pipe is drained before waiting so a child with much output cannot stall, and both steps
    // share one deadline.
    const bool finished = Collect(output.Read(), deadline, text, cancel) && Reap(child, deadline, status, cancel);
    if (!finished) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        if (Cancelled(cancel)) return {false, CheckCancelledText};
        return {false, "the database engine did not finish opening the file within " + Seconds(timeLimit) +
                           "; the file is damaged or held by a program that stopped answering"};
    }
    text = Trimmed(std::move(text));
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {true, {}};
    // Exit status 1 with no text falls through to the generic status message below.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 1 && !text.empty()) return {false, text};
    if (WIFEXITED(status) && WEXITSTATUS(status) == ProbeFileInUseStatus)
        return {false, std::string(FileInUseText) + (text.empty() ? "" : ": " + text)};
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        // glibc's strsignal writes a shared buffer only for an unknown signal, and a
        // child ended by a signal names a known one.
        const char* name = strsignal(signal);  // NOLINT(concurrency-mt-unsafe)
        return {false, "the database engine failed on the file (signal " + std::to_string(signal) + ", " + name +
                           "); the file is damaged"};
    }
    // This gives -1 when the child neither exited nor was ended by a signal.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return {false, "checking the file ended with status " + std::to_string(code) + (text.empty() ? "" : ": " + text)};
}

std::string CheckBeforeOpening(const std::string& path, std::chrono::milliseconds timeLimit,
                               const std::atomic<bool>* cancel) {
    // A non-positive limit or a server path skips every check.
    if (timeLimit.count() <= 0 || IsServerPath(path)) return {};
    // Plain reads of a few pages, before any engine (the probe's included)
    // attaches and writes to the file.
    if (std::string fault = ShortFileFault(path); !fault.empty()) return fault;
    const std::string probe = ProbeExecutable();
    if (probe.empty()) {
        // The static is initialised once, so the warning is printed at most once per process.
        static const bool warned = [] {
            std::fprintf(stderr, "zemvalkorta: zemvalkorta-probe not found; project files are opened unchecked\n");
            return true;
        }();
        static_cast<void>(warned);
        return {};
    }
    // A cleanly closed file gets the rows-only probe; any other file is probed in full.
    const ProbeDepth depth = IsCleanlyClosed(path) ? ProbeDepth::Rows : ProbeDepth::Everything;
    ProbeOutcome outcome = ProbeProjectFile(probe, path, timeLimit, depth, cancel);
    return outcome.Usable ? std::string() : outcome.Error;
}

}  // namespace zemvalkorta
