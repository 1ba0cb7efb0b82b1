#pragma once
// Waits of the real-time model: sleeps whole milliseconds, busy-waits the rest.

#include "base/Clock.h"

#include <cstdint>

namespace zel::sim {

inline void SimWaitMicroseconds(std::int64_t us) {
    if (us <= 0)
        return;
    if (us >= 1000)
        Clock().Sleep(static_cast<std::uint32_t>(us / 1000));
    if (us % 1000 != 0)
        Clock().BusyWaitMicroseconds(static_cast<std::uint32_t>(us % 1000));
}

} // namespace zel::sim
