#pragma once
// The "Information" text dialog: a read-only text box with the lines a programmer reports,
// a button that copies them to the clipboard and one that closes the dialog. Created once
// at program start; whoever has lines to show fills and shows it with ShowLines.

#include "ui/ControlState.h"
#include "ui/UIService.h"

#include <span>
#include <string>

namespace zel {

class TPrintStatusD : public TFormModel {
public:
    explicit TPrintStatusD(IUIService& ui);

    std::string FormName() const override { return "TPrintStatusD"; }

    TMemo Memo1; // vertical scroll bar
    bool Memo1VerticalScroll = true;
    bool Memo1AllSelected = false; // the whole text is selected
    TButton CopyButton;            // "Copy to Clipboard"
    TButton CloseButton;           // "Close"

    // Selects the whole text and puts it on the clipboard.
    void CopyButtonClick();
    // Closes the dialog with the OK result.
    void CloseButtonClick();

    // Clears the text box, fills it with `lines` and shows the dialog modally.
    TModalResult ShowLines(std::span<const std::string> lines);

private:
    IUIService& ui_;
};

} // namespace zel
