#include "programmer/DelayTimer.h"

#include <cmath>
#include <cstdio>

#include "base/isperrors.h"

namespace zel {

TDelayTimer::TDelayTimer(IClock& clock)
    : clock_(clock), frequency_(clock.PerformanceFrequency()),
      rate_(static_cast<double>(frequency_)) {
    QuantumTimerExists = frequency_ > 0;
    if (QuantumTimerExists)
        QuantumTimerMinmicrosec = 1e6 / static_cast<double>(frequency_);
    // Worked out once: the links wait after every byte they send.
    factor_ = QuantumTimerExists ? std::ceil(1e-4 / QuantumTimerMinmicrosec) : 1.0;
}

void TDelayTimer::TooLow() const {
    char text[64];
    std::snprintf(text, sizeof text, "Delay too low.\r\nMin allowed %.2f microsec",
                  QuantumTimerMinmicrosec);
    throw Exception(text);
}

} // namespace zel
