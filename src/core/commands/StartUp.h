#pragma once
// The deferred start-up, the hardware and device switch and the shut-down work of the main
// window: the user's choice of programmer hardware and target device turned into live
// objects of TMain (its project, programmer and fuse frame).

#include "devices/DeviceObj.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

class TMain;
class THexList;
class TInformationTextForm;

// The keyword of the command line's project argument, matched without regard to letter case.
inline constexpr std::string_view ProjectKeyword = "PROJECT=";

// The hint of every "ISP Initialized; Detected Device: " line.
inline constexpr std::string_view DetectedDeviceHint =
    "If the device signatures are incorrect please check the device selected, lockbits or "
    "speed in setup screen";

class TStartUp {
public:
    // commandLine: the program's arguments after its own name.
    TStartUp(TMain& main, const TDeviceList& catalogue, std::vector<std::string> commandLine);
    TStartUp(const TStartUp&) = delete;
    TStartUp& operator=(const TStartUp&) = delete;

    // Run by WMStartup once the window is on screen.
    void InitialiseProgrammer();
    // Selects the device and, when hardwareName is not empty or there is no programmer,
    // recreates the programmer. Opens an operation and leaves it open for the caller.
    void SwitchDevice(std::string_view deviceName, std::string_view hardwareName);
    // The selectors' change handlers (the same steps).
    void DeviceSelectorChange();
    void HardwareSelectorChange();
    // The catalogue's name for a read signature, "Unknown" when none has it.
    std::string DeviceNameFromSignature(std::string_view signature) const;
    // Run by FormClose when no operation runs.
    void SaveEnvironment();

    // Reads the signature and closes the open operation with the detected device line; a
    // chip of another catalogue device than the selected one closes it with a warning line
    // naming both.
    void ReportDetectedDevice();

    // The catalogue device a read signature belongs to when it is not the selected device's
    // (null: the selected device's signature, or one no device has).
    const TDevice* OtherDevice(std::string_view signature) const;
    // "Wrong Device: Detected Device ATmega16 with Signature 1E9403 is not the selected ATmega8"
    static std::string WrongDeviceText(const TDevice& detected, std::string_view signature,
                                       const TDevice& selected);

    // Loads a workspace file named on the command line (the project commands); false when
    // the load ended with a failure line of its own.
    std::function<bool(const std::string& path)> LoadWorkspace;

    // The "Information" text dialog every new programmer is given.
    TInformationTextForm* InformationDialog = nullptr;

    // False: the start-up selects hardware and device but never talks to the programmer,
    // and the shut-down stores only what such a session knows (batch --offline).
    bool Connect = true;

    const TDeviceList& Catalogue() const { return catalogue_; }

private:
    void CommandLineProject();
    // Processes pending messages and raises EAbortOp when the user asked to cancel.
    void PollCancel();

    // The steps of SwitchDevice, in their order.
    void ReplaceProgrammer(std::string_view hardwareName);
    const TDevice& ChooseDevice(std::string_view deviceName) const;
    void AssignDevice(const TDevice& device);
    void ReplaceFuseFrame(const TDevice& device);
    void ShowDevicePages(const TDevice& device);
    void ApplyDeviceLinkRules(const TDevice& device);

    TMain& main_;
    bool environmentLoaded_ = false;
    bool readFailureShown_ = false; // the settings file could not be read: told once
    const TDeviceList& catalogue_;
    std::vector<std::string> commandLine_;
};

} // namespace zel
