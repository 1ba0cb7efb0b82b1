#pragma once
// All waiting goes through one clock, so tests and simulated sessions run on virtual time:
// a 2-second time-out costs nothing and every time-out path can be reached exactly.

#include <chrono>
#include <cstdint>

namespace zel {

class IClock {
public:
    virtual ~IClock() = default;
    // Milliseconds since an arbitrary start (the tick count).
    virtual std::uint32_t TickCount() = 0;
    // High-resolution counter and its counts per second (the performance counter).
    virtual std::int64_t PerformanceCounter() = 0;
    virtual std::int64_t PerformanceFrequency() = 0;
    virtual void Sleep(std::uint32_t ms) = 0;
    virtual void BusyWaitMicroseconds(std::uint32_t us) = 0;
    // Reads the performance counter until it has passed `counter` (the delay service's spin).
    virtual void SpinUntil(double counter) {
        while (static_cast<double>(PerformanceCounter()) <= counter) {
        }
    }
};

// Counts from its construction.
class TRealClock final : public IClock {
public:
    std::uint32_t TickCount() override;
    std::int64_t PerformanceCounter() override;
    std::int64_t PerformanceFrequency() override { return 1'000'000'000; }
    void Sleep(std::uint32_t ms) override;
    void BusyWaitMicroseconds(std::uint32_t us) override;

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Virtual time in microseconds. Every counter read charges PollCostUs, so polling loops
// (the link's ready waits) let time pass and their time-outs fire.
class TVirtualClock final : public IClock {
public:
    std::uint32_t TickCount() override;
    std::int64_t PerformanceCounter() override;
    std::int64_t PerformanceFrequency() override { return 1'000'000; }
    void Sleep(std::uint32_t ms) override { NowUs += std::int64_t(ms) * 1000; }
    void BusyWaitMicroseconds(std::uint32_t us) override { NowUs += us; }
    // Where the counter would be after the reads of the spin, in one step.
    void SpinUntil(double counter) override;

    void Advance(std::int64_t us) { NowUs += us; }
    std::int64_t NowUs = 0;
    std::int64_t PollCostUs = 1;
};

} // namespace zel
