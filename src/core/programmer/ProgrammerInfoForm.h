#pragma once
// The parallel programmer's information dialog "ISP Information": the software and firmware
// revisions and the lines the driver adds about the port, the programmer and the target.

#include <string>
#include <vector>

#include "ui/ControlState.h"
#include "ui/UIService.h"

namespace zel {

class TProgrammerInfoForm : public TFormModel {
public:
    explicit TProgrammerInfoForm(IUIService& ui);

    TLabel SoftRevLabel; // "ISP Version:"
    TLabel SoftRev;      // the software version text
    TLabel FirmRevLabel; // "ISP Firmware Revision:"
    TLabel FirmRev;      // the firmware version once read
    TLabel InfoLabel;    // "Additional Information:"
    TListBox Info;       // the added lines
    TButton CloseButton; // "Close"
    TButton CopyButton;  // "Copy to Clipboard"

    void AddInfo(std::string line);
    // The whole report, every line ending with CR LF.
    std::string ReportText() const;
    void CopyButtonClick();
    void CloseButtonClick();
    TModalResult Show();

private:
    IUIService& ui_;
};

} // namespace zel
