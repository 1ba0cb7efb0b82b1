#pragma once
// "Serial Number Generation": the non-modal form that holds the serial-number settings of
// the project. Its OK button stores the current serial into the chosen buffer (OnApply,
// given by the command that owns the form); auto program increments and stores per device.

#include "programmer/ProgrammerSetupForm.h"
#include "tools/SerialNumbers.h"
#include "ui/ControlState.h"
#include "ui/UIService.h"

#include <functional>

namespace zel {

// The bases of "Serial Number Base", by their index.
enum TSerialNumBase : int { sbBinary = 0, sbDecimal = 1, sbHexadecimal = 2, sbOctal = 3 };

class TSerialNumberForm : public TFormModel {
public:
    TSerialNumberForm();

    TRadioGroup rgSerialNumMode; // "Serial Numbering"
    TRadioGroup rgSerialNumSize; // "Serial Number Size"
    TLabel CurrentSerialLabel;   // "Current Serial Number:"
    THexEditControl heCurrentSerial;
    TLabel SerialLocationLabel; // "Location:"
    THexEditControl heSerialLocation;
    TRadioGroup rgSerialNumBase; // "Serial Number Base", four columns
    TButton OKButton;
    TButton CancelButton;
    TButton ClearButton;

    // Shown without blocking the main window; the view follows Visible.
    bool Visible = false;
    // Told after every change the form makes itself (a view copies the state again).
    std::function<void()> OnChange;
    // ApplySerial: the command that stores the serial (and closes the form when it is done).
    std::function<void()> OnApply;

    // The settings as the controls hold them, and back (the project load, batch options).
    TSerialNumberSettings Settings() const;
    void SetSettings(const TSerialNumberSettings& settings);
    std::uint32_t CurrentSerial() const { return heCurrentSerial.Edit.UnsignedValue(); }
    void SetCurrentSerial(std::uint32_t serial);

    void Show();  // FormShow: the enable rule, then visible
    void Close(); // hidden; the settings stay

    // Handlers of user input.
    void rgSerialNumModeClick();
    void rgSerialNumBaseClick();
    void OKButtonClick();
    void CancelButtonClick(); // Clear, then close
    void ClearButtonClick();  // Disabled, both numbers 0

private:
    void ApplyModeRule();
    void Changed();
};

} // namespace zel
