#include "storage/ProjectLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <thread>
#include <utility>

#include "storage/MeasureHistory.h"

namespace zemvalkorta {
namespace {

// A stable name for a path, the same in every program and build of ours.
std::uint64_t PathKey(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::string LockFileOf(const std::string& path) {
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(std::filesystem::absolute(path), error);
    if (error) canonical = std::filesystem::absolute(path).lexically_normal();
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.lock", static_cast<unsigned long long>(PathKey(canonical.string())));
    return ProjectLockFolder() + "/" + name;
}

// Every user may create lock files there, none may remove another's.
bool MakeLockFolder(const std::string& folder) {
    if (::mkdir(folder.c_str(), 01777) == 0) {
        ::chmod(folder.c_str(), 01777);  // whatever the umask took away
        return true;
    }
    return errno == EEXIST;
}

// In a sticky folder an existing file of another user may be opened but not
// created anew (fs.protected_regular), so it is opened first and created
// only when missing.
int OpenLockFile(const std::string& file) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        int descriptor = ::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (descriptor >= 0 || errno != ENOENT) return descriptor;
        descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (descriptor >= 0) {
            ::fchmod(descriptor, 0666);
            return descriptor;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

std::string ProgramName() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("?") : self.filename().string();
}

void WriteHolder(int descriptor) {
    const auto since =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::ostringstream text;
    text << ProgramName() << '\n' << ::getpid() << '\n' << CurrentLoginName() << '\n' << since << '\n';
    const std::string bytes = text.str();
    if (::ftruncate(descriptor, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(descriptor, bytes.data(), bytes.size(), 0);
    }
}

std::optional<ProjectHolder> ReadHolder(int descriptor) {
    char buffer[1024];
    const ssize_t got = ::pread(descriptor, buffer, sizeof buffer - 1, 0);
    if (got <= 0) return std::nullopt;
    std::istringstream text(std::string(buffer, static_cast<std::size_t>(got)));
    ProjectHolder holder;
    long long since = 0;
    std::string line;
    if (!std::getline(text, holder.Program) || !(text >> holder.ProcessId) || !std::getline(text, line) ||
        !std::getline(text, holder.User) || !(text >> since))
        return std::nullopt;
    holder.Since = std::chrono::system_clock::time_point(std::chrono::seconds(since));
    return holder;
}

}  // namespace

std::string ProjectLockFolder() { return "/tmp/zemvalkorta-projects"; }

ProjectLock::ProjectLock(ProjectLock&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      unavailable_(other.unavailable_),
      holder_(std::move(other.holder_)) {}

ProjectLock& ProjectLock::operator=(ProjectLock&& other) noexcept {
    if (this != &other) {
        Release();
        descriptor_ = std::exchange(other.descriptor_, -1);
        unavailable_ = other.unavailable_;
        holder_ = std::move(other.holder_);
    }
    return *this;
}

void ProjectLock::Release() noexcept {
    if (descriptor_ < 0) return;
    // The file stays: removing it could let a waiter lock a name that a
    // third program has already made anew.
    if (::ftruncate(descriptor_, 0) != 0) {
        // Who held it is told only while the lock is held; a stale name is harmless.
    }
    ::close(std::exchange(descriptor_, -1));
}

ProjectLock ProjectLock::Take(const std::string& path, std::chrono::milliseconds wait,
                              const std::atomic<bool>* cancel) {
    ProjectLock lock;
    const int descriptor = MakeLockFolder(ProjectLockFolder()) ? OpenLockFile(LockFileOf(path)) : -1;
    if (descriptor < 0) {
        lock.unavailable_ = true;
        return lock;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            lock.descriptor_ = descriptor;
            lock.holder_.reset();
            WriteHolder(descriptor);
            return lock;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        lock.holder_ = ReadHolder(descriptor);
        if (std::chrono::steady_clock::now() >= deadline || (cancel != nullptr && cancel->load())) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::close(descriptor);
    return lock;
}

std::string ProjectHeldText(const std::optional<ProjectHolder>& holder) {
    std::string text = "Проект открыт в другой программе";
    if (holder) {
        const std::time_t since = std::chrono::system_clock::to_time_t(holder->Since);
        std::tm local{};
        char when[32] = "?";
        if (::localtime_r(&since, &local) != nullptr) std::strftime(when, sizeof when, "%d.%m.%Y %H:%M:%S", &local);
        text += ": " + holder->Program + " (процесс " + std::to_string(holder->ProcessId) + ", пользователь " +
                holder->User + ", с " + when + ")";
    }
    return text + ". Закройте проект в той программе или дождитесь её завершения и повторите.";
}

}  // namespace zemvalkorta
