// Serial numbers, RC calibration, checksums and test data on the main window's actions.
#include "commands/ToolCommands.h"
#include "app/ActionNames.h"

#include "app/MainForm.h"
#include "base/isperrors.h"
#include "devices/DeviceObj.h"
#include "programmer/HardwareRegistry.h"
#include "settings/SettingValue.h"
#include "tools/InputBoxForm.h"

namespace zel {

namespace {

struct TCommandWiring {
    const char* Action;
    void (TToolCommands::*Execute)();
    void (TToolCommands::*Update)(TAction&);
};
using C = TToolCommands;
constexpr TCommandWiring Wiring[] = {
    {actions::ReadCal, &C::ReadCalExecute, &C::CalibrationUpdate},
    {actions::calibrc, &C::calibrcExecute, &C::CalibrationUpdate},
    {actions::ViewCheckSum, &C::ViewCheckSumExecute, &C::ViewCheckSumUpdate},
    {actions::RandomData, &C::RandomDataExecute, &C::TestDataUpdate},
    {actions::PageFile, &C::PageFileExecute, &C::PageFileUpdate},
    {actions::FillWithXPages, &C::FillWithXPagesExecute, &C::TestDataUpdate},
};

std::uint32_t Size(std::int32_t size) {
    return size > 0 ? static_cast<std::uint32_t>(size) : 0;
}

} // namespace

TToolCommands::TToolCommands(TMain& main)
    : CalibrationForm(main.UI()), ChecksumForm(main.UI()), main_(main) {
    SerialNumberForm.OnApply = [this] { ApplySerial(); };
}

void TToolCommands::Attach() {
    for (const TCommandWiring& w : Wiring) {
        TAction& action = main_.Actions[w.Action];
        action.OnExecute = [this, execute = w.Execute] { (this->*execute)(); };
        action.OnUpdate = [this, update = w.Update](TAction& self) { (this->*update)(self); };
    }
    if (TMenuItem* item = main_.MainMenu.Find("SerialNumbers1")) {
        item->OnClick = [this] { SerialNumbersClick(); };
        // The settings form opens at any time, during an operation too.
        item->OnUpdate = [](TMenuItem& self) { self.Enabled = true; };
    }
}

void TToolCommands::Detach() {
    for (const TCommandWiring& w : Wiring) {
        TAction& action = main_.Actions[w.Action];
        action.OnExecute = nullptr;
        action.OnUpdate = nullptr;
        action.Enabled = false;
    }
    if (TMenuItem* item = main_.MainMenu.Find("SerialNumbers1")) {
        item->OnClick = nullptr;
        item->OnUpdate = nullptr;
        item->Enabled = false;
    }
    SerialNumberForm.OnApply = nullptr;
}

const TDevice* TToolCommands::SelectedDevice() const {
    if (main_.CurrentProgrammer && main_.CurrentProgrammer->Device)
        return main_.CurrentProgrammer->Device;
    return main_.CurrentProject ? main_.CurrentProject->Device() : nullptr;
}

TCalibrationCapabilities TToolCommands::Calibration() const {
    const TDevice* device = SelectedDevice();
    if (!device || !main_.CurrentProgrammer)
        return {};
    // Looked up without raising: the rules run inside every operation.
    const int index = main_.Context().Hardware.FindHardware(main_.CurrentProgrammer->HardwareName);
    if (index < 0)
        return {};
    const TDeviceOptions* options =
        device->FindOptions(main_.Context().Hardware.GetHardware(index).HardwareMask);
    if (!options)
        return {};
    return {(options->Capabilities & dcCalibrationByte) != 0,
            (options->Capabilities & dcFourCalibrationBytes) != 0};
}

// ---- serial numbers

void TToolCommands::SerialNumbersClick() {
    SerialNumberForm.Show();
}

void TToolCommands::ApplySerial() {
    const TSerialNumberSettings s = SerialNumberForm.Settings();
    const TDevice* device = SelectedDevice();
    if (s.Mode == snDisabled || !device || !main_.CurrentProject) {
        SerialNumberForm.Close();
        return;
    }
    const bool flash = s.Mode == snFlash;
    THexList& buffer =
        flash ? main_.CurrentProject->FlashBuffer : main_.CurrentProject->EEPROMBuffer;
    // A device without the memory has no room at all, whatever its buffer still holds.
    const std::uint32_t room =
        Size(flash ? device->FlashSize : device->EepromSize) == 0 ? 0 : buffer.Size();
    if (!SerialLocationValid(s.Location, s.Size, room)) {
        main_.UI().MessageDlg(LocationNotValidMessage, TMsgDlgType::mtInformation, mbOK);
        return;
    }
    main_.StartOp("Serial Number: Storing");
    StoreSerial(buffer, s);
    main_.View().ViewersChanged();
    main_.EndOp(
        "Serial Number: " + SerialHex(s.Serial, static_cast<int>(2 * SerialByteCount(s.Size))) +
        " stored in " + (flash ? "Flash" : "EEPROM") + " at " + SerialHex(s.Location, 6));
    SerialNumberForm.Close();
}

void TToolCommands::IncrementSerial() {
    const TSerialNumberSettings s = SerialNumberForm.Settings();
    SerialNumberForm.SetCurrentSerial(NextSerial(s.Serial, s.Size));
    ApplySerial();
}

// ---- RC calibration

void TToolCommands::CalibrationUpdate(TAction& action) {
    const TCalibrationCapabilities c = Calibration();
    action.Enabled = (c.One || c.Four) && main_.CanRunCommand();
}

TCalibrationSettings TToolCommands::StoredCalibration() const {
    TCalibrationSettings place;
    place.Load(*main_.AppSettings);
    return place;
}

void TToolCommands::ReadCalExecute() {
    const TDevice* device = SelectedDevice();
    if (!device || !main_.CurrentProgrammer)
        return;
    main_.StartOp("Calibration Bytes: Reading");
    std::string bytes;
    main_.CurrentProgrammer->ReadCalibrationBytes(device->CalibrationBytes, bytes);
    std::string detail;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        detail += (detail.empty() ? "" : " ") + bytes.substr(i, 2);
    main_.EndOp("Calibration Bytes: Read Complete!" + detail);
    main_.UI().MessageDlg(CalibrationBytesText(bytes), TMsgDlgType::mtInformation, mbOK,
                          "Read Calibration Byte");
}

bool TToolCommands::ConfigureCalibration() {
    const TDevice* device = SelectedDevice();
    if (!device)
        return false;
    TCalibrationSettings place = StoredCalibration();
    CalibrationForm.SetDevice(device->Name, device->CalibrationBytes);
    if (!CalibrationForm.ConfigureCalibration(device->FlashSize, device->EepromSize, place.Location,
                                              place.Located))
        return false;
    place.Store(*main_.AppSettings);
    return true;
}

std::vector<std::uint8_t> TToolCommands::CopyCalibration() {
    TZorvaProject& project = *main_.CurrentProject;
    return zel::CopyCalibration(*main_.CurrentProgrammer, Calibration(), StoredCalibration(),
                                project.FlashBuffer, project.EEPROMBuffer);
}

void TToolCommands::calibrcExecute() {
    if (!main_.CurrentProgrammer || !main_.CurrentProject || !ConfigureCalibration())
        return;
    main_.StartOp("Calibration byte(s): Copying");
    CopyCalibration();
    main_.View().ViewersChanged();
    main_.EndOp("Calibration byte(s): Added to selected location");
}

std::vector<std::uint8_t> TToolCommands::CopyCalibrationStep() {
    if (!main_.CurrentProgrammer || !main_.CurrentProject)
        return {};
    // On Cancel the step goes on with what is stored.
    if (StoredCalibration().Location == -1)
        ConfigureCalibration();
    std::vector<std::uint8_t> bytes = CopyCalibration();
    main_.View().ViewersChanged();
    return bytes;
}

// ---- checksums and test data

void TToolCommands::ViewCheckSumUpdate(TAction& action) {
    action.Enabled = !main_.Busy && SelectedDevice() && main_.CurrentProject;
}

void TToolCommands::ViewCheckSumExecute() {
    const TDevice* device = SelectedDevice();
    if (!device || !main_.CurrentProject)
        return;
    // The buffers the viewers show: a device without EEPROM shows none.
    const THexList* eeprom = device->EepromSize > 0 ? &main_.CurrentProject->EEPROMBuffer : nullptr;
    ChecksumForm.ShowChecksums(main_.CurrentProject->FlashBuffer, eeprom);
}

void TToolCommands::TestDataUpdate(TAction& action) {
    action.Enabled = !main_.Busy && SelectedDevice() && main_.CurrentProject;
}

void TToolCommands::PageFileUpdate(TAction& action) {
    const TDevice* device = SelectedDevice();
    action.Enabled = !main_.Busy && device && device->PageSize != 0 && main_.CurrentProject;
}

void TToolCommands::RandomDataExecute() {
    const TDevice* device = SelectedDevice();
    if (!device || !main_.CurrentProject)
        return;
    FillRandom(main_.CurrentProject->FlashBuffer, Random, Size(device->FlashSize));
    main_.View().ViewersChanged();
    FillRandom(main_.CurrentProject->EEPROMBuffer, Random, Size(device->EepromSize));
}

void TToolCommands::PageFileExecute() {
    const TDevice* device = SelectedDevice();
    if (!device || device->PageSize <= 0 || !main_.CurrentProject)
        return;
    FillPaged(main_.CurrentProject->FlashBuffer, Size(device->PageSize), Size(device->FlashSize));
    main_.View().ViewersChanged();
}

void TToolCommands::FillWithXPagesExecute() {
    const TDevice* device = SelectedDevice();
    if (!device || !main_.CurrentProject)
        return;
    const std::optional<std::string> answer = TInputBoxForm::Ask(
        main_.UI(), "Please enter number of bytes/pages to fill",
        "Please enter a decimal number of bytes/pages to fill.  For mega devices it will "
        "expect pages");
    if (!answer)
        return;
    std::int64_t number = 0;
    try {
        number = StrToInt(*answer);
    } catch (const EConvertError&) {
        main_.UI().MessageDlg("Please enter a decimal numer", TMsgDlgType::mtError, mbOK);
        return;
    }
    const std::uint32_t count =
        FillPagesCount(number, Size(device->PageSize), Size(device->FlashSize));
    FillRandom(main_.CurrentProject->FlashBuffer, Random, count);
    main_.View().ViewersChanged();
    FillRandom(main_.CurrentProject->EEPROMBuffer, Random, Size(device->EepromSize));
}

} // namespace zel
