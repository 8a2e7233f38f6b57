/*
 * Decides whether a local project file cannot be written in place, and if so makes a private
 * writable copy of it. IsReadOnlyProject tests both the file and its folder through a supplied
 * check; MayWritePath is the real one. PrivateProjectCopy::Make copies the file into a new
 * temporary folder. The object owns that folder: only moves transfer it, and Remove, also run by
 * the destructor and by move assignment, deletes it.
 */
#include "storage/ReadOnlyProject.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "storage/ProjectProbe.h"

namespace zemvalkorta {

// access checks the process's real user and group, not the effective ones.
bool MayWritePath(const std::string& path) { return access(path.c_str(), W_OK) == 0; }

// Server paths are never read-only here, and neither is a path that is not an existing regular
// file; the attempt to open it reports that problem. A file counts as read-only when either the
// file or its folder fails the writable check.
bool IsReadOnlyProject(const std::string& path, const WritableCheck& writable) {
    if (IsServerPath(path)) return false;
    std::error_code error;
    const std::filesystem::path file(path);
    if (!std::filesystem::is_regular_file(file, error)) return false;
    std::filesystem::path folder = std::filesystem::absolute(file, error).parent_path();
    // An empty folder, as left when absolute fails, is taken as the current directory.
    if (folder.empty()) folder = ".";
    return !writable(file.string()) || !writable(folder.string());
}

std::optional<PrivateProjectCopy> PrivateProjectCopy::Make(const std::string& original, std::string& error) {
    std::error_code failure;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(failure);
    if (failure) {
        error = "no temporary folder: " + failure.message();
        return std::nullopt;
    }
    // mkdtemp fills in the XXXXXX in place, so it needs a writable char buffer ending in a zero
    // byte.
    std::string pattern = (temporary / "zemvalkorta-read-only-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        error = "cannot make a private folder in " + temporary.string() + ": " +
                std::error_code(errno, std::generic_category()).message();
        return std::nullopt;
    }
    const std::string folder(name.data());
    // The copy keeps the original file name inside the new folder.
    PrivateProjectCopy copy(folder,
                            (std::filesystem::path(folder) / std::filesystem::path(original).filename()).string());
    // On this failure and the one below, the copy is destroyed on return and its destructor
    // removes the folder, so nothing is left behind.
    if (!std::filesystem::copy_file(original, copy.path_, failure)) {
        error = "cannot copy the project to " + folder + ": " + failure.message();
        return std::nullopt;
    }
    // The copy is ours to write (the engine attaches only writable files),
    // and no one else's to read.
    std::filesystem::permissions(copy.path_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 failure);
    if (failure) {
        error = "cannot make the private copy writable: " + failure.message();
        return std::nullopt;
    }
    return copy;
}

// Empties the source, so its destructor finds no folder and removes nothing.
PrivateProjectCopy::PrivateProjectCopy(PrivateProjectCopy&& other) noexcept
    : folder_(std::exchange(other.folder_, {})), path_(std::exchange(other.path_, {})) {}

// Deletes this object's own folder before taking over the other's, so no folder is left without an
// owner.
PrivateProjectCopy& PrivateProjectCopy::operator=(PrivateProjectCopy&& other) noexcept {
    if (this != &other) {
        Remove();
        folder_ = std::exchange(other.folder_, {});
        path_ = std::exchange(other.path_, {});
    }
    return *this;
}

PrivateProjectCopy::~PrivateProjectCopy() { Remove(); }

// Errors are ignored so that it can run in the destructor. Clearing the fields makes a second call
// do nothing.
void PrivateProjectCopy::Remove() noexcept {
    if (folder_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    folder_.clear();
    path_.clear();
}

}  // namespace zemvalkorta
