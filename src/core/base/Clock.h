#pragma once
// All waiting goes through one clock, so tests and simulated sessions run on virtual time:
// a 2-second time-out costs nothing and every time-out path can be reached exactly.

#include <cstdint>
#include <memory>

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
};

class TRealClock final : public IClock {
public:
    std::uint32_t TickCount() override;
    std::int64_t PerformanceCounter() override;
    std::int64_t PerformanceFrequency() override { return 1'000'000'000; }
    void Sleep(std::uint32_t ms) override;
    void BusyWaitMicroseconds(std::uint32_t us) override;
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

    void Advance(std::int64_t us) { NowUs += us; }
    std::int64_t NowUs = 0;
    std::int64_t PollCostUs = 1;
};

// The process-wide clock; real unless a test or a simulated session installs another.
IClock& Clock();
void SetClock(IClock* clock); // nullptr restores the real clock

// Installs a clock for a scope (tests).
class TScopedClock {
public:
    explicit TScopedClock(IClock& clock) : previous_(&Clock()) { SetClock(&clock); }
    ~TScopedClock() { SetClock(previous_); }
    TScopedClock(const TScopedClock&) = delete;
    TScopedClock& operator=(const TScopedClock&) = delete;

private:
    IClock* previous_;
};

} // namespace zel
