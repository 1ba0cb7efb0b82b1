// The drivers' setup and information: the "ISP Configuration" dialog, then a fresh link;
// the "ISP Information" dialog of the parallel driver and the serial driver's lines in the
// main window's "Information" dialog.

#include <cstdio>
#include <vector>

#include "base/SilentAbort.h"
#include "base/isperrors.h"
#include "devices/DeviceObj.h"
#include "programmer/BoardCommands.h"
#include "programmer/ProgrammerInfoForm.h"
#include "programmer/ProgrammerSetupForm.h"
#include "programmer/SerialPorts.h"
#include "programmer/SessionContext.h"
#include "programmer/SmartParallel.h"
#include "programmer/SmartSerial.h"
#include "ui/InformationTextForm.h"

namespace zel {

namespace {

IUIService& uiOf(const TISPProgrammer& programmer) {
    if (!programmer.UIService)
        throw EISPException("Internal error: no user interface for the programmer's dialogs", false,
                            {}, programmer.HardwareName);
    return *programmer.UIService;
}

std::string hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// The dialog's choices, read before anything is taken over, so a choice that cannot be
// used changes nothing.
struct TSetupChoice {
    std::uint16_t Port;
    std::uint8_t Speed;
    std::uint8_t EepromTime;
    std::uint8_t FlashTime;
    std::uint16_t ResetDelay;
    bool PartialWrite;
};

TSetupChoice readChoice(const TProgrammerSetupForm& dialog) {
    return {static_cast<std::uint16_t>(dialog.GetPort()),
            dialog.GetSpeed(),
            dialog.GetEepromTime(),
            dialog.GetFlashTime(),
            dialog.GetResetDelay(),
            dialog.GetPartialWrite()};
}

// Takes over the confirmed dialog's choices, stores them and opens the link afresh with them.
// The reset delay field is shown and editable on both links, so the serial link takes it too
// rather than dropping it.
void takeChoice(TSmartParallel& driver, const TProgrammerSetupForm& dialog) {
    const TSetupChoice choice = readChoice(dialog);
    TLinkValues& link = driver.Context.Link;
    driver.PortIndex = choice.Port;
    link.SckSpeed = choice.Speed;
    driver.EepromTime = choice.EepromTime;
    driver.FlashTime = choice.FlashTime;
    link.ResetDelay = choice.ResetDelay;
    link.PartialWrite = choice.PartialWrite;
    driver.SaveSettings();
    driver.Disconnect();
    driver.Connect();
}

// How far the information probe got: a link error means the programmer did not answer,
// a missing target still lets the programmer's own details be read.
enum class TProbe { Answered, TargetMissing, NoAnswer };

TProbe probeTarget(TSmartParallel& driver) {
    try {
        driver.EnsureTarget();
    } catch (const ETargetNotFound&) {
        return TProbe::TargetMissing;
    } catch (const EISPException&) {
        return TProbe::NoAnswer;
    }
    return TProbe::Answered;
}

// The programmer's identification and versions, as the information texts show them.
struct TBoardVersions {
    std::string Id;
    std::string Hardware; // major.minor
    std::string Firmware; // high.LOW in hex
};

TBoardVersions readVersions(TSmartParallel& driver) {
    TBoardVersions versions;
    driver.QueryText(board::Identify, 9, versions.Id);
    driver.SendCommand(board::HardwareVersion);
    const std::uint8_t major = driver.ReceiveByte();
    const std::uint8_t minor = driver.ReceiveByte();
    driver.ReceiveByte();
    versions.Hardware = std::to_string(major) + "." + std::to_string(minor);
    driver.SendCommand(board::FirmwareVersion);
    const std::uint8_t high = driver.ReceiveByte();
    const std::uint8_t low = driver.ReceiveByte();
    driver.ReceiveByte();
    versions.Firmware = std::to_string(high) + "." + hex(low, 2);
    return versions;
}

} // namespace

void TSmartParallel::ShowSetup() {
    TProgrammerSetupForm dialog(uiOf(*this), Device, Context.Link);
    ILptDriverKit& kit = Context.LptDriver();
    kit.Open();
    for (int n = 1; n <= kit.PortCount(); ++n)
        dialog.AddPort("LPT" + std::to_string(n));
    const TLinkValues& link = Context.Link;
    if (!dialog.Execute(PortIndex, link.SckSpeed, link.PartialWrite, link.ResetDelay))
        throw EAbort();
    takeChoice(*this, dialog);
}

void TSmartSerial::ShowSetup() {
    Context.Link.LinkMode = 1;
    TProgrammerSetupForm dialog(uiOf(*this), Device, Context.Link);
    if (Settings)
        Context.SerialPorts.LoadPins(*Settings);
    for (const TComPortEntry& entry : Context.SerialPorts.Table())
        dialog.AddPort(entry.Name, entry.Path);
    const TLinkValues& link = Context.Link;
    if (!dialog.Execute(PortIndex, link.SckSpeed, link.PartialWrite, link.ResetDelay))
        return;
    takeChoice(*this, dialog);
}

void TSmartParallel::ShowInformation(const std::string& softwareVersion) {
    TProgrammerInfoForm dialog(uiOf(*this));
    dialog.SoftRev.Caption = softwareVersion;
    dialog.FirmRev.Caption = "Unknown Hardware not available";

    ILptDriverKit& kit = Context.LptDriver();
    std::uint16_t base = 0;
    if (kit.IsOpen()) {
        kit.SelectPort(PortIndex + 1);
        base = kit.BaseAddress();
    }
    dialog.AddInfo("Printer Port: LPT" + std::to_string(PortIndex + 1) +
                   " Port Address:" + hex(base, 3));
    dialog.AddInfo(kit.IsOpen() ? "Printer Port Driver: OK" : "Printer Port Driver: Unavailable");
    const TProbe probe = probeTarget(*this);
    if (probe == TProbe::NoAnswer)
        dialog.AddInfo("*Communications to Programmer Failed");
    dialog.AddInfo("======== General Information =======");
    if (probe != TProbe::NoAnswer) {
        const TBoardVersions versions = readVersions(*this);
        dialog.AddInfo("Programmer ID: " + versions.Id);
        dialog.AddInfo("Hardware Version: " + versions.Hardware);
        dialog.FirmRev.Caption = versions.Firmware;
        dialog.AddInfo("Device Selected: " + (Device ? Device->Name : std::string()));
        if (probe == TProbe::TargetMissing) {
            dialog.AddInfo("*Target device not responding");
        } else {
            std::string signature;
            ReadSignature(signature);
            if (Device && Device->IsKnownSignature(signature)) {
                dialog.AddInfo("Target Device Signature: " + signature + " (OK)");
            } else {
                dialog.AddInfo("Signature Read " + signature + " Not Recognised");
                dialog.AddInfo("Correct Sig: " + (Device ? Device->SignatureText() : ""));
            }
        }
    }
    dialog.Show();
}

std::vector<std::string> TSmartSerial::InformationLines() {
    std::vector<std::string> lines;
    lines.push_back("======== Programmer Connection =======");
    lines.push_back("Hardware Selected: " + HardwareName);
    lines.push_back("Connection Method: Serial Port");
    lines.push_back("Port Number: " + std::to_string(PortIndex + 1));
    lines.push_back(Port && Port->IsOpen() ? "Driver Status: Connected"
                                           : "*Driver Status: Not Connected");
    lines.push_back("Max Read Timeout: " + std::to_string(ReadTimeout));
    lines.push_back("Max Write Timeout: " + std::to_string(WriteTimeout));
    const TProbe probe = probeTarget(*this);
    if (probe == TProbe::NoAnswer)
        lines.push_back("*Communications to Programmer Failed");
    lines.push_back("======== General Information =======");
    if (probe == TProbe::NoAnswer)
        return lines;
    const TBoardVersions versions = readVersions(*this);
    lines.push_back("Programmer ID: " + versions.Id);
    lines.push_back("Hardware Version: " + versions.Hardware);
    lines.push_back("Firmware Version: " + versions.Firmware);
    lines.push_back("======== Device Information =======");
    lines.push_back("Device Selected: " + (Device ? Device->Name : std::string()));
    if (probe == TProbe::TargetMissing) {
        lines.push_back("*Target device not responding");
        return lines;
    }
    std::string signature;
    ReadSignature(signature);
    if (Device && Device->IsKnownSignature(signature)) {
        lines.push_back("Target Device Signature: " + signature + " (OK)");
    } else {
        lines.push_back("*Target Device Signature Mismatch");
        lines.push_back("*Signature Read" + signature);
        lines.push_back("*Correct Sig" + (Device ? Device->SignatureText() : std::string()));
    }
    return lines;
}

void TSmartSerial::ShowInformation(const std::string&) {
    IUIService& ui = uiOf(*this);
    const std::vector<std::string> lines = InformationLines();
    if (InformationDialog) {
        InformationDialog->ShowLines(lines);
        return;
    }
    TInformationTextForm dialog(ui);
    dialog.ShowLines(lines);
}

} // namespace zel
