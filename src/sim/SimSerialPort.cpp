#include "sim/SimSerialPort.h"

#include "base/Clock.h"
#include "base/isperrors.h"
#include "sim/SimWait.h"

#include <algorithm>
#include <cmath>

namespace zel::sim {

namespace {
constexpr std::int64_t ByteUs = static_cast<std::int64_t>(SerialByteMicroseconds + 0.5);
}

TSimSerialPort::TSimSerialPort(IClock& clock, TSimBoard& board, std::string deviceName)
    : clock_(clock), board_(board), deviceName_(std::move(deviceName)) {}

void TSimSerialPort::SetDeviceName(const std::string& name) {
    if (name != deviceName_)
        open_ = false;
    deviceName_ = name;
}

void TSimSerialPort::Open() {
    if (open_)
        return;
    if (!available_ || (!boardPortName_.empty() && boardPortName_ != deviceName_))
        throw EComError("Unable to open com port " + deviceName_);
    open_ = true;
    input_.clear();
    inputHead_ = 0;
    wire_.clear();
}

bool TSimSerialPort::LineMatches() const {
    return baud_ == 115200 && dataBits_ == 8 && parity_ == TParity::None;
}

std::int64_t TSimSerialPort::NowUs() const {
    if (!board_.Faults().RealTime)
        return 0;
    return clock_.PerformanceCounter() * 1'000'000 / clock_.PerformanceFrequency();
}

std::size_t TSimSerialPort::InputCount() {
    if (!board_.Faults().RealTime)
        return input_.size() - inputHead_;
    const std::int64_t now = NowUs();
    return static_cast<std::size_t>(
        std::count_if(input_.begin() + static_cast<std::ptrdiff_t>(inputHead_), input_.end(),
                      [now](const TTimedByte& b) { return b.AtUs <= now; }));
}

std::size_t TSimSerialPort::OutputCount() {
    if (!board_.Faults().RealTime)
        return 0;
    const std::int64_t now = NowUs();
    while (!wire_.empty() && wire_.front() <= now)
        wire_.pop_front();
    return wire_.size();
}

void TSimSerialPort::CollectAnswers(std::int64_t fromUs, std::int64_t busyUs) {
    const bool realTime = board_.Faults().RealTime;
    std::int64_t at = std::max(fromUs + busyUs, answerFreeUs_);
    answers_.clear();
    board_.TakeOutput(answers_);
    const std::size_t first = input_.size();
    input_.resize(first + answers_.size());
    const std::int64_t step = realTime ? ByteUs : 0;
    for (std::size_t i = 0; i < answers_.size(); ++i) {
        at += step;
        input_[first + i] = {answers_[i], at};
    }
    answerFreeUs_ = at;
}

void TSimSerialPort::Write(std::span<const std::uint8_t> data) {
    if (!open_)
        throw EComError("Com port " + deviceName_ + " is not open");
    if (board_.Faults().RealTime) {
        WriteOnTheWire(data);
        return;
    }
    // Without the wire model every byte arrives at once (time 0). The board changes neither
    // its faults nor the line settings while it takes bytes.
    if (board_.Faults().NoBoard || !LineMatches())
        return;
    for (std::uint8_t byte : data) {
        board_.Receive(byte);
        // Most bytes of a command get no answer and leave the answer line as it was.
        const std::int64_t busyUs = board_.TakeBusyMicroseconds();
        if (busyUs != 0 || answerFreeUs_ < 0 || board_.HasOutput())
            CollectAnswers(0, busyUs);
    }
}

void TSimSerialPort::WriteOnTheWire(std::span<const std::uint8_t> data) {
    const bool delivered = !board_.Faults().NoBoard && LineMatches();
    std::int64_t now = NowUs();
    for (std::uint8_t byte : data) {
        const std::int64_t arrives = std::max(now, lineFreeUs_) + ByteUs;
        lineFreeUs_ = arrives;
        wire_.push_back(arrives);
        if (!delivered)
            continue;
        board_.Receive(byte);
        const std::int64_t busyUs = board_.TakeBusyMicroseconds();
        if (busyUs != 0 || arrives > answerFreeUs_ || board_.HasOutput())
            CollectAnswers(arrives, busyUs);
    }
}

std::size_t TSimSerialPort::Read(std::span<std::uint8_t> out, int timeoutMs) {
    if (!open_)
        throw EComError("Com port " + deviceName_ + " is not open");
    auto queued = std::span(input_).subspan(inputHead_);
    std::size_t want = std::min(out.size(), queued.size());
    if (want < out.size()) {
        // Nothing more can arrive while the caller waits: the board answers only to writes.
        clock_.Sleep(static_cast<std::uint32_t>(std::max(timeoutMs, 0)));
    } else if (board_.Faults().RealTime && want > 0) {
        const std::int64_t lastAt = queued[want - 1].AtUs;
        const std::int64_t now = NowUs();
        const std::int64_t waitUs =
            std::min<std::int64_t>(lastAt - now, std::int64_t(timeoutMs) * 1000);
        SimWaitMicroseconds(clock_, waitUs);
    }
    queued = std::span(input_).subspan(inputHead_); // as it stands after the wait
    want = std::min(want, queued.size());
    if (board_.Faults().RealTime) {
        const std::int64_t now = NowUs();
        std::size_t arrived = 0;
        while (arrived < want && queued[arrived].AtUs <= now)
            ++arrived;
        want = arrived;
    }
    for (std::size_t i = 0; i < want; ++i)
        out[i] = queued[i].Value;
    inputHead_ += want;
    // Read bytes are dropped once all are read, or once they are most of a long queue.
    if (inputHead_ == input_.size()) {
        input_.clear();
        inputHead_ = 0;
    } else if (inputHead_ >= 4096 && inputHead_ * 2 >= input_.size()) {
        input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(inputHead_));
        inputHead_ = 0;
    }
    return want;
}

} // namespace zel::sim
