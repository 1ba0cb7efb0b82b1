#pragma once
// The simulated board on a parallel port: an ILptDriverKit whose pins are wired to the
// board's six lines, so the parallel driver runs against it unchanged. Synchronous: the
// board's side of every handshake happens inside SetPin, so it runs on any clock.
//
// Lines (electrical levels at the connector):
//   1  reset      low holds the board in reset; the rising edge starts it, and it then
//                 sends its identification text by itself
//   14 clock      driven by the host; the board acts on each rising and falling edge
//   16 data out   host to board, sampled on the clock's rising edge
//   17 enable     must be low for the board to take clock edges
//   10 ready      board: high when idle, low from a clock rise until the clock falls
//   11 data in    board: between bytes, low when it has a byte to send and high when it
//                 listens; during a byte, the echo bit (receiving) or the data bit (sending)
// Receiving a byte the board echoes 0x2A, most significant bit first. Pins 2..9 and the
// other control pins are only remembered. The port starts with every output low, so the
// board is held in reset until the host releases it.
// A whole byte (SendBits, ReceiveBits) runs as one step when the board sits idle between
// bytes, listening or with a byte to send, on the virtual-time model: the same lines, board
// state, bytes and clock reads as its pin sequence leaves. Anything else (a stalled board,
// the real-time model, a host mid-byte) takes the pin sequence itself.
// Without a board (fault no-board) the inputs float high and nothing answers. In the
// real-time model ready stays low while the board is busy writing.

#include "base/Clock.h"
#include "programmer/LptDriverKit.h"
#include "sim/SimBoard.h"

#include <array>
#include <cstdint>
#include <optional>

namespace zel::sim {

class TSimParallelPort final : public ILptDriverKit {
public:
    static constexpr std::uint16_t FirstBase = 0x378;

    TSimParallelPort(IClock& clock, TSimBoard& board, int portCount = 1, int boardPort = 1);

    void Open() override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    int PortCount() const override { return open_ ? portCount_ : 0; }
    void SelectPort(int number) override;
    std::uint16_t BaseAddress() const override;
    bool GetPin(int pin) override;
    void SetPin(int pin, bool level) override;
    std::uint8_t ReadEcr() override { return ecr_; }
    void WriteEcr(std::uint8_t value) override;
    std::optional<std::uint8_t> SendBits(std::uint8_t value, IClock& clock) override;
    std::optional<std::uint8_t> ReceiveBits(int pollLimit) override;

    // The kit cannot be opened (no driver loaded).
    void SetDriverAvailable(bool available) { driverAvailable_ = available; }
    // The board answers only while the ECR holds this value (for the ECR search).
    void RequireEcr(std::optional<std::uint8_t> value);

    TSimBoard& Board() { return board_; }
    // The level the host last drove on an output pin.
    bool DrivenLevel(int pin) const;

private:
    // The board's port is open and selected, with the ECR it wants; and a board is there.
    bool Connected() const { return linked_ && !board_.Faults().NoBoard; }
    void UpdateLinked();
    bool ReadyLevel();
    void ClockRise();
    void ClockFall();
    void UpdateIdleLines();
    // Idle between bytes with every edge reaching the board: a byte may run in one step.
    bool IdleForByte() const;

    IClock& clock_;
    // The same clock when it is the virtual one: a byte's counter reads become one step.
    TVirtualClock* virtualClock_;
    TSimBoard& board_;
    int portCount_;
    int boardPort_;
    int selected_ = 0;
    bool open_ = false;
    bool driverAvailable_ = true;
    std::uint8_t ecr_ = 0;
    std::optional<std::uint8_t> requiredEcr_;
    bool linked_ = false;
    std::array<bool, 18> driven_{};
    bool ready_ = false;
    bool dataIn_ = false;
    bool talking_ = false;
    int bit_ = 0;
    std::uint8_t shift_ = 0;
    std::int64_t busyUntilUs_ = 0;
};

} // namespace zel::sim
