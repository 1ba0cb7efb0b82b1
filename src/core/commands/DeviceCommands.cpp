// Erase, the memory commands, run and reset, the update rules, and the wiring to the
// main window's actions.
#include "commands/DeviceCommands.h"
#include "app/ActionNames.h"

#include "app/MainForm.h"
#include "base/isperrors.h"
#include "buffers/HexList.h"
#include "commands/ReadCheck.h"
#include "commands/StartUp.h"
#include "fuses/BaseFuseFrame.h"
#include "programmer/HardwareRegistry.h"
#include "settings/ISPSettings.h"

namespace zel {

namespace {
constexpr std::string_view EmptyFlashHint =
    "The flash buffer contains all FFh values and this is the default state of an erased AVR";
// A hint of one space replaces the previous hint.
constexpr std::string_view ClearHint = " ";

// The actions this class serves: name, execute handler, update rule.
struct TCommandWiring {
    const char* Action;
    void (TDeviceCommands::*Execute)();
    void (TDeviceCommands::*Update)(TAction&);
};
using C = TDeviceCommands;
constexpr TCommandWiring Wiring[] = {
    {actions::DeviceErase, &C::DeviceEraseExecute, &C::DeviceEraseUpdate},
    {actions::ProgramFlash, &C::ProgramFlashExecute, &C::ProgramFlashUpdate},
    {actions::ReadFlash, &C::ReadFlashExecute, &C::ReadFlashUpdate},
    {actions::VerifyFlash, &C::VerifyFlashExecute, &C::VerifyFlashUpdate},
    {actions::ProgramEEPROM, &C::ProgramEEPROMExecute, &C::ProgramEEPROMUpdate},
    {actions::ReadEEPROM, &C::ReadEEPROMExecute, &C::ReadEEPROMUpdate},
    {actions::Verifyeeprom, &C::VerifyeepromExecute, &C::VerifyeepromUpdate},
    {actions::ProgramFuses, &C::ProgramFusesExecute, &C::ProgramFusesUpdate},
    {actions::ReadFuses, &C::ReadFusesExecute, &C::ReadFusesUpdate},
    {actions::ProgramLockbits, &C::ProgramLockbitsExecute, &C::ProgramLockbitsUpdate},
    {actions::ReadLockBits, &C::ReadLockBitsExecute, &C::ReadLockBitsUpdate},
    {actions::DeviceRun, &C::DeviceRunExecute, &C::DeviceRunUpdate},
    {actions::ProgrammerOptions, &C::ProgrammerOptionsExecute, &C::ProgrammerOptionsUpdate},
    {actions::ProgrammerStatus, &C::ProgrammerStatusExecute, &C::ProgrammerStatusUpdate},
    {actions::FirmwareUpdate, &C::FirmwareUpdate1Click, &C::FirmwareUpdateUpdate},
    {actions::SlowTarget, &C::SlowTargetExecute, &C::SlowTargetUpdate},
    {actions::CheckFlashReads, &C::CheckFlashReadsExecute, &C::CheckFlashReadsUpdate},
};

constexpr const char* FlashReadCheckIdent = "CHECKFLASHREADS";
} // namespace

TDeviceCommands::TDeviceCommands(TMain& main, TStartUp& startUp, IProcessLauncher* launcher)
    : main_(main), startUp_(startUp), launcher_(launcher) {}

// ---- wiring

void TDeviceCommands::Attach() {
    for (const TCommandWiring& w : Wiring) {
        TAction& action = main_.Actions[w.Action];
        action.OnExecute = [this, execute = w.Execute] { (this->*execute)(); };
        action.OnUpdate = [this, update = w.Update](TAction& self) { (this->*update)(self); };
    }
    main_.ResetCommand = [this] { ResetCommand(); };
}

void TDeviceCommands::Detach() {
    for (const TCommandWiring& w : Wiring) {
        TAction& action = main_.Actions[w.Action];
        action.OnExecute = nullptr;
        action.OnUpdate = nullptr;
        action.Enabled = false;
    }
    main_.ResetCommand = nullptr;
}

// ---- what the rules and commands look at

const TDevice* TDeviceCommands::SelectedDevice() const {
    return main_.CurrentProgrammer ? main_.CurrentProgrammer->Device : nullptr;
}

const TDeviceOptions* TDeviceCommands::Options() const {
    const TDevice* device = SelectedDevice();
    if (!device)
        return nullptr;
    // Looked up without raising: the rules run inside every operation.
    const int index = main_.Context().Hardware.FindHardware(main_.CurrentProgrammer->HardwareName);
    if (index < 0)
        return nullptr;
    return device->FindOptions(main_.Context().Hardware.GetHardware(index).HardwareMask);
}

bool TDeviceCommands::Has(TDeviceCapabilities flag) const {
    const TDeviceOptions* options = Options();
    return options && (options->Capabilities & flag) != 0;
}

bool TDeviceCommands::FrameFits() const {
    const TDevice* device = SelectedDevice();
    return device && main_.FuseFrame &&
           main_.FuseFrame->ClassName() == FrameClassName(device->FuseFrameClass);
}

TBaseFuseForm& TDeviceCommands::Frame() const {
    if (!FrameFits())
        throw EISPException("There is no fuse editor for this device");
    return *main_.FuseFrame;
}

bool TDeviceCommands::EepromTabEnabled() const {
    const TTabSheet* tab = main_.Tabs.Find("EEPROMTab");
    return tab && tab->Enabled;
}

void TDeviceCommands::ShowViewer(std::string_view page) {
    main_.RepaintViewers();
    main_.ShowPage(page);
}

// The Reset button stays enabled: while it reads "Abort" it is the cancel button, and a
// long transfer is what one cancels.
void TDeviceCommands::Transfer(std::string_view page, bool showOnFailure,
                               const std::function<void()>& call) {
    try {
        call();
    } catch (...) {
        // The viewer shows how far a read or verify got.
        if (showOnFailure)
            ShowViewer(page);
        throw;
    }
    ShowViewer(page);
}

// ---- the read check

bool TDeviceCommands::FlashReadCheckSetting() const {
    return main_.AppSettings &&
           main_.AppSettings->GetSetting("ENVIRONMENT", FlashReadCheckIdent, 0).AsInteger() != 0;
}

void TDeviceCommands::CheckFlashReadsExecute() {
    if (main_.AppSettings)
        main_.AppSettings->PutSetting("ENVIRONMENT", FlashReadCheckIdent, EnvironmentStore,
                                      TSettingValue(FlashReadCheckSetting() ? 0 : 1));
    main_.UpdateActions();
}

void TDeviceCommands::CheckedRead(std::string_view memory, THexList& buffer, bool check,
                                  const std::function<void(THexList&)>& read) {
    if (!check) {
        read(buffer);
        return;
    }
    TISPProgrammer& programmer = *main_.CurrentProgrammer;
    // Each read takes half of the bar; the handler is put back however the reads end.
    struct TProgressHalves {
        TISPProgrammer& Programmer;
        TProgressEvent Saved;
        int Pass = 0;
        ~TProgressHalves() { Programmer.OnProgress = std::move(Saved); }
    } halves{programmer, programmer.OnProgress};
    programmer.OnProgress = [&halves](std::int32_t position, std::int32_t maximum) {
        if (halves.Saved)
            halves.Saved(halves.Pass * maximum + position, 2 * maximum);
    };
    read(buffer);
    halves.Pass = 1;
    THexList again;
    again.SetSize(buffer.Size());
    read(again);
    const std::vector<std::uint32_t> differences = ReadDifferences(buffer.Values(), again.Values());
    if (differences.empty())
        return;
    for (std::uint32_t address : differences)
        buffer.SetStatus(address, ps_failed);
    throw EReadCheckError(ReadCheckFailure(memory, differences));
}

std::uint8_t TDeviceCommands::CheckedByte(std::string_view operation, std::string_view what,
                                          const std::function<std::uint8_t()>& read) {
    const std::uint8_t first = read();
    const std::uint8_t second = read();
    if (first != second)
        throw EReadCheckError(ReadCheckFailure(operation, what, first, second));
    return first;
}

// ---- update rules

void TDeviceCommands::DeviceEraseUpdate(TAction& action) {
    action.Enabled = main_.CanRunCommand();
}
void TDeviceCommands::ProgramFlashUpdate(TAction& action) {
    action.Enabled = main_.CanRunCommand();
}
void TDeviceCommands::ReadFlashUpdate(TAction& action) {
    action.Enabled = main_.CanRunCommand();
}
void TDeviceCommands::VerifyFlashUpdate(TAction& action) {
    action.Enabled = main_.CanRunCommand();
}
void TDeviceCommands::ProgramEEPROMUpdate(TAction& action) {
    action.Enabled = EepromTabEnabled() && main_.CanRunCommand();
}
void TDeviceCommands::ReadEEPROMUpdate(TAction& action) {
    const TDevice* device = SelectedDevice();
    action.Enabled = device && device->EepromSize != 0 && main_.CanRunCommand();
}
void TDeviceCommands::VerifyeepromUpdate(TAction& action) {
    action.Enabled = EepromTabEnabled() && main_.CanRunCommand();
}
// The fuse commands also need the device's own frame: a family whose frame is missing
// offers none of them.
void TDeviceCommands::ProgramFusesUpdate(TAction& action) {
    action.Enabled = Has(dcWriteFuses) && FrameFits() && main_.CanRunCommand();
}
void TDeviceCommands::ReadFusesUpdate(TAction& action) {
    action.Enabled = Has(dcReadFuses) && FrameFits() && main_.CanRunCommand();
}
void TDeviceCommands::ProgramLockbitsUpdate(TAction& action) {
    action.Enabled = Has(dcWriteLockBits) && FrameFits() && main_.CanRunCommand();
}
void TDeviceCommands::ReadLockBitsUpdate(TAction& action) {
    action.Enabled = Has(dcReadLockBits) && FrameFits() && main_.CanRunCommand();
}
void TDeviceCommands::DeviceRunUpdate(TAction& action) {
    action.Enabled = main_.CanRunCommand();
}
void TDeviceCommands::ProgrammerOptionsUpdate(TAction& action) {
    action.Enabled = main_.CanRunCommand() && main_.CurrentProgrammer->HasOptions;
}
void TDeviceCommands::ProgrammerStatusUpdate(TAction& action) {
    action.Enabled = main_.CanRunCommand() && main_.CurrentProgrammer->HasInformation;
}
void TDeviceCommands::FirmwareUpdateUpdate(TAction& action) {
    action.Enabled = launcher_ && main_.CanRunCommand() && !FirmwareFile().empty();
}
void TDeviceCommands::SlowTargetUpdate(TAction& action) {
    action.Enabled = main_.CanRunCommand() && main_.CurrentProgrammer->SupportsSlowTarget;
}
void TDeviceCommands::CheckFlashReadsUpdate(TAction& action) {
    // A setting, not a command: it may change whenever no read runs.
    action.Enabled = !main_.Busy && main_.AppSettings != nullptr;
    action.Checked = FlashReadCheckSetting();
}

// ---- the signature before writing

bool TDeviceCommands::SignatureAllowsWrite(bool erase) {
    writeRefused_ = false;
    const TDevice* selected = SelectedDevice();
    if (!selected || !main_.CurrentProgrammer || WrongDevice == TWrongDevicePolicy::Write)
        return true;
    std::string signature;
    try {
        main_.CurrentProgrammer->ReadSignature(signature);
    } catch (const EAbortOp&) {
        throw;
    } catch (const Exception&) {
        if (erase)
            return true;
        throw;
    }
    // A signature no device has (a chip that does not answer) is the write's own failure.
    const TDevice* detected = startUp_.OtherDevice(signature);
    if (!detected)
        return true;
    const std::string line = TStartUp::WrongDeviceText(*detected, signature, *selected);
    if (WrongDevice == TWrongDevicePolicy::Ask &&
        main_.UI().MessageDlg(line + ".\nWrite to the " + detected->Name + " anyway?",
                              TMsgDlgType::mtWarning, mbYes | mbNo, {},
                              mbNo) == TModalResult::mrYes)
        return true;
    writeRefused_ = true;
    main_.FailOp(line + WrongDeviceNote,
                 "Select the detected device, or check the target's wiring");
    return false;
}

// ---- commands

void TDeviceCommands::DeviceEraseExecute() {
    if (!main_.CurrentProgrammer)
        return;
    main_.StartOp("Erase: Erasing Device");
    if (!SignatureAllowsWrite(true))
        return;
    main_.CurrentProgrammer->EraseChip();
    main_.EndOp("Erase: Complete", ClearHint);
}

void TDeviceCommands::ProgramFlashExecute() {
    const TDevice* device = SelectedDevice();
    if (!device || device->FlashSize <= 0 || !main_.CurrentProject)
        return;
    THexList& buffer = main_.CurrentProject->FlashBuffer;
    main_.StartProgressOp("Flash: Programming");
    if (buffer.LastUsedLineEnd() == -1) {
        main_.FailOp("Flash Buffer is Empty", EmptyFlashHint);
        ShowViewer("FlashTab");
        return;
    }
    if (!SignatureAllowsWrite(false))
        return;
    Transfer("FlashTab", true, [&] { main_.CurrentProgrammer->ProgramFlash(buffer); });
    main_.EndOp("Flash: Programming Complete", ClearHint);
}

void TDeviceCommands::ReadFlashExecute() {
    if (!main_.CurrentProgrammer || !main_.CurrentProject)
        return;
    // The chip's bytes replace the buffer, as a load does: edits made in the viewer are asked for.
    if (!main_.ConfirmDiscardEdits(true, false, "Read the device's Flash"))
        return;
    THexList& buffer = main_.CurrentProject->FlashBuffer;
    main_.StartProgressOp("Flash: Reading");
    const bool check = CheckMemoryReads.value_or(FlashReadCheckSetting());
    Transfer("FlashTab", true, [&] {
        CheckedRead("Flash", buffer, check,
                    [this](THexList& image) { main_.CurrentProgrammer->ReadFlash(image); });
    });
    buffer.Modified = false; // the buffer is the chip's now, no edit of the user's is left
    main_.EndOp("Flash: Read Complete", ClearHint);
}

void TDeviceCommands::VerifyFlashExecute() {
    const TDevice* device = SelectedDevice();
    if (!device || device->FlashSize <= 0 || !main_.CurrentProject)
        return;
    THexList& buffer = main_.CurrentProject->FlashBuffer;
    main_.StartProgressOp("Flash: Verifying");
    Transfer("FlashTab", true, [&] { main_.CurrentProgrammer->VerifyFlash(buffer, true); });
    main_.EndOp("Flash: Verify Complete", ClearHint);
}

void TDeviceCommands::ProgramEEPROMExecute() {
    const TDevice* device = SelectedDevice();
    if (!device || device->EepromSize <= 0 || !main_.CurrentProject)
        return;
    THexList& buffer = main_.CurrentProject->EEPROMBuffer;
    main_.StartProgressOp("EEPROM: Programming");
    if (!SignatureAllowsWrite(false))
        return;
    Transfer("EEPROMTab", false, [&] { main_.CurrentProgrammer->ProgramEEPROM(buffer); });
    main_.EndOp("EEPROM: Programming Complete", ClearHint);
}

void TDeviceCommands::ReadEEPROMExecute() {
    const TDevice* device = SelectedDevice();
    if (!device || device->EepromSize <= 0 || !main_.CurrentProject)
        return;
    if (!main_.ConfirmDiscardEdits(false, true, "Read the device's EEPROM"))
        return;
    THexList& buffer = main_.CurrentProject->EEPROMBuffer;
    main_.StartProgressOp("EEPROM: Reading");
    buffer.Clear();
    main_.RepaintViewers();
    Transfer("EEPROMTab", true, [&] {
        CheckedRead("EEPROM", buffer, CheckMemoryReads.value_or(true),
                    [this](THexList& image) { main_.CurrentProgrammer->ReadEEPROM(image); });
    });
    main_.EndOp("EEPROM: Read Complete", ClearHint);
}

void TDeviceCommands::VerifyeepromExecute() {
    const TDevice* device = SelectedDevice();
    if (!device || device->EepromSize <= 0 || !main_.CurrentProject)
        return;
    THexList& buffer = main_.CurrentProject->EEPROMBuffer;
    main_.StartProgressOp("EEPROM: Verifying");
    Transfer("EEPROMTab", true, [&] { main_.CurrentProgrammer->VerifyEEPROM(buffer, true); });
    main_.EndOp("EEPROM: Verify Complete", ClearHint);
}

void TDeviceCommands::DeviceRunExecute() {
    main_.StartOp("Putting target in run mode");
    if (main_.CurrentProgrammer)
        main_.CurrentProgrammer->RunTarget();
    main_.EndOp("Run Mode: Operation Complete", ClearHint);
}

void TDeviceCommands::ResetCommand() {
    // Without a programmer (before the start-up, or after it failed to make one) the
    // reset retries the whole start-up.
    if (!main_.CurrentProgrammer) {
        startUp_.InitialiseProgrammer();
        return;
    }
    main_.StartOp("Reset: Resetting ISP");
    main_.CurrentProgrammer->Disconnect();
    main_.CurrentProgrammer->Connect();
    startUp_.ReportDetectedDevice();
}

} // namespace zel
