#pragma once
// The parallel-port driver kit: exactly the operations the parallel link uses. Pin levels
// are electrical levels at the 25-pin connector; the kit hides the inverted register bits.
// Backends: Linux ppdev (platform) and the simulated board (sim).

#include <cstdint>
#include <optional>
#include <string>

#include "base/Clock.h"

namespace zel {

// The programmer board's lines at the connector.
namespace lpt {
inline constexpr int ResetPin = 1;
inline constexpr int ReadyPin = 10;
inline constexpr int DataInPin = 11;
inline constexpr int ClockPin = 14;
inline constexpr int DataOutPin = 16;
inline constexpr int EnablePin = 17;
// Reads of ready a sent bit may take before the board has to have taken it.
inline constexpr int BitAckPolls = 65535;
} // namespace lpt

class ILptDriverKit {
public:
    virtual ~ILptDriverKit() = default;
    // Opens the kit and enumerates the ports; IsOpen tells whether that worked.
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual int PortCount() const = 0;             // ports found, numbered from 1
    virtual void SelectPort(int number) = 0;       // 1-based
    virtual std::uint16_t BaseAddress() const = 0; // 0 when there is none
    virtual bool GetPin(int pin) = 0;              // 1..17
    virtual void SetPin(int pin, bool level) = 0;  // input pins are unaffected
    virtual std::uint8_t ReadEcr() = 0;
    virtual void WriteEcr(std::uint8_t value) = 0;
    // Why the last Open or SelectPort failed, in words for the user (which device, which
    // permission or module); empty when nothing is known.
    virtual std::string FailureHint() const { return {}; }

    // One byte of the board's per-bit handshake, most significant bit first, once the
    // board is ready. SendBits puts `value` on data out and returns the bits the board put
    // on data in meanwhile; it gives up when the board keeps ready high for BitAckPolls
    // reads after a rising clock, or low for more than a second of `clock` after a falling
    // one. ReceiveBits clocks in the byte the board sends; it gives up after `pollLimit`
    // reads of ready at either edge. Both return nothing when they gave up. These are the
    // pin sequences themselves; a kit that can do the same in one step (the simulated
    // board) replaces them with exactly the same effect.
    virtual std::optional<std::uint8_t> SendBits(std::uint8_t value, IClock& clock);
    virtual std::optional<std::uint8_t> ReceiveBits(int pollLimit);
};

// The kit stays header-only: the simulator implements it without the driver's library.
inline std::optional<std::uint8_t> ILptDriverKit::SendBits(std::uint8_t value, IClock& clock) {
    using namespace lpt;
    std::uint8_t echo = 0;
    for (int bit = 7; bit >= 0; --bit) {
        echo = static_cast<std::uint8_t>(echo << 1);
        SetPin(EnablePin, false);
        SetPin(ClockPin, false);
        SetPin(DataOutPin, ((value >> bit) & 1) != 0);
        SetPin(ClockPin, true);
        int polls = 0;
        while (GetPin(ReadyPin))
            if (++polls >= BitAckPolls)
                return std::nullopt;
        if (GetPin(DataInPin))
            echo |= 1;
        SetPin(ClockPin, false);
        const std::int64_t start = clock.PerformanceCounter();
        while (!GetPin(ReadyPin))
            if (clock.PerformanceCounter() - start > clock.PerformanceFrequency())
                return std::nullopt;
    }
    return echo;
}

inline std::optional<std::uint8_t> ILptDriverKit::ReceiveBits(int pollLimit) {
    using namespace lpt;
    std::uint8_t result = 0;
    for (int bit = 0; bit < 8; ++bit) {
        result = static_cast<std::uint8_t>(result << 1);
        int polls = 0;
        while (!GetPin(ReadyPin))
            if (++polls >= pollLimit)
                return std::nullopt;
        SetPin(ClockPin, true);
        polls = 0;
        while (GetPin(ReadyPin))
            if (++polls >= pollLimit)
                return std::nullopt;
        if (GetPin(DataInPin))
            result |= 1;
        SetPin(ClockPin, false);
    }
    return result;
}

} // namespace zel
