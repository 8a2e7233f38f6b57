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
      file_(std::move(other.file_)),
      unavailable_(other.unavailable_),
      holder_(std::move(other.holder_)) {}

ProjectLock& ProjectLock::operator=(ProjectLock&& other) noexcept {
    if (this != &other) {
        Release();
        descriptor_ = std::exchange(other.descriptor_, -1);
        file_ = std::move(other.file_);
        unavailable_ = other.unavailable_;
        holder_ = std::move(other.holder_);
    }
    return *this;
}

void ProjectLock::Release() noexcept {
    if (descriptor_ < 0) return;
    // Removed while still locked, so that lock files do not pile up; a
    // waiter that opened this one sees that it is gone once it gets the lock,
    // and opens the name anew. In the shared folder only its maker may remove
    // it: another user's file is emptied instead.
    if (::unlink(file_.c_str()) != 0 && ::ftruncate(descriptor_, 0) != 0) {
        // Either way the holder's name is stale once the lock is given up.
    }
    ::close(std::exchange(descriptor_, -1));
}

namespace {

// Whether the locked file is still the one under its name (not removed by
// the holder that gave it up, nor made anew since).
bool StillNamed(int descriptor, const std::string& file) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(descriptor, &opened) == 0 && ::stat(file.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

}  // namespace

ProjectLock ProjectLock::Take(const std::string& path, std::chrono::milliseconds wait,
                              const std::atomic<bool>* cancel) {
    ProjectLock lock;
    const std::string file = LockFileOf(path);
    const bool folder = MakeLockFolder(ProjectLockFolder());
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const int descriptor = folder ? OpenLockFile(file) : -1;
        if (descriptor < 0) {
            lock.unavailable_ = true;
            return lock;
        }
        bool retry = false;
        for (;;) {
            if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
                if (!StillNamed(descriptor, file)) {
                    retry = true;
                    break;
                }
                lock.descriptor_ = descriptor;
                lock.file_ = file;
                lock.holder_.reset();
                WriteHolder(descriptor);
                return lock;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) break;
            lock.holder_ = ReadHolder(descriptor);
            if (std::chrono::steady_clock::now() >= deadline || (cancel != nullptr && cancel->load())) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // The holder may have removed the file meanwhile: the next one locks the name made anew.
            if (!StillNamed(descriptor, file)) {
                retry = true;
                break;
            }
        }
        ::close(descriptor);
        if (!retry) return lock;
    }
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
