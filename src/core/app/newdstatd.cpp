#include "app/newdstatd.h"

namespace zel {

TPrintStatusD::TPrintStatusD(IUIService& ui) : ui_(ui) {
    Caption = "Information";
    Memo1.ReadOnly = true;
    CopyButton.Caption = "Copy to Clipboard";
    CopyButton.OnClick = [this] { CopyButtonClick(); };
    CloseButton.Caption = "Close";
    CloseButton.Cancel = true;
    CloseButton.OnClick = [this] { CloseButtonClick(); };
}

void TPrintStatusD::CopyButtonClick() {
    Memo1AllSelected = true;
    ui_.SetClipboardText(Memo1.Text());
}

void TPrintStatusD::CloseButtonClick() {
    ModalResult = TModalResult::mrOk;
}

TModalResult TPrintStatusD::ShowLines(std::span<const std::string> lines) {
    Memo1.Lines.assign(lines.begin(), lines.end());
    Memo1AllSelected = false;
    ModalResult = TModalResult::mrNone;
    return ui_.ShowModal(*this);
}

} // namespace zel
