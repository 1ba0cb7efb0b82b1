#pragma once
// Minimal hosts for the simulator's own tests: raw pin toggling on the parallel side, raw
// bytes on the serial sides. Each throws TLinkTimeout where a real host would time out.

#include "base/Clock.h"
#include "sim/SimBoard.h"
#include "sim/SimParallelPort.h"
#include "sim/SimPtyServer.h"
#include "sim/SimSerialPort.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zel::sim::test {

using Bytes = std::vector<std::uint8_t>;

struct TLinkTimeout : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class TTestLink {
public:
    virtual ~TTestLink() = default;
    // Brings the board up: the parallel host pulses reset and returns the 9 bytes the
    // board sends by itself; the serial hosts open the line and return nothing.
    virtual Bytes Start() = 0;
    virtual void Send(const Bytes& bytes) = 0;
    virtual Bytes Receive(std::size_t count) = 0;
    // Sends and then receives `count` bytes.
    Bytes Transact(const Bytes& bytes, std::size_t count) {
        Send(bytes);
        return Receive(count);
    }
};

// The parallel host: the pin sequences of the link, with poll budgets instead of time.
class TPinHost final : public TTestLink {
public:
    explicit TPinHost(TSimParallelPort& port) : port_(port) {}
    Bytes Start() override;
    void Send(const Bytes& bytes) override;
    Bytes Receive(std::size_t count) override;

    // Sends one byte and returns the 8 echo bits the board answered with.
    std::uint8_t SendByte(std::uint8_t value);
    std::uint8_t ReceiveByte();
    // Polls ready; true when the board has data to send.
    bool WaitReady();

private:
    static constexpr int Polls = 100000; // 100 ms on the virtual clock in the real-time model
    TSimParallelPort& port_;
};

class TInProcessSerialHost final : public TTestLink {
public:
    explicit TInProcessSerialHost(TSimSerialPort& port) : port_(port) {}
    Bytes Start() override;
    void Send(const Bytes& bytes) override;
    Bytes Receive(std::size_t count) override;

private:
    TSimSerialPort& port_;
};

// A client of the pseudo-terminal server on the same thread: it writes to the slave, lets
// the server answer, and reads back.
class TPtyHost final : public TTestLink {
public:
    explicit TPtyHost(TSimPtyServer& server) : server_(server) {}
    ~TPtyHost() override;
    Bytes Start() override;
    void Send(const Bytes& bytes) override;
    Bytes Receive(std::size_t count) override;
    int Fd() const { return fd_; }

private:
    TSimPtyServer& server_;
    int fd_ = -1;
};

// A board with its link, made per link kind for the table-driven tests.
enum class TLinkKind { Parallel, Serial, Pty };
std::string LinkName(TLinkKind kind);

struct TRig {
    // The rig's time: the ports wait on it, the real-time model charges it.
    std::unique_ptr<TVirtualClock> Clock = std::make_unique<TVirtualClock>();
    std::unique_ptr<TSimBoard> Board;
    std::unique_ptr<TSimParallelPort> Parallel;
    std::unique_ptr<TSimSerialPort> Serial;
    std::unique_ptr<TSimPtyServer> Pty;
    std::unique_ptr<TTestLink> Link;
};
// The rig's board keeps its trace (KeepLog).
TRig MakeRig(TLinkKind kind, std::unique_ptr<TSimBoard> board);

Bytes Text(const std::string& text);

} // namespace zel::sim::test
