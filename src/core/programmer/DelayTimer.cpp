#include "programmer/DelayTimer.h"

#include <cmath>
#include <cstdio>

#include "base/isperrors.h"

namespace zel {

TDelayTimer::TDelayTimer(IClock& clock) : clock_(clock), frequency_(clock.PerformanceFrequency()) {
    QuantumTimerExists = frequency_ > 0;
    if (QuantumTimerExists)
        QuantumTimerMinmicrosec = 1e6 / static_cast<double>(frequency_);
}

void TDelayTimer::DelayQT(double us) {
    if (!QuantumTimerExists || us < QuantumTimerMinmicrosec) {
        char text[64];
        std::snprintf(text, sizeof text, "Delay too low.\r\nMin allowed %.2f microsec",
                      QuantumTimerMinmicrosec);
        throw Exception(text);
    }
    const double rate = static_cast<double>(frequency_);
    const std::int64_t start = clock_.PerformanceCounter();
    clock_.SpinUntil(static_cast<double>(start) + us * rate / 1e6);
}

void TDelayTimer::WaitMicroseconds(std::uint32_t n) {
    if (n == 0)
        n = 1;
    const double factor = QuantumTimerExists ? std::ceil(1e-4 / QuantumTimerMinmicrosec) : 1.0;
    DelayQT(static_cast<double>(n) * factor);
}

} // namespace zel
