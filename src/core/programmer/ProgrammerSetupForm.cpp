#include "programmer/ProgrammerSetupForm.h"

#include "base/isperrors.h"
#include "devices/DeviceObj.h"
#include "programmer/SessionContext.h"

namespace zel {

namespace {

void decimalField(THexEditControl& field, bool validate) {
    field.Edit.SetNumBase(TEditBase::ebDec);
    field.Edit.SetMinValue(0);
    field.Edit.SetMaxValue(255);
    field.Edit.SetValidate(validate);
}

} // namespace

TProgrammerSetupForm::TProgrammerSetupForm(IUIService& ui, const TDevice* device,
                                           const TLinkValues& link)
    : ui_(ui), device_(device), link_(link) {
    Caption = "ISP Configuration";
    PortGroup.Caption = "Communications Device";
    PortHelp.Caption =
        "Use this option to select the port or programmer that is to be used for programming.";
    SpeedGroup.Caption = "Programmer ISP Speed";
    SpeedHelp.Caption = "You should change this if verify errors occur on slow targets or on "
                        "fast PC's above 2.5GHz.";
    TimingGroup.Caption = "Device Programming Options";
    TimingLabel.Caption = "Override Default Programming Timings (milliseconds):";
    FlashTimeLabel.Caption = "FLASH/PAGE:";
    EEPROMTimeLabel.Caption = "EEPROM:";
    TimingHelp.Caption =
        "Enter 0 or click the defaults button to use the built in defaults.  The default "
        "timings will allow all devices to be programmed at any voltage.\r\n\r\nThis value is "
        "the delay after a byte or page is written to the device.\r\n\r\nYou can set the "
        "timings based on the table in the AVR databook, decreasing the timings may give you "
        "faster programming, but may cause verify errors.";
    decimalField(FlashTime, true);
    FlashTime.MaxLength = 3;
    decimalField(EEPROMTime, true);
    EEPROMTime.MaxLength = 3;
    decimalField(BODResetDelay, false);
    BODResetDelay.Edit.SetValue(20);
    ResetGroup.Caption = "Brown Out Reset Delay";
    ResetHelp.Caption = "This delay is used before entering ISP after a reset. Increase this "
                        "for large capacitors or Brownouts.";
    PartialWriteBox.Caption = "Skip FF's in EEPROM Writes\\verify";
    PartialWriteBox.Checked = true;
    PartialWriteHelp.Caption = "This option is used to speed up eeprom programming if only a "
                               "small area of the eeprom is used. ";
    OkButton.Caption = "Ok";
    OkButton.Default = true;
    OkButton.OnClick = [this] { OkButtonClick(); };
    CancelButton.Caption = "Cancel";
    CancelButton.Cancel = true;
    CancelButton.OnClick = [this] { CancelButtonClick(); };
    DefaultsButton.Caption = "Defaults";
    DefaultsButton.OnClick = [this] { DefaultsButtonClick(); };
    Advanced.Caption = "Advanced";
    Advanced.Enabled = false;
}

void TProgrammerSetupForm::AddPort(std::string text, std::string detail) {
    PortSelector.Items.push_back(std::move(text));
    PortDetails.push_back(std::move(detail));
}

void TProgrammerSetupForm::ShowDeviceDelays() {
    FlashTime.Edit.SetValue(device_ ? device_->FlashDelay : 0);
    EEPROMTime.Edit.SetValue(device_ ? device_->EepromDelay : 0);
}

bool TProgrammerSetupForm::Execute(int portIndex, int speedIndex, bool partialWrite,
                                   int resetDelay) {
    const int linkMode = link_.LinkMode;
    PartialWriteBox.Checked = partialWrite;
    std::vector<std::string> speeds(SpeedNames,
                                    SpeedNames + (linkMode == 1 ? SerialSpeedCount : SpeedCount));
    scksel.SetItems(std::move(speeds));
    BODResetDelay.Edit.SetValue(resetDelay);
    if (linkMode == 1)
        PortSelector.SelectText("COM" + std::to_string(portIndex + 1));
    else if (linkMode == 2)
        PortSelector.SelectText("LPT" + std::to_string(portIndex + 1));
    else
        PortSelector.ItemIndex =
            portIndex >= 0 && portIndex < int(PortSelector.Items.size()) ? portIndex : -1;
    scksel.ItemIndex = speedIndex >= 0 && speedIndex < int(scksel.Items.size()) ? speedIndex : -1;
    ShowDeviceDelays();
    Advanced.Enabled = false;
    FlashTime.Enabled = true;
    EEPROMTime.Enabled = true;
    BODResetDelay.Enabled = true;
    ModalResult = TModalResult::mrNone;
    return ui_.ShowModal(*this) == TModalResult::mrOk;
}

int TProgrammerSetupForm::GetPort() const {
    const int linkMode = link_.LinkMode;
    const int selected = PortSelector.ItemIndex;
    if (selected < 0 || selected >= int(PortSelector.Items.size()))
        throw EISPException(NoPortSelectedMessage);
    if (linkMode != 1 && linkMode != 2)
        return selected;
    // "COM3" and "LPT2" stand for the 0-based numbers 2 and 1.
    const std::string& text = PortSelector.Items[std::size_t(selected)];
    int number = 0;
    bool digits = text.size() > 3;
    for (std::size_t i = 3; i < text.size() && digits; ++i) {
        digits = text[i] >= '0' && text[i] <= '9' && number < 100000;
        number = number * 10 + (text[i] - '0');
    }
    if (!digits || number < 1)
        throw EISPException(NoPortSelectedMessage);
    return number - 1;
}

std::uint8_t TProgrammerSetupForm::GetSpeed() const {
    return static_cast<std::uint8_t>(scksel.ItemIndex);
}

// The edits show the device's own delays; a value left at that is no override (0), or it
// would stay with the hardware and hold for the next device too, whose delays may be longer.
std::uint8_t TProgrammerSetupForm::GetFlashTime() const {
    const int value = FlashTime.Edit.Value();
    return device_ && value == device_->FlashDelay ? 0 : static_cast<std::uint8_t>(value);
}

std::uint8_t TProgrammerSetupForm::GetEepromTime() const {
    const int value = EEPROMTime.Edit.Value();
    return device_ && value == device_->EepromDelay ? 0 : static_cast<std::uint8_t>(value);
}

std::uint16_t TProgrammerSetupForm::GetResetDelay() const {
    return static_cast<std::uint16_t>(BODResetDelay.Edit.Value());
}

bool TProgrammerSetupForm::GetPartialWrite() const {
    return PartialWriteBox.Checked;
}

void TProgrammerSetupForm::OkButtonClick() {
    ModalResult = TModalResult::mrOk;
}

void TProgrammerSetupForm::CancelButtonClick() {
    ModalResult = TModalResult::mrCancel;
}

void TProgrammerSetupForm::DefaultsButtonClick() {
    scksel.ItemIndex = scksel.Items.empty() ? -1 : 0;
    ShowDeviceDelays();
}

} // namespace zel
