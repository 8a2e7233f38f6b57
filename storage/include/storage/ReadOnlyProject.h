#pragma once

// A project the program may not write (a read-only file, a folder without
// write permission, an archive on a read-only share) is still worth reading,
// printing and exporting. The engine attaches only files it can write, so
// such a project is opened as a private copy in a folder of its own, which
// nothing ever writes back and which goes when the project is closed.

#include <functional>
#include <optional>
#include <string>

namespace zemvalkorta {

// Why a read-only session saves nothing.
inline constexpr const char* ReadOnlySaveRefusal = "Проект открыт только для чтения: изменения в нём не сохраняются.";

// Whether this process may write the path (access(2) with W_OK: for root,
// only a read-only file system refuses).
bool MayWritePath(const std::string& path);

using WritableCheck = std::function<bool(const std::string& path)>;

// True when a local project file, or the folder that holds it, refuses
// writing. A project on a server is the server's to refuse, and a file that
// does not exist is left to the open to report.
bool IsReadOnlyProject(const std::string& path, const WritableCheck& writable = MayWritePath);

// The private copy: made whole or not at all, removed with its folder when
// this goes.
class PrivateProjectCopy {
public:
    // The copy of original, or nothing with the reason in error.
    static std::optional<PrivateProjectCopy> Make(const std::string& original, std::string& error);

    PrivateProjectCopy(PrivateProjectCopy&& other) noexcept;
    PrivateProjectCopy& operator=(PrivateProjectCopy&& other) noexcept;
    PrivateProjectCopy(const PrivateProjectCopy&) = delete;
    PrivateProjectCopy& operator=(const PrivateProjectCopy&) = delete;
    ~PrivateProjectCopy();

    const std::string& Path() const { return path_; }
    const std::string& Folder() const { return folder_; }

private:
    PrivateProjectCopy(std::string folder, std::string path) : folder_(std::move(folder)), path_(std::move(path)) {}
    void Remove() noexcept;

    std::string folder_;
    std::string path_;
};

}  // namespace zemvalkorta
