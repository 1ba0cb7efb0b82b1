#pragma once
// The "Information" text dialog: a read-only text box with the lines a programmer reports,
// a button that copies them to the clipboard and one that closes the dialog. Created once
// at program start; whoever has lines to show fills and shows it with ShowLines. Kept in
// this header alone, so the programmer drivers that fill it need no library above theirs.

#include "ui/ControlState.h"
#include "ui/UIService.h"

#include <span>
#include <string>

namespace zel {

class TInformationTextForm : public TFormModel {
public:
    explicit TInformationTextForm(IUIService& ui) : ui_(ui) {
        Caption = "Information";
        TextBox.ReadOnly = true;
        CopyButton.Caption = "Copy to Clipboard";
        CopyButton.OnClick = [this] { CopyButtonClick(); };
        CloseButton.Caption = "Close";
        CloseButton.Cancel = true;
        CloseButton.OnClick = [this] { CloseButtonClick(); };
    }
    TInformationTextForm(const TInformationTextForm&) = delete;
    TInformationTextForm& operator=(const TInformationTextForm&) = delete;

    TMemo TextBox; // vertical scroll bar
    bool TextBoxVerticalScroll = true;
    bool TextBoxAllSelected = false; // the whole text is selected
    TButton CopyButton;              // "Copy to Clipboard"
    TButton CloseButton;             // "Close"

    // Selects the whole text and puts it on the clipboard.
    void CopyButtonClick() {
        TextBoxAllSelected = true;
        ui_.SetClipboardText(TextBox.Text());
    }
    // Closes the dialog with the OK result.
    void CloseButtonClick() { ModalResult = TModalResult::mrOk; }

    // Clears the text box, fills it with `lines` and shows the dialog modally.
    TModalResult ShowLines(std::span<const std::string> lines) {
        TextBox.Lines.assign(lines.begin(), lines.end());
        TextBoxAllSelected = false;
        ModalResult = TModalResult::mrNone;
        return ui_.ShowModal(*this);
    }

private:
    IUIService& ui_;
};

} // namespace zel
