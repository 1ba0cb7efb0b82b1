#pragma once
// The programmer board on six lines of a parallel port: a per-bit handshake carries bytes,
// on top of which one-character commands with data bytes and a closing reply code run.
// The link layer (lines, bytes, commands, connect, parameters, ECR) is in
// SmartParallelLink.cpp; the device operations built from the commands in
// SmartParallelOps.cpp. The serial driver derives from this class and replaces only the
// byte transfer, the ready wait, the block read, Connect and Disconnect.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "base/isperrors.h"
#include "programmer/DelayTimer.h"
#include "programmer/ISPProgrammer.h"
#include "programmer/LptDriverKit.h"
#include "programmer/ProgrammerIds.h"

namespace zel {

class TSmartParallel : public TISPProgrammer {
public:
    explicit TSmartParallel(TSessionContext& context);
    ~TSmartParallel() override;

    // Device operations.
    void ProgramFlash(THexList& image) override;
    void ProgramEEPROM(THexList& image) override;
    void VerifyFlash(THexList& image, bool flag) override;
    void VerifyEEPROM(THexList& image, bool flag) override;
    void ReadFlash(THexList& image) override;
    void ReadEEPROM(THexList& image) override;
    void EraseChip() override;
    void ReadSignature(std::string& text) override;
    void GetFirmwareFamily(std::string& text) override;
    void WriteFuses(std::uint8_t value, bool extended) override;
    void WriteHighFuses(std::uint8_t value) override;
    void WriteLockBits(std::uint8_t value) override;
    std::uint8_t ReadHighFuseByte() override;
    std::uint8_t ReadFuseByte(bool extended) override;
    std::uint8_t ReadLockByte() override;
    void RunTarget() override;
    bool Connect() override;
    void Disconnect() override;
    void LeaveProgMode() override;
    void ReadProgrammerId(std::string& text) override;
    std::uint8_t ReadCalibrationByte() override;
    void ReadCalibrationBytes(std::int32_t count, std::string& text) override;
    void CheckFirmware() override;
    // The link time-outs, then the stored values of this hardware name (or their defaults).
    void LoadSettings() override;
    void SaveSettings() override;
    void ShowSetup() override;
    void ShowInformation(const std::string& softwareVersion) override;
    void ApplyEcr() override;
    void RestoreEcr() override;
    void DetectEcr() override;

    // Link operations.
    virtual void EnterProgMode();
    // Sends `command` unless it is 0, then reads `count` characters and the reply code.
    virtual void QueryText(std::uint8_t command, int count, std::string& text);
    // Sends `command`, count lo, count hi; stores `count` bytes at buffer[offset] onward.
    virtual void ReadBlock(std::span<std::uint8_t> buffer, std::uint8_t command, int count,
                           int offset);
    virtual std::uint8_t ReceiveByte();
    virtual void SendByte(std::uint8_t value);
    virtual void SendCommand(std::uint8_t value);
    // True when the programmer has data to send, false when it is listening.
    virtual bool WaitReady();
    virtual void ReadAck();
    virtual std::uint16_t RequiredFirmware() const { return RequiredFirmwareVersion; }
    // How often CheckFirmware asks for the version before it gives up on the link.
    static constexpr int FirmwareVersionTries = 4;
    virtual void GetExpectedId(std::string& text) const;
    // Makes sure parameters, programming mode and signature work; reconnects once after a
    // link error.
    virtual void EnsureTarget();
    virtual void SendParameters(bool slow);

    void SetAddress(std::uint32_t address);
    // The target's load-extended-address instruction, for Flash above 128 KiB.
    void LoadExtendedAddress(std::uint8_t b);
    void WaitMicroseconds(std::uint32_t n);

    bool InProgMode = false;
    bool AltEdition = false;
    std::uint8_t SavedEcr = 0;
    const int DataOutPin = lpt::DataOutPin;
    const int ClockPin = lpt::ClockPin;
    const int ReadyPin = lpt::ReadyPin;
    const int DataInPin = lpt::DataInPin;
    const int EnablePin = lpt::EnablePin;
    const int ResetPin = lpt::ResetPin;
    std::int32_t WriteTimeout = 0;
    std::int32_t ReadTimeout = 0;
    std::uint16_t PortIndex = 0;
    std::uint8_t FlashTime = 0;
    std::uint8_t EepromTime = 0;

protected:
    // Runs `send`, the data part of a command that DoProgress may end early; an exception
    // out of it leaves the board inside the command, so the link is marked broken: closing
    // does not send into it and the next EnsureTarget resets it.
    template <class F> void Streaming(F&& send) {
        try {
            send();
        } catch (...) {
            LinkInterrupted = true;
            throw;
        }
    }
    // The same for a command whose progress reports come at the end of its blocks: a
    // cancel there (EAbortOp) runs `rest`, which sends what the board still expects of the
    // command, and reads the reply before the cancel travels on, so the link is left at a
    // command boundary.
    template <class F, class R> void Streaming(F&& send, R&& rest) {
        try {
            send();
        } catch (const EAbortOp&) {
            FinishCancelled(rest);
            throw;
        } catch (...) {
            LinkInterrupted = true;
            throw;
        }
    }
    // Runs `rest` and reads the command's reply after a cancel. Whatever fails there, the
    // cancel stays the failure of the operation; a link that did not come back is marked.
    void FinishCancelled(const std::function<void()>& rest);
    bool LinkInterrupted = false;

    // The request of a block read: checks that the block fits in buffer at offset, then
    // sends `command`, count lo, count hi.
    void RequestBlock(std::span<std::uint8_t> buffer, std::uint8_t command, int count, int offset);
    // One byte of a raw 4-byte ISP instruction: 'I', the byte, the byte shifted back.
    std::uint8_t IspTransfer(std::uint8_t value);
    // A failure of the link or of an operation, raised with this hardware's name as its source.
    [[noreturn]] void Fail(const std::string& message) const;
    // The wrong-programmer warning box, then the failure it leads to.
    [[noreturn]] void WrongProgrammer();
    // The device's option set for this programmer type; null when none applies.
    const TDeviceOptions* Options() const;
    bool Capable(TDeviceCapabilities flag) const;

private:
    void CheckTarget();
    void WriteFuseDescriptor(const TFuseOptions* fuse, std::uint8_t value);
    std::uint8_t ReadFuseDescriptor(const TFuseOptions* fuse);
    void ProgramFlashPaged(const THexList& image);
    // The records a cancelled 'Q' or 'G' command still expects, made so that they change
    // nothing on the chip: an erased Flash byte, or an EEPROM byte written with the value
    // the command writes there.
    void FillFlashRecords(std::uint32_t records);
    void FillEepromRecords(std::uint32_t records, std::uint32_t address, std::uint8_t value);
    void TransferFlash(THexList& image, bool verify);
    void TransferEEPROM(THexList& image, bool verify);

    std::optional<TDelayTimer> delay_; // kept while it times the context's clock
};

// Messages of the link that more than one place raises.
inline constexpr const char* TimedOutMessage =
    "ISP timed out: try a different programming speed in setup";
inline constexpr const char* CommsFailedMessage =
    "Communications with ISP failed during this operation";
inline constexpr const char* WrongProgrammerText =
    "You have appear to have selected the wrong programmer from the \r\nprogrammer pull down "
    "menu.  Please check your settings and re-try.";

} // namespace zel
