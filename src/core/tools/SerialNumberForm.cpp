#include "tools/SerialNumberForm.h"

namespace zel {

namespace {

TEditBase EditBaseOf(int index) {
    switch (index) {
    case sbBinary:
        return TEditBase::ebBin;
    case sbDecimal:
        return TEditBase::ebDec;
    case sbOctal:
        return TEditBase::ebOct;
    default:
        return TEditBase::ebHex;
    }
}

// Room for every 32-bit number in the base: 32 binary, 10 decimal, 8 hex, 11 octal digits.
// A box longer than the number's text would cut a large serial shown in binary.
int DigitsFor(TEditBase base) {
    switch (base) {
    case TEditBase::ebBin:
        return 32;
    case TEditBase::ebDec:
        return 10;
    case TEditBase::ebOct:
        return 11;
    case TEditBase::ebHex:
        break;
    }
    return 8;
}

TButton Button(const char* caption, std::function<void()> onClick) {
    TButton button;
    button.Caption = caption;
    button.OnClick = std::move(onClick);
    return button;
}

} // namespace

TSerialNumberForm::TSerialNumberForm() {
    Caption = "Serial Number Generation";
    rgSerialNumMode.Caption = "Serial Numbering";
    rgSerialNumMode.Items = {"Disabled", "Store in Flash", "Store in EEPROM"};
    rgSerialNumMode.ItemIndex = snDisabled;
    rgSerialNumMode.OnClick = [this] { rgSerialNumModeClick(); };
    rgSerialNumSize.Caption = "Serial Number Size";
    rgSerialNumSize.Items = {"2 Byte", "3 Byte", "4 Byte"};
    rgSerialNumSize.ItemIndex = sn2Byte;
    CurrentSerialLabel.Caption = "Current Serial Number:";
    heCurrentSerial.Edit.SetUnsigned32(true);
    heCurrentSerial.MaxLength = DigitsFor(TEditBase::ebHex);
    SerialLocationLabel.Caption = "Location:";
    heSerialLocation.MaxLength = 6;
    rgSerialNumBase.Caption = "Serial Number Base";
    rgSerialNumBase.Items = {"Binary", "Decimal", "Hexadecimal", "Octal"};
    rgSerialNumBase.Columns = 4;
    rgSerialNumBase.ItemIndex = sbHexadecimal;
    rgSerialNumBase.OnClick = [this] { rgSerialNumBaseClick(); };
    OKButton = Button("OK", [this] { OKButtonClick(); });
    OKButton.Default = true;
    CancelButton = Button("Cancel", [this] { CancelButtonClick(); });
    CancelButton.Cancel = true;
    ClearButton = Button("Clear", [this] { ClearButtonClick(); });
    ApplyModeRule();
}

TSerialNumberSettings TSerialNumberForm::Settings() const {
    TSerialNumberSettings settings;
    settings.Mode = rgSerialNumMode.ItemIndex;
    settings.Size = rgSerialNumSize.ItemIndex;
    settings.Serial = CurrentSerial();
    settings.Location = heSerialLocation.Edit.UnsignedValue();
    return settings;
}

void TSerialNumberForm::SetSettings(const TSerialNumberSettings& settings) {
    rgSerialNumMode.ItemIndex = settings.Mode;
    rgSerialNumSize.ItemIndex = settings.Size;
    heCurrentSerial.Edit.SetUnsignedValue(settings.Serial);
    heSerialLocation.Edit.SetUnsignedValue(settings.Location);
    ApplyModeRule();
    Changed();
}

void TSerialNumberForm::SetCurrentSerial(std::uint32_t serial) {
    heCurrentSerial.Edit.SetUnsignedValue(serial);
    Changed();
}

void TSerialNumberForm::Show() {
    ApplyModeRule();
    Visible = true;
    Changed();
}

void TSerialNumberForm::Close() {
    Visible = false;
    Changed();
}

void TSerialNumberForm::ApplyModeRule() {
    const bool on = rgSerialNumMode.ItemIndex != snDisabled;
    rgSerialNumSize.Enabled = on;
    CurrentSerialLabel.Enabled = on;
    heCurrentSerial.Enabled = on;
    SerialLocationLabel.Enabled = on;
    heSerialLocation.Enabled = on;
}

void TSerialNumberForm::Changed() {
    if (OnChange)
        OnChange();
}

void TSerialNumberForm::rgSerialNumModeClick() {
    ApplyModeRule();
    Changed();
}

void TSerialNumberForm::rgSerialNumBaseClick() {
    const TEditBase base = EditBaseOf(rgSerialNumBase.ItemIndex);
    heCurrentSerial.Edit.SetNumBase(base);
    heCurrentSerial.MaxLength = DigitsFor(base);
    Changed();
}

void TSerialNumberForm::OKButtonClick() {
    // The numbers as they stand after the boxes lost the focus.
    heCurrentSerial.Edit.FocusExit();
    heSerialLocation.Edit.FocusExit();
    if (OnApply)
        OnApply();
    else
        Close();
}

void TSerialNumberForm::ClearButtonClick() {
    rgSerialNumMode.ItemIndex = snDisabled;
    heCurrentSerial.Edit.SetUnsignedValue(0);
    heSerialLocation.Edit.SetUnsignedValue(0);
    ApplyModeRule();
    Changed();
}

void TSerialNumberForm::CancelButtonClick() {
    ClearButtonClick();
    Close();
}

} // namespace zel
