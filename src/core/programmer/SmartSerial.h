#pragma once
// The programmer board on a serial port at 115200 baud, 8N1. The command protocol and every
// device operation are the parallel driver's; this class replaces the byte transfer, the
// ready wait, the block read, connecting and disconnecting, and has no port registers.
// The port object comes from the installed serial port factory (programmer/SerialPorts.h).

#include <memory>
#include <vector>

#include "programmer/SerialPort.h"
#include "programmer/SmartParallel.h"

namespace zel {

class TSmartSerial : public TSmartParallel {
public:
    explicit TSmartSerial(TSessionContext& context);
    ~TSmartSerial() override;

    bool Connect() override;
    void Disconnect() override;
    void ApplyEcr() override {}
    void RestoreEcr() override {}
    void ShowSetup() override;
    void ShowInformation(const std::string& softwareVersion) override;

    // Waits at most 2 s for a byte; none raises the communications failure.
    std::uint8_t ReceiveByte() override;
    // Writes without waiting for the byte to leave; on the serial link the board then gets
    // (SckSpeed x 300 + 150) us to digest it.
    void SendByte(std::uint8_t value) override;
    // Waits at most 2 s, pumping messages, until a byte has arrived; always true.
    bool WaitReady() override;
    // The block arrives in one read, bounded by 2 s without a byte.
    void ReadBlock(std::span<std::uint8_t> buffer, std::uint8_t command, int count,
                   int offset) override;

    virtual void CreatePort();
    virtual void FreePort();

    std::unique_ptr<ISerialPort> Port; // owned; empty unless created
    bool PortCreated = false;

    // How long every byte wait lasts.
    static constexpr std::int64_t ByteTimeoutMs = 2000;
    static constexpr int BaudRate = 115200;

private:
    // Reads and drops whatever waits in the input queue.
    void DrainInput();
    // The lines of the serial information text, for TInformationTextForm.
    std::vector<std::string> InformationLines();

    std::vector<std::uint8_t> blockScratch_; // ReadBlock's bytes before the reply is read
};

} // namespace zel
