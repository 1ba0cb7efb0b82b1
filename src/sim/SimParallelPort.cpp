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

// The pins the host drives, by pin number (0 is no pin).
constexpr std::array<bool, 18> OutputPins = {false, true,  true, true,  true,  true,
                                             true,  true,  true, true,  false, false,
                                             false, false, true, false, true,  true};

std::int64_t NowUs(IClock& clock) {
    return clock.PerformanceCounter() * 1'000'000 / clock.PerformanceFrequency();
}

} // namespace

TSimParallelPort::TSimParallelPort(IClock& clock, TSimBoard& board, int portCount, int boardPort)
    : clock_(clock), virtualClock_(dynamic_cast<TVirtualClock*>(&clock)), board_(board),
      portCount_(portCount), boardPort_(boardPort) {
    board_.HoldReset();
}

void TSimParallelPort::Open() {
    open_ = driverAvailable_;
    UpdateLinked();
}

void TSimParallelPort::Close() {
    open_ = false;
    UpdateLinked();
}

void TSimParallelPort::SelectPort(int number) {
    selected_ = number;
    UpdateLinked();
}

void TSimParallelPort::WriteEcr(std::uint8_t value) {
    ecr_ = value;
    UpdateLinked();
}

void TSimParallelPort::RequireEcr(std::optional<std::uint8_t> value) {
    requiredEcr_ = value;
    UpdateLinked();
}

void TSimParallelPort::UpdateLinked() {
    linked_ = open_ && selected_ == boardPort_ && (!requiredEcr_ || *requiredEcr_ == ecr_);
}

std::uint16_t TSimParallelPort::BaseAddress() const {
    if (!open_ || selected_ < 1 || selected_ > portCount_)
        return 0;
    return static_cast<std::uint16_t>(FirstBase - 0x100 * (selected_ - 1));
}

bool TSimParallelPort::DrivenLevel(int pin) const {
    return pin >= 1 && pin <= 17 && driven_[static_cast<std::size_t>(pin)];
}

// The driver asks for a line several times per bit: the cheap tests come first, and the
// board is asked only what the line's level depends on at that moment.
bool TSimParallelPort::GetPin(int pin) {
    if (pin < 1 || pin > 17)
        return false;
    const auto index = static_cast<std::size_t>(pin);
    if (OutputPins[index])
        return driven_[index];
    if (!Connected())
        return true; // open inputs float high
    if (pin == ReadyPin)
        return ReadyLevel();
    if (pin == DataInPin)
        return dataIn_;
    return true;
}

bool TSimParallelPort::ReadyLevel() {
    if (!ready_ || board_.InReset())
        return false;
    if (!talking_ && bit_ == 0 && board_.Stalled())
        return false;
    if (busyUntilUs_ != 0 && board_.Faults().RealTime) {
        if (NowUs(clock_) < busyUntilUs_)
            return false;
        busyUntilUs_ = 0;
    }
    return true;
}

void TSimParallelPort::SetPin(int pin, bool level) {
    if (pin < 1 || pin > 17)
        return;
    const auto index = static_cast<std::size_t>(pin);
    if (!OutputPins[index] || driven_[index] == level)
        return;
    driven_[index] = level;
    if (!Connected())
        return;
    if (pin == ClockPin) {
        if (board_.InReset() || driven_[EnablePin])
            return;
        if (level)
            ClockRise();
        else
            ClockFall();
        return;
    }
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
    }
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

bool TSimParallelPort::IdleForByte() const {
    return Connected() && !board_.InReset() && !board_.Faults().RealTime && ready_ && bit_ == 0 &&
           !talking_ && !board_.Stalled();
}

std::optional<std::uint8_t> TSimParallelPort::SendBits(std::uint8_t value, IClock& clock) {
    if (!IdleForByte() || board_.HasOutput())
        return ILptDriverKit::SendBits(value, clock);
    // The board takes each bit on the rise, answers the echo and is ready again at the fall;
    // the host reads the counter once per bit as it waits for that.
    driven_[EnablePin] = false;
    driven_[ClockPin] = false;
    driven_[DataOutPin] = (value & 1) != 0;
    if (&clock == &clock_ && virtualClock_)
        virtualClock_->Advance(8 * virtualClock_->PollCostUs);
    else
        for (int bit = 0; bit < 8; ++bit)
            clock.PerformanceCounter();
    shift_ = value;
    board_.Receive(value);
    UpdateIdleLines();
    return board_.Faults().BadEcho ? WrongEchoPattern : EchoPattern;
}

std::optional<std::uint8_t> TSimParallelPort::ReceiveBits(int pollLimit) {
    if (!IdleForByte() || !board_.HasOutput() || driven_[EnablePin] || driven_[ClockPin])
        return ILptDriverKit::ReceiveBits(pollLimit);
    const std::uint8_t byte = board_.TakeOutput();
    shift_ = byte;
    UpdateIdleLines();
    return byte;
}

void TSimParallelPort::UpdateIdleLines() {
    ready_ = true;
    dataIn_ = !board_.HasOutput();
}

} // namespace zel::sim
