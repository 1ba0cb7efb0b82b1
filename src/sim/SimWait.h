#pragma once
// Waits of the real-time model: sleeps whole milliseconds, busy-waits the rest.

#include "base/Clock.h"

#include <cstdint>

namespace zel::sim {

inline void SimWaitMicroseconds(IClock& clock, std::int64_t us) {
    if (us <= 0)
        return;
    if (us >= 1000)
        clock.Sleep(static_cast<std::uint32_t>(us / 1000));
    if (us % 1000 != 0)
        clock.BusyWaitMicroseconds(static_cast<std::uint32_t>(us % 1000));
}

} // namespace zel::sim
