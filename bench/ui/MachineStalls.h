#pragma once

// Stalls of the whole machine, seen by a thread that sleeps a millisecond at
// a time and notes when it wakes far too late. A virtual machine whose host
// stops it now and then stands still for tens of milliseconds, whatever the
// program in it does; a list step that spans such a stall says nothing of
// the program.

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace zemvalkorta::bench {

class MachineStalls {
public:
    using Clock = std::chrono::steady_clock;
    // Wakes later than this count as a stall.
    static constexpr std::chrono::milliseconds Threshold{15};

    MachineStalls();
    ~MachineStalls();
    MachineStalls(const MachineStalls&) = delete;
    MachineStalls& operator=(const MachineStalls&) = delete;

    // Whether a stall overlapped the span, and how long it was.
    std::chrono::duration<double, std::milli> StallWithin(Clock::time_point from, Clock::time_point to) const;

private:
    struct Stall {
        Clock::time_point From;
        Clock::time_point To;
    };
    mutable std::mutex mutex_;
    std::vector<Stall> stalls_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace zemvalkorta::bench
