#pragma once
// Serial ports on Linux through termios: raw 8 data bits, no flow control, modem lines with
// TIOCMSET, the port held exclusively by a lock on the device (flock) so a second program
// finds it busy and a killed one leaves it free. COM names are turned into device paths by
// the port table (programmer/SerialPorts.h).

#include <string>
#include <vector>

#include "programmer/SerialPort.h"
#include "programmer/SerialPorts.h"

namespace zel::platform {

class TSerialPosix final : public ISerialPort {
public:
    // `ports` is the session's table that turns COM names into device paths.
    explicit TSerialPosix(const TSerialPorts& ports) : ports_(ports) {}
    ~TSerialPosix() override;
    TSerialPosix(const TSerialPosix&) = delete;
    TSerialPosix& operator=(const TSerialPosix&) = delete;

    void SetDeviceName(const std::string& name) override;
    std::string DeviceName() const override { return name_; }
    // A missing, busy or forbidden device raises EComError with a hint naming the fix.
    void Open() override;
    void Close() override;
    bool IsOpen() const override { return fd_ >= 0; }
    void SetBaudRate(int baud) override;
    void SetDataBits(int bits) override;
    void SetParity(TParity parity) override;
    void SetDTR(bool on) override;
    void SetRTS(bool on) override;
    void FlushOutput() override;
    std::size_t InputCount() override;
    std::size_t OutputCount() override;
    std::size_t Read(std::span<std::uint8_t> out, int timeoutMs) override;
    void Write(std::span<const std::uint8_t> data) override;

    // The device path the last Open used.
    const std::string& Path() const { return path_; }

private:
    void ApplyLine();
    void SetModemLine(int line, bool on);

    const TSerialPorts& ports_;
    std::string name_;
    std::string path_;
    int fd_ = -1;
    int baud_ = 9600; // the component's default until the driver sets its rate
    int dataBits_ = 8;
    TParity parity_ = TParity::None;
    bool dtr_ = false;
    bool rts_ = false;
};

// The system's serial devices in a stable order: /dev/ttyS* (only those with a UART behind
// them), then /dev/ttyUSB*, then /dev/ttyACM*, each group in natural order.
std::vector<std::string> SystemSerialDevices();

// Installs the termios ports and the system's device list as the serial backend of `ports`.
void InstallSerialPosix(TSerialPorts& ports);

} // namespace zel::platform
