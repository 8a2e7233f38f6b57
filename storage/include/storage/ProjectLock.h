#pragma once

// Programs of ours that want one local project file take turns. The engine
// holds a file only while attached, and refuses a second program outright;
// this lock is taken before the file is first touched (before the check
// process opens it and before any page of it is kept for restoring) and
// given up only after the engine has let the file go, so that no program of
// ours ever writes pages behind another one's back. It also says who holds
// the project, which the engine's refusal cannot.

#include <atomic>
#include <chrono>
#include <optional>
#include <string>

namespace zemvalkorta {

// Who holds a project, as the holder wrote it down.
struct ProjectHolder {
    std::string Program;
    long ProcessId = 0;
    std::string User;
    std::chrono::system_clock::time_point Since{};
};

class ProjectLock {
public:
    ProjectLock() = default;
    ~ProjectLock() { Release(); }
    ProjectLock(ProjectLock&& other) noexcept;
    ProjectLock& operator=(ProjectLock&& other) noexcept;
    ProjectLock(const ProjectLock&) = delete;
    ProjectLock& operator=(const ProjectLock&) = delete;

    // Takes the lock of the project at path, trying until wait has passed
    // (zero: once) or cancel is set. Not held afterwards: Holder() tells who
    // has it, where that can be known.
    static ProjectLock Take(const std::string& path, std::chrono::milliseconds wait,
                            const std::atomic<bool>* cancel = nullptr);

    bool Held() const { return descriptor_ >= 0; }
    // The lock file could not be made (no lock folder for us): nobody can
    // be waited for, and the engine alone keeps programs apart.
    bool Unavailable() const { return unavailable_; }
    const std::optional<ProjectHolder>& Holder() const { return holder_; }
    void Release() noexcept;

private:
    int descriptor_ = -1;
    std::string file_;
    bool unavailable_ = false;
    std::optional<ProjectHolder> holder_;
};

// The refusal the operator reads when another program holds the project:
// which program, and what to do.
std::string ProjectHeldText(const std::optional<ProjectHolder>& holder);

// The folder of the lock files, shared by every user of this machine.
std::string ProjectLockFolder();

}  // namespace zemvalkorta
