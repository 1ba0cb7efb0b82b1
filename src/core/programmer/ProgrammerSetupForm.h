#pragma once
// The setup dialog "ISP Configuration": port, programming speed, write-delay overrides,
// reset delay and the partial EEPROM write switch. The drivers fill it, show it with
// Execute and read the choices back.

#include <cstdint>
#include <string>
#include <vector>

#include "controls/HexEdit.h"
#include "ui/ControlState.h"
#include "ui/UIService.h"

namespace zel {

class TDevice;
struct TLinkValues;

// A numeric edit box of a form: its model and the state of the edit control.
struct THexEditControl : TControl {
    THexEdit Edit;
    int MaxLength = 0; // 0: no limit
};

// Speed names of the speed indexes 0..7; the serial link offers the first six.
inline constexpr const char* SpeedNames[] = {
    "Fastest ( > 8MHz )", "Fast", "Medium Fast", "Medium",
    "Medium Slow",        "Slow", "Very Slow",   "Slowest"};
inline constexpr int SpeedCount = 8;
inline constexpr int SerialSpeedCount = 6;

class TProgrammerSetupForm : public TFormModel {
public:
    // `device` gives the built-in delays shown and restored by "Defaults" (may be null);
    // `link` is the session's, whose LinkMode tells how ports are named.
    TProgrammerSetupForm(IUIService& ui, const TDevice* device, const TLinkValues& link);

    // "Communications Device"
    TLabel PortGroup;
    TComboBox PortSelector;
    // The device path behind each PortSelector entry (empty when the entry has none).
    std::vector<std::string> PortDetails;
    TLabel PortHelp;
    // "Programmer ISP Speed"
    TLabel SpeedGroup;
    TComboBox scksel;
    TLabel SpeedHelp; // shown in red
    // "Device Programming Options"
    TLabel TimingGroup;
    TLabel TimingLabel;
    TLabel FlashTimeLabel;
    THexEditControl FlashTime;
    TLabel EEPROMTimeLabel;
    THexEditControl EEPROMTime;
    TLabel TimingHelp;
    // "Brown Out Reset Delay"
    TLabel ResetGroup;
    THexEditControl BODResetDelay;
    TLabel ResetHelp;
    TCheckBox PartialWriteBox;
    TLabel PartialWriteHelp;
    TButton OkButton;       // "Ok"
    TButton CancelButton;   // "Cancel"
    TButton DefaultsButton; // "Defaults"
    TButton Advanced;       // always disabled

    void AddPort(std::string text, std::string detail = {});
    // Fills the controls, shows the dialog modally; true when it was closed with OK.
    // LinkMode chooses how the port entry is found: 1 by its COM name, 2 by its LPT name,
    // otherwise by its position.
    bool Execute(int portIndex, int speedIndex, bool partialWrite, int resetDelay);

    // Read-back after OK. GetPort raises EISPException when no usable port is selected.
    // GetFlashTime and GetEepromTime give 0 (the device's own) for a value equal to it.
    int GetPort() const;
    std::uint8_t GetSpeed() const;
    std::uint8_t GetFlashTime() const;
    std::uint8_t GetEepromTime() const;
    std::uint16_t GetResetDelay() const;
    bool GetPartialWrite() const;

    void OkButtonClick();       // OK
    void CancelButtonClick();   // Cancel
    void DefaultsButtonClick(); // Defaults: fastest speed and the device's delays

private:
    void ShowDeviceDelays();

    IUIService& ui_;
    const TDevice* device_;
    const TLinkValues& link_;
};

inline constexpr const char* NoPortSelectedMessage =
    "ISP Configuration: no port selected, nothing was changed";

} // namespace zel
