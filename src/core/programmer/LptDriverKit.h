#pragma once
// The parallel-port driver kit: exactly the operations the parallel link uses. Pin levels
// are electrical levels at the 25-pin connector; the kit hides the inverted register bits.
// Backends: Linux ppdev (platform) and the simulated board (sim).

#include <cstdint>
#include <string>

namespace zel {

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
};

} // namespace zel
