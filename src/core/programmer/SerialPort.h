#pragma once
// The serial-port component as the serial link uses it. Backends: POSIX termios (platform)
// and the simulated board (sim), in-process or on a pseudo-terminal.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zel {

enum class TParity { None, Odd, Even };

class ISerialPort {
public:
    virtual ~ISerialPort() = default;
    // Changing the device name closes an open port.
    virtual void SetDeviceName(const std::string& name) = 0;
    virtual std::string DeviceName() const = 0;
    // Opens only when not open; a missing or busy port raises EComError.
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual void SetBaudRate(int baud) = 0;
    virtual void SetDataBits(int bits) = 0;
    virtual void SetParity(TParity parity) = 0;
    virtual void SetDTR(bool on) = 0;
    virtual void SetRTS(bool on) = 0;
    virtual void FlushOutput() = 0;
    virtual std::size_t InputCount() = 0;  // bytes waiting in the input queue
    virtual std::size_t OutputCount() = 0; // bytes not yet sent
    // Reads up to out.size() bytes, waiting at most timeoutMs; returns the count read.
    virtual std::size_t Read(std::span<std::uint8_t> out, int timeoutMs) = 0;
    virtual void Write(std::span<const std::uint8_t> data) = 0;
};

// The COM port names the system knows, in a stable order ("COM1" ...), with their paths.
struct TComPortEntry {
    std::string Name;
    std::string Path;
};

} // namespace zel
