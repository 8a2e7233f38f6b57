#pragma once

// A project file cut short (copied or synced incompletely, a full disk) may
// still attach, list its rows and take writes: the engine reads the missing
// pages as empty and then writes over what it believes is free space. The
// page inventory says which pages are in use, so a file shorter than its last
// used page is refused before the engine meets it.

#include <string>

namespace zemvalkorta {

// Why the local project file at `path` is shorter than its page inventory
// says, or empty: also for a file this test cannot judge (unreadable, not a
// single-file database of the engine's on-disk structure 12), which is left
// to the engine.
std::string ShortFileFault(const std::string& path);

}  // namespace zemvalkorta
