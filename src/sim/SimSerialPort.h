#pragma once
// The simulated board on a serial port, in-process: an ISerialPort whose writes reach the
// board at once and whose answers wait in the input queue. Synchronous, so it runs on the
// virtual clock; a read that wants more than is queued waits its time-out on the session's clock.
//
// The board only understands 115200 baud, 8 data bits, no parity: with other settings the
// bytes are lost on the line. It sends nothing by itself; 'S' asks for the identification.
// In the real-time model every byte takes 86.8 us on the wire each way (10 bits at
// 115200 baud), and the board's write times delay its answers; OutputCount counts written
// bytes still on the wire, InputCount only bytes that have arrived.

#include "base/Clock.h"
#include "programmer/SerialPort.h"
#include "sim/SimBoard.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace zel::sim {

// Microseconds one byte takes on a 115200 baud 8N1 line.
inline constexpr double SerialByteMicroseconds = 1e6 * 10 / 115200;

class TSimSerialPort final : public ISerialPort {
public:
    TSimSerialPort(IClock& clock, TSimBoard& board, std::string deviceName = "COM1");

    void SetDeviceName(const std::string& name) override;
    std::string DeviceName() const override { return deviceName_; }
    void Open() override;
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    void SetBaudRate(int baud) override { baud_ = baud; }
    void SetDataBits(int bits) override { dataBits_ = bits; }
    void SetParity(TParity parity) override { parity_ = parity; }
    void SetDTR(bool on) override { dtr_ = on; }
    void SetRTS(bool on) override { rts_ = on; }
    void FlushOutput() override {}
    std::size_t InputCount() override;
    std::size_t OutputCount() override;
    std::size_t Read(std::span<std::uint8_t> out, int timeoutMs) override;
    void Write(std::span<const std::uint8_t> data) override;

    // Open fails with EComError as for a missing or busy port.
    void SetPortAvailable(bool available) { available_ = available; }
    // The name the board's port answers to; Open of any other name fails (empty: any).
    void SetBoardPortName(std::string name) { boardPortName_ = std::move(name); }

    TSimBoard& Board() { return board_; }
    int BaudRate() const { return baud_; }
    bool DTR() const { return dtr_; }
    bool RTS() const { return rts_; }

private:
    struct TTimedByte {
        std::uint8_t Value;
        std::int64_t AtUs;
    };
    bool LineMatches() const;
    std::int64_t NowUs() const;
    // Write in the real-time model: each byte takes its time on the line.
    void WriteOnTheWire(std::span<const std::uint8_t> data);
    // Queues the board's answers to a byte that reached it at fromUs (0: no wire model).
    void CollectAnswers(std::int64_t fromUs, std::int64_t busyUs);

    IClock& clock_;
    TSimBoard& board_;
    std::string deviceName_;
    std::string boardPortName_;
    bool available_ = true;
    bool open_ = false;
    int baud_ = 9600;
    int dataBits_ = 8;
    TParity parity_ = TParity::None;
    bool dtr_ = false;
    bool rts_ = false;
    std::vector<TTimedByte> input_; // bytes before inputHead_ are read
    std::size_t inputHead_ = 0;
    std::vector<std::uint8_t> answers_; // scratch for the board's answers
    std::deque<std::int64_t> wire_;     // arrival times at the board of bytes written
    std::int64_t lineFreeUs_ = 0;       // host to board
    std::int64_t answerFreeUs_ = 0;     // board to host
};

} // namespace zel::sim
