#include "base/Clock.h"

#include "base/Floor.h"

#include <chrono>
#include <thread>

namespace zel {

namespace {
using steady = std::chrono::steady_clock;
} // namespace

std::uint32_t TRealClock::TickCount() {
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(steady::now() - start_).count());
}

std::int64_t TRealClock::PerformanceCounter() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(steady::now() - start_).count();
}

void TRealClock::Sleep(std::uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void TRealClock::BusyWaitMicroseconds(std::uint32_t us) {
    const auto until = steady::now() + std::chrono::microseconds(us);
    while (steady::now() < until) {
    }
}

std::uint32_t TVirtualClock::TickCount() {
    NowUs += PollCostUs;
    return static_cast<std::uint32_t>(NowUs / 1000);
}

std::int64_t TVirtualClock::PerformanceCounter() {
    NowUs += PollCostUs;
    return NowUs;
}

void TVirtualClock::SpinUntil(double counter) {
    // Each read of the spin charges PollCostUs; the spin ends at the first read past counter.
    if (PollCostUs <= 0) {
        NowUs = static_cast<std::int64_t>(Floor(counter)) + 1;
        return;
    }
    std::int64_t reads = 1;
    // The quotient is at least 1 here, so truncating it is its floor.
    if (static_cast<double>(NowUs + PollCostUs) <= counter)
        reads = static_cast<std::int64_t>((counter - static_cast<double>(NowUs)) /
                                          static_cast<double>(PollCostUs)) +
                1;
    NowUs += reads * PollCostUs;
}

} // namespace zel
