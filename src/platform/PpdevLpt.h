#pragma once
// The parallel-port driver kit on Linux ppdev: LPT n is /dev/parport(n-1), claimed
// exclusively while selected. Pins go through the data, status and control registers of
// ppdev; the extended control register (base+0x402) needs raw port access, which only a
// privileged process gets, so without it ECR reads give 0 and writes do nothing.

#include <array>
#include <string>

#include "programmer/LptDriverKit.h"

namespace zel::platform {

class TPpdevLpt final : public zel::ILptDriverKit {
public:
    // The patterns name, through one %d, the device of port index i and the file that
    // holds its I/O base address.
    explicit TPpdevLpt(std::string devicePattern = "/dev/parport%d",
                       std::string basePattern = "/proc/sys/dev/parport/parport%d/base-addr");
    ~TPpdevLpt() override;
    TPpdevLpt(const TPpdevLpt&) = delete;
    TPpdevLpt& operator=(const TPpdevLpt&) = delete;

    void Open() override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    int PortCount() const override { return portCount_; }
    void SelectPort(int number) override;
    std::uint16_t BaseAddress() const override { return base_; }
    bool GetPin(int pin) override;
    void SetPin(int pin, bool level) override;
    std::uint8_t ReadEcr() override;
    void WriteEcr(std::uint8_t value) override;
    std::string FailureHint() const override { return hint_; }

    static constexpr int MaxPorts = 8;

private:
    std::string devicePath(int index) const;
    void release();
    std::uint8_t readStatus();
    void writeControl();
    void writeData();
    bool ecrReachable();

    std::string devicePattern_;
    std::string basePattern_;
    bool open_ = false;
    int portCount_ = 0;
    int fd_ = -1; // the claimed port
    std::uint16_t base_ = 0;
    bool baseKnown_ = false;
    int ecrAccess_ = -1; // -1 not tried, 0 refused, 1 granted
    std::uint8_t data_ = 0;
    std::uint8_t control_ = 0;
    std::string hint_;
};

} // namespace zel::platform
