#pragma once

// --wait SECONDS of the commands that open a project: how long to wait for a
// project that another program of ours holds before giving up.

#include <chrono>

#include "CommandLine.h"
#include "storage/MainDataModuleUnit.h"

namespace zemvalkorta::cli {

inline constexpr const char* WaitOption = "--wait";
inline constexpr int DefaultWaitSeconds = 30;

inline void ApplyWaitOption(const Arguments& arguments, TMainDataModule& module) {
    const auto text = arguments.Value(WaitOption);
    const std::int32_t seconds = text ? ParseInteger(*text, "SECONDS") : DefaultWaitSeconds;
    if (seconds < 0) throw UsageError("--wait: SECONDS must not be negative");
    module.SetProjectLockWait(std::chrono::seconds(seconds));
}

}  // namespace zemvalkorta::cli
