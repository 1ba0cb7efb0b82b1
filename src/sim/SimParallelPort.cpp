#include "sim/SimParallelPort.h"

#include "base/Clock.h"

namespace zel::sim {

namespace {

constexpr int ResetPin = 1;
constexpr int ReadyPin = 10;
constexpr int DataInPin = 11;
constexpr int ClockPin = 14;
constexpr int DataOutPin = 16;
constexpr int EnablePin = 17;
constexpr std::uint8_t EchoPattern = 0x2A;
constexpr std::uint8_t WrongEchoPattern = 0x15;

bool IsOutput(int pin) {
    return pin == 1 || (pin >= 2 && pin <= 9) || pin == 14 || pin == 16 || pin == 17;
}

std::int64_t NowUs(IClock& clock) {
    return clock.PerformanceCounter() * 1'000'000 / clock.PerformanceFrequency();
}

} // namespace

TSimParallelPort::TSimParallelPort(IClock& clock, TSimBoard& board, int portCount, int boardPort)
    : clock_(clock), board_(board), portCount_(portCount), boardPort_(boardPort) {
    board_.HoldReset();
}

void TSimParallelPort::Open() {
    open_ = driverAvailable_;
}

void TSimParallelPort::Close() {
    open_ = false;
}

std::uint16_t TSimParallelPort::BaseAddress() const {
    if (!open_ || selected_ < 1 || selected_ > portCount_)
        return 0;
    return static_cast<std::uint16_t>(FirstBase - 0x100 * (selected_ - 1));
}

bool TSimParallelPort::DrivenLevel(int pin) const {
    return pin >= 1 && pin <= 17 && driven_[static_cast<std::size_t>(pin)];
}

bool TSimParallelPort::Connected() const {
    return open_ && selected_ == boardPort_ && !board_.Faults().NoBoard &&
           (!requiredEcr_ || *requiredEcr_ == ecr_);
}

bool TSimParallelPort::GetPin(int pin) {
    if (pin < 1 || pin > 17)
        return false;
    if (IsOutput(pin))
        return driven_[static_cast<std::size_t>(pin)];
    if (!Connected())
        return true; // open inputs float high
    if (pin == ReadyPin) {
        if (board_.InReset() || (board_.Stalled() && !talking_ && bit_ == 0))
            return false;
        if (ready_ && board_.Faults().RealTime && busyUntilUs_ != 0) {
            if (NowUs(clock_) < busyUntilUs_)
                return false;
            busyUntilUs_ = 0;
        }
        return ready_;
    }
    if (pin == DataInPin)
        return dataIn_;
    return true;
}

void TSimParallelPort::SetPin(int pin, bool level) {
    if (!IsOutput(pin))
        return;
    const bool was = driven_[static_cast<std::size_t>(pin)];
    driven_[static_cast<std::size_t>(pin)] = level;
    if (!Connected() || was == level)
        return;
    if (pin == ResetPin) {
        if (!level) {
            board_.HoldReset();
            ready_ = false;
            dataIn_ = false;
            talking_ = false;
            bit_ = 0;
        } else {
            board_.ReleaseReset(true);
            UpdateIdleLines();
        }
        return;
    }
    if (pin != ClockPin || board_.InReset() || driven_[EnablePin])
        return;
    if (level)
        ClockRise();
    else
        ClockFall();
}

void TSimParallelPort::ClockRise() {
    if (!ready_)
        return; // the host clocked while the board was busy: the edge is lost
    if (bit_ == 0) {
        if (board_.Stalled())
            return;
        talking_ = board_.HasOutput();
        shift_ = talking_ ? board_.TakeOutput() : 0;
    }
    const int position = 7 - bit_;
    if (talking_) {
        dataIn_ = ((shift_ >> position) & 1) != 0;
    } else {
        shift_ = static_cast<std::uint8_t>(shift_ | (driven_[DataOutPin] ? 1 << position : 0));
        const std::uint8_t echo = board_.Faults().BadEcho ? WrongEchoPattern : EchoPattern;
        dataIn_ = ((echo >> position) & 1) != 0;
    }
    ready_ = false;
}

void TSimParallelPort::ClockFall() {
    if (ready_)
        return;
    ready_ = true;
    if (++bit_ < 8)
        return;
    bit_ = 0;
    if (!talking_)
        board_.Receive(shift_);
    talking_ = false;
    if (board_.Faults().RealTime) {
        const std::int64_t busy = board_.TakeBusyMicroseconds();
        if (busy > 0)
            busyUntilUs_ = NowUs(clock_) + busy;
    }
    UpdateIdleLines();
}

void TSimParallelPort::UpdateIdleLines() {
    ready_ = true;
    dataIn_ = !board_.HasOutput();
}

} // namespace zel::sim
