#pragma once

// This test program's fsync passes every call on to the kernel and notes the
// folders it synced, so that a test can tell whether a rename was made
// durable.

#include <filesystem>

namespace zemvalkorta::testing {

// Whether the folder was synced since ForgetFolderSyncs.
bool FolderWasSynced(const std::filesystem::path& folder);
void ForgetFolderSyncs();

}  // namespace zemvalkorta::testing
