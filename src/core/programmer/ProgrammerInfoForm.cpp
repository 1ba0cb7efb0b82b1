#include "programmer/ProgrammerInfoForm.h"

namespace zel {

TProgrammerInfoForm::TProgrammerInfoForm(IUIService& ui) : ui_(ui) {
    Caption = "ISP Information";
    SoftRevLabel.Caption = "ISP Version:";
    FirmRevLabel.Caption = "ISP Firmware Revision:";
    FirmRev.Caption = "Unknown Hardware not available";
    InfoLabel.Caption = "Additional Information:";
    CloseButton.Caption = "Close";
    CloseButton.Cancel = true;
    CloseButton.Default = true;
    CloseButton.OnClick = [this] { CloseButtonClick(); };
    CopyButton.Caption = "Copy to Clipboard";
    CopyButton.OnClick = [this] { CopyButtonClick(); };
}

void TProgrammerInfoForm::AddInfo(std::string line) {
    Info.Items.push_back(std::move(line));
}

std::string TProgrammerInfoForm::ReportText() const {
    std::string text = "ISP Information\r\n";
    text += "ISP Software Revision: " + SoftRev.Caption + "\r\n";
    text += "ISP Firmware Revision: " + FirmRev.Caption + "\r\n";
    text += "Additional Information:\r\n";
    for (const std::string& line : Info.Items)
        text += line + "\r\n";
    return text;
}

void TProgrammerInfoForm::CopyButtonClick() {
    ui_.SetClipboardText(ReportText());
}

void TProgrammerInfoForm::CloseButtonClick() {
    ModalResult = TModalResult::mrOk;
}

TModalResult TProgrammerInfoForm::Show() {
    ModalResult = TModalResult::mrNone;
    return ui_.ShowModal(*this);
}

} // namespace zel
