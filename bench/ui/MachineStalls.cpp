/*
 * A background thread sleeps 1 ms at a time and records each wake more than Threshold late as a
 * stall, running from the intended wake to the actual one. StallWithin reads that list under the
 * same mutex.
 */
#include "MachineStalls.h"

#include <algorithm>

namespace zemvalkorta::bench {

MachineStalls::MachineStalls() {
    thread_ = std::thread([this] {
        constexpr std::chrono::milliseconds Nap{1};
        while (!stop_.load()) {
            const Clock::time_point before = Clock::now();
            std::this_thread::sleep_for(Nap);
            const Clock::time_point after = Clock::now();
            if (after - before > Nap + Threshold) {
                const std::lock_guard lock(mutex_);
                stalls_.push_back({before + Nap, after});
            }
        }
    });
}

MachineStalls::~MachineStalls() {
    stop_.store(true);
    thread_.join();
}

std::chrono::duration<double, std::milli> MachineStalls::StallWithin(Clock::time_point from,
                                                                     Clock::time_point to) const {
    const std::lock_guard lock(mutex_);
    std::chrono::duration<double, std::milli> longest{0};
    // Returns the longest single overlap, not the sum: a stall from 10 to 40 ms against a span
    // from 20 to 100 ms gives 20 ms.
    for (const Stall& stall : stalls_)
        if (stall.From < to && stall.To > from)
            longest = std::max<std::chrono::duration<double, std::milli>>(
                longest, std::min(stall.To, to) - std::max(stall.From, from));
    return longest;
}

}  // namespace zemvalkorta::bench
