#pragma once
// The abstract programmer: every operation that touches real hardware. The main window holds
// one instance (CurrentProgrammer), made by the hardware registry, and calls these
// operations for every device command. Failures are exceptions (base/isperrors.h).

#include <cstdint>
#include <functional>
#include <string>

#include "devices/DeviceObj.h"

namespace zel {

class THexList;
class TISPSettings;
class IUIService;
class TInformationTextForm;
class TSessionContext;

// Progress and abort hook: the main window's handler moves its bar and raises EAbortOp
// when the user asked to abort, so every call is a point where an operation may end.
using TProgressEvent = std::function<void(std::int32_t position, std::int32_t maximum)>;
// A plain line for the main window's status list (verify differences).
using TStatusLineEvent = std::function<void(const std::string& line)>;

class TISPProgrammer {
public:
    // Every programmer of a session shares its context: clock, ports, link values.
    explicit TISPProgrammer(TSessionContext& context) : Context(context) {}
    virtual ~TISPProgrammer();
    TISPProgrammer(const TISPProgrammer&) = delete;
    TISPProgrammer& operator=(const TISPProgrammer&) = delete;

    TSessionContext& Context;
    bool SupportsSlowTarget = false;
    std::uint8_t EcrValue = 0;
    const TDevice* Device = nullptr; // not owned
    TProgressEvent OnProgress;
    std::string HardwareName;
    bool HasOptions = false;
    bool HasInformation = false;
    TISPSettings* Settings = nullptr; // not owned
    // Where message boxes go (the wrong-programmer warning); none shows nothing.
    IUIService* UIService = nullptr; // not owned
    TStatusLineEvent OnStatusLine;
    // The main window's "Information" text dialog; without one the serial driver shows a
    // dialog of its own through UIService.
    TInformationTextForm* InformationDialog = nullptr; // not owned

    virtual void SetDevice(const TDevice& device) { Device = &device; }
    virtual void ProgramFlash(THexList& image) = 0;
    virtual void ProgramEEPROM(THexList& image) = 0;
    virtual void VerifyFlash(THexList& image, bool flag) = 0;
    virtual void VerifyEEPROM(THexList& image, bool flag) = 0;
    virtual void ReadFlash(THexList& image) = 0;
    virtual void ReadEEPROM(THexList& image) = 0;
    virtual void EraseChip() = 0;
    // Six upper-case hex digits, first signature byte first.
    virtual void ReadSignature(std::string& text) = 0;
    virtual void GetFirmwareFamily(std::string& text) = 0;
    virtual void ShowSetup();
    // Low fuse byte, or the extended one when `extended`.
    virtual void WriteFuses(std::uint8_t value, bool extended) = 0;
    virtual void WriteHighFuses(std::uint8_t value) = 0;
    virtual void WriteLockBits(std::uint8_t value) = 0;
    virtual std::uint8_t ReadHighFuseByte() = 0;
    virtual std::uint8_t ReadFuseByte(bool extended) = 0;
    virtual std::uint8_t ReadLockByte() = 0;
    virtual void RunTarget() = 0;
    // True whenever it returns; failures raise.
    virtual bool Connect() = 0;
    virtual void Disconnect() = 0;
    virtual void LeaveProgMode() = 0;
    virtual void ReadProgrammerId(std::string& text) = 0;
    virtual void ShowInformation(const std::string& softwareVersion);
    virtual std::uint8_t ReadCalibrationByte() = 0;
    // Appends two hex digits per byte read.
    virtual void ReadCalibrationBytes(std::int32_t count, std::string& text) = 0;
    virtual void CheckFirmware() = 0;
    // Not offered by the drivers of this system: calling them fails with "Abstract Error".
    virtual void SetSlowTarget(bool on);
    // Nothing stored here; each driver reads and writes its own settings.
    virtual void LoadSettings();
    virtual void SaveSettings();
    virtual bool IsTargetPresent();
    virtual void ApplyEcr() = 0;
    virtual void RestoreEcr() = 0;
    virtual void DetectEcr() = 0;

    // Calls OnProgress when one is assigned.
    void DoProgress(std::int32_t position, std::int32_t maximum);
    // The mask of the registry entry named HardwareName; an unknown name raises
    // "Internal error: Invalid Hardware Select".
    THardwareMask HardwareMask() const;

    void SetHardwareName(std::string name) { HardwareName = std::move(name); }
    void SetSettings(TISPSettings* settings) { Settings = settings; }
    void SetOnProgress(TProgressEvent event) { OnProgress = std::move(event); }
    void SetUIService(IUIService* service) { UIService = service; }
    void SetOnStatusLine(TStatusLineEvent event) { OnStatusLine = std::move(event); }
    void SetInformationDialog(TInformationTextForm* dialog) { InformationDialog = dialog; }

protected:
    // Appends a line to the status list through OnStatusLine.
    void StatusLine(const std::string& line);
};

} // namespace zel
