#pragma once
// The microsecond delay service of the links: busy-waits on the clock's performance
// counter. A request shorter than one counter tick cannot be honoured and raises
// "Delay too low.\r\nMin allowed <tick> microsec".

#include <cstdint>

#include "base/Clock.h"

namespace zel {

class TDelayTimer {
public:
    // Notes the counter of `clock` as it is now.
    explicit TDelayTimer(IClock& clock);

    bool QuantumTimerExists = false;
    double QuantumTimerMinmicrosec = 0; // one counter tick in microseconds
    // The processor's time-stamp counter is not used: the clock's counter already has
    // nanosecond steps, and measuring the stamp rate would cost two seconds at start-up.
    bool TickTimerExists = false;

    // Busy-waits until more than `us` microseconds of counter time have passed.
    void DelayQT(double us) {
        if (!QuantumTimerExists || us < QuantumTimerMinmicrosec)
            TooLow();
        const std::int64_t start = clock_.PerformanceCounter();
        clock_.SpinUntil(static_cast<double>(start) + us * rate_ / 1e6);
    }
    // n microseconds (0 counts as 1), scaled for counters of 10 GHz and above.
    void WaitMicroseconds(std::uint32_t n) {
        DelayQT(static_cast<double>(n == 0 ? 1 : n) * factor_);
    }

    // True while this timer still times `clock`: the same clock at the rate it was made
    // for, so a link can keep one timer for all its waits.
    bool Times(IClock& clock) const {
        return &clock == &clock_ && clock.PerformanceFrequency() == frequency_;
    }

private:
    [[noreturn]] void TooLow() const;

    IClock& clock_;
    std::int64_t frequency_ = 0;
    double rate_ = 0;   // frequency_ as a double
    double factor_ = 1; // the scale WaitMicroseconds applies
};

} // namespace zel
