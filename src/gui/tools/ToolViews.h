#pragma once
// Qt views of the production tools' forms: the modal calibration, checksum and input-box
// dialogs (registered with the UI service) and the non-modal serial-number window.

namespace zel::gui {

class QtUIService;

// Registers the views of TCalibrationForm, TChecksumForm and TInputBoxForm.
void RegisterToolViews(QtUIService& ui);

} // namespace zel::gui
