#include "tools/CalibrationForm.h"

#include <algorithm>
#include <limits>

namespace zel {

namespace {

std::int32_t EditValue(std::int64_t value) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::int32_t>::max()));
}

} // namespace

TCalibrationForm::TCalibrationForm(IUIService& ui) : ui_(ui) {
    Caption = "Configure Internal RC Calibrator";
    const char* captions[] = {"End of Flash", "End of EEPROM", "Custom Flash Location",
                              "Custom EEPROM Location"};
    for (int i = 0; i < 4; ++i) {
        Choices[i].Caption = captions[i];
        Choices[i].OnClick = [this, i] { ChoiceClick(i + 1); };
    }
    Choices[0].Checked = true;
    LocationLabel.Caption = "Location:";
    Location.Edit.SetValidate(true);
    Location.Edit.SetMinValue(0);
    Note.Caption = "This will be the location that the last calibration byte will be written. So "
                   "if there are 4 calibration bytes the address will be reduced by 4 with byte 4 "
                   "being at the last location.";
    OKButton.Caption = "OK";
    OKButton.Default = true;
    OKButton.OnClick = [this] { OKButtonClick(); };
    CancelButton.Caption = "Cancel";
    CancelButton.Cancel = true;
    CancelButton.OnClick = [this] { CancelButtonClick(); };
}

void TCalibrationForm::SetDevice(const std::string& name, std::int32_t calibrationBytes) {
    InfoLabel.Caption =
        "The " + name + " has " + std::to_string(calibrationBytes) + " Calibration bytes";
}

void TCalibrationForm::Prepare(std::int64_t flashSize, std::int64_t eepromSize,
                               std::int64_t address, int kind) {
    ModalResult = TModalResult::mrNone;
    endOfFlash_ = flashSize - 1;
    endOfEeprom_ = eepromSize - 1;
    const bool eeprom = endOfEeprom_ != -1;
    Choices[1].Enabled = eeprom;
    Choices[3].Enabled = eeprom;
    if (!eeprom && (kind == ckEndOfEEPROM || kind == ckCustomEEPROM)) {
        kind = ckNotChosen;
        address = 0;
    }
    Show(kind);
    if (address != -1)
        Location.Edit.SetValue(EditValue(address)); // the edit clamps it to its bounds
}

void TCalibrationForm::Show(int kind) {
    // Kinds 0 and 5 are not offered: the form shows "End of Flash".
    if (kind < ckEndOfFlash || kind > ckCustomEEPROM)
        kind = ckEndOfFlash;
    for (int i = 0; i < 4; ++i)
        Choices[i].Checked = i + 1 == kind;
    const bool flash = kind == ckEndOfFlash || kind == ckCustomFlash;
    const std::int64_t end = flash ? endOfFlash_ : endOfEeprom_;
    Location.Edit.SetMaxValue(EditValue(end));
    if (kind == ckEndOfFlash || kind == ckEndOfEEPROM) {
        Location.Edit.SetValue(EditValue(end));
        Location.Enabled = false;
    } else {
        Location.Enabled = true;
    }
}

void TCalibrationForm::ChoiceClick(int kind) {
    if (kind < ckEndOfFlash || kind > ckCustomEEPROM || !Choices[kind - 1].Enabled)
        return;
    Show(kind);
}

int TCalibrationForm::Kind() const {
    for (int i = 0; i < 4; ++i)
        if (Choices[i].Checked)
            return i + 1;
    return ckEndOfFlash;
}

bool TCalibrationForm::ConfigureCalibration(std::int64_t flashSize, std::int64_t eepromSize,
                                            std::int64_t& address, int& kind) {
    Prepare(flashSize, eepromSize, address, kind);
    if (ui_.ShowModal(*this) != TModalResult::mrOk)
        return false;
    Location.Edit.FocusExit();
    address = Location.Edit.Value();
    kind = Kind();
    return true;
}

void TCalibrationForm::OKButtonClick() {
    ModalResult = TModalResult::mrOk;
}

void TCalibrationForm::CancelButtonClick() {
    ModalResult = TModalResult::mrCancel;
}

} // namespace zel
