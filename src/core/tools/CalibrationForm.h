#pragma once
// "Configure Internal RC Calibrator": the modal form that chooses where the calibration
// bytes go. The four choices are radio buttons; the location edit is bounded by the end of
// the chosen memory.

#include "programmer/ProgrammerSetupForm.h"
#include "tools/Calibration.h"
#include "ui/ControlState.h"
#include "ui/UIService.h"

#include <array>
#include <cstdint>
#include <string>

namespace zel {

class TCalibrationForm : public TFormModel {
public:
    explicit TCalibrationForm(IUIService& ui);

    TLabel InfoLabel; // "The <device> has <n> Calibration bytes"
    // "End of Flash", "End of EEPROM", "Custom Flash Location", "Custom EEPROM Location":
    // radio buttons for the kinds 1 to 4, in that order.
    std::array<TCheckBox, 4> Choices;
    TLabel LocationLabel; // "Location:"
    THexEditControl Location;
    TLabel Note;
    TButton OKButton;
    TButton CancelButton;

    // The device's name and calibration byte count for the information line.
    void SetDevice(const std::string& name, std::int32_t calibrationBytes);

    // ConfigureCalibration: shows the form; OK gives true with the address from the edit and
    // the kind ticked (1-4); Cancel gives false and changes neither.
    bool ConfigureCalibration(std::int64_t flashSize, std::int64_t eepromSize,
                              std::int64_t& address, int& kind);

    // The set-up without showing the form (ConfigureCalibration runs it first).
    void Prepare(std::int64_t flashSize, std::int64_t eepromSize, std::int64_t address, int kind);
    // A click on the choice of kind (1-4).
    void ChoiceClick(int kind);
    // The kind ticked (1-4).
    int Kind() const;
    void OKButtonClick();
    void CancelButtonClick();

private:
    void Show(int kind);

    IUIService& ui_;
    std::int64_t endOfFlash_ = -1;
    std::int64_t endOfEeprom_ = -1;
};

} // namespace zel
