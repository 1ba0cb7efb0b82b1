#include "SimTestLinks.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace zel::sim::test {

namespace {
constexpr int ResetPin = 1, ReadyPin = 10, DataInPin = 11, ClockPin = 14, DataOutPin = 16,
              EnablePin = 17;
}

Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

std::string LinkName(TLinkKind kind) {
    switch (kind) {
    case TLinkKind::Parallel:
        return "Parallel";
    case TLinkKind::Serial:
        return "Serial";
    case TLinkKind::Pty:
        return "Pty";
    }
    return "?";
}

bool TPinHost::WaitReady() {
    for (int i = 0; i < Polls; ++i) {
        if (port_.GetPin(ReadyPin))
            return !port_.GetPin(DataInPin);
    }
    throw TLinkTimeout("ready never came");
}

std::uint8_t TPinHost::SendByte(std::uint8_t value) {
    if (WaitReady())
        throw TLinkTimeout("board wants to talk");
    std::uint8_t echo = 0;
    for (int bit = 7; bit >= 0; --bit) {
        echo = static_cast<std::uint8_t>(echo << 1);
        port_.SetPin(EnablePin, false);
        port_.SetPin(ClockPin, false);
        port_.SetPin(DataOutPin, ((value >> bit) & 1) != 0);
        port_.SetPin(ClockPin, true);
        int polls = 0;
        while (port_.GetPin(ReadyPin)) {
            if (++polls > Polls)
                throw TLinkTimeout("bit not acknowledged");
        }
        if (port_.GetPin(DataInPin))
            echo |= 1;
        port_.SetPin(ClockPin, false);
        polls = 0;
        while (!port_.GetPin(ReadyPin)) {
            if (++polls > Polls)
                throw TLinkTimeout("ready did not return");
        }
    }
    return echo;
}

std::uint8_t TPinHost::ReceiveByte() {
    if (!WaitReady())
        throw TLinkTimeout("board has nothing to send");
    std::uint8_t value = 0;
    for (int bit = 0; bit < 8; ++bit) {
        value = static_cast<std::uint8_t>(value << 1);
        int polls = 0;
        while (!port_.GetPin(ReadyPin)) {
            if (++polls > Polls)
                throw TLinkTimeout("ready high missing");
        }
        port_.SetPin(ClockPin, true);
        polls = 0;
        while (port_.GetPin(ReadyPin)) {
            if (++polls > Polls)
                throw TLinkTimeout("ready low missing");
        }
        if (port_.GetPin(DataInPin))
            value |= 1;
        port_.SetPin(ClockPin, false);
    }
    return value;
}

Bytes TPinHost::Start() {
    port_.Open();
    port_.SelectPort(1);
    for (int pin = 1; pin <= 17; ++pin)
        port_.SetPin(pin, false);
    for (int pin = 2; pin <= 9; ++pin)
        port_.SetPin(pin, true);
    port_.SetPin(ClockPin, false);
    port_.SetPin(EnablePin, false);
    port_.SetPin(ResetPin, false);
    port_.SetPin(ResetPin, true);
    return Receive(9);
}

void TPinHost::Send(const Bytes& bytes) {
    for (std::uint8_t b : bytes) {
        if (SendByte(b) != 0x2A)
            throw TLinkTimeout("wrong echo");
    }
}

Bytes TPinHost::Receive(std::size_t count) {
    Bytes result;
    for (std::size_t i = 0; i < count; ++i)
        result.push_back(ReceiveByte());
    return result;
}

Bytes TInProcessSerialHost::Start() {
    port_.Open();
    port_.SetBaudRate(115200);
    port_.SetDataBits(8);
    port_.SetParity(TParity::None);
    return {};
}

void TInProcessSerialHost::Send(const Bytes& bytes) {
    port_.Write(bytes);
}

Bytes TInProcessSerialHost::Receive(std::size_t count) {
    Bytes result(count);
    const std::size_t got = port_.Read(result, 0);
    if (got < count)
        throw TLinkTimeout("serial answer too short");
    return result;
}

TPtyHost::~TPtyHost() {
    if (fd_ >= 0)
        ::close(fd_);
}

Bytes TPtyHost::Start() {
    fd_ = ::open(server_.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0)
        throw std::runtime_error("cannot open " + server_.SlavePath());
    termios tio{};
    ::tcgetattr(fd_, &tio);
    ::cfmakeraw(&tio);
    ::cfsetspeed(&tio, B115200);
    ::tcsetattr(fd_, TCSANOW, &tio);
    return {};
}

void TPtyHost::Send(const Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno != EAGAIN)
            throw std::runtime_error("write to pty failed");
        if (n > 0)
            done += static_cast<std::size_t>(n);
        while (server_.Poll(0) > 0) {
        }
    }
    // Let the server take the rest of what the line still holds.
    while (server_.Poll(20) > 0) {
    }
}

Bytes TPtyHost::Receive(std::size_t count) {
    Bytes result;
    while (result.size() < count) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) {
            if (server_.Poll(20) > 0)
                continue;
            throw TLinkTimeout("pty answer too short");
        }
        std::uint8_t buffer[4096];
        const std::size_t want = std::min(sizeof buffer, count - result.size());
        const ssize_t n = ::read(fd_, buffer, want);
        if (n > 0)
            result.insert(result.end(), buffer, buffer + n);
    }
    return result;
}

TRig MakeRig(TLinkKind kind, std::unique_ptr<TSimBoard> board) {
    TRig rig;
    rig.Board = std::move(board);
    rig.Board->KeepLog();
    switch (kind) {
    case TLinkKind::Parallel:
        rig.Parallel = std::make_unique<TSimParallelPort>(*rig.Clock, *rig.Board);
        rig.Link = std::make_unique<TPinHost>(*rig.Parallel);
        break;
    case TLinkKind::Serial:
        rig.Serial = std::make_unique<TSimSerialPort>(*rig.Clock, *rig.Board);
        rig.Link = std::make_unique<TInProcessSerialHost>(*rig.Serial);
        break;
    case TLinkKind::Pty:
        rig.Pty = std::make_unique<TSimPtyServer>(*rig.Clock, *rig.Board);
        rig.Pty->Open();
        rig.Link = std::make_unique<TPtyHost>(*rig.Pty);
        break;
    }
    return rig;
}

} // namespace zel::sim::test
