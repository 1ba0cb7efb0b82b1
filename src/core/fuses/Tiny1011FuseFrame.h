#pragma once
// TTiny1011FuseFrame: the fuse byte of ATtiny12, ATtiny15 and ATtiny28; TTiny2FuseFrame is the same
// frame for AT90S2333 and AT90S4433, without the reset-disable and fast-start choices. Here the
// CKSEL boxes show the bit value: checked means 1.

#include "fuses/BaseFuseFrame.h"
#include "fuses/FuseBits.h"

#include <vector>

namespace zel {

class TTiny1011FuseFrame : public TBaseFuseForm {
public:
    explicit TTiny1011FuseFrame(TFuseFrameEnv env = {});

    std::string_view ClassName() const override { return "TTiny1011FuseFrame"; }

    void SetLowFuses(std::string_view map, std::string_view value) override;
    std::string GetLowFuses() override;
    void SetClockHelp(std::string_view text) override;

    void ClockSourceChange();

    TCheckBox SPIEN = fusecontrols::CheckBox("Serial Programming Enabled", true);
    TRadioGroup BodLevel = fusecontrols::RadioGroup("Brown Out Level:", {}, 0, 2);
    TRadioGroup BrownOut = fusecontrols::RadioGroup("Brown Out:", {"Disabled", "Enabled"}, 0, 2);
    TRadioGroup ResetDisable =
        fusecontrols::RadioGroup("Reset Disable", {"Pin 1 is Reset", "Pin 1 is IO"}, 0, 2);
    TRadioGroup StartUp =
        fusecontrols::RadioGroup("Fast Start:", {"FSTRT Unprogrammed", "FSTRT Programmed"}, 0, 2);
    TRadioGroup INtCap =
        fusecontrols::RadioGroup("Int Cap", {"Intcap Disabled", "Intcap Enabled"}, 0, 2, false);
    TGroupBox ClockGroup = fusecontrols::GroupBox("Clock Source");
    TComboBox ClockSource = fusecontrols::DropDownList();
    TCheckListBox CKSEL = fusecontrols::CheckList({}, false);

protected:
    std::vector<fusebits::TFuseBinding> LowBindings; // how each letter maps onto the controls
    std::unique_ptr<TBaseFuseForm> CreateSame(TFuseFrameEnv env) const override;
};

class TTiny2FuseFrame : public TTiny1011FuseFrame {
public:
    explicit TTiny2FuseFrame(TFuseFrameEnv env = {});

    std::string_view ClassName() const override { return "TTiny2FuseFrame"; }

protected:
    std::unique_ptr<TBaseFuseForm> CreateSame(TFuseFrameEnv env) const override;
};

} // namespace zel
