#pragma once
// TMega83163FuseFrame: ATmega161, ATmega163 and ATmega323. Its "extended" byte is the second fuse
// byte of ATmega163 and ATmega323, which the catalogue keeps in the extended slot.
// The CKSEL boxes show the bit value (checked = 1).

#include "fuses/BaseFuseFrame.h"
#include "fuses/FuseBits.h"

#include <vector>

namespace zel {

class TMega83163FuseFrame : public TBaseFuseForm {
public:
    explicit TMega83163FuseFrame(TFuseFrameEnv env = {});

    std::string_view ClassName() const override { return "TMega83163FuseFrame"; }

    void SetLowFuses(std::string_view map, std::string_view value) override;
    void SetExtFuses(std::string_view map, std::string_view value) override;
    void SetLockBits(std::string_view map, std::string_view value) override;
    std::string GetLowFuses() override;
    std::string GetExtFuses() override;
    void SetBootSizeHelp(std::string_view text) override;
    void SetClockHelp(std::string_view text) override;
    std::uint8_t GetLockBits() override;

    void ClockSourceChange();

    TGroupBox BootBlock = fusecontrols::GroupBox("Boot Block Lock Bits:");
    TLabel ApplicationLabel = fusecontrols::Label("Application:");
    TComboBox BootBLockB0 = fusecontrols::DropDownList(
        {"Mode 1 - No Restrictions", "Mode 2 - No Boot Section SPM writes to App",
         "Mode 3 - Mode 2 + Mode 4", "Mode 4 - No Boot Section LPM to App"});
    TLabel BootLoaderLabel = fusecontrols::Label("Boot Loader:");
    TComboBox BootBlockB1 = fusecontrols::DropDownList(
        {"Mode 1 - No Restrictions", "Mode 2 - No App SPM writes to Boot Loader.",
         "Mode 3 - Mode 2 + Mode 4", "Mode 4 - No App LPM to Boot Loader."});
    TCheckBox SPIEN = fusecontrols::CheckBox("Serial Programming Enabled", true);
    TRadioGroup ResetVector =
        fusecontrols::RadioGroup("Reset Vector", {"Application ($0000)", "Boot Block"}, 0, 2);
    TLabel BootSizeLabel = fusecontrols::Label("Boot Block Size:");
    TComboBox BootSize =
        fusecontrols::DropDownList({"128 Words - 2 Pages", "256 Words - 4 Pages",
                                    "512 Words - 8 Pages", "1024 Words - 16 Pages"});
    TRadioGroup BrownOut = fusecontrols::RadioGroup("Brown Out:", {"Disabled", "Enabled"}, -1, 2);
    TRadioGroup BodLevel = fusecontrols::RadioGroup(
        "Brown Out Level:", {"2.7V (Fuse Clear)", "4.0V (Fuse Set)"}, 0, 2);
    TCheckBox JTAGEN = fusecontrols::CheckBox("JTAG Enable", false, false);
    TCheckBox EESAVE = fusecontrols::CheckBox("EEPROM Save", false, false);
    TCheckBox OCDEN = fusecontrols::CheckBox("OCDEN", false, false);
    TGroupBox ClockGroup = fusecontrols::GroupBox("Clock Sources:");
    TLabel ClockSelectLabel = fusecontrols::Label("Device Clock Select:");
    TComboBox ClockSource = fusecontrols::DropDownList();
    TLabel CkselLabel = fusecontrols::Label("CKSEL:");
    TCheckListBox CKSEL = fusecontrols::CheckList({}, false);

protected:
    std::vector<fusebits::TFuseBinding> LowBindings; // how each letter maps onto the controls
    std::vector<fusebits::TFuseBinding> ExtBindings; // how each letter maps onto the controls
    std::unique_ptr<TBaseFuseForm> CreateSame(TFuseFrameEnv env) const override;
};

} // namespace zel
