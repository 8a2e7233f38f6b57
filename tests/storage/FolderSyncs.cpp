/*
 * Replaces fsync for the test program: each call goes on to the kernel, and a successful sync of a
 * directory adds its device and inode to a mutex-guarded list. FolderWasSynced stats a path and
 * looks for that pair; ForgetFolderSyncs empties the list before the step a test watches.
 */
#include "FolderSyncs.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>
#include <utility>
#include <vector>

namespace zemvalkorta::testing {
namespace {

std::mutex guard;
std::vector<std::pair<dev_t, ino_t>> synced;

}  // namespace

bool FolderWasSynced(const std::filesystem::path& folder) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) return false;
    const std::lock_guard<std::mutex> lock(guard);
    for (const auto& [device, node] : synced)
        if (device == status.st_dev && node == status.st_ino) return true;
    return false;
}

void ForgetFolderSyncs() {
    const std::lock_guard<std::mutex> lock(guard);
    synced.clear();
}

}  // namespace zemvalkorta::testing

// Takes the place of the C library's fsync in this program only.
extern "C" int fsync(int descriptor) {
    // This goes by syscall number, because a call to fsync here would reach this same function
    // again.
    const auto result = static_cast<int>(::syscall(SYS_fsync, descriptor));
    struct stat status {};
    if (result == 0 && ::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
        const std::lock_guard<std::mutex> lock(zemvalkorta::testing::guard);
        zemvalkorta::testing::synced.emplace_back(status.st_dev, status.st_ino);
    }
    return result;
}
